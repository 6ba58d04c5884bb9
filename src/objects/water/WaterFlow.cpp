/*
 * Builds the flowing meshes of fountains and waterfalls column by column, following the scene's
 * surfaces downwards. Each builder makes one grid mesh and one WaterFlowBuild, then writes
 * positions and alpha while the vertex and colour buffers are locked. Where a column lands or is
 * blocked its alpha drops, and the shared WaterFlowBuild may start a spray or ripple emitter,
 * thinned out by distance over the whole mesh. The alpha is blurred before the locks end; bounds
 * and normals follow from the finished positions.
 */
#include "objects/water/WaterFlow.h"

#include "core/App.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "geometry/ImageFilter.h"
#include "geometry/Matrix.h"
#include "geometry/PointList.h"
#include "geometry/Random.h"
#include "geometry/ScalarMath.h"
#include "geometry/Spline.h"
#include "objects/water/WaterLocal.h"
#include "objects/water/WaterRippleEmitter.h"
#include "platform/system/Clock.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"
#include "render/Model.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float RippleSpacing = 6.0f;
constexpr float DropDepth = 1200.0f;
constexpr float FullTurn = 6.2831855f;
constexpr uint32_t Visible = 0xFFFFFFFFu;
constexpr uint32_t Hidden = 0x00FFFFFFu;
// Landing rules of a sheet: a fall per row, the height it must drop to be airborne, the distance from its
// top before anything lands, and the rise that blocks it.
constexpr float FallPerRow = 19.2f;
constexpr float TakeOffDrop = 4.0f;
constexpr float LandingDistance = 10.0f;
constexpr float BlockingRise = 4.0f;

bool NearAny(const std::vector<Vec3>& points, const Vec3& p, float spacing) {
    return std::any_of(points.begin(), points.end(), [&](const Vec3& q) { return q.Distance(p) < spacing; });
}

// Only sub-index 1 counts as water; a hit on another part of a pond, stream or waterfall is
// treated like any other surface.
bool IsWaterHit(Object* object, int32_t subIndex) {
    return object != nullptr && subIndex == 1 &&
           (object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Stream) ||
            object->IsKindOf(ClassIds::Waterfall));
}

// A new grid mesh of the part with its colour stream, drawn in the far-to-near pass and out of the
// lightmaps; null when the grid cannot be made.
Mesh* NewFlowMesh(ModelNode& part, const Material& material, int32_t columns, int32_t rows) {
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->CreateGrid(columns, rows, material)) {
        return nullptr;
    }
    mesh->CreateColorBuffer();
    // The part takes ownership of the mesh, so the plain pointer is taken before the move and is
    // good only while the part keeps the mesh.
    Mesh* made = mesh.get();
    part.AddMesh(std::move(mesh));
    part.SetFlags(part.GetFlags() & ~(ModelNodeFlags::CastsShadows | ModelNodeFlags::ReceivesLight));
    part.SetSortMode(MeshSortMode::Always);
    return made;
}

void FinishFlowMesh(Mesh& mesh, const char* what, uint32_t started) {
    mesh.ComputeBounds();
    mesh.ComputeNormals(true);
    App::Get().Log("%s build time: %d ms", what, int(Platform::TickCountMs() - started));
}

} // namespace

WaterFlowBuild::WaterFlowBuild(Object* owner_, bool realtime_, float spraySize_, float sprayDensity, float flow_,
                               float rippleStrength_, const char* sprayEffect_)
    : owner(owner_), realtime(realtime_), spraySize(spraySize_), spraySpacing(6.0f - 3.0f * sprayDensity), flow(flow_),
      rippleStrength(rippleStrength_), sprayEffect(sprayEffect_) {}

void WaterFlowBuild::LandingSpray(const Vec3& point) {
    if (!realtime || !(spraySize >= 0.000001f) || NearAny(sprayPoints, point, spraySpacing)) {
        return;
    }
    // A point is remembered only when its effect started, so a failed start does not keep later
    // points nearby from trying.
    if (Water::StartLandingSpray(sprayEffect, point, owner, spraySize) != nullptr) {
        sprayPoints.push_back(point);
    }
}

