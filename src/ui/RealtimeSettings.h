// The realtime walkthrough settings: manual or automatic camera control (automatic follows one of the
// garden's realtime cameras), the inverted mouse, the full-screen resolution among the device's modes
// and the shadow quality. OK starts the walkthrough.
#pragma once

#include "render/Device.h"
#include "ui/LiveSettingsDialog.h"
#include "ui/SkinSlider.h"

#include <string>
#include <vector>

class RealtimeSettings : public LiveSettingsDialog {
public:
    // The display modes are those the device offers; the cameras the names of the garden's realtime
    // cameras, in scene order (empty for a camera without a name).
    RealtimeSettings(Platform::Window* parent, std::vector<ScreenSize> modes, std::vector<std::string> cameraNames);
    ~RealtimeSettings() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    // The stored camera index when it names a camera, else the first camera, else -1 (none).
    static int ChooseCameraIndex(int stored, int cameraCount);
    // The mode equal to the stored resolution, else 0.
    static int ChooseModeIndex(const std::vector<ScreenSize>& modes, int width, int height);
    int GetCameraControl() const { return cameraControl; }
    int GetCameraIndex() const { return cameraIndex; }

    static constexpr int32_t HelpTopic = 288;
    static constexpr int32_t ShadowLevels = 4;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;
    // The camera controls show for the chosen camera control, the labels the sliders' positions.
    void OnValuesChanged() override;
    void OnOK() override;

private:
    Platform::Window* parent;
    std::vector<ScreenSize> modes;
    std::vector<std::string> cameras; // the names, empty for a camera without one
    int cameraControl = 0;
    int cameraIndex = -1;
    bool inverted = false;
    int resolution = 0;
    int shadow = 2;
    SkinSlider resolutionSlider;
    SkinSlider shadowSlider;
};
