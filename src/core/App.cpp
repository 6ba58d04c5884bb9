#include "core/App.h"

#include "core/AppServices.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "platform/window/Cursor.h"

App& App::Get() {
    static App s_app;
    return s_app;
}

App::App() { InstallDiagnosticSinks(); }

App::~App() {
    shuttingDown = true;
    // Commands hand back the objects they own first; then the engine objects go, before the settings
    // and the libraries, whose resources they still reference.
    undoService.reset();
    controls.DeleteAll();
    DeleteSettings();
    DeleteLibraries();
}
