// The garden wizard's placement map.
#include "ui/LotPlacementMap.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/ControlPointOutline.h"
#include "document/Object.h"
#include "platform/font/Font.h"
#include "platform/ResourceIds.h"
#include "platform/system/TextCase.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Theme.h"
#include "platform/window/WaitCursor.h"
#include "ui/StyleFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t PondColour = Platform::MakeRgb(127, 187, 255);
constexpr uint32_t BuildingColour = Platform::MakeRgb(255, 255, 160);
constexpr uint32_t DeckColour = Platform::MakeRgb(225, 133, 93);
constexpr uint32_t FenceColour = Platform::MakeRgb(136, 54, 18);
constexpr uint32_t LabelColour = Platform::MakeRgb(0, 0, 0);
constexpr uint32_t FenceLabelColour = Platform::MakeRgb(255, 255, 255);
// Keeps the rounded value well inside the range of int, with room to add a symbol's position.
constexpr float PixelLimit = 30000;
// Text flags of the labels: centred on one line.
constexpr uint32_t LabelFormat = Platform::TextFormat::Center | Platform::TextFormat::VCenter |
                                 Platform::TextFormat::SingleLine | Platform::TextFormat::NoClip;

// Compose places the labels by this height and SymbolAt uses it for the fence's label, so the
// clickable strip matches the drawn text. Without a dialog font it is 13.
int LineHeight() {
    Platform::Font* font = Platform::Theme::GetDialogFont();
    return font != nullptr ? font->GetMetrics().lineHeight : 13;
}

// A lot side in world units: 12 to the foot, cut to whole metres in metric mode.
float LotSide(int feet) {
    float units = float(feet) * 12;
    if (const Settings* settings = App::Get().GetSettings(); settings != nullptr && settings->IsMetric()) {
        // The cast drops the part of a metre: 50 feet are 600 units or 15.24 m, which becomes 15
        // m, about 590.6 units.
        units = float(int(units * 0.0254f)) * 39.37008f;
    }
    return units;
}

} // namespace

// All four edges are inclusive pixels, which is why SymbolAt adds 1 to right and bottom and Clamp
// works with width - 1.
void LotPlacementMap::Bounds::Extend(Platform::Point p) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
}

LotPlacementMap::LotPlacementMap() : grass(SkinBitmapId::Grass, {}, 0) {}

LotPlacementMap::~LotPlacementMap() { Destroy(); }

// Refuses infinities and values that are not numbers before rounding, since clamping does not
// remove a NaN and lround has no defined result for it.
std::optional<Platform::Point> LotPlacementMap::PixelOf(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return std::nullopt;
    }
    const auto saturate = [](float v) { return int(std::lround(std::clamp(v, -PixelLimit, PixelLimit))); };
    return Platform::Point{saturate(x), saturate(y)};
}

// Create must come before the lot size and the styles are set: outlines are stored in pixels at
// this width and height and are not scaled again later.
bool LotPlacementMap::Create(Platform::Window& page, const Platform::Rect& rect) {
    if (!CreateChild(page, rect, 0, 0)) {
        return false;
    }
    width = std::max(rect.Width(), 1);
    height = std::max(rect.Height(), 1);
    positions[PondSymbol] = {width / 2, height / 2};
    // The house starts a quarter of the height from the bottom, below the pond and the fence,
    // which both start in the middle.
    positions[HouseSymbol] = {width / 2, 3 * height / 4};
    positions[FenceSymbol] = {width / 2, height / 2};
    return true;
}

// Converts an offset from a symbol's centre, not a place on the map, so the world origin gives
// pixel (0, 0). The sign of z flips because pixels count downwards. A coordinate that is no finite
// number gives (0, 0).
Platform::Point LotPlacementMap::ToPixels(const Vec3& world) const {
    const std::optional<Platform::Point> p =
        PixelOf(world.x * float(width) / GardenSize, -world.z * float(height) / GardenSize);
    return p.value_or(Platform::Point{});
}

// Converts a place on the map, with the world origin at the bottom left: client (0, 0) becomes z =
// GardenSize, and y = height becomes z = 0. It is therefore not the inverse of ToPixels.
Vec3 LotPlacementMap::ToWorld(Platform::Point client) const {
    return {float(client.x) * GardenSize / float(width), 0, float(height - client.y) * GardenSize / float(height)};
}

// Meant for the pond and the house; the fence has no polygons and is kept in fenceLine.
const std::vector<LotPlacementMap::Polygon>& LotPlacementMap::GetPolygons(Symbol symbol) const {
    return symbol == PondSymbol ? pondPolygons : housePolygons;
}

