// The progress bar: a filled part of a sunken bar, from the minimum to the position.
#pragma once

#include "platform/widgets/Widget.h"

namespace Platform {

class ProgressBar : public Widget {
public:
    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    int GetPosition() const { return pos; }
    int GetMinimum() const { return min; }
    int GetMaximum() const { return max; }

protected:
    void OnPaint(Canvas& canvas) override;
    int32_t OnGetDialogCode() override { return DialogCode::Static; }

private:
    int min = 0;
    int max = 100;
    int pos = 0;
};

} // namespace Platform
