// A settings dialog whose texts and controls follow its values while the user changes them: the label
// beside a slider, the picture of a choice, the controls that one choice shows or hides. A click on a
// radio button, a new selection in a combo box and every move of a slider read the controls into the
// dialog's members and call OnValuesChanged, which brings the rest of the dialog in line.
#pragma once

#include "ui/SkinDialog.h"

#include <cstdint>

class LiveSettingsDialog : public SkinDialog {
public:
    using SkinDialog::SkinDialog;

protected:
    // The members hold what the controls show; the dialog shows what follows from them.
    virtual void OnValuesChanged() = 0;

    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    int64_t OnMessage(const Platform::Message& message) override;

private:
    void ReadValues();
};
