# Water surfaces: the surface texture looked up by the reflection of the view direction about the normal,
# its x and z mapped onto the unit square, laid over what lies beneath by the vertex alpha times the
# water alpha.
include "transform.glsl"
parameter float3 EyePos
parameter float WaterAlpha
parameter texture tex0

code vertex water_vs
out vec2 vUV0;
out float vAlpha;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vec3 n = normalize(inNormal);
    vec3 e = normalize(inPosition.xyz - EyePos);
    vec3 r = e - n * (2.0 * dot(e, n));
    vUV0 = (r.xz + 1.0) * 0.5;
    vAlpha = inColor.a * WaterAlpha;
}
endcode

code fragment water_fs
in vec2 vUV0;
in float vAlpha;
void main()
{
    fragColor = vec4(texture(tex0, vUV0).rgb, clamp(vAlpha, 0.0, 1.0));
}
endcode
