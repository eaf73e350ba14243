/*
 * Runs the print preview, print, quick print and page setup commands. The three printing commands
 * pass their work to RunPrinting, which borrows or creates a print component, hooks its page
 * painting, runs the body and restores the component afterwards, also after errors. FormatFor
 * paginates with room kept for the header and footer lines, and PaintHeaderFooter draws those
 * lines. The line records, the paper tray and the printer source are shared through functions that
 * return references to statics; page setup changes the records and the tray, so later print runs
 * use the new values.
 */
#include "editor/print/RVPrintActions.h"

#include "editor/commands/RVAControlPanel.h"
#include "platform/actions/Actions.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/editorpack/TPrintDialog.h"
#include "platform/editorpack/TfrmRVPageSetup.h"
#include "platform/editorpack/TfrmRVPreview.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/BusyCursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>

namespace office {

namespace {

// The print engine's key for the CUPS job options (name, value, name, value ...).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

THFInfo makeRecord(const char *text)
{
    THFInfo info;
    info.Font = QFont(QStringLiteral("Arial"));
    info.Font.setPointSize(10);
    info.Text = text;
    return info;
}

std::shared_ptr<platform::TPrinterSource> &sourceSlot()
{
    static std::shared_ptr<platform::TPrinterSource> source;
    return source;
}

// Counts the sources set, so an answer is known to be the current source's.
int &sourceGeneration()
{
    static int generation = 0;
    return generation;
}

// How long the answer whether there is a printer is kept.
constexpr qint64 kPrinterAnswerMs = 3000;

// Asking the printing system costs a round trip to its server (about 10 ms with CUPS), and the
// print commands' states are asked after every key: printers come and go seldom, so the answer
// is kept for a few seconds, for the source it came from.
bool hasPrinter()
{
    // Generations count from 0, so -1 forces a query on the first call. Later an answer is reused
    // for up to 3000 ms, but SetRVPrinterSource changes the generation and makes the next call ask
    // again at once.
    static int askedGeneration = -1;
    static bool any = false;
    static QElapsedTimer askedAt;
    if (askedGeneration != sourceGeneration() || !askedAt.isValid()
        || askedAt.hasExpired(kPrinterAnswerMs)) {
        any = !RVPrinterSource().PrinterNames().empty();
        askedGeneration = sourceGeneration();
        askedAt.start();
    }
    return any;
}

// The cursor goes back to normal however the block ends.
struct HourglassScope
{
    HourglassScope() { widgets::BusyCursorOn(); }
    ~HourglassScope() { widgets::BusyCursorOff(); }
    // A copy would run the destructor twice and turn the busy cursor off once too often.
    HourglassScope(const HourglassScope &) = delete;
    HourglassScope &operator=(const HourglassScope &) = delete;
};

// A line stands this far (1/20 inch) from the print area.
constexpr double kLineGapMM = 25.4 / 20;

// The room a record's line needs at the paper's edge: the line and its gap to what the page
// prints, and a gap to the edge; none for a record without text.
double lineRoomMM(const THFInfo &info)
{
    if (info.Text.empty())
        return 0;
    // Measured at a printer's resolution, where the line's height scales with its point size.
    constexpr int kDotsPerInch = 1200;
    // The one-pixel image is never painted; it only lends its resolution to the font metrics. A
    // height of 190 dots gives 190 * 25.4 / 1200 = 4.02 mm, plus two gaps of 1.27 mm, so 6.56 mm
    // in all.
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterY(qRound(kDotsPerInch / 0.0254));
    device.setDotsPerMeterX(device.dotsPerMeterY());
    const double height = QFontMetricsF(info.Font, &device).height();
    return height * 25.4 / kDotsPerInch + 2 * kLineGapMM;
}

// Draws one line outside printArea, above it for a header and below it for a footer, with the gap
// that lineRoomMM allows for. Empty text draws nothing, and page 1 is left out unless
// PrintOnFirstPage is set.
void drawRecord(const THFInfo &info,
                bool header,
                const platform::TRVPrint &sender,
                int pageNo,
                QPainter &painter,
                const QRect &printArea)
{
    if (info.Text.empty() || (pageNo == 1 && !info.PrintOnFirstPage))
        return;
    const QString text = platform::Cp1252::toQString(ExpandHeaderCodes(info.Text, sender, pageNo));
    // A point size on the painter's device scales to its resolution.
    const int ppi = painter.device() ? painter.device()->logicalDpiY() : 96;
    painter.save();
    painter.setFont(info.Font);
    const int h = QFontMetrics(info.Font, painter.device()).height();
    // ppi / 20 is the gap in device dots. At 600 ppi, a header 95 dots high over an area whose top
    // is 500 starts at 500 - 95 - 30 = 375 and ends 30 dots above the area.
    const int top = header ? printArea.top() - h - ppi / 20 : printArea.bottom() + ppi / 20;
    // Alignment 0 is left and 1 is right; any other value centres the line.
    const int align = info.Alignment == 0   ? Qt::AlignLeft
                      : info.Alignment == 1 ? Qt::AlignRight
                                            : Qt::AlignHCenter;
    painter.setPen(Qt::black);
    painter.drawText(QRect(printArea.left(), top, printArea.width(), h),
                     align | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     text);
    painter.restore();
}

} // namespace

// Copies field by field for the page setup form, and fromPageSetup does the reverse. A field added
// to one must be added to both, or it would be lost on the way through page setup.
platform::TRvHeaderFooter THFInfo::toPageSetup() const
{
    platform::TRvHeaderFooter record;
    record.Text = Text;
    record.Font = Font;
    record.Alignment = Alignment;
    record.PrintOnFirstPage = PrintOnFirstPage;
    return record;
}

void THFInfo::fromPageSetup(const platform::TRvHeaderFooter &record)
{
    Text = record.Text;
    Font = record.Font;
    Alignment = record.Alignment;
    PrintOnFirstPage = record.PrintOnFirstPage;
}

// One record for the whole program, returned by reference so that page setup can change it. With
// FirstPageNumber 1, page 2 of 5 prints " 2 von 5 " followed by the date.
THFInfo &HeaderInfo()
{
    static THFInfo info = makeRecord(" &p von &P &d");
    return info;
}

// Empty by default, which prints no footer line and reserves no room for one.
THFInfo &FooterInfo()
{
    static THFInfo info = makeRecord("");
    return info;
}

// The tray for later print jobs, handed to the page setup form and read in OpenPrinter; empty
// means that no tray is requested.
std::string &PrintPaperSource()
{
    static std::string tray;
    return tray;
}

// Creates the system's source on first use if none was set. SetRVPrinterSource may replace the
// object, so fetch the reference anew rather than store it.
platform::TPrinterSource &RVPrinterSource()
{
    std::shared_ptr<platform::TPrinterSource> &source = sourceSlot();
    if (!source)
        source = std::make_shared<platform::TSystemPrinterSource>();
    return *source;
}

// A null source clears the slot, and the next RVPrinterSource call makes the system one again. The
// new generation voids the answer kept by hasPrinter.
void SetRVPrinterSource(std::shared_ptr<platform::TPrinterSource> source)
{
    sourceSlot() = std::move(source);
    ++sourceGeneration();
}

// Copies the text in stretches: a recognised code first flushes everything since last, then adds
// its value. The two characters of a code are consumed together, so "&&p" gives "&p" and not a
// page number. A single & at the end has no partner and stays as it is.
std::string ExpandHeaderCodes(const std::string &text, const platform::TRVPrint &sender, int pageNo)
{
    std::string result;
    std::size_t last = 0; // start of the text since the last code
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        std::string value;
        switch (text[i + 1]) {
        case '&':
            value = "&";
            break;
        case 'p':
            // pageNo counts from 1, so with FirstPageNumber 5 the third page prints 3 + 5 - 1 = 7.
            // The page total below is not shifted.
            value = platform::IntToStr(pageNo + RVA_Settings().FirstPageNumber - 1);
            break;
        case 'P':
            value = platform::IntToStr(sender.PagesCount());
            break;
        case 'd':
            value = platform::FormatDateTime(platform::formatSettings().shortDateFormat,
                                             platform::Clock::now());
            break;
        case 't':
            value = platform::FormatDateTime(platform::formatSettings().shortTimeFormat,
                                             platform::Clock::now());
            break;
        default:
            // Continues the loop, not the switch: last is unchanged, so an unknown code such as &x
            // is later copied as written.
            continue;
        }
        result.append(text, last, i - last);
        result += value;
        ++i;
        last = i + 1;
    }
    result.append(text, last, std::string::npos);
    return result;
}

