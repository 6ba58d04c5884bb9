// The movie-done dialog.
#include "ui/MovieDoneDlg.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "core/StringTable.h"
#include "platform/desktop/Shell.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Widget.h"
#include "ui/UIHost.h"

MovieDoneDlg::MovieDoneDlg(Platform::Window* owner, std::string file)
    : SkinDialog(DialogId::MovieDone, HelpTopic), parent(owner), movieFile(std::move(file)) {
    Attach(ControlId::Frame, frame);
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
    case ControlId::PlayMovie: {
        // Only the desktop's player for the movie's type is given the movie: a general opener hands a file
        // it has no program for to whatever takes anything, a text browser that prints it on the
        // terminal. The dialog stays. A player that fails may end after the dialog closed: the user learns
        // of it then.
        const std::string file = movieFile;
        const Platform::OpenWithResult opened =
            Platform::OpenWithDefaultApplication(movieFile, MovieType, [file](bool played) {
                if (!played) {
                    GetUIHost().PostNotice(StringId::MovieNotPlayed, file, LoadString(StringId::MoviePlayerFailed));
                }
            });
        if (opened != Platform::OpenWithResult::Started) {
            const int32_t reason = opened == Platform::OpenWithResult::NoApplication ? StringId::NoMoviePlayer
                                                                                     : StringId::MoviePlayerFailed;
            App::Get().ShowPrompt(StringId::MovieNotPlayed, movieFile.c_str(), PromptFlags::IconInformation,
                                  LoadString(reason));
        }
        return true;
    }
    case ControlId::MovieScreenSaver:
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
