// Deck stairs: the object, its keys and rows, and its attachment to a deck's edge.
#include "objects/buildings/DeckStairs.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/DefaultPropTables.h"
#include "document/ModelLighting.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"
#include "document/SceneQueries.h"
#include "geometry/Constants.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/HardscapeLocal.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"

#include <cmath>
#include <cstdio>

using namespace Hardscape;

namespace {

ClassInfoOf<DeckStairs> s_stairsClass;

constexpr int StairsName = 1632;

} // namespace

DeckStairs::DeckStairs(int32_t index, uint32_t magic) : Object(index, magic) {
    char name[32];
    std::snprintf(name, sizeof(name), "DeckStairs%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

DeckStairs::~DeckStairs() {
    if (!App::Get().IsShuttingDown()) {
        Detach();
    }
    model.Release();
}

ClassInfo& DeckStairs::GetClassInfo() { return s_stairsClass; }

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
    Object* object = ResolveObjectHandle(attachment.parent);
    return object != nullptr && object->IsKindOf(ClassIds::Deck) ? static_cast<Deck*>(object) : nullptr;
}

Object* DeckStairs::GetParent() const { return GetDeck(); }

bool DeckStairs::IsInScene() const {
    SceneHost* host = GetSceneHost();
    return host != nullptr && host->GetObjectList().Find(this) != -1;
}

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

void DeckStairs::AttachTo(const WallAttachment& record) {
    Object* object = ResolveObjectHandle(record.parent);
    if (object == nullptr || !object->IsKindOf(ClassIds::Deck)) {
        return;
    }
    auto* deck = static_cast<Deck*>(object);
    Matrix transform;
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

void DeckStairs::Rebuild() {
    Deck* deck = GetDeck();
    if (deck == nullptr || !model) {
        return;
    }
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
    shape.height = BuildStairs(*deck, *model.Get(), shape);
    if (!IsEditing()) {
        SetDirty();
    }
}

void DeckStairs::SetParams(const Vec3& position, float width, float rise, float run, bool autoHeight, float height,
                           bool leftRailing, bool rightRailing) {
    (void)position;
    StairsShape wanted{width, rise, run, autoHeight, height, leftRailing, rightRailing};
    shape = BoundShape(wanted, shape);
    Rebuild();
}

// ---- Object ----

void DeckStairs::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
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
    if (IsInScene()) {
        App::Get().Log("Deleting orphaned deck stairs");
        GetSceneHost()->DeleteObject(this);
    }
}

void DeckStairs::RayPick(RayQuery& query) { Landscape::PickModel(query, *this, model.Get(), IsSelected()); }

bool DeckStairs::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

BoundingBox DeckStairs::GetBounds() { return model ? model->GetBounds() : BoundingBox(); }

void DeckStairs::OnAdded() {
    const WallAttachment copy = attachment;
    AttachTo(copy);
}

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

void DeckStairs::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteMatrix("Xform", GetTransform());
    writer->WriteFloat("Width", shape.width);
    writer->WriteFloat("Rise", shape.rise);
    writer->WriteFloat("Run", shape.run);
    writer->WriteBool("AutoHeight", shape.autoHeight);
    writer->WriteFloat("Height", shape.height);
    writer->WriteBool("LeftRailing", shape.leftRailing);
    writer->WriteBool("RightRailing", shape.rightRailing);
    WriteWallAttachment(attachment, *writer);
}

void DeckStairs::Load(Persist* reader) {
    Object::Load(reader);
    Matrix xform;
    StairsShape read;
    reader->ReadMatrix("Xform", xform, Matrix::Identity());
    reader->ReadFloat("Width", read.width, 0.0f);
    reader->ReadFloat("Rise", read.rise, 0.0f);
    reader->ReadFloat("Run", read.run, 0.0f);
    reader->ReadBool("AutoHeight", read.autoHeight, false);
    reader->ReadFloat("Height", read.height, 0.0f);
    reader->ReadBool("LeftRailing", read.leftRailing, false);
    reader->ReadBool("RightRailing", read.rightRailing, false);
    // Within the rows' ranges: a missing rise is no rise of 0 that every step would divide by.
    shape = BoundShape(read, StairsShape());
    ReadWallAttachment(attachment, *reader);
    if (model) {
        model->Touch();
        model->GetRoot().SetMatrix(xform);
    }
    if (Deck* deck = GetDeck()) {
        deck->AttachStairs(this);
        Rebuild();
    } else {
        attachment.parent = NullHandle;
        AttachToNearestDeck(xform.GetTranslation(), reader);
        Rebuild();
    }
}

