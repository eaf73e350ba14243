/*
 * Runs the record and settings readers against table files written into a temporary directory and
 * against tables in memory. A SuiteTable describes fields and rows; openTable writes it to disk
 * and opens it through the fixture's connection, while memTable gives the same rows without a
 * file. The readers work on the current record, so the tests move through the rows in the order in
 * which they were described. Old values are often put into the targets first, to show whether a
 * reader clears them or leaves them alone.
 */
#include "core/SetupReaders.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "records/DocumentTypes.h"
#include "records/Html.h"
#include "records/PartsGroup.h"
#include "support/RecordingUi.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include "FixtureBytes.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace records;
using testfixture::bytes;
using testsupport::Cell;
using testsupport::SuiteTable;

namespace {

// zlib (windowBits 15) or gzip (windowBits 31) made by zlib itself.
std::string deflated(const std::string &data, int windowBits)
{
    // The zeroed structure makes zlib use its own memory functions.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the whole result lets a single deflate call with Z_FINISH reach the end of the
    // stream; the string is cut to the bytes really written afterwards.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

const std::string kDelivery
    = "\r\n\r\n\r\nAnna\r\nMeier\r\nRing 2\r\nGraz\r\n8010\r\n\r\nAT\r\n1\r\n";

// The extended address data of a customer with a delivery address in use, written by hand.
const std::string kExtb = bytes({"TPF0",
                                 25,
                                 "TAdressExInfoDatasWrapper",
                                 0,
                                 17,
                                 "AdressExInfoDatas",
                                 0x0E,
                                 0x01,
                                 10,
                                 "SimpleData",
                                 0x06,
                                 static_cast<int>(kDelivery.size())})
                          + kDelivery + bytes({8, "DataType", 0x02, 0x01, 0, 0, 0, 0});

// The first line is a marker and the values follow one per line, so value 0 is "0711 123" and
// value 1 the mail address.
const std::string kMemo = "@@@TAdressExObject@@@##||//$75176\r\n0711 123\r\nanna@example.de\r\n";

// The five rows hold the extended data as zlib, as gzip, uncompressed, not at all, and as a zlib
// stream cut off after 30 bytes. The lists of expected results in the tests follow this order, so
// a new row needs an entry there too. The first two rows also carry a memo, once compressed and
// once plain, and a time stamp.
SuiteTable addresses()
{
    return SuiteTable("Adressen")
        .autoInc("ID")
        .memo("MEMO")
        .blob("EXTB")
        .text("adr_47_", 20)
        .row({{"EXTB", Cell::bytes(deflated(kExtb, 15))},
              {"MEMO", Cell::bytes(deflated(kMemo, 15))},
              {"adr_47_", "20240315 101112123"}})
        .row({{"EXTB", Cell::bytes(deflated(kExtb, 31))},
              {"MEMO", Cell::bytes(kMemo)},
              {"adr_47_", "20241315 101112123"}})
        .row({{"EXTB", Cell::bytes(kExtb)}})
        .row({})
        .row({{"EXTB", Cell::bytes(deflated(kExtb, 15).substr(0, 30))}});
}

// The size of 3 by 2 is what the logo test looks for after loading. The fill is needed because a
// new QImage starts with undefined pixels.
std::string pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data.toStdString();
}

class RecordTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn = std::make_unique<platform::DbConnection>(dir.path());
        conn->connect();
    }

    // Declared before the connection, so that it is destroyed after it and the connection is gone
    // before its directory.
    testsupport::TempDir dir;
    std::unique_ptr<platform::DbConnection> conn;
};

// The folder has to be the connection's own directory, because the table is written there first
// and then opened by name. The table is built on a pointer to the connection and must not be used
// after it.
std::unique_ptr<platform::DbTable> openTable(platform::DbConnection &conn,
                                             const std::string &folder,
                                             const SuiteTable &def,
                                             const std::string &name)
{
    def.create(folder);
    auto t = std::make_unique<platform::DbTable>(&conn, name);
    t->open();
    return t;
}

} // namespace

