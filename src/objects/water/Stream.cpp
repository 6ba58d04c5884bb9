// Streams: the rebuild of the banks and the water strip, the coupling of its ends, drawing, picking and
// the property rows.
#include "objects/water/Stream.h"

#include "document/OutlineProperties.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "geometry/ImageFilter.h"
#include "geometry/MeshHelpers.h"
#include "geometry/PointList.h"
#include "geometry/RayIntersect.h"
#include "geometry/Ribbon.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/Terrain.h"
#include "objects/water/Pond.h"
#include "objects/water/WaterLocal.h"
#include "objects/water/WaterRippleEmitter.h"
#include "render/BufferLock.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

ClassInfoOf<Stream> s_streamClass;

// One repeat of the texture covers 48 units, both across and along the strip.
constexpr float WaterTextureScale = 1.0f / 48.0f;
constexpr float ProbeHeight = 1200.0f;
// Starting value for the lowest height of a column, high enough that the first row's ground
// replaces it.
constexpr float NoWater = 9999999.0f;
// Water may rise along a column by this much within its first 48 units, and by the second after.
constexpr float ClimbNearTop = 12.0f;
constexpr float ClimbFurtherDown = 6.0f;
constexpr float NearTopLength = 48.0f;
constexpr int32_t ShoreBlurPasses = 4;
constexpr float PickSpacing = 8.0f;
constexpr int32_t MaxPickSections = 45;
// A strip shorter than this is no strip: a click and a right-click on the same spot.
constexpr float LeastStripLength = 1e-6f;

float LengthOf(const std::vector<Vec3>& points) { return PathLength(points, false); }

// Accepts null, which is what a height query leaves behind when it finds no object.
bool IsWater(const Object* object) {
    return object != nullptr && (object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Stream));
}

} // namespace

Stream::Stream(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    const std::string file = GetDefaultProps().GetString(RowMaterial, DefaultTexture);
    // An empty path in the defaults means a stream without a texture, so nothing is looked up for
    // it.
    SetTexture(file.empty() ? nullptr : GetTexture(file, false));
}

Stream::~Stream() = default;

ClassInfo& Stream::GetClassInfo() { return s_streamClass; }

void Stream::Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness,
                    const std::vector<float>& widths) {
    // Points without a width of their own get the default, and surplus widths are dropped. Four
    // points with the widths 30 and 40 give 30, 40, DefaultWidth, DefaultWidth.
    std::vector<float> values(points.size(), DefaultWidth);
    std::copy_n(widths.begin(), std::min(widths.size(), values.size()), values.begin());
    Path::Create(points, sharpness, values);
    OutlineDataChannel& channel = outline.Channel(0);
    channel.min = MinWidth;
    channel.max = MaxWidth;
}

// ---- The rebuild ----

