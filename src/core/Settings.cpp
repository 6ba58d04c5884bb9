// The settings object: defaults, the per-user values in the settings store, the times of day with
// their environment maps, the ambient sound list and the dimension filter.
#include "core/Settings.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/SettingsBackend.h"
#include "geometry/Matrix.h"

#include <algorithm>
#include <strings.h>

namespace {

// Fills the times of day from a constant table, then resets the options to their defaults and lays
// the stored per-user values over them. The table must be copied before Load runs, because Load
// ends in SetTimeOfDay, which reads the names. Each per-user setter changes its member and writes
// that one value through the backend. Whatever depends on the device, the sky, textures or the
// scene is asked of the host, which is the object's own noHost when the caller passes null.
constexpr float RadiansPerDegree = 0.017453292f;

struct TimeOfDayRow {
    const char* name;
    float sunAngleDegrees;
    bool sunVisible;
    bool night;
    Vec3 ambient;
    Vec3 diffuse;
    const char* sound;
    float lampLevel;
};

// The position of a row is the time-of-day index, so Load's SetTimeOfDay(1) picks "morning". The
// names also form the file names of the environment maps, so a renamed row needs renamed maps.
constexpr TimeOfDayRow s_timesOfDay[TimeOfDayCount] = {
    {"sunrise", 15, false, false, {0.2f, 0.15f, 0.15f}, {0.7f, 0.5f, 0.5f}, "morning birds.wav", 0.5f},
    {"morning", 45, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}, "morning birds.wav", 0},
    {"noon", 90, true, false, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, "country.wav", 0},
    {"afternoon", 135, true, false, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, "wind bell.wav", 0},
    {"sunset", 165, false, false, {0.2f, 0.15f, 0.15f}, {0.7f, 0.5f, 0.5f}, "bird chimes.wav", 0.5f},
    {"evening", 135, false, true, {0.1f, 0.1f, 0.15f}, {0.15f, 0.15f, 0.2f}, "frogs.wav", 0.8f},
};

constexpr const char* AmbientSoundFolder = "data\\sound\\ambient\\";

} // namespace

// With no current data file system the result is empty, and the settings then offer just "None"
// and "Default".
std::vector<std::string> SettingsHost::ListAmbientSounds() const {
    std::vector<std::string> found;
    if (DataFileSystem* files = DataFileSystem::Current()) {
        files->List(FileKind::Sound, AmbientSoundFolder, found);
    }
    return found;
}

// The address of noHost is taken before that member is constructed, which is allowed because the
// pointer is first used in the body.
Settings::Settings(SettingsBackend& store, SettingsHost* owner)
    : backend(store), host(owner != nullptr ? owner : &noHost) {
    for (int32_t i = 0; i < TimeOfDayCount; ++i) {
        const TimeOfDayRow& row = s_timesOfDay[i];
        TimeOfDay& entry = timesOfDay[static_cast<size_t>(i)];
        entry.name = row.name;
        // The 15 degrees of "sunrise" become about 0.262 radians.
        entry.sunAngle = row.sunAngleDegrees * RadiansPerDegree;
        entry.sunVisible = row.sunVisible;
        entry.night = row.night;
        entry.sunDirection = Vec3(-1, 0, 0).Transform(Matrix::RotationZ(entry.sunAngle));
        entry.sunDirection.Normalize();
        entry.ambient = row.ambient;
        entry.diffuse = row.diffuse;
        entry.ambientSound = std::string(AmbientSoundFolder) + row.sound;
        entry.lampLevel = row.lampLevel;
    }
    ReadAmbientSoundList();
    Load();
}

Settings::~Settings() = default;