TEST_F(RecordTables, ExtendedAddressFromTheAddressTableIsZlibOnly)
{
    auto t = openTable(*conn, dir.path(), addresses(), "Adressen");
    // From the address table only the first row, the zlib one, counts as data; gzip and
    // uncompressed bytes are treated like an empty field.
    const bool expectedUse[] = {true, false, false, false, false};
    t->first();
    for (bool use : expectedUse) {
        TAdressExInfo info;
        // The old name must be gone even when nothing can be read, so a reused object never shows
        // the previous customer's address.
        info.Lieferanschrift.NName = "alt";
        LoadAdressExInfo(*t, info);
        EXPECT_EQ(info.Lieferanschrift.Use, use) << t->recNo();
        EXPECT_EQ(info.Lieferanschrift.NName, use ? "Meier" : "") << t->recNo();
        if (use) {
            EXPECT_EQ(info.Lieferanschrift.Region, "AT");
        }
        t->next();
    }
}

TEST_F(RecordTables, ExtendedAddressFromAnotherDataSetIsInflatedOrTakenAsStored)
{
    auto m = addresses().memTable();
    // The same rows from a data set other than the address table: gzip and uncompressed bytes are
    // accepted as well, while the empty and the cut-off row still give nothing.
    const bool expectedUse[] = {true, true, true, false, false};
    m->first();
    for (bool use : expectedUse) {
        TAdressExInfo info;
        LoadAdressExInfo(*m, info);
        EXPECT_EQ(info.Lieferanschrift.Use, use) << m->recNo();
        m->next();
    }
    // A data set without the EXTB field must be tolerated and leave no delivery address in use.
    platform::MemTable noField({{"ID", platform::FieldKind::Integer}});
    noField.open();
    noField.append();
    noField.post();
    TAdressExInfo info;
    LoadAdressExInfo(noField, info);
    EXPECT_FALSE(info.Lieferanschrift.Use);
}

TEST_F(RecordTables, ExtraValuesAndTimeStampOfTheAddress)
{
    auto t = openTable(*conn, dir.path(), addresses(), "Adressen");
    TAdressExObject o;
    t->first();
    o.LoadFromDataSet(*t); // compressed memo
    EXPECT_EQ(o.GetValue(0), "0711 123");
    EXPECT_EQ(o.GetValue(1), "anna@example.de");
    // The stamp is read as year, month, day, then hour, minute, second and milliseconds without
    // separators: "20240315 101112123" is 15 March 2024, 10:11:12.123.
    EXPECT_EQ(o.TimeStamp,
              platform::EncodeDate(2024, 3, 15) + *platform::TryEncodeTime(10, 11, 12, 123));
    // The memo text comes back inflated and with its line breaks removed, which is why "$75176"
    // and "0711" run together.
    EXPECT_EQ(o.GetMemoText(*t), "@@@TAdressExObject@@@##||//$751760711 123anna@example.de");

    t->next();
    o.LoadFromDataSet(*t); // plain memo, month 13 in the stamp
    EXPECT_EQ(o.GetValue(1), "anna@example.de");
    // The object still held the first row's stamp, so 0 shows that an invalid date resets it.
    EXPECT_EQ(o.TimeStamp, 0);

    t->next();
    o.LoadFromDataSet(*t); // no memo
    EXPECT_EQ(o.GetValue(0), "");

    t->first();
    // The index is set apart from the call, and GetAdressExObjectText picks the value by it. An
    // index for which the memo has no value gives an empty text.
    SetAdressExObjectIndex(1);
    EXPECT_EQ(GetAdressExObjectText(*t), "anna@example.de");
    SetAdressExObjectIndex(10);
    EXPECT_EQ(GetAdressExObjectText(*t), "");
    SetAdressExObjectIndex(21);
    EXPECT_EQ(GetAdressExObjectText(*t), "");
}

