/*
 * Runs the search bar's scan over tables whose hits are known beforehand and checks the hit list,
 * the current record, the buttons and the messages. FieldBar supplies the hit test and calls a
 * hook at each record, so a test can act while RunSearch is still on the stack. The fixture builds
 * the table, counts scroll notifications and records the busy cursor. The parameterised tests run
 * once in memory and once on SQLite. A table must be opened before makeBar, which hands the bar a
 * plain pointer to the data set.
 */
#include "controls/search/FindInterface.h"
#include "controls/popups/MessageBubble.h"
#include "controls/popups/MessageWindow.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"

#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using widgets::TFFindInterface;

namespace {

// The hit test compares exactly, case included, so the rows and the typed text both use this
// constant. It is plain ASCII and therefore the same bytes in every encoding used here.
const std::string Term = "treffer";

// A bar whose hit test looks for the search text in the field NAME, and which lets a test act
// from inside the scan, as a user's click would land during it.
class FieldBar final : public TFFindInterface
{
public:
    using TFFindInterface::TFFindInterface;
    // Reports whether the search had returned by the time the bar was destroyed. The result goes
    // to shared memory, because the bar is gone when the test reads it.
    ~FieldBar() override
    {
        if (destroyedAfterReturn)
            *destroyedAfterReturn = runSearchReturned;
    }

    // The record is counted before the hook runs, so a hook that throws still leaves it in the
    // count. The hook runs before the comparison, so the hit list it sees does not yet hold the
    // current record.
    bool RecordMatches() override
    {
        ++visited;
        if (onRecord)
            onRecord(*this);
        return SearchDataSet->fieldByName("NAME").asString().find(SearchText())
               != std::string::npos;
    }
    void HitShown() override { ++hitsShown; }
    // Brackets the real search with a flag that is false while it runs, which the destructor
    // passes on.
    void RunSearch() override
    {
        runSearchReturned = false;
        TFFindInterface::RunSearch();
        runSearchReturned = true;
    }

    std::function<void(FieldBar &)> onRecord;
    int visited = 0;
    int hitsShown = 0;
    bool runSearchReturned = true;
    std::shared_ptr<bool> destroyedAfterReturn;
};

enum class Store { Memory, Sqlite };

struct StoreCase
{
    const char *name;
    Store store;
};

// Each entry gives one run of every parameterised test, and its name becomes part of the test
// name.
const StoreCase Stores[] = {{"in-memory table", Store::Memory}, {"SQLite table", Store::Sqlite}};

// A table of `rows` records "Eintrag <n>", where the rows that `isHit` picks carry the term;
// in memory or as a SQLite file. The recording UI counts the busy cursor.
class FindBarFixture
{
protected:
    // Rows are numbered from 1 and inserted in that order, so the number given to isHit is also
    // the record number that tests compare with recNo.
    void openTable(Store store, int rows, const std::function<bool(int)> &isHit)
    {
        testsupport::SuiteTable table("Volltext");
        table.integer("ID").text("NAME", 40);
        for (int i = 1; i <= rows; ++i) {
            std::string name = "Eintrag " + std::to_string(i);
            if (isHit(i))
                name += " " + Term;
            table.row(
                std::vector<std::pair<std::string, testsupport::Cell>>{{"ID", i}, {"NAME", name}});
        }
        if (store == Store::Memory) {
            m_dataSet = table.memTable();
        } else {
            table.create(m_dir.path());
            // Kept in a member, because the table below holds only a pointer to the connection.
            m_connection = std::make_unique<platform::DbConnection>(m_dir.path());
            m_connection->connect();
            auto sqlite = std::make_unique<platform::DbTable>(m_connection.get(), "Volltext");
            sqlite->open();
            m_dataSet = std::move(sqlite);
        }
        // Attached last, so that opening the table is not counted.
        m_dataSet->setOnAfterScroll([this](platform::DataSet &) { ++afterScrolls; });
    }

    std::unique_ptr<FieldBar> makeBar(QWidget *parent = nullptr)
    {
        auto bar = std::make_unique<FieldBar>(parent);
        bar->SearchDataSet = m_dataSet.get();
        return bar;
    }

