// The per-class property panels: their toggles, enabling rules, button reactions and help topics.
#include "ui/ClassPanels.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "document/ControlPointOutline.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/LotBoundary.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/TreeEditor.h"
#include "objects/water/Pond.h"
#include "ui/UIGroups.h"
#include "ui/UIPanelLocal.h"
#include "ui/UIStrings.h"
#include "ui/UIValueRows.h"

#include <cstdio>

// The rows the rules name are the object classes' own constants, so that a rule stands with the
// property it reads.
#define CLASS_PANEL_CONSTRUCTORS_WITH(Name, Base, Topics, ...)                                                         \
    Name::Name(Props* table, int32_t objectClass) : Base(table, objectClass, Topics) { __VA_ARGS__; }                  \
    Name::Name(std::vector<Object*> selected) : Base(std::move(selected), Topics) { __VA_ARGS__; }

// ---- ClassPropDlg ----

ClassPropDlg::ClassPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : PropDlg(table, objectClass), topics(helpTopics) {}

// The options keep their defaults here: toggle id 0 (no toggle), a refresh after creation and none
// after a button. A derived panel changes them in its constructor body, which runs after this one.
ClassPropDlg::ClassPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : PropDlg(std::move(selected)), topics(helpTopics) {}

// The first refresh happens here and not in a constructor, since ApplyRules is virtual: called
// from this class's constructor it would reach the empty base version instead of the derived
// panel's rules.
bool ClassPropDlg::Create(Platform::Window& parent) {
    if (!PropDlg::Create(parent)) {
        return false;
    }
    if (refreshAfterCreate) {
        Refresh();
    }
    return true;
}

// Gives null for a panel without a toggle id, for a row that is not found and for a control of
// another type, so callers test the result before use.
UIToggleGroup* ClassPropDlg::FindToggle() {
    return toggleId != 0 ? dynamic_cast<UIToggleGroup*>(FindControl(toggleId)) : nullptr;
}

void ClassPropDlg::Refresh() {
    PropDlg::Refresh();
    if (UIToggleGroup* toggle = FindToggle()) {
        // The tool panel gets -1, which RunPanelAction answers with nothing. An object panel shows
        // the scene's own flag, 1 for point editing and 0 for none, whatever the toggle showed
        // before.
        toggle->SetState(IsToolPanel() ? -1 : (IsPointMode() ? 1 : 0));
    }
    // The rules come last so that the plain refresh cannot undo them. A row that a rule leaves
    // alone keeps the state the plain refresh gave it.
    ApplyRules();
}

void ClassPropDlg::OnButton(int32_t buttonId) {
    // The test against 0 keeps a button with id 0 from being taken for the toggle in a panel that
    // has none.
    if (toggleId != 0 && buttonId == toggleId) {
        RunPanelAction();
    } else {
        OnOtherButton(buttonId);
    }
    // The flag matters for the buttons that are not the toggle, as RunPanelAction refreshes by
    // itself once it has switched the mode.
    if (refreshAfterEveryButton) {
        Refresh();
    }
}

void ClassPropDlg::RunPanelAction() {
    UIToggleGroup* toggle = FindToggle();
    if (toggle == nullptr) {
        return;
    }
    Scene* scene = GetScene();
    // The direction comes from the toggle, not from the scene. A click at state 0 sets it to 1 and
    // turns point editing on; Refresh then reads the flag back and sets 1 again. Without a scene
    // the flag reads as off, so Refresh returns the toggle to 0.
    if (toggle->GetState() == 0) {
        toggle->SetState(1);
        if (scene != nullptr) {
            scene->SetPointMode(true);
        }
    } else if (toggle->GetState() == 1) {
        toggle->SetState(0);
        if (scene != nullptr) {
            scene->SetPointMode(false);
        }
    } else {
        // State -1, which Refresh gives the tool panel, ends here with neither a mode change nor a
        // refresh.
        return;
    }
    Refresh();
}

// No scene counts as point editing off, which makes PointsUsable true.
bool ClassPropDlg::IsPointMode() {
    const Scene* scene = GetScene();
    return scene != nullptr && scene->IsPointMode();
}

// Counts whatever points the scene reports as selected, without regard to the panel's class;
// HasSelectedSegment is the narrower test.
bool ClassPropDlg::ArePointsSelected() {
    Scene* scene = GetScene();
    if (scene == nullptr) {
        return false;
    }
    std::vector<ObjectPointRef> points;
    scene->GetSelectedPoints(points);
    return !points.empty();
}

// One selected segment in one object is enough. A single selected point satisfies
// ArePointsSelected but not this, since a segment needs both of its ends.
bool ClassPropDlg::HasSelectedSegment() const {
    for (Object* object : GetLiveObjects()) {
        // A live object of another class must not enable a row of this panel.
        if (object->GetClassId() != GetClassId()) {
            continue;
        }
        if (const ControlPointOutline* outline = object->GetOutline();
            outline && outline->CountSelectedSegments() > 0) {
            return true;
        }
    }
    return false;
}

