// Model nodes: names and their conventions, the tree, drawing with wind sway and skinning, picking and
// bounds, and bone binding.
#include "render/Model.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "geometry/Random.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/MeshLightmapBuilder.h"
#include "render/MeshRayQuery.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The one clock behind all swaying nodes: SetGameTime stores it and Draw reads it, so nodes differ
// in their sway only by their own phase and amplitude.
float s_gameTime = 0.0f;

// The sway amplitude in thousandths that "wind0", "wind1" or "wind2" asks for, at the start of the name or
// right after an underscore; 0 for none.
uint32_t WindAmplitude(const std::string& name) {
    // The bound leaves room for the character after "wind", so name[at + 4] stays inside the name.
    // "Tree_Wind1" matches at 5, after the underscore, and gives 500; "windmill" has no digit
    // there, so the search goes on.
    for (size_t at = 0; at + 4 < name.size(); ++at) {
        if ((at == 0 || name[at - 1] == '_') && EqualNoCase(std::string_view(name).substr(at, 4), "wind")) {
            switch (name[at + 4]) {
            case '0':
                return 300;
            case '1':
                return 500;
            case '2':
                return 1000;
            default:
                break;
            }
        }
    }
    return 0;
}

// Without a device the state is None, for which MeshesExcluded holds nothing back.
CaptureState CurrentCaptureState() {
    Device* device = Device::GetCurrent();
    return device != nullptr ? device->GetCaptureState() : CaptureState::None;
}

} // namespace

// The name goes through SetName so that its conventions (hidden "fx_" parts, wind sway) take
// effect from the start.
ModelNode::ModelNode(const std::string& nodeName, Model* owner) : model(owner) { SetName(nodeName); }

ModelNode::~ModelNode() = default;

void ModelNode::SetGameTime(float seconds) { s_gameTime = seconds; }

// Applies what the name asks for, but takes nothing back: a later name without "fx_" does not make
// the node visible again, and one without a wind mark leaves the sway amplitude as it was.
void ModelNode::SetName(const std::string& nodeName) {
    name = nodeName;
    if (StartsWithNoCase(name, "fx_")) {
        flags &= ~ModelNodeFlags::Visible;
    }
    if (uint32_t amplitude = WindAmplitude(name)) {
        sway = amplitude;
    }
    if (sway != 0) {
        // Sway packs two values: the amplitude in the low 16 bits and a random phase of 0 to 32767
        // above them, which Draw takes apart again. The phase keeps nodes of equal amplitude from
        // moving in step. Only swaying nodes advance the shared seed.
        RandomSeed = RandomSeed * 214013u + 2531011u;
        sway |= ((RandomSeed >> 16) & 0x7FFF) << 16;
    }
}

// The model's bounds depend on the matrices of its nodes, so a change here marks them stale. A
// node without an owning model has nobody to tell.
void ModelNode::SetMatrix(const Matrix& matrix) {
    local = matrix;
    if (model != nullptr) {
        model->SetBoundsStale();
    }
}

void ModelNode::AddChild(std::unique_ptr<ModelNode> child) {
    if (child) {
        children.push_back(std::move(child));
    }
    if (model != nullptr) {
        model->SetBoundsStale();
    }
}

void ModelNode::AddMesh(std::unique_ptr<Mesh> mesh) {
    if (mesh) {
        meshes.push_back(std::move(mesh));
    }
    if (model != nullptr) {
        model->SetBoundsStale();
    }
}

// Frees the whole subtrees. Bone bindings point at nodes without owning them, so when a bound node
// goes, BindBones and then OrderBones have to run again before the next skinned draw.
void ModelNode::DeleteChildren() {
    children.clear();
    if (model != nullptr) {
        model->SetBoundsStale();
    }
}

void ModelNode::DeleteMeshes() {
    meshes.clear();
    if (model != nullptr) {
        model->SetBoundsStale();
    }
}

// Searches the direct children first, then each subtree in turn, and hands the node with all its
// children over to the caller. Null means that the node is not below this one; a node never finds
// itself.
std::unique_ptr<ModelNode> ModelNode::RemoveChild(ModelNode* node) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == node) {
            // Moved out before the erase, which would otherwise delete the node together with its
            // list entry.
            std::unique_ptr<ModelNode> taken = std::move(*it);
            children.erase(it);
            return taken;
        }
    }
    for (auto& child : children) {
        if (std::unique_ptr<ModelNode> taken = child->RemoveChild(node)) {
            return taken;
        }
    }
    return nullptr;
}

