// The snap and grid settings: angle snap and its step, the grid's visibility, snap and size. The values
// belong to the garden and are saved with it.
#pragma once

#include "ui/SkinDialog.h"

#include <string>

class SnapSettings : public SkinDialog {
public:
    explicit SnapSettings(Platform::Window* parent);
    ~SnapSettings() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    // The typed texts as the dialog takes them: a length held to 1..600 units, an angle held to
    // 1..360 degrees.
    static float LimitGridSize(const std::string& text);
    static float LimitAngleDegrees(const std::string& text);

    static constexpr int32_t HelpTopic = 81;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    void OnOK() override;

private:
    Platform::Window* parent;
    std::string angleText;
    std::string gridText;
    bool angleSnap = false;
    bool showGrid = false;
    bool gridSnap = false;
};
