# The vertex programs of meshes: lit by the sun, coloured per vertex, or carrying lightmap coordinates.
include "lighting.glsl"
include "transform.glsl"

code vertex mesh_lit_vs
out vec2 vUV0;
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = inTexCoord0;
    vColor = LightVertex(inNormal);
}
endcode

code vertex mesh_colour_vs
out vec2 vUV0;
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = inTexCoord0;
    // The material colour (white for textured materials) tints the colour stream, as it does the sun's
    // light on the sun-lit meshes.
    vColor = inColor * DiffuseColor;
}
endcode

code vertex mesh_lightmap_vs
out vec2 vUV0;
out vec2 vUV1;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = inTexCoord0;
    vUV1 = inTexCoord1;
}
endcode

code vertex mesh_uv_vs
out vec2 vUV0;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = inTexCoord0;
}
endcode
