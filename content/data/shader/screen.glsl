# Vertices already in pixels (y down), with their colour and texture coordinates.
parameter texture tex0

code vertex screen_vs
out vec2 vUV0;
out vec4 vColor;
void main()
{
    gl_Position = DeviceClip(ScreenToClip(inPosition));
    vUV0 = inTexCoord0;
    vColor = inColor;
}
endcode
