// The Add tools of the water features: fountains, waterfalls and jumping jets are placed with a click
// like any model, ponds are drawn as closed outlines like regions, and streams as centre lines like
// paths.
#pragma once

#include "edittools/PlaceTools.h"
#include "edittools/ShapeTools.h"

class AddFountainTool final : public AddAccessoryTool {
    ENGINE_CLASS(AddFountainTool, AddAccessoryTool)

public:
    AddFountainTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddWaterfallTool final : public AddAccessoryTool {
    ENGINE_CLASS(AddWaterfallTool, AddAccessoryTool)

public:
    AddWaterfallTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddJumpingJetTool final : public AddAccessoryTool {
    ENGINE_CLASS(AddJumpingJetTool, AddAccessoryTool)

public:
    AddJumpingJetTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddPondTool final : public AddRegionTool {
    ENGINE_CLASS(AddPondTool, AddRegionTool)

public:
    AddPondTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    bool CreateRegionObject(Object* object, const std::vector<Vec3>& points,
                            const std::vector<float>& sharpness) override;
};

class AddStreamTool final : public AddPathTool {
    ENGINE_CLASS(AddStreamTool, AddPathTool)

public:
    AddStreamTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    Object* FinishShape() override;
};
