// The ghost of a click-placed object and the set-up of each kind of placed object from its defaults.
#include "edittools/PlaceTools.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Object.h"
#include "document/Props.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/View.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/Picture.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/Text.h"
#include "objects/landscape/Tree.h"
#include "objects/landscape/TreeEditor.h"

namespace {

constexpr int32_t PlaceCursor = 13;

// The rows every placed model's default table shares.
constexpr int32_t ModelRow = Accessory::PropModel;
// Of these shared rows the plain accessory reads all three; the tree, plant, rock and light tools
// read the model and the elevation but not this one.
constexpr int32_t AlignRow = Accessory::PropAlignToTerrain;
constexpr int32_t ElevationRow = Accessory::PropElevation;

// A colour row, or "none" (all bits set) when the table has no such row.
uint32_t ColorOf(const Props& table, int32_t row) { return static_cast<uint32_t>(table.GetInt(row, -1)); }

// Casts the ghost to the class a tool expects. A null ghost gives null silently; a ghost of
// another class is logged and gives null too, so the PlaceGhost methods skip their set-up instead
// of writing through a wrong type.
template <class T> T* As(Object* ghost) {
    T* typed = dynamic_cast<T*>(ghost);
    if (ghost != nullptr && typed == nullptr) {
        App::Get().Log("PlaceGhost: the ghost of class %s is no %s", ghost->GetClassName(), T::ClassName);
    }
    return typed;
}

} // namespace

// ---- PlaceTool ----

PlaceTool::~PlaceTool() {
    // A ghost still held here was not committed, and the tool owns it, so it must be destroyed
    // with the tool. A placed object is out of reach, since OnLButtonDown clears Ghost before
    // handing it over. During shutdown the ghost is left alone.
    if (Ghost != nullptr && !App::Get().IsShuttingDown()) {
        App::Get().DestroyControl(Ghost);
    }
    Ghost = nullptr;
}

// Returns the new object with an edit already open. Whoever finishes it has to close that edit:
// Track does so around the first set-up, and OnLButtonDown does when it commits.
Object* PlaceTool::CreateGhost() {
    Object* ghost = CreateObject();
    if (ghost != nullptr) {
        ghost->BeginEdit(EditKind::Create);
    }
    return ghost;
}

void PlaceTool::Track() {
    Vec3 ground;
    if (!PickGround(MousePos, ground)) {
        if (Ghost != nullptr) {
            // Off the ground the ghost is deleted, not hidden. The next hit therefore goes through
            // the whole creation below and reads the defaults afresh.
            App::Get().DeleteControl(Ghost);
            Ghost = nullptr;
        }
        return;
    }
    // A ghost that already exists still has its edit open from the first set-up, so it is placed
    // without closing that edit.
    if (Ghost != nullptr) {
        PlaceGhost(ground);
        return;
    }
    // Stored in the member before PlaceGhost runs, because the overrides take the ghost from there
    // and not from an argument.
    Ghost = CreateGhost();
    if (Ghost == nullptr) {
        return;
    }
    // The first set-up runs in full; while the ghost follows the mouse it stays in editing, so later
    // placements do not rebuild it.
    Ghost->EndEdit();
    PlaceGhost(ground);
    // Opens the edit again, so that later moves stay cheap and the EndEdit at commit has an edit
    // to close.
    Ghost->BeginEdit(EditKind::Create);
}

bool PlaceTool::OnMouseMove(const CursorPoint* point) {
    if (Tool::OnMouseMove(point)) {
        return true;
    }
    // Track is virtual, so the mounting tools share this handler and bring only their own way of
    // following the mouse. It works from MousePos, not from the point passed in.
    Track();
    RequestRedraw();
    return true;
}

// Commits the ghost on a left press. A press that belongs to the camera is passed over first, so
// moving the view places nothing.
bool PlaceTool::OnLButtonDown(const CursorPoint* point) {
    if (IsCameraLeftPress(point)) {
        return true;
    }
    // Tracks once more, so that a press with no move before it still finds a ghost under the
    // mouse, and a press off the ground finds none and places nothing.
    Track();
    if (Ghost != nullptr) {
        Object* placed = Ghost;
        // Ownership leaves the tool here. With Ghost null the destructor cannot destroy the placed
        // object, and the next Track makes a new ghost for the next click.
        Ghost = nullptr;
        placed->EndEdit();
        FinishObject(placed, GetCommandId());
    }
    return true;
}

void PlaceTool::Render(RenderContext* context) {
    if (Ghost != nullptr) {
        Ghost->Render(context);
    }
}

// ---- MountTool ----

MountTool::MountTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor,
                     Props& defaults, int32_t parentClass)
    : PlaceTool(index, magic, objectClass, command, cursor, defaults), parentClassId(parentClass) {}

