// Models: named, shared resources holding a tree of model nodes with meshes, loaded from model files,
// made empty in memory by objects that generate their geometry, or copied from a loaded model so that the
// copy shares its vertex data. Every placed object draws, picks, bounds and lights itself through one.
//
// Node names carry conventions: a name beginning "fx_" hides the node; "wind0", "wind1" or "wind2" at the
// start of a name or right after an underscore makes the node sway in the walkthrough's wind.
#pragma once

#include "core/Forward.h"
#include "core/Resource.h"
#include "geometry/BoundingBox.h"
#include "geometry/Forward.h"
#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "render/CaptureState.h"
#include "render/Forward.h"
#include "render/RenderItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MeshRayQuery;
enum class MeshSortMode : int32_t;

// Flags of a model.
struct ModelFlags {
    // Read from its own file; clear when the default model stands in.
    static constexpr uint32_t FromOwnFile = 0x01;
    static constexpr uint32_t BoundsStale = 0x02;
    static constexpr uint32_t HasDynamicParts = 0x04;
    static constexpr uint32_t WholeDynamic = 0x08;
    // Picked by its screen rectangle instead of its triangles.
    static constexpr uint32_t PickByRectangle = 0x10;
};

// Flags of a model node.
struct ModelNodeFlags {
    // Drawn, picked and lit, children included.
    static constexpr uint32_t Visible = 0x01;
    static constexpr uint32_t NotPickable = 0x02;
    static constexpr uint32_t CastsShadows = 0x04;
    static constexpr uint32_t ReceivesLight = 0x08;
    // A node that a skinned node binds to.
    static constexpr uint32_t Bone = 0x10;
    // Drawn over the captured static scene every frame, never into it.
    static constexpr uint32_t Dynamic = 0x20;
    // Not picked by the corona occlusion rays.
    static constexpr uint32_t NotCoronaPickable = 0x40;
    static constexpr uint32_t Initial = Visible | CastsShadows | ReceivesLight;
};

// The blocks of model files: a header, then the root node block with its bone records, meshes and child
// node blocks, depth first. Strings are zero-terminated and zero-filled.
struct ModelFileHeader {
    static constexpr uint32_t Magic = 0x11111111;
    static constexpr uint32_t CurrentVersion = 102;
    uint32_t magic;
    uint32_t version;
};
static_assert(sizeof(ModelFileHeader) == 8);

struct NodeBlock {
    static constexpr uint32_t Tag = 0x22222222;
    uint32_t tag;
    char name[256];
    float local[16];
    uint32_t boneCount;
    uint32_t meshCount;
    uint32_t childCount;
};
static_assert(sizeof(NodeBlock) == 336);

struct BoneRecord {
    char name[256];
    float offset[16];
};
static_assert(sizeof(BoneRecord) == 320);

// One bone of a skinned node: the node it binds to (null while unbound), its name, the inverse bind pose,
// the palette entry that skin records name it by (its place in the file's bone list plus 1) and the bone
// node's place in a depth-first walk of the model (-1 until ordered).
struct BoneBinding {
    ModelNode* bone = nullptr;
    std::string name;
    Matrix offset;
    int32_t paletteIndex = 0;
    int32_t treeOrder = -1;
};

// A node found by a name prefix and the product of its ancestors' matrices.
struct NodeMatch {
    ModelNode* node = nullptr;
    Matrix parentMatrix;
};

class ModelNode {
public:
    ModelNode(const std::string& nodeName, Model* owner);
    virtual ~ModelNode();

    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;

    // The walkthrough's game time in seconds, which drives the wind sway.
    static void SetGameTime(float seconds);

    // Stores the name and applies the "fx_" and wind conventions.
    void SetName(const std::string& nodeName);
    const std::string& GetName() const { return name; }
    void SetMatrix(const Matrix& matrix);
    const Matrix& GetMatrix() const { return local; }
    uint32_t GetFlags() const { return flags; }
    void SetFlags(uint32_t value) { flags = value; }
    uint32_t GetSway() const { return sway; }
    Model* GetModel() const { return model; }

