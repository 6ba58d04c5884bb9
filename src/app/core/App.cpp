#include "app/core/App.h"

#include "app/core/Settings.h"
#include "app/core/SettingsBackend.h"

App& App::Get() {
    static App s_app;
    return s_app;
}

App::App() { InstallDiagnosticSinks(); }

App::~App() {
    shuttingDown = true;
    // Engine objects go before the settings and the libraries, whose resources they still reference.
    controls.DeleteAll();
    DeleteSettings();
    DeleteLibraries();
}
