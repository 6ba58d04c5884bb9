# Sprites standing in the scene (billboards): the texture blended over what lies behind by its own alpha
# times the vertex alpha, tested against depth but not writing it.
include "textured.glsl"
include "transform.glsl"

code vertex sprite_vs
out vec2 vUV0;
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = inTexCoord0;
    vColor = inColor;
}
endcode

code fragment sprite_fs
in vec2 vUV0;
in vec4 vColor;
void main()
{
    vec4 t = texture(tex0, vUV0);
    fragColor = vec4(t.rgb, t.a * vColor.a);
}
endcode

technique Billboard
  pass P0
    vertex sprite_vs
    fragment sprite_fs
    state ZEnable true
    state ZWriteEnable false
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable false
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
