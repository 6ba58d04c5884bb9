// The print set-up dialog.
#include "platform/widgets/PrintSetupDialog.h"

#include "platform/widgets/ListBox.h"

#include <algorithm>

namespace Platform {

namespace {
constexpr int32_t s_templateId = 4540;
constexpr int32_t s_printerCombo = 4542;
constexpr int32_t s_status = 4543;
} // namespace

PrintSetupDialog::PrintSetupDialog(PrinterList printers, std::string current)
    : Dialog(s_templateId), m_printers(std::move(printers)), m_printer(std::move(current)) {
    auto at = [this](const std::string& name) {
        auto it = std::find(m_printers.names.begin(), m_printers.names.end(), name);
        return it == m_printers.names.end() ? -1 : int(it - m_printers.names.begin());
    };
    m_index = at(m_printer);
    if (m_index < 0) {
        m_index = at(m_printers.defaultName);
    }
    if (m_index < 0 && !m_printers.names.empty()) {
        m_index = 0;
    }
}

bool PrintSetupDialog::OnInitDialog() {
    SetText(GetResourceText(4409, "Print Setup"));
    auto* combo = dynamic_cast<ComboBox*>(GetItem(s_printerCombo));
    for (const std::string& name : m_printers.names) {
        if (combo) {
            combo->AddString(name);
        }
    }
    if (combo) {
        combo->SetSelection(m_index);
    }
    bool none = m_printers.names.empty();
    if (none) {
        SetItemText(s_status, m_printers.serviceAvailable
                                  ? GetResourceText(4411, "No printer is set up yet.")
                                  : GetResourceText(4404, "Printing is not set up on this computer."));
        if (combo) {
            combo->Enable(false);
        }
        if (Window* ok = GetItem(DialogResult::Ok)) {
            ok->Enable(false);
        }
    } else if (!m_printers.defaultName.empty()) {
        SetItemText(s_status, "The system's default printer is " + m_printers.defaultName + ".");
    }
    return true;
}

void PrintSetupDialog::DoDataExchange(DataExchange& dx) {
    ExchangeSelection(dx, s_printerCombo, m_index);
    if (dx.IsSaving() && m_index >= 0 && size_t(m_index) < m_printers.names.size()) {
        m_printer = m_printers.names[size_t(m_index)];
    }
}

bool ShowPrintSetup(Window* owner, std::string& printer) {
    PrintSetupDialog dialog(GetPrinters(), printer);
    if (dialog.DoModal(owner) != DialogResult::Ok) {
        return false;
    }
    printer = dialog.GetPrinter();
    return true;
}

} // namespace Platform
