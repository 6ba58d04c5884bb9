// Ponds: set-up, the rebuild with its rock ring and water, the water queries, drawing, picking, the
// document keys and the property rows.
#include "objects/water/Pond.h"

#include "core/Persist.h"
#include "document/ModelLighting.h"
#include "document/RayQuery.h"
#include "document/SceneQueries.h"
#include "document/TextureProperty.h"
#include "geometry/ImageFilter.h"
#include "geometry/Plane.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/RockBorder.h"
#include "objects/water/WaterLocal.h"
#include "objects/water/WaterRippleEmitter.h"
#include "platform/ResourceIds.h"
#include "render/BufferLock.h"
#include "render/Device.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

ClassInfoOf<Pond> s_pondClass;

// Texture coordinates repeat every 48 units of water.
constexpr float WaterTextureScale = 1.0f / 48.0f;
// The band of height in which the water is picked and the streams over the rim are probed.
constexpr float ProbeHeight = 1200.0f;
// Stands for a rim not found yet. The search keeps the smaller height and afterwards tests against
// this value, so real curve heights must lie below it.
constexpr float NoRim = 9999999.0f;
// Inside the outline a vertex is water, outside it is hidden; inside, ground above the water hides it
// almost wholly, so that the blur fades the shore.
constexpr uint32_t InsideColor = 0xFFFFFFFFu;
constexpr uint32_t OutsideColor = 0x00FFFFFFu;
// One rather than zero keeps a vertex under the shore distinct from those outside the outline,
// whose zero alpha ApplyWaterLevel tests for.
constexpr uint32_t ShoreAlpha = 1;
constexpr int ShoreBlurPasses = 8;
constexpr int ShoreBlurThreshold = 2;

} // namespace

Pond::Pond(int32_t index, uint32_t magic)
    : PropertyClass(index, magic), rockTexture(TextureOrNone(DefaultRockTexture)) {
    char name[32];
    // The running number keeps the rock models of different ponds apart by name, as in
    // RockBorder12.
    std::snprintf(name, sizeof(name), "RockBorder%d", App::Get().NextNameNumber());
    rockModel = CreateModel(name);
    SetTexture(TextureOrNone(GetDefaultProps().GetString(RowLiner, DefaultLiner)));
}

Pond::~Pond() {
    water.reset();
    // The pond life holds a pointer to this pond, so it goes while the pond's other members still
    // stand.
    pondLife.reset();
    rockTexture.Release();
    rockModel.Release();
}

ClassInfo& Pond::GetClassInfo() { return s_pondClass; }

void Pond::Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, float depth, float newRockSize,
                  bool smooth, const std::string& rockTexturePath, bool rockBorder) {
    // One rock flag for each point, which speaks for the segment that starts there: 1 lays rocks
    // along it, 0 leaves it bare.
    const std::vector<float> values(points.size(), rockBorder ? 1.0f : 0.0f);
    rockTexture = TextureOrNone(rockTexturePath);
    rockSize = newRockSize;
    rockSmooth = smooth;
    // Sharpness values are used only when there is one for each point; otherwise the outline gets
    // none.
    outline.Set(Matrix::Identity(), points, sharpness.size() == points.size() ? sharpness.data() : nullptr, true,
                nullptr);
    // The channel has to be in place before Rebuild below, because BuildRockBorder returns early
    // when the outline has no channel.
    outline.ResetChannels(1, outline.GetPointCount());
    outline.SetChannelInfo(0, 0.0f, 1.0f, values.data(), true);
    AllocatePriority();
    // The depth is kept as a negative height: a depth of 24 is stored as -24, and the depth row
    // compares against it in that form.
    topologyHeight = -depth;
    Rebuild(3);
}

// ---- The rebuild ----

void Pond::Rebuild(int32_t level) {
    Region::Rebuild(level);
    // The old surface was laid over the old bounds, so it goes even when no new one follows. While
    // the ground is being edited the pond therefore has no water, and the methods that use it must
    // allow for null.
    water.reset();
    BuildRockBorder();
    if (!Water::IsEditingGround(*this)) {
        BuildWaterSurface();
    }
}

