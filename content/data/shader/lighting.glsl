# Sun lighting of a vertex, shared by the effects that light meshes: the normal is turned into view
# space, the ambient colour is the floor, and the diffuse part is tinted by the material colour. The
# material's alpha carries through.
parameter matrix WorldView
parameter float3 LightDir
parameter float4 LightAmbient
parameter float4 LightDiffuse
parameter float4 DiffuseColor

code common lighting
vec4 LightVertex(vec3 normal)
{
    vec3 n = normalize(normal * mat3(WorldView));
    float d = dot(n, LightDir);
    vec3 lit = LightAmbient.rgb;
    if (d > 0.0) {
        lit = min(d * LightDiffuse.rgb * DiffuseColor.rgb + LightAmbient.rgb, vec3(1.0));
    }
    return vec4(lit, DiffuseColor.a);
}
endcode
