// The application object: the one instance that owns the program's core services. Its members are
// grouped by service; each group is implemented in a file of its own (named beside the group), and
// start-up, the message loop and the idle frame live on the top floor (app/AppStartup.cpp).
#pragma once

#include <cstdint>

class Prompter;

class App {
public:
    // The one instance, created on first use (static initialisers of the class registry may use it).
    static App& Get();

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Shutdown: once set, nothing more is logged, no prompt is shown and a second fatal error does
    // nothing.
    bool IsShuttingDown() const { return shuttingDown; }
    void SetShuttingDown(bool value) { shuttingDown = value; }

    // ---- Log, fatal errors and prompts (AppLog.cpp) ----

    // Shows the text of a fatal error to the user (caption, text) and waits until it is read.
    using FatalMessageBox = void (*)(const char* caption, const char* text);

    // Makes Log and FatalError the sinks of the platform layer's diagnostics, so that every floor
    // logs into the one log and ends through the one fatal path.
    void InstallDiagnosticSinks();

    // Opens the log file (the default name for null), truncating the previous log.
    bool OpenLog(const char* name = nullptr);
    // Formats the text and writes it as one log line; nothing while shutting down.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Ends the program with exit code 1 after logging the text and showing it in a message box
    // captioned "Error" (a null or empty format logs "Terminating without message" and shows
    // nothing). Returns at once, doing nothing, when the program is already shutting down.
    void FatalError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // FatalError with the string-table text formatted with one argument text.
    void FatalErrorId(int stringId, const char* argument);

    // An error the user must see: logs the formatted string-table text and shows it with an OK
    // button and the error icon. Nothing while shutting down.
    void ErrorBox(int stringId, const char* argument);
    // Asks the user with the string-table text formatted with the argument and returns the button
    // pressed (PromptResult); 2 (Cancel) at once while shutting down.
    int ShowPrompt(int stringId, const char* argument, unsigned flags);

    // The prompt dialog (borrowed; null restores the stand-in that logs and takes the default).
    void SetPrompter(Prompter* prompter);
    // The message box of fatal errors (null restores the stand-in that writes to stderr).
    void SetFatalMessageBox(FatalMessageBox box);
    // While the walkthrough runs, log lines are not flushed one by one.
    void SetRealtimeLogging(bool running);

    // ---- Engine objects, handles and the class registry (AppControls.cpp) ----

    // ---- Shared resources and resource libraries (AppResources.cpp) ----

    // ---- Settings (AppSettings.cpp) ----

private:
    App();
    ~App();

    bool shuttingDown = false;

    // ---- state: log, fatal errors and prompts ----
    Prompter* prompter = nullptr;
    FatalMessageBox fatalMessageBox = nullptr;

    // ---- state: engine objects ----

    // ---- state: resources ----

    // ---- state: settings ----
};
