// Arming the crash capture for the design program.
#include "app/CrashGuard.h"

#include "core/LogFile.h"
#include "platform/Crash.h"

bool ArmCrashGuard(const std::string& installFolder) {
    Platform::CrashCaptureSettings settings;
    settings.location = CrashGuardLocation;
    settings.installFolder = installFolder;
    settings.reporterName = "Snagwell";
    // The log writes what it buffered and its last line, and lets go of the file for the reporter.
    settings.lastWords = &LogFile::WriteLastWords;
    return Platform::ArmCrashCapture(settings);
}
