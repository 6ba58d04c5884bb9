// Models as resources: loading with the default model's stand-in, copies that share vertex data, and the
// operations over the whole tree.
#include "render/Model.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "geometry/Constants.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScreenProjection.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/MeshRayQuery.h"
#include "render/RenderContext.h"

#include <cmath>
#include <cstring>

namespace {

// Visits parents before children, handing each node the combined matrix of its ancestors without
// its own; the root gets the identity. A true result from visit skips that node's children but not
// its siblings, so a search that wants to stop must keep answering true.
template <class Visit> void VisitDepthFirst(ModelNode& node, const Matrix* parent, Visit& visit) {
    Matrix matrix = parent != nullptr ? node.GetMatrix() * *parent : node.GetMatrix();
    if (visit(node, parent != nullptr ? *parent : Matrix::Identity())) {
        return;
    }
    for (const auto& child : node.GetChildren()) {
        VisitDepthFirst(*child, &matrix, visit);
    }
}

void ForEachNode(ModelNode& node, void (*visit)(ModelNode&)) {
    visit(node);
    for (const auto& child : node.GetChildren()) {
        ForEachNode(*child, visit);
    }
}

} // namespace

// The root is never null from here on: Unload, ReadFile and SetRoot put an empty node in its
// place, and the other methods dereference it without a test.
Model::Model(const std::string& fileName) : Resource(fileName), root(std::make_unique<ModelNode>("", this)) {}

Model::~Model() = default;

// A copy goes by its source's name. Load asks Resource::GetName directly, to get the model's own
// file.
const std::string& Model::GetName() const { return source ? source->GetName() : Resource::GetName(); }

void Model::Load() {
    // The flag is set before the read and cleared before the default is read, so that it already
    // fits the file while Read runs.
    flags |= ModelFlags::FromOwnFile;
    if (ReadFile(Resource::GetName())) {
        return;
    }
    App::Get().Log("Model %s not found, loading %s", Resource::GetName().c_str(), DefaultFile);
    flags &= ~ModelFlags::FromOwnFile;
    if (!ReadFile(DefaultFile)) {
        App::Get().FatalError("Error opening %s", DefaultFile);
    }
}

// False stands for no file system, a file that does not open, or contents that Read refuses; Load
// turns to the default in each case.
bool Model::ReadFile(const std::string& path) {
    DataFileSystem* files = DataFileSystem::Current();
    if (files == nullptr) {
        return false;
    }
    ScopedDataStream stream = files->Open(path, true);
    if (!stream) {
        return false;
    }
    root = std::make_unique<ModelNode>("", this);
    if (Read(*stream)) {
        return true;
    }
    // Whatever a damaged file left in the tree goes; the caller reads the default in its place.
    root = std::make_unique<ModelNode>("", this);
    SetBoundsStale();
    return false;
}

void Model::Unload() {
    root = std::make_unique<ModelNode>("", this);
    // Without a source, GetName gives the model's own name again.
    source.Release();
    SetBoundsStale();
    MarkUnloaded();
}

void Model::InitEmpty() {
    Unload();
    disposable = true;
    MarkLoaded();
}

// Fills a node from another, recursively. The new nodes belong to the model of the target node,
// and each child is filled before it is attached.
void Model::CopyNode(const ModelNode& from, ModelNode& to) {
    to.SetMatrix(from.GetMatrix());
    to.flags = from.flags;
    to.sway = from.sway;
    to.bones = from.bones;
    for (BoneBinding& binding : to.bones) {
        // The pointers lead to nodes of the source tree. They are cleared here and bound again by
        // CopyFrom once the whole new tree exists, since a bone may be a node not yet copied.
        binding.bone = nullptr;
    }
    for (const auto& mesh : from.meshes) {
        to.AddMesh(std::make_unique<Mesh>(*mesh));
    }
    for (const auto& child : from.children) {
        auto copy = std::make_unique<ModelNode>(child->GetName(), to.model);
        CopyNode(*child, *copy);
        to.AddChild(std::move(copy));
    }
}

// The source is touched first so that there is a tree to copy. Apart from FromOwnFile, which
// follows the source, the copy keeps its own flags. The bounds are marked stale with the new tree,
// then settled at once by RestoreBounds with the source's box, which spares the copy a walk over
// its meshes.
void Model::CopyFrom(Model& sourceModel) {
    sourceModel.Touch();
    const BoundingBox box = sourceModel.GetCopyBounds();
    root = std::make_unique<ModelNode>(sourceModel.GetRoot().GetName(), this);
    CopyNode(sourceModel.GetRoot(), *root);
    ForEachNode(*root, [](ModelNode& node) {
        if (!node.GetBones().empty()) {
            node.BindBones();
            node.OrderBones();
        }
    });
    source = &sourceModel;
    disposable = true;
    SetFlags((flags & ~ModelFlags::FromOwnFile) | (sourceModel.GetFlags() & ModelFlags::FromOwnFile) |
             ModelFlags::BoundsStale);
    MarkLoaded();
    RestoreBounds(box);
}

