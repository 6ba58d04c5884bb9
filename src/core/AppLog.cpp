// The App's log, fatal-error exit, error boxes and prompts.
#include "core/App.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/LogFile.h"
#include "core/Prompter.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace {

// Until a test or the program installs its own, a fatal error shows a system message box once the
// windowing layer runs, and goes to stderr before that.
void DefaultMessageBox(const char* caption, const char* text) {
    if (Platform::IsWindowingReady()) {
        Platform::ShowMessageBox(nullptr, text, caption, Platform::MessageBoxIcon::Error,
                                 Platform::MessageBoxButtons::Ok);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
}

void PlatformLogSink(const char* text) { App::Get().Log("%s", text); }

void PlatformFatalSink(const char* text) { App::Get().FatalError("%s", text); }

} // namespace

void App::InstallDiagnosticSinks() {
    // Made before the App is complete, the log outlives it, so the App's destructor may still use it.
    LogFile::Get();
    Platform::SetLogSink(PlatformLogSink);
    Platform::SetFatalSink(PlatformFatalSink);
}

bool App::OpenLog(const char* name) {
    return LogFile::Get().Open(name, Platform::IsInstalledProgram() ? LogFile::Place::StateFolder
                                                                    : LogFile::Place::InstallFolder);
}

void App::Log(const char* format, ...) {
    if (shuttingDown) {
        return;
    }
    char text[LogFile::LineCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogFile::Get().Write(text);
}

void App::FatalError(const char* format, ...) {
    if (shuttingDown) {
        return;
    }
    // From here Log is silent, so the message goes to the log file directly; the line is flushed
    // even during the walkthrough, since the process ends next.
    shuttingDown = true;
    LogFile& log = LogFile::Get();
    log.SetDeferFlush(false);
    if (format && *format) {
        char text[LogFile::LineCapacity];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        log.Write(text);
        (fatalMessageBox ? fatalMessageBox : DefaultMessageBox)(LoadString(StringId::ErrorCaption), text);
    } else {
        log.Write("Terminating without message");
    }
    Platform::EndAfterFatalError();
}

void App::FatalErrorId(int stringId, const char* argument) {
    std::string text = FormatStringText(LoadString(stringId), argument);
    FatalError("%s", text.c_str());
}

void App::ErrorBox(int stringId, const char* argument) { ErrorBox(stringId, argument, std::string()); }

void App::ErrorBox(int stringId, const char* argument, const std::string& reason) {
    if (shuttingDown) {
        return;
    }
    std::string text = FormatPromptText(LoadString(stringId), argument);
    if (!reason.empty()) {
        text += "\n" + reason;
    }
    Log("%s", text.c_str());
    ShowPromptText(stringId, text, PromptFlags::Ok | PromptFlags::IconError);
}

int App::ShowPrompt(int stringId, const char* argument, unsigned flags) {
    return ShowPrompt(stringId, argument, flags, std::string());
}

int App::ShowPrompt(int stringId, const char* argument, unsigned flags, const std::string& reason) {
    if (shuttingDown) {
        return PromptResult::Cancel;
    }
    std::string text = FormatPromptText(LoadString(stringId), argument);
    if (!reason.empty()) {
        text += "\n" + reason;
    }
    return ShowPromptText(stringId, text, flags);
}

int App::ShowPromptText(int stringId, const std::string& text, unsigned flags) {
    if (prompter) {
        return prompter->Show(text, flags);
    }
    int button = DefaultPromptButton(flags);
    Log("Prompt %d: %s (answered %d)", stringId, text.c_str(), button);
    return button;
}

void App::SetPrompter(Prompter* value) { prompter = value; }

void App::SetFatalMessageBox(FatalMessageBox box) { fatalMessageBox = box; }

void App::SetRealtimeLogging(bool running) { LogFile::Get().SetDeferFlush(running); }
