// Retaining walls and edging: their build along the outline (edges, faces, ends and cap), their keys and
// their rows.
#include "objects/buildings/RetWall.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/ModelLighting.h"
#include "document/OutlineProperties.h"
#include "document/PropertyTable.h"
#include "document/TextureProperty.h"
#include "geometry/PointList.h"
#include "geometry/Ribbon.h"
#include "geometry/Spline.h"
#include "objects/buildings/HardscapeLocal.h"
#include "platform/ResourceIds.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshShapes.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Hardscape;

namespace {

ClassInfoOf<RetWall> s_retWallClass;
ClassInfoOf<Edging> s_edgingClass;

// The floor of 32 holds for any centre line up to 192 units (192 / 6 = 32), and the ceiling of 200
// is reached at 1200 units; longer walls get longer divisions instead of more of them.
constexpr int32_t MinAlong = 32;
constexpr int32_t MaxDivisions = 200;
constexpr int32_t MinAcross = 2;
constexpr int32_t MinCapRows = 2;
constexpr int32_t MaxCapRows = 20;
// The cap's height resolution is one row per this many units of its thickness.
constexpr float CapRowHeight = 24.0f;

// The nearest integer to the value (halves away from zero), held to the range; a value that is not
// finite takes the low end.
int32_t Divisions(float value, int32_t low, int32_t high) {
    // This test comes first because std::clamp passes a NaN through, and converting a NaN to an
    // integer is undefined.
    if (!std::isfinite(value)) {
        return low;
    }
    // Clamping before the conversion keeps a huge float from overflowing the integer. A width of
    // 60 gives 60 / 6 = 10 divisions, while a width of 6 gives 1, which MinAcross raises to 2.
    const float rounded = std::round(std::clamp(value, float(low), float(high)));
    return std::clamp(int32_t(rounded), low, high);
}

void AddLoft(ModelNode& node, const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int32_t columns,
             int32_t rows, const Material& material, bool closed, LoftMapping mapping) {
    // LoftMesh may return no mesh; the node then simply gets none for this face, and the rest of
    // the wall is still built.
    if (std::unique_ptr<Mesh> mesh =
            LoftMesh(railA, railB, columns, rows, RetWall::TextureScale, material, closed, mapping)) {
        node.AddMesh(std::move(mesh));
    }
}

// The line across one end of the wall, from a sample of the left edge to the one of the right edge.
std::vector<Vec3> EndLine(const Vec3& left, const Vec3& right, DrapeMode drape) {
    // Both points are given full sharpness. The drape mode decides whether the samples between
    // them follow the ground or stay on the line from one edge to the other.
    const float sharp[2] = {1.0f, 1.0f};
    std::vector<Vec3> line;
    SampleSpline({left, right}, sharp, line, false, nullptr, drape, SplineSamplesPerSegment);
    return line;
}

// The two end faces of an open loft between a top pair of edges and a bottom pair: at the start from the
// top line down, at the far end from the bottom line up, so that both face away from the wall.
void AddEnds(ModelNode& node, const std::vector<Vec3>& topLeft, const std::vector<Vec3>& topRight,
             const std::vector<Vec3>& lowLeft, const std::vector<Vec3>& lowRight, int32_t columns,
             const Material& material, DrapeMode lowDrape) {
    AddLoft(node, EndLine(topLeft.front(), topRight.front(), DrapeMode::None),
            EndLine(lowLeft.front(), lowRight.front(), lowDrape), columns, 2, material, false, LoftMapping::Vertical);
    AddLoft(node, EndLine(lowLeft.back(), lowRight.back(), lowDrape),
            EndLine(topLeft.back(), topRight.back(), DrapeMode::None), columns, 2, material, false,
            LoftMapping::Vertical);
}

Vec3 Unit(const Vec3& v) {
    Vec3 u = v;
    u.Normalize();
    return u;
}

} // namespace

// ---- Building ----

