/*
 * Checks how the numbers and mail addresses of one address are cleaned, collected and sorted into
 * a single list. The fixture writes a settings table and an address table to a temporary folder,
 * loads the settings from the first and places the second on its only record. Collecting then
 * reads the memo values and the extra rows of that record, adds them to entries already in the
 * list and orders everything. Settings and column set-up are global, so they are prepared before
 * collecting and reset afterwards.
 */
#include "sending/DestinationNumbers.h"

#include "core/BlobCompression.h"
#include "platform/files/Stream.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "records/AdressExtraSetup.h"
#include "settings/Settings.h"
#include "support/AddressMemos.h"
#include "support/CaseNames.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

struct NormalizeCase
{
    const char *name;
    std::string text;
    std::string expected;
};

class NormalizePhoneNumber : public testing::TestWithParam<NormalizeCase>
{
};

// A plus is kept only at the very front: "+49 (0) 711 / 12 34-5" gives +4971112345, while the one
// in "0711+1" is dropped. Bracketed text goes with its brackets. In "0(1(2)3)4" the first closing
// bracket ends the skipping, so 3 is kept, the second closing bracket is dropped, and the result
// is 034.
TEST_P(NormalizePhoneNumber, KeepsTheDialableCharacters)
{
    EXPECT_EQ(office::NormalizePhoneNumber(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    NormalizePhoneNumber,
    testing::Values(NormalizeCase{"plus in front, round brackets left out",
                                  "+49 (0) 711 / 12 34-5",
                                  "+4971112345"},
                    NormalizeCase{"square brackets left out", "0711 [Zentrale] 123", "0711123"},
                    NormalizeCase{"plus inside is skipped", "Tel. 0711+1", "07111"},
                    NormalizeCase{"brackets do not nest", "0(1(2)3)4", "034"},
                    NormalizeCase{"hash and star are dialable", "*31# 0711", "*31#0711"},
                    NormalizeCase{"no digit gives nothing", "Fax folgt", ""}),
    testsupport::namedBy(&NormalizeCase::name));

// The key the list is ordered by: the group, then the lower-cased first character.
int keyOf(const std::string &entry, bool showMailFirst)
{
    // An entry counts as mail as soon as it holds an @, whatever else is in it.
    const bool mail = entry.find('@') != std::string::npos;
    // An empty entry has no first character, so it is ranked as a blank.
    const char first = entry.empty() ? ' ' : platform::Cp1252::lower(entry.front());
    // A character is at most 255, so adding 300 keeps the two groups apart. With mail first, "a@b"
    // gets 97 and "Zed" gets 300 + 122 = 422. The cast keeps characters above 127 from counting as
    // negative.
    return (mail == showMailFirst ? 0 : 300) + static_cast<unsigned char>(first);
}

// Equal keys may stand in either order, since only the key is compared. Starting at 1 makes empty
// and one-entry lists pass without a comparison.
void expectKeyOrder(const std::vector<std::string> &list, bool showMailFirst)
{
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(keyOf(list[i - 1], showMailFirst), keyOf(list[i], showMailFirst))
            << list[i - 1] << " before " << list[i];
}

// An address table with one address: extra values in its memo, extra rows in its extended
// data, and the settings' free-field rows saying which values are numbers.
class DestinationNumbers : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The free fields are global and are overwritten by LoadFromTable below, so they are
        // copied first for TearDown.
        savedFields = settings::Settings().FreeFields;
        records::AdressExtraSetup().LoadFromSetup("", "");
        // Rows 0 and 2 hold telephone numbers (values 10 and 0, 12 and 2); row 1 does not.
        testsupport::SuiteTable("setup")
            .autoInc("ID")
            .integer("Ident")
            .text("StringItem", 100)
            .memo("MemoItem")
            .index("IDENT", "Ident")
            .row({{"Ident", 2001}, {"StringItem", "Telefon"}})
            .row({{"Ident", 3001}, {"StringItem", "1"}})
            .row({{"Ident", 2002}, {"StringItem", "Mail"}})
            .row({{"Ident", 3003}, {"StringItem", "1"}})
            .create(dir.path());
        // The memo holds pairs: values 0 and 10 belong to the first free field, 1 and 11 to the
        // second, 2 and 12 to the third. The blob holds one extra row with a name, a fax number
        // and a mail address.
        testsupport::SuiteTable("Adressen")
            .autoInc("ID")
            .text("KNR", 20)
            .text("adr_47_", 20)
            .memo("MEMO")
            .blob("EXTB")
            .row(
                {{"KNR", "4711"},
                 {"MEMO",
                  testsupport::Cell::bytes(testsupport::extraValuesMemo({{0, "Fax folgt"},
                                                                         {10, "a1@b"},
                                                                         {1, "@x"},
                                                                         {11, "a@x"},
                                                                         {2, "0711 [Zentrale] 99"},
                                                                         {12, ""}}))},
                 {"EXTB",
                  testsupport::Cell::bytes(testsupport::moreDataExtb({"Meier,,0711 123,m@x.de"}))}})
            .create(dir.path());
        connection = std::make_unique<platform::DbConnection>(dir.path());
        connection->connect();
        platform::DbTable setupTable(connection.get(), "setup");
        setupTable.open();
        settings::Settings().LoadFromTable(setupTable);
        // These two assertions make sure the rows were read as meant: the first field is a number,
        // the second is not. If one fails, gtest skips the test body, so the unset table pointer
        // is never used.
        ASSERT_EQ(settings::Settings().FreeFields[0].Kind, 1);
        ASSERT_EQ(settings::Settings().FreeFields[1].Kind, 0);
        table = std::make_unique<platform::DbTable>(connection.get(), "Adressen");
        table->open();
        // Collecting works on the current record, so the table has to stand on the address before
        // the test starts.
        table->first();
    }
    void TearDown() override
    {
        settings::Settings().FreeFields = savedFields;
        records::AdressExtraSetup().Clear();
    }

    std::array<settings::TFreeField, settings::TSettings::FreeFieldCount> savedFields;
    testsupport::TempDir dir;
    std::unique_ptr<platform::DbConnection> connection;
    // Declared after the connection it was made from, so that it is destroyed before it; the
    // folder, declared earlier still, goes last.
    std::unique_ptr<platform::DbTable> table;
};

