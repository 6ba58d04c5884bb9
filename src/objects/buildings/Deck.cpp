// Decks: the object, its keys and rows, its rebuild rules, and how stairs attach to its edges.
#include "objects/buildings/Deck.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/ModelLighting.h"
#include "document/OutlineProperties.h"
#include "document/PropertyTable.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"
#include "geometry/Constants.h"
#include "geometry/Plane.h"
#include "geometry/RayIntersect.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/HardscapeLocal.h"
#include "objects/buildings/WallAttachment.h"
#include "platform/ResourceIds.h"
#include "platform/window/WaitCursor.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Hardscape;

namespace {

ClassInfoOf<Deck> s_deckClass;

// Indexed by capStyle - 1, as style 0 means no cap. The order has to match the names in
// CapStyleChoice.
const char* const CapModels[] = {"data\\deck_fence\\fence_model\\fence_cap_square.qvm",
                                 "data\\deck_fence\\fence_model\\fence_cap_round.qvm",
                                 "data\\deck_fence\\fence_model\\fence_cap_point.qvm"};

// The boards' texture of a texture: "board\NAME_boards" in the texture's folder, with its extension.
std::string BoardTextureName(const std::string& name) {
    // Example: "wood\oak.jpg" becomes "wood\board\oak_boards.jpg", and a bare "oak" becomes
    // "board\oak_boards". The dot is looked for in the file part alone, so a dot in a folder name
    // is not taken for an extension.
    const size_t slash = name.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    return folder + "board\\" + base + "_boards" + extension;
}

// An angle in degrees within 0..360.
float WrapDegrees(float degrees) {
    // fmod keeps the sign of its input: 725 gives 5, but -90 stays -90 and needs the extra turn to
    // become 270. A full 360 comes out as 0.
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// The numbers a document or a change gives the deck, within their rows' ranges; a value that is not a
// number keeps the fallback. The lengths without rows are never negative.
float DeckElevation(float value, float fallback) {
    return ClampRead(value, fallback, Deck::MinElevation, Deck::MaxElevation);
}
// The test for a finite value must come before the wrap, because fmod of an infinite angle is not
// a number.
float DeckDirection(float value, float fallback) { return WrapDegrees(std::isfinite(value) ? value : fallback); }
float DeckLength(float value, float fallback) { return ClampRead(value, fallback, 0.0f, 1.0e6f); }

} // namespace

Deck::Deck(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    char name[32];
    std::snprintf(name, sizeof(name), "Deck%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    // The default texture is optional; with an empty name the deck starts without one.
    const std::string file = GetDefaultProps().GetString(PropTexture, "");
    if (!file.empty()) {
        texture = ::GetTexture(file, false);
    }
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

Deck::~Deck() {
    model.Release();
    capModel.Release();
    boardTexture.Release();
    texture.Release();
}

ClassInfo& Deck::GetClassInfo() { return s_deckClass; }

// ---- Set-up ----

void Deck::Create(const std::vector<Vec3>& points, const std::string& textureName, float newElevation,
                  float boardDirection, int32_t capStyle, bool railings) {
    // Full sharpness at every point gives a deck with straight edges. Rebuild sets the same again
    // on each pass.
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), true, nullptr);
    // The channel has to exist before its range and values can be set. It holds one railing flag
    // per point, for the edge that starts there.
    outline.ResetChannels(1, outline.GetPointCount());
    const std::vector<float> railing(points.size(), railings ? 1.0f : 0.0f);
    outline.SetChannelInfo(0, 0.0f, 1.0f, railing.data(), true);
    shape.elevation = DeckElevation(newElevation, 0.0f);
    shape.boardDir = DeckDirection(boardDirection, 0.0f);
    // The style is stored as given; GetCapModel treats a value outside 1 to 3 as no cap.
    shape.capStyle = capStyle;
    SetTexture(textureName);
    // SetTexture only marks the deck for a rebuild, so the build is run here once the outline,
    // shape and textures are all in place.
    Rebuild();
}

void Deck::SetTexture(const std::string& name) {
    texture = name.empty() ? nullptr : ::GetTexture(name, false);
    // Cleared first, so that an empty name leaves the deck without either texture and no boards of
    // the earlier material stay behind.
    boardTexture = nullptr;
    if (texture) {
        Texture* boards = ::GetTexture(BoardTextureName(name), false);
        if (boards != nullptr) {
            boards->Touch();
        }
        // A missing file loads the default picture; the plain texture serves then.
        boardTexture = boards != nullptr && boards->IsOwnImage() ? boards : texture.Get();
    }
    // Nothing is built here; the next Update or an explicit Rebuild picks up the new material.
    needsRebuild = true;
}

Model* Deck::GetCapModel() {
    // This check guards the array index below as well as style 0: a document can hold any whole
    // number as its cap style.
    if (shape.capStyle < 1 || shape.capStyle > 3) {
        return nullptr;
    }
    Model* cap = ::GetModel(CapModels[shape.capStyle - 1]);
    if (cap != nullptr) {
        cap->UpdateTransforms();
    }
    return cap;
}

// ---- Building ----

std::vector<Object*> Deck::AttachedStairs() const {
    std::vector<Object*> found;
    // The list holds handles, which are resolved afresh on every call. The class test is what
    // allows the callers to cast the results to DeckStairs.
    for (Object* object : ResolveObjects(stairs)) {
        if (object->IsKindOf(ClassIds::DeckStairs)) {
            found.push_back(object);
        }
    }
    return found;
}

void Deck::Rebuild() {
    outline.SetSharpnessPercent(100.0f);
    // The outline is laid on the terrain on every pass, whether the deck is then built in full or
    // only followed through an edit.
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    // In an edit of a kind other than 0 the costly build is left out: the stairs follow, the
    // outline is put at deck height and the method returns with needsRebuild still set. EndEdit
    // marks the deck for the full build.
    if (IsEditing() && editMode != 0) {
        // While single points are being edited, the stairs are not placed from here.
        if (!IsPointMode()) {
            for (Object* object : AttachedStairs()) {
                static_cast<DeckStairs*>(object)->PlaceOnDeck();
            }
        }
        // Undoes the terrain drape above, so that during the edit the points lie at the deck's
        // top.
        outline.DropToTerrain(DrapeMode::None, deckTop, -1);
        return;
    }
    {
        // The wait cursor lasts to the end of this block, so it covers the update of the stairs
        // too.
        Platform::WaitCursor wait;
        BuildModel();
        // The deck counts as dirty while its stairs update and is cleared again at the end. The
        // stairs come after BuildModel, so they meet the finished deck.
        SetDirty();
        for (Object* object : AttachedStairs()) {
            object->Update();
            // Without this the next Deck::Update would find a dirty flight and rebuild the deck
            // again.
            object->ClearDirty();
        }
    }
    needsRebuild = false;
    ClearDirty();
}

void Deck::BuildModel() {
    // Fetched anew for each build, so a changed cap style takes effect here.
    capModel = GetCapModel();
    if (model) {
        BuildDeck(*model.Get(), capModel.Get(), outline, texture.Get(), boardTexture.Get(), shape, deckTop,
                  CollectStairsGaps());
    }
    // Remembers where the outline stood when the meshes were made. ApplyTransform needs it to move
    // the built model without building it again; a matrix with no inverse falls back to identity.
    buildInverse = outline.GetMatrix();
    if (!buildInverse.TryInvert()) {
        buildInverse = Matrix::Identity();
    }
}

// ---- Stairs ----

void Deck::AttachStairs(Object* object) {
    const Handle handle = HandleOf(object);
    // A flight already on the list is left alone, so it can't cut two gaps into the railing.
    if (object == nullptr || std::find(stairs.begin(), stairs.end(), handle) != stairs.end()) {
        return;
    }
    stairs.push_back(handle);
    // A new flight changes the railing's gaps, hence the rebuild. During an edit of either object
    // the mark is held back, so that attaching in mid-drag doesn't set off a build.
    if (!IsEditing() && !object->IsEditing()) {
        needsRebuild = true;
    }
}

void Deck::DetachStairs(Object* object) {
    const auto found = std::find(stairs.begin(), stairs.end(), HandleOf(object));
    // The null test may follow the search, since found isn't used until both tests have passed.
    if (object == nullptr || found == stairs.end()) {
        return;
    }
    stairs.erase(found);
    if (!IsEditing() && !object->IsEditing()) {
        needsRebuild = true;
    }
}

// Finds the deck edge nearest to the segment from start to end, returns that distance and fills
// the attachment. When no edge gives a result it returns FarValue and leaves the attachment as it
// was.
float Deck::PickEdge(const Vec3& start, const Vec3& end, WallAttachment& attachment) {
    const int32_t n = outline.GetPointCount();
    float best = FarValue;
    float bestSquared = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
        const Vec3 a = outline.GetPoint(j);
        const Vec3 b = outline.GetPoint((j + 1) % n);
        Vec3 onRay;
        Vec3 onEdge;
        float rayParam = 0.0f;
        float edgeParam = 0.0f;
        if (!ClosestPointsOfSegments(start, end, a, b, onRay, onEdge, rayParam, edgeParam)) {
            continue;
        }
        const float squared = onRay.DistanceSquared(onEdge);
        // Squared distances are compared and the root is taken just for a new best. FarValue marks
        // that nothing has been found yet; on a tie the earlier edge stays.
        if (best == FarValue || squared < bestSquared) {
            bestSquared = squared;
            best = std::sqrt(squared);
            attachment.parent = HandleOf(this);
            // The edge is kept by the id of its start point, not by its index, because inserting
            // or deleting points shifts indices. dist is the fraction along the edge, 0 at that
            // point and 1 at the next.
            attachment.id = outline.GetPointId(j);
            attachment.dist = edgeParam;
        }
    }
    return best;
}

