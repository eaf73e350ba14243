/*
 * Drives the grid by keyboard, wheel and mouse and checks where the data set, the cell column and
 * the in-place editor end up. Each test builds its own NavGrid, sets a starting record and column,
 * sends events and then compares the table's record number, state and fields with what is
 * expected. Cell columns count the indicator as 0, so cell column n shows Columns()[n - 1], and
 * row 0 is the title row. Messages to the user go to a recording service whose answer the test
 * sets beforehand.
 */
#include "NavGrid.h"
#include "controls/dbgrid/DBGridInplaceEdit.h"
#include "controls/dbgrid/GridDataLink.h"
#include "platform/text/Clock.h"
#include "support/RecordingUi.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace widgets;

using gridtest::kEditOptions;
using gridtest::NavGrid;

// Each row of the table gives a start, one key and the place it must lead to. Shift+Tab appears as
// Key_Backtab, since that is the key Qt reports for it.
TEST(DBGridNavigation, KeysMoveRecordsAndColumns)
{
    struct Case
    {
        const char *name;
        int startRec;
        int startCol; // cell column
        int key;
        Qt::KeyboardModifiers mods;
        // A function, because the page size is known only once the grid exists. With 10 visible
        // rows, PageDown from record 1 gives 11, Ctrl+PageDown gives 10 and Ctrl+Up from 30 gives
        // 21.
        std::function<int(int visible)> rec;
        int col;
    };
    const Case cases[] = {
        {"Down", 1, 1, Qt::Key_Down, Qt::NoModifier, [](int) { return 2; }, 1},
        {"Up", 5, 1, Qt::Key_Up, Qt::NoModifier, [](int) { return 4; }, 1},
        {"Up at the first record", 1, 1, Qt::Key_Up, Qt::NoModifier, [](int) { return 1; }, 1},
        {"PageDown", 1, 1, Qt::Key_PageDown, Qt::NoModifier, [](int v) { return 1 + v; }, 1},
        {"PageUp", 40, 1, Qt::Key_PageUp, Qt::NoModifier, [](int v) { return 40 - v; }, 1},
        {"Ctrl+End", 3, 1, Qt::Key_End, Qt::ControlModifier, [](int) { return 60; }, 1},
        {"Ctrl+Home", 33, 1, Qt::Key_Home, Qt::ControlModifier, [](int) { return 1; }, 1},
        // The current record is the last shown row after a jump to 30: Ctrl+Up goes to the top row.
        {"Ctrl+Up", 30, 1, Qt::Key_Up, Qt::ControlModifier, [](int v) { return 30 - v + 1; }, 1},
        {"Ctrl+PageDown", 1, 1, Qt::Key_PageDown, Qt::ControlModifier, [](int v) { return v; }, 1},
        {"Home goes to the first column",
         7,
         3,
         Qt::Key_Home,
         Qt::NoModifier,
         [](int) { return 7; },
         1},
        {"End goes to the last column",
         7,
         1,
         Qt::Key_End,
         Qt::NoModifier,
         [](int) { return 7; },
         4},
        {"Right", 7, 2, Qt::Key_Right, Qt::NoModifier, [](int) { return 7; }, 3},
        {"Left", 7, 2, Qt::Key_Left, Qt::NoModifier, [](int) { return 7; }, 1},
        {"Ctrl+Right", 7, 1, Qt::Key_Right, Qt::ControlModifier, [](int) { return 7; }, 4},
        {"Ctrl+Left", 7, 4, Qt::Key_Left, Qt::ControlModifier, [](int) { return 7; }, 1},
        {"Tab", 7, 2, Qt::Key_Tab, Qt::NoModifier, [](int) { return 7; }, 3},
        {"Tab wraps to the next record",
         7,
         4,
         Qt::Key_Tab,
         Qt::NoModifier,
         [](int) { return 8; },
         1},
        {"Shift+Tab wraps to the previous record",
         7,
         1,
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         [](int) { return 6; },
         4},
    };
    for (const Case &c : cases) {
        // A fresh grid for each case, so that no case inherits the scroll position or column of
        // the one before.
        NavGrid g(60);
        g.table->setRecNo(c.startRec);
        g.grid.MoveCol(c.startCol, 0);
        g.key(c.key, c.mods);
        EXPECT_EQ(g.table->recNo(), c.rec(g.visible())) << c.name;
        EXPECT_EQ(g.grid.Col(), c.col) << c.name;
        // Must hold after each move: ActiveRecord counts shown records from 0, while grid rows
        // begin below the title row.
        EXPECT_EQ(g.grid.Row(), g.grid.DataLink().ActiveRecord() + 1) << c.name;
    }
}

