/*
 * Formats messages into a stack buffer and hands them to two replaceable function pointers, one
 * for log texts and one for fatal errors. The log pointer is never null, so it is called
 * unchecked.
 */
#include "platform/system/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Platform {

namespace {

void StderrLog(const char* text) { std::fprintf(stderr, "%s\n", text); }

LogSink s_logSink = StderrLog;
FatalSink s_fatalSink = nullptr;
bool s_debugToTerminal = false;

} // namespace

void SetLogSink(LogSink sink) { s_logSink = sink ? sink : StderrLog; }

void SetFatalSink(FatalSink sink) { s_fatalSink = sink; }

void Logf(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_logSink(text);
}

void Fatal(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (s_fatalSink) {
        s_fatalSink(text);
    } else {
        std::fprintf(stderr, "Error: %s\n", text);
    }
    EndAfterFatalError();
}

void EndAfterFatalError() {
    // quick_exit does not flush the stdio buffers, so without this the last output could be lost.
    std::fflush(nullptr);
    std::quick_exit(1);
}

void DebugOutput(const char* text) {
    s_logSink(text);
    // The default sink has already written to stderr; the comparison keeps the line from showing
    // twice.
    if (s_debugToTerminal && s_logSink != StderrLog) {
        StderrLog(text);
    }
}

void SetDebugOutputToTerminal(bool on) { s_debugToTerminal = on; }

} // namespace Platform
