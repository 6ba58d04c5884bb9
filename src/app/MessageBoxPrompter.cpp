#include "app/MessageBoxPrompter.h"

#include "app/AppWin.h"
#include "core/StringTable.h"
#include "platform/MessageBox.h"

#include <optional>

namespace {

constexpr int ProductFullNameString = 1107;

Platform::MessageBoxButtons ButtonsOf(unsigned flags) {
    switch (flags & PromptFlags::ButtonMask) {
    case PromptFlags::OkCancel:
        return Platform::MessageBoxButtons::OkCancel;
    case PromptFlags::YesNoCancel:
        return Platform::MessageBoxButtons::YesNoCancel;
    case PromptFlags::YesNo:
        return Platform::MessageBoxButtons::YesNo;
    default:
        return Platform::MessageBoxButtons::Ok;
    }
}

// A prompt without an icon of its own shows the warning icon.
Platform::MessageBoxIcon IconOf(unsigned flags) {
    switch (flags & PromptFlags::IconMask) {
    case PromptFlags::IconError:
        return Platform::MessageBoxIcon::Error;
    case PromptFlags::IconQuestion:
        return Platform::MessageBoxIcon::Question;
    case PromptFlags::IconInformation:
        return Platform::MessageBoxIcon::Information;
    default:
        return Platform::MessageBoxIcon::Warning;
    }
}

} // namespace

int MessageBoxPrompter::Show(const std::string& text, unsigned flags) {
    // A box nobody can see answers with the prompt's own default button only when the prompt names
    // one; otherwise the box's rule holds (Cancel where it has one), so no question is taken as a yes.
    std::optional<Platform::MessageBoxResult> unseen;
    if ((flags & PromptFlags::DefaultButtonMask) != 0) {
        unseen = static_cast<Platform::MessageBoxResult>(DefaultPromptButton(flags));
    }
    const Platform::MessageBoxResult result = Platform::ShowMessageBox(
        AppWin::Get(), text, LoadString(ProductFullNameString), IconOf(flags), ButtonsOf(flags), unseen);
    return static_cast<int>(result);
}
