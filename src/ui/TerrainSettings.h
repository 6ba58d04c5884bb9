// The terrain material: a swatch of the ground's texture that opens the picture browser on the terrain
// folder. The chosen file is the dialog's result; the caller gives it to the terrain on OK.
#pragma once

#include "ui/PreviewPicture.h"
#include "ui/SkinDialog.h"

#include <string>

class TerrainSettings : public SkinDialog {
public:
    TerrainSettings(Platform::Window* parent, std::string currentFile);
    ~TerrainSettings() override;

    int RunModal() { return SkinDialog::RunModal(parent); }
    const std::string& GetFile() const { return file; }
    // Opens the picture browser and shows its choice in the swatch.
    void Browse();

    static constexpr int32_t HelpTopic = 82;
    static constexpr const char* TerrainFolder = "data\\terrain\\";

protected:
    bool OnInitDialog() override;
    void OnLButtonDown(const Platform::MouseEvent& mouse) override;

private:
    Platform::Window* parent;
    std::string file;
    TexturePreviewPicture swatch{PreviewPicture::SmallFrame};
};
