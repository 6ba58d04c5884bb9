# Water surfaces: the surface texture looked up by the reflection of the view direction about the normal,
# its x and z mapped onto the unit square, laid over what lies beneath by the vertex alpha times the
# water alpha.
#
# The texture holds what level water shows along a view: its own deep colour looking down, the sky toward
# a grazing view. A thin sheet of water in the air (a fountain's bell, a jet's arc) has nothing deep behind
# it: it shows the texture's rim, the most of the sky it holds, along the view's heading, and lets through
# what lies behind as much as water does not reflect (Schlick's approximation, 0.04 met head-on), keeping
# at least 0.45 of the water alpha so that the sheet is still seen where the view meets it square. The
# software device's rows do the same.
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

code vertex sheet_vs
out vec2 vUV0;
out float vAlpha;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    vec3 n = normalize(inNormal);
    vec3 e = normalize(inPosition.xyz - EyePos);
    float across = length(e.xz);
    vUV0 = across > 1e-6 ? (e.xz / across + 1.0) * 0.5 : vec2(1.0, 0.5);
    float reflected = 0.04 + 0.96 * pow(1.0 - abs(dot(e, n)), 5.0);
    vAlpha = inColor.a * WaterAlpha * max(reflected, 0.45);
}
endcode
