// The art browser's grid: listing, order, geometry, scrolling, lazy thumbnails, drawing and selection.
#include "ui/ArtThumbnails.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/TextFormat.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "ui/ArtBrowser.h"
#include "ui/UIClock.h"
#include "ui/UISkin.h"

#include <algorithm>
#include <cstring>
#include <map>

using Platform::Point;
using Platform::Rect;

namespace {

// The parts of a file name that the grid's order looks at.
struct ArtName {
    std::string stem;
    bool numbered = false;
    std::string number; // the trailing digits without leading zeros
};

// The stem ends at the first digit, while the number is only the run of digits at the very end.
// "Wall12b007" gives the stem "Wall" and the number "7"; "Oak2x" gives the stem "Oak" and no
// number.
ArtName NameOf(const std::string& path) {
    const std::string name = SplitPath(ToProgramPath(path)).name;
    ArtName parts;
    size_t firstDigit = 0;
    while (firstDigit < name.size() && !(name[firstDigit] >= '0' && name[firstDigit] <= '9')) {
        ++firstDigit;
    }
    parts.stem = name.substr(0, firstDigit);
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') {
        --digits;
    }
    if (digits < name.size()) {
        parts.numbered = true;
        size_t start = digits;
        // The last digit is kept even when it is a zero, so "000" becomes "0" and a numbered name
        // never has an empty number.
        while (start + 1 < name.size() && name[start] == '0') {
            ++start;
        }
        parts.number = name.substr(start);
    }
    return parts;
}

// Numbers of any length: the shorter one (without leading zeros) is smaller.
int CompareNumbers(const std::string& a, const std::string& b) {
    // Working on text avoids overflow for long digit runs. It relies on NameOf having removed
    // leading zeros: "9" comes before "10" by length, and equal lengths compare digit by digit.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

// As a map order this makes paths that differ only in case one key.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareNoCase(a, b) < 0; }
};

// The path as the browser keys it: relative to the program folder, without the extension.
std::string StemPath(const std::string& path) {
    const PathParts parts = SplitPath(MakeRelativePath(path));
    return parts.drive + parts.directory + parts.name;
}

// These two must match the path that PreviewPath builds, or ListFiles finds no art for the stored
// previews.
constexpr std::string_view PreviewFolder = "preview\\";
constexpr std::string_view PreviewPrefix = "preview_";

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    // The length is tested first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

} // namespace

// Orders by stem, then number, then whole path, so "oak", "oak2" and "oak10" come in that order.
// Names that tie on stem and number, such as "oak02" and "oak2", are settled by their paths. The
// last, case-sensitive comparison leaves only identical paths equal, which makes the sorted order
// independent of the order of listing.
bool CompareArtNames(const std::string& a, const std::string& b) {
    const ArtName first = NameOf(a);
    const ArtName second = NameOf(b);
    if (const int stems = CompareNoCase(first.stem, second.stem); stems != 0) {
        return stems < 0;
    }
    if (first.numbered != second.numbered) {
        return !first.numbered;
    }
    if (first.numbered) {
        if (const int numbers = CompareNumbers(first.number, second.number); numbers != 0) {
            return numbers < 0;
        }
    }
    if (const int paths = CompareNoCase(a, b); paths != 0) {
        return paths < 0;
    }
    return a < b;
}

ArtThumbnails::ArtThumbnails(ArtBrowser& owner)
    : browser(owner), bar([this](SkinScrollBar::Request request, int32_t track) { Scroll(request, track); }) {}

// Destroying the window here, while the object is still an ArtThumbnails, lets OnDestroy of this
// class stop the timer.
ArtThumbnails::~ArtThumbnails() { Destroy(); }

// Without a skin or a usable cell image, cellSize keeps its initial value. The window starts as
// one pixel; the dialog's Layout gives it its real place later.
bool ArtThumbnails::Create() {
    if (const UISkin* skin = UISkin::Get()) {
        cellImage = skin->FindBitmap(SkinBitmapId::ThumbnailCell);
    }
    if (cellImage != nullptr && !cellImage->IsEmpty()) {
        cellSize = {cellImage->Width(), cellImage->Height()};
    }
    using namespace Platform::WindowStyle;
    // The scroll bar is a child of the grid, so the grid has to be created first; the short
    // circuit skips the bar when that fails.
    if (!CreateChild(browser, {0, 0, 1, 1}, 0, Visible | DoubleClicks) ||
        !bar.CreateChild(*this, {0, 0, SkinScrollBar::Width, 1}, 0, Visible)) {
        App::Get().FatalError("Error creating ArtThumbnails");
        return false;
    }
    // The timer drives the loading of thumbnails, so the dialog can appear before they are made.
    SetTimer(TimerId, TimerPeriod);
    timer = TimerId;
    SetFocus();
    return true;
}