void WaterFlowBuild::LandingRipple(const Vec3& point, Object* waterObject) {
    if (!realtime || NearAny(ripplePoints, point, RippleSpacing)) {
        return;
    }
    if (CreateRippleEmitterOn(point, flow * rippleStrength, 2.0f, waterObject, owner) != nullptr) {
        ripplePoints.push_back(point);
    }
}

// ---- Fountain sprays ----

namespace {

// The path of one column of the spray: from the nozzle out and down to the end at the bounds' floor, or,
// for a cascade, down over whatever lies below.
void SprayPath(SprayKind kind, const Vec3& centre, const Vec3& end, const BoundingBox& bounds, bool realtime,
               std::vector<Vec3>& path) {
    if (kind != SprayKind::Cascade) {
        const Vec3 p(end.x, bounds.min.y, end.z);
        // The end lies at the nozzle's height and p is its foot on the floor. With the nozzle at
        // 40, the floor at 0 and a radius of 40, c is 10 out at height 30 and m is 25 out at
        // height 35; a trumpet lifts m to 55.
        const Vec3 c = centre + (p - centre) * 0.25f;
        Vec3 m = (c + end) * 0.5f;
        if (kind == SprayKind::Trumpet) {
            m.y += (centre.y - bounds.min.y) * 0.5f;
        }
        const std::vector<Vec3> points = {centre, centre, m, p, p};
        const float sharpness[] = {1, 1, 0, 1, 1};
        SampleSpline(points, sharpness, path, false, nullptr, DrapeMode::None, SplineSamplesPerSegment);
        return;
    }
    constexpr int Steps = 32;
    std::vector<Vec3> points(Steps);
    float previous = centre.y;
    for (int k = 0; k < Steps; ++k) {
        Vec3 p = centre + (end - centre) * (float(k) / float(Steps - 1));
        Vec3 hit;
        Vec3 normal(0, 1, 0);
        // Each ray starts 6 units above the nozzle and reaches 12 below the previous point, so the
        // path can step up as well as down. A miss lowers the point by 12 and the next ray reaches
        // on from there, which takes the water down a deep drop in several steps.
        const bool found = CastRayIntoScene(Vec3(p.x, centre.y + 6.0f, p.z), Vec3(p.x, previous - 12.0f, p.z), &hit,
                                            &normal, nullptr, nullptr, nullptr, 0, 0, RayCaller::Surface);
        p.y = found ? hit.y : previous - 12.0f;
        if (!found) {
            normal = Vec3(0, 1, 0);
        }
        // The water clings to the stone in the walkthrough and shows above it in the editor.
        p = p + normal * (realtime ? -0.2f : 0.5f);
        points[size_t(k)] = p;
        previous = p.y;
    }
    SampleSpline(points, nullptr, path, false, nullptr, DrapeMode::None, SplineSamplesPerSegment);
}

} // namespace

