/*
 * Runs the part-list service against a real database folder: storing texts by line number, pricing
 * them from the article table, working out costs and splitting a set into its parts. The fixture
 * creates the article table, registers the extension classes and records user messages, and the
 * tests fetch the service by name from the class registry. Part-list texts go into a PARTLIST
 * table that is made on first use and reached through a link table shared between calls, so it has
 * to be freed around each fixture test. Two further tests work without the fixture, one on the
 * link table itself and one on the class that empties long texts in a grid.
 */
#include "shipping/PartListService.h"

#include "controls/stringgrid/DataGridColumns.h"
#include "controls/stringgrid/TDataGrid.h"
#include "core/ChannelClasses.h"
#include "platform/ClassRegistry.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "shipping/ExtensionClasses.h"
#include "shipping/PartList.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

using shipping::TPartListLine;
using testsupport::TempDir;

// Unit, serial, article number and long text are derived from the article id, so a test can
// predict them: id "17" gives "sn-17", "A17" and "Langtext 17".
TPartListLine part(const std::string &articleId,
                   const std::string &quantity,
                   const std::string &price,
                   const std::string &description)
{
    TPartListLine line;
    line.Fields[shipping::plIDArtikel] = articleId;
    line.Fields[shipping::plStueck] = quantity;
    line.Fields[shipping::plEinzelbetrag] = price;
    line.Fields[shipping::plBezeichnung1] = description;
    line.Fields[shipping::plEinheit] = "Stk";
    line.Fields[shipping::plSeriennummer] = "sn-" + articleId;
    line.Fields[shipping::plArtikelnummer] = "A" + articleId;
    line.Fields[shipping::plSecond] = "Langtext " + articleId;
    return line;
}

// Puts the print option in front of the backspace that separates options from lines, the layout
// that SetText splits again.
std::string partListText(const std::vector<TPartListLine> &lines)
{
    return "Printable_pn_print=1\r\n\x08" + shipping::WritePartListLines(lines);
}

// Reads the index names straight from the table file through SQLite, past the platform's own table
// classes. Indexes that SQLite makes itself start with "sqlite_" and are left out. The result is
// sorted, so a comparison does not depend on the order of creation.
std::vector<std::string> indexNames(const std::string &file)
{
    std::vector<std::string> names;
    sqlite3 *db = nullptr;
    // Read-only opening keeps the check from creating a missing file, which would hide that the
    // service never wrote one.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT name FROM sqlite_master WHERE type='index' AND name NOT "
                                 "LIKE 'sqlite_%'",
                                 -1,
                                 &st,
                                 nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    // The statement must be finalized first, as sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::sort(names.begin(), names.end());
    return names;
}

