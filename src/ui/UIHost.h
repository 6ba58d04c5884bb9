// What the user interface asks of the program around it: the main window (the owner of dialogs and
// the anchor of the skin's pattern), the picture of an object class in the tool-image strip, help
// topics and the main window's commands. The program installs its answers at start-up; until then the
// stand-in below answers: no main window, no pictures, help and commands logged.
#pragma once

#include "platform/Forward.h"

#include <cstdint>
#include <string>

class UIHost {
public:
    virtual ~UIHost() = default;

    virtual Platform::Window* GetMainWindow() { return nullptr; }
    // The index of an object class's picture in the tool-image strip; -1 when the class has none.
    virtual int32_t GetClassImage(int32_t classId) {
        (void)classId;
        return -1;
    }
    virtual void ShowHelpTopic(int32_t topic);
    // Runs a command of the main window as its menu would.
    virtual void RunCommand(int32_t commandId);
    // The main window's screen-saver set-up for a movie just made (the menu's set-up runs without one).
    virtual void SetUpScreenSaver(const std::string& movieFile);
    // Tells the user something once the present message is handled (a helper that failed after it
    // started, when the window that started it may be gone): string id and argument of the text, and
    // the reason on a line of its own (none when empty).
    virtual void PostNotice(int32_t stringId, const std::string& argument, const std::string& reason);
};

// Borrowed; null restores the stand-in.
void SetUIHost(UIHost* host);
UIHost& GetUIHost();
