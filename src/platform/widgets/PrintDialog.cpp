// The print dialog.
#include "platform/widgets/PrintDialog.h"

#include "platform/ResourceStore.h"

#include <algorithm>

namespace Platform {

PrintDialog::PrintDialog(PrinterList printers, PrintOptions options)
    : Dialog(TemplateId), m_printers(std::move(printers)), m_options(std::move(options)),
      m_index(PreselectPrinter(m_printers, m_options.printer)) {
    m_options.copies = std::clamp(m_options.copies, 1, MaxCopies);
}

bool PrintDialog::OnInitDialog() {
    SetText(GetResourceText(4412, "Print"));
    if (!FillPrinterChoice(*this, PrinterCombo, StatusText, m_printers, m_index)) {
        if (Window* copies = GetItem(CopiesEdit)) {
            copies->Enable(false);
        }
    }
    return true;
}

void PrintDialog::DoDataExchange(DataExchange& dx) {
    ExchangeSelection(dx, PrinterCombo, m_index);
    ExchangeInt(dx, CopiesEdit, m_options.copies, 1, MaxCopies);
    if (dx.IsSaving() && m_index >= 0 && size_t(m_index) < m_printers.names.size()) {
        m_options.printer = m_printers.names[size_t(m_index)];
    }
}

bool ShowPrintDialog(Window* owner, PrintOptions& options) {
    PrintDialog dialog(GetPrinters(), options);
    if (dialog.DoModal(owner) != DialogResult::Ok) {
        return false;
    }
    options = dialog.GetOptions();
    return true;
}

} // namespace Platform
