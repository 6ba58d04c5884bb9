# Fountain water, a thin sheet in the air: the rim of the surface texture blended over what lies beneath
# as much as the sheet reflects, leaving depth as it was.
include "water.glsl"

technique Water
  pass P0
    vertex sheet_vs
    fragment water_fs
    state ZEnable true
    state ZWriteEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
