#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace platform {

// A paper tray: the name shown and stored, and the keywords the printing system also knows it
// by (a tray stored under one of them is the same tray).
struct TPrinterBin
{
    std::string Name;
    std::vector<std::string> Keywords;
    // The driver's "InputSlot" choice that selects the tray on a printer with a PPD; empty
    // without one, where the keyword is the IPP "media-source" value itself.
    std::string InputSlot;
};

// The printer and the number of copies the user chose for a print job.
struct TPrintChoice
{
    std::string PrinterName;
    int Copies = 1;
};

// Where the installed printers and their paper trays come from. The enumeration asks it on a
// worker thread, so an implementation must be callable from any thread.
class TPrinterSource
{
public:
    virtual ~TPrinterSource() = default;
    // The installed printer names, in the system's order.
    virtual std::vector<std::string> PrinterNames() = 0;
    // The printer a job without a chosen printer goes to: the system's default printer; a
    // source that knows none gives its first printer, empty when it has none.
    virtual std::string DefaultPrinterName();
    // The paper tray names of one printer; empty when it has none or they cannot be read.
    virtual std::vector<std::string> BinNames(const std::string &printerName) = 0;
    // The trays with their keywords, in the order of BinNames; a source that knows no
    // keywords gives its names alone.
    virtual std::vector<TPrinterBin> Bins(const std::string &printerName);
    // Asks the user for a printer and the number of copies in the platform's print dialog
    // (modal, user-interface thread only); nullopt when the user cancels.
    virtual std::optional<TPrintChoice> AskPrinterAndCopies(QWidget *parent);
    // A printer for the named queue; none, with the reason in error, when there is no such
    // printer. A source that only lists names has none to give.
    virtual std::unique_ptr<QPrinter> CreatePrinter(const std::string &printerName,
                                                    std::string &error);
};

// Printer names from Qt Print Support, trays from CUPS: the texts of the PPD's "InputSlot"
// choices (the names the driver gives them) when the printer has a PPD, with the choice and
// its "media-source" keyword as keywords; the "media-source" keywords themselves without one.
class TSystemPrinterSource final : public TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override;
    std::string DefaultPrinterName() override;
    std::vector<std::string> BinNames(const std::string &printerName) override;
    std::vector<TPrinterBin> Bins(const std::string &printerName) override;
    std::unique_ptr<QPrinter> CreatePrinter(const std::string &printerName,
                                            std::string &error) override;
};

// One printer that writes each job as a PDF file, for machines without a printing system
// (tests, servers); it has no trays.
class TPdfPrinterSource final : public TPrinterSource
{
public:
    TPdfPrinterSource(std::string printerName, std::string fileName);
    std::vector<std::string> PrinterNames() override { return {m_printerName}; }
    std::vector<std::string> BinNames(const std::string &) override { return {}; }
    std::unique_ptr<QPrinter> CreatePrinter(const std::string &printerName,
                                            std::string &error) override;

private:
    std::string m_printerName;
    std::string m_fileName; // Windows-1252, as every path inside
};

} // namespace platform
