/*
 * Checks how an extension reads a data grid through a source object created by class name, and how
 * names in braces within long texts are replaced. The replacement looks into a variable table that
 * is installed for the whole process and takes itself out when destroyed. A long-text handler can
 * be installed in the same way to supply text and info itself. The tests therefore rely on each
 * other to leave nothing installed. The last cases cover the extension base classes, whose open
 * operations raise until a derived class fills them.
 */
#include "shipping/GridDataSource.h"

#include "controls/stringgrid/LongText.h"
#include "controls/stringgrid/TDataGrid.h"
#include "platform/ClassRegistry.h"
#include "platform/tables/MemTable.h"
#include "shipping/ExtensionBases.h"
#include "shipping/ExtensionClasses.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::FieldKind;
using shipping::ReplaceLongTextVariables;

// A variable table as another program of the suite keeps it: name and value per record.
class Variables
{
public:
    // Opened right away, because add() appends records and needs an open table.
    Variables()
        : table({{"NAME", FieldKind::String, 40}, {"WERT", FieldKind::String, 80}})
    {
        table.open();
    }
    void add(const std::string &name, const std::string &value)
    {
        table.append();
        table.fieldByName("NAME").setAsString(name);
        table.fieldByName("WERT").setAsString(value);
        table.post();
    }
    // Public, since the tests pass its address on and one of them closes it.
    platform::MemTable table;
};

TEST(LongTextVariables, WithoutATableTheTextKeepsItsBraces)
{
    // A precondition: a table left installed by an earlier test would falsify the result.
    ASSERT_EQ(shipping::TLongTextVarFunc::Installed(), nullptr);
    // Starts with old content to show that the result is overwritten and not appended to.
    std::string result = "stale";
    ReplaceLongTextVariables("Hallo {Kunde}, {KUNDE}!", result);
    EXPECT_EQ(result, "Hallo {Kunde}, {KUNDE}!");
}

TEST(LongTextVariables, StoredNameWithBracesAndBlanksReplacesAnyCase)
{
    Variables vars;
    // Blanks and braces around a stored name do not count, so this record and the bare "Ort" are
    // both found, whatever the case of the letters in the text.
    vars.add(" {Kunde} ", "M\xFCller GmbH");
    vars.add("Ort", "K\xF6ln");
    vars.add("{Leer}", "");
    {
        // Declared after vars and in an inner block, so it is destroyed while the table it points
        // to still exists.
        shipping::TLongTextVarFunc func(&vars.table, "NAME", "WERT");
        func.Install();
        std::string result;
        ReplaceLongTextVariables("{KUNDE} in {ort}, {kunde}{Leer}; {Kunden}", result);
        // {Leer} is known with an empty value and vanishes. {Kunden} is unknown and keeps its
        // braces, although a known name is the beginning of it.
        EXPECT_EQ(result, "M\xFCller GmbH in K\xF6ln, M\xFCller GmbH; {Kunden}");
    }
    // The table took itself out when it went.
    EXPECT_EQ(shipping::TLongTextVarFunc::Installed(), nullptr);
    std::string result;
    ReplaceLongTextVariables("{Kunde}", result);
    EXPECT_EQ(result, "{Kunde}");
}

TEST(LongTextVariables, AClosedTableLeavesTheText)
{
    Variables vars;
    vars.add("Kunde", "X");
    // Installed but closed: the lookup must neither fail nor open the table, and the text stays as
    // it was.
    vars.table.close();
    shipping::TLongTextVarFunc func(&vars.table, "NAME", "WERT");
    func.Install();
    std::string result;
    ReplaceLongTextVariables("{Kunde}", result);
    EXPECT_EQ(result, "{Kunde}");
}

struct DropCase
{
    std::string name;
    int fieldType;
    std::string count;
    std::string text;
    std::string expected;
    bool result;
};

// Each case gives the text before and after the call and the return value, which is true only when
// the text was shortened.
class DropLeadingChars : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DropLeadingChars, ShortensOnlyNumberTypesByAPositiveCount)
{
    // A copy, because the function changes its argument in place.
    std::string text = GetParam().text;
    EXPECT_EQ(shipping::DropLeadingChars(text, GetParam().fieldType, GetParam().count),
              GetParam().result);
    EXPECT_EQ(text, GetParam().expected);
}