void ArtThumbnails::OnDestroy() {
    if (timer != 0) {
        KillTimer(timer);
        timer = 0;
    }
}

Rect ArtThumbnails::GetGridRect() const {
    const Rect client = GetClientRect();
    // A client area narrower than the scroll bar gives an empty grid rather than one of negative
    // width.
    return {client.left, client.top, std::max(client.left, client.right - SkinScrollBar::Width), client.bottom};
}

// Counts whole cells only, but at least one each way, because other methods divide by rows and
// columns. The total is rounded up: 10 items in 4 columns take (10 + 3) / 4 = 3 rows. An empty
// list gives 0.
ArtThumbnails::Grid ArtThumbnails::GetGrid() const {
    const Rect area = GetGridRect();
    Grid grid;
    grid.columns = std::max(1, area.Width() / std::max(1, cellSize.width));
    grid.rows = std::max(1, area.Height() / std::max(1, cellSize.height));
    grid.totalRows = (int32_t(items.size()) + grid.columns - 1) / grid.columns;
    return grid;
}

int32_t ArtThumbnails::HitTest(Point point) const {
    // Integer division rounds toward zero, so a point just left of or above the grid would
    // otherwise land in column or row 0.
    if (point.x < 0 || point.y < 0) {
        return -1;
    }
    const Grid grid = GetGrid();
    const int32_t column = point.x / std::max(1, cellSize.width);
    const int32_t row = point.y / std::max(1, cellSize.height);
    if (row >= grid.rows || column >= grid.columns) {
        return -1;
    }
    // The scroll position counts rows, not items. With 4 columns, scrolled to row 3, a click in
    // column 2 of the second visible row gives 2 + 4 * (1 + 3) = 18. Cells past the last item
    // count as a miss.
    const int32_t index = column + grid.columns * (row + bar.GetPosition());
    return index < 0 || index >= int32_t(items.size()) ? -1 : index;
}

void ArtThumbnails::SetFolder(const std::string& newFolder) {
    folder = newFolder;
    selected = -1;
    // Previews are matched to items by index, so both lists are emptied together. The grid lets go
    // of its handles before the library is purged.
    previews.clear();
    items.clear();
    if (PreviewLibrary* library = App::Get().GetPreviewLibrary()) {
        library->Purge();
    }
    if (!folder.empty()) {
        ListFiles();
    }
    UpdateScrollBar();
    backgroundDirty = true;
    Invalidate();
}

// Walks the stored previews rather than the art files, so art without a preview file in the
// "preview" folder is not shown. The folder must end in a backslash. Which extension the art file
// has comes from the listing, since the preview's name does not tell.
void ArtThumbnails::ListFiles() {
    DataFileSystem* files = DataFileSystem::Current();
    if (files == nullptr) {
        return;
    }
    std::vector<std::string> artFiles;
    files->List(browser.GetKind(), folder, artFiles);
    std::vector<std::string> pictures;
    files->List(FileKind::Image, folder + std::string(PreviewFolder), pictures);

    // The first file of each name: a file may come from more than one source, and sources give relative
    // or absolute paths.
    std::map<std::string, std::string, NoCaseLess> byStem;
    for (const std::string& file : artFiles) {
        // emplace leaves an existing entry alone, so the first file listed under a name wins.
        byStem.emplace(StemPath(file), file);
    }
    std::map<std::string, bool, NoCaseLess> listed;
    for (const std::string& picture : pictures) {
        const PathParts parts = SplitPath(MakeRelativePath(picture));
        if (!EndsWithNoCase(parts.directory, PreviewFolder) || parts.name.size() <= PreviewPrefix.size() ||
            !EqualNoCase(std::string_view(parts.name).substr(0, PreviewPrefix.size()), PreviewPrefix) ||
            !(EqualNoCase(parts.extension, ".bmp") || EqualNoCase(parts.extension, ".jpg"))) {
            continue;
        }
        // Turns the preview's path back into the key of its art:
        // "art\oak\preview\preview_Bark2.bmp" becomes "art\oak\Bark2". The test above makes sure
        // that both cuts fit and that a name remains.
        const std::string key = parts.drive + parts.directory.substr(0, parts.directory.size() - PreviewFolder.size()) +
                                parts.name.substr(PreviewPrefix.size());
        const auto found = byStem.find(key);
        // A BMP and a JPEG, or previews in several sources, stand for one file.
        if (found != byStem.end() && listed.emplace(found->first, true).second) {
            items.push_back(found->second);
        }
    }
    std::sort(items.begin(), items.end(), CompareArtNames);

    // Indexes are final only after the sort, so the selection is looked up here. Extensions are
    // ignored, and a file that is not listed leaves selected at -1.
    if (!browser.GetSelection().empty()) {
        const std::string wanted = StemPath(browser.GetSelection());
        for (size_t i = 0; i < items.size(); ++i) {
            if (EqualNoCase(StemPath(items[i]), wanted)) {
                selected = int32_t(i);
                break;
            }
        }
    }
}

