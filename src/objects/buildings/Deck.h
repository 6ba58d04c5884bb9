// Decks: wooden platforms over a closed outline drawn on the ground, set at a fixed height above the highest
// ground under them: boards on top and below, a frame round the edge, posts down to the ground, and
// railings along the edges the user picks (the outline's data channel 0 holds one railing flag per edge).
// Deck stairs hang on the deck's edges; the deck keeps their handles, leaves a gap in its railing where each
// stands and places them again whenever it changes.
//
// Every change only marks the deck for a rebuild; its next update rebuilds it, once a frame at most. A drag
// keeps the geometry and moves only the stairs and the outline; the full build follows when it ends.
#pragma once

#include "core/Handle.h"
#include "core/Resource.h"
#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"
#include "geometry/Matrix.h"
#include "render/Forward.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <string>
#include <vector>

struct WallAttachment;

// A railing gap: stairs on the edge that starts at the point of this id, at this parameter along the edge,
// this wide.
struct DeckStairsGap {
    int32_t id = 0;
    float dist = 0.0f;
    float width = 0.0f;
};

// A point to insert on an edge at a parameter, whose following piece of the edge gets the railing flag.
struct DeckSplitPoint {
    int32_t edge = 0;
    float t = 0.0f;
    int32_t flag = 0;
};

// The numbers of a deck's build.
struct DeckShape {
    float elevation = 0.0f;
    float frameHeight = 9.5f;
    float boardDir = 0.0f; // degrees
    float railHeight = 36.0f;
    float railSpacing = 4.0f;
    int32_t capStyle = 1;
};

// Inserts the railing gaps of the stairs: the points and flags are replaced, the ids only read. Each gap is
// the stairs' width and 1.75 on each side; a gap closer than 3.5 to an end of its edge takes the short piece
// of railing there with it. Stairs on an edge of no length are passed over.
void SplitDeckEdgesAtStairs(const std::vector<DeckStairsGap>& stairs, std::vector<Vec3>& points,
                            std::vector<uint8_t>& flags, const std::vector<int32_t>& ids);
// The boards on top and below, the frame round the edges, the railing posts with their caps and the posts
// down to the ground; the boards and the frame each in as many meshes as they fill.
void BuildDeckBody(ModelNode& root, MeshPieces& boards, MeshPieces& frame, const std::vector<Vec3>& points,
                   const std::vector<uint8_t>& flags, const DeckShape& shape, float deckTop,
                   const std::vector<Mesh*>& capMeshes, const Material& frameMaterial);
// One railing from A to B: balusters between the ends and the top and bottom rails.
void BuildDeckRailing(MeshBuilder& builder, const Vec3& a, const Vec3& b, float railHeight, float railSpacing);
// A post from the ground up to the position, when the ground lies more than 1 below it.
void AddDeckGroundPost(const Vec3& position, MeshBuilder& builder);
// Fills the model: a new root with the node "Deck" of the meshes and a node "Cap" per capped railing post.
// The deck top (the highest ground under the outline plus the elevation) is written back, and the outline's
// points are lifted to it.
void BuildDeck(Model& model, Model* capModel, ControlPointOutline& outline, Texture* texture, Texture* boardTexture,
               const DeckShape& shape, float& deckTop, const std::vector<DeckStairsGap>& stairs);

class Deck : public PropertyClass<Deck> {
    ENGINE_CLASS(Deck, PropertyObject)

public:
    static constexpr const char* DefaultTexture = "data\\deck_fence\\wood1.jpg";
    static constexpr const char* TextureFolder = "data\\deck_fence\\";
    static constexpr const char* DetailTexture = "data\\deck_fence\\board\\board_detail.jpg";
    static constexpr const char* Label = "Deck";

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropTexture = 4;
    static constexpr int32_t PropElevation = 5;
    static constexpr int32_t PropBoardDir = 6;
    static constexpr int32_t PropCapStyle = 7;
    static constexpr int32_t PropEditPoints = 8;
    static constexpr int32_t PropRailing = 9;
    // Reached through SetProp and GetPropText only.
    static constexpr int32_t PropFrameHeight = 11;
    static constexpr int32_t PropRailHeight = 12;
    static constexpr int32_t PropRailSpacing = 13;

