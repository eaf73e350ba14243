/*
 * Takes a batch print from the choice of files to the end of the job. ShowBatchPrintSetup closes
 * an open window, sets the public fields of a new one and shows it; showing posts WM_FILLLIST, and
 * WMFill builds the rows from those fields. fcloseClick collects the ticked files, asks the
 * printer source for printer and copies, hides the window and starts a TPrintProcess. Progress
 * comes back as WM_BATCHPROGRESS, and WMProgress closes the window at the end. g_window refers to
 * the current window, and closeEvent clears it before the object itself is freed.
 */
#include "shipping/BatchPrint.h"

#include "core/FileLinks.h"
#include "core/FormPlacement.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"
#include "shipping/PrintProcess.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Monitors.h"
#include "ui/SizeGrip.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace shipping {

namespace {

constexpr int WM_FILLLIST = platform::WM_USER + 1;
constexpr const char *PlacementKey = "TFBatchPrintSetup";
constexpr const char *PauseKey = "BatchPrinter.Job.Sleep.Sec";
// Serves as the default pause and as the least one fcloseClick accepts. The spin box itself allows
// less: 2 becomes 5 on continuing.
constexpr int MinPauseSeconds = 5;
constexpr int NumberColumnWidth = 25;
constexpr int CheckColumnWidth = 47;
constexpr int FileColumnWidth = 221;
constexpr int ColCheck = 0;
constexpr int ColFile = 1;
// Holds the row's index into Files, so that a row leads back to its path whatever text it shows.
constexpr int FileIndexRole = Qt::UserRole;

// Does not own the window; a QPointer turns null by itself when the object is destroyed.
QPointer<TFBatchPrintSetup> g_window;
std::shared_ptr<platform::TPrinterSource> g_source;

platform::TPrinterSource &printerSource()
{
    // Created on first use, and again after SetBatchPrinterSource has put in a null pointer.
    if (!g_source)
        g_source = std::make_shared<platform::TSystemPrinterSource>();
    return *g_source;
}

// The display text with its bold marks in the form the HTML grid knew.
QString displayHtml(const std::string &text)
{
    std::string html = text;
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"<b>", "<B>"},
                                   std::pair<std::string, std::string>{"</b>", "</B>"}}) {
        // The search goes on behind the replaced mark, so text just written is not examined again.
        // Only the lower-case marks match; other markup in the text passes through unchanged.
        for (std::size_t at = html.find(from); at != std::string::npos;
             at = html.find(from, at + to.size()))
            html.replace(at, from.size(), to);
    }
    return platform::Cp1252::toQString(html);
}

// Paints the "Datei" column's texts as rich text.
class HtmlItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws the cell with its background and selection but no
    // text, then a text document draws the HTML over it. No text width is set, so a long name is
    // not wrapped but cut off by the clip.
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString html = opt.text;
        // Without this the style would draw the raw markup beneath the formatted text.
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setDocumentMargin(2);
        doc.setHtml(html);
        QAbstractTextDocumentLayout::PaintContext context;
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        // The document does not know about the selection, so the matching text colour has to be
        // handed to it. Colours set in the HTML itself still take precedence.
        context.palette.setColor(
            QPalette::Text,
            opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // Centred in the row, as the plain texts and the check boxes are.
        const int top = std::max(0, (textRect.height() - qCeil(doc.size().height())) / 2);
        // The painter is shared with the other cells, so the shift and the clip must be undone
        // afterwards. The clip starts at -top because the origin now lies at the document's top: a
        // 21 pixel cell with a 17 pixel document gives top 2 and a clip from -2 to the cell's full
        // height.
        painter->save();
        painter->translate(textRect.left(), textRect.top() + top);
        painter->setClipRect(QRect(0, -top, textRect.width(), textRect.height()));
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

widgets::TFlatButton *makeButton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new widgets::TFlatButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    button->setFixedSize(85, 26);
    return button;
}

} // namespace

