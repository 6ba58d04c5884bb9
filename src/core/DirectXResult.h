// Checks of the 3D device's result codes. A failing call without a recovery of its own ends the
// program with the video-card message.
#pragma once

#include <cstdint>

// A negative code is a failure: ReportDirectXError; anything else passes.
void CheckDirectXResult(int32_t code, const char* description = "");

// Logs "DirectX error %XH: %s" with the code and the device's description of it, then ends the
// program through App::FatalErrorId with the video-card text. Returns only while the program is
// already shutting down.
void ReportDirectXError(int32_t code, const char* description = "");
