// The prompt: the skinned message box through which the whole program asks and reports. Its text is a
// string-table text with its argument, its buttons and icon come from the message-box flags (the low
// four bits the button set, the next four the icon), its caption is the program's name. It answers
// with the button pressed: OK 1, Cancel 2, Yes 6, No 7; closing it or Escape answer Cancel.
//
// PromptDlgPrompter puts it behind App::ShowPrompt and App::ErrorBox. Where nobody can see a prompt
// (no display, or a headless one with no dialog observer) it answers without showing one: the prompt's
// named default button, else Cancel where the set has one, else its first button.
#pragma once

#include "core/Prompter.h"
#include "platform/Forward.h"
#include "platform/widgets/Static.h"
#include "ui/SkinButton.h"
#include "ui/SkinDialog.h"
#include "ui/SkinEdit.h"
#include "ui/SkinGroupBox.h"

#include <array>
#include <memory>
#include <string>

class PromptDlg : public SkinDialog {
public:
    // The text of the string id with the argument (none: the text as it stands).
    PromptDlg(Platform::Window* parent, int stringId, const char* argument, unsigned flags);
    // A text already formatted.
    PromptDlg(Platform::Window* parent, std::string text, unsigned flags);
    ~PromptDlg() override;

    int RunModal() { return SkinDialog::RunModal(parent); }
    const std::string& GetMessage() const { return message; }
    unsigned GetFlags() const { return flags; }
    // The ids of the buttons the flags show, in their order from the left.
    static std::vector<int32_t> ButtonsOf(unsigned flags);
    // The icon resource the flags show.
    static int32_t IconOf(unsigned flags);

    static constexpr int32_t MessageId = -1;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;

private:
    // Makes the box tall enough for the whole message.
    void FitMessage();

    Platform::Window* parent;
    std::string message;
    unsigned flags;
    std::unique_ptr<Platform::Font> messageFont;
    SkinStatic messageText;
    SkinStatic icon;
    SkinGroupBox frame{false};
};

class PromptDlgPrompter final : public Prompter {
public:
    int Show(const std::string& text, unsigned flags) override;
    // The answer of a prompt nobody sees.
    static int UnseenAnswer(unsigned flags);
};