// Scrolls to the page that holds the selected item, or to the top when there is none. With 3 rows
// of 4 columns, item 17 is on the second page: 3 * (17 / 12) = row 3. OnSize calls this too, so
// resizing also returns to that page.
void ArtThumbnails::UpdateScrollBar() {
    const Grid grid = GetGrid();
    const int32_t position = selected >= 0 ? grid.rows * (selected / (grid.rows * grid.columns)) : 0;
    bar.SetScrollInfo(std::max(grid.totalRows - 1, 0), grid.rows, position);
}

void ArtThumbnails::Scroll(SkinScrollBar::Request request, int32_t trackPosition) {
    const int32_t before = bar.GetPosition();
    int32_t wanted = before;
    switch (request) {
    case SkinScrollBar::Request::LineUp:
        wanted = before - 1;
        break;
    case SkinScrollBar::Request::LineDown:
        wanted = before + 1;
        break;
    case SkinScrollBar::Request::PageUp:
        wanted = before - bar.GetPage();
        break;
    case SkinScrollBar::Request::PageDown:
        wanted = before + bar.GetPage();
        break;
    case SkinScrollBar::Request::ThumbTrack:
        wanted = trackPosition;
        break;
    }
    // The wanted row may lie outside the range, such as -1 at the top, so what counts is the
    // position the bar reports back. The background is rebuilt because the number of cells drawn
    // in it depends on the position.
    if (bar.SetPosition(wanted) != before) {
        backgroundDirty = true;
        Invalidate();
    }
}

bool ArtThumbnails::OnMouseWheel(int32_t delta, const Platform::MouseEvent&) {
    const int lines = Platform::GetWheelScrollLines();
    // A negative line count stands for scrolling by pages, one for each wheel message.
    if (lines < 0) {
        Scroll(delta > 0 ? SkinScrollBar::Request::PageUp : SkinScrollBar::Request::PageDown);
        return true;
    }
    // The number of steps grows with both the turn and the line setting: two notches at 3 lines
    // give 6 rows.
    const int32_t steps = std::abs(delta) * lines / Platform::WheelDelta;
    for (int32_t i = 0; i < steps; ++i) {
        Scroll(delta > 0 ? SkinScrollBar::Request::LineUp : SkinScrollBar::Request::LineDown);
    }
    return true;
}

// The grid holds the focus, so keys meant for the dialog arrive here and are passed on.
void ArtThumbnails::OnKeyDown(const Platform::KeyEvent& key) { browser.HandleDialogKey(*this, key.key); }

void ArtThumbnails::OnSize(Platform::Size size) {
    const Rect strip{std::max(0, size.width - SkinScrollBar::Width), 0, size.width, size.height};
    // A size message can come while the grid is being created, before the bar exists.
    if (bar.IsCreated() && bar.GetRectInParent() != strip) {
        bar.Move(strip);
    }
    // The cached background has the old size, and the new size may change the number of columns
    // and rows.
    backgroundDirty = true;
    UpdateScrollBar();
}

// A null result is kept in the list like any other, and its cell shows only the label.
std::unique_ptr<PreviewHandle> ArtThumbnails::PreviewOf(const std::string& path) const {
    App& app = App::Get();
    switch (browser.GetKind()) {
    case FileKind::Image:
        return app.GetPreview(path);
    case FileKind::Model:
        return app.GetObjectPreview(path, nullptr);
    case FileKind::Style:
        return app.GetImagePreview(path);
    default:
        return nullptr;
    }
}

// Fills previews in item order, so that previews[i] always belongs to items[i]. The clock is
// checked after each one, so every call makes progress even when a single preview takes longer
// than the budget. Returns whether anything was added and a repaint is due.
bool ArtThumbnails::LoadPreviews() {
    const int64_t start = UIClockMs();
    bool loaded = false;
    while (previews.size() < items.size()) {
        previews.push_back(PreviewOf(items[previews.size()]));
        loaded = true;
        if (UIClockMs() - start > TickBudget) {
            break;
        }
    }
    return loaded;
}

void ArtThumbnails::OnTimer(uint32_t id) {
    if (id == TimerId && LoadPreviews()) {
        // The cached background holds no thumbnails, so it stays valid.
        Invalidate(false);
    }
}

int32_t ArtThumbnails::FirstVisibleRow(const Grid& grid) const {
    // The inner maximum keeps the range valid for an empty list, where it gives row 0.
    return std::clamp(bar.GetPosition(), 0, std::max(grid.totalRows - 1, 0));
}

