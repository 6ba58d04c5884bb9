// The terrain material.
#include "ui/TerrainSettings.h"

#include "core/Paths.h"
#include "platform/ResourceIds.h"
#include "ui/ArtBrowser.h"

// Holds one file path and shows it in a swatch that is created when the dialog opens. A click
// inside the swatch goes through OnLButtonDown to Browse, which changes both path and swatch
// together.
TerrainSettings::TerrainSettings(Platform::Window* owner, std::string currentFile)
    : SkinDialog(DialogId::TerrainSettings, HelpTopic), parent(owner), file(std::move(currentFile)) {}

// Destroy runs in the body because the swatch member is gone once the body has ended.
TerrainSettings::~TerrainSettings() { Destroy(); }

bool TerrainSettings::OnInitDialog() {
    // The swatch takes the placeholder's whole rectangle.
    if (Platform::Window* placeholder = GetItem(ControlId::TerrainSwatch)) {
        const Platform::Rect rect = placeholder->GetRectInParent();
        placeholder->Show(Platform::ShowMode::Hide);
        placeholder->Enable(false);
        // The added 1000 keeps the swatch's id apart from that of the hidden placeholder.
        swatch.Create(*this, rect, ControlId::TerrainSwatch + 1000);
    }
    swatch.SetArt(file);
    return true;
}

void TerrainSettings::OnLButtonDown(const Platform::MouseEvent& mouse) {
    // The swatch hands its clicks on as a press at its centre.
    if (swatch.IsCreated() && swatch.GetRectInParent().Contains(mouse.point)) {
        Browse();
    }
}

void TerrainSettings::Browse() {
    ArtBrowser browser(this, FileKind::Image, file, TerrainFolder);
    // Ok with nothing selected keeps the current file, just as Cancel does.
    if (browser.RunModal() == Platform::DialogResult::Ok && !browser.GetSelection().empty()) {
        file = browser.GetSelection();
        swatch.SetArt(file);
    }
}
