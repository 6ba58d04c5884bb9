// The create-movie dialog.
#include "ui/MovieDlg.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/FileDialogs.h"
#include "document/Scene.h"
#include "platform/avi/AviWriter.h"
#include "platform/ResourceIds.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TextCase.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Widget.h"
#include "ui/MovieQualityDlg.h"

#include <algorithm>
#include <cstdio>

namespace {

// The common frame sizes a movie is offered in, smallest first.
constexpr MovieSize s_standardSizes[] = {
    {320, 240}, {400, 300}, {512, 384}, {640, 360}, {640, 480}, {800, 600}, {960, 540}, {1024, 768}, {1280, 720},
};

} // namespace

// The offered sizes are filtered once, here, and stay fixed while the dialog lives; sizeIndex and
// cameraIndex are places in the sizes and cameras lists, with -1 for none.
MovieDlg::MovieDlg(Platform::Window* owner, std::vector<std::string> cameraNames, MovieSize screen)
    : SkinDialog(DialogId::Movie, HelpTopic), parent(owner), cameras(std::move(cameraNames)), sizes(ListSizes(screen)) {
}

MovieDlg::~MovieDlg() { Destroy(); }

std::vector<MovieSize> MovieDlg::ListSizes(MovieSize screen) {
    std::vector<MovieSize> list;
    for (const MovieSize& size : s_standardSizes) {
        // The list keeps the table's order. A 1024 x 768 screen gets the first eight sizes and
        // loses 1280 x 720 to its width; a screen below 320 x 240 gets an empty list, for which
        // ChooseSizeIndex gives -1.
        if (size.width % 4 == 0 && size.width <= screen.width && size.height <= screen.height) {
            list.push_back(size);
        }
    }
    return list;
}

int MovieDlg::ChooseSizeIndex(const std::vector<MovieSize>& list, int32_t width, int32_t height) {
    if (list.empty()) {
        return -1;
    }
    // Offered widths are multiples of 4, so a stored 642 has to become 640 before it can match
    // one.
    const int32_t rounded = width - width % 4;
    int best = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].width == rounded && list[i].height == height) {
            return int(i);
        }
        // A later fit overwrites an earlier one, so the last fitting entry wins: 1000 x 550 passes
        // over 800 x 600, which is too high, and ends at 960 x 540, index 6.
        if (list[i].width <= rounded && list[i].height <= height) {
            best = int(i);
        }
    }
    return best >= 0 ? best : 0;
}

std::string MovieDlg::CameraLabel(const std::string& name, size_t index) {
    if (!name.empty()) {
        return name;
    }
    char label[32];
    // The index counts from 0 and the label from 1: an unnamed camera at index 2 reads "Camera 3",
    // whatever the cameras before it are called.
    std::snprintf(label, sizeof label, "Camera %zu", index + 1);
    return label;
}

std::string MovieDlg::WithMovieExtension(const std::string& name) {
    // Another extension is kept and added to: "walk.mpg" becomes "walk.mpg.avi". An empty name
    // would become a bare ".avi", so OnOK has the user choose a file before it gets here.
    if (Platform::EndsWithNoCase(name, Extension)) {
        return name;
    }
    // "walk." reads as "walk" with an empty extension.
    return (!name.empty() && name.back() == '.' ? name.substr(0, name.size() - 1) : name) + Extension;
}

uint32_t MovieDlg::GetCodec() const { return compression == 1 ? Platform::AviMotionJpeg : Platform::AviFullFrames; }

MovieSize MovieDlg::GetSize() const {
    // An index outside the list gives a size of 0 x 0, and OnOK takes the zero width as "no size
    // chosen".
    return sizeIndex >= 0 && size_t(sizeIndex) < sizes.size() ? sizes[size_t(sizeIndex)] : MovieSize{};
}

