/*
 * Types into a shown grid over a four-record table and checks where the search moves the table and
 * what its bubble shows. Typed text may first be offered to OnEditorGetConvert, which can name a
 * finder dialog whose answer replaces it; the value then goes to OnLocate, and if that does not
 * handle it the grid locates the record itself. The later tests use the same fixture for title
 * clicks, the column selector and the popup of marked rows. Finder classes and UI services are
 * registered outside the fixture, so the tests that add them take them out again.
 */
#include "controls/dbgrid/GridSearch.h"
#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/GridFinder.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "controls/popups/ClipPopup.h"
#include "controls/popups/MessageWindow.h"
#include "core/UiServices.h"
#include "platform/ClassRegistry.h"
#include "platform/tables/DataSetField.h"
#include "platform/tables/MemTable.h"
#include "platform/tables/MemTableCsv.h"
#include "support/RecordingUi.h"
#include "support/WidgetEvents.h"
#include "ui/ModalResult.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Companies with a number, bound to a shown grid; the current column is the company.
struct SearchGrid
{
    // Members are destroyed in reverse order, so the grid goes before the data source it uses and
    // the source before its table.
    std::unique_ptr<platform::MemTable> table;
    std::unique_ptr<TDataSource> source;
    TI_DBGrid grid;
    TDBGridSearch *search = nullptr;

    SearchGrid()
    {
        table = std::make_unique<platform::MemTable>(std::vector<platform::FieldDef>{
            {"NUMMER", platform::FieldKind::Integer, 0},
            {"FIRMA", platform::FieldKind::String, 40},
        });
        table->open();
        // A version line and a line of field names come before the records. Meier and Mertens
        // share "Me", so a third letter is needed to tell them apart.
        table->loadFromCsv("\"@@FILE VERSION@@\",\"3.10\",\r\n\"NUMMER\",\"FIRMA\",\r\n"
                           "\"1\",\"Albers\",\r\n\"2\",\"Meier\",\r\n\"3\",\"Mertens\",\r\n"
                           "\"4\",\"Schulz\",\r\n",
                           platform::MemTableCsvFormat{});
        table->first();
        source = std::make_unique<TDataSource>(table.get());
        grid.resize(400, 200);
        grid.setDataSource(source.get());
        grid.AutoSearch = true;
        // a list, as the result list is: typing searches instead of editing
        grid.setOptions(grid.Options() & ~dgEditing);
        grid.show();
        grid.setSelectedField(&table->fieldByName("FIRMA"));
        search = &TDBGridSearch::Of(grid);
    }

    // Sends a press straight to the grid and returns after it has been handled, so results can be
    // checked at once. With key left at 0 the character is carried by the event's text alone.
    void type(const QString &text, int key = 0)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&grid, &press);
    }
    std::string current() const { return table->fieldByName("FIRMA").asString(); }
    std::string bubble() const
    {
        return search->SearchBubble() ? search->SearchBubble()->Text() : std::string("<none>");
    }
};

} // namespace

// Traces one search: "M" and "Me" both stop at Meier, "MeR" moves on to Mertens, and Backspace
// goes back to "Me" and so to Meier. The last step shows that a changed text is not just looked up
// from the current record onwards, since Meier lies before Mertens.
TEST(GridSearch, TypingSearchesTheColumnByPrefix)
{
    SearchGrid g;
    g.type("M");
    EXPECT_EQ(g.current(), "Meier");
    g.type("e");
    EXPECT_EQ(g.current(), "Meier");
    EXPECT_EQ(g.bubble(), "Me");
    EXPECT_TRUE(g.search->SearchBubble()->isVisible());
    EXPECT_TRUE(g.search->SearchTimerRunning());
    // the bubble sits at the middle of the current cell, 17 pixels below its top
    const platform::Rect cell = g.grid.CellRect(g.grid.Col(), g.grid.Row());
    const QPoint anchor
        = g.grid.viewport()->mapToGlobal(QPoint((cell.Left + cell.Right) / 2, cell.Top + 17));
    EXPECT_EQ(g.search->SearchBubble()->PopupRect().TopLeft(), anchor);
    g.type("R");
    EXPECT_EQ(g.current(), "Mertens") << "case-insensitive";
    EXPECT_EQ(g.bubble(), "MeR");
    g.type("\b", Qt::Key_Backspace);
    EXPECT_EQ(g.bubble(), "Me");
    EXPECT_EQ(g.current(), "Meier");
    EXPECT_EQ(QApplication::focusWidget() == g.search->SearchBubble(), false);
}

