// The print set-up dialog.
#include "platform/widgets/PrintSetupDialog.h"

#include "platform/ResourceIds.h"
#include "platform/widgets/ListBox.h"

#include <algorithm>

namespace Platform {

// Lets the user choose a printer by name, and holds the preselection and combo box filling that
// the print dialog uses too. The list index is what the combo box exchanges; it is turned back
// into a name when the dialog saves. The index is computed from the printers and printer members,
// so it must stay declared after them.
PrintSetupDialog::PrintSetupDialog(PrinterList available, std::string current)
    : Dialog(DialogId::PrintSetup), printers(std::move(available)), printer(std::move(current)),
      index(PreselectPrinter(printers, printer)) {}

bool PrintSetupDialog::OnInitDialog() {
    SetText(GetResourceText(StringId::PrintSetupTitle, "Print Setup"));
    FillPrinterChoice(*this, ControlId::PrintSetupPrinter, ControlId::PrintSetupStatus, printers, index);
    return true;
}

void PrintSetupDialog::DoDataExchange(DataExchange& dx) {
    ExchangeSelection(dx, ControlId::PrintSetupPrinter, index);
    // The bounds check keeps the earlier name when nothing is selected or the list is empty.
    if (dx.IsSaving() && index >= 0 && size_t(index) < printers.names.size()) {
        printer = printers.names[size_t(index)];
    }
}

int PreselectPrinter(const PrinterList& printers, const std::string& current) {
    // Tries the names in order of preference. With printers A and C, default C and current B, B is
    // not found and C gives index 1.
    for (const std::string& wanted : {current, printers.defaultName}) {
        auto it = std::find(printers.names.begin(), printers.names.end(), wanted);
        // An empty name means no choice was made and must not match a list entry.
        if (!wanted.empty() && it != printers.names.end()) {
            return int(it - printers.names.begin());
        }
    }
    return printers.names.empty() ? -1 : 0;
}

std::string NoPrinterText(const PrinterList& printers) {
    if (!printers.names.empty()) {
        return {};
    }
    return printers.serviceAvailable
               ? GetResourceText(StringId::NoPrinter, "No printer is set up yet.")
               : GetResourceText(StringId::NoPrintService, "Printing is not set up on this computer.");
}

bool FillPrinterChoice(Dialog& dialog, int32_t comboId, int32_t statusId, const PrinterList& printers, int index) {
    // Gives null when the control is missing or is not a combo box; the status text and the OK
    // button are still handled then.
    auto* combo = dynamic_cast<ComboBox*>(dialog.GetItem(comboId));
    if (combo != nullptr) {
        for (const std::string& name : printers.names) {
            combo->AddString(name);
        }
        // Selected only after the names are added, since the index counts positions in
        // printers.names.
        combo->SetSelection(index);
    }
    if (!printers.names.empty()) {
        if (!printers.defaultName.empty()) {
            dialog.SetItemText(statusId, "The system's default printer is " + printers.defaultName + ".");
        }
        return true;
    }
    dialog.SetItemText(statusId, NoPrinterText(printers));
    if (combo != nullptr) {
        combo->Enable(false);
    }
    // Greying OK as well as the combo box keeps the user from confirming a dialog with no printer
    // to choose.
    if (Window* ok = dialog.GetItem(DialogResult::Ok)) {
        ok->Enable(false);
    }
    return false;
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
