// The App's settings: the settings store and the one Settings object.
#include "core/App.h"

#include "core/Settings.h"
#include "core/SettingsBackend.h"

void App::SetSettingsBackend(std::unique_ptr<SettingsBackend> backend) { settingsBackend = std::move(backend); }

SettingsBackend& App::GetSettingsBackend() {
    if (settingsBackend == nullptr) {
        settingsBackend = std::make_unique<StoreSettingsBackend>();
    }
    return *settingsBackend;
}

void App::CreateSettings(SettingsHost* host) { settings = std::make_unique<Settings>(GetSettingsBackend(), host); }

void App::DeleteSettings() { settings.reset(); }