// Collects stretches of neighbouring segments with rocks, both ends included. Values 1, 1, 0, 1
// over four segments give the runs 0 to 1 and 3 to 3; on a closed outline these two meet at the
// first point but stay separate runs.
std::vector<Pond::RockRun> Pond::FindRockRuns(const std::vector<float>& values, int32_t segmentCount) {
    std::vector<RockRun> runs;
    // An open outline has one segment fewer than points, so its last value is ignored; segments
    // beyond a short list count as bare.
    const int32_t count = std::min(int32_t(values.size()), segmentCount);
    int32_t i = 0;
    while (i < count) {
        // The negated test also skips a NaN. Written as "<= 0" it would let a NaN through to the
        // loop below, which would not advance, and the search would never end.
        if (!(values[size_t(i)] > 0.0f)) {
            ++i;
            continue;
        }
        RockRun run{i, i};
        while (i < count && values[size_t(i)] > 0.0f) {
            run.last = i++;
        }
        runs.push_back(run);
    }
    return runs;
}

void Pond::BuildRockBorder() {
    if (outline.GetChannelCount() == 0 || !rockModel) {
        return;
    }
    rockModel->Touch();
    ModelNode& root = rockModel->GetRoot();
    // The rocks are laid afresh each time; without this clearing, a change of size or texture
    // would pile a second set onto the first.
    root.DeleteChildren();
    root.DeleteMeshes();
    const std::vector<Vec3>& curve = outline.GetCurve().points;
    const int32_t count = outline.GetPointCount();
    // Five points make five segments when the outline is closed, since the last one leads back to
    // the start, and four when it is open.
    const int32_t segments = outline.IsClosed() ? count : count - 1;
    std::vector<Vec3> run;
    for (const RockRun& stretch : FindRockRuns(outline.Channel(0).values, segments)) {
        run.clear();
        // Each point of the run adds the samples of the segment it starts.
        for (int32_t j = stretch.first; j <= stretch.last; ++j) {
            // With N samples to a segment, a run from 2 to 3 copies samples 2N to 4N - 1. The
            // sample at 4N starts the next segment, so it stays out; the size test guards against
            // a curve with fewer samples.
            const size_t first = size_t(j) * SplineSamplesPerSegment;
            for (size_t k = first; k < first + SplineSamplesPerSegment && k < curve.size(); ++k) {
                run.push_back(curve[k]);
            }
        }
        PlaceBorderRocks(rockModel.Get(), rockTexture.Get(), run, rockSize, rockSmooth, false);
    }
}

// Lays a flat grid over the bounds, marks which vertices lie inside the curve, finds the rim and
// then lets ApplyWaterLevel set the height and the shore.
void Pond::BuildWaterSurface() {
    if (!bounds.IsValid()) {
        return;
    }
    const float sx = bounds.max.x - bounds.min.x;
    const float sz = bounds.max.z - bounds.min.z;
    // The grid follows the pond's size only in the walkthrough; elsewhere the fixed EditorGrid
    // replaces it. A software device then halves either choice, though not below MinGrid.
    int32_t columns = std::clamp(RoundToInt(sx / GridSpacing), MinGrid, MaxGrid);
    int32_t rows = std::clamp(RoundToInt(sz / GridSpacing), MinGrid, MaxGrid);
    if (!Water::InWalkthrough()) {
        columns = EditorGrid;
        rows = EditorGrid;
    }
    if (const Device* device = Device::GetCurrent(); device != nullptr && device->IsSoftware()) {
        columns = std::max(columns / 2, MinGrid);
        rows = std::max(rows / 2, MinGrid);
    }
    // Dividing by one less than the count puts the first and last vertices exactly on the edges of
    // the bounds: 96 units with 33 columns give steps of 3. The grid limits must therefore stay
    // above 1.
    const float stepX = sx / float(columns - 1);
    const float stepZ = sz / float(rows - 1);
    water = std::make_unique<RippleSurface>();
    water->Resize(columns, rows, GridSpacing, 0.0f);
    water->SetDrawDistance(WaterDrawDistance);
    const Polyline& curve = GetCurve();
    {
        // Both locks end with this block, because ApplyWaterLevel locks the same buffers again
        // further down.
        BufferLock vertexLock(water->GetVertexBuffer());
        BufferLock colorLock(water->GetColorBuffer());
        if (!vertexLock.IsLocked() || !colorLock.IsLocked()) {
            // Without both buffers the grid can't be filled, so the pond goes without water until
            // the next build.
            water.reset();
            return;
        }
        MeshVertex* vertices = vertexLock.As<MeshVertex>();
        uint32_t* colors = colorLock.As<uint32_t>();
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                const float x = bounds.min.x + float(c) * stepX;
                const float z = bounds.min.z + float(r) * stepZ;
                const int32_t i = r * columns + c;
                // The height stays 0 until ApplyWaterLevel sets it. Texture coordinates count from
                // the corner of the bounds, so with steps of 3 units column 16 reaches exactly 1.
                vertices[i] = {x,
                               0.0f,
                               z,
                               0.0f,
                               1.0f,
                               0.0f,
                               float(c) * stepX * WaterTextureScale,
                               float(r) * stepZ * WaterTextureScale};
                colors[i] = curve.Contains(Vec2(x, z)) ? InsideColor : OutsideColor;
            }
        }
    }

    // The rim is the lowest point of the curve that no stream running into the pond covers.
    std::vector<Object*> streams;
    SceneObjectIterator it;
    while (Object* object = it.NextOfKind(ClassIds::Stream)) {
        // Gathering the overlapping streams once spares every curve point below a walk through the
        // whole scene.
        if (object->GetBounds().Overlaps(bounds)) {
            streams.push_back(object);
        }
    }
    rimHeight = NoRim;
    float lowest = NoRim;
    for (const Vec3& p : curve.points) {
        lowest = std::min(lowest, p.y);
        // Only a point lower than the best rim so far can change the result, so the others need no
        // probe: with uncovered points at 10, 12 and 8, the one at 12 is skipped.
        if (!(p.y < rimHeight)) {
            continue;
        }
        // A vertical probe through the curve point, offered to the gathered streams alone. A hit
        // means a stream runs over the rim there, so that point doesn't limit the water.
        RayQuery probe(Vec3(p.x, ProbeHeight, p.z), Vec3(p.x, -ProbeHeight, p.z),
                       RayQueryFlags::Objects | RayQueryFlags::Water, nullptr, nullptr, nullptr, RayCaller::Surface);
        for (Object* stream : streams) {
            stream->RayPick(probe);
        }
        if (!probe.HasHit()) {
            rimHeight = p.y;
        }
    }
    // Streams that cover the whole rim leave the lowest point of the curve.
    if (rimHeight >= NoRim) {
        // A curve without points leaves both heights at NoRim, and the rim becomes 0.
        rimHeight = lowest < NoRim ? lowest : 0.0f;
    }
    // Has to follow the rim search, since the level is taken from rimHeight.
    ApplyWaterLevel();
}