// Casts a ray through MousePos that accepts just objects of the parent class, so other objects in
// front of a parent do not block it. The point is left unchanged when there is no view, no scene
// or no hit.
bool MountTool::PickParent(Vec3& point) const {
    View* view = View::Get();
    Scene* scene = Scene::Get();
    if (view == nullptr || scene == nullptr) {
        return false;
    }
    Vec3 nearPoint;
    Vec3 farPoint;
    view->GetPickRay(Vec2(float(MousePos.x), float(MousePos.y)), nearPoint, farPoint);
    const int32_t parent = parentClassId;
    RayQuery query(nearPoint, farPoint, RayQueryFlags::Objects,
                   [parent](RayQuery&, Object* object) { return object->IsKindOf(parent); });
    scene->RayPick(query);
    if (!query.HasHit()) {
        return false;
    }
    // Snapping comes after the hit, so the returned point may lie a little off the parent's
    // surface. Mount copes with that by looking for the parent nearest the point.
    point = query.hitPoint;
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->gridSnap) {
        point = SnapToGrid(point, settings->gridSize);
    }
    return true;
}

// The ghost is set up afresh off any parent on every move, so that one that left the parent under the mouse
// is neither drawn nor committed, and one that comes back takes the current defaults.
void MountTool::Track() {
    // Unlike PlaceTool::Track, this keeps one ghost for as long as nothing is committed. Away from
    // a parent it stays alive but unmounted, and Render and OnLButtonDown pass over it.
    if (Ghost == nullptr) {
        Ghost = CreateGhost();
        if (Ghost == nullptr) {
            return;
        }
    }
    // The order matters: the old parent is let go first, then the defaults are applied at the
    // origin, and the mounting comes last so that the set-up cannot overwrite the mounted
    // position.
    Unmount();
    PlaceGhost(Vec3());
    Vec3 point;
    if (PickParent(point)) {
        Mount(point);
    }
}

void MountTool::Render(RenderContext* context) {
    if (Ghost != nullptr && IsMounted()) {
        Ghost->Render(context);
    }
}

// Works like the press of PlaceTool but also asks for a mounted ghost. A click beside every parent
// leaves the ghost with the tool, ready for the next move.
bool MountTool::OnLButtonDown(const CursorPoint* point) {
    if (IsCameraLeftPress(point)) {
        return true;
    }
    Track();
    if (Ghost != nullptr && IsMounted()) {
        Object* placed = Ghost;
        Ghost = nullptr;
        placed->EndEdit();
        FinishObject(placed, GetCommandId());
    }
    return true;
}

// ---- The placed models ----

AddAccessoryTool::AddAccessoryTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::Accessory, CommandIds::AddAccessory, Accessory::GetDefaultProps()) {}

// Lets the tree, plant, rock and light tools share the cursor and the base while passing their own
// class, command and default table.
AddAccessoryTool::AddAccessoryTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, Props& defaults)
    : PlaceTool(index, magic, objectClass, command, PlaceCursor, defaults) {}

// The record is built on the first call and shared by every later one, so its address stays the
// same for the whole run.
ClassInfo& AddAccessoryTool::GetClassInfo() {
    static ClassInfoOf<AddAccessoryTool> s_info;
    return s_info;
}

// Reads the table on every call and keeps no copy, so a default changed between two moves shows at
// the next move. A missing row falls back to an empty model, no elevation and no alignment.
void AddAccessoryTool::PlaceGhost(const Vec3& position) {
    if (auto* accessory = As<Accessory>(Ghost)) {
        const Props& table = GetDefaults();
        accessory->SetPlacement(table.GetString(ModelRow, ""), position, Vec3(), Vec3(),
                                table.GetFloat(ElevationRow, 0.0f), table.GetBool(AlignRow, false), true);
    }
}

AddTreeTool::AddTreeTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::Tree, CommandIds::AddTree, Tree::GetDefaultProps()) {}

ClassInfo& AddTreeTool::GetClassInfo() {
    static ClassInfoOf<AddTreeTool> s_info;
    return s_info;
}

void AddTreeTool::PlaceGhost(const Vec3& position) {
    if (auto* tree = As<Tree>(Ghost)) {
        tree->Create(GetDefaults().GetString(ModelRow, ""), position, GetDefaults().GetFloat(ElevationRow, 0.0f));
    }
}

AddPlantTool::AddPlantTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::Plant, CommandIds::AddPlant, Plant::GetDefaultProps()) {}

ClassInfo& AddPlantTool::GetClassInfo() {
    static ClassInfoOf<AddPlantTool> s_info;
    return s_info;
}