// "a1@b" is expected twice because it holds a digit in a telephone field and is a mail address
// too. Memo numbers are listed as stored, with their brackets, while the fax number of the extra
// row is converted. The two entries put in beforehand must remain and be sorted along with the
// rest.
TEST_P(DestinationNumbers, CollectsValuesAndExtraRowsAndSortsTheWholeList)
{
    const bool showMailFirst = GetParam();
    std::vector<std::string> list{"zeta@y.de", "089 1"};
    office::CollectDestinationNumbers(list, *table, showMailFirst);

    std::vector<std::string> expected{"zeta@y.de",
                                      "089 1",
                                      // telephone row: not "Fax folgt"; "a1@b" as number and mail
                                      "a1@b",
                                      "a1@b",
                                      // mail row: "a@x" but not the two-character "@x"
                                      "a@x",
                                      // fax row: the number as stored
                                      "0711 [Zentrale] 99",
                                      // the extra rows: fax converted, mail as it is
                                      "Meier, 0711 0123",
                                      "Meier, m@x.de"};
    // Content and order are checked apart, because entries with the same key have no fixed order.
    // Sorting copies keeps duplicates, so a missing second "a1@b" would still be noticed.
    std::vector<std::string> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    expectKeyOrder(list, showMailFirst);
    const auto firstMail = std::find_if(list.begin(), list.end(), [](const std::string &s) {
        return s.find('@') != std::string::npos;
    });
    // The list holds both kinds, so a mail address stands at the front exactly when mail comes
    // first.
    EXPECT_EQ(firstMail == list.begin(), showMailFirst);
}

INSTANTIATE_TEST_SUITE_P(MailFirst,
                         DestinationNumbers,
                         testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "MailFirst" : "NumbersFirst");
                         });

// With mail first the keys are 97 for "a@b", 98 for "b@x", 332 for the empty entry, 348 for "0711
// 123", 397 for "Anna" and 422 for "Zed".
TEST(DestinationNumbersSort, OnlyTheFirstCharacterAndTheGroupCount)
{
    std::vector<std::string> list{"b@x", "0711 123", "", "Zed", "a@b", "Anna"};
    office::SortDestinationNumbers(list, true);
    expectKeyOrder(list, true);
    EXPECT_EQ(list.front().find('@') != std::string::npos, true);
    // Sorts the already sorted list the other way round, so the mail group has to move from the
    // front to the end.
    office::SortDestinationNumbers(list, false);
    expectKeyOrder(list, false);
    EXPECT_EQ(list.back().find('@') != std::string::npos, true);
    EXPECT_EQ(list.front(), "") << "the blank key of an empty entry comes first";
}

} // namespace