void RetWall::BuildMesh(ModelNode& node, const ControlPointOutline& outline, bool upright, bool level,
                        const Material& wallMaterial, bool useCap, const Material& capMaterial, float capOverhang,
                        float capThickness) {
    // HeightChannel is 1, so the second test asks for at least two channels before either one is
    // read.
    const int32_t n = outline.GetPointCount();
    if (n < 2 || outline.GetChannelCount() <= HeightChannel) {
        return;
    }
    const std::vector<float>& widths = outline.Channel(WidthChannel).values;
    const std::vector<float>& heights = outline.Channel(HeightChannel).values;
    // Both channels need one value per point: the heights are indexed by point below, and the
    // widths go to BuildRibbonEdges as a bare pointer that carries no length.
    if (widths.size() != size_t(n) || heights.size() != size_t(n)) {
        return;
    }
    // A closed wall needs three points. An outline of two points marked closed is built as an open
    // wall, with its two end faces.
    const bool closed = outline.IsClosed() && n > 2;
    const std::vector<float>& sharpnessValues = outline.GetSharpnessValues();
    // Sharpness is passed on only when there is one value per point; otherwise the splines get a
    // null pointer instead of a list of the wrong length.
    const float* sharpness = sharpnessValues.size() == size_t(n) ? sharpnessValues.data() : nullptr;
    const Matrix matrix = outline.GetMatrix();

    // 1. The centre line in the world, and the height along it.
    std::vector<Vec3> centre = outline.GetLocalPoints();
    matrix.TransformPoints(centre.data(), n);
    // The wall height takes the place of y in a copy of the points, so that one spline yields the
    // plan position and the interpolated height together.
    std::vector<Vec3> heightPoints = centre;
    for (int32_t i = 0; i < n; ++i) {
        heightPoints[size_t(i)].y = heights[size_t(i)];
    }
    std::vector<Vec3> heightCurve;
    SampleSpline(heightPoints, sharpness, heightCurve, closed, nullptr, DrapeMode::None, SplineSamplesPerSegment);
    std::vector<float> rise(heightCurve.size());
    for (size_t k = 0; k < heightCurve.size(); ++k) {
        // The bare height is kept before the ground is added to the curve, because a leaning wall
        // measures it along the ground's normal in step 4.
        rise[k] = heightCurve[k].y;
        // With the ground at 10 and a height of 36, the curve's y becomes 46. A leaning wall skips
        // this, since step 4 replaces its top edges entirely.
        if (upright || level) {
            heightCurve[k].y = GroundHeight(heightCurve[k]) + rise[k];
        }
    }

    // 2. The top edges, level across the width at the height curve.
    std::vector<Vec3> left;
    std::vector<Vec3> right;
    BuildRibbonEdges(left, right, outline.GetLocalPoints(), sharpness, widths.data(), closed, &matrix, DrapeMode::None);
    // The ribbon edges and the height curve are sampled separately, so all of them are cut to the
    // shortest; every loop below can then use one index for all the lists.
    const size_t count = std::min({left.size(), right.size(), heightCurve.size()});
    if (count < 2) {
        return;
    }
    left.resize(count);
    right.resize(count);
    for (size_t k = 0; k < count; ++k) {
        left[k].y = heightCurve[k].y;
        right[k].y = heightCurve[k].y;
    }
    // The last sample is made identical to the first so that the seam of a closed wall meets
    // exactly. Doing it before the bottom edges are copied gives them the same match.
    if (closed) {
        left.back() = left.front();
        right.back() = right.front();
    }

    // 3. The bottom edges on the ground, with the ground's normal under each sample.
    std::vector<Vec3> lowLeft = left;
    std::vector<Vec3> lowRight = right;
    std::vector<Vec3> leftNormals(count);
    std::vector<Vec3> rightNormals(count);
    for (size_t k = 0; k < count; ++k) {
        // Each sample keeps its plan position and takes the ground's height there. The normal is
        // stored on the same call and is used only by the leaning shape.
        lowLeft[k].y = GroundHeight(lowLeft[k], &leftNormals[k]);
        lowRight[k].y = GroundHeight(lowRight[k], &rightNormals[k]);
    }

    // 4. The shape: level, upright as built, or leaning with the ground.
    if (level) {
        // A level wall runs from the lowest ground under either edge to the highest ground plus
        // the first point's height; the heights of the other points play no part. With ground
        // between 10 and 25 and a first height of 36, the top lies at 61 and the bottom at 10, so
        // the faces are 51 tall all along.
        float lowest = lowLeft[0].y;
        float highest = lowLeft[0].y;
        for (size_t k = 0; k < count; ++k) {
            lowest = std::min({lowest, lowLeft[k].y, lowRight[k].y});
            highest = std::max({highest, lowLeft[k].y, lowRight[k].y});
        }
        const float top = highest + heights[0];
        for (size_t k = 0; k < count; ++k) {
            left[k].y = top;
            right[k].y = top;
            lowLeft[k].y = lowest;
            lowRight[k].y = lowest;
        }
    } else if (!upright) {
        // The top is found by going out from the ground along its normal, so on a slope it shifts
        // sideways as well as up. On flat ground the normal is vertical and the result is the same
        // as for an upright wall.
        for (size_t k = 0; k < count; ++k) {
            const float h = k < rise.size() ? rise[k] : rise.back();
            left[k] = lowLeft[k] + leftNormals[k] * h;
            right[k] = lowRight[k] + rightNormals[k] * h;
        }
    }

    // 5. The resolution: one division per ground cell, within limits.
    const float widest = *std::max_element(widths.begin(), widths.end());
    const int32_t across = Divisions(widest / CellSize, MinAcross, MaxDivisions);
    // The length is measured through the control points, not along the sampled curve. A centre
    // line of 600 units gives 100 divisions; one of 100 units would give 17 and is raised to 32.
    const int32_t along = Divisions(PathLength(centre, false) / CellSize, MinAlong, MaxDivisions);

    // 6. The wall's faces.
    if (!useCap) {
        AddLoft(node, left, right, across, along, wallMaterial, closed, LoftMapping::Across);
    }
    // The order of the rails decides which way a loft faces. The top runs left to right, this face
    // goes down and the next one comes up, so the three go round the section in one direction;
    // swapping the rails of one would turn it inward.
    AddLoft(node, right, lowRight, 2, along, wallMaterial, closed, LoftMapping::Vertical);
    AddLoft(node, lowLeft, left, 2, along, wallMaterial, closed, LoftMapping::Vertical);
    // A closed wall has no ends to fill. On an open one the lower line of each end is draped on
    // the terrain, like the bottom edges of the faces.
    if (!closed) {
        AddEnds(node, left, right, lowLeft, lowRight, across, wallMaterial, DrapeMode::Terrain);
    }
    if (!useCap) {
        return;
    }

    // 7. The cap: the top widened by the overhang on both faces (and past open ends), and raised by its
    // thickness.
    std::vector<Vec3> wideLeft = left;
    std::vector<Vec3> wideRight = right;
    for (size_t k = 0; k < count; ++k) {
        // The direction across the wall is taken at each sample, so the overhang follows the
        // bends. With the default overhang of 1, a wall 6 wide gets a cap 8 wide.
        const Vec3 u = Unit(right[k] - left[k]);
        wideLeft[k] = left[k] - u * capOverhang;
        wideRight[k] = right[k] + u * capOverhang;
    }
    if (!closed) {
        // Turning the direction across the wall by a quarter in the plan gives the direction out
        // of the end: across (1, 0, 0) becomes (0, 0, -1). At the far end the direction is taken
        // from right to left, so the same turn points the opposite way.
        const Vec3 u0 = Unit(right.front() - left.front());
        const Vec3 back = Vec3(u0.z, 0.0f, -u0.x) * capOverhang;
        wideLeft.front() = wideLeft.front() + back;
        wideRight.front() = wideRight.front() + back;
        const Vec3 u1 = Unit(left.back() - right.back());
        const Vec3 forward = Vec3(u1.z, 0.0f, -u1.x) * capOverhang;
        wideLeft.back() = wideLeft.back() + forward;
        wideRight.back() = wideRight.back() + forward;
    }
    // These copies are made after the ends have moved, so the upper edges reach as far out as the
    // lower ones. The cap's underside stays at the height of the wall's top, and its thickness
    // comes on top of the wall's height.
    std::vector<Vec3> raisedLeft = wideLeft;
    std::vector<Vec3> raisedRight = wideRight;
    for (size_t k = 0; k < count; ++k) {
        raisedLeft[k].y += capThickness;
        raisedRight[k].y += capThickness;
    }
    // The default thickness of 2 gives 2 / 24, far below one row, so the minimum of 2 applies; a
    // thickness of 72 would give 3.
    const int32_t capRows = Divisions(capThickness / CapRowHeight, MinCapRows, MaxCapRows);
    AddLoft(node, raisedLeft, raisedRight, across, along, capMaterial, closed, LoftMapping::Across);
    AddLoft(node, raisedRight, wideRight, capRows, along, capMaterial, closed, LoftMapping::Vertical);
    AddLoft(node, wideLeft, raisedLeft, capRows, along, capMaterial, closed, LoftMapping::Vertical);
    // The underside shows only where the cap reaches past the wall, so a flush cap goes without
    // it. Its rails run from right to left, the reverse of the top, to make it face down.
    if (capOverhang > 0.0f) {
        AddLoft(node, wideRight, wideLeft, across, along, capMaterial, closed, LoftMapping::Across);
    }
    if (!closed) {
        // The lower line is not draped here: it belongs to the cap's underside, and draping would
        // pull it down to the ground.
        AddEnds(node, raisedLeft, raisedRight, wideLeft, wideRight, capRows, capMaterial, DrapeMode::None);
    }
}