void DeckStairs::SetProp(int32_t id, const char* text, const Blob* blob) {
    (void)blob;
    const std::string value = text != nullptr ? text : "";
    StairsShape wanted = shape;
    switch (id) {
    case PropWidth:
        wanted.width = ParseFloat(value);
        break;
    case PropRise:
        wanted.rise = ParseFloat(value);
        break;
    case PropRun:
        wanted.run = ParseFloat(value);
        break;
    case PropHeight:
        wanted.height = ParseFloat(value);
        break;
    case PropAutoHeight:
        wanted.autoHeight = ParseInt(value) > 0;
        break;
    case PropLeftRailing:
        wanted.leftRailing = ParseInt(value) > 0;
        break;
    case PropRightRailing:
        wanted.rightRailing = ParseInt(value) > 0;
        break;
    default:
        return;
    }
    shape = BoundShape(wanted, shape);
    Rebuild();
}

void DeckStairs::GetPropText(int32_t id, std::string& text, Blob* blob) {
    (void)blob;
    switch (id) {
    case PropWidth:
        text = FormatFloat(shape.width);
        break;
    case PropRise:
        text = FormatFloat(shape.rise);
        break;
    case PropRun:
        text = FormatFloat(shape.run);
        break;
    case PropHeight:
        text = FormatFloat(shape.height);
        break;
    case PropAutoHeight:
        text = FormatInt(shape.autoHeight ? 1 : 0);
        break;
    case PropLeftRailing:
        text = FormatInt(shape.leftRailing ? 1 : 0);
        break;
    case PropRightRailing:
        text = FormatInt(shape.rightRailing ? 1 : 0);
        break;
    default:
        break;
    }
}

namespace {

void AppendStairsRows(Props& list, const StairsShape& s) {
    list.Add(Prop(DeckStairs::PropOptions, "Options", PropType::PropGroup));
    list.Add(MakeFloatProp(DeckStairs::PropWidth, UnitKind::Length, s.width, 0, DeckStairs::MinWidth,
                           DeckStairs::MaxWidth, "Total width", 12.0f, 240.0f));
    list.Add(MakeFloatProp(DeckStairs::PropRise, UnitKind::Length, s.rise, 2, DeckStairs::MinStep, DeckStairs::MaxStep,
                           "Max rise"));
    list.Add(MakeFloatProp(DeckStairs::PropRun, UnitKind::Length, s.run, 2, DeckStairs::MinStep, DeckStairs::MaxStep,
                           "Tread run"));
    list.Add(MakeChoiceProp(DeckStairs::PropAutoHeight, s.autoHeight ? 1 : 0, "Auto-calculate height",
                            PropType::PropCheckbox));
    list.Add(MakeFloatProp(DeckStairs::PropHeight, UnitKind::Length, s.height, 0, DeckStairs::MinHeight,
                           DeckStairs::MaxHeight, "Total height", DeckStairs::MinHeight, 360.0f));
    list.Add(
        MakeChoiceProp(DeckStairs::PropLeftRailing, s.leftRailing ? 1 : 0, "Left railing", PropType::PropCheckbox));
    list.Add(
        MakeChoiceProp(DeckStairs::PropRightRailing, s.rightRailing ? 1 : 0, "Right railing", PropType::PropCheckbox));
}

} // namespace

void DeckStairs::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(PropTitle, Landscape::EditTitle(TableText(StairsName, Label).c_str()), PropType::PropTitle));
    }
    AppendStairsRows(list, shape);
}

Props& DeckStairs::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void DeckStairs::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!Landscape::BeginAddTable(table, TableText(StairsName, Label).c_str())) {
        return;
    }
    AppendStairsRows(table, StairsShape{36, 7, 7, true, 36, true, true});
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