    // The program's text is Windows-1252 bytes and the widgets hold QString, so text is converted
    // on the way in here and back again in result.
    void type(TFFindInterface &bar, const std::string &text)
    {
        bar.DCCfullS->setEditText(platform::Cp1252::toQString(text));
    }
    // The event is delivered at once, so a search started by the key has finished when this
    // returns.
    static void press(QWidget *widget, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
    }
    static std::string result(const TFFindInterface &bar)
    {
        return platform::Cp1252::fromQString(bar.Lbfullresult->text());
    }
    // The bubble is one object for the whole program and may not exist yet; that reads as empty
    // text.
    static std::string bubbleText()
    {
        return widgets::MessageBubble() ? widgets::MessageBubble()->Text() : std::string();
    }
    int recNo() const { return m_dataSet->recNo(); }

    // The state every search must leave behind, whether it finished, was cancelled or failed: the
    // start button visible, cancel disabled, the progress at 0, and the busy cursor and the data
    // set's controls released.
    void expectIdle(const TFFindInterface &bar, const char *what)
    {
        EXPECT_FALSE(bar.Searching()) << what;
        EXPECT_FALSE(bar.flfinder->isHidden()) << what;
        EXPECT_FALSE(bar.fca->isEnabled()) << what;
        EXPECT_TRUE(bar.DCCfullS->isEnabled()) << what;
        EXPECT_FALSE(bar.Aborted) << what;
        EXPECT_EQ(bar.fpfull->value(), 0) << what;
        EXPECT_EQ(ui.busyDepth, 0) << what;
        EXPECT_FALSE(m_dataSet->controlsDisabled()) << what;
        // Counted since the table was opened. It stays at one however many records the scan has
        // visited, 300 in one of the tests.
        EXPECT_EQ(afterScrolls, 1) << what;
    }

    // The member order matters. The directory comes first because the next member reads its path,
    // and the connection comes before the data set, since members are destroyed in reverse and the
    // table must go before its connection.
    testsupport::TempDir m_dir;
    testsupport::EnvScope m_programDir{"TARVO_PROGRAM_DIR", m_dir.path()};
    std::unique_ptr<platform::DbConnection> m_connection;
    std::unique_ptr<platform::DataSet> m_dataSet;
    testsupport::RecordingUi ui;
    int afterScrolls = 0;
};

class FindBarTest : public FindBarFixture, public ::testing::TestWithParam<StoreCase>
{
protected:
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override
    {
        // The bubble outlives a single test, so its text would show up in the next one if it were
        // not hidden. The UI service is taken back before the recording object is destroyed.
        widgets::HideMessageBubble();
        core::registerUiServices(nullptr);
    }
};

TEST_P(FindBarTest, BlankTextKeepsTheSearchOffAndEnterDoesNothing)
{
    openTable(GetParam().store, 20, [](int i) { return i % 2 == 0; });
    auto bar = makeBar();
    type(*bar, "   ");
    EXPECT_FALSE(bar->flfinder->isEnabled());
    press(bar->DCCfullS, Qt::Key_Return);
    EXPECT_EQ(bar->visited, 0);
    EXPECT_EQ(afterScrolls, 0);
    // Blanks around the term do not count as blank text, so the button comes on.
    type(*bar, " " + Term + " ");
    EXPECT_TRUE(bar->flfinder->isEnabled());
}

// Every row carries the term, yet nothing is found: the hit test by the field NAME belongs to
// FieldBar, and this is the plain bar.
TEST_P(FindBarTest, BaseBarFindsNothingAndReturnsToItsRecord)
{
    openTable(GetParam().store, 40, [](int) { return true; });
    TFFindInterface bar;
    bar.SearchDataSet = m_dataSet.get();
    // A record other than the first, so the check below can tell a return to it from a jump to the
    // start.
    m_dataSet->setRecNo(7);
    type(bar, Term);
    press(bar.DCCfullS, Qt::Key_Return);
    EXPECT_EQ(result(bar), "Nichts gefunden.");
    EXPECT_EQ(bubbleText(), "Nichts gefunden.");
    EXPECT_EQ(recNo(), 7);
    EXPECT_EQ(bar.Hits->Count(), 0);
    EXPECT_FALSE(bar.fbnext->isEnabled());
    expectIdle(bar, "after an empty search");
}

TEST_P(FindBarTest, StopsAtTheTwoHundredthHit)
{
    // 250 hits, more than the limit of 200, and the scan has to stop well before the end of the
    // 260 rows.
    openTable(GetParam().store, 260, [](int i) { return i <= 250; });
    auto bar = makeBar();
    type(*bar, Term);
    bar->flfinder->Click();
    EXPECT_EQ(result(*bar), "200 Eintr\xE4ge gefunden.");
    EXPECT_EQ(bar->Hits->Count(), 200);
    EXPECT_EQ(bar->visited, 201); // the 201st hit finds the list full
    EXPECT_EQ(bar->Hits->Current(), 0);
    EXPECT_EQ(recNo(), 1);
    // Only the first hit is shown after the scan, not each one as it is found.
    EXPECT_EQ(bar->hitsShown, 1);
    expectIdle(*bar, "after 200 hits");
}

TEST_P(FindBarTest, CancelAfterFiveHitsDropsThem)
{
    openTable(GetParam().store, 400, [](int i) { return i % 3 == 0; });
    auto bar = makeBar();
    m_dataSet->setRecNo(11);
    bool clicked = false;
    // With a hit in every third row the count stays at 5 for three records, so the flag keeps the
    // click from being queued again.
    bar->onRecord = [&clicked](FieldBar &b) {
        if (!clicked && b.Hits->Count() == 5) {
            clicked = true;
            // delivered by the scan's own message pass, as the user's click is
            QMetaObject::invokeMethod(
                b.fca, [&b] { b.fca->Click(); }, Qt::QueuedConnection);
        }
    };
    type(*bar, Term);
    bar->flfinder->Click();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result(*bar), "Suche abgebrochen.");
    EXPECT_EQ(bubbleText(), "Suche abgebrochen.");
    EXPECT_EQ(bar->Hits->Count(), 0);
    // Only an upper limit, since the click takes effect at the scan's next message pass and not at
    // a fixed record.
    EXPECT_LT(bar->visited, 400);
    EXPECT_EQ(recNo(), 11);
    expectIdle(*bar, "after a cancelled search");
}

