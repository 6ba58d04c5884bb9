// Arming the crash capture for the design program.
#include "app/CrashGuard.h"

#include "platform/Crash.h"

bool ArmCrashGuard(const std::string& installFolder) {
    Platform::CrashCaptureSettings settings;
    settings.location = CrashGuardLocation;
    settings.installFolder = installFolder;
    settings.reporterName = "Snagwell";
    return Platform::ArmCrashCapture(settings);
}
