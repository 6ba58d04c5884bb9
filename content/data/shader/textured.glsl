# Fragment programs that most effects share: the base texture alone, or modulated by the interpolated
# colour at single or double strength. The alpha test, when the pass enables it, looks at the texel.
parameter texture tex0

code fragmentlib cutout
vec4 BaseTexel(vec2 uv)
{
    vec4 t = texture(tex0, uv);
    if (!AlphaTestPasses(t.a)) {
        discard;
    }
    return t;
}
endcode

code fragment texel_fs
in vec2 vUV0;
void main()
{
    fragColor = BaseTexel(vUV0);
}
endcode

code fragment texel_times_colour_fs
in vec2 vUV0;
in vec4 vColor;
void main()
{
    fragColor = clamp(BaseTexel(vUV0) * vColor, 0.0, 1.0);
}
endcode

code fragment texel_times_colour_2x_fs
in vec2 vUV0;
in vec4 vColor;
void main()
{
    fragColor = clamp(2.0 * BaseTexel(vUV0) * vColor, 0.0, 1.0);
}
endcode
