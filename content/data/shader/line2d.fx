# Lines in the scene in their vertex colour, hidden by what stands nearer. Each end is drawn nearer the eye
# than it lies, by a few inches and a fiftieth of its distance, so that a line on a surface (an outline
# draped on the ground, the lot's edge) shows on it instead of sinking into its triangles: far away the
# view grazes the ground, where a small difference in height between the line and the triangles under it
# is a long way along the line of sight. The ends are also moved by half a pixel right and
# down, so that a line ending at a position lights the pixel that position rounds to, as on the software
# device, where OpenGL would light the pixel that contains it.
parameter matrix WorldView
parameter matrix Projection

code vertex line_vs
out vec4 vColor;
void main()
{
    vec4 v = vec4(inPosition.xyz, 1.0) * WorldView;
    float distance = length(v.xyz);
    float pull = 6.0 + 0.02 * distance;
    if (distance > 2.0 * pull) {
        v.xyz *= (distance - pull) / distance;
    }
    gl_Position = DeviceClip(v * Projection);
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
    state ZEnable true
    state ZWriteEnable false
    state ZFunc lessequal
    state AlphaBlendEnable false
    state AlphaTestEnable false
  endpass
endtechnique
