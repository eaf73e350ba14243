/*
 * Lists printers through Qt Print Support and their trays through CUPS, and makes a QPrinter for a
 * given name. A tray query finds the CUPS destination, reads its "media-source" keywords and the
 * "InputSlot" choices of its PPD, and joins the two lists. Names are Windows-1252 inside the
 * program and are converted where they pass to or from Qt and CUPS. Built without the CUPS
 * headers, the system source reports no trays but still gives names and printers. The base class
 * builds its defaults on PrinterNames() and BinNames(), which each source supplies.
 */
#include "platform/desktop/PrinterSource.h"

#include "platform/Logging.h"
#include "platform/text/Cp1252.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include <algorithm>

#if __has_include(<cups/cups.h>)
#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>
#define TARVO_HAVE_CUPS 1
#endif

namespace platform {

namespace {

#ifdef TARVO_HAVE_CUPS

// The destinations of the CUPS client, freed with the object.
class CupsDests final
{
public:
    // CUPS allocates the array and stores its address in m_dests; the count is needed again for
    // every lookup and for freeing.
    CupsDests() { m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests); }
    ~CupsDests() { cupsFreeDests(m_count, m_dests); }
    // A copy would free the same array a second time.
    CupsDests(const CupsDests &) = delete;
    CupsDests &operator=(const CupsDests &) = delete;

    // Takes a UTF-8 name and returns a pointer into m_dests, so it must not be used after this
    // object is gone; null when nothing matches. "Laser/draft" is looked up as name "Laser" with
    // instance "draft", plain "Laser" with a null instance.
    cups_dest_t *find(const std::string &printerName) const
    {
        // Qt names an instance "printer/instance".
        const auto slash = printerName.find('/');
        const std::string name = printerName.substr(0, slash);
        const std::string instance
            = slash == std::string::npos ? std::string() : printerName.substr(slash + 1);
        return cupsGetDest(
            name.c_str(), instance.empty() ? nullptr : instance.c_str(), m_count, m_dests);
    }

private:
    cups_dest_t *m_dests = nullptr;
    int m_count = 0;
};

// The "media-source" keywords in the order CUPS gives them; empty when the destination's details
// cannot be had.
std::vector<std::string> mediaSources(cups_dest_t *dest)
{
    std::vector<std::string> bins;
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (info == nullptr)
        return bins;
    // The attribute belongs to info, so its strings are copied out before info is freed below.
    if (ipp_attribute_t *attr
        = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
        for (int i = 0; i < ippGetCount(attr); ++i) {
            // A value that is not a string is left out, which also shortens the list that Bins()
            // compares by length.
            if (const char *value = ippGetString(attr, i, nullptr))
                bins.push_back(platform::Cp1252::fromUtf8(value));
        }
    }
    cupsFreeDestInfo(info);
    return bins;
}

// Drivers that describe their trays only in the PPD; the PPD calls are deprecated in CUPS but
// remain the only way to reach those.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::vector<TPrinterBin> ppdInputSlots(const char *printerName)
{
    std::vector<TPrinterBin> bins;
    // The returned name lives in a buffer of the CUPS library, while the file itself is the
    // caller's to delete. From here on each path must reach the unlink below, also when the PPD
    // cannot be parsed.
    const char *ppdFile = cupsGetPPD(printerName);
    if (ppdFile == nullptr)
        return bins;
    if (ppd_file_t *ppd = ppdOpenFile(ppdFile)) {
        // The option and its choices are part of ppd; everything kept is copied into strings
        // before ppdClose.
        if (ppd_option_t *option = ppdFindOption(ppd, "InputSlot")) {
            for (int i = 0; i < option->num_choices; ++i) {
                const ppd_choice_t &choice = option->choices[i];
                const std::string keyword = platform::Cp1252::fromUtf8(choice.choice);
                // A choice "Tray2" with the text "Fach 2" gives the name "Fach 2" and "Tray2" both
                // as keyword and as InputSlot. With an empty text the name is "Tray2" too, so no
                // tray is left nameless.
                bins.push_back(
                    {choice.text[0] != '\0' ? platform::Cp1252::fromUtf8(choice.text) : keyword,
                     {keyword},
                     keyword});
            }
        }
        ppdClose(ppd);
    } else {
        qCWarning(lcPlatform) << "The PPD of printer" << printerName << "cannot be read";
    }
    ::unlink(ppdFile); // a temporary copy made for this call
    return bins;
}
#pragma GCC diagnostic pop

#endif

} // namespace

std::vector<std::string> TSystemPrinterSource::PrinterNames()
{
    std::vector<std::string> names;
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        names.push_back(platform::Cp1252::fromQString(name));
    return names;
}

