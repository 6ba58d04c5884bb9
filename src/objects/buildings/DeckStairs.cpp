// Deck stairs: the object, its keys and rows, and its attachment to a deck's edge.
#include "objects/buildings/DeckStairs.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/ModelLighting.h"
#include "document/PropertyTable.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"
#include "document/SceneQueries.h"
#include "geometry/Constants.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/HardscapeLocal.h"
#include "platform/ResourceIds.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

using namespace Hardscape;

namespace {

// Keeps stairs standing on a deck's edge and builds their steps from a width, rise, run and
// height. The attachment holds the deck's handle and the id of the edge's start point; the deck
// turns it into a transform for the model's root, and keeps the stairs in its own list in return.
// A placement from a tool, a drag or a document ends in such a record, after which Rebuild places
// the root and makes the geometry. Update follows the deck: a dirty deck makes the stairs rebuild,
// and a deck that no longer resolves makes them delete themselves from the scene.
ClassInfoOf<DeckStairs> s_stairsClass;

} // namespace

DeckStairs::DeckStairs(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    char name[32];
    std::snprintf(name, sizeof(name), "DeckStairs%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

// The deck's list must lose these stairs while the deck can still be resolved, so that it closes
// the railing gap. At shutdown the deck is left alone.
DeckStairs::~DeckStairs() {
    if (!App::Get().IsShuttingDown()) {
        Detach();
    }
    model.Release();
}

ClassInfo& DeckStairs::GetClassInfo() { return s_stairsClass; }

// The copy carries the three switches over unchanged; the four numbers are held to their ranges,
// with the fallback's number for one that cannot be used. Callers pass the current shape as
// fallback, so a bad input leaves that value as it was.
StairsShape DeckStairs::BoundShape(const StairsShape& wanted, const StairsShape& fallback) {
    StairsShape held = wanted;
    held.width = ClampRead(wanted.width, fallback.width, MinWidth, MaxWidth);
    held.rise = ClampRead(wanted.rise, fallback.rise, MinStep, MaxStep);
    held.run = ClampRead(wanted.run, fallback.run, MinStep, MaxStep);
    held.height = ClampRead(wanted.height, fallback.height, MinHeight, MaxHeight);
    return held;
}

// ---- The deck ----

Deck* DeckStairs::GetDeck() const {
    // The handle is resolved again on every call, and the kind is checked before the cast, so a
    // deck that is gone or a handle to another object gives null and no stale pointer is kept.
    Object* object = ResolveObjectHandle(attachment.parent);
    return object != nullptr && object->IsKindOf(ClassIds::Deck) ? static_cast<Deck*>(object) : nullptr;
}

Object* DeckStairs::GetParent() const { return GetDeck(); }

bool DeckStairs::IsInScene() const {
    SceneHost* host = GetSceneHost();
    return host != nullptr && host->GetObjectList().Find(this) != -1;
}

// Probes each candidate deck with an upright segment 1 long from the point: (10, 20, 30) is tried
// as (10, 20, 30) to (10, 21, 30). The strict comparison keeps the first of two equally near
// decks. When none has an edge, the attachment stays as it is.
void DeckStairs::AttachToNearestDeck(const Vec3& point, const Persist* reader) {
    float best = FarValue;
    WallAttachment nearest;
    for (Object* object : ObjectsOfKindToAttachTo(ClassIds::Deck, reader)) {
        WallAttachment record;
        const float distance = static_cast<Deck*>(object)->PickEdge(point, point + Vec3(0, 1, 0), record);
        if (distance < best) {
            best = distance;
            nearest = record;
        }
    }
    if (best < FarValue) {
        AttachTo(nearest);
    }
}

// The record must not be a reference to this object's own attachment: Detach clears that before
// the record is copied.
void DeckStairs::AttachTo(const WallAttachment& record) {
    Object* object = ResolveObjectHandle(record.parent);
    if (object == nullptr || !object->IsKindOf(ClassIds::Deck)) {
        return;
    }
    auto* deck = static_cast<Deck*>(object);
    Matrix transform;
    // Asked before Detach, so a record whose edge cannot be used leaves the stairs on the deck
    // they had.
    if (!deck->GetStairsTransform(transform, record)) {
        return;
    }
    const Deck* before = GetDeck();
    Detach();
    attachment = record;
    if (model) {
        model->Touch();
        model->GetRoot().SetMatrix(transform);
    }
    deck->AttachStairs(this);
    // On the same deck only the matrix changes here; AttachStairs marks that deck for a rebuild
    // outside an edit, and Update then renews the steps. A new deck needs them built at once.
    if (deck != before) {
        Rebuild();
    }
}

void DeckStairs::Detach() {
    if (Deck* deck = GetDeck()) {
        deck->DetachStairs(this);
    }
    attachment.parent = NullHandle;
    attachment.id = 0;
}

// On failure the root keeps its matrix, and the caller decides what becomes of the stairs.
bool DeckStairs::PlaceOnDeck() {
    Deck* deck = GetDeck();
    Matrix transform;
    if (deck == nullptr || !model || !deck->GetStairsTransform(transform, attachment)) {
        return false;
    }
    model->Touch();
    model->GetRoot().SetMatrix(transform);
    return true;
}

// Without a deck nothing is built, and the model keeps its last geometry.
void DeckStairs::Rebuild() {
    Deck* deck = GetDeck();
    if (deck == nullptr || !model) {
        return;
    }
    // PlaceOnDeck does the placing as a side effect of the test. HasPointId then tells its two
    // failures on a deck apart: a start point that is gone, or an edge of no length.
    if (!PlaceOnDeck() && !deck->HasPointId(attachment.id)) {
        // The edge's start point is gone: the stairs go with it. On an edge of no length they keep their
        // place.
        model->GetRoot().SetMatrix(Matrix::Identity());
        if (IsInScene()) {
            if (SceneHost* host = GetSceneHost()) {
                host->DeleteObject(this);
            }
        }
    }
    // The height actually built replaces the stored one, so the height row and the saved key agree
    // with the model.
    shape.height = BuildStairs(*deck, *model.Get(), shape);
    // During an edit the mark is held back; EndEdit sets it once for the whole edit.
    if (!IsEditing()) {
        SetDirty();
    }
}

void DeckStairs::SetParams(const Vec3& position, float width, float rise, float run, bool autoHeight, float height,
                           bool leftRailing, bool rightRailing) {
    (void)position;
    // The braces fill the fields by position, so this order has to follow the declaration of
    // StairsShape. Before the stairs have a deck, Rebuild returns early and the numbers wait in
    // the shape until AttachTo builds them.
    StairsShape wanted{width, rise, run, autoHeight, height, leftRailing, rightRailing};
    shape = BoundShape(wanted, shape);
    Rebuild();
}

// ---- Object ----

void DeckStairs::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    // During a drag, unselected stairs are reduced to their bounding box.
    if (IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    model->Draw(*context);
    if (ShowsSelection(*this)) {
        model->Submit(*context, RenderContext::White);
    }
}

void DeckStairs::Update() {
    if (Landscape::InWalkthrough()) {
        return;
    }
    if (Deck* deck = GetDeck()) {
        if (deck->IsDirty()) {
            Rebuild();
        }
        return;
    }
    // No deck resolves here. Stairs outside the scene are left alone, since they may still be
    // waiting for OnAdded. The host needs no null check because IsInScene has already found one.
    if (IsInScene()) {
        App::Get().Log("Deleting orphaned deck stairs");
        GetSceneHost()->DeleteObject(this);
    }
}

void DeckStairs::RayPick(RayQuery& query) { Landscape::PickModel(query, *this, model.Get(), IsSelected()); }

bool DeckStairs::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

BoundingBox DeckStairs::GetBounds() { return model ? model->GetBounds() : BoundingBox(); }

void DeckStairs::OnAdded() {
    // AttachTo detaches first, which clears the attachment, so it has to work from a copy.
    const WallAttachment copy = attachment;
    AttachTo(copy);
}

// Unlike Detach, this keeps the attachment, so that OnAdded can put the stairs back on the same
// edge.
void DeckStairs::OnRemoved() {
    if (Deck* deck = GetDeck()) {
        deck->DetachStairs(this);
    }
}

void DeckStairs::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void DeckStairs::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

void DeckStairs::EndEdit() {
    Object::EndEdit();
    SetDirty();
}

Matrix DeckStairs::GetTransform() {
    if (!model) {
        return Matrix::Identity();
    }
    model->Touch();
    return model->GetRoot().GetMatrix();
}

void DeckStairs::ApplyTransform(const Matrix& matrix) {
    Matrix placed = matrix;
    // Just the position of the matrix counts on a deck: its rotation gives way to that of the
    // nearest edge. The search stays on the stairs' own deck, so a drag slides them round its
    // outline but never onto another deck. Without a deck or an edge the matrix is taken as it is.
    if (Deck* deck = GetDeck()) {
        const Vec3 p = matrix.GetTranslation();
        WallAttachment record;
        if (deck->PickEdge(p, p + Vec3(0, 1, 0), record) < FarValue) {
            attachment = record;
            deck->GetStairsTransform(placed, attachment);
            if (!IsEditing()) {
                SetDirty();
            }
        }
    }
    if (model) {
        model->Touch();
        model->GetRoot().SetMatrix(placed);
    }
}

// Runs after the matrix and the shape are read, since the search starts from the matrix and the
// build uses the shape. A saved handle that resolves to a deck is used directly; otherwise the
// nearest deck is taken. If there is none, the parent stays null and Update deletes the stairs
// once they are in the scene.
void DeckStairs::OnAttachmentRead(const Persist& reader) {
    if (Deck* deck = GetDeck()) {
        deck->AttachStairs(this);
    } else {
        attachment.parent = NullHandle;
        AttachToNearestDeck(GetTransform().GetTranslation(), &reader);
    }
    Rebuild();
}

// ---- Keys and rows ----

namespace {

// A value of the stairs' shape: every value of the shape is held to its range after a change, and a
// number that is not finite keeps the value the stairs had.
template <auto Shape, auto Field> PropertyAccess<DeckStairs> ShapeValue() {
    using Value = typename PropertyDetail::MemberOf<decltype(Field)>::Type;
    return {[](DeckStairs& stairs) -> PropertyValue { return PropertyDetail::StoredAs<Value>((stairs.*Shape).*Field); },
            [](DeckStairs& stairs, const PropertyValue& value) {
                // The change goes into a copy of the whole shape, so that the old shape is still
                // there as the fallback. For a switch, 0 and negative numbers mean off.
                StairsShape wanted = stairs.*Shape;
                if constexpr (std::is_same_v<Value, bool>) {
                    wanted.*Field = PropertyDetail::AsInt(value) > 0;
                } else {
                    wanted.*Field = PropertyDetail::AsFloat(value);
                }
                stairs.*Shape = DeckStairs::BoundShape(wanted, stairs.*Shape);
            }};
}

} // namespace

// The placement and the deck's edge frame these keys; a missing number reads as 0, held to its range.
const PropertyTable<DeckStairs>& DeckStairs::GetPropertyTable() {
    const auto rebuild = [](DeckStairs& stairs) { stairs.Rebuild(); };
    constexpr auto shapeOf = &DeckStairs::shape;
    // The order of the entries matters on reading: the first resets the shape to its defaults, the
    // rows fill it, and the last resolves the attachment and builds. A key read before the first
    // entry would be lost.
    static const PropertyTable<DeckStairs> s_table{
        Property<DeckStairs>().Keys(
            [](DeckStairs& stairs, Persist& writer) { writer.WriteMatrix("Xform", stairs.GetTransform()); },
            [](DeckStairs& stairs, Persist& reader) {
                Matrix xform;
                // Without the key the stairs stand at the origin, so a search for the nearest deck
                // then probes from (0, 0, 0) to (0, 1, 0).
                reader.ReadMatrix("Xform", xform, Matrix::Identity());
                if (stairs.model) {
                    stairs.model->Touch();
                    stairs.model->GetRoot().SetMatrix(xform);
                }
                // Within the rows' ranges: a missing rise is no rise of 0 that
                // every step would divide by.
                stairs.shape = StairsShape();
            }),
        Property<DeckStairs>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<DeckStairs>(PropWidth)
            .Key("Width")
            .Row(NumberRow(UnitKind::Length, 0, MinWidth, MaxWidth, "Total width", 12.0f, 240.0f))
            .AddValue(36.0f)
            .Access(ShapeValue<shapeOf, &StairsShape::width>())
            .Changed(rebuild),
        Property<DeckStairs>(PropRise)
            .Key("Rise")
            .Row(NumberRow(UnitKind::Length, 2, MinStep, MaxStep, "Max rise"))
            .AddValue(7.0f)
            .Access(ShapeValue<shapeOf, &StairsShape::rise>())
            .Changed(rebuild),
        Property<DeckStairs>(PropRun)
            .Key("Run")
            .Row(NumberRow(UnitKind::Length, 2, MinStep, MaxStep, "Tread run"))
            .AddValue(7.0f)
            .Access(ShapeValue<shapeOf, &StairsShape::run>())
            .Changed(rebuild),
        Property<DeckStairs>(PropAutoHeight)
            .Key("AutoHeight")
            .Row(PlainRow(PropType::PropCheckbox, "Auto-calculate height"))
            .AddValue(1)
            .Access(ShapeValue<shapeOf, &StairsShape::autoHeight>())
            .Changed(rebuild),
        Property<DeckStairs>(PropHeight)
            .Key("Height")
            .Row(NumberRow(UnitKind::Length, 0, MinHeight, MaxHeight, "Total height", MinHeight, 360.0f))
            .AddValue(36.0f)
            .Access(ShapeValue<shapeOf, &StairsShape::height>())
            .Changed(rebuild),
        Property<DeckStairs>(PropLeftRailing)
            .Key("LeftRailing")
            .Row(PlainRow(PropType::PropCheckbox, "Left railing"))
            .AddValue(1)
            .Access(ShapeValue<shapeOf, &StairsShape::leftRailing>())
            .Changed(rebuild),
        Property<DeckStairs>(PropRightRailing)
            .Key("RightRailing")
            .Row(PlainRow(PropType::PropCheckbox, "Right railing"))
            .AddValue(1)
            .Access(ShapeValue<shapeOf, &StairsShape::rightRailing>())
            .Changed(rebuild),
        Property<DeckStairs>().Keys(
            [](DeckStairs& stairs, Persist& writer) { WriteWallAttachment(stairs.attachment, writer); },
            [](DeckStairs& stairs, Persist& reader) {
                ReadWallAttachment(stairs.attachment, reader);
                stairs.OnAttachmentRead(reader);
            }),
    };
    return s_table;
}

PropertyObject::PanelTitle DeckStairs::GetTitle() { return {PropTitle, TableText(StringId::DeckStairsName, Label)}; }