TEST(DBGridNavigation, RowSelectGridMovesRecordsWithLeftRightHomeEnd)
{
    // When whole rows are selected there is no column to move to, so these keys act on records:
    // 10, 11, 10, 9, then the last and the first.
    NavGrid g(30, gridtest::kListOptions);
    g.table->setRecNo(10);
    g.key(Qt::Key_Right);
    EXPECT_EQ(g.table->recNo(), 11);
    g.key(Qt::Key_Left);
    g.key(Qt::Key_Left);
    EXPECT_EQ(g.table->recNo(), 9);
    g.key(Qt::Key_End);
    EXPECT_EQ(g.table->recNo(), 30);
    g.key(Qt::Key_Home);
    EXPECT_EQ(g.table->recNo(), 1);
}

TEST(DBGridNavigation, WheelMovesOneRecord)
{
    NavGrid g(20);
    g.table->setRecNo(5);
    // 120 is one notch of a wheel in Qt, and a negative value turns it towards the user, which
    // moves down.
    g.wheel(-120);
    EXPECT_EQ(g.table->recNo(), 6);
    g.wheel(120);
    g.wheel(120);
    EXPECT_EQ(g.table->recNo(), 4);
}

TEST(DBGridNavigation, DownAtTheEndAppendsAndUpDropsTheUnchangedRecord)
{
    NavGrid g(5);
    g.table->last();
    // Down on the last record opens a new one. As nothing is typed into it, Up cancels it, and the
    // count stays at 5.
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.table->state(), platform::DataSetState::Insert);
    g.key(Qt::Key_Down); // an unchanged new record at the end stays the only one
    EXPECT_EQ(g.table->state(), platform::DataSetState::Insert);
    g.key(Qt::Key_Up);
    EXPECT_EQ(g.table->state(), platform::DataSetState::Browse);
    EXPECT_EQ(g.table->recordCount(), 5);
    EXPECT_EQ(g.table->recNo(), 5);
}

TEST(DBGridNavigation, ReadOnlyGridLeavesTheDataSetAlone)
{
    // The same keys run on both kinds of grid; the writable one proves that they would have had an
    // effect.
    for (const bool readOnly : {true, false}) {
        NavGrid g(5);
        g.grid.setReadOnly(readOnly);
        // A delete would be confirmed if the question came up, so the full count in the read-only
        // grid is due to the grid and not to the answer.
        g.ui.answer = true;
        g.table->last();
        g.key(Qt::Key_Down);
        g.key(Qt::Key_Escape);
        g.key(Qt::Key_Insert);
        g.key(Qt::Key_Escape);
        g.table->first();
        g.key(Qt::Key_Delete, Qt::ControlModifier);
        if (readOnly) {
            EXPECT_EQ(g.table->recordCount(), 5);
            // The read-only grid refuses before it asks, so no message is recorded.
            EXPECT_TRUE(g.ui.messages.empty());
        } else {
            // Escape dropped both new records, leaving the delete as the one change: 5 - 1 = 4.
            EXPECT_EQ(g.table->recordCount(), 4);
            EXPECT_EQ(g.ui.messages, std::vector<std::string>{"Datensatz l\xF6schen?"});
        }
        EXPECT_EQ(g.table->state(), platform::DataSetState::Browse);
    }
}

TEST(DBGridNavigation, DeleteAsksFirstAndCancelKeepsTheRecord)
{
    NavGrid g(5);
    g.table->setRecNo(2);
    g.ui.answer = false;
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g.table->recordCount(), 5);
    ASSERT_EQ(g.ui.messages.size(), 1u);

    // The answer is still false here. The record goes all the same, because without the option
    // nobody is asked.
    g.grid.setOptions(g.grid.Options() & ~dgConfirmDelete);
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g.table->recordCount(), 4);
    EXPECT_EQ(g.ui.messages.size(), 1u); // no question without dgConfirmDelete
    // After 1002 is deleted, the record behind it becomes the current one.
    EXPECT_EQ(g.table->fieldByName("ID_ORDER").asString(), "1003");
}

