// The Add tools of the house and what hangs on it: a house is drawn point by point like any outline; doors,
// windows and house lights follow the mouse onto the nearest wall of the house under it.
#pragma once

#include "edittools/PlaceTools.h"
#include "edittools/ShapeTools.h"

class AddBuildingTool final : public AddShapeTool {
    ENGINE_CLASS(AddBuildingTool, AddShapeTool)

public:
    AddBuildingTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    bool SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) override;
};

class AddWallObjectTool : public MountTool {
    ENGINE_ABSTRACT_CLASS(AddWallObjectTool, MountTool)

public:
    AddWallObjectTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, Props& defaults);

    // The model and elevation of the defaults.
    void PlaceGhost(const Vec3& position) override;
    void Mount(const Vec3& point) override;
    void Unmount() override;
    bool IsMounted() const override;
};

class AddDoorTool final : public AddWallObjectTool {
    ENGINE_CLASS(AddDoorTool, AddWallObjectTool)

public:
    AddDoorTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
};

class AddWindowTool final : public AddWallObjectTool {
    ENGINE_CLASS(AddWindowTool, AddWallObjectTool)

public:
    AddWindowTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
};

class AddBuildingLightTool final : public AddWallObjectTool {
    ENGINE_CLASS(AddBuildingLightTool, AddWallObjectTool)

public:
    AddBuildingLightTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    // The light colour of the defaults too.
    void PlaceGhost(const Vec3& position) override;
};
