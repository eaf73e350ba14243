/*
 * Drives the window that lists the revisions of a document. The fixture makes three files,
 * supplies their creation times from a map and opens the window on them; the tests then click
 * buttons, send keys and mouse events, and compare the grid or what was handed on. Printing,
 * opening of files and dragging go to recorders instead of the desktop. Shown rows count from 0
 * with the newest on top, so row 0 is newest, row 1 is mid and row 2 is oldest.
 */
#include "editor/documents/OrdersRevisions.h"

#include "EditorListFixture.h"
#include "core/FileLinksCommands.h"
#include "core/ShellJobs.h"
#include "core/WorkerThreadPool.h"
#include "platform/text/FormatSettings.h"
#include "ui/FlatButton.h"

#include "support/CaseNames.h"
#include "support/EchoArgs.h"

#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

using editortest::EditorListTest;
using office::TOrdersRevsions;

namespace {

// The whole part of the result is the day and the fraction the time of day. 09:04:02 is 32642
// seconds, which adds about 0.378.
double at(int year, int month, int day, int h, int n, int s)
{
    return platform::EncodeDate(year, month, day) + (h * 3600 + n * 60 + s) / 86400.0;
}

// Three revisions of one document with their creation times, given out of order.
class RevisionsTest : public EditorListTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the files are made with its help. The map
        // follows the files because their paths are its keys.
        EditorListTest::SetUp();
        mid = makeFile("Brief-2.pdf");
        oldest = makeFile("Brief-1.pdf");
        newest = makeFile("Brief-3.pdf");
        stamps = {{mid, at(2026, 3, 5, 9, 4, 2)},
                  {oldest, at(2025, 12, 31, 23, 59, 58)},
                  {newest, at(2026, 3, 5, 14, 3, 7)}};
        // The lookup uses at(), which throws for an unknown path, so each file a test loads needs
        // an entry in stamps.
        office::setRevisionStampSourceForTests(
            [this](const std::string &path) { return stamps.at(path); });
    }

    // The window has no parent. Closing it also destroys it, which the tests holding a QPointer
    // rely on.
    TOrdersRevsions *open(const std::string &folder)
    {
        auto *w = new TOrdersRevsions;
        w->LoadList({mid, oldest, newest}, folder);
        testsupport::showActive(w);
        return w;
    }

    std::string mid, oldest, newest;
    std::map<std::string, double> stamps;
};

TEST_F(RevisionsTest, NewestFirstNumberedFromTheOldestWithTheGermanMonth)
{
    TOrdersRevsions *w = open(dir.path());
    // Two of the stamps fall on the same day, so their order depends on the time and not just on
    // the date.
    EXPECT_EQ(column(*w, "Org"), (std::vector<std::string>{newest, mid, oldest}));
    // Numbers run against the row order: of three rows the top one gets 3 and the last one 1. The
    // day has no leading zero, while the time parts have two digits. \xE4 is the single Latin-1
    // byte for the umlaut.
    EXPECT_EQ(column(*w, "Caption"),
              (std::vector<std::string>{
                  "<b>3.</b> Revision am <b>5.M\xE4rz(26)-14.03.07</b>",
                  "<b>2.</b> Revision am <b>5.M\xE4rz(26)-09.04.02</b>",
                  "<b>1.</b> Revision am <b>31.Dezember(25)-23.59.58</b>",
              }));
    EXPECT_EQ(column(*w, "Text"),
              (std::vector<std::string>{"Brief-3.pdf", "Brief-2.pdf", "Brief-1.pdf"}));
    EXPECT_EQ(w->KM->recNo(), 1) << "the newest is current";
}

TEST_F(RevisionsTest, EachRowShowsThePictureAtFifteenPercentOfItsFirstCell)
{
    TOrdersRevsions *w = open(dir.path());
    const QImage image = w->Grid->renderToImage();
    for (int row = 0; row < 3; ++row) {
        // TitleOffset skips the title rows, so data row 0 is not mistaken for the heading.
        const platform::Rect cell = w->Grid->CellRect(1, row + w->Grid->TitleOffset());
        // The inset is 15 percent of the cell, rounded: a cell 120 wide with its left edge at 40
        // puts the picture at 40 + 18 = 58.
        const int left = cell.Left + static_cast<int>(std::lround(cell.Width() * 0.15));
        const int top = cell.Top + static_cast<int>(std::lround(cell.Height() * 0.15));
        const auto red = [&](int x, int y) {
            // Limits instead of an exact colour leave room for slightly different shades of red.
            const QColor c = image.pixelColor(left + x, top + y);
            return c.red() > 180 && c.green() < 60 && c.blue() < 60;
        };
        // The picture's red badge spans x 1..16, y 14..21 of the picture, under a white page.
        EXPECT_TRUE(red(1, 14) && red(16, 14) && red(1, 21) && red(16, 21)) << "row " << row;
        // These two points lie one pixel left of the badge and one above it, so a picture drawn
        // one pixel too far left or up is noticed.
        EXPECT_FALSE(red(0, 14)) << "row " << row;
        EXPECT_FALSE(red(1, 13)) << "row " << row;
        EXPECT_EQ(image.pixelColor(left + 8, top + 4), QColor(Qt::white)) << "row " << row;
    }
}