namespace {

// Settings rows are found by Ident, and IDENT is the index that SelectSetupIndex needs. Logo 31 is
// a compressed picture, 32 the same picture as it is, 33 holds bytes that are no picture and 34
// none; 35 is left out so that a missing row can be tested too.
SuiteTable setupTable()
{
    const std::string png = pngBytes();
    return SuiteTable("setup")
        .autoInc("ID")
        .integer("Ident")
        .text("stringItem", 100)
        .memo("MemoItem")
        .blob("logo")
        .index("IDENT", "Ident")
        .row({{"Ident", 964}, {"stringItem", "7"}})
        .row({{"Ident", 219}, {"stringItem", "5"}})
        .row({{"Ident", 650}, {"MemoItem", "Werkzeug\r\n#12Schrauben\r\n"}})
        .row({{"Ident", 651}, {"MemoItem", "12.5-\r\n"}})
        .row({{"Ident", 663}, {"MemoItem", "vk*1.2\r\n"}})
        .row({{"Ident", 661}, {"stringItem", "150"}})
        .row({{"Ident", 14500}, {"MemoItem", "<b>Hallo</b>"}})
        .row({{"Ident", 14501}, {"MemoItem", "0\r\n1,5\r\n1\r\nx\r\n"}})
        .row({{"Ident", 20010}, {"stringItem", " 1.2 "}})
        .row({{"Ident", 20011}, {"stringItem", "1,25"}})
        .row({{"Ident", 31}, {"logo", Cell::bytes(deflated(png, 15))}})
        .row({{"Ident", 32}, {"logo", Cell::bytes(png)}})
        .row({{"Ident", 33}, {"logo", Cell::bytes("kein Bild")}})
        .row({{"Ident", 34}});
}

} // namespace

TEST_F(RecordTables, SettingsTableReaders)
{
    // The table was described as "setup", so this also shows that a name with its extension opens
    // it.
    auto t = openTable(*conn, dir.path(), setupTable(), "setup.ADT");
    ASSERT_TRUE(core::SelectSetupIndex(*t));
    EXPECT_TRUE(platform::Cp1252::sameText(t->indexName(), "IDENT"));

    std::string value;
    EXPECT_TRUE(core::ReadSetupString(*t, 964, value, "d"));
    EXPECT_EQ(value, "7");
    // A missing number returns false and still sets the value, to the default given by the caller.
    EXPECT_FALSE(core::ReadSetupString(*t, 965, value, "d"));
    EXPECT_EQ(value, "d");

    std::vector<std::string> lines = {"alt"};
    EXPECT_TRUE(core::ReadSetupLines(*t, 650, lines, true));
    EXPECT_EQ(lines, (std::vector<std::string>{"Werkzeug", "#12Schrauben"}));
    // For a missing number the last argument decides what happens to the list: false leaves the
    // old lines, true empties it.
    lines = {"alt"};
    EXPECT_FALSE(core::ReadSetupLines(*t, 1, lines, false));
    EXPECT_EQ(lines, std::vector<std::string>{"alt"});
    EXPECT_FALSE(core::ReadSetupLines(*t, 1, lines, true));
    EXPECT_TRUE(lines.empty());

    // ReadSetupNumber reads the current record, so the number has to be found first. Point and
    // comma both count as the decimal sign, and blanks around the number are ignored.
    for (int ident : {20010, 20011}) {
        ASSERT_TRUE(core::FindSetupRecord(*t, ident));
        EXPECT_DOUBLE_EQ(core::ReadSetupNumber(*t), ident == 20010 ? 1.2 : 1.25);
    }
    ASSERT_TRUE(core::FindSetupRecord(*t, 964));
    EXPECT_EQ(core::ReadSetupNumber(*t), 7.0);
    ASSERT_TRUE(core::FindSetupRecord(*t, 650));
    // This record has only a memo, and its empty text reads as 0.
    EXPECT_EQ(core::ReadSetupNumber(*t), 0.0);

    QImage picture;
    EXPECT_TRUE(core::LoadLogo(*t, 31, picture));
    EXPECT_EQ(picture.size(), QSize(3, 2));
    // Emptied so that the second load cannot pass on the first one's picture.
    picture = QImage();
    EXPECT_TRUE(core::LoadLogo(*t, 32, picture));
    EXPECT_EQ(picture.width(), 3);
    EXPECT_FALSE(core::LoadLogo(*t, 33, picture));
    EXPECT_FALSE(core::LoadLogo(*t, 34, picture));
    EXPECT_FALSE(core::LoadLogo(*t, 35, picture));
}