void Settings::ReadAmbientSoundList() {
    ambientSounds = host->ListAmbientSounds();
    // Sorted before "None" and "Default" go in, so that those two stay in front. Names that differ
    // only in case keep the order the host gave them.
    std::stable_sort(ambientSounds.begin(), ambientSounds.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    ambientSounds.insert(ambientSounds.begin(), {"None", "Default"});
}

void Settings::Load() {
    debugFlags = 0;
    viewFlags = 12;
    movieRes[0] = 640;
    movieRes[1] = 480;
    movieCodec = 0;
    movieQuality = 75;
    shadowQuality = 2;
    fullScreenAllowed = !host->IsWindowSwitchOn();
    rtViewFactors[0] = 0.005f;
    rtViewFactors[1] = 0.005f;
    rtViewWalkHeight = 60;
    rtCameraEnabled = false;
    rtCameraIndex = 0;
    autoDim = true;
    angleSnap = true;
    gridSnap = true;
    gridSize = 24;
    angleSnapSize = 0.2617994f;
    showGrid = true;
    ambientSound = "Default";
    soundVolume = 100;
    interactive = false;
    windAmt = 2;
    wildlifeAmt = 2;
    walkthroughHelp = true;

    // A value the store lacks gives the fallback. For the switches below, any stored number but 0
    // means on.
    auto stored = [this](const char* name, int32_t fallback) {
        return backend.GetIntOr(SettingsScope::User, UserSettingsKey, name, fallback);
    };
    metric = stored("Metric", 0) != 0;
    rtViewInverted = stored("RTViewInverted", 0) != 0;
    autoSaveFreq = static_cast<float>(stored("AutoSaveFreq", 10));
    autoSaveEnabled = stored("AutoSaveEnabled", 1) != 0;
    hwAccelAllowed = stored("HWAccelAllowed", 1) != 0;
    coronas = stored("Coronas", 1) != 0;
    gamma = stored("Gamma", 1) != 0;
    antiAliasing = stored("AntiAliasing", 0) != 0;
    showIntro = stored("ShowIntro", 1) != 0;

    // One of the three conditions is enough for 640 by 480. With noHost, IsSoftwareDevice answers
    // true, so the small size is chosen; a desktop exactly 800 wide does not count as small.
    bool small = host->IsSoftwareDevice() || host->HasLowVideoMemory() || host->GetDesktopWidth() < 800;
    fullScreenRes[0] = small ? 640 : 800;
    fullScreenRes[1] = small ? 480 : 600;

    // Besides choosing "morning", this tells the host's sky and fetches the environment maps
    // again.
    SetTimeOfDay(1);
}

bool Settings::WriteStoredInt(const char* name, int32_t value) {
    return backend.SetInt(SettingsScope::User, UserSettingsKey, name, value);
}

// The member changes before the write, so the new value holds even when false is returned. The
// bool is stored as 1 or 0, as in the other switches below.
bool Settings::SetMetric(bool value) {
    metric = value;
    return WriteStoredInt("Metric", value);
}

bool Settings::SetRTViewInverted(bool value) {
    rtViewInverted = value;
    return WriteStoredInt("RTViewInverted", value);
}

bool Settings::SetAutoSaveEnabled(bool value) {
    autoSaveEnabled = value;
    return WriteStoredInt("AutoSaveEnabled", value);
}

// The fraction is cut off only in the store: 7.5 stays 7.5 here, but 7 is written, and the next
// Load brings back 7.
bool Settings::SetAutoSaveFreq(float minutes) {
    autoSaveFreq = minutes;
    return WriteStoredInt("AutoSaveFreq", static_cast<int32_t>(minutes));
}

bool Settings::SetHWAccelAllowed(bool value) {
    hwAccelAllowed = value;
    return WriteStoredInt("HWAccelAllowed", value);
}

bool Settings::SetCoronas(bool value) {
    coronas = value;
    return WriteStoredInt("Coronas", value);
}

bool Settings::SetGamma(bool value) {
    gamma = value;
    return WriteStoredInt("Gamma", value);
}

bool Settings::SetAntiAliasing(bool value) {
    antiAliasing = value;
    return WriteStoredInt("AntiAliasing", value);
}

bool Settings::SetShowIntro(bool value) {
    showIntro = value;
    return WriteStoredInt("ShowIntro", value);
}

void Settings::SetTimeOfDay(int32_t index) {
    // A document can hold any number; one outside the six entries keeps the current time of day.
    if (index < 0 || index >= TimeOfDayCount) {
        return;
    }
    timeOfDay = index;
    host->SetSkyTimeOfDay(index);

    const std::string& name = timesOfDay[static_cast<size_t>(index)].name;
    // The reference is taken before Touch. A resource that is still unloaded afterwards is let go
    // again, so the getters return null instead of a map without data; a null resource just clears
    // the old reference.
    auto take = [](ResourceRef<>& reference, Resource* resource) {
        reference = resource;
        if (resource != nullptr) {
            resource->Touch();
            if (!resource->IsLoaded()) {
                reference.Release();
            }
        }
    };
    // For "noon" the two paths are data\envmap\noon_env.dds and data\envmap\noon_env.jpg.
    take(environmentCubeMap, host->GetCubeTexture("data\\envmap\\" + name + "_env.dds"));
    take(environmentMap, host->GetTexture("data\\envmap\\" + name + "_env.jpg"));
}

void Settings::SetAutoDim(bool on) {
    autoDim = on;
    host->ShowDimensions(on);
}

// Case is ignored in the two special words. At "evening", a stored "DEFAULT" resolves to
// data\sound\ambient\frogs.wav and "none" to an empty string; other text comes back unchanged.
std::string Settings::GetAmbientSound(bool resolve) const {
    if (!resolve) {
        return ambientSound;
    }
    if (strcasecmp(ambientSound.c_str(), "default") == 0) {
        return GetTimeOfDay().ambientSound;
    }
    if (strcasecmp(ambientSound.c_str(), "none") == 0) {
        return "";
    }
    return ambientSound;
}
