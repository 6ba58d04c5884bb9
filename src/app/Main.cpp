// Entry point of the design program: start-up, the message loop until the main window closes, shutdown.
#include "core/App.h"
#include "platform/VersionInfo.h"

QM_VERSION_NOTE("Quillmere", 206);

int main(int argc, char** argv) {
    App& app = App::Get();
    if (!app.InitInstance(argc, argv)) {
        app.ExitInstance();
        return 0;
    }
    const int exitCode = app.Run();
    app.ExitInstance();
    return exitCode;
}
