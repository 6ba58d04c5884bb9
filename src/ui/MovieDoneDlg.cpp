// The movie-done dialog.
#include "ui/MovieDoneDlg.h"

#include "core/App.h"
#include "core/Prompter.h"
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
    case PlayId: {
        // The file alone goes to the desktop's opener; the dialog stays. Where no program plays movies
        // the opener fails after it started, perhaps after the dialog closed: the user learns of it then.
        const std::string file = movieFile;
        const bool started = Platform::ShellOpen(movieFile, [file](bool opened) {
            if (!opened) {
                GetUIHost().PostNotice(NotPlayedString, file);
            }
        });
        if (!started) {
            App::Get().ShowPrompt(NotPlayedString, movieFile.c_str(), PromptFlags::IconInformation);
        }
        return true;
    }
    case ScreenSaverId:
        GetUIHost().SetUpScreenSaver(movieFile);
        EndDialog(Platform::DialogResult::Ok);
        return true;
    case DoneId:
        EndDialog(Platform::DialogResult::Ok);
        return true;
    default:
        return SkinDialog::OnCommand(id, code, source);
    }
}
