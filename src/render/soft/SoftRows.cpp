// The shader table of the software renderer.
#include "render/soft/SoftRows.h"

#include <iterator>

namespace {

// Answers what a draw with a given row number needs, by plain indexing: the number is the position
// in this table, so the entries must stand in the order of SoftRow's values, and the names beside
// them play no part in the lookup.
constexpr SoftRowInfo s_rows[] = {
    {VertexFetch::MeshLit, AttrColour},                  // model
    {VertexFetch::MeshColour, AttrColour},               // model_vlit
    {VertexFetch::MeshLightmap, AttrUV1},                // model_lmap
    {VertexFetch::MeshLit, AttrColour},                  // modelenv
    {VertexFetch::MeshLightmap, AttrUV1},                // modelenv_lmap
    {VertexFetch::Vertex16Detail, AttrColour},           // terrain
    {VertexFetch::Vertex16Detail, 0},                    // terrain_lmap0
    {VertexFetch::Vertex16LMap, 0},                      // terrain_lmap1
    {VertexFetch::Vertex16Region, AttrUV2 | AttrColour}, // region
    {VertexFetch::Water, AttrColour},                    // water
    {VertexFetch::Sheet, AttrColour},                    // fountain
    {VertexFetch::Vertex16Detail, 0},                    // heightmap
    {VertexFetch::MeshLit, AttrColour},                  // text
    {VertexFetch::MeshUV, 0},                            // skybox
    {VertexFetch::Screen, 0},                            // sprite2d
    {VertexFetch::Sprite, AttrColour},                   // sprite3d
    {VertexFetch::Line, AttrColour},                     // line2d
    {VertexFetch::Screen, 0},                            // corona
    {VertexFetch::Screen, 0},                            // copytexture
};
// Catches a row added on one side only, but not two entries that have changed places.
static_assert(std::size(s_rows) == static_cast<std::size_t>(SoftRow::Count));

} // namespace

const SoftRowInfo* GetSoftRowInfo(int row) {
    // With 19 entries, rows 0 to 18 pass; -1 and 19 give null, which callers must check for.
    if (row < 0 || row >= static_cast<int>(SoftRow::Count)) {
        return nullptr;
    }
    // Points into the constant table, so it stays valid throughout and is never freed.
    return &s_rows[row];
}