// Turns an attachment back into a place in the world: the edge is looked up by point id and the
// flight is set at its fraction along it, at deck height. It returns false, with an identity
// matrix, when the point is gone or the edge has no length.
bool Deck::GetStairsTransform(Matrix& out, const WallAttachment& attachment) {
    out = Matrix::Identity();
    const int32_t i = outline.FindPointById(attachment.id);
    const int32_t n = outline.GetPointCount();
    if (i < 0 || n < 2) {
        return false;
    }
    std::vector<Vec3> points(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        points[size_t(k)] = outline.GetPoint(k);
    }
    // A deck may be drawn either way round, and the direction across an edge changes sides with
    // it. The half turn below makes up for this, so stairs face the same side of the deck in both
    // cases.
    const bool flip = PolygonNormal(points).y < 0.0f;
    Vec3 a = points[size_t(i)];
    Vec3 b = points[size_t((i + 1) % n)];
    a.y = deckTop;
    b.y = deckTop;
    // d runs from the end of the edge back to its start, and the frame below has its origin at b.
    // This is why the offset is counted from b.
    Vec3 d = a - b;
    if (d.Normalize() < Tolerance) {
        return false;
    }
    Vec3 across = d.Cross(Vec3(0, 1, 0));
    across.Normalize();
    out.OrientTowards(b, b + across, Vec3(0, 1, 0));
    Matrix place;
    if (flip) {
        place.RotateY(Pi);
    }
    // dist counts from a, the offset from b, hence 1 - dist. On an edge of 200 with dist 0.25 the
    // flight sits 150 from b, which is 50 from a.
    place.SetTranslation((b - a).Length() * (1.0f - attachment.dist), 0.0f, 0.0f);
    // place is applied first, within the edge's own frame, and the edge's frame then carries it
    // into the world.
    out = place * out;
    return true;
}

