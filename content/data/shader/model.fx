# Meshes lit by the sun: the base texture times the lit colour; texels with less than half alpha are
# cut out. Every effect parameter is set through this effect, and it stands in for any effect that fails.
include "mesh.glsl"
include "textured.glsl"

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
