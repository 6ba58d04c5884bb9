// The realtime walkthrough settings.
#include "ui/RealtimeSettings.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Widget.h"
#include "ui/MovieDlg.h"
#include "ui/SkinCheckbox.h"

#include <algorithm>
#include <cstdio>

// Carries the walkthrough settings from Settings into plain members, through the controls, and
// back. OnInitDialog fills the members and builds the sliders and the camera list before it loads
// the controls, and OnValuesChanged then refreshes the labels and the visibility that depend on
// them. The resolution and camera members are indices into the two lists given at construction.
// Settings is written only in OnOK, after the controls have been read back.
RealtimeSettings::RealtimeSettings(Platform::Window* owner, std::vector<ScreenSize> deviceModes,
                                   std::vector<std::string> gardenCameras)
    : LiveSettingsDialog(DialogId::RealtimeSettings, HelpTopic), parent(owner), modes(std::move(deviceModes)),
      cameras(std::move(gardenCameras)) {}

RealtimeSettings::~RealtimeSettings() { Destroy(); }

// With three cameras a stored 5 gives 0. With none the result is -1 whatever was stored, and
// OnValuesChanged and OnOK take that as manual control.
int RealtimeSettings::ChooseCameraIndex(int stored, int cameraCount) {
    if (stored >= 0 && stored < cameraCount) {
        return stored;
    }
    return cameraCount > 0 ? 0 : -1;
}

int RealtimeSettings::ChooseModeIndex(const std::vector<ScreenSize>& list, int width, int height) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].width == width && list[i].height == height) {
            return int(i);
        }
    }
    // An empty list also ends here, so 0 is not proof that a mode exists; the users of the index
    // compare it with modes.size() first.
    return 0;
}

bool RealtimeSettings::OnInitDialog() {
    if (const Settings* settings = App::Get().GetSettings()) {
        cameraControl = settings->rtCameraEnabled ? 1 : 0;
        inverted = settings->IsRTViewInverted();
        resolution = ChooseModeIndex(modes, settings->fullScreenRes[0], settings->fullScreenRes[1]);
        // The levels run from 0 to 3: a stored 7 becomes 3 and a stored -1 becomes 0.
        shadow = std::clamp(settings->shadowQuality, 0, ShadowLevels - 1);
        cameraIndex = ChooseCameraIndex(settings->rtCameraIndex, int(cameras.size()));
    }
    // The last argument is the highest index, so five modes give 4.
    resolutionSlider.CreateInPlaceOf(*this, ControlId::Resolution, int(modes.size()) - 1);
    shadowSlider.CreateInPlaceOf(*this, ControlId::Shadow, ShadowLevels - 1);
    if (auto* list = dynamic_cast<Platform::ComboBox*>(GetItem(ControlId::CameraList))) {
        // The cameras by their names, as the movie dialog lists them.
        for (size_t i = 0; i < cameras.size(); ++i) {
            list->AddString(MovieDlg::CameraLabel(cameras[i], i));
        }
    }
    // Automatic control needs a camera to follow, so a stored choice of it falls back to manual
    // and its button is disabled.
    if (cameras.empty()) {
        cameraControl = 0;
        if (Platform::Window* automatic = GetItem(ControlId::AutomaticCamera)) {
            automatic->Enable(false);
        }
    }
    // This waits until the sliders exist and the list holds its strings, because a selection index
    // can only pick an entry that is already there.
    UpdateData(Direction::LoadIntoControls);
    OnValuesChanged();
    return true;
}

void RealtimeSettings::DoDataExchange(Platform::DataExchange& dx) {
    // The value counts the radio buttons from ManualCamera: 0 is manual, 1 automatic.
    DDX_SkinRadio(dx, ControlId::ManualCamera, cameraControl);
    Platform::ExchangeSelection(dx, ControlId::CameraList, cameraIndex);
    DDX_SkinCheckbox(dx, ControlId::InvertMouse, inverted);
    DDX_SkinSlider(dx, ControlId::Resolution, resolution);
    DDX_SkinSlider(dx, ControlId::Shadow, shadow);
}

void RealtimeSettings::OnValuesChanged() {
    // Automatic control without a selected camera is turned back to manual, and the extra exchange
    // makes the radio buttons show it.
    if (cameraIndex < 0) {
        cameraControl = 0;
        UpdateData(Direction::LoadIntoControls);
    }
    const bool automatic = cameraControl == 1;
    for (const int32_t id : {ControlId::CameraList, ControlId::CameraLabel}) {
        if (Platform::Window* control = GetItem(id)) {
            control->Show(automatic ? Platform::ShowMode::Show : Platform::ShowMode::Hide);
        }
    }
    if (Platform::Window* invert = GetItem(ControlId::InvertMouse)) {
        invert->Show(automatic ? Platform::ShowMode::Hide : Platform::ShowMode::Show);
    }
    char text[32] = "";
    if (resolution >= 0 && size_t(resolution) < modes.size()) {
        std::snprintf(text, sizeof text, "%d x %d", modes[size_t(resolution)].width, modes[size_t(resolution)].height);
    }
    SetItemText(ControlId::ResolutionLabel, text);
    // The shadow texts have consecutive string ids from NoShadows on, so level 2 loads NoShadows +
    // 2. Inserting an id among them would shift the labels.
    SetItemText(ControlId::ShadowLabel, LoadString(StringId::NoShadows + std::clamp(shadow, 0, ShadowLevels - 1)));
}

void RealtimeSettings::OnOK() {
    // A failed exchange leaves the dialog open and Settings untouched.
    if (!UpdateData(Direction::SaveFromControls)) {
        return;
    }
    EndDialog(Platform::DialogResult::Ok);
    Settings* settings = App::Get().GetSettings();
    if (settings == nullptr) {
        return;
    }
    if (resolution >= 0 && size_t(resolution) < modes.size()) {
        settings->fullScreenRes[0] = modes[size_t(resolution)].width;
        settings->fullScreenRes[1] = modes[size_t(resolution)].height;
    }
    settings->shadowQuality = shadow;
    settings->SetRTViewInverted(inverted);
    settings->rtCameraEnabled = cameraControl == 1;
    // Without a camera only the enabled flag is cleared; the stored index keeps its earlier value
    // instead of becoming -1.
    if (cameraIndex < 0) {
        settings->rtCameraEnabled = false;
    } else {
        settings->rtCameraIndex = cameraIndex;
    }
}
