/*
 * Checks the symbol picker from its character list to the painted grid. The list is first laid out
 * as cells without a dialog, then real dialogs are opened on settings kept in a temporary
 * directory, so a stored value has to be written before its dialog is shown. From there the tests
 * cover cell and form size, the ways to confirm or cancel, the painting of the current cell and
 * the accessible names. Cells are addressed column first by the layout and CellText, but row first
 * by the Qt table.
 */
#include "ui/SymbolDlg.h"
#include "core/UserMode.h"
#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace widgets;

namespace {

struct LayoutCase
{
    const char *name;
    std::string chars;
    int cols, rows;
    std::vector<SymbolLayout::Cell> cells; // the ones checked
    // The total is checked apart from the sampled cells, so a surplus or lost cell is noticed even
    // when it is not listed above.
    std::size_t cellCount;
};

class SymbolLayoutTable : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(SymbolLayoutTable, CellsAndShape)
{
    const LayoutCase &c = GetParam();
    const SymbolLayout layout = LayoutSymbols(c.chars);
    EXPECT_EQ(layout.colCount, c.cols);
    EXPECT_EQ(layout.rowCount, c.rows);
    EXPECT_EQ(layout.cells.size(), c.cellCount);
    for (const SymbolLayout::Cell &want : c.cells) {
        // Cells are looked up by position, so the order in which the layout stores them does not
        // matter.
        const auto found = std::find_if(layout.cells.begin(), layout.cells.end(), [&](auto &cell) {
            return cell.col == want.col && cell.row == want.row;
        });
        ASSERT_NE(found, layout.cells.end()) << want.col << "," << want.row;
        EXPECT_EQ(found->text, want.text);
    }
}

// Cells fill row by row: in four columns the tenth byte, index 9, lands at column 9 % 4 = 1, row 9
// / 4 = 2. A bracketed group takes one cell without its brackets. The grid may have more places
// than cells, as with the built-in list, which puts 62 cells into 9 * 7 = 63 places.
INSTANTIATE_TEST_SUITE_P(
    Lists,
    SymbolLayoutTable,
    testing::Values(
        LayoutCase{
            "ten bytes give four by three", "0123456789", 4, 3, {{1, 2, "9"}, {0, 1, "4"}}, 10},
        LayoutCase{"two groups give three columns and two cells",
                   "(a)(b)",
                   3,
                   1,
                   {{0, 0, "a"}, {1, 0, "b"}},
                   2},
        LayoutCase{"unclosed group takes the rest", "x(m\xB2yz", 3, 1, {{1, 0, "m\xB2yz"}}, 2},
        LayoutCase{"built-in list",
                   DefaultSymbolChars(),
                   9,
                   7,
                   {{0, 0, "\x84"}, {7, 5, "m\xB2"}, {8, 5, "m\xB3"}, {7, 6, "\xD8"}},
                   62}),
    testsupport::namedBy(&LayoutCase::name));

TEST(SymbolDlg, BuiltInListIsSixtyEightBytes)
{
    // Bytes outnumber the 62 cells by six: (m\xB2) and (m\xB3) take four bytes each but fill one
    // cell each.
    EXPECT_EQ(DefaultSymbolChars().size(), 68u);
}

// A dialog on its own user-mode file.
struct SymbolFixture
{
    // The directory has to be declared first: the scope below takes its path, and reverse
    // destruction ends the scope before the directory goes away.
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
};

struct SizeCase
{
    const char *name;
    // Without a value the key is left unwritten, which tests the default.
    std::optional<int> stored;
    int cell;
};

class SymbolCellSize : public testing::TestWithParam<SizeCase>
{
};

// Only the cell size is clamped; the key keeps the raw number. With 10 stored the cells become 20
// while the key still reads "10", and a missing key reads "30" afterwards.
TEST_P(SymbolCellSize, ClampedAndWrittenBack)
{
    SymbolFixture f;
    const SizeCase &c = GetParam();
    if (c.stored)
        core::UserModeWriteInteger(SymbolGridXYKey, *c.stored);
    TSymbolDlg dialog;
    dialog.FormShow();
    EXPECT_EQ(dialog.Grid->horizontalHeader()->defaultSectionSize(), c.cell);
    EXPECT_EQ(dialog.Grid->verticalHeader()->defaultSectionSize(), c.cell);
    // Both keys exist afterwards.
    EXPECT_EQ(core::UserModeReadString(SymbolGridXYKey, "?"),
              std::to_string(c.stored.value_or(30)));
    // The test never writes this key, so showing the form has to store the built-in list itself.
    EXPECT_EQ(core::UserModeReadString(SymbolCharsKey, "?"), DefaultSymbolChars());
}

// The limits are 20 and 50, with one case below, one above and one between them.
INSTANTIATE_TEST_SUITE_P(Keys,
                         SymbolCellSize,
                         testing::Values(SizeCase{"ten gives twenty", 10, 20},
                                         SizeCase{"eighty gives fifty", 80, 50},
                                         SizeCase{"inside the range stays", 42, 42},
                                         SizeCase{"missing gives thirty", std::nullopt, 30}),
                         testsupport::namedBy(&SizeCase::name));

TEST(SymbolDlg, BuiltInListFormSizeFollowsTheFormula)
{
    SymbolFixture f;
    TSymbolDlg dialog;
    dialog.FormShow();
    EXPECT_EQ(dialog.Grid->columnCount(), 9);
    EXPECT_EQ(dialog.Grid->rowCount(), 7);
    // Each cell counts one pixel more than its size, and one extra column and row are added: (30 +
    // 1) * (9 + 1) + 10 = 320 wide, (30 + 1) * (7 + 1) + 56 = 304 high.
    EXPECT_EQ(dialog.width(), 31 * 10 + 10);
    EXPECT_EQ(dialog.height(), 31 * 8 + 41 + 15);
    EXPECT_EQ(dialog.CellText(7, 5), "m\xB2");
    // The same cell as above with the arguments swapped, since item takes the row first. The table
    // holds Unicode while CellText returns the single-byte text.
    EXPECT_EQ(dialog.Grid->item(5, 7)->text(), QStringLiteral("m\u00B2"));
}

TEST(SymbolDlg, EmptyStoredListGivesTheBuiltInOneAndSmallFormKeepsItsMinimum)
{
    SymbolFixture f;
    // An empty value counts like a missing one; otherwise the grid would have no symbols to offer.
    core::UserModeWriteString(SymbolCharsKey, "");
    {
        TSymbolDlg dialog;
        dialog.FormShow();
        EXPECT_EQ(dialog.Grid->columnCount(), 9);
    }
    core::UserModeWriteString(SymbolCharsKey, "0123456789");
    core::UserModeWriteInteger(SymbolGridXYKey, 50);
    TSymbolDlg dialog;
    dialog.FormShow();
    // Ten symbols give four columns and three rows, so with cells of 50 the form is 51 * 5 + 10 =
    // 265 wide and 51 * 4 + 56 = 260 high.
    EXPECT_EQ(dialog.width(), 51 * 5 + 10);
    EXPECT_EQ(dialog.height(), 51 * 4 + 41 + 15);
    core::UserModeWriteInteger(SymbolGridXYKey, 20);
    TSymbolDlg small;
    small.FormShow();
    // 21 * 5 + 10 is below the form's smallest width of 180.
    EXPECT_EQ(small.width(), 180);
}

struct KeyCase
{
    const char *name;
    std::function<void(TSymbolDlg &)> act;
    int result;
    // True when OnSymbol has to fire, and then exactly once; cancelling must not call it.
    bool symbol;
};

class SymbolKeys : public testing::TestWithParam<KeyCase>
{
};

TEST_P(SymbolKeys, Confirm)
{
    SymbolFixture f;
    const KeyCase &c = GetParam();
    TSymbolDlg dialog;
    std::vector<std::string> chosen;
    dialog.OnSymbol = [&](const std::string &text) { chosen.push_back(text); };
    // The key cases name no target widget, so the dialog must be active and the grid focused
    // before they act.
    ASSERT_TRUE(testsupport::showActive(&dialog));
    dialog.Grid->setFocus();
    // Row 1, column 2, which is CellText(2, 1) below.
    dialog.Grid->setCurrentCell(1, 2);
    c.act(dialog);
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_FALSE(dialog.isVisible());
    if (c.symbol) {
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0], dialog.CellText(2, 1));
        EXPECT_EQ(chosen[0], "\x94");
    } else {
        EXPECT_TRUE(chosen.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Input,
    SymbolKeys,
    testing::Values(
        KeyCase{"escape gives nothing",
                [](TSymbolDlg &) { testsupport::keyClick(Qt::Key_Escape); },
                mrCancel,
                false},
        KeyCase{"f3 confirms", [](TSymbolDlg &) { testsupport::keyClick(Qt::Key_F3); }, mrOk, true},
        KeyCase{"enter confirms",
                [](TSymbolDlg &) { testsupport::keyClick(Qt::Key_Return); },
                mrOk,
                true},
        KeyCase{"double click confirms",
                [](TSymbolDlg &d) {
                    const QRect cell = d.Grid->visualRect(d.Grid->model()->index(1, 2));
                    QWidget *view = d.Grid->viewport();
                    testsupport::mouseClick(view, cell.center());
                    // Qt reports a real double click as press, release, double click, release. The
                    // item view expects the earlier press on the same cell, so the plain click has
                    // to come first.
                    testsupport::mouseEvent(view, QEvent::MouseButtonDblClick, cell.center());
                    testsupport::mouseEvent(view, QEvent::MouseButtonRelease, cell.center());
                },
                mrOk,
                true},
        KeyCase{"fertig confirms", [](TSymbolDlg &d) { d.fok->Click(); }, mrOk, true},
        KeyCase{"abbruch cancels", [](TSymbolDlg &d) { d.FCancel->Click(); }, mrCancel, false}),
    testsupport::namedBy(&KeyCase::name));

// The dark pixels' horizontal extent inside a cell.
int inkWidth(const QImage &image, const QRect &cell)
{
    // The bounds start crossed so that the first dark pixel sets both. Without one the result is
    // not positive: a cell from 0 to 30 gives -1 - 30 + 1 = -30.
    int left = cell.right();
    int right = cell.left() - 1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Both ends are inclusive, so ink from 3 to 7 is 5 wide.
    return right - left + 1;
}

QImage gridImage(TSymbolDlg &dialog)
{
    testsupport::showActive(&dialog);
    // Grabbing the viewport rather than the whole grid keeps pixel positions in the coordinates
    // that visualRect returns.
    return dialog.Grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SymbolDlg, SelectedCellIsOrangeBlueAndLaterCellsKeepTheGridFont)
{
    SymbolFixture f;
    // A group too wide for its cell, then single letters.
    core::UserModeWriteString(SymbolCharsKey, "(WWWWWW)WW");
    TSymbolDlg shrunk;
    const QImage afterGroup = gridImage(shrunk);
    const QRect group = shrunk.Grid->visualRect(shrunk.Grid->model()->index(0, 0));
    const QRect letter = shrunk.Grid->visualRect(shrunk.Grid->model()->index(0, 1));

    // The current cell is filled with $FF8000 (blue 255, green 128, red 0) in white text.
    EXPECT_EQ(QColor(afterGroup.pixel(group.left() + 1, group.top() + 1)), QColor(0, 128, 255));
    // The neighbouring cell stays white, so the fill is limited to the current cell.
    EXPECT_EQ(QColor(afterGroup.pixel(letter.left() + 1, letter.top() + 1)), QColor(Qt::white));
    EXPECT_LE(inkWidth(afterGroup, group.adjusted(0, 0, 0, 0)), group.width());

    // Here the second W sits in the same column as the letter measured above, but follows an
    // ordinary cell instead of the wide group.
    core::UserModeWriteString(SymbolCharsKey, "WW");
    TSymbolDlg plain;
    const QImage alone = gridImage(plain);
    const QRect reference = plain.Grid->visualRect(plain.Grid->model()->index(0, 1));
    const int full = inkWidth(alone, reference);
    // Guards the comparison below, which two blank cells would also pass.
    ASSERT_GT(full, 5);
    // Equal widths show that a font made smaller for the group does not carry over to the next
    // cell.
    EXPECT_EQ(inkWidth(afterGroup, letter), full);
}

} // namespace

namespace {

TEST(SymbolDlg, EveryControlTheUserOperatesHasAName)
{
    SymbolFixture f;
    TSymbolDlg dialog;
    ASSERT_TRUE(testsupport::showActive(&dialog));
    int checked = 0;
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        // Hidden widgets and those that never take focus are skipped, as the user cannot operate
        // them by keyboard.
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&dialog))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a) << w->objectName().toStdString();
        // Trimming makes a name of blanks count as missing.
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
        ++checked;
    }
    // The grid and the two buttons.
    EXPECT_GE(checked, 3);
    // The grid has the keyboard focus when the form opens.
    EXPECT_EQ(QApplication::focusWidget(), dialog.Grid);
}

} // namespace
