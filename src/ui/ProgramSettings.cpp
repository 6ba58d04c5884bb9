// The program settings.
#include "ui/ProgramSettings.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "document/Scene.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Widget.h"
#include "render/Device.h"
#include "ui/HardwareSettings.h"
#include "ui/SkinCheckbox.h"

#include <algorithm>
#include <cstdio>

namespace {

// Lets the user change units, hardware acceleration and auto-save, working on copies until OK.
// OnInitDialog fills the members from the settings, DoDataExchange moves them to and from the
// controls, and OnOK writes them back. UpdateEnabling reads the members and not the controls, so a
// click handler first saves the controls into them. The auto-save minutes are held to 1..60 both
// when the edit loses the focus and when they are stored.
constexpr int MinimumMinutes = 1;
constexpr int MaximumMinutes = 60;

// Having no device at all counts as software, since nothing can be drawn with the hardware then.
bool IsSoftwareDevice() {
    const Device* device = Device::GetCurrent();
    return device == nullptr || device->IsSoftware();
}

} // namespace

ProgramSettings::ProgramSettings(Platform::Window* owner)
    : SkinDialog(DialogId::ProgramSettings, HelpTopic), parent(owner) {}

ProgramSettings::~ProgramSettings() { Destroy(); }

bool ProgramSettings::OnInitDialog() {
    // Without settings the members keep the defaults from the class, and the dialog still opens.
    if (const Settings* settings = App::Get().GetSettings()) {
        // The radio index is 0 for metric and 1 for the other units; OnOK reads it the same way.
        unitIndex = settings->IsMetric() ? 0 : 1;
        hardware = settings->IsHWAccelAllowed() && !IsSoftwareDevice();
        // The setting is a float and the edit takes whole minutes, so a fraction is cut off: 7.5
        // shows as 7.
        minutes = int(settings->GetAutoSaveFreq());
        autoSave = settings->IsAutoSaveEnabled();
    }
    Device* device = Device::GetCurrent();
    // A software device that fails CheckCaps leaves the note as the dialog template has it.
    if (device != nullptr && (!device->IsSoftware() || device->CheckCaps())) {
        SetItemText(ControlId::DeviceNote, device->GetAdapterDescription());
    }
    // The controls must be filled before OnCommand can read them back, and UpdateEnabling relies
    // on the members set above.
    UpdateData(Direction::LoadIntoControls);
    UpdateEnabling();
    return true;
}

void ProgramSettings::DoDataExchange(Platform::DataExchange& dx) {
    DDX_SkinRadio(dx, ControlId::Metric, unitIndex);
    DDX_SkinCheckbox(dx, ControlId::Hardware, hardware);
    Platform::ExchangeInt(dx, ControlId::AutoSaveMinutes, minutes);
    DDX_SkinCheckbox(dx, ControlId::AutoSave, autoSave);
}

void ProgramSettings::UpdateEnabling() {
    for (const int32_t id : {ControlId::AutoSaveMinutes, ControlId::AutoSaveEvery, ControlId::AutoSaveUnit}) {
        if (Platform::Window* control = GetItem(id)) {
            control->Enable(autoSave);
        }
    }
    if (Platform::Window* button = GetItem(ControlId::HardwareSettings)) {
        button->Enable(hardware && !IsSoftwareDevice());
    }
}

void ProgramSettings::OnHardwareClicked() {
    UpdateData(Direction::SaveFromControls);
    // When the software switch is on, the software device was asked for, so it does not show that
    // the hardware is missing; the choice is then kept for the next start.
    if (IsSoftwareDevice() && !App::Get().GetSwitches().software) {
        // Nothing here can draw with the hardware: the box stays clear.
        hardware = false;
        // The control already shows the user's click, so the cleared member has to be written back
        // to it.
        UpdateData(Direction::LoadIntoControls);
        App::Get().ShowPrompt(StringId::SoftwareEmulation, nullptr, PromptFlags::Ok | PromptFlags::IconInformation);
    } else {
        App::Get().ShowPrompt(StringId::AppliedNextStart, nullptr, PromptFlags::Ok | PromptFlags::IconInformation);
    }
    UpdateEnabling();
}

bool ProgramSettings::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (code == Platform::Notify::Clicked) {
        switch (id) {
        case ControlId::AutoSave:
            UpdateData(Direction::SaveFromControls);
            UpdateEnabling();
            return true;
        case ControlId::Hardware:
            OnHardwareClicked();
            return true;
        case ControlId::HardwareSettings: {
            HardwareSettings hardwareSettings(this);
            hardwareSettings.RunModal();
            return true;
        }
        default:
            break;
        }
    }
    if (code == Platform::Notify::KillFocus && id == ControlId::AutoSaveMinutes) {
        // A number outside 1..60 is held to it as it leaves the edit.
        char text[16];
        int typed = 0;
        // Text that does not begin with a number is left as typed. Otherwise 90 becomes 60, 0
        // becomes 1, and "15x" becomes 15.
        if (std::sscanf(GetItemText(ControlId::AutoSaveMinutes).c_str(), "%d", &typed) == 1) {
            std::snprintf(text, sizeof text, "%d", std::clamp(typed, MinimumMinutes, MaximumMinutes));
            SetItemText(ControlId::AutoSaveMinutes, text);
        }
        return true;
    }
    return SkinDialog::OnCommand(id, code, source);
}

void ProgramSettings::OnOK() {
    // If the controls cannot be read, the dialog stays open and no setting changes.
    if (!UpdateData(Direction::SaveFromControls)) {
        return;
    }
    EndDialog(Platform::DialogResult::Ok);
    Settings* settings = App::Get().GetSettings();
    if (settings == nullptr) {
        return;
    }
    settings->SetHWAccelAllowed(hardware);
    settings->SetAutoSaveEnabled(autoSave);
    // Limited again here, so that the stored value is in range whatever the edit last held.
    settings->SetAutoSaveFreq(float(std::clamp(minutes, MinimumMinutes, MaximumMinutes)));
    const bool metric = unitIndex == 0;
    // Only a real change of units makes the scene report a changed selection, which is what
    // refreshes the panels.
    if (metric != settings->IsMetric()) {
        settings->SetMetric(metric);
        // Panels and views show the new units on the next frame.
        if (Scene* scene = Scene::Get()) {
            scene->SetSelectionChanged();
        }
    }
}
