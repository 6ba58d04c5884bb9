# Meshes lit per vertex: the base texture, at its nearest texel of one mip level per triangle, times the
# colour stream at double strength.
include "mesh.glsl"
include "trianglelevel.glsl"

technique VertexLit
  pass P0
    vertex mesh_colour_vs
    geometry triangle_level_gs
    fragment level_texel_times_colour_2x_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state AlphaTestEnable true
    state AlphaFunc greaterequal
    state AlphaRef 128
    sampler tex0 MinFilter point
    sampler tex0 MagFilter point
    sampler tex0 MipFilter point
  endpass
endtechnique