TEST(GridSearch, PauseEndsTheSearchAndTheNextKeyStartsAgain)
{
    SearchGrid g;
    g.type("S");
    EXPECT_EQ(g.current(), "Schulz");
    // Called directly in place of waiting for the pause. It has to drop the collected text as
    // well: if "S" were kept, the next key would search for "SA", which matches no company.
    g.search->SearchTimeout();
    EXPECT_EQ(g.search->SearchBubble(), nullptr);
    EXPECT_FALSE(g.search->SearchTimerRunning());
    g.type("A");
    EXPECT_EQ(g.bubble(), "A");
    EXPECT_EQ(g.current(), "Albers");
    // Backspace on a one-character search closes it, as does Escape
    g.type("\b", Qt::Key_Backspace);
    EXPECT_EQ(g.search->SearchBubble(), nullptr);
    g.type("M");
    g.type(QString(QChar(27)), Qt::Key_Escape);
    EXPECT_EQ(g.search->SearchBubble(), nullptr);
    // Up and Down close it too
    g.type("M");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&g.grid, &down);
    EXPECT_EQ(g.search->SearchBubble(), nullptr);
}

TEST(GridSearch, IntegerColumnLocatesOnlyNumbers)
{
    SearchGrid g;
    g.grid.setSelectedField(&g.table->fieldByName("NUMMER"));
    std::vector<std::string> located;
    g.search->OnLocate = [&](platform::DataSet &,
                             const std::string &field,
                             const std::string &value,
                             platform::LocateOptions options,
                             bool &handled,
                             std::string &) {
        EXPECT_EQ(field, "NUMMER");
        EXPECT_TRUE(options.caseInsensitive);
        EXPECT_TRUE(options.partialKey);
        located.push_back(value);
        // Leaving handled false passes the locate on to the grid, which is why "3" still reaches
        // Mertens below.
        handled = false;
    };
    // "a" cannot be a NUMMER value, so the locate is skipped altogether, including the hook, and
    // the table stays on its first record.
    g.type("a");
    EXPECT_TRUE(located.empty()) << "no value, no locate";
    EXPECT_EQ(g.bubble(), "a") << "the bubble shows the text anyway";
    EXPECT_EQ(g.current(), "Albers");
    g.search->CloseSearch();
    g.type("3");
    EXPECT_EQ(located, std::vector<std::string>({"3"}));
    EXPECT_EQ(g.current(), "Mertens");
}

// The capital goes into the value handed to the locate and nowhere else: typing "m" gives "M"
// there, while the bubble goes on showing "m".
TEST(GridSearch, FirstCharUpperForAddresses)
{
    SearchGrid g;
    g.grid.FirstCharUpperAdress = true;
    std::string value;
    g.search->OnLocate = [&](platform::DataSet &,
                             const std::string &,
                             const std::string &v,
                             platform::LocateOptions,
                             bool &handled,
                             std::string &) {
        value = v;
        handled = true; // the form finds the record itself
    };
    g.type("m");
    EXPECT_EQ(value, "M");
    EXPECT_EQ(g.current(), "Albers") << "a handled locate moves nothing";
    EXPECT_EQ(g.bubble(), "m");
}

TEST(GridSearch, KeysDoNothingWithoutAutoSearch)
{
    SearchGrid g;
    g.grid.AutoSearch = false;
    g.type("S");
    EXPECT_EQ(g.current(), "Albers");
    EXPECT_EQ(g.search->SearchBubble(), nullptr);
}

namespace {

// A finder that answers at once with a result.
class QuickFinder final : public TFCustomGridFinder
{
    Q_OBJECT
public:
    using TFCustomGridFinder::TFCustomGridFinder;
    // Static because the search creates the finder through the registry and the tests never hold
    // the object. The values outlive it and carry over from one test to the next.
    static inline std::string lastLines;
    static inline int lastKey = 0;

protected:
    // Records what the search passed in, then answers. done() is queued so that it runs from the
    // event loop and not from inside the dialog's own show handling.
    void FormShow() override
    {
        lastLines = LinesText;
        lastKey = Key;
        Result1 = "Mertens";
        QMetaObject::invokeMethod(
            this, [this] { done(mrOk); }, Qt::QueuedConnection);
    }
};

} // namespace

