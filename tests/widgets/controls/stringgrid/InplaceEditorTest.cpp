// The string grids' in-place editors on a shown typed grid: key routing between editor and
// grid, typing into each editor, the cell following the editor, the editor choice by row mark
// and column format, and the second line's memo.
#include "controls/stringgrid/InplaceEditors.h"
#include "controls/stringgrid/TDataGrid.h"
#include "platform/text/FormatSettings.h"
#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QAccessible>
#include <QClipboard>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace widgets;
using testsupport::namedBy;

namespace {

// Column 0 is left out because it holds the row marks: the mark tests write "a", "-" or "t" there.
// The numbers also index the field names in SetUp, so both have to change together.
enum Col { kName = 1, kCity = 2, kAmount = 3, kKind = 4, kAccount = 5, kFixed = 6 };

// A typed grid with two text columns, a number, a pick-list, a lookup and a read-only column,
// shown and focused, that records the edits it reports.
class EditorFixture : public ::testing::Test
{
protected:
    // The columns get their formats before the grid is shown and focused, so the first editor a
    // test opens already meets the finished setup.
    void SetUp() override
    {
        // Seven columns are column 0 plus the six named ones, and six rows are row 0 plus data
        // rows 1 to 5. At 60 pixels each the columns take 420 of the 480 pixels of width, which
        // leaves room for the last one.
        grid.setColCount(7);
        grid.setRowCount(6);
        grid.setDefaultColWidth(60);
        grid.resize(480, 160);
        // The position in this list is the column number. The grid hands these names back with a
        // reported edit ("NAME") and with a lookup ("KONTO"), so the tests compare against them.
        const char *names[] = {"", "NAME", "CITY", "BETRAG", "ART", "KONTO", "FEST"};
        for (int c = 0; c < 7; ++c)
            grid.Columns().GetColumn(c).SetFieldName(names[c]);
        grid.Columns().GetColumn(kAmount).setFormat(cfNumber);
        grid.Columns().GetColumn(kAmount).SetNumericKind(deFloat);
        // The mask is written with a comma for grouping and a point for decimals, while the texts
        // in the tests are the other way round: 1234,5 shows as "1.234,50".
        grid.Columns().GetColumn(kAmount).setEditMask("#,##0.00");
        grid.Columns().GetColumn(kKind).setFormat(cfcombo);
        grid.Columns().GetColumn(kKind).PickList() = {"Abc", "Xyz"};
        grid.Columns().GetColumn(kAccount).setFormat(cfdblocate);
        grid.Columns().GetColumn(kFixed).SetReadOnly(true);
        grid.OnAfterCellEdit
            = [this](T_CustomGrid &, int col, int row, const std::string &field, bool equal) {
                  edits.push_back({col, row, field, equal});
              };
        // The tests compare the application's focus widget with the editor, which needs an active
        // window. A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(testsupport::showActive(&grid));
        grid.setFocus();
        QApplication::processEvents();
    }

