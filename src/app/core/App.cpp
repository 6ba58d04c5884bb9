#include "app/core/App.h"

App& App::Get() {
    static App s_app;
    return s_app;
}

App::App() { InstallDiagnosticSinks(); }

App::~App() = default;
