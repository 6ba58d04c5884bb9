// Deck stairs: a flight of steps hung on one edge of a deck. The stairs keep an attachment to the deck (its
// handle, the id of the edge's first outline point and the position along the edge); the deck places them on
// the edge and cuts its railing round them. The stairs build their own model from a width, the largest rise
// of a step, the run of a tread and a height, which they can find by themselves by casting a ray down the
// slope of the steps. Stairs whose deck is gone delete themselves.
//
// The stairs' own frame: the origin on the deck top at the attachment, X along the edge, Y up, and the steps
// descending toward -Z, away from the deck; x runs from -Width / 2 to Width / 2.
#pragma once

#include "core/Resource.h"
#include "document/PropertyObject.h"
#include "objects/buildings/WallAttachment.h"
#include "render/Forward.h"
#include "render/Model.h"

#include <string>
#include <vector>

class Deck;

// The values of a flight of stairs.
struct StairsShape {
    float width = 0.0f;
    float rise = 0.0f;
    float run = 0.0f;
    bool autoHeight = false;
    float height = 0.0f;
    bool leftRailing = false;
    bool rightRailing = false;
};

// The steps of a flight in its own frame: how many risers below the deck (the count c), the rise of one
// step, the treads' count and the run of the whole flight.
struct StairsSteps {
    int32_t count = 0;
    float stepRise = 0.0f;
    int32_t treads = 1;
    float totalRun = 0.0f;
};
StairsSteps CountStairs(float height, float rise, float run);

// The side panels, underside, bottom, back, closing board, treads and risers of a flight, in the stairs'
// own frame. Nothing reaches lower than the foot of the flight.
void BuildStairSteps(MeshBuilder& steps, MeshBuilder& treads, const StairsSteps& flight, float width, float height,
                     float run, float frameHeight);
// A railing at x: the post at the foot of the flight, its cap, the hand rail and the lower rail climbing to
// the deck's edge, and balusters between them.
void BuildStairRailing(ModelNode& root, MeshBuilder& builder, float x, float height, const StairsSteps& flight,
                       float railHeight, float railSpacing, const std::vector<Mesh*>& capMeshes,
                       const Material& material);

class DeckStairs : public PropertyClass<DeckStairs> {
    ENGINE_CLASS(DeckStairs, PropertyObject)

public:
    static constexpr const char* Label = "Deck Stairs";

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropWidth = 4;
    static constexpr int32_t PropRise = 5;
    static constexpr int32_t PropRun = 6;
    static constexpr int32_t PropAutoHeight = 7;
    static constexpr int32_t PropHeight = 8;
    static constexpr int32_t PropLeftRailing = 9;
    static constexpr int32_t PropRightRailing = 10;

    // The rows' ranges, which documents are held to as well.
    static constexpr float MinWidth = 12.0f;
    static constexpr float MaxWidth = 600.0f;
    static constexpr float MinStep = 4.0f;
    static constexpr float MaxStep = 36.0f;
    static constexpr float MinHeight = 6.0f;
    static constexpr float MaxHeight = 600.0f;

    DeckStairs(int32_t index, uint32_t magic);
    ~DeckStairs() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up of its ghost (the position is not used: the deck places the stairs).
    void SetParams(const Vec3& position, float width, float rise, float run, bool autoHeight, float height,
                   bool leftRailing, bool rightRailing);
    // Attaches to the nearest edge of any deck under the point (of the scene, and while a document is read
    // of the decks read before the stairs); with none the stairs stay as they are.
    void AttachToNearestDeck(const Vec3& point, const Persist* reader = nullptr);
    // Attaches to the deck and edge of the record, when that deck resolves and places stairs there.
    void AttachTo(const WallAttachment& record);
    void Detach();
    bool HasDeck() const { return GetDeck() != nullptr; }
    Deck* GetDeck() const;
    // The attachment while it names a live deck, else null.
    const WallAttachment* GetAttachment() const { return HasDeck() ? &attachment : nullptr; }
    // The model's root takes the deck's transform of the attachment; false when the deck cannot place the
    // stairs there.
    bool PlaceOnDeck();
    // The transform from the deck, the flight built (with its height found by the ray when asked) and,
    // unless the stairs are being edited, the stairs marked changed for the deck.
    void Rebuild();
    // Builds the flight into the model; returns the height built.
    static float BuildStairs(Deck& deck, Model& model, const StairsShape& shape);
    // The height down to the first deck, house or ground that the slope of the steps meets; the current
    // height when it meets nothing.
    static float StairsAutoHeight(Deck& deck, float rise, float run, const Matrix& matrix, float current);
    // Every value within its row's range; a value that is not a number takes the fallback's.
    static StairsShape BoundShape(const StairsShape& wanted, const StairsShape& fallback);

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    // What is draped on the ground settles on it.
    bool OffersGround() const override { return true; }
    bool GetScreenRect(Rect& rect) override;
    BoundingBox GetBounds() override;
    void OnAdded() override;
    void OnRemoved() override;
    Object* GetParent() const override;
    bool HasParent() const override { return true; }
    void Light(LightmapContext* context) override;
    void ClearLighting() override;
    void EndEdit() override;
    Matrix GetTransform() override;
    void ApplyTransform(const Matrix& matrix) override;
    bool CanEditPoints() const override { return false; }

    static const PropertyTable<DeckStairs>& GetPropertyTable();
    static PanelTitle GetTitle();

    // ---- State ----
    Model* GetModel() const { return model.Get(); }
    const StairsShape& GetShape() const { return shape; }
    const WallAttachment& GetStoredAttachment() const { return attachment; }

private:
    // The placement a document gave, and the stairs on the deck it names (or on the nearest deck of the
    // document read so far).
    void OnAttachmentRead(const Persist& reader);
    // Whether the scene holds the stairs (a ghost of the Add tool is in no scene).
    bool IsInScene() const;

    ResourceRef<Model> model;
    WallAttachment attachment;
    StairsShape shape;
};
