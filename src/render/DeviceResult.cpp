#include "render/DeviceResult.h"

#include "core/DirectXResult.h"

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
    return "Unknown error";
}

void CheckDeviceResult(DeviceResult result) {
    if (Failed(result)) {
        ReportDirectXError(result, DeviceResultName(result));
    }
}
