// The program started on a document that goes straight into the walkthrough, lit at the shadow quality
// and the time of day given, from a camera given or the document's own. It shows the lightmap build's
// progress dialog and the lit garden before the walkthrough's settings dialog can be opened from the
// view tabs.
//   walkthrough_light [--quality N] [--time N] [--eye X,Y,Z --at X,Y,Z] [program switches] DOCUMENT.qmd
#include "app/AppStartup.h"
#include "app/CrashGuard.h"
#include "core/App.h"
#include "core/Settings.h"
#include "document/Scene.h"
#include "document/View.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool ParseVector(const char* text, Vec3& out) {
    return text != nullptr && std::sscanf(text, "%f,%f,%f", &out.x, &out.y, &out.z) == 3;
}

} // namespace

int main(int argc, char** argv) {
    int32_t quality = 2;
    int32_t timeOfDay = 3;
    Vec3 eye;
    Vec3 at;
    bool camera = false;
    std::vector<char*> passed{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quality" && i + 1 < argc) {
            quality = std::atoi(argv[++i]);
        } else if (arg == "--time" && i + 1 < argc) {
            timeOfDay = std::atoi(argv[++i]);
        } else if (arg == "--eye" && i + 1 < argc) {
            camera = ParseVector(argv[++i], eye) || camera;
        } else if (arg == "--at" && i + 1 < argc) {
            camera = ParseVector(argv[++i], at) && camera;
        } else {
            passed.push_back(argv[i]);
        }
    }
    ArmCrashGuard();
    AppStartup::Install();
    App& app = App::Get();
    if (!app.InitInstance(int(passed.size()), passed.data())) {
        app.ExitInstance();
        return 0;
    }
    Scene* scene = Scene::Get();
    if (Settings* settings = app.GetSettings()) {
        settings->shadowQuality = quality;
        settings->SetTimeOfDay(timeOfDay);
    }
    if (View* view = View::Get()) {
        view->SetViewMode(View::PerspectiveMode);
        if (camera) {
            view->SetCamera(View::PerspectiveMode, eye, at);
        }
    }
    if (scene != nullptr) {
        scene->StartRealtime();
    }
    const int exitCode = app.Run();
    app.ExitInstance();
    return exitCode;
}