// This cache is separate from bounds and its stale flag. The digest is worked out on each call, so
// a changed matrix or vertex buffer is noticed even if nobody called SetBoundsStale; many copies
// of an unchanged model share one computation.
BoundingBox Model::GetCopyBounds() {
    const uint64_t inputs = GetBoundsInputs();
    if (!hasCopyBounds || inputs != copyBoundsInputs) {
        copyBounds = ComputeBounds();
        copyBoundsInputs = inputs;
        hasCopyBounds = true;
    }
    return copyBounds;
}

// Digests what the box is taken to depend on: node flags and matrices, and for each mesh its
// vertex buffer, content revision and count. Vertices themselves are not read; a change in them
// shows through the revision.
uint64_t Model::GetBoundsInputs() const {
    // FNV-1a over 32-bit words: every input is a whole number of words.
    uint64_t digest = 0xCBF29CE484222325ull;
    // Takes whole 4-byte words and drops a remainder, so an input of another size would be partly
    // ignored.
    const auto add = [&digest](const void* bytes, size_t count) {
        for (size_t i = 0; i + 4 <= count; i += 4) {
            uint32_t word = 0;
            std::memcpy(&word, static_cast<const uint8_t*>(bytes) + i, 4);
            digest = (digest ^ word) * 0x100000001B3ull;
        }
    };
    // The lambda receives itself as an argument because it cannot name itself to recurse.
    const auto visit = [&](const auto& self, const ModelNode& node) -> void {
        add(&node.flags, sizeof node.flags);
        add(&node.local, sizeof node.local);
        for (const auto& mesh : node.meshes) {
            const VertexBuffer* buffer = mesh->GetVertexBuffer();
            const uint32_t revision = buffer != nullptr ? buffer->GetContentRevision() : 0;
            const int32_t count = mesh->GetVertexCount();
            add(&buffer, sizeof buffer);
            add(&revision, sizeof revision);
            add(&count, sizeof count);
        }
        const size_t children = node.children.size();
        // The child count tells tree shapes apart. A root with child A whose child is B gives the
        // counts 1, 1, 0; a root with children A and B gives 2, 0, 0.
        add(&children, sizeof children);
        for (const auto& child : node.children) {
            self(self, *child);
        }
    };
    visit(visit, *root);
    return digest;
}

void Model::SetRoot(std::unique_ptr<ModelNode> node) {
    root = node ? std::move(node) : std::make_unique<ModelNode>("", this);
    SetBoundsStale();
}

ModelNode& Model::GetRoot() { return *root; }

// The box is worked out on demand. The reference is to the member, so its contents change with a
// later recomputation.
const BoundingBox& Model::GetBounds() {
    Touch();
    if (flags & ModelFlags::BoundsStale) {
        bounds = ComputeBounds();
        flags &= ~ModelFlags::BoundsStale;
    }
    return bounds;
}

BoundingBox Model::ComputeBounds() const {
    BoundingBox box;
    root->AccumulateBounds(nullptr, box);
    // A tree that yields no box gets one of zero size at the root: with the root at (2, 0, 5) both
    // corners are (2, 0, 5), so callers still have a valid centre.
    if (!box.IsValid()) {
        const Vec3 at = root->GetMatrix().GetTranslation();
        box = BoundingBox(at, at);
    }
    return box;
}

void Model::RestoreBounds(const BoundingBox& box) {
    bounds = box;
    flags &= ~ModelFlags::BoundsStale;
    // The listener is called even if the flag was already clear, because the box itself has been
    // replaced.
    if (boundsListener) {
        boundsListener();
    }
}

void Model::SetBoundsStale() { SetFlags(flags | ModelFlags::BoundsStale); }

void Model::SetFlags(uint32_t value) {
    // True only when the bit goes from clear to set. Staling twice in a row therefore calls the
    // listener once, until GetBounds or RestoreBounds clears the bit.
    const bool staled = (value & ~flags & ModelFlags::BoundsStale) != 0;
    // Stored before the call, so that a listener asking for the bounds gets them recomputed.
    flags = value;
    if (staled && boundsListener) {
        boundsListener();
    }
}