// A database folder with an article table: articles 17 (VKEU 4, EKEU 1,5, group 3) and
// 18 (VKEU 7, EKEU 2, group 5).
class PartListService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is registered before any table work, so that messages from the setup are
        // caught too.
        core::registerUiServices(&ui);
        // A link table left from an earlier test would still refer to that test's connection and
        // folder, so it is dropped before the new connection is used.
        shipping::FreeLinkTable();
        shipping::RegisterExtensionClasses();
        connection.connect();
        using K = platform::FieldKind;
        platform::DbTable create(&connection, "ARTIKEL");
        create.createTable({{"ID", K::AutoInc, 0},
                            {"VKEU", K::Float, 0},
                            {"EKEU", K::Float, 0},
                            {"GRUP", K::Integer, 0}});
        create.open();
        create.addIndex("ID", "ID", platform::IndexUnique);
        for (const auto &[id, vk, ek, group] :
             {std::tuple{17, 4.0, 1.5, 3}, std::tuple{18, 7.0, 2.0, 5}}) {
            create.append();
            create.fieldByName("ID").setAsInteger(id);
            create.fieldByName("VKEU").setAsFloat(vk);
            create.fieldByName("EKEU").setAsFloat(ek);
            create.fieldByName("GRUP").setAsInteger(group);
            create.post();
        }
        create.close();
        // The member table can be opened only now, after the local one has created ARTIKEL and
        // closed it again.
        articles.open();
    }
    // Runs before the members are destroyed: the link table goes while its connection is still
    // alive, and the message recorder is unregistered before it disappears.
    void TearDown() override
    {
        shipping::FreeLinkTable();
        core::registerUiServices(nullptr);
    }

    // Creates the service by its registered name, as a caller without the concrete type would, and
    // hands it over under the typed interface.
    std::unique_ptr<shipping::TPartListFunction> service()
    {
        auto object = platform::ClassRegistry::create("TPutPartList");
        auto *function = qobject_cast<shipping::TPartListFunction *>(object.get());
        EXPECT_NE(function, nullptr);
        // The registry's pointer gives up ownership here and the typed one takes it over on the
        // next line; otherwise both would delete the same object.
        object.release();
        return std::unique_ptr<shipping::TPartListFunction>(function);
    }

    // The order of these members matters. The connection takes its path from dir and the table
    // points to the connection, so they are built in this order and destroyed in reverse, the
    // table before its connection and the folder after both.
    TempDir dir;
    testsupport::RecordingUi ui;
    platform::DbConnection connection{dir.path()};
    platform::DbTable articles{&connection, "ARTIKEL"};
};

TEST_F(PartListService, StoresAndReadsBackByLineAndCreatesTheTableOnFirstUse)
{
    auto putPartList = service();
    const std::string text = partListText({part("17", "2", "1", "Schraube")});
    putPartList->StorePartListText(&articles, 501, text);
    putPartList->StorePartListText(&articles, 502, "other");
    // The second store under 501 must replace the first text and leave 502 alone.
    putPartList->StorePartListText(&articles, 501, text + ";\"3\"\r\n");

    EXPECT_EQ(indexNames(dir.file("PARTLIST.ADT")),
              (std::vector<std::string>{"BZK", "Flags", "ID", "IDORGPART"}));
    shipping::TPartListResult result;
    putPartList->GetPartListText(&articles, 501, false, result);
    EXPECT_EQ(result.Text, text + ";\"3\"\r\n");
    // Without the wish to add prices the text is passed through as stored and no parts are
    // counted.
    EXPECT_EQ(result.Count, 0);
    putPartList->GetPartListText(&articles, 502, false, result);
    EXPECT_EQ(result.Text, "other");
    // An unknown line number gives an empty text and no message; the result object is reused, so
    // the old text must be cleared.
    putPartList->GetPartListText(&articles, 999, false, result);
    EXPECT_EQ(result.Text, "");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

// Article 17 changes from 1 to 4 and article 18 from an empty price to 7, both from VKEU. Article
// 99 is not in the table and keeps its 3. The sum uses the new prices: 2 x 4 + 1 x 3 + 1,5 x 7 =
// 21,5.
TEST_F(PartListService, AddPricesTakesTheArticlesSalesPrices)
{
    auto putPartList = service();
    putPartList->StorePartListText(&articles,
                                   7,
                                   partListText({part("17", "2", "1", "Schraube"),
                                                 part("99", "1", "3", "Unbekannt"),
                                                 part("18", "1,5", "", "Mutter")}));
    shipping::TPartListResult result;
    putPartList->GetPartListText(&articles, 7, true, result);
    shipping::TGetDataGridDataPartList list;
    list.SetText(result.Text);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Lines()[0].Fields[shipping::plEinzelbetrag], "4");
    EXPECT_EQ(list.Lines()[1].Fields[shipping::plEinzelbetrag], "3");
    EXPECT_EQ(list.Lines()[2].Fields[shipping::plEinzelbetrag], "7");
    EXPECT_EQ(result.Count, 3);
    EXPECT_DOUBLE_EQ(result.Sum, 2 * 4 + 3 + 1.5 * 7);
}

