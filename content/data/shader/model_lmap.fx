# Lightmapped meshes: the base texture times the lightmap at double strength.
include "mesh.glsl"
include "lightmap.glsl"

technique Lightmapped
  pass P0
    vertex mesh_lightmap_vs
    fragment lightmapped_fs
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
