# Sun lighting of a vertex, shared by the effects that light meshes: the normal is turned into view
# space and compared with the way back to the sun (LightDir is the way the light travels); the ambient
# colour is the floor, the sum is saturated, and the material colour (white for textured materials)
# tints the whole, alpha included.
parameter matrix WorldView
parameter float3 LightDir
parameter float4 LightAmbient
parameter float4 LightDiffuse
parameter float4 DiffuseColor

code common lighting
vec4 LightVertex(vec3 normal)
{
    vec3 n = normalize(normal * mat3(WorldView));
    float d = dot(n, -LightDir);
    vec3 lit = LightAmbient.rgb;
    if (d > 0.0) {
        lit = min(d * LightDiffuse.rgb + LightAmbient.rgb, vec3(1.0));
    }
    return vec4(lit, 1.0) * DiffuseColor;
}
endcode
