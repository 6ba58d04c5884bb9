// Waterfalls: the build of sheets, pools and sound from the model's markers, their drawing, the picking of
// the pools, and the property rows.
#include "objects/water/Waterfall.h"

#include "document/RayQuery.h"
#include "document/Scene.h"
#include "geometry/ImageFilter.h"
#include "geometry/Plane.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScalarMath.h"
#include "objects/water/WaterFlow.h"
#include "objects/water/WaterLocal.h"
#include "objects/water/WaterRippleEmitter.h"
#include "platform/system/TextCase.h"
#include "render/BufferLock.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

ClassInfoOf<Waterfall> s_waterfallClass;

// Marks a corner that no marker has set. A float holds 9999999 exactly, so the build can find such
// a corner by comparing its x with this value.
constexpr float Unset = 9999999.0f;
// Half the height of the column that RayPick tests around a flat pool, which reaches from -1200 to
// 1200 whatever the pool's level.
constexpr float ProbeHeight = 1200.0f;
constexpr float PoolTextureScale = 1.0f / 48.0f;
// A pool vertex is water when a ray from this far above it, twice as long, meets the pool's mesh.
constexpr float PoolProbe = 10.0f;

constexpr const char* SheetPrefix = "fx_wfall";
constexpr const char* PoolPrefix = "fx_pool";
constexpr const char* PerchPrefix = "fx_bird";
constexpr const char* PreviewPrefix = "preview";

// The first mesh of a part: its vertices and indices in world space, and their bounds.
bool ReadPartMesh(ModelNode& node, const Matrix& world, std::vector<Vec3>& points, std::vector<uint16_t>& indices,
                  BoundingBox& box) {
    // On false the outputs are still as the caller passed them, and the build drops the marker
    // without making a pool.
    if (node.GetMeshes().empty()) {
        return false;
    }
    const Mesh& mesh = *node.GetMeshes().front();
    const std::vector<MeshVertex> vertices = mesh.GetVertices();
    if (vertices.empty()) {
        return false;
    }
    points.clear();
    box.Reset();
    for (const MeshVertex& v : vertices) {
        points.push_back(Vec3(v.x, v.y, v.z).Transform(world));
        box.Extend(points.back());
    }
    indices = mesh.GetIndices();
    // Indices that run past the vertices would make every later ray test refuse the mesh.
    std::erase_if(indices, [&](uint16_t index) { return index >= points.size(); });
    indices.resize(indices.size() / 3 * 3);
    return true;
}

// The number at the start of a marker's text, 0 when there is none (as atoi reads it), without the
// overflow of atoi: a number too large for a long reads as the largest one.
long ReadNumber(const char* text) { return std::strtol(text, nullptr, 10); }

void SetWaitCursor(bool on) {
    if (Scene* scene = Scene::Get()) {
        scene->GetServices().SetWaitCursor(on);
    }
}

} // namespace

Waterfall::Waterfall(int32_t index, uint32_t magic)
    : PropertyClass(index, magic), bumpTexture(GetTexture(BumpTexture, false)) {}

Waterfall::~Waterfall() {
    sheetAnimators.clear();
    pools.clear();
    bumpTexture.Release();
}

ClassInfo& Waterfall::GetClassInfo() { return s_waterfallClass; }

void Waterfall::Create(const std::string& modelPath, const Vec3& position, float newElevation) {
    // The placement comes first because the build reads the model path back from the accessory.
    SetPlacement(modelPath, position, Vec3(), Vec3(), newElevation, false, true);
    BuildFromModel();
}

