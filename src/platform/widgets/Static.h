// Static controls: a text (left, centred or right, wrapped at spaces) or an image, optionally sunken and
// optionally reporting clicks; and the hyperlink-style label, a static that looks and acts like a link.
#pragma once

#include "platform/widgets/Widget.h"
#include "platform/window/Bitmap.h"

#include <optional>

namespace Platform {

class Static : public Widget {
public:
    // An image shown in place of the text (ControlStyle::Image), with its alpha; the static keeps its own
    // copy, premultiplied.
    void SetImage(const Bitmap& image);
    const Bitmap& GetImage() const { return image; }

protected:
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnDrawItem(DrawItem& item) override { AskParentToDraw(item); }
    int32_t OnGetDialogCode() override { return DialogCode::Static; }
    void PaintText(Canvas& canvas, uint32_t colour, bool underline);

private:
    Bitmap image;
};

class HyperLink : public Static {
public:
    // The address opened on a click; empty leaves the click to the parent's command handler alone.
    void SetTarget(std::string address) { target = std::move(address); }
    bool WasVisited() const { return visited; }
    // The colour of the text once the link was followed.
    void SetVisitedColour(uint32_t value) {
        visitedColour = value;
        Invalidate();
    }

protected:
    bool OnCreate() override;
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnKeyDown(const KeyEvent& key) override;
    bool OnSetCursor(WindowId) override;
    int32_t OnGetDialogCode() override { return DialogCode::Button; }

private:
    void Follow();
    std::string target;
    bool visited = false;
    uint32_t visitedColour = 0x551A8B;
};

} // namespace Platform
