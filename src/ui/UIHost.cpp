// The user interface's host and its stand-in.
#include "ui/UIHost.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "document/CommandIds.h"
#include "ui/UIStrings.h"

namespace {
// Keeps the pointer to the installed host and answers with a plain UIHost object, whose methods
// log or prompt, while that pointer is null.
UIHost s_standIn;
UIHost* s_host = nullptr;
} // namespace

void UIHost::ShowHelpTopic(int32_t topic) { App::Get().Log("Help topic %d asked for with no help to show", topic); }

void UIHost::RunCommand(int32_t commandId) { App::Get().Log("Command %d asked for with no main window", commandId); }

void UIHost::SetUpScreenSaver(const std::string& movieFile) {
    (void)movieFile;
    // The call is virtual, so a host that overrides RunCommand alone still gets the screen-saver
    // command here; the file name is dropped.
    RunCommand(CommandIds::ScreenSaver);
}

void UIHost::PostNotice(int32_t stringId, const std::string& argument, const std::string& reason) {
    App::Get().ShowPrompt(stringId, argument.c_str(), PromptFlags::IconInformation, reason);
}

void SetUIHost(UIHost* host) { s_host = host; }

UIHost& GetUIHost() { return s_host != nullptr ? *s_host : s_standIn; }