// Types 1 and 5 shorten: "ABC123" less 3 leaves "123". A count of 10 exceeds the six characters
// and leaves an empty text, still with true. Type 2 and a count that is zero, negative or no
// number change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DropLeadingChars,
    ::testing::Values(DropCase{"type 1 count 3", 1, "3", "ABC123", "123", true},
                      DropCase{"type 5 count 2", 5, "2", "ABC123", "C123", true},
                      DropCase{"count beyond the text", 1, "10", "ABC123", "", true},
                      DropCase{"type 2", 2, "3", "ABC123", "ABC123", false},
                      DropCase{"count x", 1, "x", "ABC123", "ABC123", false},
                      DropCase{"count 0", 1, "0", "ABC123", "ABC123", false},
                      DropCase{"negative count", 5, "-2", "ABC123", "ABC123", false}),
    testsupport::namedBy(&DropCase::name));

class GridDataSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before created(), which looks the class up by name.
        shipping::RegisterExtensionClasses();
        grid->setColCount(3);
        grid->setRowCount(3);
        grid->setUseSecondLine(true);
        // Column 0 supplies the row key, and column -2 holds the long text of the row. Only row 1
        // gets one, so row 2 serves as the case without.
        grid->SetCellText(0, 1, "K-1");
        grid->SetCellText(2, 1, "Zelle");
        grid->SetCellText(-2, 1, "Lieber {Kunde},\r\nDanke");
    }
    // The handler applies to the whole process and would otherwise reach the following tests.
    void TearDown() override { shipping::SetGridLongTextHandler(nullptr); }

    std::unique_ptr<shipping::TGetDataGridData> created()
    {
        auto object = platform::ClassRegistry::create("TGetDataGridData");
        auto *source = qobject_cast<shipping::TGetDataGridData *>(object.get());
        EXPECT_NE(source, nullptr);
        // The generic pointer gives up the object so that the typed one returned below is its sole
        // owner; without this it would be deleted twice.
        object.release();
        return std::unique_ptr<shipping::TGetDataGridData>(source);
    }

    std::unique_ptr<widgets::TDataGrid> grid = widgets::TDataGrid::CreateHeadless();
};

TEST_F(GridDataSource, CreatedByNameReadsTheGridsRows)
{
    auto source = created();
    source->Create(grid.get(), "ignored", true, true, 19.0, {}, {});
    EXPECT_EQ(source->GetCount(), 0);
    // -1 means that no row has been set yet.
    EXPECT_EQ(source->GetIndex(), -1);
    EXPECT_TRUE(source->SecondCurrency());
    EXPECT_TRUE(source->Gross());
    EXPECT_EQ(source->TaxRate(), 19.0);
    EXPECT_FALSE(source->IsPartList());
    // The index is kept as given, although the count is 0.
    source->SetIndex(2);
    EXPECT_EQ(source->GetIndex(), 2);

    std::string text;
    source->GetRowKey(1, text);
    EXPECT_EQ(text, "K-1");
    source->GetCellText(2, 1, "any", text);
    EXPECT_EQ(text, "Zelle");
    source->GetExtraText("x", text);
    EXPECT_EQ(text, "");

    Variables vars;
    vars.add("Kunde", "Frau Schmidt");
    shipping::TLongTextVarFunc func(&vars.table, "NAME", "WERT");
    // Installed after the source was created: the variables are looked up when the text is read.
    func.Install();
    source->GetLongText(1, text);
    EXPECT_EQ(text, "Lieber Frau Schmidt,\r\nDanke");
    source->GetLongText(2, text);
    // Row 2 has no long text, and the text of row 1 still in the variable has to be cleared.
    EXPECT_EQ(text, "");
    EXPECT_EQ(source->GetLongTextInfo(1), 0);
}

