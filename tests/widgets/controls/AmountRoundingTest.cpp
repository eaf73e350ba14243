// One commercial rounding for every amount shown with fixed decimals: half away from zero on
// the decimal value, the same text from the format routines, the float edit, a display-masked
// cell of the typed grid and the grid's number editor, with and without the column's mask.
#include "controls/edits/FloatEdit.h"
#include "controls/stringgrid/InplaceEditors.h"
#include "controls/stringgrid/TDataGrid.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"

#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

using namespace widgets;

namespace {

struct RoundingCase
{
    const char *name;
    // Most decimal fractions have no exact double: 1.005 is stored slightly below the tie, yet the
    // expected text rounds it up as the decimal number it was written as.
    double value;
    int decimals;
    // Written with a decimal comma, so the cases need format settings that use one.
    const char *text;
};

class AmountRounding : public ::testing::TestWithParam<RoundingCase>
{
};

// The text the number editor of a shown typed grid shows for the value, its column formatted
// by `editMask` (none: the editor's own formatting).
std::string numberEditorText(const RoundingCase &c, const std::string &editMask)
{
    TDataGrid grid;
    grid.setColCount(2);
    grid.setRowCount(2);
    grid.resize(300, 100);
    grid.Columns().GetColumn(0).SetFieldName("MARK");
    DataGrid::TColumn &amount = grid.Columns().GetColumn(1);
    amount.SetFieldName("BETRAG");
    amount.setFormat(cfNumber);
    amount.SetNumericKind(deFloat);
    amount.SetNumericPrecision(c.decimals);
    amount.SetNumericDigits(-1);
    // The precision above is set in either case, so with an empty mask it is what tells the editor
    // the number of decimals.
    amount.setEditMask(editMask);
    grid.SetCellText(1, 1, platform::FloatToStr(c.value));
    // Failures come back as a text in brackets, which cannot equal an expected amount, so the
    // caller's comparison fails and shows the reason.
    if (!testsupport::showActive(&grid))
        return "(grid not shown)";
    grid.setFocus();
    grid.GoToCell(0, 1, true, 1);
    QApplication::processEvents();
    // The cast gives null both when no editor is open and when the open one is of another class.
    auto *editor = qobject_cast<TI_InplaceFloatEdit *>(grid.ActiveEditor());
    return editor ? editor->Text() : "(no number editor)";
}

TEST_P(AmountRounding, EveryRoadGivesTheSameText)
{
    const RoundingCase &c = GetParam();
    // Two decimals give "0.00"; none give "0", without a point. The mask has a point even though
    // the expected texts have a comma.
    const std::string mask = c.decimals == 0 ? "0" : "0." + std::string(c.decimals, '0');

    EXPECT_EQ(platform::FormatFloat(mask, c.value), c.text) << "FormatFloat";
    EXPECT_EQ(platform::FloatToStrF(c.value, c.decimals), c.text) << "FloatToStrF";

    TI_FloatEdit written;
    written.DataType().SetPrecision(c.decimals);
    written.SetValue(c.value);
    EXPECT_EQ(written.Text(), c.text) << "the float edit's value writer";
    TI_FloatEdit reformatted;
    reformatted.DataType().SetPrecision(c.decimals);
    // Here the value enters as text, so the edit has to parse and round it itself, whereas
    // SetValue above starts from the double.
    reformatted.SetText(platform::FloatToStr(c.value));
    EXPECT_EQ(reformatted.Text(), c.text) << "the float edit reformatting a text";
    // The currency edit is given no precision of its own, so only cases with the currency's number
    // of decimals can be compared. With two of them, the cases around 2,5 are left out.
    if (c.decimals == platform::formatSettings().currencyDecimals) {
        TI_FloatEdit currency;
        currency.DataType().SetKind(deCurrency);
        currency.SetValue(c.value);
        EXPECT_EQ(currency.Text(), c.text) << "a currency edit";
    }

    // This grid is never shown: the masked text is asked for directly, without a window or an
    // editor.
    TDataGrid grid;
    grid.setColCount(2);
    grid.setRowCount(2);
    grid.Columns().GetColumn(1).setFormat(cfNumber);
    grid.Columns().GetColumn(1).SetDisplayMask(mask);
    grid.SetCellText(1, 1, platform::FloatToStr(c.value));
    EXPECT_EQ(grid.DisplayText(1, 1), c.text) << "a display-masked cell";

    EXPECT_EQ(numberEditorText(c, mask), c.text) << "the number editor with the column's mask";
    EXPECT_EQ(numberEditorText(c, ""), c.text) << "the number editor formatting by itself";
}

// Each case catches a different wrong rounding. 0.125 and 2.5 are exact in binary, so rounding
// half to even would give 0,12 and 2. 1.005 and 2.675 are stored just below the tie, so rounding
// the binary value would give 1,00 and 2,67. The negative cases tell half away from zero from half
// up, which would turn -2.5 into -2. 0.0049 must not be rounded in two steps, first to 0.005 and
// then to 0,01.
INSTANTIATE_TEST_SUITE_P(Cases,
                         AmountRounding,
                         ::testing::Values(RoundingCase{"0,125", 0.125, 2, "0,13"},
                                           RoundingCase{"0,135", 0.135, 2, "0,14"},
                                           RoundingCase{"2,5", 2.5, 0, "3"},
                                           RoundingCase{"minus 2,5", -2.5, 0, "-3"},
                                           RoundingCase{"1,005", 1.005, 2, "1,01"},
                                           RoundingCase{"minus 1,005", -1.005, 2, "-1,01"},
                                           RoundingCase{"2,675", 2.675, 2, "2,68"},
                                           RoundingCase{"0,0049", 0.0049, 2, "0,00"}),
                         testsupport::namedBy(&RoundingCase::name));

} // namespace
