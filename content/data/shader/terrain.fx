# The terrain: its detail texture, at its nearest texel of one mip level per triangle, times the vertex
# colour.
include "ground.glsl"
include "trianglelevel.glsl"

technique Terrain
  pass P0
    vertex ground_detail_colour_vs
    geometry triangle_level_gs
    fragment level_texel_times_colour_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state AlphaTestEnable false
    sampler tex0 MinFilter point
    sampler tex0 MagFilter point
    sampler tex0 MipFilter point
  endpass
endtechnique
