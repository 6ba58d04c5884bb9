// The map of the garden wizard's placement page: a square top view of the 2688 x 2688 garden on grass,
// with three symbols the user drags: the pond (the outlines of the chosen pond style's ponds and
// streams), the house (the chosen house style's buildings and decks) and the fence (the lot's rectangle).
// The wizard's Finish reads the symbols' places as world positions.
//
// Style files are outside input: a shape is kept only as finite pixel offsets, and a symbol without a
// shape has empty bounds that are never offset, hit or clamped (it shows its label and stays put).
#pragma once

#include "geometry/Vector.h"
#include "platform/widgets/Static.h"
#include "platform/window/Canvas.h"
#include "ui/SkinBitmap.h"

#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

class LotPlacementMap : public Platform::Static {
public:
    enum Symbol : int { NoSymbol = 0, PondSymbol = 1, HouseSymbol = 2, FenceSymbol = 3 };

    // Bounds of a symbol's points relative to its position; empty until it has a point.
    struct Bounds {
        int left = INT_MAX;
        int top = INT_MAX;
        int right = INT_MIN;
        int bottom = INT_MIN;
        bool IsEmpty() const { return left > right || top > bottom; }
        void Extend(Platform::Point p);
    };
    struct Polygon {
        std::vector<Platform::Point> points;
        uint32_t colour = 0;
    };

    LotPlacementMap();
    ~LotPlacementMap() override;

    // A hidden child with the dialog font; the transform and the first places of the symbols follow
    // from the client size, which is fixed from here on.
    bool Create(Platform::Window& page, const Platform::Rect& rect);

    int GetLotWidth() const { return lotWidth; }
    int GetLotLength() const { return lotLength; }
    // Stores the lot size (feet) and rebuilds the fence's rectangle.
    void SetLotSize(int widthFeet, int lengthFeet);
    // Store the style and load its shape only when the path differs (in any letter case).
    void SetPondStyle(const std::string& path);
    void SetHouseStyle(const std::string& path);
    void SetFenceStyle(const std::string& path) { fenceStyle = path; }
    const std::string& GetFenceStyle() const { return fenceStyle; }

    // World positions of the symbols and the centres of the loaded shapes.
    Vec3 GetPondPosition() const { return ToWorld(positions[PondSymbol]); }
    Vec3 GetHousePosition() const { return ToWorld(positions[HouseSymbol]); }
    Vec3 GetFencePosition() const { return ToWorld(positions[FenceSymbol]); }
    const Vec3& GetPondCentre() const { return pondCentre; }
    const Vec3& GetHouseCentre() const { return houseCentre; }

    // The map transform: world (x, z) to a pixel offset (x w / 2688, -z h / 2688).
    Platform::Point ToPixels(const Vec3& world) const;
    Vec3 ToWorld(Platform::Point client) const;
    Platform::Point GetPosition(Symbol symbol) const { return positions[symbol]; }
    const Bounds& GetBounds(Symbol symbol) const { return bounds[symbol]; }
    const std::vector<Polygon>& GetPolygons(Symbol symbol) const;
    const std::vector<Platform::Point>& GetFenceLine() const { return fenceLine; }
    int GetGrabbed() const { return grabbed; }

    // The symbol a client point grabs: the pond before the house before the fence (with its label).
    Symbol SymbolAt(Platform::Point point) const;
    // A position for the symbol that keeps its bounds inside the client area (right and bottom win).
    Platform::Point Clamp(Symbol symbol, Platform::Point position) const;
    // The map as it is drawn.
    Platform::Bitmap Compose();

    // A world point as a pixel offset: finite values rounded with saturation at +-30,000; none for others.
    static std::optional<Platform::Point> PixelOf(float x, float y);

    static constexpr float GardenSize = 2688;

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId holder) override;

private:
    void LoadShape(Symbol symbol, const std::string& path);

    int width = 0;
    int height = 0;
    int lotWidth = 0;
    int lotLength = 0;
    std::string pondStyle;
    std::string houseStyle;
    std::string fenceStyle;
    std::vector<Polygon> pondPolygons;
    std::vector<Polygon> housePolygons;
    std::vector<Platform::Point> fenceLine;
    std::array<Platform::Point, 4> positions{};
    std::array<Bounds, 4> bounds{};
    Vec3 pondCentre{0, 0, 0};
    Vec3 houseCentre{0, 0, 0};
    int grabbed = NoSymbol;
    Platform::Point grabOffset;
    SkinBitmap grass;
};
