// The show/hide dialog.
#include "ui/ShowHideDlg.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "platform/ResourceIds.h"

#include <algorithm>

// Translates a list of hidden class ids into check boxes and back. One table pairs class ids with
// controls, and boxes[i] belongs to row i throughout: the constructor attaches the boxes by it,
// OnInitDialog sets them from the scene's filter, and GetChosenFilter reads them into a new one.
// The buttons for all or none change only the boxes, and OnOK alone hands the result to the scene
// and the settings.
const std::array<ShowHideDlg::Entry, ShowHideDlg::EntryCount>& ShowHideDlg::GetEntries() {
    // The row order is also the order of the resulting filter. EntryCount has to follow the number
    // of rows: with too few rows the array would end in zeroed entries, and with too many it would
    // not compile.
    static const std::array<Entry, EntryCount> s_entries{{
        {ClassIds::Building, ControlId::ShowHouses},
        {ClassIds::Deck, ControlId::ShowDecks},
        {ClassIds::DeckStairs, ControlId::ShowDeckStairs},
        {ClassIds::Door, ControlId::ShowDoors},
        {ClassIds::BuildingLight, ControlId::ShowHouseLights},
        {ClassIds::Fence, ControlId::ShowFences},
        {ClassIds::RetWall, ControlId::ShowRetainingWalls},
        {ClassIds::Window, ControlId::ShowWindows},
        {ClassIds::Accessory, ControlId::ShowAccessories},
        {ClassIds::Edging, ControlId::ShowEdging},
        {ClassIds::Picture, ControlId::ShowPictures},
        {ClassIds::Light, ControlId::ShowLights},
        {ClassIds::Path, ControlId::ShowPaths},
        {ClassIds::Region, ControlId::ShowRegions},
        {ClassIds::Rock, ControlId::ShowRocks},
        {ClassIds::Tree, ControlId::ShowTrees},
        {ClassIds::Fountain, ControlId::ShowFountains},
        {ClassIds::JumpingJet, ControlId::ShowJumpingJets},
        {ClassIds::Pond, ControlId::ShowPonds},
        {ClassIds::Stream, ControlId::ShowStreams},
        {ClassIds::Waterfall, ControlId::ShowWaterfalls},
        {ClassIds::Slope, ControlId::ShowSlopes},
        {ClassIds::HeightGrid, ControlId::ShowHeightGrids},
        {ClassIds::HeightMap, ControlId::ShowHeightMaps},
        {ClassIds::RockBorder, ControlId::ShowRockBorders},
        {ClassIds::RealtimeCamera, ControlId::ShowRealtimeCameras},
        {ClassIds::LotBoundary, ControlId::ShowLotBoundaries},
        {ClassIds::Plant, ControlId::ShowPlants},
        {ClassIds::Dimension, ControlId::ShowDimensions},
        {ClassIds::Text, ControlId::ShowText},
    }};
    return s_entries;
}

// The boxes are only tied to their control ids here; their check states are set in OnInitDialog.
ShowHideDlg::ShowHideDlg(Platform::Window* owner) : SkinDialog(DialogId::ShowHide, HelpTopic), parent(owner) {
    for (size_t i = 0; i < EntryCount; ++i) {
        Attach(GetEntries()[i].boxId, boxes[i]);
    }
}

ShowHideDlg::~ShowHideDlg() { Destroy(); }

bool ShowHideDlg::OnInitDialog() {
    std::vector<int32_t> hidden;
    // Without a scene the list stays empty, and so every box starts checked.
    if (Scene* scene = Scene::Get()) {
        hidden = scene->GetObjectList().GetClassFilter();
    }
    for (size_t i = 0; i < EntryCount; ++i) {
        // The sense is reversed between the two sides: the filter names what is hidden, while a
        // check means shown.
        const bool isHidden = std::find(hidden.begin(), hidden.end(), GetEntries()[i].classId) != hidden.end();
        boxes[i].SetCheck(isHidden ? SkinCheck::Unchecked : SkinCheck::Checked);
    }
    return true;
}

void ShowHideDlg::CheckAll(bool check) {
    for (SkinCheckbox& box : boxes) {
        box.SetCheck(check ? SkinCheck::Checked : SkinCheck::Unchecked);
    }
}

bool ShowHideDlg::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    // Only clicks on these two buttons are taken; other commands, OK among them, go on to the base
    // class.
    if (code == Platform::Notify::Clicked && (id == ControlId::ShowAll || id == ControlId::HideAll)) {
        CheckAll(id == ControlId::ShowAll);
        return true;
    }
    return SkinDialog::OnCommand(id, code, source);
}

std::vector<int32_t> ShowHideDlg::GetChosenFilter() const {
    std::vector<int32_t> filter;
    for (size_t i = 0; i < EntryCount; ++i) {
        // Any state other than Checked hides the kind. With just decks and text unchecked the
        // filter is Deck, Text.
        if (boxes[i].GetCheckState() != SkinCheck::Checked) {
            filter.push_back(GetEntries()[i].classId);
        }
    }
    return filter;
}

void ShowHideDlg::OnOK() {
    // The boxes are read before EndDialog, while the dialog is still open; the scene is changed
    // after it.
    const std::vector<int32_t> filter = GetChosenFilter();
    EndDialog(Platform::DialogResult::Ok);
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return;
    }
    // What the ground shows under hidden objects changes everywhere.
    scene->GetServices().InvalidateTerrain(scene->GetTerrain());
    // The filter passed on holds only classes from the table, so a class that was hidden before
    // but has no row here is not carried over.
    scene->SetClassFilter(filter);
    if (Settings* settings = App::Get().GetSettings()) {
        // Automatic dimensions follow the Dimension box: the argument is true when that class is
        // absent from the filter, that is, when its box is checked.
        settings->SetAutoDim(std::find(filter.begin(), filter.end(), ClassIds::Dimension) == filter.end());
    }
}