// ---- RetWall ----

RetWall::RetWall(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    char name[32];
    std::snprintf(name, sizeof(name), "RetWall%d", App::Get().NextNameNumber());
    // The model exists from construction on but stays without meshes until BuildModel fills it.
    // Edging runs this constructor too, so its models are also named RetWall and a number.
    model = CreateModel(name);
    const std::string wall = GetDefaultProps().GetString(PropTexture, "");
    const std::string cap = GetDefaultProps().GetString(PropCapTexture, "");
    texture = TextureOrNone(wall);
    capTexture = TextureOrNone(cap);
}

RetWall::~RetWall() {
    texture.Release();
    capTexture.Release();
    model.Release();
}

ClassInfo& RetWall::GetClassInfo() { return s_retWallClass; }

void RetWall::SetChannelRanges() {
    // An outline without both channels is left alone. No values are passed here, just the limits,
    // so this belongs after the values have been stored.
    if (outline.GetChannelCount() > HeightChannel) {
        outline.SetChannelInfo(WidthChannel, MinWidth, MaxWidth, nullptr, false);
        outline.SetChannelInfo(HeightChannel, MinHeight, MaxHeight, nullptr, false);
    }
}

void RetWall::Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                     const std::vector<float>& widths, const std::vector<float>& heights, bool newUpright,
                     bool newLevel, bool newUseCap) {
    // The matrix is the identity, so the world points serve directly as the outline's local
    // points.
    outline.Set(Matrix::Identity(), points, sharpness.size() == points.size() ? sharpness.data() : nullptr, closed,
                nullptr);
    outline.ResetChannels(2, outline.GetPointCount());
    // Lists shorter than the points are filled up with the defaults, and surplus values are
    // ignored. With five points and three widths, the last two points get a width of 6.
    std::vector<float> w(points.size(), DefaultWidth);
    std::vector<float> h(points.size(), DefaultHeight);
    std::copy_n(widths.begin(), std::min(widths.size(), w.size()), w.begin());
    std::copy_n(heights.begin(), std::min(heights.size(), h.size()), h.begin());
    outline.SetChannelInfo(WidthChannel, 0.0f, 0.0f, w.data(), false);
    outline.SetChannelInfo(HeightChannel, 0.0f, 0.0f, h.data(), false);
    // This call is virtual: when Edging::Create comes through here, the channels get the edging's
    // limits.
    SetChannelRanges();
    upright = newUpright || newLevel;
    level = newLevel;
    useCap = newUseCap;
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    BuildModel();
}

