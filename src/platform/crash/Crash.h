// Crash capture: when the program dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL), an abort or an
// exception nothing caught, it writes a readable crash log (ERRORLOG.TXT) and a minidump (CRASH.DMP) that
// standard tools open, lets the log write its last line, and starts the crash reporter beside the program,
// which offers the user to send the files. This happens at most once per run.
//
// Contract: everything from the fault to the reporter's start runs in a signal handler of a broken process,
// on a signal stack of its own, with async-signal-safe calls only. So all that needs the C library's
// unsafe parts (paths, the reporter's arguments, the user, the system's name, the time zone, the processor
// count) is worked out when the capture is armed. The files go to the install folder when it takes a new
// file there, else (and always for an installed program) to the per-user state folder; both are created
// new, only for the user, without following links, and synced to disk. The dump holds every thread of the process: a
// helper process forked from the handler stops the others while it writes the dump (the handler waits for it). Under a
// debugger both files are written and nothing is started, so the debugger sees the fault. Afterwards the process ends
// with 128 + the signal's number when the reporter started, and else dies of the signal itself.
#pragma once

#include <string>

#include "platform/system/CrashFormat.h"

namespace Platform {

// Called once in the handler, after both files are written and before the reporter starts. It must be
// async-signal-safe.
using CrashLastWords = void (*)();

struct CrashCaptureSettings {
    // Where the handler was set up, for the log ("CrashGuard - AppMain").
    std::string location;
    // The program's folder: the crash files go here, and the reporter is started from here. Empty: the
    // folder of the running executable.
    std::string installFolder;
    // Where the crash files go when the install folder takes none. Empty: the user's state folder
    // (UserStateFolder), where the log goes too in that case.
    std::string stateFolder;
    // The crash files go to the state folder alone, never to the install folder: for an installed program
    // (IsInstalledProgram), whose folders are the system's, whoever runs it. The log is there too.
    bool stateFolderOnly = false;
    // The reporter's file name in the install folder.
    std::string reporterName = "Snagwell";
    CrashLastWords lastWords = nullptr;
};

// Installs the handlers (again, with new settings, when already armed); false when they cannot be.
bool ArmCrashCapture(const CrashCaptureSettings& settings);

// The local time by the time-zone offset found when the capture was armed (UTC before that).
// Signal-safe, for the last words of a log.
CrashTime CrashLocalTime();

} // namespace Platform
