// The Add tools of the built garden around the house: retaining walls, edging, fences and decks are drawn
// point by point on the ground; deck stairs are hung on the edge of a deck under the mouse.
#pragma once

#include "edittools/PlaceTools.h"
#include "edittools/ShapeTools.h"

// Retaining walls and edging keep the click on the first point as a closed wall, and show the corners of
// their outline as sharp as the panel's corner sharpness.
class AddRetWallTool : public AddShapeTool {
    ENGINE_CLASS(AddRetWallTool, AddShapeTool)

public:
    AddRetWallTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    float GetPreviewSharpness() const override;
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;

protected:
    AddRetWallTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor,
                   Props& defaults);
    // The widths, heights and sharpness of the defaults, one per point.
    void ReadChannels(size_t count, std::vector<float>& sharpness, std::vector<float>& widths,
                      std::vector<float>& heights) const;
};

class AddEdgingTool final : public AddRetWallTool {
    ENGINE_CLASS(AddEdgingTool, AddRetWallTool)

public:
    AddEdgingTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

// A fence ends on its first point when the outline is closed there; a new fence stands on the ground
// (the default table has no elevation row).
class AddFenceTool final : public AddShapeTool {
    ENGINE_CLASS(AddFenceTool, AddShapeTool)

public:
    AddFenceTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

// A deck needs three points; its outline always closes.
class AddDeckTool final : public AddShapeTool {
    ENGINE_CLASS(AddDeckTool, AddShapeTool)

public:
    AddDeckTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

// Deck stairs: the ghost hangs on the nearest edge of the deck under the mouse and follows it along the
// edges; off every deck it lets go, is not drawn and a click commits nothing.
class AddDeckStairsTool final : public MountTool {
    ENGINE_CLASS(AddDeckStairsTool, MountTool)

public:
    AddDeckStairsTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();

    // ---- PlaceTool ----
    // The ghost's values from the defaults.
    void PlaceGhost(const Vec3& position) override;

    // ---- MountTool ----
    // Hangs the ghost on the nearest edge of the deck under the point.
    void Mount(const Vec3& point) override;
    void Unmount() override;
    bool IsMounted() const override;
};
