// Arming the crash capture for the design program.
#include "app/CrashGuard.h"

#include "core/LogFile.h"
#include "platform/crash/Crash.h"
#include "platform/system/FileSystem.h"

bool ArmCrashGuard(const std::string& installFolder) {
    Platform::CrashCaptureSettings settings;
    settings.location = CrashGuardLocation;
    settings.installFolder = installFolder;
    settings.reporterName = "Snagwell";
    // An installed program's folders are the system's: its crash files go where its log goes, to the
    // user's state folder, where the reporter finds both.
    settings.stateFolderOnly = Platform::IsInstalledProgram();
    // The log writes what it buffered and its last line, and lets go of the file for the reporter.
    settings.lastWords = &LogFile::WriteLastWords;
    return Platform::ArmCrashCapture(settings);
}