void AddPlantTool::PlaceGhost(const Vec3& position) {
    if (auto* plant = As<Plant>(Ghost)) {
        plant->Create(GetDefaults().GetString(ModelRow, ""), position, GetDefaults().GetFloat(ElevationRow, 0.0f));
    }
}

AddRockTool::AddRockTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::Rock, CommandIds::AddRock, Rock::GetDefaultProps()) {}

ClassInfo& AddRockTool::GetClassInfo() {
    static ClassInfoOf<AddRockTool> s_info;
    return s_info;
}

// Beyond the shared model and elevation, a rock also takes its material from its own row; an empty
// text stands in when the table has none.
void AddRockTool::PlaceGhost(const Vec3& position) {
    if (auto* rock = As<Rock>(Ghost)) {
        const Props& table = GetDefaults();
        rock->Create(table.GetString(ModelRow, ""), position, table.GetFloat(ElevationRow, 0.0f),
                     table.GetString(Rock::PropMaterial, ""));
    }
}

AddLightTool::AddLightTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::Light, CommandIds::AddLight, Light::GetDefaultProps()) {}

ClassInfo& AddLightTool::GetClassInfo() {
    static ClassInfoOf<AddLightTool> s_info;
    return s_info;
}

// Passes the colour on as raw bits. Without a colour row, ColorOf turns the fallback -1 into
// 0xFFFFFFFF, which stands for no colour.
void AddLightTool::PlaceGhost(const Vec3& position) {
    if (auto* light = As<Light>(Ghost)) {
        const Props& table = GetDefaults();
        light->Create(table.GetString(ModelRow, ""), position, table.GetFloat(ElevationRow, 0.0f),
                      ColorOf(table, Light::PropColor));
    }
}

// ---- Pictures and text ----

AddPictureTool::AddPictureTool(int32_t index, uint32_t magic)
    : PlaceTool(index, magic, ClassIds::Picture, CommandIds::AddPicture, PlaceCursor, Picture::GetDefaultProps()) {}

ClassInfo& AddPictureTool::GetClassInfo() {
    static ClassInfoOf<AddPictureTool> s_info;
    return s_info;
}

// A picture has its own rows for image, size and elevation and does not use the model rows above.
// Width and height fall back to 0 when the table lacks them.
void AddPictureTool::PlaceGhost(const Vec3& position) {
    if (auto* picture = As<Picture>(Ghost)) {
        const Props& table = GetDefaults();
        picture->Create(table.GetString(Picture::PropImage, ""), position, table.GetFloat(Picture::PropWidth, 0.0f),
                        table.GetFloat(Picture::PropHeight, 0.0f), 0.0f, table.GetFloat(Picture::PropElevation, 0.0f),
                        table.GetBool(Picture::PropAspect, false), table.GetBool(Picture::PropFacing, false));
    }
}

AddTextTool::AddTextTool(int32_t index, uint32_t magic)
    : PlaceTool(index, magic, ClassIds::Text, CommandIds::AddText, PlaceCursor, Text::GetDefaultProps()) {}

ClassInfo& AddTextTool::GetClassInfo() {
    static ClassInfoOf<AddTextTool> s_info;
    return s_info;
}

// Sets the text up again from the whole set of text rows at each move, so wording, font, style and
// size follow the panel while the ghost is carried about.
void AddTextTool::PlaceGhost(const Vec3& position) {
    if (auto* text = As<Text>(Ghost)) {
        const Props& table = GetDefaults();
        text->Create(position, table.GetString(Text::PropText, ""), table.GetInt(Text::PropFont, 0),
                     table.GetInt(Text::PropStyle, 0), ColorOf(table, Text::PropColor),
                     table.GetFloat(Text::PropHeight, 0.0f), table.GetFloat(Text::PropAngle, 0.0f),
                     table.GetInt(Text::PropAlign, 0));
    }
}

// ---- The tree designer ----

AddTreeEditorTool::AddTreeEditorTool(int32_t index, uint32_t magic)
    : PlaceTool(index, magic, ClassIds::TreeEditor, CommandIds::AddTreeEditor, PlaceCursor,
                TreeEditor::GetDefaultProps()) {}

ClassInfo& AddTreeEditorTool::GetClassInfo() {
    static ClassInfoOf<AddTreeEditorTool> s_info;
    return s_info;
}

// Hands over the whole default table instead of reading single rows, unlike the other tools here.
void AddTreeEditorTool::PlaceGhost(const Vec3& position) {
    if (auto* tree = As<TreeEditor>(Ghost)) {
        // The panel's values, so that the tree placed is the one the panel describes; only a changed value
        // grows the ghost again, a move just places it.
        tree->ApplyProps(GetDefaults());
        tree->PlaceAt(position);
    }
}