    // Events are processed after the move, so work the grid has queued is finished before the
    // caller looks at the active editor. GoToCell takes the row last, this helper takes it second.
    void goTo(int col, int row)
    {
        grid.GoToCell(0, col, true, row);
        QApplication::processEvents();
    }
    // Null when no editor is active or when the active one is no line edit, such as the second
    // line's memo, so callers check it before use.
    QLineEdit *lineEditor() const { return qobject_cast<QLineEdit *>(grid.ActiveEditor()); }
    // Each character is a key press of its own that carries its text but no usable key code, so it
    // can act only as typed text. Events are processed once, after the last character.
    void type(const QString &text)
    {
        for (const QChar c : text)
            testsupport::keyClick(Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::processEvents();
    }

    struct Edit
    {
        int col;
        int row;
        std::string field;
        bool equal;
    };
    TDataGrid grid;
    std::vector<Edit> edits;
};

TEST_F(EditorFixture, TheEditorTakesTheFocusAndHasAnAccessibleName)
{
    goTo(kName, 1);
    ASSERT_TRUE(grid.EditorActive());
    QWidget *editor = grid.ActiveEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // As a child of the viewport the editor has its geometry in viewport coordinates, which is why
    // it can be compared with the cell's rectangle below.
    EXPECT_EQ(editor->parentWidget(), grid.viewport());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(editor);
    ASSERT_NE(iface, nullptr);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    // The editor covers the first line of the current cell.
    const platform::Rect cell = grid.CellRect(kName, 1);
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(cell.Left, cell.Top));
    // The height is that of a default row and not of the cell, which leaves the rest of a taller
    // row to the second line.
    EXPECT_EQ(editor->height(), grid.DefaultRowHeight());
}

struct RouteCase
{
    std::string name;
    int key;
    Qt::KeyboardModifiers mods;
    int caret;   // -1: the whole text selected
    int colMove; // expected move of the current cell
    int rowMove;
    int caretAfter; // -1: not checked (the editor is on another cell)
    // The table leaves this at false throughout, so wherever the caret is checked, no text may be
    // selected after the key.
    bool selectionAfter = false;
};

class EditorKeyRouting : public EditorFixture, public ::testing::WithParamInterface<RouteCase>
{
};

TEST_P(EditorKeyRouting, MovesTheCellOrTheCaret)
{
    const RouteCase &c = GetParam();
    // The option is added to those already set; the Tab case of the table depends on it.
    grid.setOptions(grid.Options() | TGridOption::goTabs);
    // The text has five characters, so in the table caret 0 is its start, 5 its end, and 1 to 3
    // lie inside it.
    for (int row = 1; row < 6; ++row)
        for (int col = kName; col <= kCity; ++col)
            grid.SetCellText(col, row, "Hello");
    // This cell has a neighbour on all four sides, so a move by one in any direction can be seen.
    // A colMove of -1 ends in kName, one of 1 in kAmount.
    goTo(kCity, 2);
    QLineEdit *edit = lineEditor();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // The selection an editor opens with is not relied on: each case sets its own. Setting the
    // caret also drops a selection.
    if (c.caret < 0)
        edit->selectAll();
    else
        edit->setCursorPosition(c.caret);
    testsupport::keyClick(c.key, c.mods);
    QApplication::processEvents();
    EXPECT_EQ(grid.CurrentCol(), kCity + c.colMove);
    EXPECT_EQ(grid.CurrentRow(), 2 + c.rowMove);
    if (c.caretAfter >= 0) {
        // The same editor must still be the active one, otherwise the caret read from it would say
        // nothing about the current cell.
        ASSERT_EQ(lineEditor(), edit);
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
        EXPECT_EQ(edit->hasSelectedText(), c.selectionAfter);
    }
    EXPECT_EQ(grid.GetCellText(kCity, 2), "Hello") << "a key that moves must not change text";
}

constexpr auto kNo = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kAlt = Qt::AltModifier;

// Caret and selection decide who gets the key. Home at caret 3 puts the caret at 0, but with the
// whole text selected it moves to column 1. Left at caret 0 leaves the cell, at caret 3 it goes to
// 2. The case names become test names and have to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    EditorKeyRouting,
    ::testing::Values(
        RouteCase{"UpMovesARow", Qt::Key_Up, kNo, 2, 0, -1, -1},
        RouteCase{"AltUpStays", Qt::Key_Up, kAlt, 2, 0, 0, 2},
        RouteCase{"DownMovesARow", Qt::Key_Down, kNo, 2, 0, 1, -1},
        RouteCase{"LeftAtCaretZeroGoesToThePreviousCell", Qt::Key_Left, kNo, 0, -1, 0, -1},
        RouteCase{"LeftInMidTextMovesTheCaret", Qt::Key_Left, kNo, 3, 0, 0, 2},
        RouteCase{"RightAtTheEndGoesToTheNextCell", Qt::Key_Right, kNo, 5, 1, 0, -1},
        RouteCase{"RightInMidTextMovesTheCaret", Qt::Key_Right, kNo, 3, 0, 0, 4},
        RouteCase{"HomeInMidTextMovesTheCaret", Qt::Key_Home, kNo, 3, 0, 0, 0},
        RouteCase{"HomeWithAllSelectedGoesToTheGrid", Qt::Key_Home, kNo, -1, -1, 0, -1},
        RouteCase{"CtrlHomePutsTheCaretAtTheStart", Qt::Key_Home, kCtrl, 3, 0, 0, 0},
        RouteCase{"CtrlEndPutsTheCaretAtTheEnd", Qt::Key_End, kCtrl, 1, 0, 0, 5},
        RouteCase{"F2LeavesTheCaretAtTheEndUnselected", Qt::Key_F2, kNo, -1, 0, 0, 5},
        RouteCase{"EnterGoesToTheNextCell", Qt::Key_Return, kNo, 2, 1, 0, -1},
        RouteCase{"TabGoesToTheNextCell", Qt::Key_Tab, kNo, 2, 1, 0, -1}),
    namedBy(&RouteCase::name));

TEST_F(EditorFixture, TheCellFollowsEveryKeystrokeAndTheEditIsReportedOncePerHide)
{
    goTo(kName, 1);
    ASSERT_NE(lineEditor(), nullptr);
    // Drops anything the move to the start cell has reported, so the counts below begin at zero.
    edits.clear();
    std::string typed;
    // The cell is read after each key, with the editor still open: it holds "M", then "Ma", and so
    // on up to "Maier".
    for (const char c : std::string("Maier")) {
        type(QString(QChar(c)));
        typed += c;
        EXPECT_EQ(grid.GetCellText(kName, 1), typed);
    }
    // Writing through to the cell is not yet a reported edit. The report comes when the editor
    // leaves the cell.
    EXPECT_TRUE(edits.empty());
    testsupport::keyClick(Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].col, kName);
    EXPECT_EQ(edits[0].row, 1);
    EXPECT_EQ(edits[0].field, "NAME");
    EXPECT_EQ(grid.CurrentRow(), 2);
    EXPECT_EQ(grid.GetCellText(kName, 1), "Maier");
    // Nothing was typed in row 2, yet leaving it reports as well: the report belongs to the hiding
    // of the editor, not to a change of text.
    testsupport::keyClick(Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].row, 2);
}