// ---- TrvCustomPrintAction -----------------------------------------------------------------

TrvCustomPrintAction::TrvCustomPrintAction(QObject *owner)
    : TrvAction(owner)
{}

// Only narrows what the base class decided and does not enable a command it disabled. The printer
// question comes last, so it is skipped when there is no editor or the document has no first item.
void TrvCustomPrintAction::UpdateTarget(QObject *target)
{
    TrvAction::UpdateTarget(target);
    if (!isEnabled())
        return;
    platform::RichEditor *editor = GetTargetEditor(target);
    setEnabled(editor && editor->richDocument().item({}, 0) && hasPrinter());
}

// Prefers the component from the settings, then one owned by the window, and creates one only if
// both are missing; created tells ReleasePrint whether to delete it. The component may be shared,
// so its paint hook and line rooms are saved first. An action holds one set of saved values, so
// each call needs its ReleasePrint before the next.
void TrvCustomPrintAction::AcquirePrint(QObject *owner, platform::TRVPrint *&print, bool &created)
{
    created = false;
    print = RVA_Settings().RVPrint;
    if (!print)
        print = platform::FindOwnedComponent<platform::TRVPrint>(owner);
    if (!print) {
        print = new platform::TRVPrint(owner);
        created = true;
    }
    m_previousPaint = print->OnPagePaint;
    m_previousHeaderRoom = print->HeaderLineRoomMM;
    m_previousFooterRoom = print->FooterLineRoomMM;
    print->OnPagePaint = [this](platform::TRVPrint &sender,
                                int pageNo,
                                QPainter &painter,
                                bool preview,
                                const QRect &pageRect,
                                const QRect &printArea) {
        PaintHeaderFooter(sender, pageNo, painter, preview, pageRect, printArea);
    };
}

