// The environment settings.
#include "ui/EnvironmentSettings.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "objects/ambient/SoundEffect.h"
#include "platform/ResourceIds.h"
#include "platform/system/TextCase.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Widget.h"
#include "sound/SoundSystem.h"
#include "ui/SkinCheckbox.h"

#include <cstdio>

namespace {

// Edits the environment values in the dialog's own fields: OnInitDialog copies them from the
// settings, DoDataExchange moves them between fields and controls, and OnOK writes them back.
// OnValuesChanged brings the sky picture, the labels and the sound preview in line with the
// fields. The preview is an engine control reached through a handle; StartPreview and StopPreview
// keep that handle and its file name in step, and ShowPreviewButtons has to run after them to
// match the buttons to the result.
constexpr const char* SkyFolder = "data\\skybox\\";
// The highest level, not the number of levels: 0 to 3 inclusive, hence four words in LevelWord.
constexpr int32_t LevelCount = 3;
constexpr int32_t VolumeMaximum = 100;

} // namespace

EnvironmentSettings::EnvironmentSettings(Platform::Window* owner)
    : LiveSettingsDialog(DialogId::EnvironmentSettings, HelpTopic), parent(owner) {}

// Destroyed here, while the object is still an EnvironmentSettings: a virtual call made during
// Destroy reaches this class's OnDestroy, which it no longer would from a base destructor.
EnvironmentSettings::~EnvironmentSettings() { Destroy(); }

// Only the last extension goes: "sounds\birds.day.wav" gives "birds.day". A name whose only dot
// comes first, such as ".wav", is kept whole rather than becoming empty.
std::string EnvironmentSettings::EntryName(const std::string& entry) {
    const size_t slash = entry.find_last_of("\\/");
    std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Entries are matched by shown name without regard to case, and the first match wins. With the
// list None, Default, "a\Rain.wav", a stored "RAIN.WAV" gives index 2 and adds nothing, while
// "wind.wav" is appended and gives index 3. An empty stored value that matches nothing leaves the
// index at -1, which GetChosenSound and OnOK both accept as no selection.
std::vector<std::string> EnvironmentSettings::SoundEntries(const std::vector<std::string>& list,
                                                           const std::string& stored, int& storedIndex) {
    std::vector<std::string> result = list;
    storedIndex = -1;
    for (size_t i = 0; i < result.size(); ++i) {
        if (Platform::EqualNoCase(EntryName(result[i]), EntryName(stored))) {
            storedIndex = int(i);
            break;
        }
    }
    if (storedIndex < 0 && !stored.empty()) {
        result.push_back(stored);
        storedIndex = int(result.size()) - 1;
    }
    return result;
}

const char* EnvironmentSettings::LevelWord(int level) {
    static const char* const s_words[] = {"None", "Low", "Medium", "High"};
    return level >= 0 && level <= LevelCount ? s_words[level] : "";
}

// Any id other than Volume and Wind yields the wildlife slider.
const SkinSlider& EnvironmentSettings::GetSlider(int32_t id) const {
    return id == ControlId::Volume ? volumeSlider : id == ControlId::Wind ? windSlider : wildlifeSlider;
}

bool EnvironmentSettings::OnInitDialog() {
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr) {
        timeOfDay = settings->GetTimeOfDayIndex();
        volume = settings->soundVolume;
        wind = settings->windAmt;
        wildlife = settings->wildlifeAmt;
        entries = SoundEntries(settings->GetAmbientSoundList(), settings->ambientSound, soundIndex);
    }
    if (Platform::Window* placeholder = GetItem(ControlId::Sky)) {
        const Platform::Rect rect = placeholder->GetRectInParent();
        placeholder->Show(Platform::ShowMode::Hide);
        // The hidden placeholder keeps its id, so the picture takes one 1000 higher to stay
        // distinct from it.
        sky.CreateAt(*this, rect, ControlId::Sky + 1000);
    }
    windSlider.CreateInPlaceOf(*this, ControlId::Wind, LevelCount);
    wildlifeSlider.CreateInPlaceOf(*this, ControlId::Wildlife, LevelCount);
    volumeSlider.CreateInPlaceOf(*this, ControlId::Volume, VolumeMaximum);
    if (auto* list = dynamic_cast<Platform::ComboBox*>(GetItem(ControlId::SoundList))) {
        // soundIndex is both the list's selection and an index into entries, so the names go in
        // unfiltered and in the same order.
        for (const std::string& entry : entries) {
            list->AddString(EntryName(entry));
        }
    }
    // The sliders and the list entries must exist by now, since this puts the field values into
    // them.
    UpdateData(Direction::LoadIntoControls);
    OnValuesChanged();
    return true;
}

void EnvironmentSettings::DoDataExchange(Platform::DataExchange& dx) {
    DDX_SkinRadio(dx, ControlId::TimeOfDay, timeOfDay);
    DDX_SkinSlider(dx, ControlId::Volume, volume);
    DDX_SkinSlider(dx, ControlId::Wind, wind);
    DDX_SkinSlider(dx, ControlId::Wildlife, wildlife);
    Platform::ExchangeSelection(dx, ControlId::SoundList, soundIndex);
}

std::string EnvironmentSettings::GetChosenSound() const {
    // Relies on the entries starting with "None" at 0 and "Default" at 1. No selection or an index
    // past the end counts as silence too.
    if (soundIndex < 0 || size_t(soundIndex) >= entries.size() || soundIndex == 0) {
        return {};
    }
    const Settings* settings = App::Get().GetSettings();
    if (soundIndex == 1) {
        return settings != nullptr && timeOfDay >= 0 && timeOfDay < TimeOfDayCount
                   ? settings->GetTimeOfDay(timeOfDay).ambientSound
                   : std::string();
    }
    return entries[size_t(soundIndex)];
}

