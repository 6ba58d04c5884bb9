// The per-class property panels: their toggles, enabling rules, button reactions and help topics.
#include "ui/ClassPanels.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "document/ControlPointOutline.h"
#include "document/Object.h"
#include "document/PanelHooks.h"
#include "document/Scene.h"
#include "ui/UIGroups.h"
#include "ui/UIPanelLocal.h"
#include "ui/UIStrings.h"
#include "ui/UIValueRows.h"

#include <cstdio>

#define CLASS_PANEL_CONSTRUCTORS_WITH(Name, Base, ToolTopic, ObjectTopic, ...)                                         \
    Name::Name(Props* table, int32_t objectClass) : Base(table, objectClass, PanelTopics{ToolTopic, ObjectTopic}) {    \
        __VA_ARGS__;                                                                                                   \
    }                                                                                                                  \
    Name::Name(std::vector<Object*> selected) : Base(std::move(selected), PanelTopics{ToolTopic, ObjectTopic}) {       \
        __VA_ARGS__;                                                                                                   \
    }

// ---- ClassPropDlg ----

ClassPropDlg::ClassPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : PropDlg(table, objectClass), topics(helpTopics) {}

ClassPropDlg::ClassPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : PropDlg(std::move(selected)), topics(helpTopics) {}

bool ClassPropDlg::Create(Platform::Window& parent) {
    if (!PropDlg::Create(parent)) {
        return false;
    }
    if (refreshAfterCreate) {
        Refresh();
    }
    return true;
}

UIToggleGroup* ClassPropDlg::FindToggle() {
    return toggleId != 0 ? dynamic_cast<UIToggleGroup*>(FindControl(toggleId)) : nullptr;
}

void ClassPropDlg::Refresh() {
    PropDlg::Refresh();
    if (UIToggleGroup* toggle = FindToggle()) {
        toggle->SetState(IsToolPanel() ? -1 : (IsPointMode() ? 1 : 0));
    }
    ApplyRules();
}

void ClassPropDlg::OnButton(int32_t buttonId) {
    if (toggleId != 0 && buttonId == toggleId) {
        RunPanelAction();
    } else {
        OnOtherButton(buttonId);
    }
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
        return;
    }
    Refresh();
}

bool ClassPropDlg::IsPointMode() {
    const Scene* scene = GetScene();
    return scene != nullptr && scene->IsPointMode();
}

bool ClassPropDlg::ArePointsSelected() {
    Scene* scene = GetScene();
    if (scene == nullptr) {
        return false;
    }
    std::vector<ObjectPointRef> points;
    scene->GetSelectedPoints(points);
    return !points.empty();
}

