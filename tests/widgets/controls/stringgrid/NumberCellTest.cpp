// A typed grid's number cell on a form, entered and left with the mouse and keys: what the
// cell stores changes only when the user changes the number.
#include "controls/stringgrid/InplaceEditors.h"
#include "controls/stringgrid/TDataGrid.h"
#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace widgets;

namespace {

constexpr int kNumber = 1;

struct StoredNumberCase
{
    std::string name;
    TEditDataType_ kind;
    std::string mask;   // the column's edit mask, also the display format of a float or amount
    std::string stored; // the cell's text as the program set it
    std::string shown;  // in the editor
};

enum class Leaving { ClickOnAnotherCell, ClickOutsideTheGrid, DownKey };

// A grid with one number column above a line edit, shown and active.
class NumberCellForm
{
public:
    NumberCellForm()
        : grid(new TDataGrid(&form))
        , other(new QLineEdit(&form))
    {
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setColCount(3);
        grid->setRowCount(4);
        grid->setDefaultColWidth(120);
        grid->Columns().GetColumn(kNumber).setFormat(cfNumber);
        form.resize(420, 200);
    }
    QPoint cellCentre(int col, int row) const
    {
        const platform::Rect cell = grid->CellRect(col, row);
        return {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    }
    void clickCell(int col, int row)
    {
        testsupport::mouseClick(grid->viewport(), cellCentre(col, row));
        QApplication::processEvents();
    }
    // A click on the line edit: the focus goes there first, as the application gives it to a
    // control that takes the focus by a click.
    void clickOther()
    {
        other->setFocus(Qt::MouseFocusReason);
        testsupport::mouseClick(other, QPoint(5, 5));
        QApplication::processEvents();
    }
    TI_InplaceFloatEdit *numberEditor() const
    {
        return qobject_cast<TI_InplaceFloatEdit *>(grid->ActiveEditor());
    }
    // Shows the form with `stored` in a number cell of `kind` and clicks into that cell; the
    // cell's editor, or null when none opened or the form could not be shown.
    TI_InplaceFloatEdit *clickIntoStored(TEditDataType_ kind, const std::string &stored)
    {
        grid->Columns().GetColumn(kNumber).SetNumericKind(kind);
        grid->SetCellText(kNumber, 1, stored);
        if (!testsupport::showActive(&form))
            return nullptr;
        clickCell(kNumber, 1);
        return numberEditor();
    }

    QWidget form;
    TDataGrid *grid;
    QLineEdit *other;
};

class StoredNumberSurvives : public ::testing::TestWithParam<std::tuple<StoredNumberCase, Leaving>>
{
};

// A click into the cell shows the number the stored text stands for (grouped as a paste may
// be); leaving it by a click elsewhere, by the focus going to another control or by Down,
// twice, stores nothing.
TEST_P(StoredNumberSurvives, AClickInAndLeavingTheCell)
{
    const auto &[c, leaving] = GetParam();
    NumberCellForm f;
    DataGrid::TColumn &column = f.grid->Columns().GetColumn(kNumber);
    column.SetNumericKind(c.kind);
    column.SetNumericPrecision(c.kind == deInteger ? 0 : 2);
    column.setEditMask(c.mask);
    f.grid->SetCellText(kNumber, 1, c.stored);
    f.grid->SetCellText(kNumber, 2, "7");
    ASSERT_TRUE(testsupport::showActive(&f.form));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        f.clickCell(kNumber, 1);
        TI_InplaceFloatEdit *number = f.numberEditor();
        ASSERT_NE(number, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), number);
        EXPECT_EQ(number->Text(), c.shown);
        switch (leaving) {
        case Leaving::ClickOnAnotherCell:
            f.clickCell(kNumber, 2);
            EXPECT_EQ(f.grid->CurrentRow(), 2);
            break;
        case Leaving::ClickOutsideTheGrid:
            f.clickOther();
            EXPECT_EQ(QApplication::focusWidget(), f.other);
            EXPECT_FALSE(f.grid->EditorActive());
            break;
        case Leaving::DownKey:
            testsupport::keyClick(Qt::Key_Down);
            QApplication::processEvents();
            EXPECT_EQ(f.grid->CurrentRow(), 2);
            break;
        }
        EXPECT_EQ(f.grid->GetCellText(kNumber, 1), c.stored);
        EXPECT_EQ(f.grid->GetCellText(kNumber, 2), "7");
    }
}