bool MovieDlg::OnInitDialog() {
    if (const Settings* settings = App::Get().GetSettings()) {
        sizeIndex = ChooseSizeIndex(sizes, settings->movieRes[0], settings->movieRes[1]);
        shadow = std::clamp(settings->shadowQuality, 0, ShadowLevels - 1);
        // A codec this program does not write (a garden from elsewhere) reads as full frames.
        compression = settings->movieCodec == Platform::AviMotionJpeg ? 1 : 0;
        // Going to a slider position and back rounds the stored quality to one the set-up dialog
        // can show: 88 gives position 17, which is 90.
        quality = MovieQualityDlg::QualityOf(MovieQualityDlg::PositionOf(settings->movieQuality));
        const int stored = settings->rtCameraIndex;
        // The stored index counts only while it still names a camera; otherwise the first camera
        // is chosen, or -1 when there is none.
        cameraIndex = stored >= 0 && size_t(stored) < cameras.size() ? stored : (cameras.empty() ? -1 : 0);
    } else {
        sizeIndex = sizes.empty() ? -1 : int(sizes.size()) - 1;
        cameraIndex = cameras.empty() ? -1 : 0;
    }
    if (auto* list = dynamic_cast<Platform::ComboBox*>(GetItem(ControlId::CameraList))) {
        // Names are added in the order of the vector because the selection is exchanged as an
        // index into it; the frame sizes below depend on the same match.
        for (size_t i = 0; i < cameras.size(); ++i) {
            list->AddString(CameraLabel(cameras[i], i));
        }
    }
    if (auto* list = dynamic_cast<Platform::ComboBox*>(GetItem(ControlId::Compression))) {
        // These two must stay in this order: GetCodec, RefreshSetup and SetUpCodec take index 1 as
        // Motion JPEG.
        list->AddString(FullFrames);
        list->AddString(MotionJpeg);
    }
    if (auto* list = dynamic_cast<Platform::ComboBox*>(GetItem(ControlId::FrameSize))) {
        for (const MovieSize& size : sizes) {
            char text[32];
            std::snprintf(text, sizeof text, "%d x %d", size.width, size.height);
            list->AddString(text);
        }
    }
    shadowSlider.CreateInPlaceOf(*this, ControlId::Shadow, ShadowLevels - 1);
    // The lists must be filled and the slider created by now, since the exchange selects entries
    // by index and sets the slider's position. Both refreshes then work from the members.
    UpdateData(Direction::LoadIntoControls);
    RefreshShadowLabel();
    RefreshSetup();
    return true;
}

void MovieDlg::DoDataExchange(Platform::DataExchange& dx) {
    Platform::ExchangeSelection(dx, ControlId::CameraList, cameraIndex);
    Platform::ExchangeText(dx, ControlId::MovieFile, fileName);
    Platform::ExchangeSelection(dx, ControlId::Compression, compression);
    Platform::ExchangeSelection(dx, ControlId::FrameSize, sizeIndex);
    DDX_SkinSlider(dx, ControlId::Shadow, shadow);
}

void MovieDlg::RefreshShadowLabel() {
    // The shadow names are consecutive string ids starting at NoShadows, so level 2 loads
    // NoShadows + 2; the clamp keeps the id within the four levels.
    SetItemText(ControlId::ShadowLabel, LoadString(StringId::NoShadows + std::clamp(shadow, 0, ShadowLevels - 1)));
}

void MovieDlg::RefreshSetup() {
    if (Platform::Window* setup = GetItem(ControlId::CompressionSetup)) {
        setup->Enable(compression == 1);
    }
}

void MovieDlg::SetUpCodec() {
    // Fetches the current choice before testing it, so that nothing opens for full frames. If the
    // set-up dialog is cancelled, the old quality stays.
    UpdateData(Direction::SaveFromControls);
    if (compression != 1) {
        return;
    }
    MovieQualityDlg dialog(this, quality);
    if (dialog.RunModal() == Platform::DialogResult::Ok) {
        quality = dialog.GetQuality();
    }
}

void MovieDlg::Browse() {
    // The later load writes all the exchanged members back to the controls, so the user's unsaved
    // choices must be fetched first or they would be undone. The typed name also becomes the path
    // handed to the file dialog.
    UpdateData(Direction::SaveFromControls);
    std::string path = fileName;
    if (MovieFileDialog(path, this)) {
        fileName = path;
        browsedName = path;
        UpdateData(Direction::LoadIntoControls);
    }
}