void TrvCustomPrintAction::ReleasePrint(platform::TRVPrint *print, bool created)
{
    if (!print)
        return;
    print->OnPagePaint = std::move(m_previousPaint);
    // A moved-from std::function has unspecified content, so it is emptied explicitly.
    m_previousPaint = nullptr;
    print->HeaderLineRoomMM = m_previousHeaderRoom;
    print->FooterLineRoomMM = m_previousFooterRoom;
    if (created)
        delete print;
}

void TrvCustomPrintAction::PaintHeaderFooter(platform::TRVPrint &sender,
                                             int pageNo,
                                             QPainter &painter,
                                             bool preview,
                                             const QRect &pageRect,
                                             const QRect &printAreaRect)
{
    // A handler that was there before still runs, and it runs first, so the lines are painted over
    // its output.
    if (m_previousPaint) {
        const QRect pageCopy = pageRect;
        const QRect areaCopy = printAreaRect;
        m_previousPaint(sender, pageNo, painter, preview, pageCopy, areaCopy);
    }
    drawRecord(HeaderInfo(), true, sender, pageNo, painter, printAreaRect);
    drawRecord(FooterInfo(), false, sender, pageNo, painter, printAreaRect);
}

void TrvCustomPrintAction::SetLineRoom(platform::TRVPrint &print)
{
    // The lines stand outside all the letter prints, its own header and footer included; where
    // the margins leave no room for them, the letter moves in rather than be printed over.
    print.HeaderLineRoomMM = lineRoomMM(HeaderInfo());
    print.FooterLineRoomMM = lineRoomMM(FooterInfo());
}

