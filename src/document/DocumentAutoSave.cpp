// The automatic save.
#include "document/DocumentAutoSave.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/Scene.h"

#include <cmath>

DocumentAutoSave::DocumentAutoSave() { SetClock({}); }

void DocumentAutoSave::SetClock(Clock newClock) {
    if (newClock) {
        clock = std::move(newClock);
    } else {
        // The time of the frame being run, which the App sets before the controls update.
        clock = [] { return App::Get().GetCurrentTime() / 1000.0; };
    }
    started = false;
}

bool DocumentAutoSave::Update(Scene& scene, const Settings& settings) {
    const double now = clock();
    if (!started || scene.GetLastSaveTime() != seenSaveTime || scene.GetPath() != seenPath) {
        started = true;
        intervalStart = now;
        seenSaveTime = scene.GetLastSaveTime();
        seenPath = scene.GetPath();
        return false;
    }
    const float minutes = settings.GetAutoSaveFreq();
    // A frequency that is not a positive number of minutes would save every frame.
    if (!settings.IsAutoSaveEnabled() || !std::isfinite(minutes) || minutes <= 0 ||
        now - intervalStart < minutes * 60.0) {
        return false;
    }
    intervalStart = now;
    if (seenPath.empty() || !scene.IsModified() || scene.IsRealtime()) {
        return false;
    }
    if (!scene.Save(seenPath, false)) {
        App::Get().Log("Automatic save of %s failed; trying again in %g minutes", seenPath.c_str(), minutes);
        return false;
    }
    App::Get().Log("Saved %s automatically", seenPath.c_str());
    seenSaveTime = scene.GetLastSaveTime();
    return true;
}
