# Three-dimensional text: lit like a mesh, drawn over everything without touching the depth buffer.
include "mesh.glsl"
include "textured.glsl"

technique Text
  pass P0
    vertex mesh_lit_vs
    fragment texel_times_colour_fs
    state ZEnable false
    state ZWriteEnable false
    state AlphaBlendEnable false
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
