// The editor of a multi-line text row: a plain multi-line edit (Enter makes a new line) with OK,
// Cancel and Help. It takes and gives texts with plain line feeds and at most what a document stores.
#pragma once

#include "platform/widgets/Edit.h"
#include "ui/SkinDialog.h"

#include <cstddef>
#include <string>
#include <string_view>

class TextDlg : public SkinDialog {
public:
    TextDlg(Platform::Window* parent, const std::string& text);
    ~TextDlg() override;

    int RunModal() { return SkinDialog::RunModal(parent); }
    // The edited text after OK.
    const std::string& GetText() const { return text; }

    // A text as the editor holds it: carriage returns dropped, cut to the limit on a character boundary.
    static std::string LimitText(std::string_view text);

    static constexpr int32_t HelpTopic = 157;
    // Bytes of UTF-8, a line break counting one: what a document stores of a text.
    static constexpr size_t TextLimit = 3994;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;

private:
    Platform::Window* parent;
    std::string text;
    Platform::Edit edit;
};
