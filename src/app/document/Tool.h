// The base of every editing tool as the Scene drives it. The current tool is an engine object made
// through the class registry; the scene hands it every input event, updates it once per frame, draws
// it after the objects and tells it when the selection changed.
#pragma once

#include "app/core/ClassInfo.h"
#include "app/core/Control.h"

#include <cstdint>

class Tool : public Control {
    ENGINE_ABSTRACT_CLASS(Tool, Control)

public:
    Tool(int32_t index, uint32_t magic) : Control(index, magic) {}

    // Called by the scene once, right after the tool became current.
    virtual void Activate() {}
    // Sets the view's cursor for the tool; the scene calls it when the tool is chosen again.
    virtual void SetCursor() {}
    // True for the tools that work on the selection: their panel is the selection's property panel.
    virtual bool RedrawsOnActivate() const { return false; }
    // After the selection changed and the panel was refreshed.
    virtual void OnSelectionChanged() {}
    // The help topic of the tool, 0 for none.
    virtual int32_t GetHelpTopic() const { return 0; }
    // The command whose string gives the tool's status-bar prompt.
    virtual int32_t GetCommandId() const { return 0; }
};

// A queued event to the scene that names a tool class: when the flag is clear, the tool becomes
// current. Tools post it to hand over to another tool once their input handler has returned.
constexpr int32_t ToolChangeEventCode = 0;
