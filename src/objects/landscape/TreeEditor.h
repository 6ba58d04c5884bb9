// The tree designer: a tree grown from parameters instead of read from a file. A curved, tapering trunk
// tube carries branches copied from the shapes of a branch model and spread up the trunk, and every
// branch carries leaf clusters copied from the shapes of a foliage model onto the markers of its shape.
// Three seeds make the tree repeatable: the program's random generator takes the trunk's, the branches'
// and the foliage's seed in turn while their part grows, and gets its own state back afterwards.
//
// Every change of a parameter marks the tree for growing again in the next update, so a slider drag
// regrows it once per frame however many values arrive. The grown model stands in the garden like a
// placed model and can be saved as a model file, to be planted like any other tree.
//
// The branch and foliage models are never written: their shapes are read once per model change, through
// each node's matrix, into arrays of the designer's own, and every branch and leaf cluster is a new mesh
// made from those arrays.
#pragma once

#include "core/Resource.h"
#include "document/PropertyObject.h"
#include "render/Forward.h"
#include "render/Material.h"
#include "render/Model.h"
#include "render/Texture.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The parameters of a designed tree, as the document keys and the rows name them: lengths in inches,
// curve and scales in percent, branch and foliage angles in degrees. "Top" values hold at the highest
// branch and "Bottom" values at the lowest; the generator interpolates between them.
struct TreeDesign {
    float trunkHeight = 140.0f;
    float trunkTopDiam = 2.0f;
    float trunkBotDiam = 6.0f;
    float trunkCurveFactor = 13.0f;
    int32_t trunkNumSegs = 16;
    int32_t trunkNumSides = 6;
    int32_t trunkSeed = 0;

    int32_t numBranches = 13;
    float branchStartHeight = 80.0f;
    float branchEndHeight = 140.0f;
    float branchSpacingDist = 4.0f;
    float branchSpacingAngle = 20.0f;
    float branchMinScaleTop = 60.0f;
    float branchMaxScaleTop = 70.0f;
    float branchMinScaleBottom = 70.0f;
    float branchMaxScaleBottom = 100.0f;
    float branchMinTiltTop = 80.0f;
    float branchMaxTiltTop = 80.0f;
    float branchMinTiltBottom = 30.0f;
    float branchMaxTiltBottom = 30.0f;
    float branchMinRollTop = 90.0f;
    float branchMaxRollTop = 90.0f;
    float branchMinRollBottom = 50.0f;
    float branchMaxRollBottom = 100.0f;
    int32_t branchSeed = 0;

    int32_t foliageMinTop = 5;
    int32_t foliageMaxTop = 5;
    int32_t foliageMinBottom = 5;
    int32_t foliageMaxBottom = 5;
    float foliageMinTiltTop = 0.0f;
    float foliageMaxTiltTop = 0.0f;
    float foliageMinTiltBottom = 0.0f;
    float foliageMaxTiltBottom = 0.0f;
    float foliageMinRollTop = 80.0f;
    float foliageMaxRollTop = 100.0f;
    float foliageMinRollBottom = 80.0f;
    float foliageMaxRollBottom = 100.0f;
    int32_t foliageSeed = 0;
};

// Where a leaf cluster sits on a branch shape and which way it faces.
struct AttachPoint {
    Vec3 position;
    Vec3 normal;
};

// One shape of a branch or foliage model, read out of the model: its vertices placed by its node's
// matrix, its triangles, its material and, for a branch, the markers of its leaf clusters.
struct TreeShape {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    Material material;
    std::vector<AttachPoint> attachPoints;
};
using BranchPart = TreeShape;