// Appends to the list without clearing it, a node's own meshes ahead of those of its children. The
// pointers stay owned by the nodes and last only as long as the meshes do.
void ModelNode::CollectMeshes(std::vector<Mesh*>& list) const {
    for (const auto& mesh : meshes) {
        list.push_back(mesh.get());
    }
    for (const auto& child : children) {
        child->CollectMeshes(list);
    }
}

int32_t ModelNode::CountMeshes() const {
    int32_t count = int32_t(meshes.size());
    for (const auto& child : children) {
        count += child->CountMeshes();
    }
    return count;
}

int32_t ModelNode::GetTriangleCount() const {
    int32_t count = 0;
    for (const auto& child : children) {
        count += child->GetTriangleCount();
    }
    for (const auto& mesh : meshes) {
        count += mesh->GetTriangleCount();
    }
    return count;
}

void ModelNode::SetSortMode(MeshSortMode mode) {
    for (const auto& child : children) {
        child->SetSortMode(mode);
    }
    for (const auto& mesh : meshes) {
        mesh->sortMode = mode;
    }
}

void ModelNode::SetMaterial(const Material& material) {
    for (const auto& child : children) {
        child->SetMaterial(material);
    }
    for (const auto& mesh : meshes) {
        mesh->material = material;
    }
}

// Marks the whole subtree. The model's HasDynamicParts is only ever set here: clearing one subtree
// says nothing about the other parts of the model.
void ModelNode::SetDynamic(bool dynamic) {
    if (dynamic) {
        flags |= ModelNodeFlags::Dynamic;
    } else {
        flags &= ~ModelNodeFlags::Dynamic;
    }
    for (const auto& child : children) {
        child->SetDynamic(dynamic);
    }
    if (dynamic && model != nullptr) {
        model->SetFlags(model->GetFlags() | ModelFlags::HasDynamicParts);
    }
}

void ModelNode::ClearLighting() {
    for (const auto& child : children) {
        child->ClearLighting();
    }
    for (const auto& mesh : meshes) {
        mesh->ClearLightmap();
    }
}

// Splits the meshes between two states: dynamic nodes hold theirs back while Capturing, all other
// nodes once Captured. In any other state nothing is held back.
bool ModelNode::MeshesExcluded(CaptureState captureState) const {
    bool dynamic = (flags & ModelNodeFlags::Dynamic) != 0;
    return (dynamic && captureState == CaptureState::Capturing) || (!dynamic && captureState == CaptureState::Captured);
}

// Draws the subtree under the node's matrix, children before the node's own meshes. A hidden node
// hides everything below it.
void ModelNode::Draw(RenderContext& context) {
    if (!(flags & ModelNodeFlags::Visible)) {
        return;
    }
    // Concerns this node's own meshes only. The children are still visited, since a static node
    // may carry dynamic ones and the other way round.
    const bool excluded = MeshesExcluded(CurrentCaptureState());
    // A node with bones draws its meshes through the palette and stops there: its children and its
    // own matrix take no part.
    if (!bones.empty()) {
        if (!excluded) {
            DrawSkinned(context);
        }
        return;
    }
    Matrix matrix = local;
    const App& app = App::Get();
    Settings* settings = app.GetSettings();
    Device* device = Device::GetCurrent();
    // The clamp keeps the setting within the four entries of the tables below; 0 means no wind.
    const int32_t wind = settings != nullptr ? std::clamp(settings->windAmt, 0, 3) : 0;
    if (sway != 0 && !excluded && app.IsWalkthroughRunning() && device != nullptr && !device->IsSoftware() &&
        wind != 0) {
        static constexpr float Speed[4] = {0.0f, 1.5f, 3.0f, 4.0f};
        static constexpr float Amplitude[4] = {0.0f, 0.02f, 0.08f, 0.15f};
        // For "wind1" the low half is 500, so a is 0.5; at wind setting 2 the largest angle is 0.5
        // * 0.08 = 0.04.
        float a = float(sway & 0xFFFF) * 0.001f;
        float phase = float(sway >> 16);
        float angle = (s_gameTime + phase) * Speed[wind];
        Matrix swayMatrix;
        swayMatrix.RotateX(a * Amplitude[wind] * std::sin(angle));
        // The second axis runs at 1.2 times the pace of the first, so the node wanders instead of
        // tracing the same ellipse each time round.
        swayMatrix.RotateZ(a * Amplitude[wind] * std::cos(1.2f * angle));
        // The sway stands on the left and so acts before the node's placement: the node swings
        // about its own origin. The stored local matrix stays untouched, so nothing adds up over
        // the frames.
        matrix = swayMatrix * local;
    }
    context.PushMatrix(matrix, false);
    MatrixScope scope(context);
    for (const auto& child : children) {
        child->Draw(context);
    }
    if (!excluded) {
        for (const auto& mesh : meshes) {
            mesh->Submit(context);
        }
    }
}