TFBatchPrintSetup::TFBatchPrintSetup(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FBatchPrintSetup"));
    // Closing frees the window, hiding it does not; fcloseClick depends on that difference.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Auswahl (Reihenfolge Drag & Drop)"));
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPixelSize(11);
    setFont(formFont);
    setMinimumSize(350, 240);
    resize(400, 300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setWordWrap(true);
    HTMLabel1->setText(platform::Cp1252::toQString(
        "<font color=\"#808080\">Es wird mit dem im Betriebssytem verkn\xFCpften Programm "
        "gedruckt. Nicht alle Programme unterst\xFCtzen diese Funktion.</font>"));
    layout->addWidget(HTMLabel1);

    ED = new QTableWidget(this);
    ED->setObjectName(QStringLiteral("ED"));
    ED->setAccessibleName(QStringLiteral("Dateien"));
    ED->setToolTip(QStringLiteral("Reihenfolge per Drag & Drop tauschbar"));
    ED->setColumnCount(2);
    ED->setHorizontalHeaderLabels({QStringLiteral("Druck"), QStringLiteral("Datei")});
    ED->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ED->setColumnWidth(ColCheck, CheckColumnWidth);
    ED->setColumnWidth(ColFile, FileColumnWidth);
    // The fixed column with the row numbers is where rows are dragged to another place.
    ED->verticalHeader()->setFixedWidth(NumberColumnWidth);
    // Moving a section changes only the visual order. The items keep their logical rows, which is
    // why TickedFilesInShownOrder has to translate between the two.
    ED->verticalHeader()->setSectionsMovable(true);
    ED->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Measured with the form font, so setFont has to come first.
    ED->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    ED->setSelectionBehavior(QAbstractItemView::SelectRows);
    ED->setSelectionMode(QAbstractItemView::SingleSelection);
    ED->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ED->setItemDelegateForColumn(ColFile, new HtmlItemDelegate(ED));
    // Files dropped from outside would have nowhere to go.
    ED->setDragDropMode(QAbstractItemView::NoDragDrop);
    ED->setAcceptDrops(false);
    ED->viewport()->setAcceptDrops(false);
    layout->addWidget(ED, 1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(36);
    auto *bottom = new QHBoxLayout(panel);
    bottom->setContentsMargins(4, 4, 18, 4);
    Label1 = new QLabel(QStringLiteral("Pause (Sek)"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    dpause = new QSpinBox(panel);
    dpause->setObjectName(QStringLiteral("dpause"));
    dpause->setRange(0, 99999);
    dpause->setValue(MinPauseSeconds);
    dpause->setToolTip(
        platform::Cp1252::toQString("Legt die Pause zwischen den Druckauftr\xE4gen fest"));
    dpause->setAccessibleName(QStringLiteral("Pause (Sek)"));
    Label1->setBuddy(dpause);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would count as one.
    FlatButton1 = makeButton(panel,
                             "FlatButton1",
                             "Schlie\xDF"
                             "en");
    fclose = makeButton(panel, "fclose", "&Weiter");
    fclose->setToolTip(
        platform::Cp1252::toQString("Dateien werden mit dem\nverkn\xFCpften Programm gedruckt"));
    bottom->addWidget(Label1);
    bottom->addWidget(dpause);
    bottom->addStretch(1);
    bottom->addWidget(FlatButton1);
    bottom->addWidget(fclose);
    layout->addWidget(panel);
    new widgets::TSizeGripXP(panel);

    // Going by the handlers, FlatButton1 only closes the window, while fclose is the button that
    // goes on to printing.
    FlatButton1->OnClick = [this](widgets::TFlatButton *) { close(); };
    fclose->OnClick = [this](widgets::TFlatButton *) { fcloseClick(); };
    // Both handlers must be in place before the window is shown, since showEvent already posts
    // WM_FILLLIST.
    m_messages.on(WM_FILLLIST, [this](platform::Message &m) { WMFill(m); });
    m_messages.on(WM_BATCHPROGRESS, [this](platform::Message &m) { WMProgress(m); });

    core::RestoreFormBounds(this, std::string(), PlacementKey, core::smCentered, -1);
    FitFileColumn();
    widgets::SetupForm(this);
}

TFBatchPrintSetup::~TFBatchPrintSetup()
{
    // A newer window may have been registered between this one's closing and its deletion; the
    // comparison keeps that entry from being cleared.
    if (g_window == this)
        g_window.clear();
}

bool TFBatchPrintSetup::event(QEvent *e)
{
    // Posted messages are offered to the message map first; what it does not handle takes the
    // normal Qt path.
    if (m_messages.dispatch(e))
        return true;
    return QWidget::event(e);
}

void TFBatchPrintSetup::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Filling the list again then would reset the user's ticks to Preselected.
    if (e->spontaneous())
        return;
    PauseSeconds = core::UserModeReadInteger(PauseKey, MinPauseSeconds);
    dpause->setValue(PauseSeconds);
    // Posted rather than called directly, so the rows are filled from the event loop.
    platform::postMessage(this, WM_FILLLIST);
    widgets::BringFormToFront(this);
}

void TFBatchPrintSetup::closeEvent(QCloseEvent *e)
{
    core::SaveFormBounds(this, std::string(), PlacementKey, core::smSaveNormal, -1);
    // Cleared here and not only in the destructor, because deletion follows later; from now on
    // BatchPrintWindow no longer returns this window.
    if (g_window == this)
        g_window.clear();
    core::ui().HideProgress();
    e->accept();
}

void TFBatchPrintSetup::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    FitFileColumn();
}

void TFBatchPrintSetup::keyPressEvent(QKeyEvent *e)
{
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TFBatchPrintSetup::FitFileColumn()
{
    // Gives the file column what the other parts leave over. Room for the scroll bar is reserved
    // even while none is shown. At a window width of 400, with a 16 pixel scroll bar and a 1 pixel
    // frame, that is 400 - 25 - 47 - 2 - 16 - 15 = 295; the column never gets narrower than 30.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ED);
    const int width = this->width() - NumberColumnWidth - CheckColumnWidth - 2 * ED->frameWidth()
                      - scrollBar - 15;
    ED->setColumnWidth(ColFile, std::max(30, width));
}

void TFBatchPrintSetup::WMFill(platform::Message &message)
{
    message.result = 1;
    const int rows = static_cast<int>(Files.size());
    ED->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const auto index = static_cast<std::size_t>(row);
        ED->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row + 1)));
        auto *check = new QTableWidgetItem();
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Preselected holds zero-based positions in Files; a number outside the list matches no
        // row and has no effect.
        const bool ticked
            = std::find(Preselected.begin(), Preselected.end(), row) != Preselected.end();
        check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        check->setData(Qt::AccessibleTextRole, QStringLiteral("Druck"));
        ED->setItem(row, ColCheck, check);

        const std::string &file = Files[index];
        // DisplayTexts may be shorter than Files or have empty entries; such rows show their path.
        // The path is escaped so that an ampersand in it appears literally, whereas a display text
        // is taken as markup.
        const bool ownText = index < DisplayTexts.size() && !DisplayTexts[index].empty();
        const QString html = ownText ? displayHtml(DisplayTexts[index])
                                     : platform::Cp1252::toQString(file).toHtmlEscaped();
        auto *name = new QTableWidgetItem(html);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        name->setData(FileIndexRole, row);
        // Screen readers get the text without the markup that the item's display text contains.
        name->setData(Qt::AccessibleTextRole, QTextDocumentFragment::fromHtml(html).toPlainText());
        name->setToolTip(platform::Cp1252::toQString(file));
        ED->setItem(row, ColFile, name);
    }
}