const StoredNumberCase kStoredNumbers[] = {
    {"grouped million", deCurrency, "", "1.000.000,00", "1000000,00"},
    {"grouped million masked", deCurrency, "#,##0.00", "1.000.000,00", "1.000.000,00"},
    {"grouped amount", deCurrency, "", "1.234,50", "1234,50"},
    {"grouped amount masked", deCurrency, "#,##0.00", "1.234,50", "1.234,50"},
    {"third decimal", deFloat, "", "12,345", "12,35"},
    {"third decimal masked", deFloat, "#,##0.00", "12,345", "12,35"},
    {"integer beyond 32 bits", deInteger, "", "123456789012", "123456789012"},
    {"integer beyond 32 bits masked", deInteger, "#,##0", "123456789012", "123456789012"},
    {"no number", deCurrency, "", "abc", "0,00"},
    {"no number masked", deCurrency, "#,##0.00", "abc", ""},
};

std::string leavingName(Leaving leaving)
{
    switch (leaving) {
    case Leaving::ClickOnAnotherCell:
        return "click on another cell";
    case Leaving::ClickOutsideTheGrid:
        return "click outside the grid";
    case Leaving::DownKey:
        return "down key";
    }
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    StoredNumberSurvives,
    ::testing::Combine(::testing::ValuesIn(kStoredNumbers),
                       ::testing::Values(Leaving::ClickOnAnotherCell,
                                         Leaving::ClickOutsideTheGrid,
                                         Leaving::DownKey)),
    [](const ::testing::TestParamInfo<std::tuple<StoredNumberCase, Leaving>> &info) {
        return testsupport::caseName(std::get<0>(info.param).name + " "
                                     + leavingName(std::get<1>(info.param)));
    });

// What the user types is stored as typed; typed back to what the cell showed, the cell gets
// its own text back.
TEST(NumberCell, TypingStoresTheNumberAndTypingItBackRestoresTheStoredText)
{
    NumberCellForm f;
    TI_InplaceFloatEdit *number = f.clickIntoStored(deCurrency, "1.234,50");
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(number->Text(), "1234,50");
    testsupport::keyClick(Qt::Key_End, Qt::ControlModifier);
    testsupport::keyClick(Qt::Key_Backspace);
    EXPECT_EQ(f.grid->GetCellText(kNumber, 1), "1234,5");
    testsupport::keyClick(Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    EXPECT_EQ(f.grid->GetCellText(kNumber, 1), "1.234,50");
    testsupport::keyClick(Qt::Key_Down);
    EXPECT_EQ(f.grid->GetCellText(kNumber, 1), "1.234,50");
}

// An integer cell refuses a pasted number or a calculator result it could hold only as its
// 32-bit limit; the cell keeps its number.
TEST(NumberCell, AnIntegerCellRefusesANumberBeyond32Bits)
{
    NumberCellForm f;
    TI_InplaceFloatEdit *number = f.clickIntoStored(deInteger, "12");
    ASSERT_NE(number, nullptr);

    QApplication::clipboard()->setText(QStringLiteral("123456789012"));
    number->selectAll();
    testsupport::keyClick(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(number->Text(), "12");
    QApplication::clipboard()->setText(QStringLiteral("2147483647"));
    number->selectAll();
    testsupport::keyClick(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(number->Text(), "2147483647");
    EXPECT_EQ(f.grid->GetCellText(kNumber, 1), "2147483647");

    testsupport::keyClick(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(number->IsPopupShown());
    testsupport::keyClick(Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    testsupport::keyClick(Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    testsupport::keyClick(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(number->IsPopupShown());
    EXPECT_EQ(f.grid->GetCellText(kNumber, 1), "2147483647");
}

} // namespace
