// The text editor dialog.
#include "ui/TextDlg.h"

#include "platform/ResourceIds.h"
#include "ui/SkinControlsLocal.h"

// Takes a text through a multi-line edit and back. LimitText runs on the way in and again after
// each saving exchange, so GetText keeps to the same form and limit on both sides.
TextDlg::TextDlg(Platform::Window* owner, const std::string& value)
    : SkinDialog(DialogId::Text, HelpTopic), parent(owner), text(LimitText(value)) {
    Attach(ControlId::TextEdit, edit);
}

TextDlg::~TextDlg() { Destroy(); }

std::string TextDlg::LimitText(std::string_view value) {
    std::string plain;
    plain.reserve(value.size());
    for (char c : value) {
        if (c != '\r') {
            plain += c;
        }
    }
    // The cut comes after the carriage returns are gone, so they use up none of the limit:
    // "a\r\nb" counts as three bytes.
    return std::string(SkinControlsLocal::Capped(plain, TextLimit));
}

bool TextDlg::OnInitDialog() {
    edit.SetLimit(TextLimit);
    return true;
}

void TextDlg::DoDataExchange(Platform::DataExchange& dx) {
    Platform::ExchangeText(dx, ControlId::TextEdit, text);
    if (dx.IsSaving()) {
        text = LimitText(text);
    }
}
