// The application object: the one instance that owns the program's core services. Its members are
// grouped by service; each group is implemented in a file of its own (named beside the group), and
// start-up, the message loop and the idle frame live on the top floor (app/AppStartup.cpp).
#pragma once

#include <cstdint>

class App {
public:
    // The one instance, created on first use (static initialisers of the class registry may use it).
    static App& Get();

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Shutdown: once set, nothing more is logged, no prompt is shown and a second fatal error does
    // nothing.
    bool IsShuttingDown() const { return shuttingDown; }
    void SetShuttingDown(bool value) { shuttingDown = value; }

    // ---- Log, fatal errors and prompts (AppLog.cpp) ----

    // ---- Engine objects, handles and the class registry (AppControls.cpp) ----

    // ---- Shared resources and resource libraries (AppResources.cpp) ----

    // ---- Settings (AppSettings.cpp) ----

private:
    App();
    ~App();

    bool shuttingDown = false;

    // ---- state: log, fatal errors and prompts ----

    // ---- state: engine objects ----

    // ---- state: resources ----

    // ---- state: settings ----
};