bool ClassPropDlg::HasRow(int32_t rowId) const { return GetRows() != nullptr && GetRows()->Find(rowId) >= 0; }

// Not the opposite of IsRowOff: for a mixed or absent row both are false. A rule therefore decides
// how a mixed selection behaves by which of the two it asks; !IsRowOn leaves a row usable when
// mixed, IsRowOff greys it.
bool ClassPropDlg::IsRowOn(int32_t rowId) const {
    return HasRow(rowId) && CheckStateOfText(GetRows()->GetString(rowId, "")) == SkinCheck::Checked;
}

bool ClassPropDlg::IsRowOff(int32_t rowId) const {
    return HasRow(rowId) && CheckStateOfText(GetRows()->GetString(rowId, "")) == SkinCheck::Unchecked;
}

// ---- Buildings ----

CLASS_PANEL_CONSTRUCTORS_WITH(BuildingPropDlg, ClassPropDlg, PanelHelp::Building, toggleId = Building::PropEditPoints;
                              refreshAfterEveryButton = true)

void BuildingPropDlg::ApplyRules() {
    // Walls are chosen by their segments, so the gable row serves only while points are edited.
    EnableRow(Building::PropGable, !IsToolPanel() && IsPointMode() && HasSelectedSegment());
}

CLASS_PANEL_CONSTRUCTORS_WITH(DeckPropDlg, ClassPropDlg, PanelHelp::Deck, toggleId = Deck::PropEditPoints;
                              refreshAfterEveryButton = true)

void DeckPropDlg::ApplyRules() {
    // With point editing off the railing row acts on the deck as a whole and stays enabled; with
    // it on, a segment must be selected. The tool panel keeps the plain refresh's state.
    if (!IsToolPanel()) {
        EnableRow(Deck::PropRailing, !IsPointMode() || HasSelectedSegment());
    }
}

// There is no toggle id, so each button goes to the empty OnOtherButton, and the refresh that
// follows runs the height rule again.
CLASS_PANEL_CONSTRUCTORS_WITH(DeckStairsPropDlg, ClassPropDlg, PanelHelp::DeckStairs, refreshAfterEveryButton = true)

// The stairs find their own height while "auto height" is on.
void DeckStairsPropDlg::ApplyRules() { EnableRow(DeckStairs::PropHeight, !IsRowOn(DeckStairs::PropAutoHeight)); }

CLASS_PANEL_CONSTRUCTORS_WITH(DimensionPropDlg, ClassPropDlg, PanelHelp::Dimension,
                              toggleId = Dimension::PropEditPoints;
                              refreshAfterEveryButton = true)

CLASS_PANEL_CONSTRUCTORS_WITH(FencePropDlg, ClassPropDlg, PanelHelp::Fence, toggleId = Fence::PropEditPoints;
                              refreshAfterEveryButton = true)

void FencePropDlg::OnOtherButton(int32_t buttonId) {
    // Saving is left to the object panel; in the tool panel the button has no effect beyond the
    // refresh.
    if (buttonId != Fence::PropSaveStyle || IsToolPanel()) {
        return;
    }
    const std::vector<Object*> fences = GetLiveObjects();
    // With several fences selected, the style is taken from the first alone. An empty selection or
    // an object of another type gives null, and nothing is saved.
    auto* fence = fences.empty() ? nullptr : dynamic_cast<Fence*>(fences.front());
    // When the save fails, the style row keeps its value.
    if (fence != nullptr && fence->SaveStyle()) {
        // The style row shows the new style and applies it.
        if (UIControl* row = FindControl(Fence::PropStyleFile)) {
            row->SetValue(fence->GetStyleFile(), true, true);
        }
    }
}

// ---- Terrain ----

CLASS_PANEL_CONSTRUCTORS_WITH(HeightGridPropDlg, ClassPropDlg, PanelHelp::HeightGrid,
                              toggleId = HeightGrid::RowEditPoints)

void HeightGridPropDlg::ApplyRules() { EnableRow(HeightGrid::RowHeight, !IsToolPanel() && PointsUsable()); }

// The (void)0 only fills the macro's place for options: this panel keeps the defaults, and the
// refresh after creation is what first applies the rule below.
CLASS_PANEL_CONSTRUCTORS_WITH(HeightMapPropDlg, ClassPropDlg, PanelHelp::HeightMap, (void)0)

// The Add tool's map takes its size from its image.
void HeightMapPropDlg::ApplyRules() {
    // The rule only disables. In the object panel both rows keep the state of the plain refresh.
    if (IsToolPanel()) {
        EnableRow(HeightMap::RowWidth, false);
        EnableRow(HeightMap::RowLength, false);
    }
}

