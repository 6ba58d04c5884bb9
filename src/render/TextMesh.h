// Flat geometry of a line of text from a font's glyph outlines, as three-dimensional text without depth:
// the glyphs stand along +X from the origin on the baseline, y up, in ems, their curves flattened to a
// deviation and their shapes triangulated with the holes of letters such as "o" and "B" left open. Both
// caps lie at z = 0: the front, facing -z, runs clockwise as seen from -z (x to the right, y up), and the
// back, facing +z, the other way round; there are no side walls. The indices are 32-bit so that a caller
// can tell a line too long for the 16-bit indices of a mesh.
#pragma once

#include "platform/Forward.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct TextMeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// False, with nothing built, when the font gives no outlines. Characters without outlines (blanks) only
// move the pen; a glyph whose outline cannot be triangulated keeps the triangles found and is logged.
bool BuildTextMesh(Platform::Font& font, std::string_view text, float deviation, TextMeshData& out);
