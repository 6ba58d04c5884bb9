# A painted region on the terrain: its texture times the vertex colour wherever the region's mask is
# at least half set. The mask does not repeat: outside it the border reads as empty.
include "ground.glsl"
include "textured.glsl"
parameter texture tex2

code fragment region_fs
in vec2 vUV0;
in vec2 vUV2;
in vec4 vColor;
void main()
{
    if (texture(tex2, vUV2).a < 0.5) {
        discard;
    }
    fragColor = clamp(texture(tex0, vUV0) * vColor, 0.0, 1.0);
}
endcode

technique Region
  pass P0
    vertex ground_region_vs
    fragment region_fs
    state ZEnable true
    state ZWriteEnable false
    state AlphaBlendEnable false
    state AlphaTestEnable false
    sampler tex2 AddressU border
    sampler tex2 AddressV border
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