class TreeEditor : public PropertyClass<TreeEditor> {
    ENGINE_CLASS(TreeEditor, PropertyObject)

public:
    static constexpr const char* Label = "Tree Designer";
    static constexpr const char* TriangleCountFormat = "Tree Designer: %d tris";
    static constexpr const char* DefaultBark = "data\\tree\\bark\\maple.jpg";
    static constexpr const char* DefaultBranchModel = "data\\tree\\branch\\maple_branch.qvm";
    static constexpr const char* DefaultFoliageModel = "data\\tree\\foliage\\maple_foliage.qvm";
    static constexpr const char* BarkFolder = "data\\tree\\bark\\";
    static constexpr const char* BranchFolder = "data\\tree\\branch\\";
    static constexpr const char* FoliageFolder = "data\\tree\\foliage\\";

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropTrunkSection = 3;
    static constexpr int32_t PropTrunkTex = 4;
    static constexpr int32_t PropTrunkHeight = 5;
    static constexpr int32_t PropTrunkTopDiam = 6;
    static constexpr int32_t PropTrunkBotDiam = 7;
    static constexpr int32_t PropTrunkCurveFactor = 8;
    static constexpr int32_t PropTrunkNumSegs = 9;
    static constexpr int32_t PropTrunkNumSides = 10;
    static constexpr int32_t PropTrunkSeed = 11;
    static constexpr int32_t PropBranchSection = 12;
    static constexpr int32_t PropBranchModel = 13;
    static constexpr int32_t PropNumBranches = 14;
    static constexpr int32_t PropBranchStartHeight = 15;
    static constexpr int32_t PropBranchEndHeight = 16;
    static constexpr int32_t PropBranchSpacingDist = 17;
    static constexpr int32_t PropBranchSpacingAngle = 18;
    static constexpr int32_t PropBranchMinScaleTop = 19;
    static constexpr int32_t PropBranchMaxScaleTop = 20;
    static constexpr int32_t PropBranchMinScaleBottom = 21;
    static constexpr int32_t PropBranchMaxScaleBottom = 22;
    static constexpr int32_t PropBranchMinTiltTop = 23;
    static constexpr int32_t PropBranchMaxTiltTop = 24;
    static constexpr int32_t PropBranchMinTiltBottom = 25;
    static constexpr int32_t PropBranchMaxTiltBottom = 26;
    static constexpr int32_t PropBranchMinRollTop = 27;
    static constexpr int32_t PropBranchMaxRollTop = 28;
    static constexpr int32_t PropBranchMinRollBottom = 29;
    static constexpr int32_t PropBranchMaxRollBottom = 30;
    static constexpr int32_t PropBranchSeed = 31;
    static constexpr int32_t PropFoliageSection = 32;
    static constexpr int32_t PropFoliageModel = 33;
    static constexpr int32_t PropFoliageMinTop = 34;
    static constexpr int32_t PropFoliageMaxTop = 35;
    static constexpr int32_t PropFoliageMinBottom = 36;
    static constexpr int32_t PropFoliageMaxBottom = 37;
    static constexpr int32_t PropFoliageMinTiltTop = 38;
    static constexpr int32_t PropFoliageMaxTiltTop = 39;
    static constexpr int32_t PropFoliageMinTiltBottom = 40;
    static constexpr int32_t PropFoliageMaxTiltBottom = 41;
    static constexpr int32_t PropFoliageMinRollTop = 42;
    static constexpr int32_t PropFoliageMaxRollTop = 43;
    static constexpr int32_t PropFoliageMinRollBottom = 44;
    static constexpr int32_t PropFoliageMaxRollBottom = 45;
    static constexpr int32_t PropFoliageSeed = 46;
    static constexpr int32_t PropSave = 52;

    // A leaf builder is turned into a mesh once it holds more vertices than this.
    static constexpr int32_t FoliageMeshVertices = 1024;

    TreeEditor(int32_t index, uint32_t magic);
    ~TreeEditor() override;

    static ClassInfo& GetClassInfo();

