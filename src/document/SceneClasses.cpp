// The Scene's class and the stand-ins it uses for classes that the floors above provide:
// a flat terrain and a sky that only keep their place in the document, and the object tools and the
// walkthrough tool without any input handling of their own. A stand-in fills only a slot that no
// real class has taken when the scene's classes are linked in.
#include "document/Scene.h"

#include "core/App.h"
#include "core/ClassInfo.h"
#include "core/ClassRegistry.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Tool.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

ClassInfoOf<Scene> s_sceneInfo;

// A class-info for a slot of the fixed table, making controls with the given factory.
class StandInClassInfo final : public ClassInfo {
public:
    using Factory = std::function<Control*(int32_t index, uint32_t magic)>;
    StandInClassInfo(int32_t id, const char* className, Factory make) : classId(id), name(className), factory(make) {}
    Control* Create(int32_t index, uint32_t magic) override { return factory(index, magic); }
    int32_t GetClassId() const override { return classId; }
    const char* GetName() const override { return name; }

private:
    int32_t classId;
    const char* name;
    Factory factory;
};

// An object that keeps its place and its keys in the document and does nothing else.
class StandInObject final : public Object {
public:
    StandInObject(int32_t index, uint32_t magic, int32_t id, const char* className, uint32_t order, uint32_t priority,
                  const BoundingBox& box)
        : Object(index, magic), classId(id), name(className), listOrder(order), renderPriority(priority), bounds(box) {
        flags |= ObjectFlags::OnePerScene;
    }
    bool IsKindOf(int32_t id) const override { return id == classId || Object::IsKindOf(id); }
    int32_t GetClassId() const override { return classId; }
    const char* GetClassName() const override { return name; }
    bool IsTerrain() const override { return classId == ClassIds::Terrain; }
    uint32_t GetListOrder() const override { return listOrder; }
    uint32_t GetRenderPriority() const override { return renderPriority; }
    BoundingBox GetBounds() override { return bounds; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }

private:
    int32_t classId;
    const char* name;
    uint32_t listOrder;
    uint32_t renderPriority;
    BoundingBox bounds;
};

class StandInTool final : public Tool {
public:
    StandInTool(int32_t index, uint32_t magic, int32_t id, const char* className, bool selectionTool, int32_t command)
        : Tool(index, magic), classId(id), name(className), worksOnSelection(selectionTool), commandId(command) {}
    bool IsKindOf(int32_t id) const override { return id == classId || Tool::IsKindOf(id); }
    int32_t GetClassId() const override { return classId; }
    const char* GetClassName() const override { return name; }
    bool RedrawsOnActivate() const override { return worksOnSelection; }
    int32_t GetCommandId() const override { return commandId; }

private:
    int32_t classId;
    const char* name;
    bool worksOnSelection;
    int32_t commandId;
};

std::vector<std::unique_ptr<StandInClassInfo>>& StandIns() {
    static std::vector<std::unique_ptr<StandInClassInfo>> s_standIns;
    return s_standIns;
}

void FillSlot(int32_t id, const char* className, StandInClassInfo::Factory factory) {
    if (!ClassRegistry::Get().IsPlaceholder(id)) {
        return;
    }
    StandIns().push_back(std::make_unique<StandInClassInfo>(id, className, std::move(factory)));
    ClassRegistry::Get().Register(StandIns().back().get());
}

// The default ground: 100 feet square from the origin, flat at height 0.
const BoundingBox s_terrainBounds(Vec3(0, 0, 0), Vec3(1200, 0, 1200));
constexpr uint32_t SkyPriority = 0x1000000;
constexpr uint32_t TerrainPriority = 0x2000000;

} // namespace

void RegisterSceneClasses() {
    (void)s_sceneInfo;
    FillSlot(ClassIds::Terrain, "Terrain", [](int32_t index, uint32_t magic) {
        return new StandInObject(index, magic, ClassIds::Terrain, "Terrain", 1, TerrainPriority, s_terrainBounds);
    });
    FillSlot(ClassIds::Skybox, "Skybox", [](int32_t index, uint32_t magic) {
        return new StandInObject(index, magic, ClassIds::Skybox, "Skybox", 0, SkyPriority, BoundingBox());
    });
    struct ToolSlot {
        int32_t id;
        const char* name;
        bool selection;
        int32_t command; // whose string gives the status-bar prompt
    };
    static constexpr ToolSlot s_tools[] = {
        {ClassIds::MoveTool, "MoveTool", true, CommandIds::Move},
        {ClassIds::RotateTool, "RotateTool", true, CommandIds::Rotate},
        {ClassIds::ScaleTool, "ScaleTool", true, CommandIds::Scale},
        {ClassIds::SubMoveTool, "SubMoveTool", true, CommandIds::SubMove},
        {ClassIds::SubRotateTool, "SubRotateTool", true, CommandIds::SubRotate},
        {ClassIds::SubScaleTool, "SubScaleTool", true, CommandIds::SubScale},
        {ClassIds::RealtimeTool, "RealtimeTool", false, CommandIds::Realtime},
    };
    for (const ToolSlot& slot : s_tools) {
        FillSlot(slot.id, slot.name, [slot](int32_t index, uint32_t magic) {
            return new StandInTool(index, magic, slot.id, slot.name, slot.selection, slot.command);
        });
    }
}
