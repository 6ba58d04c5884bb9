// What the floors above the core give the App: the document's undo stack, the render pass, whether the
// document's walkthrough runs and the program's start-up. The App's calls of the same names (PushCommand,
// Render, IsWalkthroughRunning, InitInstance ...) forward to them, so that every floor reaches them
// through the App while their code stays with the floor that owns what they work on. The App owns the
// undo stack and the start-up it is given, and borrows the render pass and the walkthrough's state.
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

// Whether the document's walkthrough runs: the Scene's own flag (document/Scene.h), asked each time, so
// that the floors below the document (the frame's sun light, the model nodes swaying in the wind) follow
// every start, stop and cancelled start of the walk without a copy of their own.
class WalkthroughService {
public:
    virtual ~WalkthroughService() = default;
    virtual bool IsWalkthroughRunning() const = 0;
};

// The program's start-up and shutdown (app/AppStartup.h).
class StartupService {
public:
    virtual ~StartupService() = default;
    virtual bool InitInstance(int argc, char** argv) = 0;
    virtual void ExitInstance() = 0;
};