TEST_P(FindBarTest, EscDuringTheScanCancelsIt)
{
    openTable(GetParam().store, 400, [](int i) { return i % 3 == 0; });
    QWidget host;
    // Declared before the bar, so the bar is destroyed first and leaves its parent; the other way
    // round, the host would delete a bar that the pointer still owns.
    auto bar = makeBar(&host);
    bool pressed = false;
    bar->onRecord = [&pressed](FieldBar &b) {
        if (!pressed && b.visited == 20) {
            pressed = true;
            // Sent to a button and not to the input field, so Esc has to work from other parts of
            // the bar too. The event queue takes over the event and deletes it.
            QCoreApplication::postEvent(b.fbnext,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        }
    };
    type(*bar, Term);
    bar->flfinder->Click();
    EXPECT_EQ(result(*bar), "Suche abgebrochen.");
    expectIdle(*bar, "after Esc");
}

TEST_P(FindBarTest, StepKeysStopAtTheFirstAndLastHit)
{
    openTable(GetParam().store, 30, [](int i) { return i == 4 || i == 9 || i == 20; });
    auto bar = makeBar();
    type(*bar, Term);
    bar->flfinder->Click();
    ASSERT_EQ(bar->Hits->Count(), 3);
    EXPECT_EQ(recNo(), 4);
    EXPECT_TRUE(bar->fbnext->isEnabled());
    EXPECT_FALSE(bar->fbprev->isEnabled());

    // Already at the first hit, so the key must change nothing.
    press(bar->DCCfullS, Qt::Key_PageUp);
    EXPECT_EQ(recNo(), 4);
    EXPECT_EQ(bar->Hits->Current(), 0);

    press(bar->DCCfullS, Qt::Key_PageDown);
    press(bar->DCCfullS, Qt::Key_PageDown);
    EXPECT_EQ(recNo(), 20);
    EXPECT_FALSE(bar->fbnext->isEnabled());
    EXPECT_TRUE(bar->fbprev->isEnabled());
    // Remembered to show that a step past the last hit does not show that hit a second time.
    const int shown = bar->hitsShown;
    press(bar->DCCfullS, Qt::Key_PageDown);
    EXPECT_EQ(recNo(), 20);
    EXPECT_EQ(bar->Hits->Current(), 2);
    EXPECT_EQ(bar->hitsShown, shown);

    bar->fbprev->Click();
    // The middle one of 4, 9 and 20 has a neighbour on each side, so both buttons are on.
    EXPECT_EQ(recNo(), 9);
    EXPECT_TRUE(bar->fbnext->isEnabled());
    EXPECT_TRUE(bar->fbprev->isEnabled());
}

TEST_P(FindBarTest, OneHitLeavesBothStepButtonsDisabled)
{
    openTable(GetParam().store, 30, [](int i) { return i == 17; });
    auto bar = makeBar();
    type(*bar, Term);
    bar->flfinder->Click();
    // The message has the same wording for one hit as for many.
    EXPECT_EQ(result(*bar), "1 Eintr\xE4ge gefunden.");
    EXPECT_EQ(recNo(), 17);
    EXPECT_FALSE(bar->fbnext->isEnabled());
    EXPECT_FALSE(bar->fbprev->isEnabled());
}

TEST_P(FindBarTest, FailingHitTestLeavesTheBarIdle)
{
    openTable(GetParam().store, 30, [](int i) { return i < 3; });
    auto bar = makeBar();
    // Rows 1 and 2 are hits and the fifth visit throws. The error must not leave the click: the
    // bar ends the scan there and keeps what it has.
    bar->onRecord = [](FieldBar &b) {
        if (b.visited == 5)
            throw std::runtime_error("Feld nicht lesbar");
    };
    type(*bar, Term);
    bar->flfinder->Click();
    EXPECT_EQ(bar->Hits->Count(), 2); // the hits before the failure stand
    EXPECT_EQ(result(*bar), "2 Eintr\xE4ge gefunden.");
    expectIdle(*bar, "after a failing hit test");
}

TEST_P(FindBarTest, ControlsTheCallerDisabledStayDisabled)
{
    openTable(GetParam().store, 30, [](int i) { return i == 3; });
    auto bar = makeBar();
    // The scan disables and enables the controls itself, so the calls must balance: afterwards
    // they are still disabled, and a single enable by the caller is enough to release them.
    m_dataSet->disableControls();
    type(*bar, Term);
    bar->flfinder->Click();
    EXPECT_TRUE(m_dataSet->controlsDisabled());
    m_dataSet->enableControls();
    EXPECT_FALSE(m_dataSet->controlsDisabled());
}

TEST_P(FindBarTest, ClicksDuringTheScanMoveNeitherTheRecordNorTheHits)
{
    openTable(GetParam().store, 300, [](int i) { return i % 10 == 0; });
    auto bar = makeBar();
    bool tried = false;
    // Acts once, when three hits are in the list, and compares the state before and after the
    // input within the same hook call.
    bar->onRecord = [this, &tried](FieldBar &b) {
        if (tried || b.Hits->Count() < 3)
            return;
        tried = true;
        const int record = recNo();
        const int hits = b.Hits->Count();
        const int visited = b.visited;
        EXPECT_TRUE(b.fbnext->isEnabled()); // enabled during the scan, yet without effect
        QMetaObject::invokeMethod(
            b.fbnext, [&b] { b.fbnext->Click(); }, Qt::QueuedConnection);
        QCoreApplication::postEvent(b.DCCfullS,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, {}));
        QCoreApplication::postEvent(b.DCCfullS,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_PageUp, {}));
        // Delivers the queued click and keys here, while the scan is still waiting for the hook to
        // return.
        QCoreApplication::processEvents();
        EXPECT_EQ(recNo(), record);
        EXPECT_EQ(b.Hits->Count(), hits);
        // No hit is current until the scan is over.
        EXPECT_EQ(b.Hits->Current(), -1);
        b.RunSearch(); // a second search is ignored
        // An unchanged count shows that the nested call did not test a single record.
        EXPECT_EQ(b.visited, visited);
        EXPECT_EQ(recNo(), record);
    };
    type(*bar, Term);
    bar->flfinder->Click();
    EXPECT_TRUE(tried);
    EXPECT_EQ(bar->visited, 300);
    EXPECT_EQ(result(*bar), "30 Eintr\xE4ge gefunden.");
    // Every tenth row is a hit, so the first one is record 10, and the scan goes there at its end
    // as if nothing had been pressed.
    EXPECT_EQ(recNo(), 10);
    expectIdle(*bar, "after clicks during the scan");
}