bool ClassPropDlg::HasSelectedSegment() const {
    for (Object* object : GetLiveObjects()) {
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

bool ClassPropDlg::IsRowOn(int32_t rowId) const {
    return HasRow(rowId) && CheckStateOfText(GetRows()->GetString(rowId, "")) == SkinCheck::Checked;
}

bool ClassPropDlg::IsRowOff(int32_t rowId) const {
    return HasRow(rowId) && CheckStateOfText(GetRows()->GetString(rowId, "")) == SkinCheck::Unchecked;
}

// ---- Buildings ----

CLASS_PANEL_CONSTRUCTORS_WITH(BuildingPropDlg, ClassPropDlg, 95, 504, toggleId = 10; refreshAfterEveryButton = true)

void BuildingPropDlg::ApplyRules() {
    // Walls are chosen by their segments, so the wall row serves only while points are edited.
    EnableRow(11, !IsToolPanel() && IsPointMode() && HasSelectedSegment());
}

CLASS_PANEL_CONSTRUCTORS_WITH(DeckPropDlg, ClassPropDlg, 99, 535, toggleId = 8; refreshAfterEveryButton = true)

void DeckPropDlg::ApplyRules() {
    if (!IsToolPanel()) {
        EnableRow(9, !IsPointMode() || HasSelectedSegment());
    }
}

CLASS_PANEL_CONSTRUCTORS_WITH(DeckStairsPropDlg, ClassPropDlg, 100, 536, refreshAfterEveryButton = true)

void DeckStairsPropDlg::ApplyRules() { EnableRow(8, !IsRowOn(7)); }

CLASS_PANEL_CONSTRUCTORS_WITH(DimensionPropDlg, ClassPropDlg, 158, 578, toggleId = 6; refreshAfterEveryButton = true)

CLASS_PANEL_CONSTRUCTORS_WITH(FencePropDlg, ClassPropDlg, 98, 534, toggleId = 7; refreshAfterEveryButton = true)

void FencePropDlg::OnOtherButton(int32_t buttonId) {
    if (buttonId != SaveStyleButton || IsToolPanel()) {
        return;
    }
    const std::vector<Object*> fences = GetLiveObjects();
    std::string styleFile;
    if (!fences.empty() && GetPanelHooks().saveFenceStyle != nullptr &&
        GetPanelHooks().saveFenceStyle(fences.front(), styleFile)) {
        // The style row shows the new style and applies it.
        if (UIControl* row = FindControl(StyleRow)) {
            row->SetValue(styleFile, true, true);
        }
    }
}

// ---- Terrain ----

CLASS_PANEL_CONSTRUCTORS_WITH(HeightGridPropDlg, ClassPropDlg, 150, 573, toggleId = 6)

void HeightGridPropDlg::ApplyRules() { EnableRow(7, !IsToolPanel() && PointsUsable()); }

CLASS_PANEL_CONSTRUCTORS_WITH(HeightMapPropDlg, ClassPropDlg, 151, 574, (void)0)

void HeightMapPropDlg::ApplyRules() {
    if (IsToolPanel()) {
        EnableRow(5, false);
        EnableRow(6, false);
    }
}

CLASS_PANEL_CONSTRUCTORS_WITH(LotBoundaryPropDlg, ClassPropDlg, 152, 575, toggleId = 5; refreshAfterEveryButton = true)

CLASS_PANEL_CONSTRUCTORS_WITH(SlopePropDlg, ClassPropDlg, 149, 572, toggleId = 4)

// ---- Regions, paths, streams and ponds ----

CLASS_PANEL_CONSTRUCTORS_WITH(RegionPropDlg, ClassPropDlg, 133, 563, toggleId = 6)

RegionPropDlg::RegionPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {
    toggleId = 6;
}

RegionPropDlg::RegionPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {
    toggleId = 6;
}

void RegionPropDlg::ApplyRules() { EnableRow(7, PointsUsable()); }

CLASS_PANEL_CONSTRUCTORS_WITH(PathPropDlg, RegionPropDlg, 135, 564, (void)0)

PathPropDlg::PathPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : RegionPropDlg(table, objectClass, helpTopics) {}

PathPropDlg::PathPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : RegionPropDlg(std::move(selected), helpTopics) {}

void PathPropDlg::ApplyRules() {
    RegionPropDlg::ApplyRules();
    EnableRow(9, PointsUsable());
}

CLASS_PANEL_CONSTRUCTORS_WITH(StreamPropDlg, PathPropDlg, 160, 580, (void)0)

CLASS_PANEL_CONSTRUCTORS_WITH(PondPropDlg, RegionPropDlg, 159, 579, (void)0)

void PondPropDlg::ApplyRules() {
    RegionPropDlg::ApplyRules();
    if (!IsToolPanel()) {
        EnableRow(13, !IsPointMode() || HasSelectedSegment());
    }
}

// ---- Walls, borders, cameras ----

CLASS_PANEL_CONSTRUCTORS_WITH(RetWallPropDlg, ClassPropDlg, 101, 537, toggleId = 8; refreshAfterEveryButton = true)

RetWallPropDlg::RetWallPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {
    toggleId = 8;
    refreshAfterEveryButton = true;
}

RetWallPropDlg::RetWallPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {
    toggleId = 8;
    refreshAfterEveryButton = true;
}

void RetWallPropDlg::ApplyRules() {
    EnableRow(9, PointsUsable());
    EnableRow(10, PointsUsable());
    if (!IsPointMode()) {
        EnableRow(11, true);
    } else {
        EnableRow(11, !IsRowOn(7) && ArePointsSelected());
    }
}

CLASS_PANEL_CONSTRUCTORS_WITH(EdgingPropDlg, RetWallPropDlg, 136, 565, (void)0)

CLASS_PANEL_CONSTRUCTORS_WITH(RockBorderPropDlg, ClassPropDlg, 141, 570, toggleId = 8)

void RockBorderPropDlg::ApplyRules() { EnableRow(9, PointsUsable()); }

CLASS_PANEL_CONSTRUCTORS_WITH(RealtimeCameraPropDlg, ClassPropDlg, 156, 576, toggleId = 5)

void RealtimeCameraPropDlg::ApplyRules() {
    const std::vector<Object*> cameras = GetLiveObjects();
    if (!IsToolPanel() && cameras.size() == 1) {
        if (UIControl* view = FindControl(ViewRow)) {
            std::string text;
            Vec3 position;
            float yaw = 0.0f;
            float pitch = 0.0f;
            const auto getView = GetPanelHooks().getCameraPointView;
            if (getView != nullptr && getView(cameras.front(), position, yaw, pitch)) {
                char buffer[160];
                std::snprintf(buffer, sizeof buffer, "%f,%f,%f,%f,%f", double(position.x), double(position.y),
                              double(position.z), double(yaw), double(pitch));
                text = buffer;
            }
            view->SetValue(text, true, false);
        }
    }
    const bool pointRows = IsPointMode() && ArePointsSelected();
    for (int32_t row = 6; row <= 10; ++row) {
        EnableRow(row, pointRows);
    }
    if (!IsToolPanel()) {
        EnableRow(ViewRow, pointRows);
    }
}

// ---- The tree designer ----

CLASS_PANEL_CONSTRUCTORS_WITH(TreeEditorPropDlg, ClassPropDlg, 635, 635, refreshAfterCreate = false)

void TreeEditorPropDlg::OnOtherButton(int32_t buttonId) {
    if (buttonId == SaveButton) {
        RunPanelAction();
    }
}

void TreeEditorPropDlg::RunPanelAction() {
    const auto save = GetPanelHooks().saveTreeModel;
    if (save == nullptr) {
        return;
    }
    for (Object* tree : GetLiveObjects()) {
        if (tree->IsKindOf(ClassIds::TreeEditor) && !save(tree)) {
            break;
        }
    }
}

// ---- Wall objects and placed models ----

CLASS_PANEL_CONSTRUCTORS_WITH(WallObjectPropDlg, ClassPropDlg, 635, 635, refreshAfterCreate = false)

WallObjectPropDlg::WallObjectPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {
    refreshAfterCreate = false;
}

WallObjectPropDlg::WallObjectPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {
    refreshAfterCreate = false;
}

CLASS_PANEL_CONSTRUCTORS_WITH(ModelObjectPropDlg, ClassPropDlg, 138, 567, (void)0)

ModelObjectPropDlg::ModelObjectPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
    : ClassPropDlg(table, objectClass, helpTopics) {}

ModelObjectPropDlg::ModelObjectPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
    : ClassPropDlg(std::move(selected), helpTopics) {}

void ModelObjectPropDlg::ApplyRules() {
    if (!HasRow(5) || !HasRow(10) || !HasRow(12)) {
        return;
    }
    // Aligned to the terrain, the model leans with the ground and has no tilt of its own.
    const bool free = IsRowOff(5);
    EnableRow(10, free);
    EnableRow(12, free);
}

CLASS_PANEL_CONSTRUCTORS_WITH(JumpingJetPropDlg, ClassPropDlg, 163, 583, refreshAfterCreate = false)

// ---- A selection of several classes ----

bool MultiSelectionPropDlg::Create(Platform::Window& parent) {
    if (!PropDlg::Create(parent)) {
        return false;
    }
    AddChild(new UITitleGroup(this, 0, {0, 0, Width, GetPanelHeight()}, UIString(CaptionString), 0));
    Layout();
    return true;
}
