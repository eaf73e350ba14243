#pragma once

#include "editor/commands/RVActions.h"
#include "platform/richtext/RVPrint.h"

#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class TPrinterSource;
struct TRvHeaderFooter;
} // namespace platform

namespace office {

// A page header or footer of the print commands: the text with its codes (Windows-1252), the
// font, the alignment (0 left, 1 right, 2 centred) and whether the first page carries it.
struct THFInfo
{
    QFont Font;
    std::string Text;
    int Alignment = 2;
    bool PrintOnFirstPage = true;

    platform::TRvHeaderFooter toPageSetup() const;
    void fromPageSetup(const platform::TRvHeaderFooter &record);
};

// The process-wide header (" &p von &P &d") and footer (empty), both Arial 10, centred, on
// the first page; created on first use.
THFInfo &HeaderInfo();
THFInfo &FooterInfo();
// The paper tray the page setup chose last (empty: the printer's own), set on every printer
// the print commands open.
std::string &PrintPaperSource();

// Where the print commands find the printers; the system's unless a test installs another
// (nullptr restores it).
platform::TPrinterSource &RVPrinterSource();
void SetRVPrinterSource(std::shared_ptr<platform::TPrinterSource> source);

// The header codes after "&": p the page number (from the first page number on), P the page
// count of the component, d today's date and t the time in the short formats, & one "&";
// any other character keeps the "&" with it.
std::string
ExpandHeaderCodes(const std::string &text, const platform::TRVPrint &sender, int pageNo);

// Base of preview, print and quick print: hooks the header and footer into the print
// component's page painting for one command, calling the handler that was there first.
class TrvCustomPrintAction : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvCustomPrintAction(QObject *owner = nullptr);

    // Printing leaves the document as it is.
    bool ChangesDocument() const override { return false; }
    // Enabled by the framework rule, when the editor holds an item and there is a printer.
    void UpdateTarget(QObject *target) override;

    // The panel's print component, else the first one the owner holds, else a new one owned
    // by the owner (created is then true); the page painting is hooked.
    void AcquirePrint(QObject *owner, platform::TRVPrint *&print, bool &created);
    // Puts the previous page painting (and the room it kept for its lines) back and frees a
    // component AcquirePrint created.
    void ReleasePrint(platform::TRVPrint *print, bool created);
    void PaintHeaderFooter(platform::TRVPrint &sender,
                           int pageNo,
                           QPainter &painter,
                           bool preview,
                           const QRect &pageRect,
                           const QRect &printAreaRect);

protected:
    // Source and pagination of the editor, with the soft page breaks when the panel shows them;
    // the header and footer lines get their room at the paper's edges.
    static int FormatFor(platform::TRVPrint &print, platform::RichEditor &editor);
    // The room the header and footer records' lines need at the paper's top and bottom edge.
    static void SetLineRoom(platform::TRVPrint &print);
    // A printer of the source, with the paper tray of the page setup; PrinterError when the
    // source has no such printer.
    static std::unique_ptr<QPrinter> OpenPrinter(const std::string &printerName);
    // Runs the body with the component acquired and released; printer failures end in the
    // message "Druckerfehler: " with their text, and the cursor is normal afterwards.
    void RunPrinting(QObject *target,
                     const std::function<void(platform::RichEditor &, platform::TRVPrint &)> &body);

private:
    platform::TRVPrint::PagePaintHandler m_previousPaint;
    double m_previousHeaderRoom = 0;
    double m_previousFooterRoom = 0;
};

class TrvActionPageSetup;
class TrvActionPrint;

// The print preview; OK in it runs the print command.
class TrvActionPrintPreview final : public TrvCustomPrintAction
{
    Q_OBJECT

public:
    explicit TrvActionPrintPreview(QObject *owner = nullptr);

    // Free-notified partners; without ActionPrint the first print command of the owner.
    QPointer<TrvActionPrint> ActionPrint;
    QPointer<TrvActionPageSetup> ActionPageSetup;
    bool Maximized = false;

    void ExecuteTarget(QObject *target) override;
};

// Print with the print dialog (range, copies, collation).
class TrvActionPrint final : public TrvCustomPrintAction
{
    Q_OBJECT

public:
    explicit TrvActionPrint(QObject *owner = nullptr);
    std::string Title; // the print job's title
    void ExecuteTarget(QObject *target) override;
};

// Print all pages once on the first printer, without a dialog.
class TrvActionQuickPrint final : public TrvCustomPrintAction
{
    Q_OBJECT

public:
    explicit TrvActionQuickPrint(QObject *owner = nullptr);
    std::string Title;
    void ExecuteTarget(QObject *target) override;
};

enum TrvPaperMarginsUnits { rvpmuMillimeters = 0, rvpmuInches = 1 };

// The page setup of the panel's print component, its header and footer and first page
// number; it needs no editor.
class TrvActionPageSetup final : public TrvCustomAction
{
    Q_OBJECT

public:
    explicit TrvActionPageSetup(QObject *owner = nullptr);

    TrvPaperMarginsUnits MarginsUnits = rvpmuMillimeters;
    std::function<void(QObject *sender)> OnChange;   // sender: the command
    std::function<void(QObject *sender)> OnExProp;   // sender: the form, before it is shown
    std::function<void(QObject *sender)> OnExChange; // sender: the form, after OK

    bool HandlesTarget(QObject *) override { return true; }
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

} // namespace office
