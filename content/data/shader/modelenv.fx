# Meshes with an environment map: lit by the sun like plain meshes, with the environment cube mirrored in
# them.
# Texels from alpha 0x21 on are drawn and blend by their alpha over what stands behind, so that the glass
# of doors and windows (alpha 0x50) shows the wall or the room behind it.
include "environment.glsl"

technique Lit
  pass P0
    vertex env_lit_vs
    fragment env_lit_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable true
    state AlphaFunc greaterequal
    state AlphaRef 33
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
