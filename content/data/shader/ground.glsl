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

# A region patch lies on the terrain's own triangles, which the terrain draws through its geometry
# program: the edges of a triangle may land on other pixels and depths there than they do here. The patch
# is nudged toward the eye by a hair of the depth range so that it wins on those edges too; nothing the
# terrain hides comes near enough to show through.
code vertex ground_region_vs
out vec2 vUV0;
out vec2 vUV2;
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    gl_Position.z -= 2.0e-5 * gl_Position.w;
    vUV0 = GeneratedUV(inPosition.xyz, WorldToUV);
    vUV2 = GeneratedUV(inPosition.xyz, WorldToMaskUV);
    vColor = inColor;
}
endcode
