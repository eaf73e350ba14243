/*
 * Tests the part-list text format and the object that holds such a text. A text has option lines,
 * a backspace, and then one line per part with fields separated by semicolons. The reader and
 * writer functions are checked alone and through SetText and GetText, with special characters,
 * random input and cut-off texts. Other tests spread a total price over the parts, use the list as
 * a source of grid cells, and build it from an order row, where options, currency and tax decide
 * which prices come out.
 */
#include "shipping/PartList.h"

#include "controls/stringgrid/DataGridColumns.h"
#include "controls/stringgrid/TDataGrid.h"
#include "core/CurrencyFormats.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using shipping::TGetDataGridDataPartList;
using shipping::TPartListLine;

// Sets the two fields that spreading works with and leaves the rest empty.
TPartListLine part(const std::string &quantity, const std::string &price)
{
    TPartListLine line;
    line.Fields[shipping::plStueck] = quantity;
    line.Fields[shipping::plEinzelbetrag] = price;
    return line;
}

// The leading backspace stands for an empty options part, so SetText takes everything after it as
// lines.
std::string linesText(const std::vector<TPartListLine> &lines)
{
    return "\x08" + shipping::WritePartListLines(lines);
}

// Quantities and prices are texts with a decimal comma, as in the fields themselves. The expected
// values are compared as text too, so a changed number format fails as well as a wrong amount.
// Both price lists need as many entries as quantities.
struct PriceCase
{
    std::string name;
    std::vector<std::string> quantities;
    std::vector<std::string> prices;
    double total;
    std::vector<std::string> expectedQuantities;
    std::vector<std::string> expectedPrices;
};

class DistributePrice : public ::testing::TestWithParam<PriceCase>
{
};

// Quantities are checked along with prices because spreading may change them when they are all
// zero.
TEST_P(DistributePrice, SpreadsTheTotalOverTheParts)
{
    const PriceCase &c = GetParam();
    std::vector<TPartListLine> lines;
    for (std::size_t i = 0; i < c.quantities.size(); ++i)
        lines.push_back(part(c.quantities[i], c.prices[i]));
    TGetDataGridDataPartList list;
    list.SetText(linesText(lines));
    list.DistributePrice(false, c.total);
    std::vector<std::string> quantities;
    std::vector<std::string> prices;
    for (const TPartListLine &line : list.Lines()) {
        quantities.push_back(line.Fields[shipping::plStueck]);
        prices.push_back(line.Fields[shipping::plEinzelbetrag]);
    }
    EXPECT_EQ(quantities, c.expectedQuantities);
    EXPECT_EQ(prices, c.expectedPrices);
}

// The usual case scales by total / sum: 1 x 10 + 2 x 5 = 20, so 40 doubles each price. With no
// quantities each part counts once, and 30 becomes 15 and 15. Where all prices count as 0, the
// total is divided by the pieces: 9 / (2 + 1) = 3. A total of 0 empties the prices. If the total
// equals the sum, the texts are not touched and "10,00" keeps its form. A third is not rounded to
// cents.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DistributePrice,
    ::testing::Values(
        PriceCase{"doubled total", {"1", "2"}, {"10", "5"}, 40, {"1", "2"}, {"20", "10"}},
        PriceCase{"no quantities no prices", {"0", "0"}, {"0", "0"}, 30, {"1", "1"}, {"15", "15"}},
        PriceCase{"total zero", {"1", "2"}, {"10", "5"}, 0, {"1", "2"}, {"", ""}},
        PriceCase{"total equals sum", {"1", "2"}, {"10,00", "5"}, 20, {"1", "2"}, {"10,00", "5"}},
        PriceCase{"unreadable price counts 0", {"2", "1"}, {"abc", ""}, 9, {"2", "1"}, {"3", "3"}},
        PriceCase{"thirds", {"3"}, {"1"}, 10, {"3"}, {"3,33333333333333"}}),
    testsupport::namedBy(&PriceCase::name));

struct FieldCase
{
    std::string name;
    std::string field;
};

class PartListField : public ::testing::TestWithParam<FieldCase>
{
};