    // ---- Growing ----
    // Grows the whole tree from the parameters, places it and counts its triangles. The random
    // generator's state is the same afterwards.
    void Build();
    // The trunk tube through the ring centres with N sides.
    std::unique_ptr<Mesh> BuildTrunk(const std::vector<Vec3>& centres, int32_t sides, const std::vector<float>& radii);
    // The shapes "branch0", "branch1", ... of the branch model with their markers "branch%d_attach%d".
    void BuildBranches(std::vector<BranchPart>& list);
    // The shapes "foliage0", "foliage1", ... of the foliage model.
    void BuildFoliage(std::vector<TreeShape>& list);

    // ---- Placement ----
    // The root turned by the angle and stood at the position on the terrain; the object is marked
    // changed.
    void UpdatePlacement();
    // The Add tool's set-up: the position, and the tree grown when a parameter changed since.
    void PlaceAt(const Vec3& position);
    // The values of a table of this class's rows (the Add tool's), each as SetProp takes it.
    void ApplyProps(const Props& table);

    // ---- Saving ----
    // Asks for a model file and saves the tree there; false when it was not saved (the user was told
    // why, unless the dialog was cancelled).
    bool SaveModel();
    // Writes the tree, its foot at the origin and unturned, to a file the user chose; the scene keeps
    // the tree where it stands. A file chosen under the data folder is written to the user's own data
    // folder at the same data path, and its preview is made at once. On failure the user is told, and
    // false.
    bool SaveModelAs(const std::string& path);

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    // What is draped on the ground settles on it.
    bool OffersGround() const override { return true; }
    bool GetScreenRect(Rect& rect) override;
    BoundingBox GetBounds() override;
    void Light(LightmapContext* context) override;
    void ClearLighting() override;
    uint32_t GetListOrder() const override { return 5; }
    Vec3& GetPosition(Vec3& out) override;
    float GetYaw() const override { return angle; }
    void Move(const Matrix& start, const Vec3& origin, const Vec3& delta) override;
    void Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) override;
    void Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
               const Vec3& delta) override;
    Matrix GetTransform() override;
    // The tree moves only through Move, Rotate and Scale.
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }

    // The parameters as keys and rows, each value held to what a tree can be grown from wherever it
    // comes from.
    static const PropertyTable<TreeEditor>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }
    static void StaticInit();

    // ---- State ----
    Model* GetModel() const { return model.Get(); }
    Model* GetBranchModel() const { return branchModel.Get(); }
    Model* GetFoliageModel() const { return foliageModel.Get(); }
    Texture* GetTrunkTexture() const { return trunkTex.Get(); }
    // The parameters; a change made here takes effect with the next Build, which holds it to its range.
    TreeDesign& GetDesign() { return design; }
    const TreeDesign& GetDesign() const { return design; }
    const Vec3& GetPos() const { return pos; }
    float GetAngle() const { return angle; }
    int32_t GetTriangleCount() const { return triangleCount; }
    bool IsRebuildPending() const { return rebuildPending != 0; }
    const std::vector<Vec3>& GetRingCentres() const { return ringCentres; }
    const std::vector<float>& GetRingRadii() const { return ringRadii; }

protected:
    // The texture and the models were looked up by their names; the tree grows at once.
    void OnLoaded() override { Build(); }

private:
    // The table's makers of the design's rows and file rows (TreeEditor.cpp).
    struct DesignRows;

    void SetTrunkTexture(const std::string& path);
    void SetBranchModel(const std::string& path);
    void SetFoliageModel(const std::string& path);
    // The shapes of the branch and foliage models, read again when a model changed.
    void RefreshShapes();

    ResourceRef<Model> model;
    uint8_t rebuildPending = 1;
    Vec3 pos;
    float angle = 0.0f;
    int32_t triangleCount = 0;
    ResourceRef<Texture> trunkTex;
    TreeDesign design;
    std::vector<Vec3> ringCentres;
    std::vector<float> ringRadii;
    ResourceRef<Model> branchModel;
    ResourceRef<Model> foliageModel;

    std::vector<BranchPart> branchParts;
    std::vector<TreeShape> foliageShapes;
    bool branchShapesStale = true;
    bool foliageShapesStale = true;
};
