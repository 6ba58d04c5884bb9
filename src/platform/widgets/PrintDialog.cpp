// The print dialog.
#include "platform/widgets/PrintDialog.h"

#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"

#include <algorithm>

namespace Platform {

// Lets the user pick a printer and a number of copies, working on its own copy of the options.
// ShowPrintDialog writes that copy back only after Ok, so a cancelled dialog leaves the caller's
// options as they were. The members are initialised in declaration order, and index must stay last
// because it is computed from printers and options.
PrintDialog::PrintDialog(PrinterList available, PrintOptions chosen)
    : Dialog(DialogId::Print), printers(std::move(available)), options(std::move(chosen)),
      index(PreselectPrinter(printers, options.printer)) {
    // Brings a starting value into the range that ExchangeInt is given: 0 becomes 1, 500 becomes
    // 99.
    options.copies = std::clamp(options.copies, 1, MaxCopies);
}

bool PrintDialog::OnInitDialog() {
    SetText(GetResourceText(StringId::PrintTitle, "Print"));
    if (!FillPrinterChoice(*this, ControlId::PrintPrinter, ControlId::PrintStatus, printers, index)) {
        if (Window* copies = GetItem(ControlId::PrintCopies)) {
            copies->Enable(false);
        }
    }
    return true;
}

void PrintDialog::DoDataExchange(DataExchange& dx) {
    ExchangeSelection(dx, ControlId::PrintPrinter, index);
    ExchangeInt(dx, ControlId::PrintCopies, options.copies, 1, MaxCopies);
    // With no valid selection, such as index -1 for an empty list, the earlier printer name is
    // kept.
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
