# Lines in the scene in their vertex colour, drawn over everything.
include "transform.glsl"

code vertex line_vs
out vec4 vColor;
void main()
{
    gl_Position = ObjectToClip(inPosition.xyz);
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