// Closing the host deletes it and the bar with it, which must wait until RunSearch has returned,
// or the scan would go on in a destroyed object.
TEST_P(FindBarTest, ClosingTheHostDuringTheScanEndsItFirst)
{
    openTable(GetParam().store, 300, [](int i) { return i % 10 == 0; });
    // The pointer becomes null when the widget is deleted, which is how the test notices it.
    QPointer<QWidget> host = new QWidget;
    host->setAttribute(Qt::WA_DeleteOnClose);
    auto destroyedAfterReturn = std::make_shared<bool>(false);
    // Owned by the host alone; a unique_ptr as in the other tests would delete it a second time.
    auto *bar = new FieldBar(host);
    bar->SearchDataSet = m_dataSet.get();
    bar->destroyedAfterReturn = destroyedAfterReturn;
    host->show();
    bar->onRecord = [&host](FieldBar &b) {
        if (b.visited == 50)
            QMetaObject::invokeMethod(
                host, [&host] { host->close(); }, Qt::QueuedConnection);
    };
    type(*bar, Term);
    bar->flfinder->Click();
    ASSERT_FALSE(host.isNull()); // still there when the search has returned
    EXPECT_TRUE(bar->runSearchReturned);
    EXPECT_EQ(result(*bar), "Suche abgebrochen.");
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_FALSE(m_dataSet->controlsDisabled());
    // A plain processEvents does not carry out deferred deletes here, so they are sent explicitly.
    // The number of passes is limited so that a host that never goes away fails the test instead
    // of hanging it.
    for (int i = 0; i < 1000 && !host.isNull(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(host.isNull());
    EXPECT_TRUE(*destroyedAfterReturn);
}

TEST_P(FindBarTest, SearchTextGoesIntoTheHistory)
{
    openTable(GetParam().store, 30, [](int i) { return i == 3; });
    {
        // The bar lives in a block of its own, so it is destroyed before the file is read and
        // before the second bar loads the history.
        auto bar = makeBar();
        bar->SetHistory("FullSearchHistory.txt", "FullSearch");
        type(*bar, Term);
        bar->flfinder->Click();
        ASSERT_EQ(bar->Hits->Count(), 1);
    }
    EXPECT_NE(testsupport::readFileBytes(m_dir.file("FullSearchHistory.txt")).find(Term),
              std::string::npos);
    auto again = makeBar();
    again->SetHistory("FullSearchHistory.txt", "FullSearch");
    // findText gives -1 when the entry is missing, so any index from 0 up will do.
    EXPECT_GE(again->DCCfullS->findText(QString::fromStdString(Term)), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores,
                         FindBarTest,
                         ::testing::ValuesIn(Stores),
                         testsupport::namedBy(&StoreCase::name));

TEST(FindBar, HasItsPartsByNameWithAccessibleNames)
{
    TFFindInterface bar;
    EXPECT_EQ(bar.width(), 372);
    EXPECT_EQ(bar.DCCfullS->lineEdit()->placeholderText(), "Suchbegriff eingeben F3");
    EXPECT_FALSE(bar.DCCfullS->accessibleName().isEmpty());
    for (widgets::TFlatButton *button : {bar.flfinder, bar.fca, bar.fbprev, bar.fbnext})
        EXPECT_FALSE(button->AccessibleName().isEmpty()) << button->objectName().toStdString();
    EXPECT_EQ(bar.fbprev->AccessibleName(), QString::fromUtf8("Zur\u00FCck"));
    EXPECT_EQ(bar.fbnext->AccessibleName(), "Vor");
    EXPECT_FALSE(bar.flfinder->isEnabled());
    EXPECT_FALSE(bar.fca->isEnabled());
}

// The row would match and the text is typed, so the closed table is the only thing that stops the
// search.
TEST(FindBar, NothingHappensWithoutAnOpenDataSet)
{
    testsupport::SuiteTable table("Leer");
    table.integer("ID").text("NAME", 10).row({{"ID", 1}, {"NAME", "treffer"}});
    auto closed = table.memTable();
    closed->close();
    int afterScrolls = 0;
    closed->setOnAfterScroll([&afterScrolls](platform::DataSet &) { ++afterScrolls; });
    FieldBar bar;
    bar.SearchDataSet = closed.get();
    bar.DCCfullS->setEditText(QStringLiteral("treffer"));
    bar.flfinder->Click();
    EXPECT_EQ(bar.visited, 0);
    EXPECT_EQ(afterScrolls, 0);
    // Trimmed, because a label holding only blanks counts as no message.
    EXPECT_EQ(bar.Lbfullresult->text().trimmed(), QString());
}

} // namespace
