// The grid of the art browser: the art files of one folder that have a stored preview, as cells of the
// skin's cell image with the file's thumbnail and name, scrolled by rows with the skinned scroll bar and
// the wheel. Thumbnails are loaded lazily on a 20 ms timer, in display order and at most about 250 ms of
// work per tick, so that a folder of many large models never blocks the window. The skin background and
// the cells are kept in a cache that only a size change or a scroll rebuilds; each paint composes the
// cache and the items off screen and copies them in one piece.
#pragma once

#include "core/Paths.h"
#include "core/PreviewLibrary.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Window.h"
#include "ui/SkinScrollBar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ArtBrowser;
class SkinImage;

// The order of the grid, on the file names without folder and extension: by the stem (the text before
// the first digit) without regard to case; within a stem, names without a trailing number first, then
// by the trailing number; then by the whole path without regard to case, and last with it. So Plant2
// comes before Plant10, and A1x, A9, A10 in that order.
bool CompareArtNames(const std::string& a, const std::string& b);

class ArtThumbnails : public Platform::Window {
public:
    struct Grid {
        int32_t columns = 1;
        int32_t rows = 1;
        int32_t totalRows = 0;
    };

    // Fixed geometry of a cell, relative to its top-left corner.
    static constexpr Platform::Rect PictureRect{5, 5, 117, 117};
    static constexpr Platform::Rect LabelRect{5, 117, 117, 133};
    static constexpr uint32_t SelectedColour = 0x00FFFF;
    static constexpr uint32_t LabelFormat = 0x8021; // centred, one line, an ellipsis at the end
    static constexpr uint32_t TimerId = 1;
    static constexpr uint32_t TimerPeriod = 20;
    // A tick starts no thumbnail after this many milliseconds of work.
    static constexpr int64_t TickBudget = 250;

    // Made as a child of the browser's window once that exists (Create).
    explicit ArtThumbnails(ArtBrowser& owner);
    ~ArtThumbnails() override;

    // The visible child with its scroll bar, the timer and the focus; a failure ends the program.
    bool Create();

    // Shows a folder (absolute, ending in a backslash; empty for none): no selection, the previews let go
    // and the unreferenced ones purged from the cache, the folder listed.
    void SetFolder(const std::string& folder);
    const std::string& GetFolder() const { return folder; }
    // The files of the folder that have a stored preview, sorted, and the selection found among them.
    void ListFiles();

    Grid GetGrid() const;
    // The item under a point of the client area, or -1.
    int32_t HitTest(Platform::Point point) const;
    void UpdateScrollBar();
    // A scroll request; the position changes within the scroll bar's limits.
    void Scroll(SkinScrollBar::Request request, int32_t trackPosition = 0);
    // One timer tick's work: thumbnails in display order within the budget. True when any was loaded.
    bool LoadPreviews();

    const std::vector<std::string>& GetItems() const { return items; }
    size_t GetLoadedCount() const { return previews.size(); }
    const PreviewHandle* GetPreview(size_t index) const {
        return index < previews.size() ? previews[index].get() : nullptr;
    }
    int32_t GetSelectedIndex() const { return selected; }
    int32_t GetScrollPosition() const { return bar.GetPosition(); }
    const SkinScrollBar& GetScrollBar() const { return bar; }
    bool IsBackgroundDirty() const { return backgroundDirty; }
    Platform::Size GetCellSize() const { return cellSize; }
    // The part of the client area the cells use: all but the scroll bar's strip.
    Platform::Rect GetGridRect() const;

protected:
    void OnDestroy() override;
    void OnSize(Platform::Size size) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    void OnPaint(Platform::Canvas& canvas) override;
    void OnTimer(uint32_t id) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonDoubleClick(const Platform::MouseEvent& e) override;
    bool OnMouseWheel(int32_t delta, const Platform::MouseEvent& e) override;
    // The grid has no keys of its own: Enter, Escape and Tab act on the dialog.
    void OnKeyDown(const Platform::KeyEvent& key) override;

private:
    // The first visible row, within the rows there are.
    int32_t FirstVisibleRow(const Grid& grid) const;
    void RebuildBackground();
    void DrawItem(Platform::Canvas& canvas, size_t index, Platform::Point cell) const;
    std::unique_ptr<PreviewHandle> PreviewOf(const std::string& path) const;
    // Selects the item under the point and tells the browser; false when there is none.
    bool SelectAt(Platform::Point point);

    ArtBrowser& browser;
    std::vector<std::string> items;
    std::vector<std::unique_ptr<PreviewHandle>> previews;
    std::string folder;
    const SkinImage* cellImage = nullptr;
    Platform::Size cellSize{122, 137};
    int32_t selected = -1;
    uint32_t timer = 0;
    Platform::Bitmap background;
    bool backgroundDirty = true;
    SkinScrollBar bar;
};
