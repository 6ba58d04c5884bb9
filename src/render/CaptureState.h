// Where the walkthrough's capture of the static scene stands. While it captures, the devices draw only
// what stands still; once captured, each frame starts from that image and only what moves is drawn.
#pragma once

enum class CaptureState {
    None,      // nothing kept: every frame draws everything
    Capturing, // the static scene is being drawn into the kept image
    Captured,  // frames start from the kept image
};