// The line room must be set before FormatPages, because it limits the space the pages have for the
// letter. On a result of 0 the callers beep and stop.
int TrvCustomPrintAction::FormatFor(platform::TRVPrint &print, platform::RichEditor &editor)
{
    SetLineRoom(print);
    print.AssignSource(&editor);
    const int pages = print.FormatPages();
    if (pages > 0 && RVA_Settings().ShowSoftPageBreaks)
        print.AssignSoftPageBreaks();
    return pages;
}

std::unique_ptr<QPrinter> TrvCustomPrintAction::OpenPrinter(const std::string &printerName)
{
    std::string error;
    std::unique_ptr<QPrinter> printer = RVPrinterSource().CreatePrinter(printerName, error);
    if (!printer)
        throw platform::PrinterError(error);
    // The tray travels as a CUPS job option, a name followed by its value, so it is set only for
    // native output. It has to be in place before the job starts.
    if (!PrintPaperSource().empty() && printer->outputFormat() == QPrinter::NativeFormat)
        printer->printEngine()->setProperty(
            kCupsOptions,
            QStringList{QStringLiteral("media-source"),
                        platform::Cp1252::toQString(PrintPaperSource())});
    return printer;
}

// body runs between AcquirePrint and ReleasePrint, and a plain return from it still reaches the
// release at the end. On a PrinterError the component is restored before the message appears;
// other exceptions pass on after the same release. Without a target editor nothing happens.
void TrvCustomPrintAction::RunPrinting(
    QObject *target, const std::function<void(platform::RichEditor &, platform::TRVPrint &)> &body)
{
    platform::RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    platform::TRVPrint *print = nullptr;
    bool created = false;
    AcquirePrint(editor->window(), print, created);
    try {
        body(*editor, *print);
    } catch (const platform::PrinterError &e) {
        ReleasePrint(print, created);
        widgets::BusyCursorOff();
        platform::ShowExceptionMessage(QStringLiteral("Druckerfehler: ")
                                       + platform::Cp1252::toQString(e.what()));
        return;
    } catch (...) {
        ReleasePrint(print, created);
        widgets::BusyCursorOff();
        throw;
    }
    ReleasePrint(print, created);
}

// ---- the three print commands -----------------------------------------------------------

TrvActionPrintPreview::TrvActionPrintPreview(QObject *owner)
    : TrvCustomPrintAction(owner)
{
    MessageNumber = 28;
    Localize();
}

void TrvActionPrintPreview::ExecuteTarget(QObject *target)
{
    TrvActionPrint *partner = ActionPrint;
    if (!partner)
        partner = platform::FindOwnedComponent<TrvActionPrint>(parent());
    bool printNow = false;
    RunPrinting(target, [&](platform::RichEditor &editor, platform::TRVPrint &print) {
        platform::TfrmRVPreview form;
        if (Maximized)
            form.setWindowState(Qt::WindowMaximized);
        int pages = 0;
        {
            HourglassScope hourglass;
            // Without a print command to hand over to, the preview still opens, but printing from
            // it is switched off.
            form.SetPrintEnabled(partner != nullptr);
            pages = FormatFor(print, editor);
        }
        if (pages == 0) {
            QApplication::beep();
            return;
        }
        form.SetPrint(&print);
        form.FirstPage();
        // The page setup may change the lines: the form paginates again after it.
        if (TrvActionPageSetup *setup = ActionPageSetup)
            form.SetPageSetup([setup, target, &print] {
                setup->ExecuteTarget(target);
                // Page setup can change the text and font of both lines, so their room is measured
                // again.
                SetLineRoom(print);
            });
        printNow = form.exec() == QDialog::Accepted && partner;
    });
    // After the preview let go of the component: the print command hooks it afresh, and a
    // hook over this one would draw every header twice.
    if (printNow && partner)
        partner->ExecuteTarget(target);
}

TrvActionPrint::TrvActionPrint(QObject *owner)
    : TrvCustomPrintAction(owner)
{
    MessageNumber = 30;
    Localize();
}

