// The program settings: units, hardware acceleration (with the hardware settings behind a button) and
// auto-save. Each value is stored at once on OK.
#pragma once

#include "ui/SkinDialog.h"

class ProgramSettings : public SkinDialog {
public:
    explicit ProgramSettings(Platform::Window* parent);
    ~ProgramSettings() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    static constexpr int32_t HelpTopic = 84;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    void OnOK() override;

private:
    void UpdateEnabling();
    void OnHardwareClicked();

    Platform::Window* parent;
    int unitIndex = 1;
    bool hardware = false;
    int minutes = 10;
    bool autoSave = false;
};
