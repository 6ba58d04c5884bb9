// Every option of the program in one object: the per-user options kept in the settings store, the
// per-document options saved in the document's "[Settings]" block, the six times of day with their
// lighting and the list of ambient sounds.
#pragma once

#include "core/Forward.h"
#include "core/Resource.h"
#include "geometry/Vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SettingsBackend;

// What the settings ask of the floors above: the render device, the desktop, the sky, the scene's
// hidden-class filter and the environment textures, and the ambient sound files. A program part that
// has none of these answers with the defaults below.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // The full-screen resolution depends on the render device and the desktop.
    virtual bool IsSoftwareDevice() const { return true; }
    virtual bool HasLowVideoMemory() const { return false; }
    virtual int32_t GetDesktopWidth() const { return 0; }
    // The "window" switch of the command line keeps the walkthrough in a window.
    virtual bool IsWindowSwitchOn() const { return false; }

    // The sky, when the scene has one, follows the time of day.
    virtual void SetSkyTimeOfDay(int32_t index) { (void)index; }
    // The environment maps of a time of day from the cube-texture and texture libraries.
    virtual Resource* GetCubeTexture(const std::string& path) {
        (void)path;
        return nullptr;
    }
    virtual Resource* GetTexture(const std::string& path) {
        (void)path;
        return nullptr;
    }
    // Shows or hides the scene's dimensions (the automatic dimensions setting); nothing without a scene.
    virtual void ShowDimensions(bool on) { (void)on; }
    // The sound files under "data\sound\ambient\": by default, as the data file system lists them.
    virtual std::vector<std::string> ListAmbientSounds() const;
};

// One of the six times of day and its lighting.
struct TimeOfDay {
    std::string name;
    float sunAngle = 0;      // radians
    bool sunVisible = false; // daylight: the sun flare is drawn and lamps make no light effects
    bool night = false;      // the moon is shown
    // The direction in which sunlight travels: (-1, 0, 0) turned about Z by the sun angle.
    Vec3 sunDirection;
    Vec3 ambient; // red, green, blue from 0 to 1
    Vec3 diffuse;
    std::string ambientSound;
    // A lamp's light effect adds its corona only while this is above 0.
    float lampLevel = 0;
};

constexpr int32_t TimeOfDayCount = 6;

// Diagnostic switches in the debug flags; nothing in the program sets them.
constexpr uint32_t DebugPickRays = 0x01;
constexpr uint32_t DebugBoundingBoxes = 0x04;
constexpr uint32_t DebugWireframe = 0x10;
constexpr uint32_t DebugNormals = 0x20;
constexpr uint32_t DebugPickNormals = 0x40;
// The view flag of a render made while the user drags in the view.
constexpr uint32_t ViewFlagInteractiveDrag = 0x02;

// The program's one instance is made by the App after the render device and reached through
// App::GetSettings.
class Settings {
public:
    // Builds the times of day and the ambient sound list, then loads the defaults and the stored
    // values. The backend and the host must outlive the settings; the host may be null.
    Settings(SettingsBackend& store, SettingsHost* owner);
    ~Settings();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Every option back to its default, then the per-user values from the store. Every new or opened
    // document starts here.
    void Load();

    // The document's "[Settings]" block. A missing key keeps the current value.
    void Read(Persist& reader);
    void Write(Persist& writer) const;

    // Per-user options: each setter stores the value and writes it to the store at once; false when the
    // store could not take it (the value then lasts for this run only, and the user has been told).
    bool IsMetric() const { return metric; }
    bool SetMetric(bool value);
    bool IsRTViewInverted() const { return rtViewInverted; }
    bool SetRTViewInverted(bool value);
    bool IsAutoSaveEnabled() const { return autoSaveEnabled; }
    bool SetAutoSaveEnabled(bool value);
    float GetAutoSaveFreq() const { return autoSaveFreq; }
    // Minutes; the store keeps whole minutes.
    bool SetAutoSaveFreq(float minutes);
    bool IsHWAccelAllowed() const { return hwAccelAllowed; }
    bool SetHWAccelAllowed(bool value);
    bool HasCoronas() const { return coronas; }
    bool SetCoronas(bool value);
    bool HasGamma() const { return gamma; }
    bool SetGamma(bool value);
    bool HasAntiAliasing() const { return antiAliasing; }
    bool SetAntiAliasing(bool value);
    bool IsShowIntro() const { return showIntro; }
    bool SetShowIntro(bool value);

    // The time of day: the sky follows it, and the environment maps are those of its name.
    int32_t GetTimeOfDayIndex() const { return timeOfDay; }
    const TimeOfDay& GetTimeOfDay() const { return timesOfDay[static_cast<size_t>(timeOfDay)]; }
    const TimeOfDay& GetTimeOfDay(int32_t index) const { return timesOfDay[static_cast<size_t>(index)]; }
    void SetTimeOfDay(int32_t index);
    Resource* GetEnvironmentCubeMap() const { return environmentCubeMap.Get(); }
    Resource* GetEnvironmentMap() const { return environmentMap.Get(); }

    // Dimensions are hidden through the scene's class filter while AutoDim is off.
    bool IsAutoDim() const { return autoDim; }
    void SetAutoDim(bool on);

    // The stored ambient sound text; resolved, "Default" is the time of day's sound and "None" none.
    std::string GetAmbientSound(bool resolve) const;
    const std::vector<std::string>& GetAmbientSoundList() const { return ambientSounds; }

    // Document options, read and written by the "[Settings]" block.
    int32_t fullScreenRes[2] = {640, 480};
    int32_t movieRes[2] = {640, 480};
    uint32_t movieCodec = 0;   // the FOURCC of the movie's codec, 0 for full frames
    int32_t movieQuality = 75; // of a codec that has one, 1 to 100
    int32_t shadowQuality = 2;
    float rtViewFactors[2] = {0.005f, 0.005f};
    float rtViewWalkHeight = 60;
    bool rtCameraEnabled = false;
    int32_t rtCameraIndex = 0;
    bool angleSnap = true;
    bool gridSnap = true;
    float gridSize = 24;
    float angleSnapSize = 0.2617994f;
    bool showGrid = true;
    std::string ambientSound = "Default";
    int32_t soundVolume = 100;
    int32_t windAmt = 2;
    int32_t wildlifeAmt = 2;

    // Options of the session, reset by Load and kept nowhere.
    uint32_t debugFlags = 0;
    uint32_t viewFlags = 12;
    bool fullScreenAllowed = true;
    bool interactive = false;
    bool walkthroughHelp = true;

private:
    bool WriteStoredInt(const char* name, int32_t value);
    void ReadAmbientSoundList();

    SettingsBackend& backend;
    SettingsHost* host;
    SettingsHost noHost;

    std::array<TimeOfDay, TimeOfDayCount> timesOfDay;
    std::vector<std::string> ambientSounds;
    int32_t timeOfDay = 1;
    bool autoDim = true;
    ResourceRef<> environmentCubeMap;
    ResourceRef<> environmentMap;

    bool metric = false;
    bool rtViewInverted = false;
    bool autoSaveEnabled = true;
    float autoSaveFreq = 10;
    bool hwAccelAllowed = true;
    bool coronas = true;
    bool gamma = true;
    bool antiAliasing = false;
    bool showIntro = true;
};
