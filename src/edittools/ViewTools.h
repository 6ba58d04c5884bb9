// The view navigation tools: a left-button drag pans, zooms or orbits the view, as the middle and right
// buttons do with every tool. They select nothing and change no object, and they do not scroll with
// the arrow keys.
#pragma once

#include "document/CommandIds.h"
#include "document/Tool.h"

// What the three share: the left-button drag from the camera saved at the press.
class ViewTool : public Tool {
    ENGINE_ABSTRACT_CLASS(ViewTool, Tool)

public:
    // cursor: the entry of the App's cursor table the tool shows; command: its menu and tool-bar command.
    ViewTool(int32_t index, uint32_t magic, int32_t cursor, int32_t command)
        : Tool(index, magic), cursorEntry(cursor), commandId(command) {}

    void SetCursor() override { ShowCursor(cursorEntry); }
    int32_t GetCommandId() const override { return commandId; }
    bool OnLButtonDown(const CursorPoint* point) override;
    bool OnLButtonUp(const CursorPoint* point) override;
    bool OnMouseMove(const CursorPoint* point) override;
    bool OnMouseWheel(int32_t lines) override;
    bool KeyScroll() override { return false; }

protected:
    // Whether a left press starts a drag in the current view.
    virtual bool CanDrag() const { return true; }
    // Moves the camera for the drag from DragStart to the point.
    virtual void Drag(const CursorPoint& point) = 0;

private:
    int32_t cursorEntry;
    int32_t commandId;
};

class PanTool final : public ViewTool {
    ENGINE_CLASS(PanTool, ViewTool)

public:
    static constexpr int32_t Command = CommandIds::Pan;

    PanTool(int32_t index, uint32_t magic) : ViewTool(index, magic, PanCursor, Command) {}
    static ClassInfo& GetClassInfo();

protected:
    void Drag(const CursorPoint& point) override;
};

class ZoomTool final : public ViewTool {
    ENGINE_CLASS(ZoomTool, ViewTool)

public:
    static constexpr int32_t Command = CommandIds::Zoom;

    ZoomTool(int32_t index, uint32_t magic) : ViewTool(index, magic, ZoomCursor, Command) {}
    static ClassInfo& GetClassInfo();

protected:
    void Drag(const CursorPoint& point) override;
};

class OrbitTool final : public ViewTool {
    ENGINE_CLASS(OrbitTool, ViewTool)

public:
    static constexpr int32_t Command = CommandIds::Orbit;

    OrbitTool(int32_t index, uint32_t magic) : ViewTool(index, magic, OrbitCursor, Command) {}
    static ClassInfo& GetClassInfo();

protected:
    // The top-down view has no orbit.
    bool CanDrag() const override;
    void Drag(const CursorPoint& point) override;
};
