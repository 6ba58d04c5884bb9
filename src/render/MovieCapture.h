// The frames of a movie: the finished screen image copied into a processor-memory texture and turned
// into the rows a movie file keeps, 24-bit blue-green-red, bottom row first, without row padding.
#pragma once

#include "render/Forward.h"

#include <cstdint>
#include <memory>
#include <span>

class TextureImage;

// Turns an A8R8G8B8 image (top row first, pitch bytes per row) into movie rows: output row i is image
// row height - 1 - i, three bytes a pixel. The top blankTopRows rows of the image (the last output
// rows) come out black, so that the progress line drawn over them stays out of the movie.
void ConvertMovieRows(const uint8_t* image, uint32_t pitch, int32_t width, int32_t height, int32_t blankTopRows,
                      uint8_t* rows);

// Where a movie's frames come from: the screen during a recording, a fake in tests.
class MovieFrameSource {
public:
    virtual ~MovieFrameSource() = default;
    // Fills the frame (width x 3 x height bytes of movie rows) with the frame just shown; false when the
    // image could not be read.
    virtual bool CaptureFrame(std::span<uint8_t> frame) = 0;
};

// Reads the device's front buffer into a texture of the movie's size.
class MovieCapture : public MovieFrameSource {
public:
    // Null when the texture cannot be made.
    static std::unique_ptr<MovieCapture> Create(Device* device, int32_t width, int32_t height);
    ~MovieCapture() override;

    bool CaptureFrame(std::span<uint8_t> frame) override;

private:
    MovieCapture(Device* device, std::unique_ptr<TextureImage> texture);

    Device* device;
    std::unique_ptr<TextureImage> captureTexture;
};