void Deck::RefreshStairs() {
    for (Object* object : AttachedStairs()) {
        // Gives each flight its own current transform again, so that its ApplyTransform runs
        // against the deck's changed points.
        object->ApplyTransform(object->GetTransform());
    }
}

void Deck::CollectAttached(std::vector<Object*>& list, int32_t mode) {
    // Mode -1 is the one that asks for stairs. The list may already hold objects: flights are
    // appended if they are in the scene, have a parent and aren't listed yet.
    if (mode != -1) {
        return;
    }
    SceneHost* host = GetSceneHost();
    for (Object* object : AttachedStairs()) {
        const bool inScene = host != nullptr && host->GetObjectList().Find(object) != -1;
        if (inScene && object->GetParent() != nullptr && std::find(list.begin(), list.end(), object) == list.end()) {
            list.push_back(object);
        }
    }
}

// ---- Object ----

void Deck::Render(RenderContext* context) {
    RenderOutlinedModel(context, *this, model.Get(), &outline, RenderContext::White);
}

void Deck::Update() {
    // The marks are left as they are during a walkthrough, so a pending rebuild is made at the
    // first update after it.
    if (Landscape::InWalkthrough()) {
        return;
    }
    for (Object* object : AttachedStairs()) {
        // A changed flight means a changed gap in the railing, so the deck is rebuilt, and Rebuild
        // then updates the flight.
        needsRebuild = needsRebuild || object->IsDirty();
    }
    needsRebuild = needsRebuild || IsTerrainChanged();
    if (needsRebuild) {
        Rebuild();
    }
}

