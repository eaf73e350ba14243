#pragma once

#include <memory>
#include <string>
#include <vector>

namespace shipping {

// Where the installed printers and their paper trays come from. The enumeration asks it on a
// worker thread, so an implementation must be callable from any thread.
class TPrinterSource
{
public:
    virtual ~TPrinterSource() = default;
    // The installed printer names, in the system's order.
    virtual std::vector<std::string> PrinterNames() = 0;
    // The paper tray names of one printer; empty when it has none or they cannot be read.
    virtual std::vector<std::string> BinNames(const std::string &printerName) = 0;
};

// Printer names from Qt Print Support, trays from CUPS (the printer's "media-source" values,
// else the choices of its PPD's "InputSlot" option).
class TSystemPrinterSource final : public TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override;
    std::vector<std::string> BinNames(const std::string &printerName) override;
};

} // namespace shipping
