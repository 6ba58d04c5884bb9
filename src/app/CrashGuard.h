// The design program's crash capture, armed by the entry point before start-up: a fault, an abort or an
// exception nothing caught writes the crash files beside the program (in the user's state folder when
// the program is installed or its folder takes no files), gives the log its last line ("Fatal error.
// Calling crash dump") and starts the crash reporter beside the program.
#pragma once

#include <string>

// The location text the crash log names.
inline constexpr const char* CrashGuardLocation = "CrashGuard - AppMain";

// Arms the capture for the program installed in a folder (empty: the running program's own folder);
// false when it could not be armed, which is logged once the log is open.
bool ArmCrashGuard(const std::string& installFolder = {});