void Pond::ApplyWaterLevel() {
    if (water == nullptr) {
        return;
    }
    BufferLock vertexLock(water->GetVertexBuffer());
    BufferLock colorLock(water->GetColorBuffer());
    if (!vertexLock.IsLocked() || !colorLock.IsLocked()) {
        return;
    }
    // Set only once both buffers are locked, so a failed lock keeps the earlier level. RayPick
    // meets the water at this same height.
    waterLevel = rimHeight - RimClearance;
    MeshVertex* vertices = vertexLock.As<MeshVertex>();
    uint32_t* colors = colorLock.As<uint32_t>();
    const Terrain* terrain = Water::SceneTerrain();
    const int32_t count = water->GetVertexCount();
    for (int32_t i = 0; i < count; ++i) {
        MeshVertex& v = vertices[i];
        // Hidden vertices get the height too, because triangles at the edge join them to visible
        // ones and would otherwise slope.
        v.y = waterLevel;
        if ((colors[i] >> 24) == 0) {
            continue;
        }
        uint8_t outside = 0;
        const float ground = terrain != nullptr ? terrain->GetHeightAt(Vec3(v.x, 0, v.z), nullptr, &outside) : 0.0f;
        // At a level of 10, ground at 12 gives alpha 1, while ground at 10 or below gives 255.
        // Without a terrain the ground counts as 0.
        const uint32_t alpha = ground > waterLevel ? ShoreAlpha : 255u;
        // Only the top byte changes and the colour below it stays: 0xFFFFFFFF becomes 0x01FFFFFF
        // under the shore.
        colors[i] = (alpha << 24) | (colors[i] & 0xFFFFFFu);
    }
    // Runs after the loop because a blur needs the finished alpha of the neighbouring vertices.
    BlurAlpha32(colors, water->GetColumns(), water->GetRows(), ShoreBlurPasses, ShoreBlurThreshold);
}

// ---- The water ----

void Pond::Disturb(const Vec3& position, float strength) {
    if (water != nullptr) {
        water->Drop(water->CellAt(bounds, position), strength);
    }
}

// Returns 0 both when the pond has no water and when the position has no cell; CellIndexAt can
// tell a caller that no cell was found.
float Pond::GetWaterHeight(const Vec3& position) const {
    if (water == nullptr) {
        return 0.0f;
    }
    const int32_t cell = water->CellAt(bounds, position);
    return cell >= 0 ? water->HeightAt(cell) : 0.0f;
}