TEST_F(RevisionsTest, PrintingHandsOnlyTheMarkedRowsThatHaveAFile)
{
    TOrdersRevsions *w = open(dir.path());
    // The middle row loses its file.
    w->KM->setRecNo(2);
    // Record numbers start at 1, so record 2 is shown row 1, the one holding mid.
    w->KM->edit();
    w->KM->fieldByName("Org").setAsString("");
    w->KM->post();
    ctrlClick(*w, 2);
    ctrlClick(*w, 1);
    // Both rows must really be marked; otherwise a list with one file would prove nothing about
    // the row without a file.
    ASSERT_EQ(w->Handler->Marked().Count(), 2);
    w->FPrint->Click();
    ASSERT_EQ(printing.shown.size(), 1u);
    EXPECT_EQ(printing.shown[0].files, (std::vector<std::string>{oldest}));
    // The index counts within the list handed over, not in the grid: oldest sits in row 2 but is
    // entry 0 here.
    EXPECT_EQ(printing.shown[0].preselected, (std::vector<int>{0}));
    EXPECT_EQ(printing.shown[0].displayTexts,
              (std::vector<std::string>{
                  "<b>1.</b> Revision am <b>31.Dezember(25)-23.59.58</b> Brief-1.pdf"}));
}

TEST_F(RevisionsTest, ExplorerOpensOnlyAFolderThatStillExists)
{
    // A stub desktop opener records what it is asked to open.
    const testsupport::StubDesktopOpener opener(dir);
    // This folder is only named and never created, unlike the next one.
    const std::string gone = dir.file("weg/");
    const std::string there = dir.file("Revisionen/");
    std::filesystem::create_directories(there);

    TOrdersRevsions *w = open(gone);
    w->FExplorer->Click();
    EXPECT_EQ(core::GlobalWorkerPool().PendingJobs(), 0) << "nothing was queued for it";
    // Loading again replaces both the files and the folder of the same window, so the second click
    // concerns the new folder.
    w->LoadList({newest}, there);
    w->FExplorer->Click();
    // Waiting for the queue to empty as well makes sure that no job is still at work when the
    // opener goes out of scope.
    ASSERT_TRUE(editortest::waitFor(
        [&] { return opener.ran() && core::GlobalWorkerPool().PendingJobs() == 0; }));
    // Had the missing folder been asked for, its job would have been queued first.
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{there}));
}

TEST_F(RevisionsTest, ButtonEnterAndDoubleClickOpenEachMarkedFile)
{
    struct Case
    {
        const char *name;
        void (*trigger)(TOrdersRevsions &w, QPoint row);
    };
    const Case cases[] = {
        {"the button", [](TOrdersRevsions &w, QPoint) { w.fview->Click(); }},
        {"Enter in the list",
         [](TOrdersRevsions &w, QPoint) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(w.Grid, &key);
         }},
        {"a double click on a row",
         [](TOrdersRevsions &w, QPoint row) {
             // Mouse events of a scrolling widget arrive at its viewport, and the row position is
             // relative to it, whereas the key goes to the grid itself.
             QWidget *vp = w.Grid->viewport();
             QMouseEvent dbl(QEvent::MouseButtonDblClick,
                             row,
                             vp->mapToGlobal(row),
                             Qt::LeftButton,
                             Qt::LeftButton,
                             Qt::NoModifier);
             QApplication::sendEvent(vp, &dbl);
         }},
    };
    std::vector<std::string> opened;
    core::setDocumentOpenerForTests([&](const std::string &verb, const std::string &target, bool) {
        opened.push_back(verb + " " + target);
    });
    for (const Case &c : cases) {
        TOrdersRevsions *w = open(dir.path());
        // Row 2 is marked before row 0, and the files are expected in that order: oldest, then
        // newest. The double click lands on row 1, which is not marked, and still opens the marked
        // files.
        ctrlClick(*w, 2);
        ctrlClick(*w, 0);
        // Each case is judged only by what its own trigger opens.
        opened.clear();
        c.trigger(*w, rowCentre(*w, 1));
        EXPECT_EQ(opened, (std::vector<std::string>{"open " + oldest, "open " + newest})) << c.name;
        delete w;
    }
    // The opener refers to the local vector, so it must be removed before that vector goes away.
    core::setDocumentOpenerForTests(nullptr);
}

