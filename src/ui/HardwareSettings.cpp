// The hardware settings.
#include "ui/HardwareSettings.h"

#include "core/App.h"
#include "core/Settings.h"
#include "platform/ResourceIds.h"
#include "render/Device.h"
#include "ui/SkinCheckbox.h"

HardwareSettings::HardwareSettings(Platform::Window* owner)
    : SkinDialog(DialogId::HardwareSettings, HelpTopic), parent(owner) {}

HardwareSettings::~HardwareSettings() { Destroy(); }

// The order matters: stored values are read first, then a device that is absent or offers no
// multisampling overrides anti-aliasing, and only then do the members go to the controls. Without
// settings the members keep their false defaults.
bool HardwareSettings::OnInitDialog() {
    if (const Settings* settings = App::Get().GetSettings()) {
        coronas = settings->HasCoronas();
        gamma = settings->HasGamma();
        antiAliasing = settings->HasAntiAliasing();
    }
    // A device that cannot anti-alias offers no anti-aliasing.
    const Device* device = Device::GetCurrent();
    if (device == nullptr || device->ChooseMultisample(true) == 0) {
        // Clearing the member as well as greying the box makes it show unticked, and OK then
        // stores anti-aliasing as off.
        antiAliasing = false;
        if (Platform::Window* box = GetItem(ControlId::AntiAliasing)) {
            box->Enable(false);
        }
    }
    UpdateData(Direction::LoadIntoControls);
    return true;
}

void HardwareSettings::DoDataExchange(Platform::DataExchange& dx) {
    DDX_SkinCheckbox(dx, ControlId::Coronas, coronas);
    DDX_SkinCheckbox(dx, ControlId::Gamma, gamma);
    DDX_SkinCheckbox(dx, ControlId::AntiAliasing, antiAliasing);
}

// If the controls cannot be read, the dialog stays open and nothing is stored.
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