std::vector<std::string> TFBatchPrintSetup::TickedFilesInShownOrder() const
{
    std::vector<std::string> files;
    const QHeaderView *rows = ED->verticalHeader();
    for (int visual = 0; visual < ED->rowCount(); ++visual) {
        // If the third row was dragged to the top, visual position 0 gives logical row 2, and
        // Files[2] comes first in the result.
        const int row = rows->logicalIndex(visual);
        const QTableWidgetItem *check = ED->item(row, ColCheck);
        const QTableWidgetItem *name = ED->item(row, ColFile);
        if (check == nullptr || name == nullptr || check->checkState() != Qt::Checked)
            continue;
        const auto index = static_cast<std::size_t>(name->data(FileIndexRole).toInt());
        // Files is public and could have changed since the rows were filled, so the stored index
        // is checked against its present size.
        if (index < Files.size())
            files.push_back(Files[index]);
    }
    return files;
}

void TFBatchPrintSetup::fcloseClick()
{
    // The corrected pause is shown and stored before the printer is asked for, so it is kept even
    // when the print dialog is cancelled.
    PauseSeconds = std::max(MinPauseSeconds, dpause->value());
    dpause->setValue(PauseSeconds);
    core::UserModeWriteInteger(PauseKey, PauseSeconds);
    // The rows stay as shown, so a cancelled print dialog leaves the choice as it was.
    std::vector<std::string> files = TickedFilesInShownOrder();
    // With nothing ticked there is no job, and the window closes without asking for a printer.
    if (files.empty()) {
        close();
        return;
    }
    const std::optional<platform::TPrintChoice> choice = printerSource().AskPrinterAndCopies(this);
    if (!choice)
        return;
    // Hidden, not closed: closing would delete the window, which is still needed to receive the
    // progress messages.
    hide();
    // The pause is passed on in milliseconds, 5 seconds as 5000; the spin box's upper limit of
    // 99999 gives 99999000, which still fits an int.
    auto *process = new TPrintProcess(std::move(files),
                                      ProgramPrintedExts,
                                      choice->Copies,
                                      PauseSeconds * 1000,
                                      this,
                                      choice->PrinterName);
    process->start();
}

