# Vertex programs of the ground: 16-byte vertices whose texture coordinates come from the world position
# through one of the terrain's coordinate matrices.
include "transform.glsl"
parameter matrix WorldToUV
parameter matrix WorldToMaskUV
parameter matrix WorldToDetailUV
parameter matrix WorldToLMapUV

code common ground
vec2 GeneratedUV(vec3 position, mat4 toUV)
{
    return (vec4(position, 1.0) * toUV).xy;
}
endcode

code vertex ground_detail_colour_vs
out vec2 vUV0;
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = GeneratedUV(inPosition.xyz, WorldToDetailUV);
    vColor = inColor;
}
endcode

code vertex ground_detail_vs
out vec2 vUV0;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = GeneratedUV(inPosition.xyz, WorldToDetailUV);
}
endcode

code vertex ground_lightmap_vs
out vec2 vUV0;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = GeneratedUV(inPosition.xyz, WorldToLMapUV);
}
endcode

code vertex ground_region_vs
out vec2 vUV0;
out vec2 vUV2;
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = GeneratedUV(inPosition.xyz, WorldToUV);
    vUV2 = GeneratedUV(inPosition.xyz, WorldToMaskUV);
    vColor = inColor;
}
endcode