void EnvironmentSettings::OnValuesChanged() {
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && timeOfDay >= 0 && timeOfDay < TimeOfDayCount) {
        std::string name = settings->GetTimeOfDay(timeOfDay).name;
        for (char& c : name) {
            c = Platform::ToLowerAscii(c);
        }
        // A time of day named "Dawn" shows "data\skybox\dawn.jpg"; an index out of range leaves
        // the picture as it was.
        sky.SetArt(SkyFolder + name + ".jpg");
    }
    SetItemText(ControlId::WindLabel, LevelWord(wind));
    SetItemText(ControlId::WildlifeLabel, LevelWord(wildlife));
    char number[16];
    std::snprintf(number, sizeof number, "%d", volume);
    SetItemText(ControlId::VolumeLabel, number);
    // A playing preview follows the choice (a new time of day changes what "Default" plays) and the volume.
    const std::string chosen = GetChosenSound();
    if (chosen.empty()) {
        StopPreview();
    } else if (GetPreview() != nullptr && chosen != previewFile) {
        // StartPreview returns at once while a preview exists, so the old one has to be stopped
        // first.
        StopPreview();
        StartPreview();
    }
    if (SoundEffect* playing = GetPreview()) {
        playing->SetVolume(volume);
    }
    ShowPreviewButtons();
}

bool EnvironmentSettings::HasSoundDevice() {
    const SoundSystem* sound = SoundSystem::GetCurrent();
    return sound != nullptr && sound->HasDevice();
}

// The handle is resolved at each call instead of keeping a pointer, and the class is checked
// before the downcast.
SoundEffect* EnvironmentSettings::GetPreview() const {
    Control* control = App::Get().ResolveHandle(preview);
    return control != nullptr && control->IsKindOf(SoundEffect::ClassId) ? static_cast<SoundEffect*>(control) : nullptr;
}

void EnvironmentSettings::StartPreview() {
    const std::string chosen = GetChosenSound();
    if (GetPreview() != nullptr || chosen.empty() || !HasSoundDevice()) {
        return;
    }
    auto* sound = static_cast<SoundEffect*>(App::Get().CreateControl(SoundEffect::ClassId));
    if (sound == nullptr) {
        return;
    }
    preview = sound->GetHandle();
    previewFile = chosen;
    sound->Play(chosen, volume, 0.0f, true);
}

// May be called with nothing playing; the handle and file name are reset even if the handle no
// longer resolves.
void EnvironmentSettings::StopPreview() {
    if (SoundEffect* playing = GetPreview()) {
        App::Get().DestroyControl(playing);
    }
    preview = NullHandle;
    previewFile.clear();
}

void EnvironmentSettings::ShowPreviewButtons() {
    Platform::Window* play = GetItem(ControlId::PlaySound);
    Platform::Window* stop = GetItem(ControlId::StopSound);
    if (play == nullptr || stop == nullptr) {
        return;
    }
    const bool device = HasSoundDevice();
    const bool playing = device && GetPreview() != nullptr;
    // The focus goes with the button that takes the other's place, so that the keys still reach one.
    Platform::Window* focused = Platform::Window::GetFocus();
    play->Enable(device && !playing && !GetChosenSound().empty());
    play->Show(playing ? Platform::ShowMode::Hide : Platform::ShowMode::Show);
    stop->Enable(playing);
    stop->Show(playing ? Platform::ShowMode::Show : Platform::ShowMode::Hide);
    // Compares with the focus read before the buttons changed. Play takes it only if enabled, as a
    // disabled button could not receive the keys.
    if (focused == play && playing) {
        FocusControl(*stop);
    } else if (focused == stop && !playing && play->IsEnabled()) {
        FocusControl(*play);
    }
}

bool EnvironmentSettings::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (code == Platform::Notify::Clicked && (id == ControlId::PlaySound || id == ControlId::StopSound)) {
        if (id == ControlId::PlaySound) {
            StartPreview();
        } else {
            StopPreview();
        }
        ShowPreviewButtons();
        return true;
    }
    return LiveSettingsDialog::OnCommand(id, code, source);
}

void EnvironmentSettings::OnDestroy() {
    // The application holds the sound control, not this window, so it is destroyed explicitly.
    StopPreview();
    LiveSettingsDialog::OnDestroy();
}

void EnvironmentSettings::OnOK() {
    if (!UpdateData(Direction::SaveFromControls)) {
        return;
    }
    EndDialog(Platform::DialogResult::Ok);
    Settings* settings = App::Get().GetSettings();
    if (settings == nullptr) {
        return;
    }
    // Read before SetTimeOfDay, or the comparison below could not detect a change.
    const int previous = settings->GetTimeOfDayIndex();
    settings->SetTimeOfDay(timeOfDay);
    Scene* scene = Scene::Get();
    if (previous != timeOfDay && scene != nullptr) {
        // The light on the ground changes everywhere.
        scene->GetServices().InvalidateTerrain(scene->GetTerrain());
    }
    settings->soundVolume = volume;
    settings->windAmt = wind;
    settings->wildlifeAmt = wildlife;
    // With no valid selection the stored sound stays. Otherwise the full entry is written, not the
    // shortened name in the list.
    if (soundIndex >= 0 && size_t(soundIndex) < entries.size()) {
        settings->ambientSound = entries[size_t(soundIndex)];
    }
    if (scene != nullptr) {
        scene->SetModified(true);
        scene->GetServices().SetViewRedraw();
    }
}
