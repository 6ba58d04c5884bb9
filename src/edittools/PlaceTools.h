// The Add tools that place one object with a click: a ghost of the object stands on the ground under
// the mouse and a left click commits it. The ghost is a real object of the tool's class that is not in
// the scene; the tool draws it and rebuilds it from the current defaults whenever it comes back onto
// the ground.
#pragma once

#include "edittools/CreateTool.h"

class PlaceTool : public CreateTool {
    ENGINE_ABSTRACT_CLASS(PlaceTool, CreateTool)

public:
    using CreateTool::CreateTool;
    ~PlaceTool() override;

    // ---- Tool ----
    void Render(RenderContext* context) override;
    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnKeyDown(int32_t key) override { return HandleCommonKey(key); }

    // ---- PlaceTool ----
    // Puts the ghost on the ground under MousePos, making it when it is missing; off the ground the
    // ghost goes.
    virtual void Track();
    // A new ghost, in editing.
    virtual Object* CreateGhost();
    // Sets the ghost up at the ground position from the current defaults.
    virtual void PlaceGhost(const Vec3& position) = 0;

    Object* GetGhost() const { return Ghost; }

protected:
    // The object being placed, owned by the tool until it is committed; null while the mouse is off
    // the ground.
    Object* Ghost = nullptr;
};

class AddAccessoryTool : public PlaceTool {
    ENGINE_CLASS(AddAccessoryTool, PlaceTool)

public:
    AddAccessoryTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;

protected:
    AddAccessoryTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, Props& defaults);
};

class AddTreeTool final : public AddAccessoryTool {
    ENGINE_CLASS(AddTreeTool, AddAccessoryTool)

public:
    AddTreeTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddPlantTool final : public AddAccessoryTool {
    ENGINE_CLASS(AddPlantTool, AddAccessoryTool)

public:
    AddPlantTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddRockTool final : public AddAccessoryTool {
    ENGINE_CLASS(AddRockTool, AddAccessoryTool)

public:
    AddRockTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddLightTool final : public AddAccessoryTool {
    ENGINE_CLASS(AddLightTool, AddAccessoryTool)

public:
    AddLightTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddPictureTool final : public PlaceTool {
    ENGINE_CLASS(AddPictureTool, PlaceTool)

public:
    AddPictureTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

class AddTextTool final : public PlaceTool {
    ENGINE_CLASS(AddTextTool, PlaceTool)

public:
    AddTextTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};

// The tree designer's tool: the ghost is a designed tree grown from the tool panel's values.
class AddTreeEditorTool final : public PlaceTool {
    ENGINE_CLASS(AddTreeEditorTool, PlaceTool)

public:
    AddTreeEditorTool(int32_t index, uint32_t magic);
    static ClassInfo& GetClassInfo();
    void PlaceGhost(const Vec3& position) override;
};
