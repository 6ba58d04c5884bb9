# Meshes lit by the sun: the base texture times the lit colour; texels with less than half alpha are
# cut out. The base texture is sampled at its nearest texel, at one mip level per triangle. Every effect
# parameter is set through this effect, and it stands in for any effect that fails.
include "mesh.glsl"
include "trianglelevel.glsl"

technique Lit
  pass P0
    vertex mesh_lit_vs
    geometry triangle_level_gs
    fragment level_texel_times_colour_fs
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