void BuildFountainSpray(SprayKind kind, Object* fountain, ModelNode& part, const Material& material, const Vec3& centre,
                        const BoundingBox& bounds, float spraySize, float sprayDensity, float flow, bool realtime) {
    const uint32_t started = Platform::TickCountMs();
    WaterFlowBuild build(fountain, realtime, spraySize, sprayDensity, flow, 0.1f, "fountain_spray_sm");

    const Vec3 extent = bounds.GetSize();
    const float radius = std::max(extent.x, extent.z) * 0.5f + (kind == SprayKind::Cascade ? 12.0f : 6.0f);
    // Aims at a vertex every 2 units, within 32 to 64 each way. Bounds 20 wide and 50 high give a
    // spray that is no cascade a radius of 16, so 50 columns, and 25 rows raised to 32.
    const int32_t columns = std::clamp(RoundToInt(radius * 6.28f / 2.0f), 32, 64);
    const int32_t rows = std::clamp(RoundToInt(extent.y / 2.0f), 32, 64);
    Mesh* mesh = NewFlowMesh(part, material, columns, rows);
    if (mesh == nullptr) {
        return;
    }
    {
        BufferLock vertexLock(mesh->GetVertexBuffer());
        BufferLock colorLock(mesh->GetColorBuffer());
        if (!vertexLock.IsLocked() || !colorLock.IsLocked()) {
            return;
        }
        MeshVertex* vertices = vertexLock.As<MeshVertex>();
        uint32_t* colors = colorLock.As<uint32_t>();
        std::vector<Vec3> path;
        for (int32_t i = 0; i < columns; ++i) {
            // Dividing by columns - 1 puts the first and last columns at the same angle, which
            // closes the ring while their texture coordinates stay 0 and 1.
            const float angle = float(i) / float(columns - 1) * FullTurn;
            const Vec3 direction = Vec3(0, 0, 1).Transform(Matrix::RotationY(angle));
            const Vec3 end = centre + direction * radius;
            SprayPath(kind, centre, end, bounds, realtime, path);
            const float length = PathLength(path, false);
            float lowest = path.empty() ? centre.y : path.front().y;
            bool hidden = false;
            int segment = 0;
            float start = 0.0f;
            Vec3 previous = path.empty() ? centre : path.front();
            for (int32_t j = 0; j < rows; ++j) {
                const Vec3 p = path.empty()
                                   ? centre
                                   : PointAtDistance(path, float(j) / float(rows - 1) * length, segment, start, false);
                if (realtime && !hidden && j > 0) {
                    Vec3 hit;
                    Object* object = nullptr;
                    int32_t subIndex = 0;
                    const bool found = CastRayIntoScene(previous, p, &hit, nullptr, &object, nullptr, &subIndex,
                                                        RayQueryFlags::Water, 0, RayCaller::Surface);
                    Object* water = found && IsWaterHit(object, subIndex) ? object : nullptr;
                    // A free spray ends at the first thing it hits; a cascade runs along the stone
                    // and ends only at water or where it climbs more than 2 units above its lowest
                    // earlier row.
                    if (kind != SprayKind::Cascade) {
                        if (found) {
                            build.LandingSpray(p);
                            if (water != nullptr) {
                                build.LandingRipple(p, water);
                            }
                            hidden = true;
                        }
                    } else if (water != nullptr) {
                        build.LandingSpray(p);
                        build.LandingRipple(hit, water);
                        hidden = true;
                    } else if (p.y - lowest > 2.0f) {
                        hidden = true;
                    }
                }
                const int32_t index = j * columns + i;
                vertices[index] = {p.x, p.y, p.z, 0, 1, 0, float(i) / float(columns - 1), float(j) / float(rows - 1)};
                colors[index] = hidden ? Hidden : Visible;
                lowest = std::min(lowest, p.y);
                previous = p;
            }
        }
        BlurAlpha32(colors, columns, rows, 16, 255);
    }
    FinishFlowMesh(*mesh, "Fountain", started);
}

// ---- Waterfall sheets ----

float MaxEdgeDistance(const std::vector<Vec3>& topEdge, float topWidth, const std::vector<Vec3>& bottomEdge,
                      float bottomWidth, int32_t samples) {
    // A fall miles wide (a width beyond any float a document means) would ask for billions of samples.
    constexpr int32_t MaxSamples = 1024;
    // At least 2 samples keep the division by samples - 1 valid and take in both ends of the
    // edges.
    samples = std::clamp(samples, 2, MaxSamples);
    float largest = 0.0f;
    int topSegment = 0;
    float topStart = 0.0f;
    int bottomSegment = 0;
    float bottomStart = 0.0f;
    for (int32_t k = 0; k < samples; ++k) {
        const float t = float(k) / float(samples - 1);
        const Vec3 a = PointAtDistance(topEdge, t * topWidth, topSegment, topStart, false);
        const Vec3 b = PointAtDistance(bottomEdge, t * bottomWidth, bottomSegment, bottomStart, false);
        largest = std::max(largest, a.Distance(b));
    }
    return largest;
}

