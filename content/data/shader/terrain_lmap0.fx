# The first pass of the lightmapped terrain: the detail texture as it stands, writing depth. The lightmap
# follows in terrain_lmap1.fx.
include "ground.glsl"
include "textured.glsl"
parameter texture tex1

technique TerrainBase
  pass P0
    vertex ground_detail_vs
    fragment texel_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
