# Flat sprites on the screen: the texture as it stands, texels under half alpha cut out, over everything.
include "screen.glsl"
include "textured.glsl"

technique Sprite
  pass P0
    vertex screen_vs
    fragment texel_fs
    state ZEnable false
    state ZWriteEnable false
    state AlphaBlendEnable false
    state AlphaTestEnable true
    state AlphaFunc greaterequal
    state AlphaRef 128
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
