// The printers that the system's print service (CUPS) knows, asked of its lpstat tool.
#pragma once

#include <string>
#include <vector>

namespace Platform {

struct PrinterList {
    bool serviceAvailable = false; // the print service is installed and answers
    std::vector<std::string> names;
    std::string defaultName; // empty when the service names no default
};

PrinterList GetPrinters();

} // namespace Platform