void RetWall::Rebuild() {
    // Setting level through the panel changes that flag alone, so the pair is brought into line
    // here, before the build. Create does the same for its own arguments.
    if (level) {
        upright = true;
    }
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    BuildModel();
}

void RetWall::BuildModel() {
    if (!model) {
        return;
    }
    model->Touch();
    ModelNode& root = model->GetRoot();
    // BuildMesh only adds meshes, so without this each rebuild would leave the previous wall
    // standing inside the new one.
    root.DeleteMeshes();
    const Material wallMaterial(Color(1, 1, 1, 1), texture.Get(), ShaderRow::Model, false);
    const Material capMaterial(Color(1, 1, 1, 1), capTexture.Get(), ShaderRow::Model, false);
    BuildMesh(root, outline, upright, level, wallMaterial, useCap, capMaterial, capOverhang, capThickness);
    // The meshes have been replaced, so bounds worked out for the old ones no longer hold.
    model->SetBoundsStale();
}

void RetWall::Render(RenderContext* context) {
    RenderOutlinedModel(context, *this, model.Get(), &outline, RenderContext::White);
}

void RetWall::Update() {
    // Ground heights are baked into the meshes, so a change of the terrain calls for a full
    // rebuild.
    if (IsTerrainChanged()) {
        Rebuild();
    }
}

