# Meshes lit per vertex: the base texture times the colour stream at double strength.
include "mesh.glsl"
include "textured.glsl"

technique VertexLit
  pass P0
    vertex mesh_colour_vs
    fragment texel_times_colour_2x_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state AlphaTestEnable true
    state AlphaFunc greaterequal
    state AlphaRef 128
  endpass
endtechnique