TEST(DBGridNavigation, ClickMovesRecordAndColumnAndReportsTheCell)
{
    NavGrid g(20);
    std::vector<std::string> clicked;
    g.grid.OnCellClick = [&](TColumn &c) { clicked.push_back(c.FieldName()); };
    // Cell column 3 is Columns()[2], the BETRAG column, and row 4 shows record 4 as long as the
    // first record is on top.
    g.click(g.cellCentre(3, 4));
    EXPECT_EQ(g.table->recNo(), 4);
    EXPECT_EQ(g.grid.Col(), 3);
    EXPECT_EQ(clicked, std::vector<std::string>{"BETRAG"});
}

TEST(DBGridNavigation, TitleClickVersusTitleDrag)
{
    NavGrid g(10);
    std::vector<std::string> titles;
    std::vector<std::pair<int, int>> moves;
    g.grid.OnTitleClick = [&](TColumn &c) { titles.push_back(c.FieldName()); };
    g.grid.OnColumnMoved = [&](int from, int to) { moves.emplace_back(from, to); };

    // A press and a release on one title, with a wobble of up to 5 pixels, is a click.
    const QPoint title = g.cellCentre(2, 0);
    g.mouse(QEvent::MouseButtonPress, title);
    g.mouse(QEvent::MouseMove, title + QPoint(5, 0));
    // A shift of exactly 5 pixels still counts as a click, so no drag has begun.
    EXPECT_EQ(g.grid.DragState(), 0);
    g.mouse(QEvent::MouseButtonRelease, title + QPoint(5, 0));
    EXPECT_EQ(titles, std::vector<std::string>{"ADRESSFIRMA"});
    EXPECT_TRUE(moves.empty());

    // More than 5 pixels starts the column move; dropping on another title moves it.
    g.mouse(QEvent::MouseButtonPress, title);
    g.mouse(QEvent::MouseMove, title + QPoint(6, 0));
    EXPECT_EQ(g.grid.DragState(), 2);
    const QPoint target = g.cellCentre(4, 0);
    g.mouse(QEvent::MouseMove, target);
    g.mouse(QEvent::MouseButtonRelease, target);
    // Still the one title from the first part: a drag must not also report a title click.
    EXPECT_EQ(titles.size(), 1u);
    ASSERT_EQ(moves.size(), 1u);
    // The event reports indexes into Columns(), one less than the cell columns: cell 2 to cell 4
    // is 1 to 3.
    EXPECT_EQ(moves[0], std::make_pair(1, 3));
    EXPECT_EQ(g.order(),
              (std::vector<std::string>{"ID_ORDER", "BETRAG", "ADRESSORT", "ADRESSFIRMA"}));
}

TEST(DBGridNavigation, ColumnWithoutResizeCannotBeSized)
{
    // The resizable column serves as the counterpart, showing that the same drag does hit the
    // edge.
    for (const bool resize : {true, false}) {
        NavGrid g(10);
        g.grid.Columns()[1]->setResize(resize);
        const int before = g.grid.ColWidths(2);
        const platform::Rect r = g.grid.CellRect(2, 0);
        // The right border of the title cell is where sizing is picked up; a press in the middle
        // would start a click or a column move.
        const QPoint edge(r.Right, (r.Top + r.Bottom) / 2);
        g.mouse(QEvent::MouseButtonPress, edge);
        g.mouse(QEvent::MouseMove, edge + QPoint(30, 0));
        g.mouse(QEvent::MouseButtonRelease, edge + QPoint(30, 0));
        if (resize) {
            EXPECT_EQ(g.grid.ColWidths(2), before + 30);
            // The grid's cell width and the column's own width have to change together.
            EXPECT_EQ(g.grid.Columns()[1]->Width(), before + 30);
        } else {
            EXPECT_EQ(g.grid.ColWidths(2), before);
        }
    }
}

TEST(DBGridNavigation, DoubleClickOnACellFiresBothEvents)
{
    NavGrid g(10);
    std::vector<std::string> events;
    g.grid.OnDoubleClick2 = [&](int, int) { events.push_back("2"); };
    g.grid.OnDblClick = [&] { events.push_back("dbl"); };
    const QPoint pt = g.cellCentre(2, 3);
    // A double click reaches a widget as press, release, double click, release, so an ordinary
    // click comes first. It must fire neither of the two events.
    g.click(pt);
    g.mouse(QEvent::MouseButtonDblClick, pt);
    g.mouse(QEvent::MouseButtonRelease, pt);
    EXPECT_EQ(events, (std::vector<std::string>{"2", "dbl"}));
}