    static constexpr float MinElevation = -600.0f;
    static constexpr float MaxElevation = 600.0f;

    Deck(int32_t index, uint32_t magic);
    ~Deck() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the closed outline of the world points (sharp), a railing on every edge or on
    // none, the numbers and the texture; then the build.
    void Create(const std::vector<Vec3>& points, const std::string& textureName, float newElevation,
                float boardDirection, int32_t capStyle, bool railings);
    // The texture and its boards' texture ("board\NAME_boards" beside it), or the texture itself when the
    // boards have no picture of their own.
    void SetTexture(const std::string& name);
    // The post cap of the cap style; none outside 1..3.
    Model* GetCapModel();
    void Rebuild();
    void BuildModel();

    // The stairs list: adding one already there, or removing one that is not, does nothing. A change marks
    // the deck for a rebuild unless the deck or the stairs is being edited.
    void AttachStairs(Object* stairs);
    void DetachStairs(Object* stairs);
    const std::vector<Handle>& GetStairs() const { return stairs; }
    // The outline edge nearest to the segment, as an attachment to it; 9999999 when there is none.
    float PickEdge(const Vec3& start, const Vec3& end, WallAttachment& attachment);
    // The transform of stairs on the attachment's edge: origin on the deck top at the attachment, X along
    // the edge, the steps descending along -Z away from the deck. False when the edge's start point is gone
    // or the edge has no length.
    bool GetStairsTransform(Matrix& out, const WallAttachment& attachment);
    // Whether a point of the outline has the id.
    bool HasPointId(int32_t id) const { return outline.FindPointById(id) >= 0; }
    // Every attached stairs takes its own transform again, which slides it onto the nearest edge.
    void RefreshStairs();
    // The railing check box of the selected edges.
    int32_t GetRailingState() const;

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    // What is draped on the ground settles on it.
    bool OffersGround() const override { return true; }
    bool GetScreenRect(Rect& rect) override { return outline.GetCurveBounds(rect); }
    uint32_t GetListOrder() const override { return 5; }
    BoundingBox GetBounds() override;
    void CollectAttached(std::vector<Object*>& list, int32_t mode) override;
    void Light(LightmapContext* context) override;
    void ClearLighting() override;
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;
    Matrix GetTransform() override { return outline.GetMatrix(); }
    void ApplyTransform(const Matrix& matrix) override;
    ControlPointOutline* GetOutline() override { return &outline; }
    void OnOutlineChanged() override { needsRebuild = true; }
    void InsertPointRecord(int32_t pointIndex, const OutlinePointRecord& record, bool notify) override;
    int32_t InsertPointAt(const Vec3& position, int32_t segmentValue) override;
    bool DeletePoint(int32_t pointIndex, bool notify) override;

    static const PropertyTable<Deck>& GetPropertyTable();
    static PanelTitle GetTitle();

    // ---- State ----
    Model* GetModel() const { return model.Get(); }
    const DeckShape& GetShape() const { return shape; }
    float GetDeckTop() const { return deckTop; }
    bool NeedsRebuild() const { return needsRebuild; }
    Texture* GetTexture() const { return texture.Get(); }
    Texture* GetBoardTexture() const { return boardTexture.Get(); }
    std::string GetTextureName() const { return texture ? texture->GetName() : std::string(); }

protected:
    // The railing flags made when the outline brought none, and the deck built.
    void OnLoaded() override;

private:
    // The gaps of the attached stairs that resolve.
    std::vector<DeckStairsGap> CollectStairsGaps() const;
    // The attached stairs that resolve, in the list's order.
    std::vector<Object*> AttachedStairs() const;

    ResourceRef<Model> model;
    ResourceRef<Model> capModel;
    ControlPointOutline outline;
    ResourceRef<Texture> boardTexture;
    ResourceRef<Texture> texture;
    DeckShape shape;
    float deckTop = 0.0f;
    std::vector<Handle> stairs;
    bool needsRebuild = true;
    int32_t editMode = -1;
    Matrix buildInverse;
};