    // The node takes ownership of what it is given.
    void AddChild(std::unique_ptr<ModelNode> child);
    void AddMesh(std::unique_ptr<Mesh> mesh);
    void DeleteChildren();
    void DeleteMeshes();
    // Takes the node out of the subtree below this node and hands it to the caller; null when not found.
    std::unique_ptr<ModelNode> RemoveChild(ModelNode* node);

    const std::vector<std::unique_ptr<ModelNode>>& GetChildren() const { return children; }
    const std::vector<std::unique_ptr<Mesh>>& GetMeshes() const { return meshes; }
    std::vector<BoneBinding>& GetBones() { return bones; }
    const std::vector<BoneBinding>& GetBones() const { return bones; }

    void CollectMeshes(std::vector<Mesh*>& list) const;
    int32_t CountMeshes() const;
    int32_t GetTriangleCount() const;
    void SetSortMode(MeshSortMode mode);
    void SetMaterial(const Material& material);
    void SetDynamic(bool dynamic);
    void ClearLighting();

    void Draw(RenderContext& context);
    void RayPick(const Matrix* parent, MeshRayQuery& query);
    void AccumulateBounds(const Matrix* parent, BoundingBox& box) const;
    bool GetScreenRect(const Matrix* parent, Rect* rect) const;
    // The node's part of a lightmap pass: visible nodes that cast shadows (the caster passes) or receive
    // light (the others) hand the builder to their children and then their meshes, under the accumulated
    // matrix, or the identity while the passes only count.
    void Light(const Matrix* parent, MeshLightmapBuilder& builder);
    // Bakes the accumulated matrices into the meshes that own their buffers and resets every local matrix.
    void BakeTransforms(const Matrix* parent);

    // Binds every bone by name within the owning model; a name that matches no node is logged.
    void BindBones();
    // Orders the bindings by the depth-first place of their bone nodes.
    void OrderBones();
    // Fills the palette from this node's subtree, k counting the bindings met.
    void BuildSkinPalette(std::vector<Matrix>& palette, const std::vector<BoneBinding>& bindings, size_t& k,
                          const Matrix& parent) const;

    // One node block with its bone records, meshes and children. The bone records go in palette order, so
    // the skin records' bone numbers keep their meaning.
    bool Write(DataStream& stream) const;

private:
    friend class Model;
    Matrix Accumulate(const Matrix* parent) const { return parent != nullptr ? local * *parent : local; }
    // Whether the capture state leaves this node's meshes out of the frame.
    bool MeshesExcluded(CaptureState captureState) const;
    void DrawSkinned(RenderContext& context);
    void NumberNodes(const ModelNode* node, int32_t& counter, int32_t& found) const;

    std::string name;
    Matrix local;
    std::vector<std::unique_ptr<ModelNode>> children;
    std::vector<std::unique_ptr<Mesh>> meshes;
    uint32_t flags = ModelNodeFlags::Initial;
    Model* model;
    std::vector<BoneBinding> bones;
    // 0 for no sway; else the amplitude in thousandths in the low half and the phase in the high half.
    uint32_t sway = 0;
    bool unboundLogged = false;
};

class Model : public Resource {
public:
    static constexpr const char* DefaultFile = ".\\data\\default\\default.qvm";

    explicit Model(const std::string& fileName);
    ~Model() override;

    // Reads the file through the data file system; a missing or damaged file is logged and the default
    // model stands in (without FromOwnFile). A missing default ends the program.
    void Load() override;
    void Unload() override;
    // An empty model that counts as loaded and is never read from a file.
    void InitEmpty();
    // Copies and models made in memory have no file to come back from: once only the library holds one,
    // aging deletes it.
    bool IsDisposable() const override { return disposable; }

    // A whole model file. Every count, index, bone number and name is checked against the bytes that
    // remain; false, with a logged reason, for a damaged file. Empty meshes are skipped with a warning.
    bool Read(DataStream& stream);
    // Writes the model as Platform::ReplaceFile does, so a failed save leaves the old file as it was.
    // True when every block was written; else the reason, as a sentence, goes to `reason`.
    bool Save(const std::string& path, std::string* reason = nullptr);
    // The whole file into a stream; the content generators and Save share it.
    bool Write(DataStream& stream);