void LotPlacementMap::SetLotSize(int widthFeet, int lengthFeet) {
    lotWidth = widthFeet;
    lotLength = lengthFeet;
    const float w = LotSide(widthFeet) / 2;
    const float l = LotSide(lengthFeet) / 2;
    fenceLine.clear();
    bounds[FenceSymbol] = Bounds{};
    // The first corner is repeated to close the line. The first two corners must stay the ends of
    // the top edge, because Compose places the fence label between them.
    for (const Vec3& corner : {Vec3{-w, 0, l}, Vec3{w, 0, l}, Vec3{w, 0, -l}, Vec3{-w, 0, -l}, Vec3{-w, 0, l}}) {
        fenceLine.push_back(ToPixels(corner));
        bounds[FenceSymbol].Extend(fenceLine.back());
    }
    Invalidate();
}

void LotPlacementMap::SetPondStyle(const std::string& path) {
    // A path that differs only in case is the same style and is not loaded again. Changing to an
    // empty path clears the shape.
    if (!Platform::EqualNoCase(path, pondStyle) || (pondStyle.empty() && !path.empty())) {
        pondStyle = path;
        LoadShape(PondSymbol, path);
    }
}

void LotPlacementMap::SetHouseStyle(const std::string& path) {
    if (!Platform::EqualNoCase(path, houseStyle) || (houseStyle.empty() && !path.empty())) {
        houseStyle = path;
        LoadShape(HouseSymbol, path);
    }
}

// Old polygons, bounds and centre are cleared first, so an empty path or a file that does not load
// leaves a symbol without a shape, which SymbolAt then skips.
void LotPlacementMap::LoadShape(Symbol symbol, const std::string& path) {
    Platform::WaitCursor wait;
    std::vector<Polygon>& polygons = symbol == PondSymbol ? pondPolygons : housePolygons;
    Vec3& centre = symbol == PondSymbol ? pondCentre : houseCentre;
    polygons.clear();
    bounds[symbol] = Bounds{};
    centre = Vec3{0, 0, 0};
    std::vector<Object*> objects;
    if (!path.empty() && LoadStyleFile(path, objects)) {
        const int32_t first = symbol == PondSymbol ? ClassIds::Pond : ClassIds::Building;
        const int32_t second = symbol == PondSymbol ? ClassIds::Stream : ClassIds::Deck;
        BoundingBox box;
        // The centre of this box becomes the symbol's origin, so dragging moves the shape by its
        // middle. If there is no box, the centre stays at zero.
        if (GetShapeBounds(objects, first, second, box)) {
            centre = box.GetCenter();
        }
        for (Object* object : objects) {
            ControlPointOutline* outline = object->GetOutline();
            // A style file may hold other objects; only those of the two wanted classes that have
            // an outline are drawn.
            if (outline == nullptr || (!object->IsKindOf(first) && !object->IsKindOf(second))) {
                continue;
            }
            Polygon polygon;
            polygon.colour = symbol == PondSymbol               ? PondColour
                             : object->IsKindOf(ClassIds::Deck) ? DeckColour
                                                                : BuildingColour;
            for (int32_t i = 0; i < outline->GetPointCount(); ++i) {
                // A pond reaching from x 100 to 300 has its centre at 200, so its points run from
                // -100 to 100 before scaling.
                const Vec3 p = outline->GetPoint(i).Subtract(centre);
                const std::optional<Platform::Point> pixel =
                    PixelOf(p.x * float(width) / GardenSize, -p.z * float(height) / GardenSize);
                if (!pixel) {
                    App::Get().Log("LotPlacementMap::LoadShape: %s has a point that is no number; it is left out",
                                   path.c_str());
                    // Only this point is skipped; the rest of the outline is still used.
                    continue;
                }
                polygon.points.push_back(*pixel);
                bounds[symbol].Extend(*pixel);
            }
            if (polygon.points.size() >= 2) {
                polygons.push_back(std::move(polygon));
            }
        }
        // The polygons hold their own pixel points, so the loaded objects are no longer needed.
        DestroyStyleObjects(objects);
    }
    Invalidate();
}

LotPlacementMap::Symbol LotPlacementMap::SymbolAt(Platform::Point p) const {
    // The fence comes last because its rectangle spans the whole lot and would otherwise take the
    // clicks meant for a pond or house inside it. The test uses bounding boxes, not the exact
    // outlines.
    for (const Symbol symbol : {PondSymbol, HouseSymbol, FenceSymbol}) {
        const Bounds& b = bounds[symbol];
        if (b.IsEmpty()) {
            continue;
        }
        const Platform::Point at = positions[symbol];
        Platform::Rect rect{at.x + b.left, at.y + b.top, at.x + b.right + 1, at.y + b.bottom + 1};
        if (symbol == FenceSymbol) {
            // The fence's label lies above its top line.
            rect = {rect.left - 4, rect.top - 4 - LineHeight(), rect.right + 4, rect.bottom + 4};
        }
        if (rect.Contains(p)) {
            return symbol;
        }
    }
    return NoSymbol;
}