TEST(GridSearch, RegisteredFinderAnswersTheSearch)
{
    SearchGrid g;
    platform::ClassRegistry::registerClass<QuickFinder>("TQuickFinder");
    g.search->OnEditorGetConvert = [](platform::DataSet &,
                                      std::string &show,
                                      std::string &keys,
                                      platform::DataSetField *field) {
        EXPECT_EQ(field->fieldName(), "FIRMA");
        // The first line is the class to create; the rest becomes LinesText, here "Zeile
        // 1\r\nZeile 2".
        show = "TQuickFinder\r\nZeile 1\r\nZeile 2";
        keys.clear();
    };
    // No company starts with "x", so arriving at Mertens can only come from the finder's Result1,
    // which also replaces the typed text in the bubble.
    g.type("x");
    EXPECT_EQ(QuickFinder::lastLines, "Zeile 1\r\nZeile 2");
    EXPECT_EQ(QuickFinder::lastKey, 'x');
    EXPECT_EQ(g.current(), "Mertens");
    EXPECT_EQ(g.bubble(), "Mertens");

    // an unregistered finder leaves the ordinary search
    g.search->CloseSearch();
    g.search->OnEditorGetConvert
        = [](platform::DataSet &, std::string &show, std::string &, platform::DataSetField *) {
              show = "TNobody";
          };
    g.type("S");
    EXPECT_EQ(g.current(), "Schulz");
    platform::ClassRegistry::unregisterClass("TQuickFinder");
}

TEST(GridSearch, RightClickAsksTheConverterForAFinder)
{
    SearchGrid g;
    platform::ClassRegistry::registerClass<QuickFinder>("TQuickFinder");
    int asked = 0;
    std::string lists;
    g.search->OnEditorGetConvert
        = [&](platform::DataSet &, std::string &show, std::string &, platform::DataSetField *) {
              ++asked;
              show = lists;
          };
    // the record rows follow the title row: row 2 is Meier
    const platform::Rect meier = g.grid.CellRect(g.grid.Col(), 2);
    const QPoint pt((meier.Left + meier.Right) / 2, (meier.Top + meier.Bottom) / 2);
    auto rightClick = [&] {
        testsupport::mouseEvent(g.grid.viewport(), QEvent::MouseButtonPress, pt, Qt::RightButton);
        testsupport::mouseEvent(g.grid.viewport(), QEvent::MouseButtonRelease, pt, Qt::RightButton);
    };

    // No lookup lists: the click only moves to the record.
    QuickFinder::lastKey = -1;
    rightClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g.current(), "Meier");
    EXPECT_EQ(g.search->SearchBubble(), nullptr);
    // FormShow would have overwritten the -1, so its survival proves that no finder was shown.
    EXPECT_EQ(QuickFinder::lastKey, -1);

    // With lists the finder opens as for a typed blank (no key) and its answer is located.
    lists = "TQuickFinder\r\nZeile A";
    rightClick();
    EXPECT_EQ(asked, 3); // the click, then the search step
    EXPECT_EQ(QuickFinder::lastKey, 0);
    EXPECT_EQ(QuickFinder::lastLines, "Zeile A");
    EXPECT_EQ(g.current(), "Mertens");

    // A left click never asks.
    testsupport::mouseClick(g.grid.viewport(), pt);
    EXPECT_EQ(asked, 3);
    platform::ClassRegistry::unregisterClass("TQuickFinder");
}

