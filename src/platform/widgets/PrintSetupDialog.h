// The print set-up: the printers that the print service knows, to choose the one to print on; where no
// print service is installed it says that printing is not set up.
#pragma once

#include "platform/desktop/Printers.h"
#include "platform/widgets/Dialog.h"

namespace Platform {

class PrintSetupDialog : public Dialog {
public:
    // The printers to offer (GetPrinters for the real ones) and the one chosen before, if any.
    PrintSetupDialog(PrinterList printers, std::string current);
    const std::string& GetPrinter() const { return printer; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    PrinterList printers;
    std::string printer;
    int index = -1;
};

// The index of the printer to preselect: the current one, else the default, else the first; -1 for none.
int PreselectPrinter(const PrinterList& printers, const std::string& current);

// The sentence that explains why nothing can be printed, empty while printers are listed.
std::string NoPrinterText(const PrinterList& printers);

// Fills the dialog's printer combo box and selects the index, naming the system's default in the status
// text; with no printer it explains why there instead and greys the combo box and OK. False when there is no printer.
bool FillPrinterChoice(Dialog& dialog, int32_t comboId, int32_t statusId, const PrinterList& printers, int index);

// Shows the set-up with the system's printers; true with the chosen printer.
bool ShowPrintSetup(Window* owner, std::string& printer);

} // namespace Platform
