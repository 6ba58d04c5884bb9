# Meshes with an environment map, drawn lit by the sun like plain meshes.
include "mesh.glsl"
include "textured.glsl"
parameter texture emap

technique Lit
  pass P0
    vertex mesh_lit_vs
    fragment texel_times_colour_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable false
    state AlphaTestEnable true
    state AlphaFunc greaterequal
    state AlphaRef 128
  endpass
endtechnique