void Stream::Rebuild(int32_t level) {
    if (Scene* scene = Scene::Get()) {
        // Effects stop before the water goes, since emitters started by SpawnRipple were given
        // this surface.
        scene->StopEffects(this);
    }
    // Dropped here and not only in BuildWater, which is skipped while the ground is edited or when
    // the centre line has no length; the old strip must not outlive its banks.
    water.reset();
    pickPoints.clear();
    pickIndices.clear();
    const int32_t count = outline.GetPointCount();
    if (count > 0) {
        // A stream's ends are always sharp corners.
        outline.SetPointSharpness(0, 1.0f);
        // With a single point both calls set the same one.
        outline.SetPointSharpness(count - 1, 1.0f);
    }
    const bool hasWidths = outline.GetChannelCount() > 0;
    const Matrix matrix = outline.GetMatrix();
    BuildRibbon(ribbon.points, outline.GetLocalPoints(), outline.GetSharpnessValues().data(),
                hasWidths ? outline.Channel(0).values.data() : nullptr, &matrix, &bankA, &bankB, DrapeMode::Terrain);
    ribbon.closed = true;
    ribbon.UpdateLength();
    // The strip always starts at the higher end; each bank stays on its side.
    if (!bankA.empty()) {
        // Only the terrain under the two ends of bank A decides the direction. Equal heights keep
        // the direction in which the stream was drawn.
        const float first =
            SurfaceHeightAt(bankA.front(), nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
        const float last =
            SurfaceHeightAt(bankA.back(), nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
        if (last > first) {
            // Turning the direction round exchanges left and right as seen downstream, hence the
            // swap after the reversals. Banks A = {a0, a1} and B = {b0, b1} become A = {b1, b0}
            // and B = {a1, a0}.
            std::reverse(bankA.begin(), bankA.end());
            std::reverse(bankB.begin(), bankB.end());
            std::swap(bankA, bankB);
        }
    }
    Region::Rebuild(level);
    // A centre line of no length (a click and a right-click on one spot) holds no water: its banks are
    // only the spline's rounding.
    const bool hasLength = PathLength(outline.GetLocalPoints(), false) >= LeastStripLength;
    if (!Water::IsEditingGround(*this) && hasLength) {
        BuildWater(bankA, bankB);
    }
}

// Turns two banks into the vertices, colours and pick mesh of a water strip, asking the probe for
// the ground under each vertex. It touches no buffers and no stream, so the result depends only on
// its arguments. On false, out is empty and there is no strip to build.
bool BuildStreamStrip(const std::vector<Vec3>& a, const std::vector<Vec3>& b, const StreamGroundProbe& probe,
                      StreamStrip& out) {
    out = StreamStrip{};
    const size_t n = std::min(a.size(), b.size());
    if (n < 2) {
        return false;
    }
    const float lengthA = LengthOf(a);
    const float lengthB = LengthOf(b);
    // Rows are placed by their fraction of the length, so that both banks end together in a bend.
    // With banks of 100 and 140 the strip is 120 long, and the row at 60 joins the point at 50 on
    // A to the point at 70 on B.
    const float stripLength = (lengthA + lengthB) * 0.5f;
    // Written as a negation so that a length that is not a number is refused as well.
    if (!(stripLength >= LeastStripLength)) {
        return false;
    }
    float widest = 0.0f;
    for (size_t k = 1; k < n; ++k) {
        const float dx = b[k].x - a[k].x;
        const float dz = b[k].z - a[k].z;
        widest = std::max(widest, std::sqrt(dx * dx + dz * dz));
    }
    // The lower bound of 2 keeps the divisions by columns - 1 and rows - 1 away from zero.
    const int32_t columns = std::clamp(RoundToInt(widest / Stream::GridSpacing), 2, Stream::MaxGrid);
    const int32_t rows = std::clamp(RoundToInt(stripLength / Stream::GridSpacing), 2, Stream::MaxGrid);
    const float rowStep = stripLength / float(rows - 1);
    out.columns = columns;
    out.rows = rows;
    out.length = stripLength;
    out.vertices.resize(size_t(columns) * size_t(rows));
    out.colors.resize(out.vertices.size());
    // One running minimum per column, because the climb limits below are judged along each column
    // separately.
    std::vector<float> lowestWater(size_t(columns), NoWater);
    int segmentA = 0;
    float startA = 0.0f;
    int segmentB = 0;
    float startB = 0.0f;
    for (int32_t r = 0; r < rows; ++r) {
        const float d = float(r) * rowStep;
        const float t = d / stripLength;
        const Vec3 onA = PointAtDistance(a, t * lengthA, segmentA, startA, false);
        const Vec3 onB = PointAtDistance(b, t * lengthB, segmentB, startB, false);
        Vec3 across = onA - onB;
        const float width = across.Length();
        // Where the banks meet there is no direction across; skipping the division leaves the
        // whole row practically on bank B's point.
        if (width > 0.000001f) {
            across = across * (1.0f / width);
        }
        const float columnStep = width / float(columns - 1);
        int32_t hidden = 0;
        for (int32_t c = 0; c < columns; ++c) {
            const float s = float(c) * columnStep;
            // Column 0 lies on bank B and the last column on bank A.
            Vec3 p = onB + across * s;
            const bool inner = c >= 1 && c <= columns - 2 && r >= 1 && r <= rows - 2;
            // The starting value: the border is transparent so that the water fades out at its
            // shores, and so is each row after a cut-off. The water case below replaces it.
            uint32_t alpha = inner && !out.cutOff ? 255u : 0u;
            const StreamGround ground = probe(p);
            float h = ground.height;
            if (ground.water) {
                // Over other water the strip lies below it, and shows only as it fades out at its end.
                h -= Stream::UnderWaterDepth;
                const float left = stripLength - d;
                // The fade starts at full opacity FadeLength before the end and loses 1/24 of it
                // per unit; 12 units further on the alpha is (1 - 0.5) * 255 = 127. Over water
                // further from the end the strip is invisible.
                alpha = left < Stream::FadeLength
                            ? uint32_t(int32_t((1.0f - (Stream::FadeLength - left) * 0.041666668f) * 255.0f))
                            : 0u;
            }
            p.y = h + Stream::WaterLift;
            float& lowest = lowestWater[size_t(c)];
            // Water may not flow noticeably uphill. If a column's lowest ground so far is 95,
            // ground at 103 still passes within the first 48 units (limit 107) but is hidden
            // further down (limit 101). A hidden vertex keeps its place on the ground and does not
            // change the minimum.
            if (h < lowest) {
                lowest = h;
            } else if (h > lowest + (d < NearTopLength ? ClimbNearTop : ClimbFurtherDown)) {
                alpha = 0;
                ++hidden;
            }
            const size_t i = size_t(r) * size_t(columns) + size_t(c);
            out.vertices[i] = {p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, s * WaterTextureScale, d * WaterTextureScale};
            out.colors[i] = (alpha << 24) | 0xFFFFFFu;
        }
        // One row hidden from bank to bank ends the stream. LinkWaterEnds reads the flag and then
        // passes no motion on at the lower end.
        if (hidden == columns) {
            out.cutOff = true;
        }
    }

    // The coarse copy that picks stand on: two bank points per cross-section.
    const int32_t sections = std::clamp(RoundToInt(stripLength / PickSpacing), 2, MaxPickSections);
    const float step = stripLength / float(sections - 1);
    out.pickIndices.resize(size_t(6 * (sections - 1)));
    GridTriangleIndices(out.pickIndices.data(), 2, sections);
    out.pickPoints.reserve(size_t(2 * sections));
    // The second walk starts again at the head of both banks, so the places kept from the vertex
    // rows must not carry over.
    segmentA = segmentB = 0;
    startA = startB = 0.0f;
    for (int32_t k = 0; k < sections; ++k) {
        const float fraction = float(k) * step / stripLength;
        // B comes before A, the same order across as in the vertex rows.
        out.pickPoints.push_back(PointAtDistance(b, fraction * lengthB, segmentB, startB, false));
        out.pickPoints.push_back(PointAtDistance(a, fraction * lengthA, segmentA, startA, false));
    }
    return true;
}

// Clears the old result first, so an early return leaves the stream with neither water nor pick
// mesh. Both banks must already run from the higher end to the lower.
void Stream::BuildWater(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    cutOff = false;
    water.reset();
    pickPoints.clear();
    pickIndices.clear();
    // Where the terrain draws every tile coarse, the water follows the ground as it is drawn: on the full
    // grid's heights it would sink under the coarse triangles at the foot of a slope.
    const Terrain* coarse = Terrain::DrawsEveryTileCoarse() ? Water::SceneTerrain() : nullptr;
    const StreamGroundProbe probe = [this, coarse](const Vec3& p) {
        Object* below = nullptr;
        float h = SurfaceHeightAt(p, nullptr, nullptr, &below, this, SurfaceMode::Everything, nullptr,
                                  RayQueryFlags::Water | RayQueryFlags::Objects, 0);
        // Only where the terrain itself is the topmost thing found; on objects and other water the
        // height from the query stands.
        if (coarse != nullptr && below == coarse) {
            (void)coarse->GetCoarseHeightAt(p.x, p.z, h);
        }
        return StreamGround{h, IsWater(below)};
    };
    StreamStrip strip;
    if (!BuildStreamStrip(a, b, probe, strip)) {
        return;
    }
    water = std::make_unique<RippleSurface>();
    // Flow is a percentage, while the surface takes a fraction. The locks below need the buffers
    // this call makes.
    water->Resize(strip.columns, strip.rows, GridSpacing, Flow * 0.01f);
    {
        BufferLock vertexLock(water->GetVertexBuffer());
        BufferLock colorLock(water->GetColorBuffer());
        if (!vertexLock.IsLocked() || !colorLock.IsLocked() ||
            vertexLock.GetLength() < strip.vertices.size() * sizeof(MeshVertex)) {
            water.reset();
            return;
        }
        std::copy(strip.vertices.begin(), strip.vertices.end(), vertexLock.As<MeshVertex>());
        uint32_t* colors = colorLock.As<uint32_t>();
        std::copy(strip.colors.begin(), strip.colors.end(), colors);
        // Softens the hard steps in alpha at the shores and at hidden vertices. It works on the
        // locked buffer, so the strip's own colours stay as they were.
        BlurAlpha32(colors, strip.columns, strip.rows, ShoreBlurPasses, 0);
    }
    cutOff = strip.cutOff;
    pickPoints = std::move(strip.pickPoints);
    pickIndices = std::move(strip.pickIndices);
}

// Joins the strip's first and last inner rows to the water found there. The other ponds and
// streams must have their water by then, since links go directly between surfaces. Rebuild makes a
// new surface without links, and links to the old one lapse with its serial, so this has to run
// again after a rebuild.
void Stream::LinkWaterEnds() {
    if (water == nullptr) {
        return;
    }
    const int32_t columns = water->GetColumns();
    const int32_t rows = water->GetRows();
    if (columns < 3 || rows < 3) {
        return;
    }
    // Worked on as a copy, so that the buffer is unlocked again before the height queries and
    // nearest-vertex searches start.
    std::vector<MeshVertex> vertices(size_t(water->GetVertexCount()));
    {
        BufferLock lock(water->GetVertexBuffer(), LockReadOnly);
        if (!lock.IsLocked()) {
            return;
        }
        std::copy_n(lock.As<const MeshVertex>(), vertices.size(), vertices.begin());
    }
    // What lies under a vertex of the strip: the water object and, for a water hit, its cell there.
    auto probe = [&](int32_t vertex, Pond** pond, Stream** stream) {
        *pond = nullptr;
        *stream = nullptr;
        const MeshVertex& v = vertices[size_t(vertex)];
        Object* below = nullptr;
        int32_t subIndex = 0;
        SurfaceHeightAt(Vec3(v.x, v.y, v.z), nullptr, nullptr, &below, this, SurfaceMode::Everything, &subIndex,
                        RayQueryFlags::Water, 0);
        // A stream's RayPick reports sub-index 1 for a hit on its water; any other value means the
        // object was hit elsewhere and there is no water to link to.
        if (below == nullptr || subIndex != 1) {
            return;
        }
        if (below->IsKindOf(ClassIds::Pond)) {
            *pond = static_cast<Pond*>(below);
        } else if (below->IsKindOf(ClassIds::Stream)) {
            *stream = static_cast<Stream*>(below);
        }
    };
    // Upstream, the pond the strip starts in hands its motion into the strip.
    for (int32_t c = 1; c <= columns - 2; ++c) {
        // Row 1, not row 0: the outer ring is not simulated, so motion handed to it would not
        // spread as waves.
        const int32_t vertex = columns + c;
        Pond* pond = nullptr;
        Stream* stream = nullptr;
        probe(vertex, &pond, &stream);
        if (pond == nullptr) {
            continue;
        }
        const MeshVertex& v = vertices[size_t(vertex)];
        const int32_t cell = pond->CellIndexAt(Vec3(v.x, v.y, v.z));
        if (cell >= 0 && pond->GetWaterSurface() != nullptr) {
            // The link is stored in the pond's surface, because the giving side passes the motion
            // on in its own step.
            pond->GetWaterSurface()->AddDropSource(water.get(), vertex, cell);
        }
    }
    // Downstream, the strip hands its motion into the water it runs into, unless it was cut off.
    if (cutOff) {
        return;
    }
    for (int32_t c = 1; c <= columns - 2; ++c) {
        // The last inner row, for the same reason as row 1 upstream.
        const int32_t vertex = (rows - 2) * columns + c;
        Pond* pond = nullptr;
        Stream* stream = nullptr;
        probe(vertex, &pond, &stream);
        const MeshVertex& v = vertices[size_t(vertex)];
        const Vec3 at(v.x, v.y, v.z);
        RippleSurface* target = nullptr;
        int32_t cell = -1;
        if (pond != nullptr) {
            target = pond->GetWaterSurface();
            cell = pond->CellIndexAt(at);
        } else if (stream != nullptr && stream->GetWaterSurface() != nullptr) {
            target = stream->GetWaterSurface();
            // A stream bends, so a place within its bounding box says nothing about the cell; the
            // nearest vertex is searched instead.
            cell = target->NearestVertex(at);
        }
        if (target != nullptr && cell >= 0) {
            water->AddDropSource(target, cell, vertex);
        }
    }
}

WaterRippleEmitter* Stream::SpawnRipple(const Vec3& position, float strength, float rate, Object* owner) {
    if (water == nullptr) {
        return nullptr;
    }
    return StartRippleEmitter(water.get(), water->NearestVertex(position), this, strength, rate, owner);
}

// ---- Object ----

bool Stream::RenderGround(RenderContext* context) {
    if (!Path::RenderGround(context)) {
        return false;
    }
    if (water != nullptr) {
        // Set at each draw, since a surface fresh from Resize has the default opacity.
        water->SetOpacity(1.0f - Transparency * 0.01f);
        water->QueueDraw(*context);
    }
    return true;
}

void Stream::RayPick(RayQuery& query) {
    // Without the water flag, or without a strip to hit, the stream is picked as an ordinary
    // region.
    if ((query.flags & RayQueryFlags::Water) == 0 || water == nullptr || pickIndices.empty()) {
        Region::RayPick(query);
        return;
    }
    if (!query.Accept(this)) {
        return;
    }
    // The box takes its width and depth from the bounds but a fixed height range, so it only rules
    // out rays that pass beside the stream.
    const BoundingBox box(Vec3(bounds.min.x, -ProbeHeight, bounds.min.z),
                          Vec3(bounds.max.x, ProbeHeight, bounds.max.z));
    if (!RayIntersectsBox(box, query.origin, query.direction, query.length)) {
        return;
    }
    Vec3 point;
    // The 2 extra units let through a hit slightly behind the best one, because the point is
    // pulled back before it is offered. With a direction of length 1, a best distance of 99.5 and
    // a hit at 100, the offer is 99.
    const float reach = std::min(query.bestDistance, query.length) + 2.0f;
    if (!RayHitsMesh(query.origin, query.direction, reach, pickPoints, pickIndices, &point)) {
        return;
    }
    point = point - query.direction;
    query.Offer(this, point, Vec3(0, 1, 0), point.Distance(query.origin), -1, 1);
}

// The cut-off flag may stay as it is: LinkWaterEnds returns before reading it when there is no
// water.
void Stream::ReleaseBuild() {
    Path::ReleaseBuild();
    water.reset();
    pickPoints = {};
    pickIndices = {};
    bankA = {};
    bankB = {};
}

void Stream::OnGroundChanged(const std::vector<BoundingBox>& boxes) {
    // Compares the plan only, with touching edges counting as overlap; a change of ground alters
    // heights, so a test of y could miss it.
    const auto across = [this](const BoundingBox& box) {
        return box.min.x <= bounds.max.x && box.max.x >= bounds.min.x && box.min.z <= bounds.max.z &&
               box.max.z >= bounds.min.z;
    };
    // A stream without valid bounds is left alone, and several overlapping boxes still cause one
    // rebuild.
    if (bounds.IsValid() && std::any_of(boxes.begin(), boxes.end(), across)) {
        // As after a change of the terrain: the banks drape again and the strip is built anew.
        Rebuild(0);
    }
}

void Stream::MarkForRebuild() {
    if (water != nullptr) {
        // Calms the water and drops the links this strip holds to others, while the strip itself
        // stays. Links that a pond holds into it are kept by the pond and go on working.
        water->Clear();
    }
}

// A stream is narrower than a path; one without widths yet shows the width a new stream gets.
const PropertyTable<Region>& Stream::GetPropertyTable() {
    // Built once, on the first call, from the path's table with the width row given here.
    static const PropertyTable<Region> s_table = Path::GetPropertyTable().WithEntry(
        ChannelProperty<Region, 0, &Stream::RebuildAll>(
            RowWidth, NumberRow(UnitKind::Length, 0, MinWidth, MaxWidth, "Width:", MinWidth, MaxWidth), DefaultWidth)
            .Access({[](Region& region) -> PropertyValue {
                // An outline without a width channel has no channel 0 to read from.
                const ControlPointOutline& outline = *region.GetOutline();
                return outline.GetChannelCount() > 0 ? outline.GetChannelValue(0) : DefaultWidth;
            }}));
    return s_table;
}