// Both parts carry price 1, so quantities 2 and 1 give a sum of 3 and the unit price 30 becomes 10
// a piece. The callback gets group, found flag, purchase price, spread price and quantity, and
// returns a value that is weighted by the quantity.
TEST_F(PartListService, CostWeighsFoundAndUnfoundArticles)
{
    auto putPartList = service();
    const std::string text
        = partListText({part("17", "2", "1", "Schraube"), part("99", "1", "1", "Fremd")});
    std::vector<std::tuple<int, bool, double, double, double>> calls;
    // Starting values that no correct result can have, so an output that was not written shows up.
    double weighted = -1;
    double cost = -1;
    // The unit price 30 spreads as 20 and 10 over the parts (quantities 2 and 1).
    EXPECT_TRUE(putPartList->CalculatePartListCost(
        &articles,
        text,
        [&](int group, bool found, double purchase, double price, double quantity) {
            calls.emplace_back(group, found, purchase, price, quantity);
            return found ? 100.0 : 1000.0;
        },
        weighted,
        30,
        cost));
    // The plain cost counts found articles only: 2 pieces at EKEU 1,5 make 3. The weighted sum
    // includes the unfound one as well: 200 + 1000.
    EXPECT_DOUBLE_EQ(cost, 2 * 1.5);
    EXPECT_DOUBLE_EQ(weighted, 2 * 100.0 + 1 * 1000.0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_tuple(3, true, 1.5, 10.0, 2.0));
    // An article that is not in the table reaches the callback with group -1 and purchase price 0,
    // but with its share of the price.
    EXPECT_EQ(calls[1], std::make_tuple(-1, false, 0.0, 10.0, 1.0));

    // An empty text returns false and sets both outputs to 0. The empty callback is enough, as
    // there is no part to ask about.
    EXPECT_FALSE(putPartList->CalculatePartListCost(&articles, "", {}, weighted, 30, cost));
    EXPECT_EQ(cost, 0.0);
    EXPECT_EQ(weighted, 0.0);
}

// The callback sees three items, the set and its two parts. Parts arrive with an owning pointer
// that the callback may take; the set belongs to the caller and comes without one.
TEST_F(PartListService, ExpandBookItemGivesTheSetAndItsParts)
{
    auto putPartList = service();
    shipping::TBookItem set;
    set.Quantity = 2;
    set.UnitPrice = 30;
    set.DiscountPercent = 10;
    set.Copied1 = 11;
    set.Copied2 = 12;
    set.Copied3 = 13;
    set.Description = "Montageset f\xFCr Regalsystem Deluxe mit allem Zubeh\xF6r und mehr";
    // The second part has the id "x", which is no number, to show that such a part is still
    // expanded.
    set.PartListText
        = partListText({part("17", "2", "10", "Schraube"), part("x", "1", "5", "Mutter")});

    std::vector<shipping::TBookItem> seen;
    std::vector<std::unique_ptr<shipping::TBookItem>> kept;
    EXPECT_TRUE(putPartList->ExpandBookItem(
        set, [&](shipping::TBookItem &item, std::unique_ptr<shipping::TBookItem> &owned) {
            seen.push_back(item);
            // Taking the pointer keeps the part alive after the callback returns, which the checks
            // on kept below rely on.
            if (owned)
                kept.push_back(std::move(owned));
        }));

    ASSERT_EQ(seen.size(), 3u);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(set.IsSet);
    // The description is cut to 40 characters to make room for the suffix. The amount is quantity
    // times unit price before the discount: 2 x 30 = 60.
    EXPECT_EQ(set.Description, "Montageset f\xFCr Regalsystem Deluxe mit al[SET=60,00]");
    // Each part's description ends with the first 20 characters of the set's name in brackets,
    // taken from the text before the suffix was added.
    const std::string label = "[Montageset f\xFCr Regal]";
    // Net 27 spread over 2 x 10 and 1 x 5 (sum 25): 21,6 and 5,4 a piece.
    const shipping::TBookItem &screw = *kept[0];
    EXPECT_TRUE(screw.IsSetPart);
    EXPECT_FALSE(screw.IsSet);
    EXPECT_EQ(screw.ArticleId, 17);
    // Part quantities are multiplied by the set's: 2 x 2 = 4 screws and 1 x 2 = 2 nuts. The totals
    // 43,2 and 10,8 add up to 54, which is two sets at the net price 27.
    EXPECT_DOUBLE_EQ(screw.Quantity, 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(screw.UnitPrice), 10.8);
    EXPECT_DOUBLE_EQ(static_cast<double>(screw.LineTotal), 43.2);
    EXPECT_EQ(screw.Description, "Schraube" + label);
    EXPECT_EQ(screw.SerialText, "sn-17");
    EXPECT_EQ(screw.SerialTextUpper, "SN-17");
    EXPECT_EQ(screw.Unit, "Stk");
    EXPECT_EQ(screw.ArticleNumber, "A17");
    EXPECT_EQ(screw.Copied1, 11);
    EXPECT_EQ(screw.Copied3, 13);
    // The set's 10 % is already contained in the spread prices, so a discount on the part would be
    // taken off twice.
    EXPECT_EQ(static_cast<double>(screw.DiscountPercent), 0.0);
    const shipping::TBookItem &nut = *kept[1];
    // An id that cannot be read as a number becomes -1.
    EXPECT_EQ(nut.ArticleId, -1);
    EXPECT_DOUBLE_EQ(nut.Quantity, 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(nut.UnitPrice), 5.4);
    EXPECT_EQ(nut.Description, "Mutter" + label);

    shipping::TBookItem plain;
    plain.Description = "Einzeln";
    // An item without a part list is refused and left unchanged, flag and description included.
    EXPECT_FALSE(putPartList->ExpandBookItem(plain, {}));
    EXPECT_FALSE(plain.IsSet);
    EXPECT_EQ(plain.Description, "Einzeln");
}

