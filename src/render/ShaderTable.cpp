// The shader table's rows.
#include "render/ShaderTable.h"

#include <iterator>

namespace {

// An entry's position is its row number, so inserting or reordering entries changes what existing
// numbers select: model.fx is row 0, sprite2d.fx row 14 and copytexture.fx row 18.
constexpr ShaderTableRow s_rows[] = {
    {"data\\shader\\model.fx", VertexLayout::Mesh},
    {"data\\shader\\model_vlit.fx", VertexLayout::MeshColor},
    {"data\\shader\\model_lmap.fx", VertexLayout::MeshLightmap},
    {"data\\shader\\modelenv.fx", VertexLayout::Mesh},
    {"data\\shader\\modelenv_lmap.fx", VertexLayout::MeshLightmap},
    {"data\\shader\\terrain.fx", VertexLayout::Color},
    {"data\\shader\\terrain_lmap0.fx", VertexLayout::Color},
    {"data\\shader\\terrain_lmap1.fx", VertexLayout::Color},
    {"data\\shader\\region.fx", VertexLayout::Color},
    {"data\\shader\\water.fx", VertexLayout::MeshColor},
    {"data\\shader\\fountain.fx", VertexLayout::MeshColor},
    {"data\\shader\\heightmap.fx", VertexLayout::Color},
    {"data\\shader\\text.fx", VertexLayout::Mesh},
    {"data\\shader\\skybox.fx", VertexLayout::Mesh},
    {"data\\shader\\sprite2d.fx", VertexLayout::Screen},
    {"data\\shader\\sprite3d.fx", VertexLayout::Sprite},
    {"data\\shader\\line2d.fx", VertexLayout::Line},
    {"data\\shader\\corona.fx", VertexLayout::Screen},
    {"data\\shader\\copytexture.fx", VertexLayout::Screen},
};
// Stops the build when an entry is added or removed without updating ShaderRowCount, which the
// bounds check below relies on.
static_assert(std::size(s_rows) == ShaderRowCount);

} // namespace

// The pointer refers to a constant static table, so it stays valid while the program runs and
// isn't the caller's to free. Row 18 is the last; -1 and 19 give null.
const ShaderTableRow* GetShaderTableRow(int32_t row) {
    if (row < 0 || row >= ShaderRowCount) {
        return nullptr;
    }
    return &s_rows[row];
}
