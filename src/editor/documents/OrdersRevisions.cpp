/*
 * Shows a window that lists files as revisions ordered by their time stamp, and lets the user
 * open, print, copy or drag them. LoadList fills an in-memory table, NumberRecords then sorts it
 * and writes the captions, and DrawSlideText paints them in the grid. Viewing, printing, copying
 * and dragging start from MarkedFiles, which turns the marked rows, or else the current one, into
 * paths. The windows are also kept in a shared list, which the constructor enters and which
 * closing or destruction leaves.
 */
#include "editor/documents/OrdersRevisions.h"

#include "controls/dbgrid/DBGridColumn.h"
#include "controls/dbgrid/DBGridColumns.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "core/FileAccess.h"
#include "core/FileLinksClipboard.h"
#include "core/FileLinksCommands.h"
#include "core/FormPlacement.h"
#include "core/ProgramFolders.h"
#include "core/ShellJobs.h"
#include "platform/files/PathNames.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "sending/BatchPrinting.h"
#include "sending/Logging.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Monitors.h"
#include "ui/RecordDragDrop.h"
#include "ui/SizeGrip.h"
#include "ui/menus/MenuHtml.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace office {

namespace {

constexpr const char *kStampIndex = "D_STAMP";
constexpr int kImageSize = 24;
// Serves both as the width of the picture column and as the left offset of the caption line, so
// the two stay aligned.
constexpr int kPictureColumnWidth = 47;
// With the timer's interval of 500 ms a flash ends after 3 * 500 = 1500 ms.
constexpr int kFlashTicks = 3;

// An empty function means that stamps are read from the files. As a local static it is built on
// first use, whatever the order in which other statics are initialised.
std::function<double(const std::string &)> &stampSource()
{
    static std::function<double(const std::string &)> source;
    return source;
}

// The pointers are not owned; a window has to take itself out before it is destroyed.
std::vector<TOrdersRevsions *> &openWindows()
{
    static std::vector<TOrdersRevsions *> windows;
    return windows;
}

// Does nothing for a window that is no longer in the list, so closeEvent and the destructor can
// both call it for the same window.
void forget(TOrdersRevsions *window)
{
    auto &windows = openWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// The list's one picture: a document page with a red PDF badge.
const QImage &documentImage()
{
    // Painted once, on the first call, and shared by the rows of every window. Drawing text needs
    // the application object, so this must not run before that exists.
    static const QImage image = [] {
        QImage img(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QPolygon page(
            {QPoint(4, 1), QPoint(15, 1), QPoint(20, 6), QPoint(20, 22), QPoint(4, 22)});
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.setBrush(Qt::white);
        p.drawPolygon(page);
        p.drawLine(15, 1, 15, 6);
        p.drawLine(15, 6, 20, 6);
        p.setPen(QColor(0xB0, 0xB0, 0xB0));
        for (int y = 9; y <= 12; y += 3)
            p.drawLine(7, y, 17, y);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x10, 0x10));
        p.drawRect(1, 14, 16, 8);
        p.setPen(Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(1, 14, 16, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        return img;
    }();
    return image;
}

} // namespace

// In this format nn stands for the minutes, because m is taken by the month: the 5th of a month in
// 2024 at 14:03:09 gives "5.", the month's name, then "(24)-14.03.09".
std::string RevisionStampText(double stamp)
{
    return platform::FormatDateTime("d.mmmm(yy)-hh.nn.ss", stamp);
}

// A source that was set replaces the file access entirely, so the path need not exist then.
double RevisionFileStamp(const std::string &path)
{
    if (stampSource())
        return stampSource()(path);
    return core::FileCreationTime(path);
}

// An empty function brings back the files' own times. Stamps already loaded into a table are not
// read again.
void setRevisionStampSourceForTests(std::function<double(const std::string &)> source)
{
    stampSource() = std::move(source);
}

// Returns a copy, so a caller can close windows while looping over it without disturbing the loop;
// the pointers themselves are valid only as long as their windows.
std::vector<TOrdersRevsions *> OpenRevisionWindows()
{
    return openWindows();
}

// ------------------------------------------------------------------ handler

THereRubberHandler::THereRubberHandler(TOrdersRevsions &form, widgets::TI_DBGrid &grid)
    : TRubberHandler(&form, grid, true)
    , m_form(form)
{}

void THereRubberHandler::MouseDown(widgets::TI_CustomDBGrid &grid,
                                   Qt::MouseButton button,
                                   Qt::KeyboardModifiers shift,
                                   int x,
                                   int y)
{
    // The base handler goes first, so that LastDownStartedBand answers for this press: a press
    // that began a rubber band must not start a drag as well.
    TRubberHandler::MouseDown(grid, button, shift, x, y);
    if (LastDownStartedBand() || !widgets::TIDragDrop::DetectDrag(grid.viewport(), QPoint(x, y)))
        return;
    // The grid calls this while it unwinds its own mouse handling: nothing may escape.
    try {
        std::vector<std::string> files;
        std::vector<std::string> printers;
        m_form.MarkedFiles(files, printers);
        // Happens when the table is empty or the chosen rows carry no path. Both front() below and
        // StartDrag need at least one file.
        if (files.empty())
            return;
        m_dragFile = files.front();
        m_form.StartDrag(files);
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "Dragging the files out of" << m_form.windowTitle()
                            << "failed:" << e.what();
    }
}

// ------------------------------------------------------------------ window

TOrdersRevsions::TOrdersRevsions(QWidget *owner)
    : QWidget(owner,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , KM(std::make_unique<platform::MemTable>(
          std::vector<platform::FieldDef>{{"Filename", platform::FieldKind::String, 255},
                                          {"Caption", platform::FieldKind::String, 100},
                                          {"Text", platform::FieldKind::String, 100},
                                          {"dummy", platform::FieldKind::Integer, 0},
                                          {"stamp", platform::FieldKind::DateTime, 0},
                                          {"Org", platform::FieldKind::String, 255},
                                          {"Printer", platform::FieldKind::String, 200}}))
{
    setObjectName(QStringLiteral("OrdersRevsions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Revisionen"));
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPixelSize(12);
    setFont(formFont);
    setMinimumSize(419, 200);
    resize(419, 308);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ptop1 = new QWidget(this);
    ptop1->setObjectName(QStringLiteral("ptop1"));
    ptop1->setFixedHeight(35);
    fview = widgets::MakeFlatButton(ptop1, "fview", "Anzeigen", "Anzeigen");
    FPrint = widgets::MakeFlatButton(ptop1, "FPrint", "Drucken", {});
    fcopy = widgets::MakeFlatButton(ptop1, "fcopy", "Kopieren", "Kopieren");
    FExplorer = widgets::MakeFlatButton(ptop1, "FExplorer", "Explorer", {});
    int left = 10;
    // The buttons start at 10, 104, 198 and 292, with 4 pixels between them; the last ends at 382,
    // inside the minimum width of 419.
    for (widgets::TFlatButton *button : {fview, FPrint, fcopy, FExplorer}) {
        button->setGeometry(left, 5, 90, 25);
        left += 94;
    }
    layout->addWidget(ptop1);

    Grid = new widgets::TI_DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Dateien"));
    Grid->Columns().BeginUpdate();
    for (const auto &[field, width] :
         {std::pair<const char *, int>{"dummy", kPictureColumnWidth}, {"Text", 335}}) {
        widgets::TColumn *column = Grid->Columns().Add();
        column->setFieldName(field);
        column->SetWidth(width);
    }
    Grid->Columns().EndUpdate();
    KM->open();
    DataSource1.setDataSet(KM.get());
    Grid->setDataSource(&DataSource1);
    layout->addWidget(Grid, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pbottom"));
    bottom->setFixedHeight(35);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(5, 5, 20, 5);
    bottomLayout->addStretch(1);
    // The literal is split because a hex escape takes in every hex digit that follows it: written
    // in one piece, the "e" of "en" would become part of the escape.
    fclose = widgets::MakeFlatButton(bottom,
                                     "fclose",
                                     "Schlie\xDF"
                                     "en",
                                     {});
    fclose->setFixedSize(100, 25);
    bottomLayout->addWidget(fclose);
    layout->addWidget(bottom);
    new widgets::TSizeGripXP(bottom);

    // Created idle; StartFlash starts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });

    m_dragDrop = std::make_unique<widgets::TIDragDrop>(this);
    Handler = new THereRubberHandler(*this, *Grid);
    m_upperFields = {"Caption"};

    fview->OnClick = [this](widgets::TFlatButton *) { fviewClick(); };
    FPrint->OnClick = [this](widgets::TFlatButton *) { FPrintClick(); };
    fcopy->OnClick = [this](widgets::TFlatButton *) { fcopyClick(); };
    FExplorer->OnClick = [this](widgets::TFlatButton *) { FExplorerClick(); };
    fclose->OnClick = [this](widgets::TFlatButton *) { close(); };
    Grid->OnDblClick = [this] { fviewClick(); };
    // The form sees Enter and Esc before the grid does.
    Grid->installEventFilter(this);

    // Uses the key under which closeEvent saves the bounds, and comes after the default size was
    // set above.
    core::RestoreFormBounds(this, std::string(), PlacementKey, core::smCentered, -1);
    widgets::TI_CustomDBGrid::ApplyReadOnlyGridStyle(
        *Grid,
        false,
        "9 1",
        [this](widgets::TI_CustomDBGrid &,
               platform::Canvas &canvas,
               platform::DataSetField *field,
               const platform::Rect &rect,
               const std::string &text,
               widgets::GridDrawState state,
               bool isTopText,
               const platform::Rect &orgRect) {
            DrawSlideText(canvas, field, rect, text, state, isTopText, orgRect);
        },
        // The caption line starts right of the picture column.
        kPictureColumnWidth,
        "dummy",
        nullptr);
    // 1.4 * 24 = 33.6, rounded to rows of 34 pixels, which leaves room around the picture.
    Grid->setDefaultRowHeight(static_cast<int>(std::lround(1.4 * kImageSize)));
    widgets::SetupForm(this);
    widgets::FixModalWndParent(this);
    // Comes last: if something above throws, the destructor does not run, and an earlier entry
    // would stay in the list as a dangling pointer.
    openWindows().push_back(this);
}

// The explicit delete is needed because members are destroyed before QWidget deletes its children:
// left to Qt, the grid would still exist when KM and DataSource1 are already gone.
TOrdersRevsions::~TOrdersRevsions()
{
    // A window can be destroyed without a close event, for instance together with its owner, so
    // closeEvent alone is not enough.
    forget(this);
    // The grid goes before the table it shows.
    delete Grid;
    Grid = nullptr;
}

widgets::IRecordDragDrop &TOrdersRevsions::RecordDragDrop()
{
    return *m_dragDrop;
}

// Replaces the former rows. The folder is merely remembered for FExplorerClick; the paths in
// `files` are taken as given and not checked against it.
void TOrdersRevsions::LoadList(const std::vector<std::string> &files, const std::string &folder)
{
    m_folder = folder;
    KM->emptyTable();
    {
        // Keeps the grid quiet while rows are added; the inner block ends this before
        // NumberRecords starts its own.
        platform::DataSet::DisabledControls quiet(*KM);
        for (const std::string &path : files) {
            KM->append();
            KM->fieldByName("stamp").setAsDateTime(RevisionFileStamp(path));
            KM->fieldByName("Text").setAsString(platform::ExtractFileName(path));
            // Text holds the bare name for display, while Org keeps the full path that MarkedFiles
            // hands out.
            KM->fieldByName("Org").setAsString(path);
            KM->post();
        }
    }
    NumberRecords(true);
}

// Writes the captions from the stored stamps without touching the files again. LoadList asks for
// numbers; without them the caption tells just the creation time and the Printer field is left as
// it was.
void TOrdersRevsions::NumberRecords(bool numbered)
{
    // The index is built on the first call and reused later, since emptying the table need not
    // remove it.
    if (KM->indexName() != kStampIndex) {
        if (!KM->hasIndex(kStampIndex))
            KM->addIndex(kStampIndex, "stamp", true);
        KM->setIndexName(kStampIndex);
    }
    {
        platform::DataSet::DisabledControls quiet(*KM);
        int n = 1;
        // Walks from the last record to the first, so the bottom row gets number 1: with three
        // files the rows read 3, 2, 1 from the top. The edits leave the stamp alone, so no record
        // changes its place in the index during the walk. An empty table skips the loop.
        for (KM->last(); !KM->bof() && !KM->isEmpty(); KM->prior(), ++n) {
            const std::string when = RevisionStampText(KM->fieldByName("stamp").asDateTime());
            KM->edit();
            if (numbered) {
                const std::string caption
                    = "<b>" + platform::IntToStr(n) + ".</b> Revision am <b>" + when + "</b>";
                KM->fieldByName("Caption").setAsString(caption);
                // Holds the caption followed by the file name; MarkedFiles collects it and
                // FPrintClick passes it on beside the path.
                KM->fieldByName("Printer").setAsString(
                    caption + " " + platform::ExtractFileName(KM->fieldByName("Org").asString()));
            } else {
                KM->fieldByName("Caption").setAsString("Erstellt am <b>" + when + "</b>");
            }
            KM->post();
        }
        // Leaves the table on the top row, which is the one MarkedFiles takes while nothing is
        // marked.
        KM->first();
    }
}

void TOrdersRevsions::InsertSelected() {}

// The two lists always have the same length and order: entry i of `printers` belongs to entry i of
// `files`. Earlier contents are dropped, and both stay empty when the table is closed or has no
// records.
void TOrdersRevsions::MarkedFiles(std::vector<std::string> &files,
                                  std::vector<std::string> &printers)
{
    files.clear();
    printers.clear();
    const auto take = [&](platform::DataSet &ds) {
        const std::string org = ds.fieldByName("Org").asString();
        // A row without a path is left out of both lists, which keeps them in step.
        if (org.empty())
            return;
        files.push_back(org);
        printers.push_back(ds.fieldByName("Printer").asString());
    };
    if (!KM->active() || KM->isEmpty())
        return;
    const widgets::TRecNoList &marked = Handler->Marked();
    // Without marks the command applies to the row the table stands on, so a plain click or the
    // arrow keys are enough to choose a file.
    if (marked.Count() == 0) {
        take(*KM);
        return;
    }
    for (int i = 0; i < marked.Count(); ++i)
        Handler->WalkRecords(
            marked.Get(i), [&](platform::DataSet &ds, void *) { take(ds); }, nullptr);
}

// Reached from the button, a double click and the Enter key. Every marked file is opened, one call
// per file; with no file nothing happens.
void TOrdersRevsions::fviewClick()
{
    std::vector<std::string> files;
    std::vector<std::string> printers;
    MarkedFiles(files, printers);
    for (const std::string &file : files)
        core::OpenDocumentLink(file, "open");
}

void TOrdersRevsions::fcopyClick()
{
    std::vector<std::string> files;
    std::vector<std::string> printers;
    MarkedFiles(files, printers);
    core::CopyFilesToClipboard(files);
    InsertSelected();
}

void TOrdersRevsions::FPrintClick()
{
    std::vector<std::string> files;
    std::vector<std::string> printers;
    MarkedFiles(files, printers);
    if (files.empty())
        return;
    // Looked up at each click and nullptr while none is registered, in which case the click leaves
    // just a log entry.
    BatchPrinting *printing = batchPrinting();
    if (!printing) {
        qCWarning(lcOffice) << "No batch printing registered; the files are not printed";
        return;
    }
    // Numbers the files in list order: three files give 0, 1, 2.
    std::vector<int> positions(files.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<int>(i);
    printing->ShowBatchPrint(files, positions, printers);
}

void TOrdersRevsions::FExplorerClick()
{
    // The folder may have been removed since the list was loaded, so it is checked at the click;
    // without it the button does nothing.
    if (m_folder.empty() || !core::DirectoryExistsEx(m_folder))
        return;
    core::ShellOpen("explore", m_folder, false);
}

// `files` must not be empty, since the drag image is made from the first one. One file gives "Eine
// Datei kopieren", three give "3 Dateien kopieren".
void TOrdersRevsions::StartDrag(const std::vector<std::string> &files)
{
    m_dragImageText
        = files.size() == 1
              ? std::string("Eine Datei kopieren")
              : platform::IntToStr(static_cast<std::int64_t>(files.size())) + " Dateien kopieren";
    // The text form of the drag: one path per line, the last one ended by a line break too.
    std::string names;
    for (const std::string &file : files)
        names += file + "\r\n";
    QDrag drag(Grid);
    // The drag takes ownership of the mime data, hence the release().
    drag.setMimeData(core::FileListMimeData(files, names).release());
    widgets::InitFileDragImage(drag, files.front(), platform::clNone, m_dragImageText);
    // Copying is the one action offered, so a drop target cannot ask for the files to be moved.
    widgets::TIDragDrop::RunDrag(drag, Qt::CopyAction, Qt::CopyAction);
}

// Calling this during a flash starts the count and the interval anew, so the flash is prolonged
// and not doubled.
void TOrdersRevsions::StartFlash()
{
    m_flashCount = 0;
    Timer1->start();
}

void TOrdersRevsions::TimerTick()
{
    // The window system draws attention to the caption; there is no caption toggle of our own.
    QApplication::alert(this, Timer1->interval());
    // Counted before the comparison: ticks 1 and 2 let the timer run on, tick 3 stops it.
    if (++m_flashCount >= kFlashTicks)
        Timer1->stop();
}

// Draws in two roles: with `isTopText` the caption line of a row, otherwise the content of one
// cell.
void TOrdersRevsions::DrawSlideText(platform::Canvas &canvas,
                                    platform::DataSetField *field,
                                    const platform::Rect &rect,
                                    const std::string &text,
                                    widgets::GridDrawState state,
                                    bool isTopText,
                                    const platform::Rect &orgRect)
{
    const bool selected = (state & widgets::gdSelected) != 0;
    platform::Rect r = rect;
    if (isTopText) {
        std::string upper;
        for (const std::string &name : m_upperFields) {
            if (!upper.empty())
                upper += ' ';
            // The caption is read from the table's current record and not from `text`, so the
            // table has to stand on the row being painted. Several fields would be joined with a
            // blank; the constructor sets just Caption.
            upper += KM->fieldByName(name).asString();
        }
        widgets::DrawHtmlCaption(canvas, true, upper, r, selected, 0);
        return;
    }
    widgets::DrawHtmlCaption(canvas, true, text, r, selected, 0);
    // The field name is compared in upper case, so the spelling "dummy" matches. The picture is
    // set in by 15 percent of the cell: 47 by 34 pixels give 7 to the right and 5 down.
    if (field && platform::Cp1252::upper(field->fieldName()) == "DUMMY")
        canvas.Draw(orgRect.Left + static_cast<int>(std::lround(orgRect.Width() * 0.15)),
                    orgRect.Top + static_cast<int>(std::lround(orgRect.Height() * 0.15)),
                    documentImage());
}

void TOrdersRevsions::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; that must not pull the window to the front again.
    if (e->spontaneous())
        return;
    core::ForceForegroundWindow(this);
    Grid->setFocus();
}

void TOrdersRevsions::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Returns the focus to the list on every activation, so that Enter and Esc reach the event
    // filter, which watches the grid alone.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && Grid)
        Grid->setFocus();
}

void TOrdersRevsions::closeEvent(QCloseEvent *e)
{
    core::SaveFormBounds(this, std::string(), PlacementKey, core::smSaveNormal, -1);
    Timer1->stop();
    // With WA_DeleteOnClose the object is deleted somewhat later, so it leaves the list now;
    // otherwise OpenRevisionWindows would still report a closed window.
    forget(this);
    if (BatchPrinting *printing = batchPrinting())
        printing->CloseBatchPrint();
    e->accept();
}

bool TOrdersRevsions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main key as Return and the one on the number pad as Enter, so both are
        // tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            fviewClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            // Returning true keeps the key from the grid. The grid still exists at this point,
            // because close() merely schedules the deletion of the window.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace office