void Deck::RayPick(RayQuery& query) { Landscape::PickModel(query, *this, model.Get(), false); }

BoundingBox Deck::GetBounds() { return model ? model->GetBounds() : BoundingBox(); }

void Deck::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void Deck::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

void Deck::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    // Kept for Rebuild, which chooses between the full build and the light one by it, and for
    // EndEdit.
    editMode = int32_t(kind);
}

void Deck::EndEdit() {
    Object::EndEdit();
    // An edit of kind 0 builds in full all along, so it leaves nothing to catch up on. The mode
    // must be tested before it is reset to -1.
    if (editMode != 0) {
        needsRebuild = true;
    }
    editMode = -1;
}

void Deck::ApplyTransform(const Matrix& matrix) {
    // When the outline does not take the matrix, the deck and its model stay as they are.
    if (!Landscape::SetOutlineTransform(outline, matrix, GetClassName())) {
        return;
    }
    needsRebuild = true;
    if (model) {
        // The built deck follows at once; the rebuild comes with the next update, or when a drag ends.
        model->GetRoot().SetMatrix(buildInverse * matrix);
    }
}

void Deck::InsertPointRecord(int32_t pointIndex, const OutlinePointRecord& record, bool notify) {
    Object::InsertPointRecord(pointIndex, record, notify);
    // The stairs are refreshed after the base call because they find their edge in the outline as
    // it is now; the same order holds in the other two point methods.
    RefreshStairs();
}

int32_t Deck::InsertPointAt(const Vec3& position, int32_t segmentValue) {
    const int32_t index = Object::InsertPointAt(position, segmentValue);
    RefreshStairs();
    return index;
}

bool Deck::DeletePoint(int32_t pointIndex, bool notify) {
    // Once a flight's start point is deleted its id is no longer found, and GetStairsTransform
    // returns false for it.
    const bool deleted = Object::DeletePoint(pointIndex, notify);
    RefreshStairs();
    return deleted;
}

// ---- Keys and rows ----

namespace {

std::string CapStyleChoice() {
    // The title comes first, then the names in the order of the stored values: None is 0, and the
    // rest follow CapModels.
    return TableText(StringId::CapStyle, "Cap style") + "," +
           TableText(StringId::CapStyleNames, "None, Flat Top, Ball Top, Pyramid ");
}

// A number of the deck's shape, held to its range; a text that is not a number keeps the deck's value.
template <auto Shape, float DeckShape::*Field, float (*Hold)(float, float)> PropertyAccess<Deck> ShapeNumber() {
    // Field and Hold are template arguments, so the lambdas capture nothing and work on whichever
    // deck is passed in. The setter hands the current value to Hold as its fallback.
    return {[](Deck& deck) -> PropertyValue { return (deck.*Shape).*Field; },
            [](Deck& deck, const PropertyValue& value) {
                (deck.*Shape).*Field = Hold(PropertyDetail::AsFloat(value), (deck.*Shape).*Field);
            }};
}

} // namespace