TEST_F(RevisionsTest, CopyingPutsTheMarkedFilesOnTheClipboard)
{
    TOrdersRevsions *w = open(dir.path());
    ctrlClick(*w, 1);
    ctrlClick(*w, 2);
    w->fcopy->Click();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(),
              (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(mid)),
                           QUrl::fromLocalFile(QString::fromStdString(oldest))}));
}

TEST_F(RevisionsTest, EscClosesTheWindow)
{
    // The QPointer turns null when the window is destroyed. That may happen only in a later turn
    // of the event loop, hence the wait below.
    QPointer<TOrdersRevsions> w(open(dir.path()));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w->Grid, &key);
    EXPECT_TRUE(editortest::waitFor([&] { return w.isNull(); }));
    EXPECT_EQ(printing.closeCalls, 1) << "the batch selection goes with the window";
}

struct DragCase
{
    const char *name;
    std::vector<int> ctrlClicked; // shown rows marked before the drag
    Qt::MouseButton button;
    int pressColumn;
    std::vector<int> draggedRows; // empty: no drag
    // Compared only when a drag is expected.
    const char *dragText;
};

class RevisionDrag : public RevisionsTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(RevisionDrag, OffersTheMarkedFilesAsFileUrls)
{
    const DragCase &c = GetParam();
    TOrdersRevsions *w = open(dir.path());
    for (int row : c.ctrlClicked)
        ctrlClick(*w, row);
    // The detector always answers yes, so a press alone counts as the start of a drag and no mouse
    // movement has to be simulated.
    widgets::TIDragDrop::setDragDetectorForTests([](QWidget *, QPoint) { return true; });
    std::vector<QUrl> urls;
    int drags = 0;
    // Stands in for running the drag. The addresses are copied out during the call because the
    // QDrag is only lent to it.
    widgets::TIDragDrop::setDragRunnerForTests([&](QDrag &drag) {
        ++drags;
        const QList<QUrl> got = drag.mimeData()->urls();
        urls.assign(got.begin(), got.end());
    });
    // The press is on row 0 in each case. With rows 2 and 0 marked it drags both files; with no
    // marks it drags row 0 alone, the current row.
    press(*w, rowCentre(*w, 0, c.pressColumn), c.button);

    const std::vector<std::string> shown = column(*w, "Org");
    std::vector<QUrl> expected;
    // Row numbers become paths through the Org column, in the order of draggedRows, so the order
    // of the marks is checked too.
    for (int row : c.draggedRows)
        expected.push_back(
            QUrl::fromLocalFile(QString::fromStdString(shown[static_cast<std::size_t>(row)])));
    // An empty expectation means that the runner was not called at all, not that it was given an
    // empty list.
    EXPECT_EQ(drags, expected.empty() ? 0 : 1);
    EXPECT_EQ(urls, expected);
    if (!expected.empty()) {
        EXPECT_EQ(w->DragImageText(), c.dragText);
        // The first marked row counts, not the pressed one: marks 2 and 0 give the file of row 2.
        EXPECT_EQ(w->Handler->DragFile(), shown[static_cast<std::size_t>(c.draggedRows[0])]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    RevisionDrag,
    ::testing::Values(
        DragCase{"right button with two marked rows",
                 {2, 0},
                 Qt::RightButton,
                 2,
                 {2, 0},
                 "2 Dateien kopieren"},
        DragCase{"right button without marks drags the current file",
                 {},
                 Qt::RightButton,
                 2,
                 {0},
                 "Eine Datei kopieren"},
        DragCase{"left button in the picture column draws a band", {}, Qt::LeftButton, 1, {}, ""}),
    testsupport::namedBy(&DragCase::name));

TEST_F(RevisionsTest, ComesBackAtItsSavedBoundsAndLeavesTheOpenListWhenClosed)
{
    TOrdersRevsions *first = open(dir.path());
    TOrdersRevsions *second = open(dir.path());
    EXPECT_EQ(office::OpenRevisionWindows(), (std::vector<TOrdersRevsions *>{first, second}));
    // The second window goes first, so that the bounds saved last are those of the first window,
    // set in the next line.
    second->close();
    first->setGeometry(130, 95, 520, 370);
    QPointer<TOrdersRevsions> closing(first);
    first->close();
    // Closing takes effect through the event loop, so the list of open windows is read only after
    // the window is gone.
    ASSERT_TRUE(editortest::waitFor([&] { return closing.isNull(); }));
    EXPECT_TRUE(office::OpenRevisionWindows().empty());

    TOrdersRevsions *again = open(dir.path());
    EXPECT_EQ(again->geometry(), QRect(130, 95, 520, 370));
}

} // namespace
