// The guard of the process-wide state around every test.
#include "ProcessState.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/SettingsBackend.h"
#include "document/DefaultPropTables.h"
#include "document/Scene.h"
#include "document/View.h"
#include "geometry/Random.h"

void ProcessStateGuard::OnTestProgramStart(const testing::UnitTest&) { startSlots = ClassRegistry::Get().SaveSlots(); }

void ProcessStateGuard::OnTestEnd(const testing::TestInfo&) {
    // Taking them down now may reach what the fixture handed them and has freed since; they go all the
    // same, so that the next test starts clean, and the failure says where to look.
    if (Scene* scene = Scene::Get()) {
        ADD_FAILURE() << "the test left its Scene alive: its fixture destroys it in TearDown";
        App::Get().DestroyControl(scene);
    }
    if (View* view = View::Get()) {
        ADD_FAILURE() << "the test left its View alive: its fixture destroys it in TearDown";
        App::Get().DestroyControl(view);
    }
    Reset();
}

void ProcessStateGuard::Reset() {
    App& app = App::Get();
    // Commands hand back the objects they own, which go with the deleted controls; the settings go
    // before the store under them.
    app.ClearUndo();
    app.FlushDeletes();
    const std::vector<Control*> active = app.GetActiveControls();
    for (Control* control : active) {
        app.RemoveActiveControl(control);
    }
    app.DeleteSettings();
    app.SetSettingsBackend(nullptr);
    app.SetPrompter(nullptr);
    app.SetFatalMessageBox(nullptr);
    app.SetRealtimeLogging(false);
    app.SetShuttingDown(false);
    app.ResetLoopState();
    if (!startSlots.empty()) {
        ClassRegistry::Get().RestoreSlots(startSlots);
    }
    DefaultPropTableRegistry::Get().ClearTables();
    RandomSeed = 0;
}