// Runs in two passes over a freshly loaded model. The first walks the markers, collects the sheet
// corners, makes the pools and perches, and takes each handled marker out; the second lays a sheet
// for every complete set of four corners. Sheets have to wait for the second pass because their
// corners are separate parts that may come in any order.
void Waterfall::BuildFromModel() {
    // The deformers were set up on raw pointers to meshes of the old model, so they go before
    // SetModel replaces it. Ripple emitters that still point at the old pools notice through the
    // surface's serial.
    sheetAnimators.clear();
    pools.clear();
    StopOwnEffects();
    // In the walkthrough its bird parts give their perches again below, where they now are.
    Water::WithdrawPerchesOf(this);
    // An earlier build took the markers out and hung sheets in the model, so a new build has to
    // start from the file to find its markers again.
    SetModel(Water::StoredModelPath(*this));
    const bool realtime = Water::InWalkthrough();
    // The model is already reloaded here, so the editor shows it with its markers and preview
    // parts. The pending build is cleared as well, since there is no water to make in this state.
    if (IsEditing() || !realtime || !model) {
        needsBuild = false;
        return;
    }
    SetWaitCursor(true);
    Model& shown = *model.Get();
    std::vector<NodeMatch> previews;
    shown.FindNodesByPrefix(PreviewPrefix, previews);
    // Children come after their parents, so taking them out last first never meets a part that is gone.
    for (auto it = previews.rbegin(); it != previews.rend(); ++it) {
        (void)shown.RemoveNode(it->node);
    }

    std::vector<NodeMatch> markers;
    // Searched only after the previews are out, so that no match refers to a part that went with
    // them.
    shown.FindNodesByPrefix("fx_", markers);
    std::vector<std::vector<Vec3>> sheets;
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        ModelNode& node = *it->node;
        const Matrix world = node.GetMatrix() * it->parentMatrix;
        const std::string& name = node.GetName();
        if (Platform::StartsWithNoCase(name, SheetPrefix)) {
            const char* rest = name.c_str() + std::strlen(SheetPrefix);
            // For "fx_wfall2_1" the number stops at the underscore and gives sheet 2, and the text
            // after the underscore gives corner 1. A name without a sheet number counts as sheet
            // 0; one without an underscore gets corner -1 and sets nothing.
            const long sheet = ReadNumber(rest);
            if (sheet < 0 || sheet >= MaxSheets) {
                App::Get().Log("%s: Ignoring incomplete waterfall", shown.GetName().c_str());
            } else {
                // The list is indexed by sheet number, so gaps stay as empty entries: a model
                // whose only sheet is number 5 has entries 0 to 4 empty, and the second pass logs
                // and skips each of them.
                if (sheets.size() < size_t(sheet) + 1) {
                    sheets.resize(size_t(sheet) + 1);
                }
                const char* underscore = std::strchr(rest, '_');
                const long corner = underscore != nullptr ? ReadNumber(underscore + 1) : -1;
                if (corner >= 0 && corner <= 3 && !node.GetMeshes().empty()) {
                    std::vector<Vec3>& corners = sheets[size_t(sheet)];
                    // All four corners start as unset, so a marker missing from the file can be
                    // told later. If two markers name the same corner, the one earlier in the
                    // model is written last and stays.
                    if (corners.empty()) {
                        corners.assign(4, Vec3(Unset, Unset, Unset));
                    }
                    BoundingBox box = node.GetMeshes().front()->GetBounds();
                    SceneBounds(box, world);
                    // Only the centre of the marker's world bounds counts, so the marker's own
                    // shape and size do not matter.
                    corners[size_t(corner)] = box.GetCenter();
                }
            }
            (void)shown.RemoveNode(&node);
        } else if (Platform::StartsWithNoCase(name, PoolPrefix)) {
            auto pool = std::make_unique<WaterfallPool>();
            if (ReadPartMesh(node, world, pool->points, pool->indices, pool->bounds)) {
                BuildPool(*pool);
                // Walked backwards, so each pool goes before the ones found after it in the model.
                pools.insert(pools.begin(), std::move(pool));
            }
            (void)shown.RemoveNode(&node);
        } else if (Platform::StartsWithNoCase(name, PerchPrefix)) {
            // There is no perch list outside the walkthrough; the marker is taken out of the model
            // either way.
            if (PerchList* perches = Water::ScenePerches()) {
                (void)perches->AddPerchesFromModel(node, it->parentMatrix, this);
            }
            (void)shown.RemoveNode(&node);
        }
    }

    // The sheets are laid out in world space but hang under the root, whose matrix would move them
    // a second time. Giving each part the root's inverse cancels that.
    Matrix rootInverse = shown.GetRoot().GetMatrix();
    if (!rootInverse.TryInvert()) {
        rootInverse = Matrix::Identity();
    }
    for (size_t n = 0; n < sheets.size(); ++n) {
        const std::vector<Vec3>& corners = sheets[n];
        const bool complete = corners.size() == 4 &&
                              std::none_of(corners.begin(), corners.end(), [](const Vec3& c) { return c.x >= Unset; });
        if (!complete) {
            App::Get().Log("%s: Ignoring incomplete waterfall", shown.GetName().c_str());
            continue;
        }
        char partName[32];
        std::snprintf(partName, sizeof(partName), "waterfall%d", int(n));
        auto part = std::make_unique<ModelNode>(partName, &shown);
        part->SetDynamic(true);
        part->SetFlags(part->GetFlags() | ModelNodeFlags::NotPickable);
        const std::vector<Vec3> top = {corners[0], corners[1]};
        // The corners run around the sheet, so 3 lies under 0 and 2 under 1. Naming 3 first makes
        // both edges run the same way; with 2 first the sheet would cross itself.
        const std::vector<Vec3> bottom = {corners[3], corners[2]};
        // The percent constants become fractions: spray size 0.5, density 0.5 and flow 0.3. That
        // density gives a spray spacing of 6 - 3 x 0.5 = 4.5.
        BuildWaterfallSheet(this, *part, Water::WaterMaterial(ShaderRow::Water), top, corners[1].Distance(corners[0]),
                            bottom, corners[2].Distance(corners[3]), SpraySize * 0.01f, SprayDensity * 0.01f,
                            Flow * 0.01f, realtime);
        part->SetMatrix(rootInverse);
        // Taken before the move, which leaves the unique pointer empty while the part lives on in
        // the model.
        ModelNode* added = part.get();
        shown.GetRoot().AddChild(std::move(part));
        if (!added->GetMeshes().empty()) {
            auto animator = std::make_unique<MeshDeformer>();
            // A sheet whose deformer cannot be set up stays in the model but does not move. If no
            // sheet gets one, the sound below is not started either.
            if (animator->Setup(added->GetMeshes().front().get(), 0.0f)) {
                sheetAnimators.push_back(std::move(animator));
            }
        }
    }
    // Markers have gone and sheets have come, so the bounds must be worked out anew before the
    // sound is placed at their centre.
    shown.SetBoundsStale();
    if (!sheetAnimators.empty()) {
        if (Scene* scene = Scene::Get()) {
            scene->StartEffect(Sound, shown.GetBounds().GetCenter(), Vec3(0, 0, 0), this);
        }
    }
    needsBuild = false;
    SetWaitCursor(false);
}

