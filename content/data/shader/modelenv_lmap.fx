# Lightmapped meshes with an environment map: the base texture modulated by the lightmap at double
# strength, with the environment cube mirrored in them.
# Texels from alpha 0x21 on are drawn and blend by their alpha over what stands behind, so that the glass
# of doors and windows (alpha 0x50) shows the wall or the room behind it.
include "environment.glsl"
parameter texture tex1

code fragment env_lightmapped_fs
in vec2 vUV0;
in vec2 vUV1;
in vec3 vReflect;
void main()
{
    vec4 lit = clamp(2.0 * BaseTexel(vUV0) * texture(tex1, vUV1), 0.0, 1.0);
    fragColor = vec4(Mirrored(lit.rgb, vReflect), lit.a);
}
endcode

technique Lightmapped
  pass P0
    vertex env_lightmap_vs
    fragment env_lightmapped_fs
    state ZEnable true
    state ZWriteEnable true
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state AlphaTestEnable true
    state AlphaFunc greaterequal
    state AlphaRef 33
    sampler tex0 MinFilter linear
    sampler tex0 MagFilter linear
    sampler tex0 MipFilter linear
  endpass
endtechnique
