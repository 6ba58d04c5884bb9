// The print dialog.
#include "platform/widgets/PrintDialog.h"

#include "platform/ResourceStore.h"

#include <algorithm>

namespace Platform {

PrintDialog::PrintDialog(PrinterList available, PrintOptions chosen)
    : Dialog(TemplateId), printers(std::move(available)), options(std::move(chosen)),
      index(PreselectPrinter(printers, options.printer)) {
    options.copies = std::clamp(options.copies, 1, MaxCopies);
}

bool PrintDialog::OnInitDialog() {
    SetText(GetResourceText(4412, "Print"));
    if (!FillPrinterChoice(*this, PrinterCombo, StatusText, printers, index)) {
        if (Window* copies = GetItem(CopiesEdit)) {
            copies->Enable(false);
        }
    }
    return true;
}

void PrintDialog::DoDataExchange(DataExchange& dx) {
    ExchangeSelection(dx, PrinterCombo, index);
    ExchangeInt(dx, CopiesEdit, options.copies, 1, MaxCopies);
    if (dx.IsSaving() && index >= 0 && size_t(index) < printers.names.size()) {
        options.printer = printers.names[size_t(index)];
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
