# The glow around a light: the texture times the vertex colour, added onto the screen.
include "screen.glsl"
include "textured.glsl"

technique Glow
  pass P0
    vertex screen_vs
    fragment texel_times_colour_fs
    state ZEnable false
    state ZWriteEnable false
    state AlphaBlendEnable true
    state SrcBlend one
    state DestBlend one
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
