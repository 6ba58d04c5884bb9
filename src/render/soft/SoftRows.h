// The software renderer's shader table: for each row, how its vertices are fetched and which optional
// attributes its triangles carry. The span filler a row draws with is chosen by the rasteriser.
#pragma once

#include "render/soft/SoftTypes.h"

enum class VertexFetch : int {
    MeshLit,        // mesh vertex, colour from the light
    MeshColour,     // mesh vertex and the colour stream
    MeshLightmap,   // mesh vertex and the lightmap uv stream
    MeshUV,         // mesh vertex, uv only
    Water,          // mesh vertex and colour stream, environment-mapped uv, alpha times the water alpha
    Sheet,          // as Water for a thin sheet of water in the air: the texture's rim along the view, and
                    // the alpha as much as the sheet reflects there
    Vertex16Detail, // 16-byte vertex, uv0 by the detail matrix
    Vertex16LMap,   // 16-byte vertex, uv0 by the lightmap matrix
    Vertex16Region, // 16-byte vertex, uv0 by the ground matrix, uv2 by the mask matrix
    Sprite,         // sprite vertex from memory
    Screen,         // pre-transformed screen vertex from memory
    Line,           // line vertex from memory
};

struct SoftRowInfo {
    VertexFetch fetch;
    int attributes; // AttrUV1 | AttrUV2 | AttrColour
};

// The row's entry, or null for a number outside the table (no row selected).
const SoftRowInfo* GetSoftRowInfo(int row);