    // A copy of the source's tree whose meshes share the source's buffers.
    void CopyFrom(Model& sourceModel);
    // The file name; a copy answers its source's.
    const std::string& GetName() const;
    // The model a copy was made from; null for any other model.
    Model* GetSource() const { return source.Get(); }

    void SetRoot(std::unique_ptr<ModelNode> node);
    ModelNode& GetRoot();
    const BoundingBox& GetBounds();
    // Puts back bounds computed earlier, as current: for a caller that changed a matrix only for one draw
    // and restored it, so that the next use does not walk every vertex again.
    void RestoreBounds(const BoundingBox& box);
    void Draw(RenderContext& context);
    // Queues the outline of the screen rectangle in the colour.
    void Submit(RenderContext& context, uint32_t color);
    void UpdateTransforms();
    void CollectMeshes(std::vector<Mesh*>& list);
    void SetMaterial(const Material& material);
    void SetSortMode(MeshSortMode mode);
    void SetDynamic(bool dynamic, bool whole);
    int32_t GetTriangleCount();
    bool GetScreenRect(Rect* rect);
    // Tests the ray against the meshes. A selection ray (caller word Selection) tests the screen rectangle
    // instead when byRectangle is set or the model picks by its rectangle; one under the cursor that misses
    // a model drawn less than MinPickPixels across tests its rectangle grown to that size about its middle.
    void HitTest(MeshRayQuery& query, bool byRectangle);
    static constexpr int32_t MinPickPixels = 8;
    // The model's part of a lightmap pass, from the root without a parent matrix.
    void Light(MeshLightmapBuilder& builder);
    // Every mesh back to its unlit shading, without a lightmap.
    void ClearLighting();
    // The first node depth first whose name equals the argument without regard to case.
    ModelNode* FindNode(const std::string& nodeName);
    void FindNodesByPrefix(const std::string& prefix, std::vector<NodeMatch>& list);
    // Detaches a node other than the root; the caller owns it then. Null when not found.
    std::unique_ptr<ModelNode> RemoveNode(ModelNode* node);

    uint32_t GetFlags() const { return flags; }
    void SetFlags(uint32_t value);
    void SetBoundsStale();
    // Called when the bounds may have changed (a node moved, meshes or nodes came or went, the tree was
    // replaced): once until they are read again, and at every RestoreBounds. One listener, the object
    // that placed the model; empty for none.
    void SetBoundsListener(std::function<void()> listener) { boundsListener = std::move(listener); }

private:
    bool ReadFile(const std::string& path);
    // A hit where the ray meets the plane through the middle of the bounds, when the ray starts inside the
    // screen rectangle.
    void HitScreenRect(MeshRayQuery& query, const ScreenProjection& view, const Rect& rect);
    // Local matrix, flags, sway and bones of the node, copies of its meshes that share their buffers, and
    // its children likewise.
    static void CopyNode(const ModelNode& from, ModelNode& to);
    // The box of the tree as it stands: every mesh of every visible node under its accumulated matrix,
    // or the root's translation when there is no geometry.
    BoundingBox ComputeBounds() const;
    // A digest of all that the box is made of: every node's flags and matrix, and every mesh's vertex
    // buffer with the revision of its contents.
    uint64_t GetBoundsInputs() const;
    // The box a copy of this model starts with. A copy's tree is this tree, node for node and vertex for
    // vertex, so its box is this tree's; it is worked out once for all the copies made while the tree
    // stays as it is, apart from the model's own bounds, which it leaves alone.
    BoundingBox GetCopyBounds();

    uint32_t flags = ModelFlags::BoundsStale;
    ResourceRef<Model> source;
    std::unique_ptr<ModelNode> root;
    BoundingBox bounds;
    bool disposable = false;
    std::function<void()> boundsListener;
    BoundingBox copyBounds;
    uint64_t copyBoundsInputs = 0;
    bool hasCopyBounds = false;
};

// The outline of a model's screen rectangle, drawn with the far-to-near list.
class ModelRenderItem : public RenderItem {
public:
    ModelRenderItem(Model* outlined, uint32_t outlineColor);
    void Draw(RenderContext& context) override;

private:
    ResourceRef<Model> model;
    uint32_t color;
};
