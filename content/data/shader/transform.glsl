# The one transform every scene vertex takes: object space to clip space, as the device wants it.
parameter matrix WorldViewProj

code vertexlib transform
vec4 ObjectToClip(vec3 position)
{
    return DeviceClip(vec4(position, 1.0) * WorldViewProj);
}
endcode
