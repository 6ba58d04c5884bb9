# Lightmapped meshes with an environment map, drawn like plain lightmapped meshes.
include "mesh.glsl"
include "lightmap.glsl"
parameter texture emap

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
  endpass
endtechnique