TEST(DBGridNavigation, InPlaceEditorWritesTheFieldAndEscapeCancels)
{
    NavGrid g(10);
    g.table->setRecNo(3);
    g.grid.MoveCol(2, 0);
    g.key(Qt::Key_F2);
    ASSERT_TRUE(g.grid.EditorMode());
    TDBGridInplaceEdit *editor = g.grid.InplaceEditor();
    EXPECT_EQ(editor->text(), "Firma 3");
    // The editor covers exactly the cell it edits, on the row of the current record.
    EXPECT_EQ(editor->geometry(), g.grid.CellRect(2, g.grid.Row()).toQRect());
    editor->selectAll();
    for (const char *ch : {"N", "e", "u"})
        g.key(Qt::Key_A, Qt::NoModifier, QString::fromLatin1(ch));
    EXPECT_EQ(editor->text(), "Neu");
    // Typing alone puts the table into Edit, before anything is confirmed.
    EXPECT_EQ(g.table->state(), platform::DataSetState::Edit);
    g.key(Qt::Key_Return);
    EXPECT_FALSE(g.grid.EditorMode());
    // Return closed the editor, and leaving the record stores it, which is why the table is back
    // in Browse afterwards.
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.table->state(), platform::DataSetState::Browse);
    g.table->setRecNo(3);
    EXPECT_EQ(g.table->fieldByName("ADRESSFIRMA").asString(), "Neu");

    // Typing on the grid opens the editor with the character; Esc twice puts everything back.
    g.table->setRecNo(4);
    // The typed character replaces the old content, so the editor shows "X" and not "Firma 4X".
    g.key(Qt::Key_X, Qt::NoModifier, "X");
    ASSERT_TRUE(g.grid.EditorMode());
    EXPECT_EQ(g.grid.InplaceEditor()->text(), "X");
    g.key(Qt::Key_Escape);
    g.key(Qt::Key_Escape);
    EXPECT_FALSE(g.grid.EditorMode());
    EXPECT_EQ(g.table->state(), platform::DataSetState::Browse);
    EXPECT_EQ(g.table->fieldByName("ADRESSFIRMA").asString(), "Firma 4");
}

