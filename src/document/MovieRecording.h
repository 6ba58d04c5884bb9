// What the Scene needs of the movie recorder that is attached to it while a movie is made: a
// walkthrough played along a camera path, each rendered frame appended to the movie file.
#pragma once

#include "render/Forward.h"

#include <string>

class MovieRecording {
public:
    virtual ~MovieRecording() = default;

    // Appends the frame just rendered; false once no more frames are to be written.
    virtual bool WriteFrame() = 0;
    // Draws the progress line over the frame.
    virtual void ShowProgress(RenderContext* context) = 0;
    // Whether every write so far succeeded.
    virtual bool IsOk() const = 0;
    virtual const std::string& GetFileName() const = 0;
    // Finishes and closes the file.
    virtual void Close() = 0;

    // The user stopped the movie (ESC during the walkthrough).
    void SetUserStopped() { userStopped = true; }
    bool IsUserStopped() const { return userStopped; }

private:
    bool userStopped = false;
};