// Fills the context's bone palette from the tree, then submits the meshes under the model's root
// matrix. Needs the bindings in the order that OrderBones gives them.
void ModelNode::DrawSkinned(RenderContext& context) {
    // Unbound bones sort first and take no palette entry: their vertices follow the identity.
    size_t first = 0;
    while (first < bones.size() && bones[first].bone == nullptr) {
        ++first;
    }
    // Logged once for each node, as this runs at every draw.
    if (first > 0 && !unboundLogged) {
        App::Get().Log("ModelNode::DrawSkinned: %s: %s draws with %zu unbound bones",
                       model != nullptr ? model->GetName().c_str() : "", name.c_str(), first);
        unboundLogged = true;
    }
    std::vector<Matrix>& palette = context.GetBonePalette();
    // Every entry starts as the identity, so an entry that the walk does not reach leaves its
    // vertices unmoved.
    palette.assign(bones.size() + 1, Matrix::Identity());
    if (first < bones.size()) {
        size_t k = first;
        // The walk starts at the bound bone that comes first in the tree and covers only its
        // subtree. Bones outside that subtree keep the identity.
        bones[first].bone->BuildSkinPalette(palette, bones, k, Matrix::Identity());
    }
    Matrix rootMatrix;
    if (model != nullptr) {
        model->Touch();
        rootMatrix = model->GetRoot().GetMatrix();
    }
    context.PushMatrix(rootMatrix, true);
    MatrixScope scope(context);
    for (const auto& mesh : meshes) {
        mesh->Submit(context);
    }
    // The palette belongs to the context, not to this node, so it is emptied once the meshes are
    // submitted.
    palette.clear();
}

// Walks the tree in the order in which NumberNodes counts it, so one index k moving forward is
// enough to match nodes with the sorted bindings. A binding that the walk does not meet holds k
// back, and all those behind it keep the identity too. The Visible flag is not asked, since
// BindBones hides the bones.
void ModelNode::BuildSkinPalette(std::vector<Matrix>& palette, const std::vector<BoneBinding>& bindings, size_t& k,
                                 const Matrix& parent) const {
    Matrix matrix = local * parent;
    if ((flags & ModelNodeFlags::Bone) && k < bindings.size() && bindings[k].bone == this) {
        // An index outside the palette writes nothing, yet k still moves on, so the bones behind
        // it are matched.
        size_t entry = size_t(bindings[k].paletteIndex);
        if (entry < palette.size()) {
            palette[entry] = bindings[k].offset * matrix;
        }
        ++k;
    }
    for (const auto& child : children) {
        child->BuildSkinPalette(palette, bindings, k, matrix);
    }
}

void ModelNode::RayPick(const Matrix* parent, MeshRayQuery& query) {
    // A part kept out of the program's own probes (a fountain's nozzle, the water a model makes) is still
    // drawn: the editing tools' clicks meet it like any other part.
    const bool notPickable = (flags & ModelNodeFlags::NotPickable) && query.callerWord != RayCaller::Selection;
    if (!(flags & ModelNodeFlags::Visible) || notPickable ||
        ((flags & ModelNodeFlags::NotCoronaPickable) && query.callerWord == RayCaller::Corona)) {
        return;
    }
    const Matrix matrix = Accumulate(parent);
    // With FirstHit any hit ends the walk; otherwise every part is tried.
    auto done = [&] { return query.HasHit() && (query.flags & RayQueryFlags::FirstHit); };
    for (const auto& child : children) {
        child->RayPick(&matrix, query);
        if (done()) {
            return;
        }
    }
    // The meshes share the node's matrix, and so its inverse, worked out for the first mesh that a ray
    // tests. A matrix that cannot be inverted flattens every mesh of the node, which then offers nothing
    // to hit.
    Matrix toMesh;
    bool inverted = false;
    bool invertible = false;
    for (const auto& mesh : meshes) {
        if (!mesh->IsPickedBy(query)) {
            continue;
        }
        if (!inverted) {
            toMesh = matrix;
            invertible = toMesh.TryInvert();
            inverted = true;
        }
        if (invertible) {
            mesh->RayPick(matrix, toMesh, query, this);
        }
        if (done()) {
            return;
        }
    }
}