struct TypingCase
{
    std::string name;
    int col;
    QString typed;
    std::string cell;
};

class EditorTyping : public EditorFixture, public ::testing::WithParamInterface<TypingCase>
{
};

// The cell starts empty, so a character delivered both by the grid and by the editor would show up
// doubled, "12" as "1122". The number column stores "12" as typed, although its mask has two
// decimals.
TEST_P(EditorTyping, EveryCharacterArrivesOnce)
{
    const TypingCase &c = GetParam();
    goTo(c.col, 1);
    ASSERT_TRUE(grid.EditorActive());
    type(c.typed);
    EXPECT_EQ(grid.GetCellText(c.col, 1), c.cell);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         EditorTyping,
                         ::testing::Values(TypingCase{"TextEditor", kName, "ab c", "ab c"},
                                           TypingCase{"LookupEditor", kAccount, "k12", "k12"},
                                           TypingCase{"NumberEditor", kAmount, "12", "12"}),
                         namedBy(&TypingCase::name));

TEST_F(EditorFixture, ACharacterTypedOnTheGridOpensTheEditorWithIt)
{
    goTo(kName, 1);
    // Hiding the editor has to give the focus back to the grid itself. The two assertions below
    // make sure that the next key reaches the grid and not an editor.
    grid.HideActiveEditor();
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    ASSERT_FALSE(grid.EditorActive());
    type("x");
    ASSERT_TRUE(grid.EditorActive());
    // The key that opens the editor must not be lost on the way, which would leave the cell empty,
    // nor arrive twice as "xx".
    EXPECT_EQ(grid.GetCellText(kName, 1), "x");
}

TEST_F(EditorFixture, APickListChoosesTheItemThatContainsTheTypedLetter)
{
    goTo(kKind, 1);
    auto *combo = qobject_cast<TI_InplaceComboEdit *>(grid.ActiveEditor());
    ASSERT_NE(combo, nullptr);
    int inputs = 0;
    grid.OnAfterCellInput = [&](T_CustomGrid &) { ++inputs; };
    // The letter is looked for anywhere in an item, not just at its start: of "Abc" and "Xyz" the
    // second one contains "y", at index 1 counted from zero. The choice is made with the list
    // closed.
    type("y");
    EXPECT_EQ(combo->Text(), "Xyz");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(grid.GetCellText(kKind, 1), "Xyz");
    EXPECT_FALSE(combo->IsPopupShown());
    // How often the grid reports input for one key is left open; it has to be at least once.
    EXPECT_GT(inputs, 0);
    // No other item contains the letter, so a repeated "y" stays on the same choice.
    type("y");
    EXPECT_EQ(combo->Text(), "Xyz");
    EXPECT_EQ(grid.GetCellText(kKind, 1), "Xyz");
}

