// The base of the Add tools. While an Add tool is current it shows the property panel of its object
// class over the class's default table, builds the object from the user's clicks and those defaults,
// and commits it as one undoable step named by the tool's command. After a commit the tool hands over
// to the Move tool at the next frame, unless CTRL is held, in which case it stays for the next object.
//
// An armed tool has taken the selection away (nothing is selected while the user places the object)
// and gives it back when the tool is left without a commit.
#pragma once

#include "core/Handle.h"
#include "document/Forward.h"
#include "document/Tool.h"

#include <vector>

class CreateTool : public Tool {
    ENGINE_ABSTRACT_CLASS(CreateTool, Tool)

public:
    // The tool adds objects of objectClass with the defaults, shows cursor entry cursor and answers
    // the command.
    CreateTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor, Props& defaults);
    ~CreateTool() override;

    // ---- Tool ----
    void Update() override;
    void Activate() override;
    void SetCursor() override { ShowCursor(cursorEntry); }
    int32_t GetCommandId() const override { return commandId; }

    // ---- CreateTool ----
    // Takes the selection away, to be given back when the tool is left without a commit.
    virtual void Begin();
    // Gives the capture up and, while armed, the selection back.
    virtual void End();
    // Commits the object as one undo step; with CTRL held the tool arms itself again, otherwise the
    // Move tool becomes current at the next frame.
    virtual void FinishObject(Object* object, int32_t command);
    // Shows the panel of the object class over the default table.
    virtual void CreatePanel();

    bool IsArmed() const { return Armed; }
    int32_t GetObjectClass() const { return objectClassId; }
    Props& GetDefaults() const { return defaultTable; }

protected:
    // The ground point under a client point, on the grid when grid snap is on; false when the ray
    // meets no ground.
    static bool PickGround(const CursorPoint& point, Vec3& out);
    // The squared distance in pixels between the screen points of two world points.
    static int32_t ScreenDistanceSquared(const Vec3& a, const Vec3& b);
    // A new object of the tool's class, not in the scene; null when the class is not in the program.
    Object* CreateObject() const;
    // The base's handling of a right release; true when the tool may treat it as its own right click,
    // false when it ended a camera drag or belonged to a chord of both buttons.
    bool IsOwnRightClick(const CursorPoint* point);
    // The base's handling of a left press; true when it belongs to a camera drag (a pending right
    // press included), which then marks the right press as a chord.
    bool IsCameraLeftPress(const CursorPoint* point);
    // The arrow keys as the base handles them, ESC leaves for the Move tool.
    bool HandleCommonKey(int32_t key);
    static void RequestRedraw();
    // Whether CTRL is held.
    static bool IsControlHeld();

    bool Armed = false;
    // The selection when the tool was armed, by handle: an object deleted or taken out of the scene
    // meanwhile is skipped when the selection comes back.
    std::vector<Handle> SavedSelection;

private:
    void RestoreSelection();

    int32_t objectClassId;
    int32_t commandId;
    int32_t cursorEntry;
    Props& defaultTable;
    // A left press came while the right button was pending: that right release is no click of ours.
    bool rightChorded = false;
};