// A hidden node leaves its whole subtree out of the box, which includes "fx_" parts and bound
// bones.
void ModelNode::AccumulateBounds(const Matrix* parent, BoundingBox& box) const {
    if (!(flags & ModelNodeFlags::Visible)) {
        return;
    }
    const Matrix matrix = Accumulate(parent);
    for (const auto& child : children) {
        child->AccumulateBounds(&matrix, box);
    }
    for (const auto& mesh : meshes) {
        mesh->AccumulateBounds(matrix, box);
    }
}

bool ModelNode::GetScreenRect(const Matrix* parent, Rect* rect) const {
    if (!(flags & ModelNodeFlags::Visible)) {
        return false;
    }
    const Matrix matrix = Accumulate(parent);
    bool projected = false;
    for (const auto& child : children) {
        // The |= still calls every child and mesh after one has projected; a short-circuiting ||
        // would leave the rest out of the rectangle.
        projected |= child->GetScreenRect(&matrix, rect);
    }
    for (const auto& mesh : meshes) {
        projected |= mesh->GetScreenRect(matrix, rect);
    }
    return projected;
}

// Runs once for each pass of the builder. The flag that the pass needs is asked of each node on
// the way down, so a shadow caster below a node without CastsShadows is skipped.
void ModelNode::Light(const Matrix* parent, MeshLightmapBuilder& builder) {
    const int32_t pass = builder.GetPass();
    const bool casterPass = pass == LightmapPass::CountCasters || pass == LightmapPass::AddCasters;
    const uint32_t needed = casterPass ? ModelNodeFlags::CastsShadows : ModelNodeFlags::ReceivesLight;
    if (!(flags & ModelNodeFlags::Visible) || !(flags & needed)) {
        return;
    }
    const bool counting = pass == LightmapPass::CountCasters || pass == LightmapPass::CountReceivers;
    // A count does not depend on where the meshes stand, so the counting passes save the matrix
    // products.
    const Matrix matrix = counting ? Matrix::Identity() : Accumulate(parent);
    for (const auto& child : children) {
        child->Light(&matrix, builder);
    }
    for (const auto& mesh : meshes) {
        mesh->Light(matrix, builder);
    }
}

// Moves the matrices into the vertices: with a parent shifted by 5 and a child by 2, the child's
// vertices move by 7 and both local matrices end as identity. The accumulated matrix is worked out
// before local is reset, so the children get the full chain.
void ModelNode::BakeTransforms(const Matrix* parent) {
    const Matrix matrix = Accumulate(parent);
    for (const auto& child : children) {
        child->BakeTransforms(&matrix);
    }
    for (const auto& mesh : meshes) {
        mesh->TransformVertices(matrix);
    }
    local.SetIdentity();
}

// Looks the bones up by name in the whole model, so the tree has to be complete. OrderBones must
// follow, since the draw relies on its order.
void ModelNode::BindBones() {
    for (BoneBinding& binding : bones) {
        ModelNode* found = model != nullptr ? model->FindNode(binding.name) : nullptr;
        if (found == nullptr) {
            App::Get().Log("Warning: %s: Unable to bind to bone %s", model != nullptr ? model->GetName().c_str() : "",
                           binding.name.c_str());
            binding.bone = nullptr;
            continue;
        }
        // Bone is the flag that BuildSkinPalette asks for. Clearing Visible also takes everything
        // below the bone out of drawing, picking and bounds.
        found->flags = (found->flags & ~ModelNodeFlags::Visible) | ModelNodeFlags::Bone | ModelNodeFlags::NotPickable;
        binding.bone = found;
    }
}

// Numbers the tree with each parent before its children: a root with children A and C, and B below
// A, gives root 0, A 1, B 2, C 3. The caller starts found at -1, and the walk stops once it is 0
// or more.
void ModelNode::NumberNodes(const ModelNode* node, int32_t& counter, int32_t& found) const {
    if (this == node) {
        found = counter;
    }
    ++counter;
    for (const auto& child : children) {
        if (found >= 0) {
            return;
        }
        child->NumberNodes(node, counter, found);
    }
}

// Sorts orders such as 5, -1, 2 into -1, 2, 5: the unbound bones lead, as DrawSkinned expects, and
// the others follow in the order of the palette walk. Each binding carries its palette index
// along, so sorting does not change which vertices it moves.
void ModelNode::OrderBones() {
    for (BoneBinding& binding : bones) {
        binding.treeOrder = -1;
        if (binding.bone != nullptr && model != nullptr) {
            int32_t counter = 0;
            model->GetRoot().NumberNodes(binding.bone, counter, binding.treeOrder);
        }
    }
    std::stable_sort(bones.begin(), bones.end(),
                     [](const BoneBinding& a, const BoneBinding& b) { return a.treeOrder < b.treeOrder; });
}
