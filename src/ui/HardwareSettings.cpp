// The hardware settings.
#include "ui/HardwareSettings.h"

#include "core/App.h"
#include "core/Settings.h"
#include "render/Device.h"
#include "ui/SkinCheckbox.h"

HardwareSettings::HardwareSettings(Platform::Window* owner) : SkinDialog(TemplateId, HelpTopic), parent(owner) {}

HardwareSettings::~HardwareSettings() { Destroy(); }

bool HardwareSettings::OnInitDialog() {
    if (const Settings* settings = App::Get().GetSettings()) {
        coronas = settings->HasCoronas();
        gamma = settings->HasGamma();
        antiAliasing = settings->HasAntiAliasing();
    }
    // A device that cannot anti-alias offers no anti-aliasing.
    const Device* device = Device::GetCurrent();
    if (device == nullptr || device->ChooseMultisample(true) == 0) {
        antiAliasing = false;
        if (Platform::Window* box = GetItem(AntiAliasingId)) {
            box->Enable(false);
        }
    }
    UpdateData(Direction::LoadIntoControls);
    return true;
}

void HardwareSettings::DoDataExchange(Platform::DataExchange& dx) {
    DDX_SkinCheckbox(dx, CoronasId, coronas);
    DDX_SkinCheckbox(dx, GammaId, gamma);
    DDX_SkinCheckbox(dx, AntiAliasingId, antiAliasing);
}

void HardwareSettings::OnOK() {
    if (!UpdateData(Direction::SaveFromControls)) {
        return;
    }
    EndDialog(Platform::DialogResult::Ok);
    if (Settings* settings = App::Get().GetSettings()) {
        settings->SetCoronas(coronas);
        settings->SetGamma(gamma);
        settings->SetAntiAliasing(antiAliasing);
    }
}