// The ray goes down to the world height of -1200, not to 1200 below its start. Read the height
// only when hit is set.
SheetGround ProbeSceneBelow(const Vec3& from) {
    RayQuery drop(from, Vec3(from.x, -DropDepth, from.z),
                  RayQueryFlags::Terrain | RayQueryFlags::Objects | RayQueryFlags::Water, nullptr, nullptr, nullptr,
                  RayCaller::Surface);
    if (Scene* scene = Scene::Get()) {
        scene->RayPick(drop);
    }
    SheetGround ground;
    ground.hit = drop.HasHit();
    ground.height = drop.hitPoint.y;
    ground.water = ground.hit && IsWaterHit(drop.hitObject, drop.subIndex) ? drop.hitObject : nullptr;
    return ground;
}

// Walks one column from a to b on a straight line in x and z, while a small fall simulation gives
// the height: airborne, running along the ground, or landed, which is final. The block state goes
// from 0 to 1 at a rise, to -1 once the ground is low again, and never back to 0.
void SheetProfile(WaterFlowBuild& build, const Vec3& a, const Vec3& b, int32_t rows, const SheetGroundProbe& probe,
                  std::vector<SheetVertex>& out) {
    out.assign(size_t(rows), SheetVertex{});
    float fallSpeed = 0.0f;
    bool falling = false;
    bool landed = false;
    Object* lastWater = nullptr;
    int block = 0;
    float previousHeight = a.y;
    float lowest = a.y;
    const float lift = build.realtime ? 0.0f : 2.0f;
    for (int32_t j = 0; j < rows; ++j) {
        const float t = rows > 1 ? float(j) / float(rows - 1) : 0.0f;
        const Vec3 along = a + (b - a) * t;
        SheetVertex& vertex = out[size_t(j)];
        vertex.position = along;
        vertex.alpha = 255;
        const float d = along.Distance(a);
        // A speed set in one row shows in the next. Leaving a flat ledge at 100 over a deep drop
        // gives 100, 99.04, 97.12 and 94.24, since the speed grows by 19.2 a row.
        float expected = previousHeight + fallSpeed * 0.05f;

        // The probe starts at the top edge's height, so ground that rises above the falling water
        // is found too. With nothing below, the expected height stands in for the ground and a
        // sheet that has not landed keeps its present speed.
        const SheetGround below = probe(Vec3(along.x, a.y, along.z));
        const float ground = below.hit ? below.height : expected;
        Object* water = below.water;
        const float x = along.x;
        const float z = along.z;

        // Take-off needs a gap of more than 4 units, but once falling the sheet stays airborne
        // until it reaches the ground, so it does not flicker between the two states.
        if (expected - ground > (falling ? 0.0f : TakeOffDrop) && !landed) {
            fallSpeed = falling ? fallSpeed - FallPerRow : -FallPerRow;
            falling = true;
        } else if (water != nullptr || landed) {
            vertex.position.y = ground;
            vertex.alpha = 1;
            // After the first landing a new one counts only when the water below changes, so
            // crossing a shoreline may spray again but further rows over the same pond do not. The
            // continue skips the lift and the fades.
            if (d > LandingDistance && block == 0 && !(landed && water == lastWater)) {
                landed = true;
                lastWater = water;
                build.LandingSpray(vertex.position);
                if (water != nullptr) {
                    build.LandingRipple(vertex.position, water);
                }
            }
            continue;
        } else {
            expected = ground;
            if (falling) {
                falling = false;
                if (block == 0 && d > LandingDistance && build.realtime) {
                    const float ox = RandomFloat(-2.0f, 2.0f);
                    const float oy = RandomFloat(-0.5f, 0.5f);
                    const float oz = RandomFloat(-2.0f, 2.0f);
                    build.LandingSpray(Vec3(x + ox, ground + oy, z + oz));
                }
            }
            // With a lowest height of 50, ground at 55 blocks the sheet and alpha becomes 0;
            // ground back at 53 shows it faintly with alpha 30. Only the first block sprays.
            if (ground - lowest > BlockingRise && d > LandingDistance) {
                if (block == 0) {
                    build.LandingSpray(Vec3(x, ground, z));
                }
                block = 1;
            } else if (ground - lowest <= BlockingRise && block != 0) {
                block = -1;
            }
            // The factor 20 undoes the 0.05, so the next row expects the slope to go on: a drop of
            // 2 gives a speed of -40 and an expected drop of 2 more. An even slope, once followed,
            // thus causes no take-off, however steep.
            fallSpeed = std::min((ground - previousHeight) * 20.0f, 0.0f);
        }
        vertex.position.y = expected + lift;
        previousHeight = expected;
        lowest = std::min(lowest, expected);
        if (block == 1) {
            vertex.alpha = 0;
        } else if (block == -1) {
            vertex.alpha = 30;
        } else if (j > rows - 9) {
            // k runs from 1 to 8 over the last eight rows: with 64 rows, row 56 gets alpha 223 and
            // row 63 gets 0.
            const int32_t k = j - (rows - 9);
            vertex.alpha = uint8_t(std::clamp((1.0f - float(k) * 0.125f) * 255.0f, 0.0f, 255.0f));
        } else if (j < 2) {
            vertex.alpha = uint8_t(float(j) * 0.5f * 255.0f);
        }
    }
}

