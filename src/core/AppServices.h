// What the floors above the core give the App: the document's undo stack, the render pass and the
// program's start-up. The App's calls of the same names (PushCommand, Render, InitInstance ...) forward
// to them, so that every floor reaches them through the App while their code stays with the floor
// that owns what they work on. The App owns the undo stack and the start-up it is given, and borrows
// the render pass.
#pragma once

#include "core/Forward.h"

#include <memory>
#include <vector>

class Command;

// The stack of done and undone commands (document/UndoStack.h).
class UndoService {
public:
    virtual ~UndoService() = default;
    virtual void PushCommand(std::unique_ptr<Command>&& command) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual const char* GetUndoName() const = 0;
    virtual const char* GetRedoName() const = 0;
    virtual void ClearUndo() = 0;
};

// Draws the active controls into the device from the current camera (document/RenderPass.h).
class RenderPassService {
public:
    virtual ~RenderPassService() = default;
    virtual void Render(const std::vector<Control*>& activeControls) = 0;
};

// The program's start-up and shutdown (app/AppStartup.h).
class StartupService {
public:
    virtual ~StartupService() = default;
    virtual bool InitInstance(int argc, char** argv) = 0;
    virtual void ExitInstance() = 0;
};
