// The property panel's demonstration program: shows the demonstration window until it is closed;
// "--open NAME" opens one of its dialogs (see DemoWindow::Open) over it first, for a look at the dialog.
#include "PanelDemo.h"

#include "platform/system/Clock.h"
#include "platform/window/Message.h"
#include "platform/window/TestDriver.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    PanelDemo::Environment environment(QM_BUILD_DIR);
    if (!environment.IsReady()) {
        std::fprintf(stderr, "paneldemo: no display or no data folder\n");
        return 1;
    }
    PanelDemo::DemoWindow window;
    if (!window.Create({40, 30, 40 + 1000, 30 + 700}, true)) {
        std::fprintf(stderr, "paneldemo: the window cannot be created\n");
        return 1;
    }
    Platform::TestDriver::Pump();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--open") == 0) {
            window.Open(argv[i + 1]);
        }
    }
    while (Platform::PumpMessage()) {
    }
    return Platform::GetQuitCode();
}
