// The environment settings: the time of day with a picture of its sky, and the walkthrough's ambient
// sound, sound volume, wind and wildlife. Play previews the chosen sound, looping at the chosen volume,
// until Stop or the end of the dialog; the preview follows a new choice and the volume slider while it
// plays. Cancel changes no setting.
#pragma once

#include "core/Handle.h"
#include "objects/ambient/Forward.h"
#include "ui/LiveSettingsDialog.h"
#include "ui/PreviewPicture.h"
#include "ui/SkinSlider.h"

#include <string>
#include <vector>

class EnvironmentSettings : public LiveSettingsDialog {
public:
    explicit EnvironmentSettings(Platform::Window* parent);
    ~EnvironmentSettings() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    // The combo box's entries: "None", "Default", the ambient sound files, and a stored value that is
    // none of them as the last entry (so that OK without a change keeps it); the entry of the stored
    // value.
    static std::vector<std::string> SoundEntries(const std::vector<std::string>& list, const std::string& stored,
                                                 int& storedIndex);
    // The shown name of an entry: the file name without folder and extension.
    static std::string EntryName(const std::string& entry);
    // "None", "Low", "Medium", "High"; empty for other levels.
    static const char* LevelWord(int level);
    // The sound the chosen entry plays: the time of day's own for "Default", none for "None".
    std::string GetChosenSound() const;
    const SkinSlider& GetSlider(int32_t id) const;
    // The sound effect that plays the preview, null while none plays.
    SoundEffect* GetPreview() const;

    static constexpr int32_t HelpTopic = 83;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;
    // The sky picture and the labels show the chosen values; a playing preview follows the chosen sound
    // and the volume, and "None" stops it.
    void OnValuesChanged() override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    // However the dialog ends (OK, Cancel, Escape, the close box), the preview ends with its window.
    void OnDestroy() override;
    void OnOK() override;

private:
    static bool HasSoundDevice();
    void StartPreview();
    void StopPreview();
    // Play while no preview plays, Stop while one does; both off without a sound device.
    void ShowPreviewButtons();

    Platform::Window* parent;
    std::vector<std::string> entries;
    int timeOfDay = 1;
    int volume = 100;
    int wind = 2;
    int wildlife = 2;
    int soundIndex = 1;
    // The playing preview (an engine object, made and destroyed here) and the file it plays.
    Handle preview = NullHandle;
    std::string previewFile;
    TexturePreviewPicture sky{PreviewPicture::LargeFrame};
    SkinSlider volumeSlider;
    SkinSlider windSlider;
    SkinSlider wildlifeSlider;
};