// An index belongs to the present grid. A rebuild may choose other column and row counts, so it
// shouldn't be kept across one.
int32_t Pond::CellIndexAt(const Vec3& position) const {
    return water != nullptr ? water->CellAt(bounds, position) : -1;
}

// Made on first use. MarkForRebuild destroys it, so callers should ask again rather than keep the
// reference.
PondLife& Pond::GetOrCreatePondLife() {
    if (pondLife == nullptr) {
        pondLife = std::make_unique<PondLife>(this);
    }
    return *pondLife;
}

// The cell is worked out once, here, so the emitter keeps to the spot where it started. Returns
// null when the pond has no water.
WaterRippleEmitter* Pond::SpawnRipple(const Vec3& position, float strength, float rate, Object* owner) {
    if (water == nullptr) {
        return nullptr;
    }
    return StartRippleEmitter(water.get(), water->CellAt(bounds, position), this, strength, rate, owner);
}

// ---- Object ----

bool Pond::RenderGround(RenderContext* context) {
    // When the region reports that it drew nothing, the rocks, the pond life and the water are
    // left out too.
    if (!Region::RenderGround(context)) {
        return false;
    }
    if (rockModel) {
        rockModel->Draw(*context);
    }
    if (pondLife != nullptr) {
        // The pond life advances here and not in an update of the pond, so it stands still while
        // the ground isn't drawn.
        pondLife->Update();
        pondLife->Render(*context);
    }
    if (water != nullptr) {
        // Transparency is a percentage: 25 gives an opacity of 0.75.
        water->SetOpacity(1.0f - Transparency * 0.01f);
        water->QueueDraw(*context);
    }
    return true;
}

void Pond::RayPick(RayQuery& query) {
    // Queries that don't ask for water, and ponds without any, are picked as a plain region.
    if ((query.flags & RayQueryFlags::Water) == 0 || water == nullptr) {
        Region::RayPick(query);
        return;
    }
    if (!query.Accept(this)) {
        return;
    }
    // Takes its sides from the bounds but its height from the probe band, so rocks standing above
    // the pond's own bounds can still be hit.
    const BoundingBox box(Vec3(bounds.min.x, -ProbeHeight, bounds.min.z),
                          Vec3(bounds.max.x, ProbeHeight, bounds.max.z));
    if (!RayIntersectsBox(box, query.origin, query.direction, query.length)) {
        return;
    }
    if (rockModel) {
        // The model's test shortens bestDistance when it finds something nearer. Comparing before
        // and after shows whether a rock was hit, and the hit is then credited to the pond.
        const float before = query.bestDistance;
        rockModel->HitTest(query, false);
        if (query.bestDistance < before) {
            query.SetHitObject(this);
        }
    }
    // The water is met only from above.
    const Plane surface(Vec3(0, 1, 0), -waterLevel);
    Vec3 point;
    // The distance is the origin's height less the water level: at level 10, an origin at 30 gives
    // 20 and passes, one at 5 gives -5 and fails. The small tolerance admits an origin lying on
    // the surface, and the curve test rejects points in the corners of the bounds.
    if (surface.Distance(query.origin) > -0.000001f && RayIntersectsPlane(query.origin, query.end, surface, &point) &&
        GetCurve().Contains(Vec2(point.x, point.z))) {
        query.Offer(this, point, Vec3(0, 1, 0), point.Distance(query.origin), -1, 1);
    }
}

void Pond::ReleaseBuild() {
    Region::ReleaseBuild();
    water.reset();
    if (rockModel) {
        // The model is emptied but kept, so that BuildRockBorder can fill it again.
        rockModel->GetRoot().DeleteChildren();
        rockModel->GetRoot().DeleteMeshes();
    }
}

// Sets no flag and builds nothing: the surface stays and is cleared, and the pond life goes until
// GetOrCreatePondLife makes a new one.
void Pond::MarkForRebuild() {
    if (water != nullptr) {
        water->Clear();
    }
    pondLife.reset();
}

void Pond::Light(LightmapContext* context) { LightObjectModel(context, rockModel.Get()); }

void Pond::ClearLighting() {
    if (rockModel) {
        rockModel->ClearLighting();
    }
}

