# The terrain seen as a height map: the detail texture times the vertex colour that the height gives.
include "ground.glsl"
include "textured.glsl"

technique Heightmap
  pass P0
    vertex ground_detail_colour_vs
    fragment texel_times_colour_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