void Model::Draw(RenderContext& context) {
    Touch();
    Device* device = Device::GetCurrent();
    const CaptureState capture = device != nullptr ? device->GetCaptureState() : CaptureState::None;
    // With the capture finished, a model without dynamic parts is not drawn again; one that has
    // them goes on.
    if (!(flags & ModelFlags::HasDynamicParts) && capture == CaptureState::Captured) {
        return;
    }
    // While capturing, a wholly dynamic model is left out, but one with some dynamic parts still
    // reaches its nodes.
    if ((flags & ModelFlags::HasDynamicParts) && (flags & ModelFlags::WholeDynamic) &&
        capture == CaptureState::Capturing) {
        return;
    }
    if (!context.BoxInView(GetBounds())) {
        return;
    }
    root->Draw(context);
    Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && (settings->debugFlags & DebugBoundingBoxes)) {
        // The member is current here because GetBounds has just been called for the view test.
        context.DrawBoxEdges(bounds, RenderContext::White);
    }
}

// Queues an item that draws the model's screen rectangle in this colour, not its meshes.
void Model::Submit(RenderContext& context, uint32_t color) { context.AddTransparent(new ModelRenderItem(this, color)); }

void Model::UpdateTransforms() {
    Touch();
    root->BakeTransforms(nullptr);
    SetBoundsStale();
}

void Model::CollectMeshes(std::vector<Mesh*>& list) {
    Touch();
    root->CollectMeshes(list);
}

void Model::SetMaterial(const Material& material) {
    Touch();
    root->SetMaterial(material);
}

void Model::SetSortMode(MeshSortMode mode) {
    Touch();
    root->SetSortMode(mode);
}

// With whole false the nodes are left alone and just the model's flags change. Turning dynamic off
// clears both flags whatever whole says.
void Model::SetDynamic(bool dynamic, bool whole) {
    Touch();
    if (whole) {
        root->SetDynamic(dynamic);
    }
    if (dynamic) {
        flags |= ModelFlags::HasDynamicParts | (whole ? ModelFlags::WholeDynamic : 0);
    } else {
        flags &= ~(ModelFlags::HasDynamicParts | ModelFlags::WholeDynamic);
    }
}

int32_t Model::GetTriangleCount() {
    Touch();
    return root->GetTriangleCount();
}

bool Model::GetScreenRect(Rect* rect) {
    Touch();
    return root->GetScreenRect(nullptr, rect);
}

namespace {

// The screen rectangle grown to at least MinPickPixels on each side about its middle; true when it grew.
bool GrowToPickSize(Rect& rect) {
    bool grew = false;
    auto grow = [&grew](int32_t& low, int32_t& high) {
        // An odd shortfall goes to the high side: 5 missing pixels move low down by 2 and high up
        // by 3.
        const int32_t missing = Model::MinPickPixels - (high - low);
        if (missing > 0) {
            low -= missing / 2;
            high += missing - missing / 2;
            grew = true;
        }
    };
    grow(rect.left, rect.right);
    grow(rect.top, rect.bottom);
    return grew;
}

// Whether the ray runs along a line of sight of the view, as the picks under the cursor do: its points
// in front of the eye all fall on one pixel.
bool IsLineOfSight(const ScreenProjection& view, const MeshRayQuery& query) {
    const Matrix viewProjection = view.GetViewProjection();
    uint32_t middleClip = 0;
    uint32_t endClip = 0;
    // The middle and the end of the ray are projected, not its origin, which may lie at the eye
    // where a projection means nothing.
    const Vec3 middle = view.ProjectPoint(query.origin.Add(query.end.Subtract(query.origin).MulScalar(0.5f)),
                                          viewProjection, middleClip);
    const Vec3 end = view.ProjectPoint(query.end, viewProjection, endClip);
    if ((middleClip | endClip) & ClipFlags::Near) {
        return false;
    }
    // The tolerance allows for rounding: middle and end at x 400.2 and 401.0 pass, 400.2 and 402.0
    // do not.
    return std::fabs(middle.x - end.x) < 1.5f && std::fabs(middle.y - end.y) < 1.5f;
}

} // namespace