bool MovieDlg::MayWriteFile() {
    // A name taken from the save dialog is left exactly as it was given. Any other gets its
    // extension now, before the checks, so that they test the name the movie will really have, and
    // the box shows it too.
    if (fileName != browsedName) {
        fileName = WithMovieExtension(fileName);
        UpdateData(Direction::LoadIntoControls);
    }
    // The recorder empties its file at once: the garden's own would be lost with its changes.
    if (const Scene* scene = Scene::Get();
        scene != nullptr && !scene->GetPath().empty() && Platform::IsSameFile(fileName, scene->GetPath())) {
        App::Get().ShowPrompt(StringId::MovieOverGarden, fileName.c_str(), PromptFlags::Ok | PromptFlags::IconWarning);
        return false;
    }
    // This shortcut comes after the garden check, so a browsed name is not exempt from that one.
    // After browsing to "walk.avi", typing "walk" is completed to the same name and asks no second
    // time.
    if (fileName == browsedName || !Platform::FileExists(fileName)) {
        return true;
    }
    // Either kind of slash ends the folder part; the question shows only the file's own name.
    const size_t separator = fileName.find_last_of("/\\");
    const std::string leaf = separator == std::string::npos ? fileName : fileName.substr(separator + 1);
    // The second button, No, is the default, and an answer other than Yes counts as a refusal,
    // which leaves the dialog open.
    return App::Get().ShowPrompt(StringId::ReplaceQuestion, leaf.c_str(),
                                 PromptFlags::YesNo | PromptFlags::IconQuestion | PromptFlags::DefaultButton2) ==
           PromptResult::Yes;
}

bool MovieDlg::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (id == ControlId::MovieBrowse && code == Platform::Notify::Clicked) {
        Browse();
        return true;
    }
    if (id == ControlId::CompressionSetup && code == Platform::Notify::Clicked) {
        SetUpCodec();
        return true;
    }
    if (id == ControlId::Compression && code == Platform::Notify::SelectionChanged) {
        // RefreshSetup reads the member and not the control, so the new selection has to be saved
        // first. Unlike the two buttons above, this notification still goes on to the base class.
        UpdateData(Direction::SaveFromControls);
        RefreshSetup();
    }
    return SkinDialog::OnCommand(id, code, source);
}

int64_t MovieDlg::OnMessage(const Platform::Message& message) {
    if (message.kind == SliderMessage) {
        // Brings the slider's new position into shadow, from which the label is then chosen.
        UpdateData(Direction::SaveFromControls);
        RefreshShadowLabel();
        return 0;
    }
    return SkinDialog::OnMessage(message);
}

void MovieDlg::OnOK() {
    if (!UpdateData(Direction::SaveFromControls)) {
        return;
    }
    // A movie needs a camera, a size and a file; without a file name the save dialog asks for one.
    if (cameraIndex < 0 || size_t(cameraIndex) >= cameras.size() || GetSize().width == 0) {
        return;
    }
    if (fileName.empty()) {
        Browse();
        if (fileName.empty()) {
            return;
        }
    }
    // Comes before EndDialog, so that a refusal returns to the open dialog with the choices
    // intact.
    if (!MayWriteFile()) {
        return;
    }
    // The dialog ends with Ok even when there are no settings to store into; the caller can still
    // read the choices through the getters.
    EndDialog(Platform::DialogResult::Ok);
    Settings* settings = App::Get().GetSettings();
    if (settings == nullptr) {
        return;
    }
    // The choices are kept in the garden: one that differs from the stored one is a change to save.
    const MovieSize size = GetSize();
    // Has to be worked out before the assignments below, after which the values would always be
    // equal. The camera and the file name are not stored, so they play no part.
    const bool changed = settings->movieRes[0] != size.width || settings->movieRes[1] != size.height ||
                         settings->movieCodec != GetCodec() || settings->movieQuality != quality ||
                         settings->shadowQuality != shadow;
    settings->movieRes[0] = size.width;
    settings->movieRes[1] = size.height;
    settings->movieCodec = GetCodec();
    settings->movieQuality = quality;
    settings->shadowQuality = shadow;
    if (Scene* scene = Scene::Get(); changed && scene != nullptr) {
        scene->SetModified(true);
    }
}