Platform::Point LotPlacementMap::Clamp(Symbol symbol, Platform::Point p) const {
    const Bounds& b = bounds[symbol];
    if (b.IsEmpty()) {
        return p;
    }
    // Left and top first; right and bottom win for a symbol larger than the map.
    p.x = std::max(p.x, -b.left);
    // On a map 300 wide, bounds of -20 to 20 keep x between 20 and 279. Bounds of -200 to 200 do
    // not fit: x is first raised to 200, then lowered to 99, which puts the right edge at pixel
    // 299.
    p.y = std::max(p.y, -b.top);
    p.x = std::min(p.x, width - 1 - b.right);
    p.y = std::min(p.y, height - 1 - b.bottom);
    return p;
}

// Draws into an off-screen bitmap that OnPaint copies in one go, so no half-drawn map shows while
// dragging. The fence is drawn before the pond and house, which then lie on top of it.
Platform::Bitmap LotPlacementMap::Compose() {
    Platform::Bitmap picture(width, height);
    Platform::Canvas canvas(picture);
    canvas.FillRect({0, 0, width, height}, Platform::Brush::Pattern(grass));
    canvas.SetFont(Platform::Theme::GetDialogFont());
    canvas.SetBackMode(Platform::BackMode::Transparent);
    const int line = LineHeight();
    // Stored outlines are relative to their symbol, so a drag changes only the position and the
    // points are shifted here for each picture.
    const auto offset = [](const std::vector<Platform::Point>& points, Platform::Point at) {
        std::vector<Platform::Point> moved;
        for (const Platform::Point& p : points) {
            moved.push_back({p.x + at.x, p.y + at.y});
        }
        return moved;
    };
    if (fenceLine.size() >= 2) {
        const Platform::Point at = positions[FenceSymbol];
        canvas.SetPen(Platform::Pen::Solid(FenceColour));
        canvas.Polyline(offset(fenceLine, at));
        // One line high, directly above the top edge. The format does not clip, so the word still
        // shows in full on a lot narrower than the text.
        Platform::Rect label{at.x + fenceLine[0].x, at.y + fenceLine[0].y - line, at.x + fenceLine[1].x,
                             at.y + fenceLine[0].y};
        canvas.SetTextColour(FenceLabelColour);
        canvas.DrawText("Fence", label, LabelFormat);
    }
    for (const Symbol symbol : {PondSymbol, HouseSymbol}) {
        const Platform::Point at = positions[symbol];
        // Without this the fence's pen would also draw an edge around the filled shapes.
        canvas.SetPen(Platform::Pen::None());
        for (const Polygon& polygon : GetPolygons(symbol)) {
            canvas.SetBrush(Platform::Brush::Solid(polygon.colour));
            canvas.Polygon(offset(polygon.points, at));
        }
        // The label is centred on the symbol's position and is drawn even when no shape is loaded.
        Platform::Rect label{at.x - 100, at.y - line, at.x + 100, at.y + line};
        canvas.SetTextColour(LabelColour);
        canvas.DrawText(symbol == PondSymbol ? "Pond" : "House", label, LabelFormat);
    }
    return picture;
}

void LotPlacementMap::OnPaint(Platform::Canvas& canvas) {
    const Platform::Bitmap picture = Compose();
    canvas.Copy({0, 0}, picture, picture.GetBounds());
}

void LotPlacementMap::OnLButtonDown(const Platform::MouseEvent& e) {
    const Symbol symbol = SymbolAt(e.point);
    if (symbol == NoSymbol) {
        return;
    }
    grabbed = symbol;
    // Remembers where inside the symbol it was grabbed, so it does not jump to the mouse. Grabbed
    // at (110, 95) with its position at (100, 100), the offset is (10, -5); a move to (150, 120)
    // then puts it at (140, 125).
    grabOffset = {e.point.x - positions[symbol].x, e.point.y - positions[symbol].y};
    // With the capture, moves and the button release still arrive when the mouse leaves the map;
    // otherwise the drag would not end there.
    SetCapture();
    Invalidate();
}

void LotPlacementMap::OnMouseMove(const Platform::MouseEvent& e) {
    if (grabbed == NoSymbol) {
        return;
    }
    const auto symbol = Symbol(grabbed);
    // The limit is applied to the position, not the mouse, so a symbol stops at the border and
    // follows again once the mouse comes back.
    positions[symbol] = Clamp(symbol, {e.point.x - grabOffset.x, e.point.y - grabOffset.y});
    Invalidate();
}

void LotPlacementMap::OnLButtonUp(const Platform::MouseEvent&) {
    if (grabbed != NoSymbol) {
        // Cleared before the capture is released, because the release itself can call
        // OnCaptureChanged.
        grabbed = NoSymbol;
        ReleaseCapture();
        Invalidate();
    }
}

// Losing the capture to another window ends the drag too; the symbol stays where the last move put
// it.
void LotPlacementMap::OnCaptureChanged(Platform::WindowId) { grabbed = NoSymbol; }