std::string TSystemPrinterSource::DefaultPrinterName()
{
    // The printing system's default (lpoptions, LPDEST and PRINTER included); a system
    // without one set still prints, on its first printer.
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty())
        return platform::Cp1252::fromQString(name);
    // The base version takes the first entry of PrinterNames(), which dispatches back to this
    // class; empty when no printer is installed.
    return TPrinterSource::DefaultPrinterName();
}

std::vector<std::string> TSystemPrinterSource::BinNames(const std::string &printerName)
{
    std::vector<std::string> names;
    // Taking the names from Bins() keeps both lists in the same order. This works only because
    // Bins() is overridden here as well: the inherited one calls BinNames() and the two would call
    // each other without end.
    for (const TPrinterBin &bin : Bins(printerName))
        names.push_back(bin.Name);
    return names;
}

std::vector<TPrinterBin> TSystemPrinterSource::Bins(const std::string &printerName)
{
#ifdef TARVO_HAVE_CUPS
    // Must stay alive to the end of the function, since dest points into it.
    const CupsDests dests;
    cups_dest_t *dest = dests.find(platform::Cp1252::toUtf8(printerName));
    if (dest == nullptr)
        return {};
    const std::vector<std::string> sources = mediaSources(dest);
    // dest->name is the queue without its instance, still in UTF-8 as CUPS expects it.
    std::vector<TPrinterBin> bins = ppdInputSlots(dest->name);
    // Without PPD trays the "media-source" keyword serves as name and keyword, and InputSlot stays
    // empty. With them, equal counts allow pairing by position: choice "Tray2" at index 1 also
    // gets sources[1], say "tray-2". With 3 choices and 4 sources the positions prove nothing, so
    // the trays keep their PPD keyword alone.
    if (bins.empty()) {
        for (const std::string &source : sources)
            bins.push_back({source, {source}, {}});
    } else if (sources.size() == bins.size()) {
        // CUPS derives a PPD printer's "media-source" values from its "InputSlot" choices, one
        // for one and in their order.
        for (std::size_t i = 0; i < bins.size(); ++i)
            bins[i].Keywords.push_back(sources[i]);
    }
    return bins;
#else
    (void)printerName;
    return {};
#endif
}

std::unique_ptr<QPrinter> TSystemPrinterSource::CreatePrinter(const std::string &printerName,
                                                              std::string &error)
{
    // An unknown name gives a null info; it is caught here, so that no QPrinter is built for a
    // missing queue.
    const QPrinterInfo info = QPrinterInfo::printerInfo(Cp1252::toQString(printerName));
    if (info.isNull()) {
        error = "Der Drucker \"" + printerName + "\" ist nicht installiert.";
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::string TPrinterSource::DefaultPrinterName()
{
    const std::vector<std::string> names = PrinterNames();
    return names.empty() ? std::string() : names.front();
}

std::unique_ptr<QPrinter> TPrinterSource::CreatePrinter(const std::string &printerName,
                                                        std::string &error)
{
    error = "Der Drucker \"" + printerName + "\" ist nicht installiert.";
    return nullptr;
}

TPdfPrinterSource::TPdfPrinterSource(std::string printerName, std::string fileName)
    : m_printerName(std::move(printerName))
    , m_fileName(std::move(fileName))
{}

std::unique_ptr<QPrinter> TPdfPrinterSource::CreatePrinter(const std::string &printerName,
                                                           std::string &error)
{
    // The match is exact, case included. Each printer made here writes to the same m_fileName.
    if (printerName != m_printerName) {
        error = "Der Drucker \"" + printerName + "\" ist nicht installiert.";
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(Cp1252::toQString(m_fileName));
    return printer;
}

std::vector<TPrinterBin> TPrinterSource::Bins(const std::string &printerName)
{
    std::vector<TPrinterBin> bins;
    // The strings are moved out of the temporary list, which lives until the loop ends.
    for (std::string &name : BinNames(printerName))
        bins.push_back({std::move(name), {}, {}});
    return bins;
}

std::optional<TPrintChoice> TPrinterSource::AskPrinterAndCopies(QWidget *parent)
{
    // Declared before the dialog, which holds a pointer to it and so must be destroyed first.
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    // The jobs go to a queue by name; a file as target has no queue to hand them to.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    // An accepted dialog without a printer name counts as cancelled, because there is no queue to
    // return.
    if (dialog.exec() != QDialog::Accepted || printer.printerName().isEmpty())
        return std::nullopt;
    // The copy count handed on is at least 1, whatever the dialog reports.
    return TPrintChoice{Cp1252::fromQString(printer.printerName()),
                        std::max(1, printer.copyCount())};
}

} // namespace platform
