# Lines in the scene in their vertex colour, drawn over everything. Their ends are moved by half a pixel
# right and down, so that a line ending at a position lights the pixel that position rounds to, as on the
# software device, where OpenGL would light the pixel that contains it.
include "transform.glsl"

code vertex line_vs
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
    gl_Position.xy += vec2(1.0, -1.0) * gl_Position.w / qm_Viewport;
    vColor = inColor;
}
endcode

code fragment line_fs
in vec4 vColor;
void main()
{
    fragColor = vColor;
}
endcode

technique Line
  pass P0
    vertex line_vs
    fragment line_fs
    state ZEnable false
    state ZWriteEnable false
    state AlphaBlendEnable false
    state AlphaTestEnable false
  endpass
endtechnique