// Lays a flat grid over the marker's bounds at their lowest height and finds the real outline of
// the water by probing the marker mesh under each vertex. The outline is held only in the vertex
// alpha, which RayPick reads again.
void Waterfall::BuildPool(WaterfallPool& pool) {
    const BoundingBox& box = pool.bounds;
    const float sx = box.max.x - box.min.x;
    const float sz = box.max.z - box.min.z;
    // About one vertex every 2 units, within limits: a side of 100 gets 50 vertices, one of 40 is
    // raised from 20 to 32, and one of 400 is cut from 200 to 128, which leaves steps of about
    // 3.15.
    const int32_t columns = std::clamp(RoundToInt(sx * 0.5f), 32, 128);
    const int32_t rows = std::clamp(RoundToInt(sz * 0.5f), 32, 128);
    pool.Resize(columns, rows, 2.0f, 0.0f);
    BufferLock vertexLock(pool.GetVertexBuffer());
    BufferLock colorLock(pool.GetColorBuffer());
    if (!vertexLock.IsLocked() || !colorLock.IsLocked()) {
        return;
    }
    MeshVertex* vertices = vertexLock.As<MeshVertex>();
    uint32_t* colors = colorLock.As<uint32_t>();
    const float stepX = sx / float(columns - 1);
    const float stepZ = sz / float(rows - 1);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const float x = box.min.x + float(c) * stepX;
            const float z = box.min.z + float(r) * stepZ;
            const int32_t i = r * columns + c;
            // The normal points straight up, and the texture repeats every 48 units from the
            // pool's corner, so a vertex 96 units along has the coordinate 2.
            vertices[i] = {
                x, box.min.y, z, 0, 1, 0, float(c) * stepX * PoolTextureScale, float(r) * stepZ * PoolTextureScale};
            const bool water = RayHitsMesh(Vec3(x, box.min.y + PoolProbe, z), Vec3(0, -1, 0), 2.0f * PoolProbe,
                                           pool.points, pool.indices);
            // The colour is white either way and only the top byte, the alpha, differs, so
            // blurring the alpha fades the edge without darkening it.
            colors[i] = water ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
    }
    // Softens the hard step between water and no water. Some alpha can spread past the mesh this
    // way, which is why RayPick also tests the mesh itself.
    BlurAlpha32(colors, columns, rows, 8, 2);
}