// Draws what stays the same between scrolls and resizes: the skin's background and one empty cell
// for each visible item. Without a skin the bitmap stays black. With 10 items in 4 columns
// scrolled to row 2, only the cells of items 8 and 9 are drawn.
void ArtThumbnails::RebuildBackground() {
    const Rect client = GetClientRect();
    background.Resize(std::max(1, client.Width()), std::max(1, client.Height()), 0xFF000000);
    Platform::Canvas canvas(background);
    const Point origin = ClientToScreen(Point{});
    const UISkin* skin = UISkin::Get();
    if (skin != nullptr) {
        skin->FillBackground(canvas, background.GetBounds(), origin);
    }
    if (skin != nullptr && cellImage != nullptr) {
        const Grid grid = GetGrid();
        const size_t first = size_t(FirstVisibleRow(grid)) * size_t(grid.columns);
        const size_t end = std::min(items.size(), first + size_t(grid.rows) * size_t(grid.columns));
        for (size_t index = first; index < end; ++index) {
            const size_t cell = index - first;
            const Point at{int32_t(cell % size_t(grid.columns)) * cellSize.width,
                           int32_t(cell / size_t(grid.columns)) * cellSize.height};
            skin->DrawImage(canvas, *cellImage, at, ClientToScreen(at));
        }
    }
    backgroundDirty = false;
}

bool ArtThumbnails::OnEraseBackground(Platform::Canvas&) {
    if (backgroundDirty) {
        RebuildBackground();
    }
    // Nothing is drawn here, since OnPaint covers the whole client area in one copy; erasing first
    // would flicker.
    return true;
}

void ArtThumbnails::DrawItem(Platform::Canvas& canvas, size_t index, Point cell) const {
    const bool isSelected = int32_t(index) == selected;
    const Rect picture = PictureRect.Offset(cell);
    Rect label = LabelRect.Offset(cell);
    // A thumbnail not loaded yet leaves the cell image alone; the selection shows on its label all the same.
    if (index < previews.size() && previews[index] != nullptr) {
        if (const Platform::Bitmap* bitmap = previews[index]->GetBitmap()) {
            canvas.StretchCopy(picture, *bitmap, bitmap->GetBounds());
        }
        const int width = isSelected ? 4 : 1;
        const uint32_t colour = isSelected ? SelectedColour : 0x000000;
        // Each ring lies one pixel further in, so the thicker frame of the selection covers the
        // picture's edge and not the space around it.
        for (int i = 0; i < width; ++i) {
            canvas.Draw3dRect(picture.Inflate(-i, -i), colour, colour);
        }
    }
    if (isSelected) {
        // The fill has to come before the text, which is drawn with a transparent background.
        canvas.FillSolid(label, SelectedColour);
    }
    canvas.SetFont(Platform::Theme::GetDialogFont());
    canvas.SetTextColour(0x000000);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    canvas.DrawText(SplitPath(ToProgramPath(items[index])).name, label, LabelFormat);
}

void ArtThumbnails::OnPaint(Platform::Canvas& target) {
    if (backgroundDirty) {
        RebuildBackground();
    }
    // Items are drawn on a copy, so the cached background can serve the next paint. The inner
    // block ends the canvas's life before the frame is copied out.
    Platform::Bitmap frame = background;
    {
        Platform::Canvas canvas(frame);
        const Grid grid = GetGrid();
        // This is the same range and cell arithmetic as in RebuildBackground; they must agree for
        // items to land on their cells.
        const size_t first = size_t(FirstVisibleRow(grid)) * size_t(grid.columns);
        const size_t end = std::min(items.size(), first + size_t(grid.rows) * size_t(grid.columns));
        for (size_t index = first; index < end; ++index) {
            const size_t cell = index - first;
            DrawItem(canvas, index,
                     {int32_t(cell % size_t(grid.columns)) * cellSize.width,
                      int32_t(cell / size_t(grid.columns)) * cellSize.height});
        }
    }
    target.Copy({0, 0}, frame, frame.GetBounds());
}

// A miss changes nothing, so clicking an empty cell keeps the earlier choice. The dialog is told
// the path, which updates its label and OK button.
bool ArtThumbnails::SelectAt(Point point) {
    const int32_t index = HitTest(point);
    if (index < 0) {
        return false;
    }
    selected = index;
    browser.SetSelection(items[size_t(index)]);
    Invalidate(false);
    return true;
}

void ArtThumbnails::OnLButtonDown(const Platform::MouseEvent& e) {
    SetFocus();
    SelectAt(e.point);
}

void ArtThumbnails::OnLButtonDoubleClick(const Platform::MouseEvent& e) {
    // Closes only when the double click hit an item; otherwise an earlier selection would be
    // accepted by a click on empty space.
    if (SelectAt(e.point)) {
        browser.OnOK();
    }
}