CLASS_PANEL_CONSTRUCTORS_WITH(LotBoundaryPropDlg, ClassPropDlg, PanelHelp::LotBoundary,
                              toggleId = LotBoundary::PropEditPoints;
                              refreshAfterEveryButton = true)

CLASS_PANEL_CONSTRUCTORS_WITH(SlopePropDlg, ClassPropDlg, PanelHelp::Slope, toggleId = Slope::RowEditPoints)

// ---- Regions, paths, streams and ponds ----

CLASS_PANEL_CONSTRUCTORS_WITH(RegionPropDlg, RegionPropDlg, PanelHelp::Region, (void)0)

RegionPropDlg::RegionPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {
    // Set in the constructor that takes topics, because the public constructors delegate to it and
    // the path, stream and pond panels build on it. All of them get the toggle this way.
    toggleId = Region::RowEditPoints;
}

RegionPropDlg::RegionPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {
    toggleId = Region::RowEditPoints;
}

// Enabled with point editing off, disabled with it on and no point selected, enabled again once a
// point is selected.
void RegionPropDlg::ApplyRules() { EnableRow(Region::RowSharpness, PointsUsable()); }

// The macro names the class itself as the base, so these constructors delegate to the ones below,
// adding the path's topics. A derived panel calls those directly with its own.
CLASS_PANEL_CONSTRUCTORS_WITH(PathPropDlg, PathPropDlg, PanelHelp::Path, (void)0)

PathPropDlg::PathPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : RegionPropDlg(table, objectClass, helpTopics) {}

PathPropDlg::PathPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : RegionPropDlg(std::move(selected), helpTopics) {}

void PathPropDlg::ApplyRules() {
    // The override replaces the region's rule, so it must be called here or the sharpness row
    // would no longer follow the points.
    RegionPropDlg::ApplyRules();
    EnableRow(Path::RowWidth, PointsUsable());
}

// The toggle and both the sharpness and width rules are inherited; only the topics differ.
CLASS_PANEL_CONSTRUCTORS_WITH(StreamPropDlg, PathPropDlg, PanelHelp::Stream, (void)0)

CLASS_PANEL_CONSTRUCTORS_WITH(PondPropDlg, RegionPropDlg, PanelHelp::Pond, (void)0)

void PondPropDlg::ApplyRules() {
    RegionPropDlg::ApplyRules();
    // The border row needs a whole segment while points are edited, where sharpness is content
    // with one point.
    if (!IsToolPanel()) {
        EnableRow(Pond::RowRockBorder, !IsPointMode() || HasSelectedSegment());
    }
}

// ---- Walls, borders, cameras ----

CLASS_PANEL_CONSTRUCTORS_WITH(RetWallPropDlg, RetWallPropDlg, PanelHelp::RetWall, (void)0)

RetWallPropDlg::RetWallPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {
    // Both options are set in the constructors that take topics, so that the edging panel inherits
    // them with the rules.
    toggleId = RetWall::PropEditPoints;
    refreshAfterEveryButton = true;
}

RetWallPropDlg::RetWallPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {
    toggleId = RetWall::PropEditPoints;
    refreshAfterEveryButton = true;
}

void RetWallPropDlg::ApplyRules() {
    EnableRow(RetWall::PropWidth, PointsUsable());
    EnableRow(RetWall::PropSharpness, PointsUsable());
    // A level wall has one height, which the points' own heights do not change.
    if (!IsPointMode()) {
        EnableRow(RetWall::PropHeight, true);
    } else {
        // With a point selected, a level wall has this row greyed and an uneven one has it
        // enabled. A mixed level row is not on, so it counts as uneven here.
        EnableRow(RetWall::PropHeight, !IsRowOn(RetWall::PropLevel) && ArePointsSelected());
    }
}

CLASS_PANEL_CONSTRUCTORS_WITH(EdgingPropDlg, RetWallPropDlg, PanelHelp::Edging, (void)0)

CLASS_PANEL_CONSTRUCTORS_WITH(RockBorderPropDlg, ClassPropDlg, PanelHelp::RockBorder,
                              toggleId = RockBorder::PropEditPoints)

void RockBorderPropDlg::ApplyRules() { EnableRow(RockBorder::PropSharpness, PointsUsable()); }

CLASS_PANEL_CONSTRUCTORS_WITH(RealtimeCameraPropDlg, ClassPropDlg, PanelHelp::RealtimeCamera,
                              toggleId = RealtimeCamera::RowEditPoints)

