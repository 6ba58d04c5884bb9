# Meshes with an environment map: lit by the sun like plain meshes, with the environment cube mirrored in
# them.
include "environment.glsl"

technique Lit
  pass P0
    vertex env_lit_vs
    fragment env_lit_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state AlphaTestEnable true
    state AlphaFunc greaterequal
    state AlphaRef 128
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
