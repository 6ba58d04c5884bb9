# Meshes that mirror their surroundings: the environment cube looked up along the view direction reflected
# about the normal, in world space, and a quarter of it added to the surface's own colour. With no cube
# bound the lookup reads black and the surface keeps its own colour.
include "transform.glsl"
include "lighting.glsl"
include "textured.glsl"
parameter matrix World
parameter float3 EyePos
parameter texturecube emap

code vertexlib reflection
vec3 ReflectedView(vec3 position, vec3 normal)
{
    vec3 worldPosition = (vec4(position, 1.0) * World).xyz;
    vec3 worldNormal = normalize(normal * mat3(World));
    return reflect(normalize(worldPosition - EyePos), worldNormal);
}
endcode

code fragmentlib mirror
vec3 Mirrored(vec3 surface, vec3 reflected)
{
    return clamp(surface + 0.25 * texture(emap, reflected).rgb, 0.0, 1.0);
}
endcode

code vertex env_lit_vs
out vec2 vUV0;
out vec4 vColor;
out vec3 vReflect;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = inTexCoord0;
    vColor = LightVertex(inNormal);
    vReflect = ReflectedView(inPosition.xyz, inNormal);
}
endcode

code fragment env_lit_fs
in vec2 vUV0;
in vec4 vColor;
in vec3 vReflect;
void main()
{
    vec4 lit = clamp(BaseTexel(vUV0) * vColor, 0.0, 1.0);
    fragColor = vec4(Mirrored(lit.rgb, vReflect), lit.a);
}
endcode

code vertex env_lightmap_vs
out vec2 vUV0;
out vec2 vUV1;
out vec3 vReflect;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vUV0 = inTexCoord0;
    vUV1 = inTexCoord1;
    vReflect = ReflectedView(inPosition.xyz, inNormal);
}
endcode
