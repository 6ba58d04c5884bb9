// Diagnostics for the floors below the application core: the platform layer and the geometry library
// report through these, and the application installs its log and its fatal-error routine as the sinks
// at start-up. Until then a log text goes to stderr and a fatal error prints and ends the process.
#pragma once

namespace Platform {

using LogSink = void (*)(const char* text);
using FatalSink = void (*)(const char* text);

void SetLogSink(LogSink sink);
void SetFatalSink(FatalSink sink);

// Formats like printf (a 4096-byte buffer; longer texts are cut) and hands the text to the log sink.
void Logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats like printf and hands the text to the fatal sink, which ends the program. Should the sink
// return (a fatal error during shutdown), the process ends with exit code 1.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with exit code 1 after a fatal error, once the message is out: the buffered output
// is written and what was registered with std::at_quick_exit runs, but no static destructor or at-exit
// handler does. A fatal error comes in the middle of anything, with windows and devices still up, and
// those would run their shutdown on what the static destructors had already freed.
[[noreturn]] void EndAfterFatalError();

// A line of progress for whoever follows the program: it goes to the log (the log sink), and to the
// terminal as well only when that was asked for.
void DebugOutput(const char* text);
void SetDebugOutputToTerminal(bool on);

} // namespace Platform
