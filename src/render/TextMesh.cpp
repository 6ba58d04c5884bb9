// The text mesh: glyph outlines sorted into shapes and holes, triangulated, and written as two caps.
#include "render/TextMesh.h"

#include "geometry/MeshHelpers.h"
#include "geometry/PointList.h"
#include "platform/font/Font.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/Utf8.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace {

// The triangulation works in thousandths of an em, where its clean-up of points closer than 0.1 keeps
// every point a flattened curve of 0.001 em has.
constexpr float WorkScale = 2048.0f;
// Contours are triangulated in the ground plane, x right and z up.
const Vec3 FaceNormal(0, 1, 0);

struct Contour {
    std::vector<Vec3> points;
    float area = 0.0f; // absolute
    int depth = 0;     // how many other contours hold it
    int parent = -1;   // the contour holding a hole
};

// A glyph's contours in the working plane, each sorted as a shape (an even number of contours around it)
// or a hole of the smallest shape around it. Fonts differ in which way round they run their outer
// contours, so containment decides rather than direction.
std::vector<Contour> SortContours(const Platform::GlyphOutline& outline) {
    std::vector<Contour> contours;
    for (const auto& source : outline.contours) {
        Contour c;
        for (const Platform::OutlinePoint& p : source) {
            c.points.emplace_back(p.x * WorkScale, 0.0f, p.y * WorkScale);
        }
        c.area = PolygonArea(c.points);
        if (c.area > 0.0f) {
            contours.push_back(std::move(c));
        }
    }
    for (size_t i = 0; i < contours.size(); ++i) {
        const Vec3& probe = contours[i].points.front();
        for (size_t j = 0; j < contours.size(); ++j) {
            if (i != j && contours[j].area > contours[i].area &&
                PointInPolygonXZ(contours[j].points, Vec2(probe.x, probe.z))) {
                ++contours[i].depth;
            }
        }
    }
    for (size_t i = 0; i < contours.size(); ++i) {
        if (contours[i].depth % 2 == 0) {
            continue;
        }
        const Vec3& probe = contours[i].points.front();
        float best = 0.0f;
        for (size_t j = 0; j < contours.size(); ++j) {
            if (contours[j].depth == contours[i].depth - 1 &&
                PointInPolygonXZ(contours[j].points, Vec2(probe.x, probe.z)) &&
                (contours[i].parent < 0 || contours[j].area < best)) {
                contours[i].parent = int(j);
                best = contours[j].area;
            }
        }
    }
    return contours;
}

// The caps' vertices, one per place and side.
class CapWriter {
public:
    explicit CapWriter(TextMeshData& data) : out(data) {}

    void Triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
        // Clockwise in (x, y) for the front, which faces -z.
        const float signedArea = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
        const Vec3 front[3] = {a, signedArea < 0.0f ? b : c, signedArea < 0.0f ? c : b};
        for (const Vec3& p : front) {
            out.indices.push_back(Index(p, false));
        }
        for (int k = 2; k >= 0; --k) {
            out.indices.push_back(Index(front[k], true));
        }
    }

private:
    uint32_t Index(const Vec3& p, bool back) {
        const auto key = std::make_tuple(p.x, p.z, back);
        const auto found = indexOf.find(key);
        if (found != indexOf.end()) {
            return found->second;
        }
        const uint32_t index = uint32_t(out.vertices.size());
        out.vertices.push_back({p.x / WorkScale, p.z / WorkScale, 0.0f, 0.0f, 0.0f, back ? 1.0f : -1.0f, 0.0f, 0.0f});
        indexOf.emplace(key, index);
        return index;
    }

    TextMeshData& out;
    std::map<std::tuple<float, float, bool>, uint32_t> indexOf;
};

// A glyph's triangles in the working plane with the pen at 0, and its advance in ems.
struct GlyphShape {
    std::vector<Vec3> triangles;
    float advance = 0.0f;
};

GlyphShape Triangulate(const Platform::GlyphOutline& outline, uint32_t codePoint) {
    GlyphShape shape;
    shape.advance = outline.advance;
    const std::vector<Contour> contours = SortContours(outline);
    for (size_t s = 0; s < contours.size(); ++s) {
        if (contours[s].depth % 2 != 0) {
            continue;
        }
        std::vector<std::vector<Vec3>> holes;
        for (const Contour& c : contours) {
            if (c.parent == int(s)) {
                holes.push_back(c.points);
            }
        }
        if (!TriangulatePolygonWithHoles(contours[s].points, holes, FaceNormal, shape.triangles)) {
            Platform::Logf("BuildTextMesh: part of the glyph U+%04X could not be filled", codePoint);
        }
    }
    return shape;
}

// Glyphs are triangulated once per font file, code point and deviation: a label rebuilds every time it
// changes, and most lines repeat their letters.
const GlyphShape* ShapeOf(Platform::Font& font, uint32_t codePoint, float deviation) {
    using Key = std::tuple<std::string, uint32_t, float>;
    static std::map<Key, GlyphShape> s_shapes;
    constexpr size_t MostShapes = 4096;
    Key key(font.GetFilePath(), codePoint, deviation);
    auto found = s_shapes.find(key);
    if (found != s_shapes.end()) {
        return &found->second;
    }
    Platform::GlyphOutline outline;
    if (!font.GetGlyphOutline(codePoint, deviation, outline)) {
        return nullptr;
    }
    if (s_shapes.size() >= MostShapes) {
        s_shapes.clear();
    }
    return &s_shapes.emplace(std::move(key), Triangulate(outline, codePoint)).first->second;
}

} // namespace

bool BuildTextMesh(Platform::Font& font, std::string_view text, float deviation, TextMeshData& out) {
    out = TextMeshData();
    CapWriter caps(out);
    float pen = 0.0f;
    for (size_t i = 0; i < text.size();) {
        const uint32_t codePoint = Platform::Utf8::NextCodePoint(text, i);
        if (codePoint < 0x20) {
            continue;
        }
        const GlyphShape* shape = ShapeOf(font, codePoint, deviation);
        if (shape == nullptr) {
            out = TextMeshData();
            return false;
        }
        const Vec3 offset(pen * WorkScale, 0.0f, 0.0f);
        for (size_t k = 0; k + 2 < shape->triangles.size(); k += 3) {
            caps.Triangle(shape->triangles[k] + offset, shape->triangles[k + 1] + offset,
                          shape->triangles[k + 2] + offset);
        }
        pen += shape->advance;
    }
    return true;
}