void BuildWaterfallSheet(Object* waterfall, ModelNode& part, const Material& material, const std::vector<Vec3>& topEdge,
                         float topWidth, const std::vector<Vec3>& bottomEdge, float bottomWidth, float spraySize,
                         float sprayDensity, float flow, bool realtime) {
    const uint32_t started = Platform::TickCountMs();
    WaterFlowBuild build(waterfall, realtime, spraySize, sprayDensity, flow, 0.5f, "waterfall_spray_sm");

    // Aims at a vertex every 4 units: a width of 200 gives 50 columns and a reach of 300 gives 75
    // rows. The minimum of 64 rows also keeps the top and bottom fades apart.
    const int32_t unclamped = std::max(2, RoundToInt(std::max(topWidth, bottomWidth) / 4.0f));
    const float reach = MaxEdgeDistance(topEdge, topWidth, bottomEdge, bottomWidth, unclamped);
    const int32_t columns = std::clamp(unclamped, 32, 128);
    const int32_t rows = std::clamp(RoundToInt(reach / 4.0f), 64, 128);
    Mesh* mesh = NewFlowMesh(part, material, columns, rows);
    if (mesh == nullptr) {
        return;
    }
    {
        BufferLock vertexLock(mesh->GetVertexBuffer());
        BufferLock colorLock(mesh->GetColorBuffer());
        if (!vertexLock.IsLocked() || !colorLock.IsLocked()) {
            return;
        }
        MeshVertex* vertices = vertexLock.As<MeshVertex>();
        uint32_t* colors = colorLock.As<uint32_t>();
        std::vector<SheetVertex> column;
        int topSegment = 0;
        float topStart = 0.0f;
        int bottomSegment = 0;
        float bottomStart = 0.0f;
        for (int32_t i = 0; i < columns; ++i) {
            const float t = float(i) / float(columns - 1);
            const Vec3 a = PointAtDistance(topEdge, t * topWidth, topSegment, topStart, false);
            const Vec3 b = PointAtDistance(bottomEdge, t * bottomWidth, bottomSegment, bottomStart, false);
            SheetProfile(build, a, b, rows, ProbeSceneBelow, column);
            // Mesh columns are filled from the far end back, while the texture coordinate t still
            // follows the edges from their start.
            const int32_t filled = columns - 1 - i;
            const bool edge = i == 0 || i == columns - 1;
            for (int32_t j = 0; j < rows; ++j) {
                const SheetVertex& v = column[size_t(j)];
                const int32_t index = j * columns + filled;
                vertices[index] = {v.position.x, v.position.y, v.position.z, 0, 1, 0, t, float(j) / float(rows - 1)};
                colors[index] = (uint32_t(edge ? 0 : v.alpha) << 24) | 0xFFFFFFu;
            }
        }
        SpreadAlpha(colors, columns, rows, 1, 0, 0);
        BlurAlpha32(colors, columns, rows, std::max(columns / 2, 4), 1);
    }
    FinishFlowMesh(*mesh, "Waterfall", started);
}
