// The colour chooser.
#include "platform/widgets/ColourDialog.h"

#include "platform/ResourceIds.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"

#include <algorithm>
#include <cstdlib>

namespace Platform {

namespace {

// Six rows from light to dark of eight hues, with a row of greys last.
constexpr uint32_t s_basic[ColourGrid::Columns * ColourGrid::Rows] = {
    0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF, 0xFF0000, 0xFFFF00,
    0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF, 0x804040, 0xFF8040, 0x00FF00, 0x008080,
    0x004080, 0x8080FF, 0x800040, 0xFF0080, 0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0,
    0x800080, 0x8000FF, 0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
    0x000000, 0x404040, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0xFFFFFF,
};

} // namespace

// Lets the user pick a colour from a grid of basic colours or by typing its red, green and blue
// parts. A choice in the grid reaches the dialog's OnCommand as a notification, which fills the
// three fields and the preview. Typing goes the other way: the fields are read back, the preview
// follows and the matching cell is selected. The result is formed only when the dialog's data is
// saved, and ChooseColour hands it out only after Ok.
uint32_t ColourGrid::GetBasicColour(int index) { return index >= 0 && index < Columns * Rows ? s_basic[index] : 0; }

int ColourGrid::IndexOf(uint32_t colour) {
    for (int i = 0; i < Columns * Rows; ++i) {
        // Bits outside the RGB mask are ignored. A colour that is not in the table gives -1, which
        // SetSelection takes as no selection.
        if (s_basic[i] == (colour & RgbMask)) {
            return i;
        }
    }
    return -1;
}

Rect ColourGrid::GetCellRect(int index) const {
    Rect r = GetClientRect();
    // Whole-number division can leave a strip at the right and bottom that belongs to no cell: 100
    // pixels over 8 columns give cells of 12 and leave 4.
    int w = r.Width() / Columns, h = r.Height() / Rows;
    int x = index % Columns, y = index / Columns;
    return {x * w, y * h, x * w + w, y * h + h};
}

void ColourGrid::SetSelection(int index) {
    // Sends no notification, so the dialog can move the selection from OnCommand without being
    // called back. The user's own choices notify separately.
    selection = index >= 0 && index < Columns * Rows ? index : -1;
    Invalidate();
}

void ColourGrid::OnLButtonDown(const MouseEvent& e) {
    SetFocus();
    for (int i = 0; i < Columns * Rows; ++i) {
        if (GetCellRect(i).Contains(e.point)) {
            SetSelection(i);
            NotifyParent(Notify::SelectionChanged);
            return;
        }
    }
}

void ColourGrid::OnKeyDown(const KeyEvent& key) {
    // With nothing selected the keys start from cell 0, so Right selects cell 1.
    int index = std::max(selection, 0);
    int x = index % Columns, y = index / Columns;
    switch (key.key) {
    case Key::Left:
        // Adding Columns first keeps the remainder from going negative: from column 0 of 8 it
        // gives 7, the far end of the same row.
        x = (x + Columns - 1) % Columns;
        break;
    case Key::Right:
        x = (x + 1) % Columns;
        break;
    case Key::Up:
        y = (y + Rows - 1) % Rows;
        break;
    case Key::Down:
        y = (y + 1) % Rows;
        break;
    default:
        Widget::OnKeyDown(key);
        return;
    }
    SetSelection(y * Columns + x);
    NotifyParent(Notify::SelectionChanged);
}

void ColourGrid::OnPaint(Canvas& canvas) {
    canvas.FillSolid(GetClientRect(), Theme::Face);
    for (int i = 0; i < Columns * Rows; ++i) {
        Rect cell = GetCellRect(i).Inflate(-2, -2);
        canvas.FillSolid(cell.Inflate(-1, -1), s_basic[i]);
        canvas.Draw3dRect(cell, Theme::Shadow, Theme::Light);
        if (i == selection) {
            // The cell was shrunk by 2 on each side, so the ring lies on its full bounds and does
            // not reach into the neighbours.
            Rect ring = cell.Inflate(2, 2);
            canvas.Draw3dRect(ring, Theme::Text, Theme::Text);
            if (HasFocus()) {
                Theme::DrawFocusRect(canvas, ring.Inflate(-1, -1));
            }
        }
    }
}

// The preview of the colour as the parts give it.
class ColourDialog::Preview : public Widget {
public:
    // Setting this does not repaint; while the preview is showing, the caller must invalidate it
    // too.
    uint32_t colour = 0;

protected:
    void OnPaint(Canvas& canvas) override {
        Rect r = GetClientRect();
        canvas.FillSolid(r, colour);
        canvas.Draw3dRect(r, Theme::Shadow, Theme::Light);
    }
};

ColourDialog::ColourDialog(uint32_t initial)
    : Dialog(DialogId::Colour), preview(std::make_unique<Preview>()), colour(initial & RgbMask) {
    AttachControl(ControlId::ColourGrid, grid);
    AttachControl(ControlId::ColourPreview, *preview);
    red = RedOf(colour);
    green = GreenOf(colour);
    blue = BlueOf(colour);
}

// Destroys the window while the grid and the preview, which are members attached to it, still
// exist.
ColourDialog::~ColourDialog() { Destroy(); }

bool ColourDialog::OnInitDialog() {
    if (const std::string* title = GetResources().GetString(StringId::ColourTitle)) {
        SetText(*title);
    }
    grid.SetSelection(ColourGrid::IndexOf(colour));
    preview->colour = colour;
    return true;
}

void ColourDialog::DoDataExchange(DataExchange& dx) {
    ExchangeInt(dx, ControlId::ColourRed, red, 0, 255);
    ExchangeInt(dx, ControlId::ColourGreen, green, 0, 255);
    ExchangeInt(dx, ControlId::ColourBlue, blue, 0, 255);
    // A load or a failed exchange leaves the earlier colour in place.
    if (dx.IsSaving() && !dx.Failed()) {
        colour = MakeRgb(red, green, blue);
    }
}

void ColourDialog::ShowParts(uint32_t value) {
    // Keeps OnCommand from reacting to each field as it is filled. Going from black to FF8040, it
    // would otherwise read FF0000 after the first field and move the selection to the red cell.
    updating = true;
    SetItemText(ControlId::ColourRed, std::to_string(RedOf(value)));
    SetItemText(ControlId::ColourGreen, std::to_string(GreenOf(value)));
    SetItemText(ControlId::ColourBlue, std::to_string(BlueOf(value)));
    updating = false;
}

uint32_t ColourDialog::ReadParts() const {
    // Half-typed text still gives a colour: an empty field counts as 0, 300 as 255 and -5 as 0.
    auto part = [this](int32_t id) { return std::clamp(std::atoi(GetItemText(id).c_str()), 0, 255); };
    return MakeRgb(part(ControlId::ColourRed), part(ControlId::ColourGreen), part(ControlId::ColourBlue));
}

bool ColourDialog::OnCommand(int32_t id, int32_t code, WindowId source) {
    if (id == ControlId::ColourGrid && code == Notify::SelectionChanged) {
        uint32_t basic = ColourGrid::GetBasicColour(grid.GetSelection());
        ShowParts(basic);
        preview->colour = basic;
        preview->Invalidate();
        return true;
    }
    if ((id == ControlId::ColourRed || id == ControlId::ColourGreen || id == ControlId::ColourBlue) &&
        code == Notify::Changed && !updating) {
        preview->colour = ReadParts();
        preview->Invalidate();
        // Selects the cell that equals the typed colour, or none. The fields are not rewritten, so
        // the user's typing is left as it is.
        grid.SetSelection(ColourGrid::IndexOf(preview->colour));
        return true;
    }
    return Dialog::OnCommand(id, code, source);
}

bool ChooseColour(Window* owner, uint32_t& colour) {
    ColourDialog dialog(colour);
    // The caller's colour stays untouched unless the dialog ends with Ok.
    if (dialog.DoModal(owner) != DialogResult::Ok) {
        return false;
    }
    colour = dialog.GetColour();
    return true;
}

} // namespace Platform