// The pair of total and n tells the phase: 0 and 0 is the end, 0 and -2 the wait for external
// programs, a non-zero total with -1 the start. Anything else is progress, so 3 of 8 files shows
// 37%, rounded down.
void TFBatchPrintSetup::WMProgress(platform::Message &message)
{
    message.result = 1;
    const auto total = static_cast<int>(message.wParam);
    const auto n = static_cast<int>(message.lParam);
    if (total == 0 && n == 0) {
        core::ui().HideProgress();
        core::ForceForegroundWindow(this);
        // The window has been hidden since fcloseClick, and this close is what lets it be freed.
        close();
    } else if (total == 0 && n == -2) {
        core::ui().UpdateProgress("<b>Vorgang abschlie\xDF"
                                  "en.. </b>[Auf externe Programme warten]",
                                  100);
    } else if (total != 0 && n == -1) {
        core::ui().ShowProgress("<b>Drucken der Dateien..", 1, 100, 1);
    } else {
        // A total of 0 can still arrive here with some other n, so the division is guarded.
        const int percent = total > 0 ? n * 100 / total : 0;
        core::ui().UpdateProgress("<b>" + std::to_string(percent) + "%</b> gedruckt.", percent);
    }
}

void ShowBatchPrint(const std::vector<std::string> &files,
                    const std::vector<int> &preselected,
                    const std::vector<std::string> &displayTexts)
{
    ShowBatchPrintSetup(files, preselected, displayTexts, {});
}

void ShowBatchPrintSetup(const std::vector<std::string> &files,
                         const std::vector<int> &preselected,
                         const std::vector<std::string> &displayTexts,
                         const std::vector<std::string> &programPrintedExts)
{
    // The local QPointer still follows the old window after closeEvent has cleared g_window, and
    // turns null if the window is deleted while events are processed. The loop therefore tests the
    // pointer before asking for visibility.
    if (QPointer<TFBatchPrintSetup> open = g_window.data()) {
        open->close();
        // Closing takes it off the screen; it is freed once the event loop runs again.
        while (open && open->isVisible())
            QCoreApplication::processEvents();
    }
    // Checked only after the closing above, so a call with no files still closes an open window.
    if (files.empty())
        return;
    std::vector<std::string> resolved = files;
    core::ResolveAliasesInList(resolved, {core::RootServer, core::RootIntern});

    auto *window = new TFBatchPrintSetup();
    // The fields must be filled before show, because the list is built from them once the event
    // loop runs.
    window->Files = std::move(resolved);
    window->Preselected = preselected;
    window->DisplayTexts = displayTexts;
    window->ProgramPrintedExts = programPrintedExts;
    g_window = window;
    widgets::FixModalWndParent(window);
    window->show();
}

void CloseBatchPrint()
{
    CloseBatchPrintSetup();
}

void CloseBatchPrintSetup()
{
    // g_window is cleared by closeEvent, so a second call finds nothing to close.
    if (TFBatchPrintSetup *window = g_window.data())
        window->close();
}

TFBatchPrintSetup *BatchPrintWindow()
{
    return g_window.data();
}

void SetBatchPrinterSource(std::shared_ptr<platform::TPrinterSource> source)
{
    g_source = std::move(source);
}

void ShippingBatchPrinting::ShowBatchPrint(const std::vector<std::string> &files,
                                           const std::vector<int> &preselected,
                                           const std::vector<std::string> &displayTexts)
{
    // The namespace prefix is needed: the bare name would find this member function first, and it
    // would call itself without end.
    shipping::ShowBatchPrint(files, preselected, displayTexts);
}

void ShippingBatchPrinting::CloseBatchPrint()
{
    shipping::CloseBatchPrint();
}

} // namespace shipping
