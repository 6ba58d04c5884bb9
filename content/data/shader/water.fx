# Ponds and streams: the reflected surface texture blended over what lies beneath, leaving depth as it was.
include "water.glsl"

technique Water
  pass P0
    vertex water_vs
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