TEST_F(EditorFixture, EnterInAnOpenPickListTakesTheChoiceAndMovesOn)
{
    goTo(kKind, 1);
    auto *combo = qobject_cast<TI_InplaceComboEdit *>(grid.ActiveEditor());
    ASSERT_NE(combo, nullptr);
    combo->PressDropDown();
    ASSERT_TRUE(combo->IsPopupShown());
    ASSERT_NE(combo->ListBox(), nullptr);
    // This moves the highlight in the open list to the second item; the Enter below takes it into
    // the cell.
    combo->ListBox()->setCurrentRow(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The event goes straight to the combo, so the test does not depend on which widget has the
    // focus while the list is open.
    QApplication::sendEvent(combo, &enter);
    QApplication::processEvents();
    EXPECT_FALSE(combo->IsPopupShown());
    EXPECT_EQ(grid.GetCellText(kKind, 1), "Xyz");
    // A single Enter does both jobs: it closes the list with its choice and moves from column 4 to
    // column 5.
    EXPECT_EQ(grid.CurrentCol(), kAccount) << "the grid moved on to the next column";
}

struct ClipboardCase
{
    std::string name;
    bool editable;
    bool gridReadOnly;
    bool changes;
};

class PickListClipboard : public EditorFixture, public ::testing::WithParamInterface<ClipboardCase>
{
};

TEST_P(PickListClipboard, CutAndPasteOnlyInAnEditableList)
{
    const ClipboardCase &c = GetParam();
    // The column's button setting decides the kind of list: with the button the text can only be
    // chosen, without it the text can be edited.
    grid.Columns().GetColumn(kKind).SetButtonExists(!c.editable);
    grid.SetCellText(kKind, 1, "Abc");
    // The flag is set before the cell is entered, so the editor opens on a grid that is already
    // read-only.
    if (c.gridReadOnly)
        grid.SetGridReadOnly(true);
    goTo(kKind, 1);
    auto *combo = qobject_cast<TI_InplaceComboEdit *>(grid.ActiveEditor());
    ASSERT_NE(combo, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("Xyz"));
    combo->selectAll();
    // The text is the control character that belongs to Ctrl+V, as a keyboard would send it; the
    // cut below does the same for Ctrl+X.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(combo, &paste);
    EXPECT_EQ(combo->Text(), c.changes ? "Xyz" : "Abc");
    // A paste leaves the caret behind the new text with nothing selected, so the cut needs a
    // selection of its own.
    combo->selectAll();
    QKeyEvent cut(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
    QApplication::sendEvent(combo, &cut);
    // In an editable list the cut takes the whole text and leaves it empty. Otherwise "Abc" stays,
    // so being empty has to equal the expected change.
    EXPECT_EQ(combo->Text().empty(), c.changes);
}

// The last case shows which setting wins: a list that could be edited still refuses both keys once
// the grid is read-only.
INSTANTIATE_TEST_SUITE_P(Cases,
                         PickListClipboard,
                         ::testing::Values(ClipboardCase{"editable", true, false, true},
                                           ClipboardCase{"choice only", false, false, false},
                                           ClipboardCase{"read only grid", true, true, false}),
                         namedBy(&ClipboardCase::name));

struct MarginCase
{
    std::string name;
    int col;
    bool button;
};

class EditorTextRect : public EditorFixture, public ::testing::WithParamInterface<MarginCase>
{
};

TEST_P(EditorTextRect, KeepsTwoPixelsInAndTheButtonFree)
{
    const MarginCase &c = GetParam();
    goTo(c.col, 1);
    // The plain text, lookup and pick-list editors all pass this cast to their common class, so
    // one test body serves the three columns.
    auto *edit = qobject_cast<TI_CustomChoiceEdit *>(grid.ActiveEditor());
    ASSERT_NE(edit, nullptr);
    const QMargins margins = edit->textMargins();
    EXPECT_EQ(margins.left(), 2);
    EXPECT_EQ(margins.top(), 2);
    // This has to be fatal, because the next check reads the button's position and needs one to
    // exist.
    ASSERT_EQ(edit->Button() != nullptr, c.button);
    // The width less the right margin is the x where the text area ends. In an editor 60 pixels
    // wide with its button at 44, the right margin has to be at least 16.
    if (c.button)
        EXPECT_LE(edit->width() - margins.right(), edit->Button()->Left())
            << "text under the button";
    else
        EXPECT_EQ(margins.right(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         EditorTextRect,
                         ::testing::Values(MarginCase{"text", kName, false},
                                           MarginCase{"lookup", kAccount, true},
                                           MarginCase{"pick list", kKind, true}),
                         namedBy(&MarginCase::name));

TEST_F(EditorFixture, TheLookupEditorsF2PostsTheLookupWithTheAppendCallback)
{
    int lookups = 0;
    int appended = 0;
    // The lookup passes only the text to its callback; the grid adds the column and row of the
    // cell the lookup was started from.
    grid.OnAppendRecord = [&](TDataGrid &, int col, int row, const std::string &text) {
        ++appended;
        EXPECT_EQ(col, kAccount);
        EXPECT_EQ(row, 2);
        EXPECT_EQ(text, "4711");
    };
    // The callback parameter is generic, so its type need not be named here. The handler calls it
    // at once, which makes one lookup lead to one appended record.
    grid.OnExternalDBGridEditor = [&](const std::string &text,
                                      const std::string &field,
                                      int col,
                                      int row,
                                      QPoint,
                                      const auto &append) {
        ++lookups;
        EXPECT_EQ(text, "47");
        EXPECT_EQ(field, "KONTO");
        EXPECT_EQ(col, kAccount);
        EXPECT_EQ(row, 2);
        append("4711");
    };
    grid.SetCellText(kAccount, 2, "47");
    goTo(kAccount, 2);
    ASSERT_NE(qobject_cast<TI_InplaceGridEdit *>(grid.ActiveEditor()), nullptr);
    testsupport::keyClick(Qt::Key_F2);
    // The key press has returned by now and the handler has not run yet; it runs from the event
    // queue in the next line.
    EXPECT_EQ(lookups, 0) << "the lookup is posted";
    QApplication::processEvents();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(appended, 1);
    // The flag is set while the lookup editor is open, so the refusal has to work without entering
    // the cell again.
    grid.SetGridReadOnly(true);
    testsupport::keyClick(Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(lookups, 1) << "a read-only grid offers no lookup";
}

TEST_F(EditorFixture, ANumberShowsWithTheColumnsMaskAndZeroEmptyWhenAllowed)
{
    grid.SetCellText(kAmount, 1, "1234,5");
    grid.SetCellText(kAmount, 2, "0");
    goTo(kAmount, 1);
    auto *number = qobject_cast<TI_InplaceFloatEdit *>(grid.ActiveEditor());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Text(), "1.234,50");
    // Passing through leaves the stored number as it was.
    testsupport::keyClick(Qt::Key_Down);
    EXPECT_EQ(grid.GetCellText(kAmount, 1), "1234,5");
    // The same editor object serves the other rows of this column, so the flag set here still
    // applies when row 2 is entered.
    number->CanEmpty = true;
    goTo(kAmount, 2);
    EXPECT_EQ(number->Text(), "");
    number->CanEmpty = false;
    // Row 2 is left and entered again so that the editor loads its zero with the changed flag, now
    // as "0,00".
    goTo(kAmount, 1);
    goTo(kAmount, 2);
    EXPECT_EQ(number->Text(), "0,00");
}

TEST_F(EditorFixture, AThousandsMaskedCellStoresTheNumberNotTheMaskedText)
{
    grid.Columns().GetColumn(kAmount).SetDisplayMask("#,##0.00");
    grid.SetCellText(kAmount, 1, "1234,56");
    goTo(kAmount, 1);
    auto *number = qobject_cast<TI_InplaceFloatEdit *>(grid.ActiveEditor());
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(number->Text(), "1.234,56");
    // Ctrl+End puts the caret at the end without a selection, so Backspace takes one character and
    // not the whole text.
    testsupport::keyClick(Qt::Key_End, Qt::ControlModifier);
    testsupport::keyClick(Qt::Key_Backspace);
    EXPECT_EQ(number->Text(), "1.234,5");
    // The grouping point stays in the editor: "1.234,5" is stored as "1234,5". The display text
    // below is built from that number and gets its second decimal back.
    EXPECT_EQ(grid.GetCellText(kAmount, 1), "1234,5");
    testsupport::keyClick(Qt::Key_Down);
    EXPECT_EQ(grid.CurrentRow(), 2);
    EXPECT_EQ(grid.GetCellText(kAmount, 1), "1234,5");
    EXPECT_EQ(grid.DisplayText(kAmount, 1), "1.234,50");
    goTo(kAmount, 1);
    EXPECT_EQ(number->Text(), "1.234,50");
    // a text the mask's grouping no longer reads keeps the last number the cell had
    testsupport::keyClick(Qt::Key_End, Qt::ControlModifier);
    // The text shrinks from "1.234,50" to "1.234,5", "1.234,", "1.234" and "1.23". The last one
    // has a group of two digits and reads as no number, so the 1234 from the step before remains
    // in the cell.
    for (int i = 0; i < 4; ++i)
        testsupport::keyClick(Qt::Key_Backspace);
    EXPECT_EQ(number->Text(), "1.23");
    EXPECT_EQ(grid.GetCellText(kAmount, 1), "1234");
}

TEST_F(EditorFixture, EnterWithTheCalculatorOpenStoresTheCalculatedAmount)
{
    // the number column as a typed grid sets it up by default: currency, no mask
    grid.Columns().GetColumn(kAmount).SetNumericKind(deCurrency);
    grid.Columns().GetColumn(kAmount).setEditMask("");
    goTo(kAmount, 1);
    auto *number = qobject_cast<TI_InplaceFloatEdit *>(grid.ActiveEditor());
    ASSERT_NE(number, nullptr);
    testsupport::keyClick(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(number->IsPopupShown());
    // The calculator works from left to right without precedence: 12+3 is 15, times 2 is 30.
    // Multiplying first would give 18.
    type("12+3*2");
    testsupport::keyClick(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(number->IsPopupShown());
    EXPECT_EQ(grid.GetCellText(kAmount, 1), "30,00");
    // The Enter that closes the calculator also moves the grid on, as in a pick list.
    EXPECT_EQ(grid.CurrentCol(), kKind);
}

struct KeptWholeCase
{
    std::string name;
    TEditDataType_ kind;
    std::string mask;
    std::string stored;
    std::string shown;
};

class EditorKeepsNumbersWhole : public EditorFixture,
                                public ::testing::WithParamInterface<KeptWholeCase>
{
};

// The editor's length limit is for typing: a stored number longer than it is shown whole,
// passing through the cell keeps it, and so does the calculator with "+0".
TEST_P(EditorKeepsNumbersWhole, ThroughTheCellAndTheCalculator)
{
    const KeptWholeCase &c = GetParam();
    grid.Columns().GetColumn(kAmount).SetNumericKind(c.kind);
    grid.Columns().GetColumn(kAmount).setEditMask(c.mask);
    grid.SetCellText(kAmount, 1, c.stored);
    goTo(kAmount, 1);
    auto *number = qobject_cast<TI_InplaceFloatEdit *>(grid.ActiveEditor());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Text(), c.shown);
    // Nothing was typed, so leaving the cell must not write the shown text back. In the masked
    // case that would store the grouping points.
    testsupport::keyClick(Qt::Key_Down);
    ASSERT_EQ(grid.CurrentRow(), 2);
    EXPECT_EQ(grid.GetCellText(kAmount, 1), c.stored);
    goTo(kAmount, 1);
    EXPECT_EQ(number->Text(), c.shown);
    testsupport::keyClick(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(number->IsPopupShown());
    // The calculator starts from the cell's number, so adding zero sends it through the
    // calculation unchanged. A number cut to the typing limit would come out different.
    type("+0");
    testsupport::keyClick(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(number->IsPopupShown());
    // The values are compared and not the texts, because a calculated result may be written in
    // another form than the stored one.
    EXPECT_EQ(platform::TryStrToFloat(grid.GetCellText(kAmount, 1)),
              platform::TryStrToFloat(c.stored));
    goTo(kAmount, 1);
    EXPECT_EQ(number->Text(), c.shown);
    // typing is still held to the limit (9, or 4 for an integer)
    number->selectAll();
    type("1234567890");
    EXPECT_EQ(number->Text(), c.kind == deInteger ? "1234" : "123456789");
}

// Each shown text is longer than its limit: 10 characters for the first two and 12 for the masked
// one against 9, and 5 digits against 4 for the integer.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    EditorKeepsNumbersWhole,
    ::testing::Values(
        KeptWholeCase{"amount", deCurrency, "", "1234567,89", "1234567,89"},
        KeptWholeCase{"negative", deCurrency, "", "-100000,00", "-100000,00"},
        KeptWholeCase{"integer", deInteger, "", "12345", "12345"},
        KeptWholeCase{"grouped by the mask", deFloat, "#,##0.00", "1234567,89", "1.234.567,89"}),
    namedBy(&KeptWholeCase::name));

struct MarkCase
{
    std::string name;
    std::string mark;
    bool readOnly;
};

class EditorReadOnlyByMark : public EditorFixture, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(EditorReadOnlyByMark, InAReadOnlyColumn)
{
    // The mark stands in column 0 of the row and is set before the cell is entered, since it
    // decides how the editor opens.
    grid.SetCellText(0, 3, GetParam().mark);
    goTo(kFixed, 3);
    QLineEdit *edit = lineEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->isReadOnly(), GetParam().readOnly);
    EXPECT_EQ(edit->toolTip().isEmpty(), GetParam().readOnly) << "the hint shows when editable";
}

// Marks "a" and "-" lift the column's read-only setting for their row, while "t" and an empty mark
// leave it in force.
INSTANTIATE_TEST_SUITE_P(Cases,
                         EditorReadOnlyByMark,
                         ::testing::Values(MarkCase{"Unmarked", "", true},
                                           MarkCase{"MarkedA", "a", false},
                                           MarkCase{"MarkedMinus", "-", false},
                                           MarkCase{"MarkedT", "t", true}),
                         namedBy(&MarkCase::name));

TEST_F(EditorFixture, TheGridsReadOnlyFlagMakesEveryCellEditorReadOnly)
{
    // The mark that opens a read-only column for its row does not help against the flag of the
    // whole grid.
    grid.SetCellText(0, 1, "a");
    grid.SetGridReadOnly(true);
    goTo(kName, 1);
    ASSERT_NE(lineEditor(), nullptr);
    EXPECT_TRUE(lineEditor()->isReadOnly());
}

// ---- the typed grid's keys over editable columns and its row operations

TEST_F(EditorFixture, EnterAndRightSkipReadOnlyAndNarrowColumns)
{
    grid.Columns().GetColumn(kCity).SetReadOnly(true);
    // At 15 pixels the column counts as too narrow to stop in. With the city column read-only as
    // well, a move from column 1 passes 2 and 3 and ends in 4.
    grid.setColWidths(kAmount, 15);
    goTo(kName, 1);
    testsupport::keyClick(Qt::Key_Return);
    EXPECT_EQ(grid.CurrentCol(), kKind);
    goTo(kName, 1);
    // Right leaves the cell only from the end of the text, so the caret is put there first.
    lineEditor()->setCursorPosition(lineEditor()->text().size());
    testsupport::keyClick(Qt::Key_Right);
    EXPECT_EQ(grid.CurrentCol(), kKind);
    // A row marked editable stops at the read-only column again.
    grid.SetCellText(0, 2, "a");
    goTo(kName, 2);
    testsupport::keyClick(Qt::Key_Return);
    EXPECT_EQ(grid.CurrentCol(), kCity);
}

TEST_F(EditorFixture, RowOperationsByKey)
{
    grid.setDataGridOptions(dgoAppendRow | dgoInsertRow | dgoDeleteRow);
    int before = 0;
    int after = 0;
    int deletes = 0;
    grid.BeforeInsert = [&](TDataGrid &) { ++before; };
    grid.AfterInsert = [&](TDataGrid &) { ++after; };
    grid.BeforeDelete = [&](TDataGrid &) { ++deletes; };
    grid.SetCellText(kName, 5, "letzte");
    // The start is the last column of the last row, where Enter has no next cell to go to. The
    // count of rows goes from 6 to 7 and the new row 6 becomes the current one.
    goTo(kFixed, 5);
    testsupport::keyClick(Qt::Key_Return);
    EXPECT_EQ(grid.RowCount(), 7) << "Enter in the last column of the last row appends";
    EXPECT_EQ(grid.CurrentRow(), 6);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    goTo(kName, 5);
    // The new row goes in at the current position: row 5 is now empty and its old text has moved
    // down to row 6.
    testsupport::keyClick(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(grid.RowCount(), 8);
    EXPECT_EQ(grid.GetCellText(kName, 5), "");
    EXPECT_EQ(grid.GetCellText(kName, 6), "letzte");
    goTo(kName, 6);
    testsupport::keyClick(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(deletes, 1);
    // The only data row is emptied, not removed.
    grid.setRowCount(2);
    grid.SetCellText(kName, 1, "einzige");
    goTo(kName, 1);
    testsupport::keyClick(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.GetCellText(kName, 1), "");
}

// ---- the second line

class SecondLineFixture : public EditorFixture
{
protected:
    // The base setup has to come first, since it builds and shows the grid. The second line is
    // switched on before row 2 is entered, and the tests start from that cell.
    void SetUp() override
    {
        EditorFixture::SetUp();
        grid.setUseSecondLine(true);
        goTo(kName, 2);
    }
    // Null while a cell's one-line editor is active, so it also tells which of the two lines is
    // being edited.
    TI_InplaceSecondEdit *memo() const
    {
        return qobject_cast<TI_InplaceSecondEdit *>(grid.ActiveEditor());
    }
};

TEST_F(SecondLineFixture, F8EntersTheSecondLineAndGrowsOnlyALowRow)
{
    const int low = grid.RowHeights(2);
    testsupport::keyClick(Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_NE(memo(), nullptr);
    EXPECT_TRUE(grid.SecondLineWanted());
    EXPECT_GT(grid.RowHeights(2), low);
    EXPECT_EQ(QApplication::focusWidget(), memo());
    // The memo lies on the second line, below the cells' line.
    const platform::Rect cell = grid.CellRect(kName, 2);
    EXPECT_GE(memo()->y(), cell.Top + grid.DefaultRowHeight());

    // The memo is left before the next row is tried, so that F8 there starts from a cell editor
    // again.
    testsupport::keyClick(Qt::Key_Escape);
    // At 200 pixels the row already has room for a second line, so F8 must leave its height alone.
    grid.setRowHeights(3, 200);
    goTo(kName, 3);
    testsupport::keyClick(Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_NE(memo(), nullptr);
    EXPECT_EQ(grid.RowHeights(3), 200);
}

TEST_F(SecondLineFixture, F4DoesNothingOnAReadOnlyGridWhileF8StillOpensTheMemo)
{
    grid.SetGridReadOnly(true);
    // The two keys differ on a read-only grid: F4 does not enter the second line, F8 does, with a
    // memo that can be read but not changed.
    goTo(kName, 2);
    testsupport::keyClick(Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_FALSE(grid.SecondLineWanted());
    testsupport::keyClick(Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_NE(memo(), nullptr);
    EXPECT_TRUE(memo()->isReadOnly());
}

TEST_F(SecondLineFixture, TypingWritesTheLongTextAndEscLeavesKeepingTheHeight)
{
    testsupport::keyClick(Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_NE(memo(), nullptr);
    type("Lang");
    // Column -2 addresses the long text of a row, not a cell of the grid.
    EXPECT_EQ(grid.GetCellText(-2, 2), "Lang");
    // Taken after F8 has made the row taller; Esc must not shrink it again.
    const int height = grid.RowHeights(2);
    testsupport::keyClick(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(grid.SecondLineWanted());
    EXPECT_EQ(grid.RowHeights(2), height);
    EXPECT_EQ(grid.CurrentCol(), kName);
    EXPECT_NE(qobject_cast<QLineEdit *>(grid.ActiveEditor()), nullptr);
    EXPECT_EQ(grid.GetCellText(-2, 2), "Lang");
}

TEST_F(SecondLineFixture, AnEmptiedMemoLeavesTheSecondLine)
{
    testsupport::keyClick(Qt::Key_F8);
    QApplication::processEvents();
    type("x");
    ASSERT_TRUE(grid.SecondLineWanted());
    // Emptying the memo by a key closes it, whereas F8 on a row without long text opens an empty
    // memo that stays. The "x" typed before is what makes the difference.
    testsupport::keyClick(Qt::Key_Backspace, Qt::NoModifier, "\b");
    QApplication::processEvents();
    EXPECT_FALSE(grid.SecondLineWanted());
    EXPECT_EQ(grid.GetCellText(-2, 2), "");
}

// Dark pixels in the memo's picture: the hint's letters.
int darkPixels(QWidget *w)
{
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() - 20; ++x)
            if (qGray(image.pixel(x, y)) < 200)
                ++count;
    return count;
}

TEST_F(SecondLineFixture, AnEmptyEditableMemoShowsTheHintAndAReadOnlyOneDoesNot)
{
    testsupport::keyClick(Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_NE(memo(), nullptr);
    // The memo is widened so that the hint has room to be painted whatever the column's width is.
    memo()->resize(400, memo()->height());
    EXPECT_GT(darkPixels(memo()->viewport()), 20);
    // With the hint gone not one dark pixel may remain, which also shows that the count above came
    // from the letters and not from a frame or the background.
    memo()->setReadOnly(true);
    EXPECT_EQ(darkPixels(memo()->viewport()), 0);
}

// The long-text hooks are doubles here: no part of the program assigns them.
class DocumentData final : public TCustomL2Data
{
public:
    bool HasData() override { return true; }
};

// Paints nothing; its width of 12 pixels sets the area that reacts to the pointer and is the width
// the preview is given.
class MarkDouble final : public TLongTextMarker
{
public:
    int Width() const override { return 12; }
    void Paint(platform::Canvas &, int, int, int, int) override {}
};

TEST_F(SecondLineFixture, F4OpensTheLongTextEditorWithTheGridsArguments)
{
    int constructed = 0;
    int context = 0;
    grid.LongTextEditorContext = &context;
    // The context comes back as the pointer that was set, and the text is the grid's own object
    // for the row and not a copy, which is why addresses are compared.
    grid.LongTextEditorClass =
        [&](void *ctx, T_StringGrid &g, int row, TLongTextObject2 &text, bool readOnly, int flags) {
            ++constructed;
            EXPECT_EQ(ctx, &context);
            EXPECT_EQ(&g, &grid);
            EXPECT_EQ(row, 2);
            EXPECT_EQ(&text, &grid.GetLongTextObject(2));
            EXPECT_FALSE(readOnly);
            EXPECT_EQ(flags, 0);
        };
    testsupport::keyClick(Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(constructed, 1);
    // F4 on the cell has done two things: called the editor hook and entered the second line. The
    // next F4 therefore goes to the memo.
    EXPECT_TRUE(grid.SecondLineWanted());
    // F4 in the memo opens it again; a read-only memo does not.
    testsupport::keyClick(Qt::Key_F4);
    EXPECT_EQ(constructed, 2);
    ASSERT_NE(memo(), nullptr);
    // Only the memo is made read-only here, not the grid, so the memo has to check its own state
    // before it calls the hook.
    memo()->setReadOnly(true);
    testsupport::keyClick(Qt::Key_F4);
    EXPECT_EQ(constructed, 2);
}

// The pointer moved over the grid with no button held.
void hover(QWidget *viewport, QPoint pt)
{
    QMouseEvent e(QEvent::MouseMove,
                  QPointF(pt),
                  QPointF(viewport->mapToGlobal(pt)),
                  Qt::NoButton,
                  Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

TEST_F(SecondLineFixture, HoveringOverTheMarkOfARowWithADocumentShowsThePreviewOnce)
{
    // The local name hides the helper above, so the call inside needs the leading colons; without
    // them it would name the lambda itself.
    auto hover = [this](QPoint pt) { ::hover(grid.viewport(), pt); };
    grid.LongTextMarker = std::make_unique<MarkDouble>();
    grid.L2DataClass = [] { return std::make_unique<DocumentData>(); };
    int previews = 0;
    // Declared before the preview handler, which captures it and ends the wait from inside the
    // preview.
    QEventLoop wait;
    grid.LongTextPreviewClass = [&](T_StringGrid &, const QRect &screen, TLongTextObject2 &text) {
        ++previews;
        wait.quit();
        EXPECT_EQ(&text, &grid.GetLongTextObject(4));
        EXPECT_EQ(screen.width(), 12);
    };
    grid.setRowHeights(4, 60);
    grid.SetCellText(-2, 4, "Text");
    // The height is set again after the text is stored, so the rectangle taken below belongs to a
    // row 60 pixels high.
    grid.setRowHeights(4, 60);
    const QRect second = grid.SecondLineRect(4, false);
    ASSERT_FALSE(second.isEmpty());
    // Beside the mark nothing is armed.
    hover(second.center());
    EXPECT_EQ(grid.HoverRow(), -1);
    // Three pixels in from the corner lies within the 12-pixel mark, while the centre tried before
    // lies beside it. A hover row of -1 means that no row is armed.
    hover(second.topLeft() + QPoint(3, 3));
    ASSERT_EQ(grid.HoverRow(), 4);
    EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The hover time passes; the guard only ends a wait that would hang.
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    // The loop ends with the preview or with the guard. If the guard ends it, the count is still 0
    // and the next check fails instead of the test hanging.
    wait.exec();
    EXPECT_EQ(previews, 1);
    // Runs whatever is still queued, so that a second preview for the same hover would be counted.
    QApplication::processEvents();
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(grid.InHover());
}

} // namespace
