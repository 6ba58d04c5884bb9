// The render device's result codes: their names and the fatal end of an unrecoverable failure.
#include "render/DeviceResult.h"

#include "core/App.h"
#include "core/StringTable.h"

const char* DeviceResultName(DeviceResult result) {
    switch (result) {
    case ResultOk:
        return "No error";
    case ResultInvalidCall:
        return "Invalid call";
    case ResultOutOfVideoMemory:
        return "Out of video memory";
    case ResultOutOfMemory:
        return "Out of memory";
    case ResultDeviceLost:
        return "Device lost";
    case ResultDeviceNotReset:
        return "Device not reset";
    case ResultNotAvailable:
        return "Not available";
    case ResultDriverError:
        return "Internal driver error";
    default:
        break;
    }
    // Codes outside the list end here, so the caller gets a printable name and not null.
    return "Unknown error";
}

void CheckDeviceResult(DeviceResult result, const char* description) {
    // Only negative codes are reported. Without a description the result's name stands in, so
    // ResultInvalidCall logs "Device error 8A3D0001H: Invalid call".
    if (Failed(result)) {
        ReportDeviceError(result, description != nullptr ? description : DeviceResultName(result));
    }
}

void ReportDeviceError(DeviceResult result, const char* description) {
    App& app = App::Get();
    // The cast matches %X, which takes an unsigned value, while failing codes are negative.
    // Logging comes first because FatalErrorId normally ends the program.
    app.Log("Device error %XH: %s", static_cast<unsigned>(result), description ? description : "");
    app.FatalErrorId(StringId::VideoCardError, "");
}
