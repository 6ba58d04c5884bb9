// The interface through which the App asks the user a question or shows a notice. The prompt dialog
// of the user interface implements it; until one is installed the App logs the question and takes
// the default button.
#pragma once

#include <string>

// Message-box flags: the buttons in the low four bits, the icon, and the default button.
namespace PromptFlags {
constexpr unsigned Ok = 0x0;
constexpr unsigned OkCancel = 0x1;
constexpr unsigned AbortRetryIgnore = 0x2;
constexpr unsigned YesNoCancel = 0x3;
constexpr unsigned YesNo = 0x4;
constexpr unsigned RetryCancel = 0x5;
constexpr unsigned ButtonMask = 0xF;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
constexpr unsigned IconMask = 0xF0;
constexpr unsigned DefaultButton2 = 0x100;
constexpr unsigned DefaultButton3 = 0x200;
constexpr unsigned DefaultButtonMask = 0xF00;
} // namespace PromptFlags

// The ids of the buttons a prompt returns.
namespace PromptResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace PromptResult

class Prompter {
public:
    virtual ~Prompter() = default;

    // Called by App::ShowPrompt with the formatted text; shows it modally over the main window with
    // the buttons and icon the flags choose and returns the id of the button the user pressed.
    virtual int Show(const std::string& text, unsigned flags) = 0;
};

// The button that a prompt with these flags offers as its default (PromptResult ids).
int DefaultPromptButton(unsigned flags);
