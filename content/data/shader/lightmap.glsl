# The base texture modulated by the lightmap at double strength, so a mid-grey lightmap texel leaves the
# base colour as it is; the material colour (white for textured materials) tints it, as it does the
# sun-lit meshes.
include "textured.glsl"
parameter texture tex1

code fragment lightmapped_fs
in vec2 vUV0;
in vec2 vUV1;
void main()
{
    fragColor = clamp(2.0 * BaseTexel(vUV0) * texture(tex1, vUV1) * DiffuseColor, 0.0, 1.0);
}
endcode