TEST_F(RecordTables, SettingsIndexThatCannotBeSetIsReported)
{
    // No index is described here, which is what makes SelectSetupIndex fail.
    auto t = openTable(*conn,
                       dir.path(),
                       SuiteTable("setup").autoInc("ID").integer("Ident").text("stringItem", 100),
                       "setup");
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    EXPECT_FALSE(core::SelectSetupIndex(*t));
    // The recorder is a local object, so it is taken out again before the ASSERT below, which can
    // leave the test early.
    core::registerUiServices(nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this compares the
    // beginning and leaves the rest of the message open.
    EXPECT_EQ(ui.messages[0].rfind("<B>Einstellungen Zugriffsfehler.</B><BR>", 0), 0u);

    // Without the index a reader still finds the record by its number.
    platform::MemTable m({{"Ident", platform::FieldKind::Integer},
                          {"stringItem", platform::FieldKind::String, 100}});
    m.open();
    m.append();
    m.fieldByName("Ident").setAsInteger(12);
    m.fieldByName("stringItem").setAsString("x");
    m.post();
    std::string value;
    EXPECT_TRUE(core::ReadSetupString(m, 12, value, ""));
    EXPECT_EQ(value, "x");
}

TEST_F(RecordTables, HtmlTextAndOptionsFromTheSettings)
{
    auto t = openTable(*conn, dir.path(), setupTable(), "setup");
    core::SelectSetupIndex(*t);
    THTML h;
    // The first number is the text, the second the option lines. Their values are "0", "1,5", "1"
    // and "x": a scale of 0 becomes 1, "x" is a flag that is off, and the missing mode line gives
    // 2.
    h.LoadFromTable(*t, 14500, 14501);
    EXPECT_EQ(h.Text, "<b>Hallo</b>");
    EXPECT_EQ(h.Scale1, 1.0);
    EXPECT_EQ(h.Scale2, 1.5);
    EXPECT_TRUE(h.Flag1);
    EXPECT_FALSE(h.Flag2);
    EXPECT_EQ(h.Mode, 2);

    // With neither number in the table the object stays as it was. The replacements 1 and 2 come
    // only from reading option lines, so scale and mode keep their initial 0.
    THTML missing;
    missing.Text = "bleibt";
    missing.LoadFromTable(*t, 14600, 14601);
    EXPECT_EQ(missing.Text, "bleibt");
    EXPECT_EQ(missing.Scale1, 0.0);
    EXPECT_EQ(missing.Mode, 0);

    THTML saved;
    saved.Text = "<i>neu</i>";
    saved.Scale1 = 2.5;
    saved.Flag3 = true;
    saved.Mode = 1;
    // Neither number exists yet, so saving has to add both records.
    saved.SaveToTable(*t, 14600, 14601);
    THTML back;
    back.LoadFromTable(*t, 14600, 14601);
    EXPECT_EQ(back.Text, "<i>neu</i>");
    EXPECT_EQ(back.Scale1, 2.5);
    EXPECT_EQ(back.Scale2, 1.0); // 0 reads as 1
    EXPECT_TRUE(back.Flag3);
    EXPECT_EQ(back.Mode, 1);
}

TEST_F(RecordTables, HtmlPartsOfASpoolJob)
{
    auto t = openTable(
        *conn,
        dir.path(),
        SuiteTable("SPOOL").autoInc("ID").memo("HTML_TextPart").memo("HTML_OtherPart").row({}),
        "SPOOL");
    t->first();
    // The parts go into fields of the job's own record, so the caller puts it into edit mode
    // before saving and posts it afterwards; both setting numbers are 0 here.
    t->edit();
    THTML h;
    h.Text = "<p>Job</p>";
    h.Scale2 = 3;
    h.SaveToTable(*t, 0, 0);
    t->post();
    THTML back;
    back.LoadFromTable(*t, 0, 0);
    EXPECT_EQ(back.Text, "<p>Job</p>");
    EXPECT_EQ(back.Scale2, 3.0);
    // The mode was left at 0 when saving and reads back as 2.
    EXPECT_EQ(back.Mode, 2);
}

TEST_F(RecordTables, PartGroupsFromTheSettings)
{
    auto t = openTable(*conn, dir.path(), setupTable(), "setup");
    core::SelectSetupIndex(*t);
    TPartsGroup g;
    // Names, codes and formulas come from three memos and belong together by line number. The
    // second name has neither a code nor a formula line, so its code stays empty and its formula
    // becomes "VKEK".
    g.LoadFromSetup(*t);
    EXPECT_EQ(g.DefaultCode, "7");
    EXPECT_EQ(g.Mode, 0); // 5 is above 2
    // The table says 150, which is not taken over.
    EXPECT_EQ(g.Percentage, 100);
    ASSERT_EQ(g.Count(), 2);
    EXPECT_EQ(g.Items(0).Name, "Werkzeug");
    EXPECT_EQ(g.Items(0).Code, "-12,5");
    EXPECT_EQ(g.Items(0).ItemLines, std::vector<std::string>{"VK*1,2"});
    EXPECT_EQ(g.Items(1).Name, "Schrauben");
    EXPECT_EQ(g.Items(1).Code, "");
    EXPECT_EQ(g.Items(1).ItemLines, std::vector<std::string>{"VKEK"});
    EXPECT_EQ(g.Items(1).Index, 1);

    // Loading an empty table into the same object must drop the two groups from before and put the
    // default group in their place.
    auto empty = openTable(*conn,
                           dir.path(),
                           SuiteTable("leer")
                               .autoInc("ID")
                               .integer("Ident")
                               .text("stringItem", 100)
                               .memo("MemoItem")
                               .index("IDENT", "Ident"),
                           "leer");
    core::SelectSetupIndex(*empty);
    g.LoadFromSetup(*empty);
    ASSERT_EQ(g.Count(), 1);
    EXPECT_EQ(g.Items(0).Name, "Alle");
    EXPECT_EQ(g.DefaultCode, "2");
}

TEST_F(RecordTables, GzsLines)
{
    std::string sixteen, fifteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "z" + std::to_string(i) + "\r\n";
    for (int i = 0; i < 15; ++i)
        fifteen += "z" + std::to_string(i) + "\r\n";
    auto t = openTable(*conn,
                       dir.path(),
                       SuiteTable("Auftraege")
                           .autoInc("ID")
                           .memo("GZS")
                           .row({{"GZS", sixteen}})
                           .row({{"GZS", fifteen}}),
                       "Auftraege");
    std::string a = "x", b = "x";
    t->first();
    ReadGzsLines(*t, a, b);
    EXPECT_EQ(a, "z14");
    EXPECT_EQ(b, "z15");
    t->next();
    ReadGzsLines(*t, a, b);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "");
    platform::MemTable none({{"ID", platform::FieldKind::Integer}});
    none.open();
    a = "x";
    ReadGzsLines(none, a, b);
    EXPECT_EQ(a, "");
}
