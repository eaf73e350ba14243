// The grids as tables for screen readers: counts, titles, the text of shown and unshown cells,
// the current cell; and the names of edits.
#include "NavGrid.h"
#include "controls/edits/ChoiceEdit.h"
#include "controls/stringgrid/T_StringGrid.h"
#include "platform/text/Cp1252.h"
#include "support/WidgetEvents.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

namespace {

// Null comes back both for a widget without an accessible interface and for one whose interface is
// not a table, so the tests assert on the result before they read from it.
QAccessibleTableInterface *tableOf(QWidget *grid)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
    return iface ? iface->tableInterface() : nullptr;
}

QString cellText(QAccessibleTableInterface *table, int row, int column)
{
    QAccessibleInterface *cell = table->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
}

TEST(GridAccessibility, DataAwareGridIsATableOfAllRecords)
{
    gridtest::NavGrid nav(300, gridtest::kEditOptions);
    nav.grid.setAccessibleName(QStringLiteral("Ergebnis"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&nav.grid);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Ergebnis"));
    QAccessibleTableInterface *table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 300);
    ASSERT_EQ(table->columnCount(), 4);
    // Indexed by table column, so the order must match the columns the fixture adds.
    const char *titles[] = {"Nummer", "Firma", "Betrag", "Ort"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(table->columnDescription(c), QString::fromLatin1(titles[c]));
        QAccessibleInterface *cell = table->cellAt(0, c);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->tableCellInterface(), nullptr);
        const auto headers = cell->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(headers[0]->text(QAccessible::Name), QString::fromLatin1(titles[c]));
    }

    // Shown rows and rows far below the viewport alike, read without moving the data set.
    struct Case
    {
        int row;
        int column;
        const char *text;
        // Drives two checks: a shown cell has a non-empty rectangle and no offscreen state, a cell
        // out of view the reverse.
        bool shown;
    } cases[] = {
        {0, 0, "1001", true},
        {1, 3, "Ort 2", true},
        {150, 1, "Firma 151", false},
        {299, 0, "1300", false},
    };
    // Rows count from 0 while the data counts from 1: row 150 reads "Firma 151", and row 299 reads
    // 1001 + 299 = "1300".
    for (const Case &c : cases) {
        EXPECT_EQ(cellText(table, c.row, c.column), QString::fromLatin1(c.text)) << c.row;
        QAccessibleInterface *cell = table->cellAt(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), c.row);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c.column);
        EXPECT_EQ(!cell->rect().isEmpty(), c.shown) << c.row;
        EXPECT_EQ(cell->state().offscreen, !c.shown) << c.row;
    }
    // Reading row 299 left the data set on its first record, as recNo() counts from 1.
    EXPECT_EQ(nav.table->recNo(), 1);
    // One past the last valid index in each direction: rows end at 299, columns at 3.
    EXPECT_EQ(table->cellAt(300, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 4), nullptr);

    // The children: the titles, then the cells of the rows shown (the last one may be cut).
    ASSERT_EQ(iface->childCount() % 4, 0);
    // The titles fill one row of four children, hence the minus one: with 7 rows shown there are
    // 32 children, and 32 / 4 - 1 = 7.
    const int shownRows = iface->childCount() / 4 - 1;
    EXPECT_GE(shownRows, nav.visible() - 1);
    EXPECT_LE(shownRows, nav.visible());
    EXPECT_FALSE(table->cellAt(shownRows - 1, 0)->rect().isEmpty());
    // Taken as an index, the count of shown rows names the first row below the viewport.
    EXPECT_TRUE(table->cellAt(shownRows, 0)->rect().isEmpty());
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Nummer"));
    // Compares pointers, so the child list and cellAt() have to hand out the same object for one
    // cell.
    EXPECT_EQ(iface->child(4), table->cellAt(0, 0));
    // Four titles, four cells of row 0, then column 2 of row 1 give index 10.
    EXPECT_EQ(iface->indexOfChild(table->cellAt(1, 2)), 4 * 2 + 2);
    // A cell out of view can still be reached through cellAt(), but it is no child of the grid.
    EXPECT_EQ(iface->indexOfChild(table->cellAt(150, 0)), -1);

    // The current record's cell is the selected and focused one, and follows the keys.
    nav.key(Qt::Key_Down);
    nav.key(Qt::Key_Down);
    nav.key(Qt::Key_Right);
    const auto selected = table->selectedCells();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0]->tableCellInterface()->rowIndex(), 2);
    EXPECT_EQ(selected[0]->tableCellInterface()->columnIndex(), 1);
    EXPECT_TRUE(selected[0]->state().focused);
    EXPECT_EQ(iface->focusChild(), selected[0]);
    // Same column as the current cell but another row: the focus belongs to one cell, not to the
    // column.
    EXPECT_FALSE(table->cellAt(0, 1)->state().focused);

    // A scroll far down: other rows are shown, the cells are read anew.
    nav.key(Qt::Key_End, Qt::ControlModifier);
    // Checked before and after the reads below, because fetching the text of row 0 must not pull
    // the data set away from its last record.
    EXPECT_EQ(nav.table->recNo(), 300);
    EXPECT_FALSE(table->cellAt(299, 0)->rect().isEmpty());
    EXPECT_TRUE(table->cellAt(0, 0)->rect().isEmpty());
    EXPECT_EQ(cellText(table, 0, 0), QStringLiteral("1001"));
    EXPECT_EQ(nav.table->recNo(), 300);
}