// The hook finds the service through the registry at each call, so it outlives the unregistering
// of the class but then has nothing to ask.
TEST_F(PartListService, HookGivesTheTextOnlyWhileTheServiceIsRegistered)
{
    // The service object is a temporary and is gone after this line; the text is read back from
    // the table, not from the object.
    service()->StorePartListText(&articles, 3, "gespeichert");
    const auto hook = shipping::PartListTextHookSlot();
    ASSERT_NE(hook, nullptr);
    std::string text;
    hook(&articles, 3, text);
    EXPECT_EQ(text, "gespeichert");

    platform::ClassRegistry::unregisterClass("TPutPartList");
    // The old value shows that the hook clears its output when the class is missing.
    text = "stale";
    hook(&articles, 3, text);
    EXPECT_EQ(text, "");
    // Registered again so that the release below starts from the complete state; it must then
    // empty the hook slot as well.
    shipping::RegisterExtensionClasses();

    shipping::ReleaseExtensionClasses();
    EXPECT_EQ(shipping::PartListTextHookSlot(), nullptr);
}

// The read fails with one message and an empty text. The file must keep its bytes: a file that
// cannot be opened as a database is not replaced by a new table.
TEST_F(PartListService, ATableFileThatIsNoDatabaseIsReported)
{
    testsupport::writeFileBytes(dir.file("PARTLIST.ADT"), "kein SQLite");
    shipping::TPartListResult result;
    service()->GetPartListText(&articles, 1, false, result);
    EXPECT_EQ(result.Text, "");
    ASSERT_EQ(ui.messages.size(), 1u);
    // A search backwards from position 0 can match only at the start, so this compares the
    // beginning of the message and leaves the error detail after it open. The literal is split
    // after the umlaut because the following f's would be read as further hex digits.
    EXPECT_EQ(ui.messages.front().rfind("<B>PARTLIST kann nicht ge\xF6"
                                        "ffnet werden:<BR></B>",
                                        0),
              0u);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("PARTLIST.ADT")), "kein SQLite");
}