void Model::HitTest(MeshRayQuery& query, bool byRectangle) {
    Touch();
    const uint32_t rootFlags = root->GetFlags();
    // These refusals look at the root's flags alone. A FirstHit query that already has a hit needs
    // no further model.
    if ((query.HasHit() && (query.flags & RayQueryFlags::FirstHit)) || !(rootFlags & ModelNodeFlags::Visible) ||
        (rootFlags & ModelNodeFlags::NotPickable) ||
        ((rootFlags & ModelNodeFlags::NotCoronaPickable) && query.callerWord == RayCaller::Corona)) {
        return;
    }
    const bool selecting = query.callerWord == RayCaller::Selection;
    ScreenProjection* view = selecting ? GetScreenProjection() : nullptr;
    // Picking by rectangle replaces the triangle test altogether; without a view or a screen
    // rectangle there is no hit.
    if (selecting && (byRectangle || (flags & ModelFlags::PickByRectangle))) {
        Rect rect;
        if (view != nullptr && GetScreenRect(&rect)) {
            HitScreenRect(query, *view, rect);
        }
        return;
    }
    const BoundingBox& box = GetBounds();
    // Remembered so that the test after the pick can tell whether the triangles gave anything
    // nearer.
    const float best = query.bestDistance;
    // The two box tests spare the walk over the tree for rays that pass the model by.
    if (box.Overlaps(query.segmentBox) && RayIntersectsBox(box, query.origin, query.direction, query.length)) {
        root->RayPick(nullptr, query);
    }
    // A model drawn only a few pixels across (a lamp or a plant seen over the whole lot) is a dot larger
    // than its triangles: a click on the dot would fall through to what lies under it. A pick under the
    // cursor that missed its triangles takes a rectangle of the smallest pick size round what is drawn.
    Rect rect;
    // The order matters: GetScreenRect fills the rectangle before GrowToPickSize enlarges it. If
    // nothing had to grow, the model is large enough on screen for a miss of its triangles to
    // count as a miss.
    if (view != nullptr && query.bestDistance >= best && GetScreenRect(&rect) && GrowToPickSize(rect) &&
        IsLineOfSight(*view, query)) {
        HitScreenRect(query, *view, rect);
    }
}

void Model::HitScreenRect(MeshRayQuery& query, const ScreenProjection& view, const Rect& rect) {
    // The hit lies where the ray meets a plane through the centre of the bounds facing along the ray.
    const Vec2 at = view.WorldToScreen(query.origin);
    if (at.x < float(rect.left) || at.x > float(rect.right) || at.y < float(rect.top) || at.y > float(rect.bottom)) {
        return;
    }
    const Vec3 centre = GetBounds().GetCenter();
    // For direction (0, 0, 1) and centre (0, 0, 10), facing is (0, 0, -1) and the plane's constant
    // is 10, which puts the plane at z = 10. From an origin at zero the distance is 10.
    const Vec3 facing = query.GetDirection().Negate();
    Vec3 point;
    if (SegmentPlaneIntersection(query.origin, query.end, Plane(facing, -facing.Dot(centre)), point)) {
        const float distance = point.Distance(query.origin);
        // No triangle was struck, so the normal is simply up and there is no node. SetMeshHit
        // still refuses the point if something nearer was found.
        query.SetMeshHit(point, Vec3(0, 1, 0), distance, nullptr, 0);
    }
}

void Model::Light(MeshLightmapBuilder& builder) {
    Touch();
    root->Light(nullptr, builder);
}

void Model::ClearLighting() {
    Touch();
    root->ClearLighting();
}

ModelNode* Model::FindNode(const std::string& nodeName) {
    ModelNode* found = nullptr;
    auto visit = [&](ModelNode& node, const Matrix&) {
        // Testing found first keeps the earliest match in depth-first order. Returning true stops
        // just the descent, so the siblings still come through here.
        if (found == nullptr && EqualNoCase(node.GetName(), nodeName)) {
            found = &node;
        }
        return found != nullptr;
    };
    VisitDepthFirst(*root, nullptr, visit);
    return found;
}

void Model::FindNodesByPrefix(const std::string& prefix, std::vector<NodeMatch>& list) {
    Touch();
    auto visit = [&](ModelNode& node, const Matrix& parent) {
        if (StartsWithNoCase(node.GetName(), prefix)) {
            // Matches are appended to what the list holds, each with its ancestors' matrix. The
            // visit returns false even for a match, so matching nodes below it are listed too.
            list.push_back({&node, parent});
        }
        return false;
    };
    VisitDepthFirst(*root, nullptr, visit);
}

// The caller takes ownership of the removed node. The root cannot be removed, and a null result
// leaves the bounds untouched.
std::unique_ptr<ModelNode> Model::RemoveNode(ModelNode* node) {
    if (node == nullptr || node == root.get()) {
        return nullptr;
    }
    std::unique_ptr<ModelNode> taken = root->RemoveChild(node);
    if (taken) {
        SetBoundsStale();
    }
    return taken;
}

ModelRenderItem::ModelRenderItem(Model* outlined, uint32_t outlineColor)
    : RenderItem(0.0f), model(outlined), color(outlineColor) {}

void ModelRenderItem::Draw(RenderContext& context) {
    Rect rect;
    // The rectangle is taken when the item is drawn, not when it was queued, so it fits the model
    // as it is then.
    if (model && model->GetScreenRect(&rect)) {
        context.DrawScreenRect(rect, color);
    }
}