TEST(GridAccessibility, DataAwareGridWithoutDataIsAnEmptyTable)
{
    // With no records even row 0 is out of range, and there is no current cell to report as
    // selected.
    gridtest::NavGrid nav(0, gridtest::kEditOptions);
    QAccessibleTableInterface *table = tableOf(&nav.grid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->cellAt(0, 0), nullptr);
    EXPECT_EQ(table->selectedCellCount(), 0);
}

TEST(GridAccessibility, StringGridIsATableOfItsNonFixedCells)
{
    // One fixed row and one fixed column are taken off 40 x 4, which leaves 39 x 3. Table indexes
    // are therefore one lower than grid indexes: grid column 2, row 35 is table row 34, column 1.
    // SetCellText() takes the column first, cellAt() the row.
    widgets::T_StringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(40);
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    grid.setDefaultRowHeight(20);
    grid.resize(300, 200);
    grid.SetCellText(1, 0, "Menge");
    grid.SetCellText(2, 0, "Text");
    grid.SetCellText(1, 1, "3");
    // The literal is split because a hex escape takes in every hex digit that follows, and "e" is
    // one. Byte DF is the sharp s in code page 1252; the check below expects the same letter from
    // its UTF-8 bytes.
    grid.SetCellText(2,
                     35,
                     "Stra\xDF"
                     "e");
    ASSERT_TRUE(testsupport::showActive(&grid));
    QAccessibleTableInterface *table = tableOf(&grid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 39);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->columnDescription(0), QStringLiteral("Menge"));
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("Text"));
    EXPECT_EQ(cellText(table, 0, 0), QStringLiteral("3"));
    EXPECT_EQ(cellText(table, 34, 1),
              QString::fromUtf8("Stra\xC3\x9F"
                                "e"));
    EXPECT_TRUE(table->cellAt(34, 1)->rect().isEmpty());
    EXPECT_FALSE(table->cellAt(0, 0)->rect().isEmpty());
}

TEST(GridAccessibility, EditsAreNamedOnTheirOwnWithoutAmpersandsOrTrailingBlanks)
{
    struct Case
    {
        const char *name;
        const char *label;    // a buddy label, or none
        const char *group;    // the group box title the edit sits in
        const char *formName; // what the form set, or none
        const char *expected;
    } cases[] = {
        {"buddy label", "&Name:  ", "Adresse", nullptr, "Name:"},
        {"group box title only",
         nullptr,
         "Ab Nummer oder Datum:  Bis Nummer oder Datum:      ",
         nullptr,
         "Ab Nummer oder Datum: Bis Nummer oder Datum:"},
        {"the form's name wins over the group box",
         nullptr,
         "Ab Nummer oder Datum:  Bis Nummer oder Datum:      ",
         "Bis Nummer oder Datum",
         "Bis Nummer oder Datum"},
        {"the form's name is cleaned too", "Ort", "Adresse", "&Ort  ", "Ort"},
    };
    // The group box is rebuilt for each case and deletes its layout, label and edit when it goes
    // out of scope.
    for (const Case &c : cases) {
        QGroupBox group(QString::fromLatin1(c.group));
        auto *layout = new QVBoxLayout(&group);
        auto *edit = new widgets::TI_ChoiceEdit(&group);
        if (c.label) {
            auto *label = new QLabel(QString::fromLatin1(c.label), &group);
            label->setBuddy(edit);
            layout->addWidget(label);
        }
        layout->addWidget(edit);
        if (c.formName)
            edit->setAccessibleName(QString::fromLatin1(c.formName));
        group.show();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
        ASSERT_NE(iface, nullptr) << c.name;
        // Blanks are cleaned inside the text too: the two blanks after the first "Datum:" become
        // one. In the first case the buddy label wins over the group title "Adresse".
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromLatin1(c.expected)) << c.name;
    }
}

} // namespace