void RetWall::RayPick(RayQuery& query) { Landscape::PickModel(query, *this, model.Get(), false); }

BoundingBox RetWall::GetBounds() { return model ? model->GetBounds() : BoundingBox(); }

void RetWall::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void RetWall::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

void RetWall::ApplyTransform(const Matrix& matrix) {
    // The meshes are in world coordinates, so moving the wall means building it again from the
    // moved outline; setting the model's matrix would not do. When the transform is not taken, the
    // model stays as it is.
    if (Landscape::SetOutlineTransform(outline, matrix, GetClassName())) {
        Rebuild();
    }
}

const PropertyTable<RetWall>& RetWall::GetPropertyTable() {
    using namespace PropertyFlags;
    // The entries stand in panel order, while KeyAt gives each key its own place: Upright 1, Level
    // 2, Texture 3, UseCap 4, CapTexture 5 and the outline 6. Upright and UseCap have no row and
    // are only stored.
    static const PropertyTable<RetWall> s_table{
        Property<RetWall>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<RetWall>(PropTexture)
            .Key("Texture")
            .Row(ArtRow(PropType::PropTexture, "Wall material", TextureFolder))
            .AddValue(std::string(DefaultTexture))
            .Access(TextureMember<&RetWall::texture>())
            .Changed([](RetWall& wall) { wall.Rebuild(); })
            .Flags(MissingIsAddValue)
            .KeyAt(3),
        Property<RetWall>(PropCapTexture)
            .Key("CapTexture")
            .Row(ArtRow(PropType::PropTexture, "Cap material", TextureFolder))
            .AddValue(std::string(DefaultCapTexture))
            .Access(TextureMember<&RetWall::capTexture>())
            .Changed([](RetWall& wall) { wall.Rebuild(); })
            .Flags(MissingIsAddValue)
            .KeyAt(5),
        // The outline keeps whether it is closed; the Add tool closes a wall by where it ends.
        ClosedProperty<RetWall>(PropClosed, "Closed").Flags(NotInAddTable),
        Property<RetWall>(PropLevel)
            .Key("Level")
            .Row(PlainRow(PropType::PropCheckbox, "Level"))
            .AddValue(0)
            .Access(Member<&RetWall::level>())
            .Changed([](RetWall& wall) { wall.Rebuild(); })
            .KeyAt(2),
        Property<RetWall>(PropEditPoints).Row(PlainRow(PropType::PropToggle, "Edit points")),
        // The sharpness comes after the height.
        ChannelProperty<RetWall, WidthChannel, &RetWall::Rebuild>(
            PropWidth, NumberRow(UnitKind::Length, 1, MinWidth, MaxWidth, "Width:", MinWidth, MaxWidth), DefaultWidth),
        ChannelProperty<RetWall, HeightChannel, &RetWall::Rebuild>(
            PropHeight, NumberRow(UnitKind::Length, 1, MinHeight, MaxHeight, "Height:"), DefaultHeight),
        SharpnessProperty<RetWall>(PropSharpness),
        Property<RetWall>().Key("Upright").AddValue(0).Access(Member<&RetWall::upright>()).KeyAt(1),
        Property<RetWall>().Key("UseCap").AddValue(0).Access(Member<&RetWall::useCap>()).KeyAt(4),
        Property<RetWall>().KeyAt(6).Keys(
            [](RetWall& wall, Persist& writer) { wall.outline.Save(writer); },
            [](RetWall& wall, Persist& reader) {
                // Loading goes on after a refusal. OnLoaded still rebuilds, and BuildMesh adds
                // nothing for an outline without points.
                if (!wall.outline.Load(reader)) {
                    App::Get().Log("%s::Load: the outline was refused; the wall keeps no points", wall.GetClassName());
                }
            }),
    };
    return s_table;
}

