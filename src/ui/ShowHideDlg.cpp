// The show/hide dialog.
#include "ui/ShowHideDlg.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Scene.h"
#include "document/SceneServices.h"

#include <algorithm>

const std::array<ShowHideDlg::Entry, ShowHideDlg::EntryCount>& ShowHideDlg::GetEntries() {
    static const std::array<Entry, EntryCount> s_entries{{
        {ClassIds::Building, 4108},   {ClassIds::Deck, 4109},           {ClassIds::DeckStairs, 4110},
        {ClassIds::Door, 4125},       {ClassIds::BuildingLight, 4134},  {ClassIds::Fence, 4126},
        {ClassIds::RetWall, 4127},    {ClassIds::Window, 4129},         {ClassIds::Accessory, 4116},
        {ClassIds::Edging, 4118},     {ClassIds::Picture, 4120},        {ClassIds::Light, 4121},
        {ClassIds::Path, 4123},       {ClassIds::Region, 4104},         {ClassIds::Rock, 4105},
        {ClassIds::Tree, 4107},       {ClassIds::Fountain, 4103},       {ClassIds::JumpingJet, 4112},
        {ClassIds::Pond, 4113},       {ClassIds::Stream, 4114},         {ClassIds::Waterfall, 4115},
        {ClassIds::Slope, 4117},      {ClassIds::HeightGrid, 4119},     {ClassIds::HeightMap, 4106},
        {ClassIds::RockBorder, 4133}, {ClassIds::RealtimeCamera, 4130}, {ClassIds::LotBoundary, 4131},
        {ClassIds::Plant, 4124},      {ClassIds::Dimension, 4111},      {ClassIds::Text, 4128},
    }};
    return s_entries;
}

ShowHideDlg::ShowHideDlg(Platform::Window* owner) : SkinDialog(TemplateId, HelpTopic), parent(owner) {
    for (size_t i = 0; i < EntryCount; ++i) {
        Attach(GetEntries()[i].boxId, boxes[i]);
    }
}

ShowHideDlg::~ShowHideDlg() { Destroy(); }

bool ShowHideDlg::OnInitDialog() {
    std::vector<int32_t> hidden;
    if (Scene* scene = Scene::Get()) {
        hidden = scene->GetObjectList().GetClassFilter();
    }
    for (size_t i = 0; i < EntryCount; ++i) {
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
    if (code == Platform::Notify::Clicked && (id == ShowAllId || id == HideAllId)) {
        CheckAll(id == ShowAllId);
        return true;
    }
    return SkinDialog::OnCommand(id, code, source);
}

std::vector<int32_t> ShowHideDlg::GetChosenFilter() const {
    std::vector<int32_t> filter;
    for (size_t i = 0; i < EntryCount; ++i) {
        if (boxes[i].GetCheckState() != SkinCheck::Checked) {
            filter.push_back(GetEntries()[i].classId);
        }
    }
    return filter;
}

void ShowHideDlg::OnOK() {
    const std::vector<int32_t> filter = GetChosenFilter();
    EndDialog(Platform::DialogResult::Ok);
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return;
    }
    // What the ground shows under hidden objects changes everywhere.
    scene->GetServices().InvalidateTerrain(scene->GetTerrain());
    scene->SetClassFilter(filter);
    if (Settings* settings = App::Get().GetSettings()) {
        settings->SetAutoDim(std::find(filter.begin(), filter.end(), ClassIds::Dimension) == filter.end());
    }
}
