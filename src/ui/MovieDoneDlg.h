// The dialog after a movie was written: play it in the desktop's player for AVI movies, make it the screen
// saver, or close.
#pragma once

#include "ui/SkinDialog.h"
#include "ui/SkinGroupBox.h"

#include <string>

class MovieDoneDlg : public SkinDialog {
public:
    MovieDoneDlg(Platform::Window* parent, std::string movieFile);
    ~MovieDoneDlg() override;

    int RunModal() { return SkinDialog::RunModal(parent); }
    const std::string& GetMovieFile() const { return movieFile; }

    static constexpr int32_t HelpTopic = 457;
    static constexpr int32_t DoneId = 1;
    // The type of the movies the program writes, for which the desktop's player is asked.
    static constexpr const char* MovieType = "video/x-msvideo";

protected:
    bool OnInitDialog() override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;

private:
    Platform::Window* parent;
    std::string movieFile;
    SkinGroupBox frame{false};
};