// CreateForRow takes over both flags and leaves the tax rate at 0, while CreateForGrid needs only
// the grid and leaves the second currency off.
TEST_F(GridDataSource, CreationStepsSetTheirFlags)
{
    auto source = created();
    source->CreateForRow(grid.get(), 1, true, false);
    EXPECT_EQ(source->Grid(), grid.get());
    EXPECT_TRUE(source->SecondCurrency());
    EXPECT_FALSE(source->Gross());
    EXPECT_EQ(source->TaxRate(), 0.0);
    auto plain = created();
    plain->CreateForGrid(grid.get());
    EXPECT_FALSE(plain->SecondCurrency());
    std::string text;
    plain->GetRowKey(1, text);
    EXPECT_EQ(text, "K-1");
}

TEST_F(GridDataSource, AnInstalledLongTextHandlerGivesTextAndInfo)
{
    auto handler = std::make_shared<shipping::TGridLongTextHandler>();
    // Packs the text and the line count into the result, which shows that the handler gets both
    // the text and its object.
    handler->Text
        = [](widgets::TLongTextObject2 &object, const std::string &text, std::string &out) {
              out = "[" + text + "|" + std::to_string(object.Lines().size()) + "]";
          };
    handler->Info = [](widgets::TLongTextObject2 &object) {
        return static_cast<int>(object.Lines().size()) + 40;
    };
    shipping::SetGridLongTextHandler(handler);
    auto source = created();
    source->CreateForGrid(grid.get());
    std::string text;
    source->GetLongText(1, text);
    EXPECT_EQ(text, "[Lieber {Kunde},\r\nDanke|2]");
    // Two lines plus 40. The offset tells the handler's answer from the plain 0 given without one.
    EXPECT_EQ(source->GetLongTextInfo(1), 42);
    // A row without a long-text object has nothing to tell.
    EXPECT_EQ(source->GetLongTextInfo(2), 0);
}

// Without a grid the source must not touch one, and old content of the output is still cleared.
TEST(GridDataSourceWithoutGrid, GivesEmptyTexts)
{
    shipping::TGetDataGridData source;
    std::string text = "stale";
    source.GetRowKey(0, text);
    EXPECT_EQ(text, "");
    source.GetLongText(0, text);
    EXPECT_EQ(text, "");
}

TEST(ExtensionBases, AreFoundByNameAndTheirOpenOperationsRaise)
{
    shipping::RegisterExtensionClasses();
    for (const char *name : {"TSimpleAdsTable", "TCustomSPrice", "TPartListFunction"})
        EXPECT_NE(platform::ClassRegistry::create(name), nullptr) << name;

    auto object = platform::ClassRegistry::create("TPartListFunction");
    // Only borrowed: object keeps ownership, so the cast pointer is valid as long as it lives.
    auto *parts = qobject_cast<shipping::TPartListFunction *>(object.get());
    ASSERT_NE(parts, nullptr);
    shipping::TPartListResult result;
    // The base class can be created but not used for its work; calling an operation that a derived
    // class has to supply raises EAbstractError.
    EXPECT_THROW(parts->GetPartListText(nullptr, 1, false, result), shipping::EAbstractError);
    shipping::TBookItem item;
    EXPECT_THROW(parts->ExpandBookItem(item, {}), shipping::EAbstractError);

    auto price = platform::ClassRegistry::create("TCustomSPrice");
    auto *special = qobject_cast<shipping::TCustomSPrice *>(price.get());
    ASSERT_NE(special, nullptr);
    special->Create();
    EXPECT_EQ(special->Value, 0);
}

// Pins the starting values of a new item. The article id is the exception among them, with -1
// instead of zero.
TEST(ExtensionBases, NewBookItemHasItsInitialValues)
{
    const auto item = shipping::NewBookItem();
    EXPECT_EQ(item->ArticleId, -1);
    EXPECT_EQ(item->Quantity, 0.0);
    EXPECT_EQ(item->UnitPrice, 0.0L);
    EXPECT_FALSE(item->IsSet);
    EXPECT_FALSE(item->IsSetPart);
    EXPECT_TRUE(item->Description.empty());
}

} // namespace
