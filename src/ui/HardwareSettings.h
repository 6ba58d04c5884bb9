// The hardware settings: what the hardware device draws (light coronas, gamma correction and
// anti-aliasing, when the device can anti-alias). Each value is stored at once on OK.
#pragma once

#include "ui/SkinDialog.h"

class HardwareSettings : public SkinDialog {
public:
    explicit HardwareSettings(Platform::Window* parent);
    ~HardwareSettings() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    static constexpr int32_t HelpTopic = 84;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;
    void OnOK() override;

private:
    Platform::Window* parent;
    bool coronas = false;
    bool gamma = false;
    bool antiAliasing = false;
};