// The difficult text goes into the odd fields and a plain marker such as "x2" into the even ones,
// so a character that leaks over a separator damages a neighbour that is easy to recognise.
// Writing the line twice shows that a line break inside a field does not split the record.
TEST_P(PartListField, ReadsBackWhole)
{
    TPartListLine line;
    for (std::size_t i = 0; i < line.Fields.size(); ++i)
        line.Fields[i] = i % 2 ? GetParam().field : "x" + std::to_string(i);
    const auto read = shipping::ReadPartListLines(shipping::WritePartListLines({line, line}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Fields, line.Fields);
    EXPECT_EQ(read[1].Fields, line.Fields);
}

// The zero byte needs an explicit length, as the literal would otherwise end at it. The umlaut
// literal is split because the e after it would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases,
                         PartListField,
                         ::testing::Values(FieldCase{"line break", "a\r\nb"},
                                           FieldCase{"semicolon", "a;b;"},
                                           FieldCase{"quotes", "\"a\" \"\"b"},
                                           FieldCase{"percent escapes", "%c%n%%%0%"},
                                           FieldCase{"zero byte", std::string("a\0b", 3)},
                                           FieldCase{"backspace", "a\x08z"},
                                           FieldCase{"umlauts",
                                                     "Gr\xF6\xDF"
                                                     "e \x80"}),
                         testsupport::namedBy(&FieldCase::name));

// Fixes the written form exactly: 12 fields with 11 separators, filled fields in quotes and empty
// ones without. A semicolon is protected by the quotes alone, while a line break turns into %c%n
// so that each part stays on one line.
TEST(PartListText, LineBreakIsWrittenEscapedInsideQuotes)
{
    TPartListLine line;
    line.Fields[shipping::plBezeichnung1] = "Zeile 1\r\nZeile 2";
    line.Fields[shipping::plSeriennummer] = "a;b";
    EXPECT_EQ(shipping::WritePartListLines({line}), ";;;\"Zeile 1%c%nZeile 2\";\"a;b\";;;;;;;\r\n");
}

// A part-list text as the suite's order editor writes it.
const std::string HandWritten
    = "Printable_pn_print=1\r\nPrintable_pn_addprices=1\r\n\x08"
      ";\"2\";\"Stk\";\"Schraube \"\"M4\"\"\";;\"S-4\";\"0,25\";\"17\";;\"1\";\"Text%c%nmehr\";\r\n"
      ";\"1,5\";\"m\";\"Kabel; rot\";\"SN%%1\";\"K-1\";\"3\";\"18\";;\"2\";;\"i\"\r\n";

// Reading undoes three escapes: a doubled quote becomes one, %c%n becomes a line break and %% a
// percent sign. The text must then be written back identically, or opening and saving an order
// would alter its data.
TEST(PartListText, HandWrittenTextIsReadAndWrittenByteForByte)
{
    TGetDataGridDataPartList list;
    list.SetText(HandWritten);
    EXPECT_TRUE(list.PrintOption());
    EXPECT_TRUE(list.AddPricesOption());
    ASSERT_EQ(list.GetCount(), 2);
    std::string value;
    list.GetValue("Bezeichnung1", 0, value);
    EXPECT_EQ(value, "Schraube \"M4\"");
    list.GetValue("Second", 0, value);
    EXPECT_EQ(value, "Text\r\nmehr");
    list.GetValue("Bezeichnung1", 1, value);
    EXPECT_EQ(value, "Kabel; rot");
    list.GetValue("Seriennummer", 1, value);
    EXPECT_EQ(value, "SN%1");
    list.GetValue("intern", 1, value);
    EXPECT_EQ(value, "i");
    list.GetValue("stueck", 1, value); // names are compared with their case
    EXPECT_EQ(value, "");
    // 2 x 0,25 + 1,5 x 3 = 5, read from texts with a decimal comma.
    EXPECT_DOUBLE_EQ(list.Sum(), 2 * 0.25 + 1.5 * 3);

    std::string written;
    list.GetText(written);
    EXPECT_EQ(written, HandWritten);
    // The length covers the bytes after the backspace, without the separator itself.
    EXPECT_EQ(list.LinesPartLength(),
              static_cast<int>(HandWritten.size() - HandWritten.find('\x08') - 1));
}

// Blank lines between parts are skipped, whether they end in CR LF or LF, and the last line needs
// no line end. Written back, the text gains the backspace and each line is filled up to 12 fields.
TEST(PartListText, WithoutBackspaceAllIsLinesAndNoOptions)
{
    TGetDataGridDataPartList list;
    list.SetText(";\"1\";;\"A\"\r\n\r\n\n;\"2\";;\"B\"");
    EXPECT_FALSE(list.PrintOption());
    EXPECT_FALSE(list.AddPricesOption());
    ASSERT_EQ(list.GetCount(), 2);
    std::string value;
    list.GetValue("Bezeichnung1", 1, value);
    EXPECT_EQ(value, "B");
    std::string written;
    list.GetText(written);
    EXPECT_EQ(written, "\x08;\"1\";;\"A\";;;;;;;;\r\n;\"2\";;\"B\";;;;;;;;\r\n");
}

