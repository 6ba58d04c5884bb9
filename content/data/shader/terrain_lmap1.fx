# The second pass of the lightmapped terrain: what is drawn times the lightmap at double strength (the
# blend adds destination times source twice), on the depth the first pass wrote.
include "ground.glsl"
include "textured.glsl"

technique TerrainLightmap
  pass P0
    vertex ground_lightmap_vs
    fragment texel_fs
    state ZEnable true
    state ZWriteEnable false
    state AlphaBlendEnable true
    state SrcBlend destcolor
    state DestBlend srccolor
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
