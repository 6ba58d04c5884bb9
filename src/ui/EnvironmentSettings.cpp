// The environment settings.
#include "ui/EnvironmentSettings.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "platform/TextCase.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Widget.h"
#include "sound/SoundSystem.h"
#include "ui/SkinCheckbox.h"

#include <cstdio>

namespace {

constexpr const char* SkyFolder = "data\\skybox\\";
constexpr int32_t LevelCount = 3;
constexpr int32_t VolumeMaximum = 100;

} // namespace

EnvironmentSettings::EnvironmentSettings(Platform::Window* owner) : SkinDialog(TemplateId, HelpTopic), parent(owner) {}

EnvironmentSettings::~EnvironmentSettings() { Destroy(); }

std::string EnvironmentSettings::EntryName(const std::string& entry) {
    const size_t slash = entry.find_last_of("\\/");
    std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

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

const SkinSlider& EnvironmentSettings::GetSlider(int32_t id) const {
    return id == VolumeId ? volumeSlider : id == WindId ? windSlider : wildlifeSlider;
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
    if (Platform::Window* placeholder = GetItem(SkyId)) {
        const Platform::Rect rect = placeholder->GetRectInParent();
        placeholder->Show(Platform::ShowMode::Hide);
        sky.CreateAt(*this, rect, SkyId + 1000);
    }
    windSlider.CreateInPlaceOf(*this, WindId, LevelCount);
    wildlifeSlider.CreateInPlaceOf(*this, WildlifeId, LevelCount);
    volumeSlider.CreateInPlaceOf(*this, VolumeId, VolumeMaximum);
    if (auto* list = dynamic_cast<Platform::ComboBox*>(GetItem(SoundListId))) {
        for (const std::string& entry : entries) {
            list->AddString(EntryName(entry));
        }
    }
    if (Platform::Window* stop = GetItem(StopId)) {
        stop->Show(Platform::ShowMode::Hide);
    }
    UpdateData(Direction::LoadIntoControls);
    Refresh();
    return true;
}

void EnvironmentSettings::DoDataExchange(Platform::DataExchange& dx) {
    DDX_SkinRadio(dx, FirstTimeId, timeOfDay);
    DDX_SkinSlider(dx, VolumeId, volume);
    DDX_SkinSlider(dx, WindId, wind);
    DDX_SkinSlider(dx, WildlifeId, wildlife);
    Platform::ExchangeSelection(dx, SoundListId, soundIndex);
}

std::string EnvironmentSettings::GetChosenSound() const {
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

void EnvironmentSettings::Refresh() {
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && timeOfDay >= 0 && timeOfDay < TimeOfDayCount) {
        std::string name = settings->GetTimeOfDay(timeOfDay).name;
        for (char& c : name) {
            c = Platform::ToLowerAscii(c);
        }
        sky.SetArt(SkyFolder + name + ".jpg");
    }
    SetItemText(WindLabelId, LevelWord(wind));
    SetItemText(WildlifeLabelId, LevelWord(wildlife));
    char number[16];
    std::snprintf(number, sizeof number, "%d", volume);
    SetItemText(VolumeLabelId, number);
    // The preview plays on a sound device only; without one both buttons stay off.
    const SoundSystem* sound = SoundSystem::GetCurrent();
    const bool canPlay = sound != nullptr && sound->HasDevice() && !GetChosenSound().empty();
    if (Platform::Window* play = GetItem(PlayId)) {
        play->Enable(canPlay);
        play->Show(Platform::ShowMode::Show);
    }
    if (Platform::Window* stop = GetItem(StopId)) {
        stop->Enable(false);
        stop->Show(Platform::ShowMode::Hide);
    }
}

bool EnvironmentSettings::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if ((code == Platform::Notify::Clicked && Platform::Window::FromId(source) != nullptr &&
         dynamic_cast<SkinRadio*>(Platform::Window::FromId(source)) != nullptr) ||
        (id == SoundListId && code == Platform::Notify::SelectionChanged)) {
        UpdateData(Direction::SaveFromControls);
        Refresh();
        return true;
    }
    return SkinDialog::OnCommand(id, code, source);
}

int64_t EnvironmentSettings::OnMessage(const Platform::Message& message) {
    if (message.kind == SliderMessage) {
        UpdateData(Direction::SaveFromControls);
        Refresh();
        return 0;
    }
    return SkinDialog::OnMessage(message);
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
    if (soundIndex >= 0 && size_t(soundIndex) < entries.size()) {
        settings->ambientSound = entries[size_t(soundIndex)];
    }
    if (scene != nullptr) {
        scene->SetModified(true);
        scene->GetServices().SetViewRedraw();
    }
}