// Tests both sides of the limit: 99,999 characters are read, one more gives an empty list and not
// a shortened one.
TEST(PartListText, OneHundredThousandCharactersReadAsEmpty)
{
    const std::string line = ";\"1\";;\"Teil\"\r\n";
    std::string text = "\x08";
    while (text.size() + line.size() < 99'999)
        text += line;
    // The loop stops at 99,989 characters, since a further line of 14 would pass the limit; 10
    // spaces fill the rest.
    text += std::string(99'999 - text.size(), ' ');
    ASSERT_EQ(text.size(), 99'999u);
    TGetDataGridDataPartList list;
    list.SetText(text);
    EXPECT_GT(list.GetCount(), 6000);
    text += ' ';
    list.SetText(text);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
}

// An open quote swallows the semicolon but ends with its line, so the next part is read normally.
// Characters between a closing quote and the next separator, here the x, are dropped.
TEST(PartListText, UnterminatedQuoteRunsToTheLineEnd)
{
    const auto lines = shipping::ReadPartListLines(";\"open;still\r\n;\"2\"x;\"3\"");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Fields[1], "open;still");
    EXPECT_EQ(lines[0].Fields[2], "");
    EXPECT_EQ(lines[1].Fields[1], "2");
    EXPECT_EQ(lines[1].Fields[2], "3");
}

// Random text need not come back as it was, since writing normalises it. What must hold is that
// the written form is stable: read again, it gives the same count and the same fields.
TEST(PartListText, RandomAndTruncatedTextsNeverBreakTheReader)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(32);
    const char letters[] = "\";%\r\n\x08\0acn0=1";
    // Subtracting 1 drops the terminator of the literal and keeps the zero byte in its middle as
    // one of the letters.
    const std::string alphabet(letters, sizeof letters - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 300, ' ');
        for (char &c : text)
            c = alphabet[random() % alphabet.size()];
        TGetDataGridDataPartList list;
        list.SetText(text);
        std::string written;
        list.GetText(written);
        // What the writer gives, the reader takes back unchanged.
        TGetDataGridDataPartList again;
        again.SetText(written);
        ASSERT_EQ(again.GetCount(), list.GetCount());
        for (int i = 0; i < list.GetCount(); ++i)
            ASSERT_EQ(again.Lines()[static_cast<std::size_t>(i)].Fields,
                      list.Lines()[static_cast<std::size_t>(i)].Fields);
    }
    // Cuts the sample at each position, from empty to whole, including inside quotes and escapes.
    // A prefix can never yield more than the two parts of the full text.
    for (std::size_t cut = 0; cut <= HandWritten.size(); ++cut) {
        TGetDataGridDataPartList list;
        list.SetText(HandWritten.substr(0, cut));
        EXPECT_LE(list.GetCount(), 2);
    }
}

TEST(PartListRowSource, GivesTheCurrentLineScaledByTheRowsQuantity)
{
    TGetDataGridDataPartList list;
    auto grid = widgets::TDataGrid::CreateHeadless();
    grid->setColCount(2);
    grid->setRowCount(2);
    grid->SetCellText(1, 1, "3");
    // The three values after the text set second currency, gross and tax rate, in that order, as
    // the checks below show.
    list.Create(grid.get(), HandWritten, true, false, 7, {}, {});
    EXPECT_TRUE(list.SecondCurrency());
    EXPECT_FALSE(list.Gross());
    EXPECT_EQ(list.TaxRate(), 7.0);
    EXPECT_TRUE(list.IsPartList());
    // Cell and long-text requests refer to the line chosen here, not to one derived from the grid
    // row.
    list.SetIndex(1);
    std::string text;
    list.GetRowKey(1, text);
    EXPECT_EQ(text, "d");
    // The part's 1,5 times the 3 in the grid row gives 4,5. Other fields, such as the article
    // number below, are passed on unscaled.
    list.GetCellText(1, 1, "Stueck", text);
    EXPECT_EQ(text, "4,5");
    list.GetCellText(1, 1, "SummeBetrag", text);
    EXPECT_EQ(text, "");
    list.GetCellText(1, 1, "Artikelnummer", text);
    EXPECT_EQ(text, "K-1");
    list.GetCellText(1, 1, "Unbekannt", text);
    EXPECT_EQ(text, "");
    // Back to the first part, since the second has no long text and the check would find nothing.
    list.SetIndex(0);
    list.GetLongText(1, text);
    EXPECT_EQ(text, "Text\r\nmehr");
    EXPECT_EQ(list.GetLongTextInfo(1), 0);
    // The object's options before the rest of another text.
    list.GetExtraText("Printable_pn_print=0\x08rest", text);
    EXPECT_EQ(text, "Printable_pn_print=1\r\nPrintable_pn_addprices=1\r\n\x08rest");
    // Without a backspace the whole text counts as the rest, so the options and a separator are
    // put in front of it.
    list.GetExtraText("ohne", text);
    EXPECT_EQ(text, "Printable_pn_print=1\r\nPrintable_pn_addprices=1\r\n\x08ohne");
    // SetText takes the flags back to their defaults.
    list.SetText(HandWritten);
    EXPECT_FALSE(list.SecondCurrency());
    EXPECT_TRUE(list.Gross());
    EXPECT_EQ(list.TaxRate(), 0.0);
}

