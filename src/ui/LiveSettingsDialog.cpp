// The settings dialogs that follow their values as they change.
#include "ui/LiveSettingsDialog.h"

#include "platform/widgets/ListBox.h"
#include "platform/widgets/Widget.h"
#include "ui/SkinCheckbox.h"
#include "ui/SkinSlider.h"

// The controls are read first, because OnValuesChanged works from the members.
void LiveSettingsDialog::ReadValues() {
    UpdateData(Direction::SaveFromControls);
    OnValuesChanged();
}

bool LiveSettingsDialog::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    Platform::Window* control = Platform::Window::FromId(source);
    // The control's type is checked besides the code, since other controls can send the same
    // notification. An unknown source gives a null control, fails both casts and goes to the base
    // class.
    const bool radioClicked = code == Platform::Notify::Clicked && dynamic_cast<SkinRadio*>(control) != nullptr;
    const bool listChosen =
        code == Platform::Notify::SelectionChanged && dynamic_cast<Platform::ComboBox*>(control) != nullptr;
    if (radioClicked || listChosen) {
        ReadValues();
        return true;
    }
    return SkinDialog::OnCommand(id, code, source);
}

int64_t LiveSettingsDialog::OnMessage(const Platform::Message& message) {
    // Slider moves arrive as their own message, not as a command, so they are caught here.
    if (message.kind == SliderMessage) {
        ReadValues();
        return 0;
    }
    return SkinDialog::OnMessage(message);
}