// The result starts with values other than empty, so the test sees them reset. Without a table
// there is no folder to work in, and no PARTLIST file may appear.
TEST_F(PartListService, NoDatabaseTableGivesNothing)
{
    shipping::TPartListResult result{"x", 1, 1};
    service()->GetPartListText(nullptr, 1, true, result);
    EXPECT_EQ(result.Text, "");
    EXPECT_EQ(result.Count, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("PARTLIST.ADT")));
}

TEST(LinkTable, AMissingDatabaseFolderIsReported)
{
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    TempDir dir;
    // The folder is never made, so the table can be neither opened nor created in it.
    platform::DbConnection connection(dir.file("fehlt/"));
    shipping::TLinkTableClass link;
    link.Create(&connection, true);
    // The table object exists even after the failure; callers have to test whether it is active.
    EXPECT_FALSE(link.GetTable()->active());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front().rfind("<B>PARTLIST kann nicht ge\xF6"
                                        "ffnet werden:<BR></B>",
                                        0),
              0u);
    // Without the wish to create, a missing table just stays closed.
    shipping::TLinkTableClass quiet;
    quiet.Create(&connection, false);
    // The count is still the one message from the first link.
    EXPECT_EQ(ui.messages.size(), 1u);
    core::registerUiServices(nullptr);
}

// Order rows of a typed grid whose "intern" cells hold part lists.
TEST(RemovePartListLongText, EmptiesTheSecondLineOfEveryPartOfEveryRow)
{
    // This test has no fixture, and an earlier test may have released the classes, so it registers
    // them itself.
    shipping::RegisterExtensionClasses();
    auto grid = widgets::TDataGrid::CreateHeadless();
    grid->Columns().Clear();
    for (const char *name : {"Bezeichnung1", "intern"})
        grid->Columns().Add().SetFieldName(name);
    // Rows 1 and 3 get a part list, while row 2 has an empty "intern" cell between them that must
    // not stop the pass.
    grid->setRowCount(4);
    const int intern = grid->IndexOfField("intern");
    grid->SetCellText(
        intern, 1, partListText({part("1", "1", "1", "a"), part("2", "1", "1", "b")}));
    grid->SetCellText(intern, 3, partListText({part("3", "1", "1", "c")}));
    grid->SetCellText(0,
                      2,
                      "keine St\xFC"
                      "ckliste");

    core::TChannelClassRef found;
    ASSERT_TRUE(core::FindChannelClass("TRemovePartListLongTextClass", found));
    // Without a grid the class does nothing.
    EXPECT_NE(core::CreateSimpleFunction(found, QVariant()), nullptr);
    // The object was created, but without a grid in its argument the long texts are still there.
    EXPECT_NE(grid->GetCellText(intern, 1).find("Langtext 2"), std::string::npos);

    // The work is done during creation. The grid travels as a QObject pointer inside the variant,
    // and the returned object can be dropped at once.
    core::CreateSimpleFunction(found, QVariant::fromValue<QObject *>(grid.get()));

    for (int row : {1, 3}) {
        shipping::TGetDataGridDataPartList list;
        list.SetText(grid->GetCellText(intern, row));
        // Guards the loop below, which would pass without checking anything if the list came back
        // empty.
        ASSERT_FALSE(list.IsEmpty());
        for (const TPartListLine &line : list.Lines()) {
            EXPECT_EQ(line.Fields[shipping::plSecond], "");
            EXPECT_FALSE(line.Fields[shipping::plBezeichnung1].empty());
        }
        // Rewriting the cell must keep the options in front of the lines.
        EXPECT_TRUE(list.PrintOption());
    }
    // An empty cell stays empty; it must not turn into a text with nothing but a separator.
    EXPECT_EQ(grid->GetCellText(intern, 2), "");
    EXPECT_EQ(grid->GetCellText(0, 2),
              "keine St\xFC"
              "ckliste");
}

} // namespace