// A missing number reads as 0 and one that is not finite as a new deck's value; both are then held to
// their ranges.
const PropertyTable<Deck>& Deck::GetPropertyTable() {
    using namespace PropertyFlags;
    // The table below is static and built once for all decks, so this too must take its deck as an
    // argument.
    const auto rebuild = [](Deck& deck) { deck.OnOutlineChanged(); };
    constexpr auto shapeOf = &Deck::shape;
    static const PropertyTable<Deck> s_table{
        Property<Deck>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<Deck>(PropTexture)
            .Key("Texture")
            .Row(ArtRow(PropType::PropTexture, "Material", TextureFolder))
            .AddValue(std::string(DefaultTexture))
            .Access({[](Deck& deck) -> PropertyValue { return deck.GetTextureName(); },
                     [](Deck& deck, const PropertyValue& value) { deck.SetTexture(std::get<std::string>(value)); }})
            .Flags(MissingIsAddValue),
        Property<Deck>(PropElevation)
            .Key("Elevation")
            .Row(NumberRow(UnitKind::Length, 0, MinElevation, MaxElevation, "Elevation", 10.0f, 360.0f))
            .AddValue(10.0f)
            .NonFiniteReadsAs(DeckShape().elevation)
            .Access(ShapeNumber<shapeOf, &DeckShape::elevation, DeckElevation>())
            .Changed(rebuild),
        Property<Deck>(PropFrameHeight)
            .Key("FrameHeight")
            .AddValue(9.5f)
            .NonFiniteReadsAs(DeckShape().frameHeight)
            .Access(ShapeNumber<shapeOf, &DeckShape::frameHeight, DeckLength>())
            .Changed(rebuild)
            .Flags(NotOnPanel | NotInAddTable),
        Property<Deck>(PropBoardDir)
            .Key("BoardDir")
            .Row(NumberRow(UnitKind::Angle, 0, 0.0f, 359.0f, "Board direction"))
            .AddValue(0.0f)
            .NonFiniteReadsAs(DeckShape().boardDir)
            .Access(ShapeNumber<shapeOf, &DeckShape::boardDir, DeckDirection>())
            .Changed(rebuild),
        Property<Deck>(PropRailHeight)
            .Key("RailHeight")
            .AddValue(36.0f)
            .NonFiniteReadsAs(DeckShape().railHeight)
            .Access(ShapeNumber<shapeOf, &DeckShape::railHeight, DeckLength>())
            .Changed(rebuild)
            .Flags(NotOnPanel | NotInAddTable),
        Property<Deck>(PropRailSpacing)
            .Key("RailSpacing")
            .AddValue(4.0f)
            .NonFiniteReadsAs(DeckShape().railSpacing)
            .Access(ShapeNumber<shapeOf, &DeckShape::railSpacing, DeckLength>())
            .Changed(rebuild)
            .Flags(NotOnPanel | NotInAddTable),
        Property<Deck>(PropCapStyle)
            .Key("CapStyle")
            .Row(PlainRow(PropType::PropChoice, CapStyleChoice))
            .AddValue(1)
            .Access(
                {[](Deck& deck) -> PropertyValue { return deck.shape.capStyle; },
                 [](Deck& deck, const PropertyValue& value) { deck.shape.capStyle = PropertyDetail::AsInt(value); }})
            .Changed(rebuild),
        Property<Deck>(PropEditPoints).Row(PlainRow(PropType::PropToggle, "Edit points")),
        FlagChannelProperty<Deck, &Deck::OnOutlineChanged>(PropRailing, "Railing", 1),
        Property<Deck>().Keys([](Deck& deck, Persist& writer) { deck.outline.Save(writer); },
                              [](Deck& deck, Persist& reader) {
                                  if (!deck.outline.Load(reader)) {
                                      App::Get().Log("Deck::Load: the outline was refused; the deck keeps no points");
                                  }
                              }),
    };
    return s_table;
}

PropertyObject::PanelTitle Deck::GetTitle() { return {PropTitle, TableText(StringId::DeckName, Label)}; }

void Deck::OnLoaded() {
    if (outline.GetChannelCount() == 0) {
        // An outline without its railing flags has no railings.
        outline.ResetChannels(1, outline.GetPointCount());
    }
    // Sets the same range as Create but passes no flags, as these come with the outline or from
    // the reset above. The rebuild has to wait for this, since the railings depend on the channel.
    outline.SetChannelInfo(0, 0.0f, 1.0f, nullptr, true);
    Rebuild();
}

int32_t Deck::GetRailingState() const { return GetOutlineChannelCheck(const_cast<Deck*>(this)); }

std::vector<DeckStairsGap> Deck::CollectStairsGaps() const {
    // One gap per attached flight: the edge's start point id, the fraction along the edge and the
    // flight's width. A flight without an attachment has no place on an edge and opens no gap.
    std::vector<DeckStairsGap> gaps;
    for (Object* object : AttachedStairs()) {
        const auto* flight = static_cast<const DeckStairs*>(object);
        if (const WallAttachment* at = flight->GetAttachment()) {
            gaps.push_back({at->id, at->dist, flight->GetShape().width});
        }
    }
    return gaps;
}
