// The movie-done dialog.
#include "ui/MovieDoneDlg.h"

#include "core/App.h"
#include "platform/Shell.h"
#include "platform/widgets/Widget.h"
#include "ui/UIHost.h"

MovieDoneDlg::MovieDoneDlg(Platform::Window* owner, std::string file)
    : SkinDialog(TemplateId, HelpTopic), parent(owner), movieFile(std::move(file)) {
    Attach(FrameId, frame);
}

MovieDoneDlg::~MovieDoneDlg() { Destroy(); }

bool MovieDoneDlg::OnInitDialog() {
    // The frame carries the movie's name.
    const size_t separator = movieFile.find_last_of("/\\");
    frame.SetTitle(separator == std::string::npos ? movieFile : movieFile.substr(separator + 1));
    return true;
}

bool MovieDoneDlg::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (code != Platform::Notify::Clicked) {
        return SkinDialog::OnCommand(id, code, source);
    }
    switch (id) {
    case PlayId:
        // The file alone goes to the desktop's opener; the dialog stays.
        if (!Platform::ShellOpen(movieFile)) {
            App::Get().ErrorBox(ErrorOpeningString, movieFile.c_str());
        }
        return true;
    case ScreenSaverId:
        GetUIHost().RunCommand(ScreenSaverCommand);
        EndDialog(Platform::DialogResult::Ok);
        return true;
    case DoneId:
        EndDialog(Platform::DialogResult::Ok);
        return true;
    default:
        return SkinDialog::OnCommand(id, code, source);
    }
}