void TrvActionPrint::ExecuteTarget(QObject *target)
{
    RunPrinting(target, [&](platform::RichEditor &editor, platform::TRVPrint &print) {
        int pages = 0;
        {
            HourglassScope hourglass;
            pages = FormatFor(print, editor);
        }
        if (pages == 0) {
            QApplication::beep();
            return;
        }
        platform::TPrintDialog dialog(RVPrinterSource());
        dialog.AllowPageNums = true;
        dialog.MinPage = 1;
        dialog.MaxPage = pages;
        dialog.FromPage = 1;
        dialog.ToPage = pages;
        dialog.PrintRange = platform::TPrintRange::AllPages;
        // Cancelling leaves before a printer is opened; RunPrinting still restores the component.
        if (!dialog.Execute(nullptr))
            return;
        HourglassScope hourglass;
        std::unique_ptr<QPrinter> printer = OpenPrinter(dialog.PrinterName);
        // The first pagination gave the dialog its page range; this one, made after the dialog has
        // closed, is what gets printed.
        FormatFor(print, editor);
        switch (dialog.PrintRange) {
        case platform::TPrintRange::AllPages:
            print.Print(Title, dialog.Copies, dialog.Collate, *printer);
            break;
        case platform::TPrintRange::PageNums:
            print.PrintPages(
                dialog.FromPage, dialog.ToPage, Title, dialog.Copies, dialog.Collate, *printer);
            break;
        case platform::TPrintRange::Selection:
            break;
        }
    });
}

TrvActionQuickPrint::TrvActionQuickPrint(QObject *owner)
    : TrvCustomPrintAction(owner)
{
    MessageNumber = 32;
    Localize();
}

void TrvActionQuickPrint::ExecuteTarget(QObject *target)
{
    RunPrinting(target, [&](platform::RichEditor &editor, platform::TRVPrint &print) {
        HourglassScope hourglass;
        if (FormatFor(print, editor) == 0) {
            QApplication::beep();
            return;
        }
        // No dialog: the job goes where the user's other programs print by default.
        const std::string name = RVPrinterSource().DefaultPrinterName();
        // Caught in RunPrinting, which shows the text behind the prefix "Druckerfehler: ".
        if (name.empty())
            throw platform::PrinterError("Es ist kein Drucker installiert.");
        std::unique_ptr<QPrinter> printer = OpenPrinter(name);
        print.Print(Title, 1, false, *printer);
    });
}

// ---- page setup ---------------------------------------------------------------------------

TrvActionPageSetup::TrvActionPageSetup(QObject *owner)
    : TrvCustomAction(owner)
{
    MessageNumber = 34;
    Localize();
}

// Needs no editor, unlike the printing commands, but does need the print component from the
// settings, since ExecuteTarget edits that one and returns without it.
void TrvActionPageSetup::UpdateTarget(QObject *)
{
    setEnabled(RVA_Settings().ActionsEnabled && !Disabled && RVA_Settings().RVPrint
               && hasPrinter());
}

void TrvActionPageSetup::ExecuteTarget(QObject *)
{
    platform::TRVPrint *print = RVA_Settings().RVPrint;
    if (!print)
        return;
    platform::TfrmRVPageSetup form;
    // Runs before Init, so a handler can prepare the form before it is filled.
    if (OnExProp)
        OnExProp(&form);
    if (MarginsUnits == rvpmuInches)
        form.SetInches(true);
    if (!form.Init(RVPrinterSource(),
                   {},
                   *print,
                   PrintPaperSource(),
                   HeaderInfo().toPageSetup(),
                   FooterInfo().toPageSetup(),
                   RVA_Settings().FirstPageNumber))
        return;
    if (form.exec() != QDialog::Accepted)
        return;
    // Apply works on copies of the two records, which fromPageSetup then writes back to the shared
    // ones. OnChange and OnExChange come last, so their handlers find the new settings in place;
    // after a cancelled form neither is called.
    platform::TRvHeaderFooter header = HeaderInfo().toPageSetup();
    platform::TRvHeaderFooter footer = FooterInfo().toPageSetup();
    form.Apply(*print, PrintPaperSource(), header, footer, RVA_Settings().FirstPageNumber);
    HeaderInfo().fromPageSetup(header);
    FooterInfo().fromPageSetup(footer);
    if (OnChange)
        OnChange(this);
    if (OnExChange)
        OnExChange(&form);
}

} // namespace office
