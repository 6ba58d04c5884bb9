// The print dialog: the printer to print on, from those the print service knows, and the number of
// copies. Where no print service is installed, or it knows no printer, it says so and cannot be confirmed.
#pragma once

#include "platform/desktop/PrintJob.h"
#include "platform/widgets/PrintSetupDialog.h"

namespace Platform {

class PrintDialog : public Dialog {
public:
    static constexpr int MaxCopies = 99;

    // The printers to offer (GetPrinters for the real ones) and the options to start from; the printer
    // chosen before is preselected when the list still has it, else the service's default.
    PrintDialog(PrinterList printers, PrintOptions options);
    const PrintOptions& GetOptions() const { return options; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    PrinterList printers;
    PrintOptions options;
    int index = -1;
};

// Shows the print dialog with the system's printers; true when the user confirmed it, with the chosen
// printer and copies in options.
bool ShowPrintDialog(Window* owner, PrintOptions& options);

} // namespace Platform