WaterRippleEmitter* Waterfall::SpawnRipple(const Vec3& position, float strength, float rate, Object* owner) {
    // The pools are in model order, so where two overlap the earlier one takes the ripple. The
    // waterfall is passed as the water object, while the owner may be another object.
    for (const auto& pool : pools) {
        const int32_t cell = pool->CellAt(pool->bounds, position);
        if (cell >= 0) {
            return StartRippleEmitter(pool.get(), cell, this, strength, rate, owner);
        }
    }
    return nullptr;
}

// ---- Accessory and Object ----

void Waterfall::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    if (Water::IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    if (!context->BoxInView(model->GetBounds())) {
        return;
    }
    const float speed = Flow * 0.01f + 0.1f;
    // Copies are scaled, since scaling the members would shrink the waves further with every
    // frame. A flow of 30 gives a factor of 0.3 + 0.1 = 0.4.
    DeformerWave a = waveA;
    DeformerWave b = waveB;
    a.amplitude *= speed;
    b.amplitude *= speed;
    const float phase = -(Flow * 0.01f * App::Get().GetGameTime());
    for (const auto& animator : sheetAnimators) {
        animator->Animate(bumpTexture.Get(), a, b, phase, false);
    }
    const float opacity = 1.0f - Transparency * 0.01f;
    for (const auto& pool : pools) {
        pool->SetOpacity(opacity);
        pool->QueueDraw(*context);
    }
    if (Device* device = Device::GetCurrent()) {
        // Set before the base draws the model, which holds the sheets, so that they are drawn with
        // the same opacity of 0.9 as the pools.
        device->SetWaterAlpha(opacity);
    }
    Accessory::Render(context);
}

void Waterfall::RayPick(RayQuery& query) {
    Accessory::RayPick(query);
    // The model itself has had its chance above; the pools are generated surfaces outside the
    // model, so they are tested here, and only for rays that ask for water.
    if ((query.flags & RayQueryFlags::Water) == 0 || pools.empty() || !query.Accept(this)) {
        return;
    }
    for (const auto& pool : pools) {
        const BoundingBox& b = pool->bounds;
        // A pool is flat and its own box would have next to no height. The tall column only rules
        // out rays that pass beside the pool; the plane at the pool's level then gives the exact
        // point.
        const BoundingBox box(Vec3(b.min.x, -ProbeHeight, b.min.z), Vec3(b.max.x, ProbeHeight, b.max.z));
        Vec3 point;
        if (!RayIntersectsBox(box, query.origin, query.direction, query.length) ||
            !RayIntersectsPlane(query.origin, query.end, Plane(Vec3(0, 1, 0), -b.min.y), &point)) {
            continue;
        }
        const int32_t cell = pool->CellAt(b, point);
        if (cell < 0) {
            continue;
        }
        // Stays 0 when the colours cannot be locked, so the pool then takes no hit.
        uint32_t alpha = 0;
        {
            BufferLock colors(pool->GetColorBuffer(), LockReadOnly);
            if (colors.IsLocked()) {
                alpha = colors.As<const uint32_t>()[cell] >> 24;
            }
        }
        // An alpha of 0 or 1 is as good as invisible and is passed over. The ray down through the
        // marker mesh then refuses points where only the blurred edge reaches.
        if (alpha >= 2 &&
            RayHitsMesh(point + Vec3(0, PoolProbe, 0), Vec3(0, -1, 0), 2.0f * PoolProbe, pool->points, pool->indices)) {
            query.Offer(this, point, Vec3(0, 1, 0), point.Distance(query.origin), -1, 1);
        }
    }
}

// ---- Properties ----

const PropertyTable<Accessory>& Waterfall::GetPropertyTable() {
    static const PropertyTable<Accessory> s_table = PlacedModelTable(DefaultModel, ModelFolder);
    return s_table;
}
