// The Motion JPEG set-up dialog.
#include "ui/MovieQualityDlg.h"

#include "platform/ResourceIds.h"

#include <algorithm>
#include <cstdio>

// Lets the user pick a quality with a slider. The constructor rounds the given quality to a step,
// slider messages fetch the new step and refresh the label, and GetQuality derives its result from
// that step alone.
MovieQualityDlg::MovieQualityDlg(Platform::Window* owner, int32_t quality)
    : SkinDialog(DialogId::MovieQuality, 0), parent(owner), step(PositionOf(quality)) {}

MovieQualityDlg::~MovieQualityDlg() { Destroy(); }

int32_t MovieQualityDlg::QualityOf(int32_t position) {
    return (std::clamp(position, 0, Positions - 1) + 1) * QualityStep;
}

int32_t MovieQualityDlg::PositionOf(int32_t quality) {
    // Adding half a step, 2, before dividing rounds to the nearest: 73 gives 75 / 5 - 1 = 14,
    // which QualityOf turns back into 75. A quality of 0 gives -1, clamped to 0.
    return std::clamp((quality + QualityStep / 2) / QualityStep - 1, 0, Positions - 1);
}

bool MovieQualityDlg::OnInitDialog() {
    slider.CreateInPlaceOf(*this, ControlId::QualitySlider, Positions - 1);
    UpdateData(Direction::LoadIntoControls);
    RefreshLabel();
    return true;
}

void MovieQualityDlg::DoDataExchange(Platform::DataExchange& dx) { DDX_SkinSlider(dx, ControlId::QualitySlider, step); }

void MovieQualityDlg::RefreshLabel() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(GetQuality()));
    SetItemText(ControlId::QualityLabel, text);
}

int64_t MovieQualityDlg::OnMessage(const Platform::Message& message) {
    if (message.kind == SliderMessage) {
        UpdateData(Direction::SaveFromControls);
        RefreshLabel();
        return 0;
    }
    return SkinDialog::OnMessage(message);
}
