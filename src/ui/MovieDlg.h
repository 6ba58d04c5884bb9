// The create-movie dialog: which realtime camera's path the movie follows, the file it is saved as,
// the compression (full frames, or Motion JPEG with its quality behind Setup...), the frame size among
// those the screen can show whole, and the shadow quality. OK stores the size, the codec, its quality and
// the shadow quality in the document settings, and marks the garden modified when one of them changed. A name typed
// into the File box is taken as the save dialog takes one: it gets the movie extension, and a file of that name is
// replaced only when the user says so; the file of the open garden is never a movie's.
#pragma once

#include "ui/SkinDialog.h"
#include "ui/SkinSlider.h"

#include <cstdint>
#include <string>
#include <vector>

struct MovieSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const MovieSize&) const = default;
};

class MovieDlg : public SkinDialog {
public:
    // The camera names are those of the garden's realtime cameras, in scene order; the screen size bounds
    // the frame sizes.
    MovieDlg(Platform::Window* parent, std::vector<std::string> cameraNames, MovieSize screen);
    ~MovieDlg() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    // The frame sizes a screen of that size holds whole, smallest first; every width is a multiple of 4,
    // as movie frames need.
    static std::vector<MovieSize> ListSizes(MovieSize screen);
    // The stored size with its width rounded down to a multiple of 4, else the largest offered size
    // within it, else the smallest; -1 when none is offered.
    static int ChooseSizeIndex(const std::vector<MovieSize>& sizes, int32_t width, int32_t height);
    // The name the camera list shows: the camera's own name, else "Camera n".
    static std::string CameraLabel(const std::string& name, size_t index);
    // A typed file name with the movie extension: ".avi" is added unless the name ends with it.
    static std::string WithMovieExtension(const std::string& name);

    // The chosen camera's place in the list, -1 for none.
    int GetCameraIndex() const { return cameraIndex; }
    const std::string& GetFileName() const { return fileName; }
    MovieSize GetSize() const;
    // The codec chosen (a FOURCC, 0 for full frames) and its quality.
    uint32_t GetCodec() const;
    int32_t GetQuality() const { return quality; }
    const std::vector<MovieSize>& GetSizes() const { return sizes; }

    static constexpr int32_t HelpTopic = 457;
    static constexpr int32_t ShadowLevels = 4;
    static constexpr const char* FullFrames = "Full frames";
    static constexpr const char* MotionJpeg = "Motion JPEG";
    static constexpr const char* Extension = ".avi";

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    int64_t OnMessage(const Platform::Message& message) override;
    void OnOK() override;

private:
    void Browse();
    void RefreshShadowLabel();
    // Setup... sets up a codec; full frames have nothing to set.
    void RefreshSetup();
    void SetUpCodec();
    // Whether the movie may be written to the file name: not the open garden's file, and an existing
    // file only after the user agreed to replace it (the save dialog asked already for a chosen one).
    bool MayWriteFile();

    Platform::Window* parent;
    std::vector<std::string> cameras;
    std::vector<MovieSize> sizes;
    int cameraIndex = -1;
    int sizeIndex = -1;
    int compression = 0; // 0 full frames, 1 Motion JPEG
    int32_t quality = 75;
    int shadow = 2;
    std::string fileName;
    // The name the save dialog gave, which asked about replacing it already.
    std::string browsedName;
    SkinSlider shadowSlider;
};