PropertyObject::PanelTitle RetWall::GetTitle() { return {PropTitle, TableText(StringId::RetWallName, Label)}; }

// The meshes are not among the keys, so the model is built once the flags, textures and outline
// have been read.
void RetWall::OnLoaded() { Rebuild(); }

// ---- Edging ----

Edging::Edging(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    // The wall's constructor has already run and chosen a texture; this replaces it with the
    // edging's own default.
    texture = TextureOrNone(GetDefaultProps().GetString(PropTexture, ""));
}

ClassInfo& Edging::GetClassInfo() { return s_edgingClass; }

void Edging::SetChannelRanges() {
    // The body matches the wall's, but here the names mean Edging's constants: widths from 1 to 24
    // and heights from 1 to 36. Constants are not virtual, so without this override an edging
    // would get the wall's limits.
    if (outline.GetChannelCount() > HeightChannel) {
        outline.SetChannelInfo(WidthChannel, MinWidth, MaxWidth, nullptr, false);
        outline.SetChannelInfo(HeightChannel, MinHeight, MaxHeight, nullptr, false);
    }
}

void Edging::Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                    const std::vector<float>& widths, const std::vector<float>& heights) {
    RetWall::Create(points, sharpness, closed, widths, heights, true, false, false);
}

PropertyObject::PanelTitle Edging::GetTitle() { return {PropTitle, TableText(StringId::EdgingName, Label)}; }

void Edging::OnLoaded() {
    RetWall::OnLoaded();
    SetChannelRanges();
}

// Edging has no level and no cap, a label of its own and its own ranges.
const PropertyTable<RetWall>& Edging::GetPropertyTable() {
    // The edging's table is derived from the wall's, which stays unchanged. Its entries work on
    // RetWall members, so an edging is read and written through the same accessors.
    static const PropertyTable<RetWall> s_table =
        RetWall::GetPropertyTable()
            .WithoutRows({PropLevel, PropCapTexture})
            .WithRow(PropTexture, ArtRow(PropType::PropTexture, "Material", TextureFolder))
            .WithRow(PropWidth, NumberRow(UnitKind::Length, 1, MinWidth, MaxWidth, "Width:", MinWidth, MaxWidth),
                     DefaultWidth)
            .WithRow(PropHeight, NumberRow(UnitKind::Length, 1, MinHeight, MaxHeight, "Height:"), DefaultHeight);
    return s_table;
}