// A typed grid row as the order editor holds it.
class CreateForRow : public ::testing::Test
{
protected:
    // The currency rate is shared by the whole process, so it is saved here and put back in
    // TearDown; otherwise a changed rate would carry over into later tests.
    void SetUp() override
    {
        savedRate = core::CurrencySetup().AltCurrency.Rate;
        grid->Columns().Clear();
        for (const char *name : {"Bezeichnung1", "Einzelbetrag", "Steuer", "intern"}) {
            auto &column = grid->Columns().Add();
            column.SetFieldName(name);
        }
        grid->setRowCount(2);
    }
    void TearDown() override { core::CurrencySetup().AltCurrency.Rate = savedRate; }

    // The parts are fixed at 1 x 10 and 2 x 5, a sum of 20, so a test chooses the factor through
    // the row's price. Cells are found by field name and do not depend on the order of the
    // columns.
    void setRow(const std::string &options, const std::string &price, const std::string &tax)
    {
        const std::vector<TPartListLine> lines = {part("1", "10"), part("2", "5")};
        grid->SetCellText(grid->IndexOfField("intern"),
                          1,
                          options + "\x08" + shipping::WritePartListLines(lines));
        grid->SetCellText(grid->IndexOfField("Einzelbetrag"), 1, price);
        grid->SetCellText(grid->IndexOfField("Steuer"), 1, tax);
    }
    std::vector<std::string> prices(TGetDataGridDataPartList &list)
    {
        std::vector<std::string> out;
        for (const TPartListLine &line : list.Lines())
            out.push_back(line.Fields[shipping::plEinzelbetrag]);
        return out;
    }

    std::unique_ptr<widgets::TDataGrid> grid = widgets::TDataGrid::CreateHeadless();
    double savedRate = 0;
};

// The parts are kept but their prices are emptied, so the row's price of 40 is not spread over
// them.
TEST_F(CreateForRow, PrintWithoutAddPricesGivesPartsWithoutPrices)
{
    setRow("Printable_pn_print=1\r\n", "40", "19");
    TGetDataGridDataPartList list;
    list.CreateForRow(grid.get(), 1, false, true);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(prices(list), (std::vector<std::string>{"", ""}));
}

// The print option decides first: add prices alone gives no parts at all.
TEST_F(CreateForRow, WithoutPrintThereAreNoParts)
{
    setRow("Printable_pn_addprices=1\r\n", "40", "19");
    TGetDataGridDataPartList list;
    list.CreateForRow(grid.get(), 1, false, true);
    EXPECT_EQ(list.GetCount(), 0);
}

// The parts' sum of 20 is brought to the row's 40, so each price doubles. The flags passed in take
// part in this calculation but are not stored in the object.
TEST_F(CreateForRow, PricesAreSpreadOverTheRowsUnitPrice)
{
    setRow("Printable_pn_print=1\r\nPrintable_pn_addprices=1\r\n", "40", "19");
    TGetDataGridDataPartList list;
    list.CreateForRow(grid.get(), 1, false, true);
    EXPECT_EQ(prices(list), (std::vector<std::string>{"20", "10"}));
    // The object's own flags stay as SetText left them.
    EXPECT_FALSE(list.SecondCurrency());
    EXPECT_TRUE(list.Gross());
}

TEST_F(CreateForRow, SecondCurrencyAndNetPricesConvertThePartsBeforeSpreading)
{
    // Unit prices 10 and 5 become 20 and 10 in the second currency, then 22 and 11 with the
    // row's 10 %; the sum 44 equals the row's price, so spreading keeps them.
    core::CurrencySetup().AltCurrency.Rate = 2;
    // The tax rate is read from the row's "Steuer" cell, so it is set together with the price.
    setRow("Printable_pn_print=1\r\nPrintable_pn_addprices=1\r\n", "44", "10");
    TGetDataGridDataPartList list;
    list.CreateForRow(grid.get(), 1, true, false);
    EXPECT_EQ(prices(list), (std::vector<std::string>{"22", "11"}));

    // Gross prices in the second currency: converted only.
    setRow("Printable_pn_print=1\r\nPrintable_pn_addprices=1\r\n", "40", "10");
    // The same object is filled a second time, so nothing from the first call may remain in its
    // lines.
    list.CreateForRow(grid.get(), 1, true, true);
    EXPECT_EQ(prices(list), (std::vector<std::string>{"20", "10"}));
}

} // namespace
