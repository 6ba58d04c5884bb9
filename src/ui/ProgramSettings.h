// The program settings: units, hardware acceleration (with the hardware settings behind a button) and
// auto-save. Each value is stored at once on OK.
#pragma once

#include "ui/SkinDialog.h"

class ProgramSettings : public SkinDialog {
public:
    explicit ProgramSettings(Platform::Window* parent);
    ~ProgramSettings() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    static constexpr int32_t TemplateId = 2082;
    static constexpr int32_t HelpTopic = 84;
    static constexpr int32_t MetricId = 4238;
    static constexpr int32_t HardwareId = 4243;
    static constexpr int32_t HardwareSettingsId = 4260;
    static constexpr int32_t MinutesId = 4242;
    static constexpr int32_t AutoSaveId = 4098;
    static constexpr int32_t MinutesLabelId = 4244;
    static constexpr int32_t MinutesUnitId = 4245;
    static constexpr int32_t DeviceTextId = 4246;
    static constexpr int32_t SoftwareOnlyString = 3513;
    static constexpr int32_t NextStartString = 3514;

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
