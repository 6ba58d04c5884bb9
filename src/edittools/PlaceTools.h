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

// The Add tools of objects hung on another: a ghost set up from the defaults follows the mouse and, while a
// parent object of the class lies under it, mounts itself on it at the point hit; it is drawn and a left
// click commits it only while it is mounted. A wall object mounts on the nearest wall of a house, deck
// stairs on the nearest edge of a deck.
class MountTool : public PlaceTool {
    ENGINE_ABSTRACT_CLASS(MountTool, PlaceTool)

public:
    MountTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor, Props& defaults,
              int32_t parentClass);

    // ---- Tool ----
    void Render(RenderContext* context) override;
    bool OnLButtonDown(const CursorPoint* point) override;

    // ---- PlaceTool ----
    // Sets the ghost up from the defaults at the origin, off any parent, then mounts it when a parent lies
    // under the mouse.
    void Track() override;

    // ---- MountTool ----
    // Mounts the ghost on the parent nearest the point.
    virtual void Mount(const Vec3& point) = 0;
    // Takes the ghost off its parent.
    virtual void Unmount() = 0;
    virtual bool IsMounted() const = 0;

    // The point of a parent under the mouse, on the grid when grid snap is on; false when none is hit.
    bool PickParent(Vec3& point) const;

private:
    int32_t parentClassId;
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
