// Entry point of the design program: the crash capture, start-up, the message loop until the main window
// closes, shutdown.
#include "app/AppStartup.h"
#include "app/CrashGuard.h"
#include "core/App.h"
#include "platform/ResourceIds.h"
#include "platform/system/VersionInfo.h"
#include "platform/window/Window.h"
#include "render/backends/DeviceBackEnds.h"

QM_VERSION_NOTE("Quillmere", IconId::Program);

int main(int argc, char** argv) {
    // The hardware device's look at the adapter, in a process of its own: it answers and ends before the
    // program proper, crash capture included, begins.
    if (int probeExit = 0; RunAsAdapterProbe(argc, argv, probeExit)) {
        return probeExit;
    }
    const bool armed = ArmCrashGuard();
    AppStartup::Install();
    App& app = App::Get();
    if (!app.InitInstance(argc, argv)) {
        // A second start that handed its files to the first ends well; one that found no display did not.
        const bool noDisplay = !Platform::WindowingFailure().empty();
        app.ExitInstance();
        return noDisplay ? 1 : 0;
    }
    if (!armed) {
        app.Log("main: the crash capture could not be set up");
    }
    const int exitCode = app.Run();
    app.ExitInstance();
    return exitCode;
}