void RealtimeCameraPropDlg::ApplyRules() {
    const std::vector<Object*> cameras = GetLiveObjects();
    // The view text describes one camera. With several selected, the row keeps what the plain
    // refresh put there.
    if (!IsToolPanel() && cameras.size() == 1) {
        if (UIControl* view = FindControl(RealtimeCamera::RowView)) {
            std::string text;
            Vec3 position;
            float yaw = 0.0f;
            float pitch = 0.0f;
            const auto* camera = dynamic_cast<const RealtimeCamera*>(cameras.front());
            // When the camera gives no view, the text stays empty and the row is cleared, so that
            // it does not go on showing the view of a point selected earlier.
            if (camera != nullptr && camera->GetSelectedPointView(position, yaw, pitch)) {
                char buffer[160];
                // Position 1, 2, 3 with yaw 0.5 and pitch 0 becomes
                // "1.000000,2.000000,3.000000,0.500000,0.000000". Longer text is cut at 159
                // characters, leaving room for the terminator.
                std::snprintf(buffer, sizeof buffer, "%f,%f,%f,%f,%f", double(position.x), double(position.y),
                              double(position.z), double(yaw), double(pitch));
                text = buffer;
            }
            view->SetValue(text, true, false);
        }
    }
    // The rows of the selected path point.
    const bool pointRows = IsPointMode() && ArePointsSelected();
    // PointsUsable would not do here: it is true with point editing off, while these rows need a
    // selected point to act on.
    for (int32_t row : {RealtimeCamera::RowElevation, RealtimeCamera::RowDirection, RealtimeCamera::RowAngle,
                        RealtimeCamera::RowHold, RealtimeCamera::RowSpeed}) {
        EnableRow(row, pointRows);
    }
    if (!IsToolPanel()) {
        EnableRow(RealtimeCamera::RowView, pointRows);
    }
}

// ---- The tree designer ----

CLASS_PANEL_CONSTRUCTORS_WITH(TreeEditorPropDlg, ClassPropDlg, PanelHelp::Plain, refreshAfterCreate = false)

void TreeEditorPropDlg::OnOtherButton(int32_t buttonId) {
    // The panel has no toggle id, so the save button arrives here and not at the toggle branch of
    // OnButton.
    if (buttonId == TreeEditor::PropSave) {
        RunPanelAction();
    }
}

// Replaces the toggle action, so that a caller of the panel action gets the save. It neither
// touches the point-edit mode nor refreshes the panel.
void TreeEditorPropDlg::RunPanelAction() {
    for (Object* object : GetLiveObjects()) {
        auto* tree = dynamic_cast<TreeEditor*>(object);
        // An object of another type is passed over and does not end the loop; only a failed save
        // does.
        if (tree != nullptr && !tree->SaveModel()) {
            break;
        }
    }
}

// ---- Wall objects and placed models ----

CLASS_PANEL_CONSTRUCTORS_WITH(WallObjectPropDlg, WallObjectPropDlg, PanelHelp::Plain, (void)0)

WallObjectPropDlg::WallObjectPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {
    // With no toggle and no rules of its own, the panel has nothing to set beyond the plain
    // creation.
    refreshAfterCreate = false;
}

WallObjectPropDlg::WallObjectPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {
    refreshAfterCreate = false;
}

CLASS_PANEL_CONSTRUCTORS_WITH(ModelObjectPropDlg, ModelObjectPropDlg, PanelHelp::PlacedModel, (void)0)

ModelObjectPropDlg::ModelObjectPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {}

ModelObjectPropDlg::ModelObjectPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {}

void ModelObjectPropDlg::ApplyRules() {
    constexpr int32_t Align = Accessory::PropAlignToTerrain;
    // All three rows must be present. If one is absent, the others keep the state of the plain
    // refresh.
    if (!HasRow(Align) || !HasRow(Accessory::PropRotateX) || !HasRow(Accessory::PropRotateZ)) {
        return;
    }
    // Aligned to the terrain, the model leans with the ground and has no tilt of its own.
    const bool free = IsRowOff(Align);
    // Models that differ in alignment give a mixed box, which is not off, so both rotation rows
    // are greyed until the box is off for the whole selection.
    EnableRow(Accessory::PropRotateX, free);
    EnableRow(Accessory::PropRotateZ, free);
}

// Neither a toggle nor a rule here, hence no refresh after creation.
CLASS_PANEL_CONSTRUCTORS_WITH(JumpingJetPropDlg, ClassPropDlg, PanelHelp::JumpingJet, refreshAfterCreate = false)

// ---- A selection of several classes ----

bool MultiSelectionPropDlg::Create(Platform::Window& parent) {
    if (!PropDlg::Create(parent)) {
        return false;
    }
    // Added only after the plain creation has succeeded, and before Layout so that the layout
    // takes the title in. This panel derives from PropDlg directly and so has no toggle, rules or
    // topics of its own.
    AddChild(new UITitleGroup(this, 0, {0, 0, Width, GetPanelHeight()}, UIString(StringId::MultipleTypes), 0));
    Layout();
    return true;
}
