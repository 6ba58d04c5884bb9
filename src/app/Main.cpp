// Entry point of the design program. Until the main window exists it starts the core services from
// the install folder, logs the start and ends.
#include <cstdio>

#include "app/core/App.h"
#include "platform/FileSystem.h"
#include "platform/Version.h"

int main(int, char**) {
    // Data paths and the log are relative to the install folder, the program's own folder.
    Platform::ChangeDirectory(Platform::ExecutableDirectory());
    App& app = App::Get();
    app.OpenLog();
    app.Log("Quillmere %s", Platform::ProgramVersion());
    app.Log("App::InitInstance");
    std::printf("Quillmere %s\n", Platform::ProgramVersion());
    return 0;
}
