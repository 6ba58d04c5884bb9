# Nearest-texel sampling of the base texture at one mip level per triangle, chosen the way the software
# device chooses it, so that both devices draw the same texels. The geometry program clips each triangle
# against the view volume as the software pipeline does (near plane first, then the sides, then the far
# plane, each only where a corner lies outside it), draws the clipped polygon as a fan, and gives every
# fan triangle its level: the ratio of its area in texels of level 0 to its area in pixels, divided by 4
# for every level down while it is at least 3. The colour is interpolated in perspective, where the
# software device interpolates it along the screen: the difference is too small to see on the ground's
# small triangles, and Mesa's software rasteriser draws some screen-interpolated triangles of the ground
# beyond the lot black.
parameter texture tex0

code geometry triangle_level_gs
layout(triangles) in;
layout(triangle_strip, max_vertices = 21) out;
in vec2 vUV0[];
in vec4 vColor[];
out vec2 gUV0;
out vec4 gColor;
flat out float gLevel;

const int MaxCorners = 9;

float PlaneDistance(vec4 p, int plane)
{
    switch (plane) {
    case 0: return NearPlaneDistance(p);
    case 1: return p.w + p.x;
    case 2: return p.w - p.x;
    case 3: return p.w - p.y;
    case 4: return p.w + p.y;
    default: return FarPlaneDistance(p);
    }
}

vec2 ToScreen(vec4 p)
{
    vec2 s = vec2(p.x / p.w + 1.0, 1.0 - p.y / p.w) * 0.5 * qm_Viewport;
    return clamp(s, vec2(0.0), qm_Viewport);
}

float DoubledArea(vec2 a, vec2 b, vec2 c)
{
    return (a.x + b.x) * (b.y - a.y) + (c.y - b.y) * (b.x + c.x) + (a.x + c.x) * (a.y - c.y);
}

float TriangleLevel(vec4 a, vec4 b, vec4 c, vec2 ta, vec2 tb, vec2 tc)
{
    float pixels = DoubledArea(ToScreen(a), ToScreen(b), ToScreen(c));
    if (abs(pixels) < 1e-6) {
        return 32.0; // the smallest level, once the texture clamps it
    }
    vec2 size = vec2(textureSize(tex0, 0));
    float r = floor(abs(DoubledArea(ta * size, tb * size, tc * size) / pixels));
    float level = 0.0;
    while (r >= 3.0 && level < 32.0) {
        r = floor(r / 4.0);
        level += 1.0;
    }
    return level;
}

void main()
{
    vec4 p[MaxCorners];
    vec2 t[MaxCorners];
    vec4 c[MaxCorners];
    vec4 np[MaxCorners];
    vec2 nt[MaxCorners];
    vec4 nc[MaxCorners];
    for (int i = 0; i < 3; ++i) {
        p[i] = gl_in[i].gl_Position;
        t[i] = vUV0[i];
        c[i] = vColor[i];
    }
    // The planes to clip against are those a corner of the whole triangle lies outside.
    bool outside[6];
    for (int plane = 0; plane < 6; ++plane) {
        outside[plane] = PlaneDistance(p[0], plane) < 0.0 || PlaneDistance(p[1], plane) < 0.0 ||
                         PlaneDistance(p[2], plane) < 0.0;
    }
    int count = 3;
    for (int plane = 0; plane < 6; ++plane) {
        if (!outside[plane]) {
            continue;
        }
        int produced = 0;
        for (int i = 0; i < count; ++i) {
            int j = i + 1 == count ? 0 : i + 1;
            float di = PlaneDistance(p[i], plane);
            float dj = PlaneDistance(p[j], plane);
            if (di >= 0.0) {
                np[produced] = p[i];
                nt[produced] = t[i];
                nc[produced] = c[i];
                ++produced;
                if (dj < 0.0) {
                    float s = di / (di - dj);
                    np[produced] = mix(p[i], p[j], s);
                    nt[produced] = mix(t[i], t[j], s);
                    nc[produced] = mix(c[i], c[j], s);
                    ++produced;
                }
            } else if (dj > 0.0) {
                float s = dj / (dj - di);
                np[produced] = mix(p[j], p[i], s);
                nt[produced] = mix(t[j], t[i], s);
                nc[produced] = mix(c[j], c[i], s);
                ++produced;
            }
        }
        if (produced < 3) {
            return;
        }
        count = produced;
        for (int i = 0; i < count; ++i) {
            p[i] = np[i];
            t[i] = nt[i];
            c[i] = nc[i];
        }
    }
    for (int j = 1; j + 1 < count; ++j) {
        float level = TriangleLevel(p[0], p[j], p[j + 1], t[0], t[j], t[j + 1]);
        int corners[3] = int[3](0, j, j + 1);
        for (int k = 0; k < 3; ++k) {
            gl_Position = p[corners[k]];
            gUV0 = t[corners[k]];
            gColor = c[corners[k]];
            gLevel = level;
            EmitVertex();
        }
        EndPrimitive();
    }
}
endcode

code fragmentlib leveltexel
vec4 LevelTexel(vec2 uv, float level)
{
    vec4 t = textureLod(tex0, uv, level);
    if (!AlphaTestPasses(t.a)) {
        discard;
    }
    return t;
}
endcode

code fragment level_texel_times_colour_fs
in vec2 gUV0;
in vec4 gColor;
flat in float gLevel;
void main()
{
    fragColor = clamp(LevelTexel(gUV0, gLevel) * gColor, 0.0, 1.0);
}
endcode

code fragment level_texel_times_colour_2x_fs
in vec2 gUV0;
in vec4 gColor;
flat in float gLevel;
void main()
{
    fragColor = clamp(2.0 * LevelTexel(gUV0, gLevel) * gColor, 0.0, 1.0);
}
endcode
