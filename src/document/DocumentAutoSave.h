// The automatic save. While it is on in the settings, a garden that has a file and has been changed is
// saved to that file every so many minutes, counted from the last time it was saved, opened or made new.
// It saves the way the Save command does, through a new file that replaces the old one only once it is
// complete, and it never asks anything: a save is logged, and a save that fails is logged and tried
// again one interval later. A new garden that was never saved is left to the user. Nothing is saved
// during the walkthrough.
#pragma once

#include <functional>
#include <string>

class Scene;
class Settings;

class DocumentAutoSave {
public:
    // Seconds of the program's frame time.
    using Clock = std::function<double()>;

    DocumentAutoSave();
    void SetClock(Clock clock);

    // Once a frame; true when the garden was saved just now.
    bool Update(Scene& scene, const Settings& settings);

private:
    Clock clock;
    bool started = false;
    double intervalStart = 0;
    // The scene's own save time and path as last seen: when either changes, the garden was saved,
    // opened or made new, and the interval starts again.
    float seenSaveTime = 0;
    std::string seenPath;
};
