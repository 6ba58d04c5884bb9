// The per-user settings store in a file of the test's own scratch folder while the object lives, for the
// tests that run the main window or the whole program. What the program keeps for the user from one run
// to the next goes to that store whatever settings backend the App has (the recent gardens, which the
// main window saves whenever a garden is opened or saved), so without it a test would leave its gardens
// in the list of every later test of the program. The store goes back to its usual place afterwards.
#pragma once

#include "platform/system/SettingsStore.h"
#include "support/ScratchFolder.h"

#include <string>

class ScratchUserSettings {
public:
    // The folder outlives the object: a member declared after the folder, or a local after it.
    explicit ScratchUserSettings(const ScratchFolder& folder) {
        Platform::SetSettingsStorePath(Platform::SettingsScope::User, folder.File("user.settings"));
    }
    ~ScratchUserSettings() { Platform::SetSettingsStorePath(Platform::SettingsScope::User, {}); }
    ScratchUserSettings(const ScratchUserSettings&) = delete;
    ScratchUserSettings& operator=(const ScratchUserSettings&) = delete;
};
