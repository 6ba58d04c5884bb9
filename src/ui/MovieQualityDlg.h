// The set-up of the Motion JPEG codec, behind the movie dialog's Setup... button: how good each picture
// of the movie is, from 5 to 100 in steps of 5, against how large the file grows.
#pragma once

#include "ui/SkinDialog.h"
#include "ui/SkinSlider.h"

#include <cstdint>

class MovieQualityDlg : public SkinDialog {
public:
    // The quality shown at first, which the slider rounds to its nearest step.
    MovieQualityDlg(Platform::Window* parent, int32_t quality);
    ~MovieQualityDlg() override;

    int RunModal() { return SkinDialog::RunModal(parent); }
    // The chosen quality, 5 to 100.
    int32_t GetQuality() const { return QualityOf(step); }

    // A slider position's quality and the position nearest a quality.
    static int32_t QualityOf(int32_t position);
    static int32_t PositionOf(int32_t quality);

    static constexpr int32_t QualityStep = 5;
    static constexpr int32_t Positions = 100 / QualityStep;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;
    int64_t OnMessage(const Platform::Message& message) override;

private:
    void RefreshLabel();

    Platform::Window* parent;
    int32_t step = 0;
    SkinSlider slider;
};
