// Result codes of the render device and its resources: 0 succeeds, negative values fail. Each failure
// has a description for the log ("Device error %XH: %s").
#pragma once

#include <cstdint>

using DeviceResult = int32_t;

constexpr DeviceResult ResultOk = 0;
constexpr DeviceResult ResultInvalidCall = int32_t(0x8A3D0001u);
constexpr DeviceResult ResultOutOfVideoMemory = int32_t(0x8A3D0002u);
constexpr DeviceResult ResultOutOfMemory = int32_t(0x8A3D0003u);
constexpr DeviceResult ResultDeviceLost = int32_t(0x8A3D0004u);
constexpr DeviceResult ResultDeviceNotReset = int32_t(0x8A3D0005u);
constexpr DeviceResult ResultNotAvailable = int32_t(0x8A3D0006u);
constexpr DeviceResult ResultDriverError = int32_t(0x8A3D0007u);

inline bool Failed(DeviceResult result) { return result < 0; }
inline bool Succeeded(DeviceResult result) { return result >= 0; }

// "Invalid call", "Device lost", ...; "Unknown error" for a code of no one's.
const char* DeviceResultName(DeviceResult result);

// A failing result without a recovery of its own: ReportDeviceError with the description (the result's
// own name when none is given). A success does nothing.
void CheckDeviceResult(DeviceResult result, const char* description = nullptr);

// Logs "Device error %XH: %s" with the result and the description, then ends the program through
// App::FatalErrorId with the video-card text. Returns only while the program is already shutting down.
void ReportDeviceError(DeviceResult result, const char* description);