// The region's rows as a pond shows them: the liner in place of the material, the depth in place of the
// height (whose key keeps it), the rocks' rows, then the toggle, the sharpness and the rock border. The
// rocks' keys come before Object's; a document without them keeps a new pond's rocks.
const PropertyTable<Region>& Pond::GetPropertyTable() {
    using namespace PropertyFlags;
    // A change to the rocks' look lays only the rocks again and leaves the ground and the water as
    // they are.
    const auto rocks = [](Region& region) { static_cast<Pond&>(region).BuildRockBorder(); };
    static const PropertyTable<Region> s_table =
        Region::GetPropertyTable()
            .WithRow(RowLiner, ArtRow(PropType::PropTexture, "Liner material", Region::TextureFolder),
                     std::string(DefaultLiner))
            .WithoutRows({RowHeight})
            .Plus({
                Property<Region>(RowRockTexture)
                    .Key("RockTex")
                    .Row(ArtRow(PropType::PropTexture, "Rock material", RockFolder))
                    .AddValue(std::string(DefaultRockTexture))
                    .Access(TextureMember<&Pond::rockTexture, Region>())
                    .Changed(rocks)
                    .Flags(MissingIsAddValue)
                    .KeyAt(-3),
                Property<Region>(RowSmooth)
                    .Key("RockSmooth")
                    .Row(PlainRow(PropType::PropCheckbox, "Smoother rocks"))
                    .AddValue(0)
                    .Access(Member<&Pond::rockSmooth, Region>())
                    .Changed(rocks)
                    .KeyAt(-1),
                Property<Region>(RowRockSize)
                    .Key("RockSize")
                    .Row(NumberRow(UnitKind::Length, 1, MinRockSize, MaxRockSize, "Rock size"))
                    .AddValue(DefaultRockSize)
                    .Access(Member<&Pond::rockSize, Region>())
                    .Changed(rocks)
                    .Flags(MissingIsAddValue)
                    .KeyAt(-2),
                // A depth that changes nothing rebuilds nothing.
                Property<Region>(RowDepth)
                    .Row(NumberRow(UnitKind::Length, 0, MinDepth, MaxDepth, "Water depth", MinDepth, 60.0f))
                    .AddValue(DefaultDepth)
                    .Access({[](Region& region) -> PropertyValue { return static_cast<Pond&>(region).GetDepth(); }})
                    .Text(nullptr,
                          [](Region& region, const char* text, const Blob*) {
                              Pond& pond = static_cast<Pond&>(region);
                              const float depth = ParseFloat(text);
                              // The stored height is the depth negated, so this sum is the
                              // difference: 30 entered over 24 gives 30 - 24 = 6 and rebuilds,
                              // while 24 again gives 0 and returns.
                              if (std::fabs(depth + pond.topologyHeight) < 0.000001f) {
                                  return;
                              }
                              // Has to be stored before Rebuild, which shapes the pond anew;
                              // laying the rocks alone would not be enough here.
                              pond.topologyHeight = -depth;
                              pond.Rebuild(3);
                          }),
            })
            .WithRowLast(RowEditPoints, PlainRow(PropType::PropToggle, StringId::EditPoints))
            .WithRowLast(RowSharpness, NumberRow(UnitKind::Number, 0, 0.0f, 100.0f, "Corner sharpness"))
            .Plus({
                // The outline's first channel flags the segments with rocks.
                Property<Region>(RowRockBorder)
                    .Row(PlainRow(PropType::PropCheckbox, "Rock border"))
                    .AddValue(1)
                    .Access({[](Region& region) -> PropertyValue { return GetOutlineChannelCheck(&region); }})
                    .Text(
                        [](Region& region, std::string& text, Blob* blob) {
                            // GetChannelText needs a blob to write to, so a caller that passes
                            // none gets this throwaway one.
                            Blob unused;
                            const ControlPointOutline& outline = static_cast<Pond&>(region).outline;
                            if (outline.GetChannelCount() > 0) {
                                outline.GetChannelText(0, text, blob != nullptr ? *blob : unused);
                            }
                        },
                        [](Region& region, const char* text, const Blob* blob) {
                            Pond& pond = static_cast<Pond&>(region);
                            // The rocks are laid again only if the outline accepts the text.
                            if (pond.outline.GetChannelCount() > 0 && pond.outline.SetChannelValueText(0, text, blob)) {
                                pond.BuildRockBorder();
                            }
                        }),
            });
    return s_table;
}

// The rebuild comes first; a document without the rock flags gets a channel of none.
void Pond::OnLoaded() {
    Region::OnLoaded();
    if (outline.GetChannelCount() == 0) {
        outline.ResetChannels(1, outline.GetPointCount());
    }
    // The lines above ensure that channel 0 exists. Range and per-segment flag are set on a loaded
    // channel too, so it matches one made by Create.
    OutlineDataChannel& channel = outline.Channel(0);
    channel.min = 0.0f;
    channel.max = 1.0f;
    channel.perSegment = true;
}
