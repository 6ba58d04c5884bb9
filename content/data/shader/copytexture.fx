# A texture copied onto the screen as it stands.
include "screen.glsl"
include "textured.glsl"

technique Copy
  pass P0
    vertex screen_vs
    fragment texel_fs
    state ZEnable false
    state ZWriteEnable false
    state AlphaBlendEnable false
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