// The index mark starts on FIRMA so that the test can see it go. Two clicks on NUMMER leave that
// column descending and FIRMA without a mark, so the two columns do not keep one side by side.
TEST(GridSearch, IndexedTitleClickedTwiceStaysDescending)
{
    SearchGrid g;
    g.grid.Columns().BeginUpdate();
    for (const char *field : {"NUMMER", "FIRMA"}) {
        TColumn *c = g.grid.Columns().Add();
        c->setFieldName(field);
        c->setIndexed(true);
        c->SetWidth(100);
    }
    g.grid.Columns().EndUpdate();
    g.grid.setOptions(g.grid.Options() | dgTitleClicked);
    g.grid.Columns().Items(1)->setIndexStyle(idxAscending);
    int titleClicks = 0;
    g.grid.OnTitleClick = [&](TColumn &) { ++titleClicks; };
    const platform::Rect title = g.grid.CellRect(g.grid.DataToGridColumn(0), 0);
    const QPoint at((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2);
    for (int i = 0; i < 2; ++i) {
        // Two plain press and release pairs, with no double-click event, so each one has to count
        // as a title click.
        QMouseEvent press(QEvent::MouseButtonPress,
                          at,
                          g.grid.viewport()->mapToGlobal(at),
                          Qt::LeftButton,
                          Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(g.grid.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease,
                            at,
                            g.grid.viewport()->mapToGlobal(at),
                            Qt::LeftButton,
                            Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(g.grid.viewport(), &release);
    }
    EXPECT_EQ(titleClicks, 2);
    EXPECT_EQ(g.grid.Columns().Items(0)->IndexStyle(), idxDescending);
    EXPECT_EQ(g.grid.Columns().Items(1)->IndexStyle(), idxNone);
}

// Taking the form class out of the registry turns an attempt to open the selector into a recorded
// message instead of a dialog. The first click leaves no message because UseCustomizeDialog is
// still off; the second leaves one, and OnAfterCustomizeDialog runs even though no form came up.
TEST(GridSearch, RightClickOnATitleOpensTheSelectorOnlyWhenAsked)
{
    SearchGrid g;
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    platform::ClassRegistry::unregisterClass("TFColSelectFrm");
    int after = 0;
    g.search->OnAfterCustomizeDialog = [&](TI_CustomDBGrid &) { ++after; };
    const platform::Rect title = g.grid.CellRect(g.grid.DataToGridColumn(0), 0);
    const QPoint at(title.Left + 5, title.Top + 3);
    auto rightClick = [&] {
        QMouseEvent press(QEvent::MouseButtonPress,
                          at,
                          g.grid.viewport()->mapToGlobal(at),
                          Qt::RightButton,
                          Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(g.grid.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease,
                            at,
                            g.grid.viewport()->mapToGlobal(at),
                            Qt::RightButton,
                            Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(g.grid.viewport(), &release);
    };
    rightClick();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(after, 0);
    g.grid.UseCustomizeDialog = true;
    rightClick();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Missing Class \"TFColSelectFrm\"");
    EXPECT_EQ(after, 1);
    // The services were given the address of the local ui, so they must let go of it before it is
    // destroyed.
    core::registerUiServices(nullptr);
}

// Without marks the popup has one button, hinted "Leer". With marks, button 0 clears them and mark
// i sits at button i + 1, so two marks give three buttons.
TEST(GridSearch, ClipPopupListsTheMarksAndGoesToThem)
{
    SearchGrid g;
    g.grid.setOptions(g.grid.Options() | dgMultiSelect);
    g.search->ShowClipPopup();
    ASSERT_NE(g.search->ClipPopup(), nullptr);
    EXPECT_TRUE(g.grid.ClipPopupOpen());
    EXPECT_TRUE(g.search->ClipPopup()->isVisible());
    ASSERT_EQ(g.search->ClipPopup()->Buttons().Count(), 1);
    EXPECT_EQ(g.search->ClipPopup()->Buttons().Items(0)->Hint(), "Leer");
    g.search->CloseClipPopup();
    EXPECT_FALSE(g.grid.ClipPopupOpen());

    for (int recNo : {4, 2}) {
        g.table->setRecNo(recNo);
        g.grid.MarkedRows().setCurrentRowMarked(true);
    }
    // Record 1 is not marked, so the later jump to a mark is a real move.
    g.table->first();
    g.search->ShowClipPopup();
    // Used again after the popup has been closed and reopened, so closing must hide it and keep
    // the object.
    TDBClipPopup *popup = g.search->ClipPopup();
    ASSERT_EQ(popup->Buttons().Count(), 3);
    // \xF6 is the Latin-1 o umlaut as a single byte; the hint is not UTF-8.
    EXPECT_EQ(popup->Buttons().Items(0)->Hint(), "L\xF6schen");
    EXPECT_EQ(popup->Buttons().Items(1)->Hint(), g.grid.MarkedRows().Texts(0));
    // a key other than Esc goes to the popup, Esc closes it
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&g.grid, &esc);
    EXPECT_FALSE(g.grid.ClipPopupOpen());
    EXPECT_FALSE(popup->isVisible());

    g.search->ShowClipPopup();
    const platform::Bookmark first = g.grid.MarkedRows().Items(0);
    g.search->ClipButtonClick(popup->Buttons().Items(1));
    EXPECT_FALSE(g.grid.ClipPopupOpen());
    EXPECT_EQ(g.table->bookmark(), first);
    g.search->ShowClipPopup();
    g.search->ClipButtonClick(popup->Buttons().Items(0));
    EXPECT_EQ(g.grid.MarkedRows().Count(), 0) << "the first button clears the marks";
}

#include "GridSearchTest.moc"
