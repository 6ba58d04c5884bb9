// The window layer's demonstration program: shows the demo window until it is closed. With QM_SCREENSHOT
// set it writes a picture of the window; "--clicks N" clicks the button N times through the test driver
// first, so the picture shows the program after some use; "--box" opens a message box over the window.
#include "Demo.h"

#include "platform/window/Message.h"
#include "platform/window/MessageBox.h"
#include "platform/window/TestDriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (!Platform::InitWindowing()) {
        std::fprintf(stderr, "windemo: no display\n");
        return 1;
    }
    WinDemo::DemoWindow window;
    if (!window.Create({80, 60, 80 + 720, 60 + 460})) {
        std::fprintf(stderr, "windemo: the window cannot be created\n");
        return 1;
    }
    Platform::TestDriver::Pump();
    int clicks = argc > 2 && std::strcmp(argv[1], "--clicks") == 0 ? std::atoi(argv[2]) : 0;
    for (int i = 0; i < clicks; ++i) {
        Platform::TestDriver::Click(window.GetButton(), {20, 10});
    }
    if (argc > 1 && std::strcmp(argv[argc - 1], "--box") == 0) {
        Platform::ShowMessageBox(&window, "The garden has changes that are not saved yet. Save them before closing?",
                                 "Quillmere", Platform::MessageBoxIcon::Question,
                                 Platform::MessageBoxButtons::YesNoCancel);
    }
    while (Platform::PumpMessage()) {
    }
    return Platform::GetQuitCode();
}
