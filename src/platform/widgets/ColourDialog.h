// The colour chooser: a grid of basic colours and the red, green and blue parts as numbers, with a
// preview of the colour chosen.
#pragma once

#include "platform/widgets/Dialog.h"
#include "platform/widgets/Widget.h"

namespace Platform {

// The grid of basic colours: 8 across, 6 down; a click or the arrow keys choose one.
class ColourGrid : public Widget {
public:
    static constexpr int Columns = 8;
    static constexpr int Rows = 6;
    static uint32_t GetBasicColour(int index);
    int GetSelection() const { return selection; }
    void SetSelection(int index);
    // The swatch of a colour, -1 when the grid has none of it.
    static int IndexOf(uint32_t colour);
    Rect GetCellRect(int index) const;

protected:
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnKeyDown(const KeyEvent& key) override;
    int32_t OnGetDialogCode() override { return DialogCode::WantArrows; }

private:
    int selection = -1;
};

class ColourDialog : public Dialog {
public:
    // The colour the dialog starts with, 0x00RRGGBB.
    explicit ColourDialog(uint32_t colour);
    ~ColourDialog() override;
    uint32_t GetColour() const { return colour; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnCommand(int32_t id, int32_t code, WindowId source) override;

private:
    class Preview;
    void ShowParts(uint32_t colour);
    uint32_t ReadParts() const;

    ColourGrid grid;
    std::unique_ptr<Preview> preview;
    uint32_t colour;
    int red = 0;
    int green = 0;
    int blue = 0;
    bool updating = false;
};

// Shows the chooser; true with the colour chosen, false when cancelled (the colour unchanged).
bool ChooseColour(Window* owner, uint32_t& colour);

} // namespace Platform
