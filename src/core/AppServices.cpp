// The App's calls that the floors above answer: the undo stack, the render pass, the walkthrough's state
// and start-up.
#include "core/AppServices.h"
#include "core/App.h"

void App::SetUndoService(std::unique_ptr<UndoService> service) { undoService = std::move(service); }

// The command is taken by value, so the caller has given it up in either case: with no stack
// installed it is destroyed here without being recorded.
void App::PushCommand(std::unique_ptr<Command> command) {
    // The document installs its stack before any command can be made (document/Command.cpp).
    if (undoService != nullptr) {
        undoService->PushCommand(std::move(command));
    }
}

void App::Undo() {
    if (undoService != nullptr) {
        undoService->Undo();
    }
}

void App::Redo() {
    if (undoService != nullptr) {
        undoService->Redo();
    }
}

// Null is also the answer when no stack is installed, so a caller has to test the name before
// using it.
const char* App::GetUndoName() const { return undoService != nullptr ? undoService->GetUndoName() : nullptr; }

const char* App::GetRedoName() const { return undoService != nullptr ? undoService->GetRedoName() : nullptr; }

void App::ClearUndo() {
    if (undoService != nullptr) {
        undoService->ClearUndo();
    }
}

void App::Render() {
    // A frame asked for while the window is being sized or moved is dropped, not queued. Without a
    // frame host the window counts as still, and drawing goes ahead.
    if (renderPassService == nullptr || (frameHost != nullptr && frameHost->IsSizingOrMoving())) {
        return;
    }
    renderPassService->Render(activeControls);
}

bool App::IsWalkthroughRunning() const {
    return walkthroughService != nullptr && walkthroughService->IsWalkthroughRunning();
}

void App::SetStartupService(std::unique_ptr<StartupService> service) { startupService = std::move(service); }

bool App::InitInstance(int argc, char** argv) {
    if (startupService == nullptr) {
        Log("App::InitInstance: no start-up is installed");
        return false;
    }
    return startupService->InitInstance(argc, argv);
}

void App::ExitInstance() {
    if (startupService != nullptr) {
        startupService->ExitInstance();
    } else {
        // With no start-up to hand over to, the shutdown flag is set right here; otherwise this
        // function leaves it alone.
        SetShuttingDown(true);
    }
}
