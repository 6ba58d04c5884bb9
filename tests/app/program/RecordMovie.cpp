// The program started on a garden, recording a movie along its first realtime camera as a user does with
// Create movie, in the codec given, then ending: to look at and measure what a user gets.
//   record_movie [--codec mjpeg|full] [--quality N] [--size WxH] [program switches] DOCUMENT.qmd MOVIE.avi
#include "app/AppMenus.h"
#include "app/AppStartup.h"
#include "app/AppWin.h"
#include "app/CrashGuard.h"
#include "core/App.h"
#include "core/Settings.h"
#include "document/CommandIds.h"
#include "platform/avi/AviWriter.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Window.h"
#include "ui/MovieDlg.h"
#include "ui/MovieDoneDlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    int compression = 1;
    int quality = Platform::AviDefaultQuality;
    int width = 640;
    int height = 480;
    std::vector<char*> passed{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--codec" && i + 1 < argc) {
            compression = std::string(argv[++i]) == "full" ? 0 : 1;
        } else if (arg == "--quality" && i + 1 < argc) {
            quality = std::atoi(argv[++i]);
        } else if (arg == "--size" && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        } else {
            passed.push_back(argv[i]);
        }
    }
    if (passed.size() < 3) {
        std::fprintf(stderr, "usage: record_movie [--codec mjpeg|full] [--quality N] DOCUMENT.qmd MOVIE.avi\n");
        return 2;
    }
    const std::string movie = passed.back();
    passed.pop_back();
    ArmCrashGuard();
    AppStartup::Install();
    App& app = App::Get();
    if (!app.InitInstance(int(passed.size()), passed.data())) {
        app.ExitInstance();
        return 1;
    }
    if (Settings* settings = app.GetSettings()) {
        settings->movieRes[0] = width;
        settings->movieRes[1] = height;
        settings->movieCodec = compression == 1 ? Platform::AviMotionJpeg : Platform::AviFullFrames;
        settings->movieQuality = quality;
    }
    bool recording = false;
    // The movie dialog is answered as the user would; the finished-movie dialog ends the program.
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        if (shown.GetItem(ControlId::Compression) != nullptr) {
            if (auto* list = dynamic_cast<Platform::ComboBox*>(shown.GetItem(ControlId::Compression))) {
                list->SetSelection(compression);
            }
            shown.SetItemText(ControlId::MovieFile, movie);
            shown.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
            recording = true;
        } else if (recording && dynamic_cast<MovieDoneDlg*>(&shown) != nullptr) {
            shown.Send(Platform::MessageKind::Command, Platform::DialogResult::Cancel, Platform::Notify::Clicked);
            Platform::PostQuit(0);
        }
    });
    if (AppWin* window = AppWin::Get()) {
        window->Post(Platform::MessageKind::Command, CommandIds::CreateMovie);
    }
    const int exitCode = app.Run();
    Platform::SetDialogObserver({});
    app.ExitInstance();
    return exitCode;
}
