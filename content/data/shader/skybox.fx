# The sky box: its texture as it stands, behind everything, leaving the depth buffer alone.
include "mesh.glsl"
include "textured.glsl"

technique Sky
  pass P0
    vertex mesh_uv_vs
    fragment texel_fs
    state ZEnable false
    state ZWriteEnable false
    state AlphaBlendEnable false
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