TEST(DBGridNavigation, NoEditorInAReadOnlyGridOrColumn)
{
    NavGrid g(10);
    g.grid.Columns()[1]->SetReadOnly(true);
    g.grid.MoveCol(2, 0);
    g.key(Qt::Key_F2);
    // A read-only column still opens its editor, but typing changes neither the text nor the state
    // of the table.
    ASSERT_TRUE(g.grid.EditorMode());
    g.key(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(g.grid.InplaceEditor()->text(), "Firma 1");
    EXPECT_EQ(g.table->state(), platform::DataSetState::Browse);
    g.key(Qt::Key_Escape);

    // With the list options F2 and typing open no editor at all.
    NavGrid list(10, gridtest::kListOptions);
    list.key(Qt::Key_F2);
    list.key(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(list.grid.EditorMode());
}

TEST(DBGridNavigation, PickListSearchesTypedPrefixesWithinTwoSeconds)
{
    NavGrid g(10);
    // Columns()[3] is cell column 4, the ADRESSORT field.
    TColumn &town = *g.grid.Columns()[3];
    const std::vector<std::string> towns = {"Bamberg", "Berlin", "Bernau", "Bonn", "Coburg"};
    town.setPickList(&towns);
    g.table->setRecNo(2);
    g.grid.MoveCol(4, 0);
    g.key(Qt::Key_F2);
    TDBGridInplaceEdit *editor = g.grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EditStyle(), edPickList);
    g.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    TPopupListbox *list = editor->PickList();
    EXPECT_EQ(list->count(), 5);

    // The clock counts in days, so 3.0 / 86400.0 adds three seconds. Fixing it makes the typing
    // pauses exact, with no waiting in the test.
    platform::Clock::setFixed(45000.5);
    g.key(Qt::Key_B, Qt::NoModifier, "b");
    g.key(Qt::Key_E, Qt::NoModifier, "e");
    g.key(Qt::Key_R, Qt::NoModifier, "r");
    g.key(Qt::Key_N, Qt::NoModifier, "n");
    // All four letters arrive at the same instant and form the prefix "bern", which passes over
    // Berlin. Case does not matter in the comparison.
    EXPECT_EQ(list->currentItem()->text(), "Bernau");
    platform::Clock::setFixed(45000.5 + 3.0 / 86400.0);
    g.key(Qt::Key_C, Qt::NoModifier, "c"); // after a pause a new search starts
    EXPECT_EQ(list->currentItem()->text(), "Coburg");
    platform::Clock::setFixed(45000.5 + 4.0 / 86400.0);
    g.key(Qt::Key_B, Qt::NoModifier, "b"); // "cb" within two seconds: nothing starts with it
    EXPECT_EQ(list->currentItem()->text(), "Coburg");
    // Three seconds after the last key the failed "cb" is forgotten, and "b" alone finds the first
    // town that starts with it.
    platform::Clock::setFixed(45000.5 + 7.0 / 86400.0);
    g.key(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(list->currentItem()->text(), "Bamberg");
    // The fixed time is shared by the whole program, so it is lifted before other tests run.
    platform::Clock::reset();
    g.key(Qt::Key_Down);
    // Down went from Bamberg to Berlin; Return takes that into the editor and closes the list. The
    // next Return and Down finish the edit and leave the record, so the value can be read back
    // from record 2.
    g.key(Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(editor->text(), "Berlin");
    g.key(Qt::Key_Return);
    g.key(Qt::Key_Down);
    g.table->setRecNo(2);
    EXPECT_EQ(g.table->fieldByName("ADRESSORT").asString(), "Berlin");
}

TEST(DBGridNavigation, EllipsisButtonCallsTheHandler)
{
    NavGrid g(10);
    int clicks = 0;
    g.grid.OnEditButtonClick = [&] { ++clicks; };
    // Set before F2, so the editor already opens with the button. The grid starts in the first
    // data column, which is this one.
    g.grid.Columns()[0]->setButtonStyle(cbsEllipsis);
    g.key(Qt::Key_F2);
    TDBGridInplaceEdit *editor = g.grid.InplaceEditor();
    ASSERT_EQ(editor->EditStyle(), edEllipsis);
    // The keyboard way to the button; the mouse way follows.
    g.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    // The button sits at the right end of the editor, so half its width back from the edge is its
    // centre.
    const QPoint button(editor->width() - editor->ButtonWidth() / 2, editor->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress,
                      button,
                      editor->mapToGlobal(button),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    // The press only pushes the button in; the count is looked at again after the release.
    EXPECT_TRUE(editor->Pressed());
    QMouseEvent release(QEvent::MouseButtonRelease,
                        button,
                        editor->mapToGlobal(button),
                        Qt::LeftButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(editor, &release);
    EXPECT_EQ(clicks, 2);
}

TEST(DBGridNavigation, LeavingTheGridDropsAnUnchangedNewRecordAndKeepsTypedText)
{
    QWidget form;
    auto *other = new QLineEdit(&form);
    NavGrid g(5);
    g.grid.setParent(&form);
    other->move(0, 320);
    form.resize(520, 360);
    testsupport::showActive(&form);
    g.grid.setFocus();
    g.key(Qt::Key_Insert);
    ASSERT_EQ(g.table->state(), platform::DataSetState::Insert);
    other->setFocus();
    // Lets anything queued by the focus change run before the state is checked.
    QApplication::processEvents();
    EXPECT_EQ(g.table->state(), platform::DataSetState::Browse);
    EXPECT_EQ(g.table->recordCount(), 5);

    g.grid.setFocus();
    g.table->setRecNo(2);
    g.grid.MoveCol(2, 0);
    g.key(Qt::Key_F2);
    ASSERT_TRUE(g.grid.EditorMode());
    g.key(Qt::Key_Z, Qt::NoModifier, "Z");
    other->setFocus();
    QApplication::processEvents();
    // Leaving writes the typed text into the field but does not post the record, so the table
    // stays in Edit.
    EXPECT_EQ(g.table->state(), platform::DataSetState::Edit);
    EXPECT_EQ(g.table->fieldByName("ADRESSFIRMA").asString(), "Z"); // the shown text was selected
    // The grid is a member of g, while a form deletes the children it still has when it is
    // destroyed; the grid therefore leaves the form first.
    g.grid.setParent(nullptr);
}
