/*
 * Reads and writes the extra data of an address, which is stored as a component stream of items,
 * each a text with a number that tells which field it fills. Loading parses the whole stream into
 * items and then applies them to the fields; saving turns the fields back into items and bytes. An
 * unreadable stream leaves no items and cleared fields. Separate readers fetch just the items or
 * just the delivery address, and the tests hold them against a reading through the component tree.
 * Some tests change the class registry that all of them share.
 */
#include "records/AdressExInfo.h"

#include "FixtureBytes.h"
#include "core/BlobCompression.h"
#include "platform/ClassRegistry.h"
#include "platform/files/Stream.h"
#include "platform/tables/ComponentStream.h"
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <optional>

using namespace records;
using testfixture::bytes;

namespace {

// The delivery address is a text of eleven lines in fixed order: Abt, Anrede1, Anrede2, VName,
// NName, Strasse, Ort, PLZ, country key, country name and the flag for Use. Empty lines must stay,
// since the position alone tells the field; here Anrede2 and the country name are empty.
const std::string kDelivery
    = "Firma \xAC GmbH\r\nHerr\r\n\r\nAnna\r\nMeier\r\nHauptstr. 1\r\nWien\r\n"
      "1010\r\nA\r\n\r\n1\r\n";
// 300 characters are more than the one length byte of a short text can count, so this text needs
// the long kind with a length of four bytes.
const std::string kWarning(300, 'w');

// Three items as the suite writes them: the delivery address (a short text, code 1 as 8 bits),
// a warning of 300 characters (a long text, code 140 as 16 bits) and a layout name (code 271).
const std::string kStream
    = bytes({"TPF0",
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
      + kDelivery
      + bytes({8, "DataType", 0x02, 0x01, 0, 0x01, 10, "SimpleData", 0x0C, 0x2C, 0x01, 0x00, 0x00})
      + kWarning + bytes({8,    "DataType",   0x03, 0x8C, 0x00,       0, 0x01,
                          10,   "SimpleData", 0x06, 8,    "Layout A", 8, "DataType",
                          0x03, 0x0F,         0x01, 0,    0,          0, 0});

} // namespace

TEST(AdressExInfo, ReadsTheStoredDeliveryAddressAndTexts)
{
    TAdressExInfo info;
    info.LoadFromStream(kStream);
    // A reference, so the checks below see the address inside info and not a copy.
    const TLieferAnschrift &d = info.Lieferanschrift;
    EXPECT_EQ(d.Abt, "Firma \xAC GmbH");
    EXPECT_EQ(d.Anrede1, "Herr");
    EXPECT_EQ(d.VName, "Anna");
    EXPECT_EQ(d.NName, "Meier");
    EXPECT_EQ(d.Strasse, "Hauptstr. 1");
    EXPECT_EQ(d.Ort, "Wien");
    EXPECT_EQ(d.PLZ, "1010");
    EXPECT_EQ(d.Region, "\xD6STERREICH"); // the key "A" through the country table
    EXPECT_TRUE(d.Use);
    EXPECT_TRUE(d.Valid());
    EXPECT_EQ(info.Warnings, kWarning);
    EXPECT_EQ(info.FirstDoc_SuperLayoutName, "Layout A");
    EXPECT_EQ(info.Items().size(), 3u);
}

TEST(AdressExInfo, WriterGivesTheSameBytes)
{
    std::vector<TAdressExInfoData> items;
    ASSERT_TRUE(ReadAdressExInfoItems(kStream, items));
    // Equal bytes mean that the writer picks the same kinds as the sample: the narrowest integer
    // that holds the code, a short text up to 255 characters and the long kind beyond.
    EXPECT_EQ(WriteAdressExInfoItems(items), kStream);
}

TEST(AdressExInfo, PropertiesInAnyOrderAndEveryIntegerWidth)
{
    const std::string stream = bytes({"TPF0",
                                      25,
                                      "TAdressExInfoDatasWrapper",
                                      0,
                                      17,
                                      "AdressExInfoDatas",
                                      0x0E,
                                      // DataType before SimpleData, the code in 32 bits
                                      0x01,
                                      8,
                                      "DataType",
                                      0x04,
                                      0x04,
                                      0,
                                      0,
                                      0,
                                      10,
                                      "SimpleData",
                                      0x06,
                                      2,
                                      "14",
                                      0,
                                      0x01,
                                      8,
                                      "DataType",
                                      0x02,
                                      0x02,
                                      10,
                                      "SimpleData",
                                      0x06,
                                      3,
                                      "2,5",
                                      0,
                                      // no SimpleData: an empty text
                                      0x01,
                                      8,
                                      "DataType",
                                      0x02,
                                      24,
                                      0,
                                      // unknown codes are skipped
                                      0x01,
                                      10,
                                      "SimpleData",
                                      0x06,
                                      1,
                                      "x",
                                      8,
                                      "DataType",
                                      0x03,
                                      0xE7,
                                      0x03,
                                      0,
                                      // the later of two items with one code wins
                                      0x01,
                                      10,
                                      "SimpleData",
                                      0x06,
                                      1,
                                      "7",
                                      8,
                                      "DataType",
                                      0x02,
                                      3,
                                      0,
                                      0x01,
                                      10,
                                      "SimpleData",
                                      0x06,
                                      1,
                                      "9",
                                      8,
                                      "DataType",
                                      0x02,
                                      3,
                                      0,
                                      0,
                                      0,
                                      0});
    TAdressExInfo info;
    info.LoadFromStream(stream);
    // The item has its code 4 as the bytes 04 00 00 00 and ahead of its text, so neither the width
    // nor the order of the properties matters.
    EXPECT_EQ(info.SkontoDay, 14);
    // The stored text is "2,5": the comma is the decimal separator.
    EXPECT_EQ(info.SkontoProz, 2.5);
    // Code 24 came without a text, and an empty text is no number, so the index is -1 rather than
    // 0.
    EXPECT_EQ(info.ZConditionIndex, -1);
    EXPECT_EQ(info.ZZDays, 9);
    // Items() keeps what was read, not what was applied: the unknown code 999 and both items with
    // code 3 are among the six.
    EXPECT_EQ(info.Items().size(), 6u);
}

TEST(AdressExInfo, UnknownPropertyRejectsTheWholeBlob)
{
    // The first item is complete and gives SkontoDay 14 on its own. The second carries the
    // property Extra, which the reader does not know.
    const std::string stream = bytes({"TPF0",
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
                                      2,
                                      "14",
                                      8,
                                      "DataType",
                                      0x02,
                                      4,
                                      0,
                                      0x01,
                                      5,
                                      "Extra",
                                      0x02,
                                      1,
                                      8,
                                      "DataType",
                                      0x02,
                                      3,
                                      0,
                                      0,
                                      0,
                                      0});
    TAdressExInfo info;
    // Values from before the load, to show that a rejected stream clears the fields instead of
    // leaving them alone.
    info.SkontoDay = 99;
    info.Lieferanschrift.Abt = "alt";
    info.LoadFromStream(stream);
    EXPECT_EQ(info.SkontoDay, 0); // the first, readable item is not applied either
    EXPECT_EQ(info.Lieferanschrift.Abt, "");
    EXPECT_TRUE(info.Items().empty());

    // The same for an unknown property of the wrapper and a value of the wrong kind.
    std::vector<TAdressExInfoData> items;
    EXPECT_FALSE(ReadAdressExInfoItems(bytes({"TPF0", 1, "T", 0, 3, "Foo", 0x02, 1, 0, 0}), items));
    // Here the code is the text "1" and not an integer, and a text is not converted.
    EXPECT_FALSE(ReadAdressExInfoItems(bytes({"TPF0",
                                              1,
                                              "T",
                                              0,
                                              17,
                                              "AdressExInfoDatas",
                                              0x0E,
                                              0x01,
                                              8,
                                              "DataType",
                                              0x06,
                                              1,
                                              "1",
                                              0,
                                              0,
                                              0,
                                              0}),
                                       items));
}

TEST(AdressExInfo, EmptyOrDamagedStreamGivesTheClearedValues)
{
    // The 60 bytes end inside the name SimpleData of the first item, so not even one property is
    // complete.
    for (const std::string &stream :
         {std::string(), std::string("garbage"), kStream.substr(0, 60)}) {
        TAdressExInfo info;
        // Both fields get values other than their cleared ones, so that the checks below can tell
        // a cleared object from an untouched one.
        info.Vertreter = "x";
        info.Vertreter_Print = false;
        info.LoadFromStream(stream);
        EXPECT_TRUE(info.Items().empty());
        EXPECT_EQ(info.Vertreter, "");
        // Cleared does not mean zero for each field: the index goes to -1 and Vertreter_Print to
        // true.
        EXPECT_EQ(info.ZConditionIndex, -1);
        EXPECT_TRUE(info.Vertreter_Print);
        EXPECT_FALSE(info.Lieferanschrift.Use);
    }
}

TEST(AdressExInfo, ItemReadingRules)
{
    struct Case
    {
        int code;
        const char *text;
        // Each row brings its own test of the loaded object, since every code fills a field of a
        // different name or type.
        std::function<bool(const TAdressExInfo &)> check;
    };
    // Unreadable numbers do not fall back alike: x gives -1 for code 24, true for code 15, false
    // for code 17 and 0 for codes 2 and 12. Code 24 also turns 5 into -1, though 3 and 7 are kept.
    // Code 15 looks at the low byte, so 256 = 0x100 counts as false, and code 145 takes 1 as true
    // but not 2. Code 28 spreads its text over four fields line by line, keeps blanks and leaves a
    // missing line empty.
    const Case cases[] = {
        {24, "5", [](const TAdressExInfo &i) { return i.ZConditionIndex == -1; }},
        {24, "7", [](const TAdressExInfo &i) { return i.ZConditionIndex == 7; }},
        {24, "3", [](const TAdressExInfo &i) { return i.ZConditionIndex == 3; }},
        {24, "x", [](const TAdressExInfo &i) { return i.ZConditionIndex == -1; }},
        {15, "0", [](const TAdressExInfo &i) { return !i.Vertreter_Print; }},
        {15, "x", [](const TAdressExInfo &i) { return i.Vertreter_Print; }},
        {15, "256", [](const TAdressExInfo &i) { return !i.Vertreter_Print; }}, // low byte 0
        {17, "x", [](const TAdressExInfo &i) { return !i.Vertreter_Provision_IsClose; }},
        {17, "1", [](const TAdressExInfo &i) { return i.Vertreter_Provision_IsClose; }},
        {145, "1", [](const TAdressExInfo &i) { return i.Auto0Tax; }},
        {145, "2", [](const TAdressExInfo &i) { return !i.Auto0Tax; }},
        {2, "x", [](const TAdressExInfo &i) { return i.SkontoProz == 0; }},
        {12, "x", [](const TAdressExInfo &i) { return i.VertreterID == 0; }},
        {19, "42", [](const TAdressExInfo &i) { return i.AdressExInfoCareOfAdress.ID == 42; }},
        {8,
         "a\r\nb\r\n",
         [](const TAdressExInfo &i) {
             return i.ArtikelRabatt == std::vector<std::string>{"a", "b"};
         }},
        {28,
         "  x \r\ny\r\nz",
         [](const TAdressExInfo &i) {
             return i.Expression.Source == "  x " && i.Expression.Dest == "y"
                    && i.Expression.DestFormatA == "z" && i.Expression.DestFormatB.empty();
         }},
        {120, "calc", [](const TAdressExInfo &i) { return i.ExtraCalcProvider().Text == "calc"; }},
    };
    for (const Case &c : cases) {
        TAdressExInfo info;
        // The stream holds this one item, so fields with other codes keep their cleared values and
        // cannot disturb the check.
        info.LoadFromStream(WriteAdressExInfoItems({{c.text, c.code}}));
        EXPECT_TRUE(c.check(info)) << c.code << " " << c.text;
    }
}

TEST(AdressExInfo, SaveAndLoadKeepEveryValue)
{
    TAdressExInfo a;
    a.LUID = "L1";
    a.LINKUID = "L2";
    a.FirstDoc = "F";
    a.EndDoc = "E";
    a.FirstDoc_SuperLayoutName = "FS";
    a.EndDoc_SuperLayoutName = "ES";
    a.CurrencyInfo_2EURO = 1.95583;
    a.CurrentGewinn = -12.5;
    a.Lieferanschrift.Abt = "Abt";
    a.Lieferanschrift.NName = "Nachname";
    // A country name that goes through the text as it is; the check after the reload shows that it
    // is not turned into a key.
    a.Lieferanschrift.Region = "Polen";
    a.Lieferanschrift.Use = true;
    a.SkontoProz = 3;
    a.SkontoDay = 10;
    a.ZZDays = 30;
    a.Default_Worker = "W";
    a.SuperLayoutname = "S";
    a.Vertreter = "V";
    a.VertreterID = 7;
    a.ArtikelRabatt = {"r1", "r2"};
    a.Vertreter_DirectProvsion = 1.5;
    // The cleared value is true, so false is what shows that the field was really stored.
    a.Vertreter_Print = false;
    a.Vertreter_Provision = 2.25;
    a.Vertreter_Provision_IsClose = true;
    a.ProvisionsInfo = {"p"};
    a.ProvisionsPayInfo = "pp";
    a.AdressExInfoCareOfAdress = {"c/o", 5};
    a.ZConditionIndex = 9;
    a.Expression = {"s", "d", "fa", "fb"};
    a.ExtraCalcProvider().Text = "prov";
    // Long enough to need the long text kind, which the search in the saved bytes looks for.
    a.Warnings = std::string(300, 'w');
    a.CryptedData = "crypt";
    a.Auto0Tax = true;
    a.AdressBookKonto = 1200;
    a.LongTextMacro = "m";
    // Saving also rebuilds Items(), which the next line counts.
    const std::string stream = a.SaveToStream();
    EXPECT_EQ(a.Items().size(), 33u);
    // A text over 255 characters goes as a long text.
    EXPECT_NE(stream.find(bytes({0x0C, 0x2C, 0x01, 0x00, 0x00}) + std::string(300, 'w')),
              std::string::npos);

    TAdressExInfo b;
    b.LoadFromStream(stream);
    // The second save can only repeat the first byte for byte if the load has taken in each value
    // that the save writes.
    EXPECT_EQ(b.SaveToStream(), stream);
    EXPECT_EQ(b.Lieferanschrift.Region, "Polen"); // written in line 9, key line empty
    EXPECT_TRUE(b.Lieferanschrift.Use);
    EXPECT_EQ(b.AdressExInfoCareOfAdress.Name, "c/o");
    EXPECT_EQ(b.CurrencyInfo_2EURO, 1.95583);
    EXPECT_FALSE(b.Vertreter_Print);
}

TEST(AdressExInfo, ClearOrderpartKeepsTheCustomerPart)
{
    TAdressExInfo info;
    info.Vertreter = "V";
    info.SkontoDay = 5;
    info.FirstDoc = "F";
    info.LUID = "L";
    info.CurrentGewinn = 3;
    info.Vertreter_Print = false;
    info.ProvisionsInfo = {"x"};
    info.Lieferanschrift.Abt = "A";
    // With false the fields of the order alone are cleared, while Vertreter, SkontoDay, FirstDoc
    // and the delivery address stay.
    info.ClearOrderpart(false);
    EXPECT_EQ(info.Vertreter, "V");
    EXPECT_EQ(info.SkontoDay, 5);
    EXPECT_EQ(info.FirstDoc, "F");
    EXPECT_EQ(info.Lieferanschrift.Abt, "A");
    EXPECT_EQ(info.LUID, "");
    EXPECT_EQ(info.CurrentGewinn, 0);
    // Clearing puts the flag back to true, its starting value, not to false.
    EXPECT_TRUE(info.Vertreter_Print);
    EXPECT_TRUE(info.ProvisionsInfo.empty());
    // With true the part kept above goes as well.
    info.ClearOrderpart(true);
    EXPECT_EQ(info.FirstDoc, "");
}

TEST(AdressExInfo, AssignCopiesValuesButNotItemsNorUse)
{
    TAdressExInfo a;
    // The source has three items and an address in use, so the two things that Assign leaves out
    // would be seen if they came along.
    a.LoadFromStream(kStream);
    TAdressExInfo b;
    b.Assign(a);
    EXPECT_EQ(b.Lieferanschrift.NName, "Meier");
    EXPECT_EQ(b.Warnings, kWarning);
    // The flag is true in the source: the address is copied but has to be switched on in the
    // target by itself.
    EXPECT_FALSE(b.Lieferanschrift.Use);
    EXPECT_TRUE(b.Items().empty());
}

TEST(AdressExInfo, MoreDataOfTheSecondClass)
{
    TAdressExInfo2 a;
    a.MoreData = {"eins", "zwei"};
    a.Vertreter = "V";
    const std::string stream = a.SaveToStream();
    // One item more than the 33 of the first class, since MoreData travels as an item of its own
    // with code 100.
    ASSERT_EQ(a.Items().size(), 34u);
    EXPECT_EQ(a.Items().front().DataType, 100); // written before all others

    TAdressExInfo2 b;
    // Old content, so that the load has to replace the list; appending would leave three entries.
    b.MoreData = {"alt"};
    b.LoadFromStream(stream);
    EXPECT_EQ(b.MoreData, (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_EQ(b.Vertreter, "V");
    // An empty stream clears the list of the second class together with the inherited fields.
    b.LoadFromStream(std::string());
    EXPECT_TRUE(b.MoreData.empty());

    TAdressExInfo2 c;
    // Assign has to cover the added list too, not just the fields of the first class.
    c.Assign(a);
    EXPECT_EQ(c.MoreData, a.MoreData);
}

TEST(LieferAnschrift, TextForm)
{
    TLieferAnschrift d;
    // Four lines without a break at the end: the lines that are missing leave their fields empty,
    // and a missing eleventh line means not in use.
    d.LoadFromText("Abt\r\nAnrede1\r\nAnrede2\r\nVName");
    EXPECT_EQ(d.Abt, "Abt");
    EXPECT_EQ(d.Anrede1, "Anrede1");
    EXPECT_EQ(d.Anrede2, "Anrede2");
    EXPECT_EQ(d.VName, "VName");
    EXPECT_EQ(d.NName, "");
    EXPECT_FALSE(d.Use);
    EXPECT_FALSE(d.Valid());

    // Eight breaks lead to the ninth line with the key CH. The key goes before the name in the
    // tenth line, so the region is the table's spelling SCHWEIZ and not Schweiz. This text also
    // uses bare line feeds.
    d.LoadFromText("\n\n\n\n\n\n\n\nCH\nSchweiz\n\n");
    EXPECT_EQ(d.Region, "SCHWEIZ");
    d.LoadFromText("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nPolen\r\n");
    // The key line is empty here, so the name of the tenth line is taken unchanged.
    EXPECT_EQ(d.Region, "Polen");

    d.Abt = "A";
    d.Strasse = "S";
    d.Ort = "O";
    d.PLZ = "1";
    d.Use = true;
    // No name of a person is set: Abt, Strasse, Ort and PLZ are enough together with the region
    // and the flag.
    EXPECT_TRUE(d.Valid());
    // Each of the eleven lines gets its break, empty ones too. The region goes into the tenth line
    // and the key line before it stays empty.
    EXPECT_EQ(d.SaveToText(), "A\r\n\r\n\r\n\r\n\r\nS\r\nO\r\n1\r\n\r\nPolen\r\n1\r\n");
    d.Clear();
    EXPECT_TRUE(d.Use); // Clear keeps the flag
    EXPECT_EQ(d.Abt, "");
    // A lone CR breaks too, LF CR are two breaks, and lines past the eleventh are ignored.
    d.Use = false;
    // The breaks give Abt, Anrede1, an empty line between LF and CR, VName, six empty lines and
    // then 1 as the eleventh line. Use was set to false just before, because Clear keeps it, so
    // true at the end can only come from that line.
    d.LoadFromText("Abt\rAnrede1\n\rVName\r\n\n\n\n\n\n\n1\nmore\r\nlines");
    EXPECT_EQ(d.Abt, "Abt");
    EXPECT_EQ(d.Anrede1, "Anrede1");
    EXPECT_EQ(d.Anrede2, "");
    EXPECT_EQ(d.VName, "VName");
    EXPECT_TRUE(d.Use);
}

namespace {

// A calculation provider as another program of the suite would register it.
class TestProvider final : public TCustomExtraCalcProvider
{
    Q_OBJECT
};

} // namespace

TEST(AdressExInfo, RegisteredProviderClassIsCreated)
{
    // Made and asked before the class is registered, so it has to get by without TestProvider.
    TAdressExInfo without;
    EXPECT_EQ(qobject_cast<TestProvider *>(&without.ExtraCalcProvider()), nullptr);

    platform::ClassRegistry::registerClass<TestProvider>("TExtraCalcProvider");
    // A new object is needed here, so that its provider is looked up with the class already
    // registered.
    TAdressExInfo with;
    EXPECT_NE(qobject_cast<TestProvider *>(&with.ExtraCalcProvider()), nullptr);

    // A class of that name that does not derive from the base is not taken.
    platform::ClassRegistry::registerClass<QObject>("TExtraCalcProvider");
    // The name now leads to a plain QObject, which cannot serve as a provider; the object must
    // still return a usable reference of its own.
    TAdressExInfo other;
    EXPECT_EQ(qobject_cast<TestProvider *>(&other.ExtraCalcProvider()), nullptr);
    // The registry outlives this test, so the name is taken out again before others create their
    // objects.
    platform::ClassRegistry::unregisterClass("TExtraCalcProvider");
}

namespace {

// The items as the component tree gives them, by the item classes' rules: the oracle for the
// scanning readers.
std::optional<std::vector<TAdressExInfoData>> itemsByTree(const std::string &stream)
{
    std::vector<TAdressExInfoData> items;
    // An empty stream is a valid list without items. That differs from std::nullopt, which stands
    // for a stream that is refused.
    if (stream.empty())
        return items;
    platform::Component c;
    try {
        c = platform::ComponentStream::read(stream);
    } catch (const platform::ComponentStreamError &) {
        // Whatever the component reader throws on must make the scanning reader return false.
        return std::nullopt;
    }
    for (const platform::ComponentProperty &p : c.properties) {
        // Names are compared without regard to case, and any other property of the wrapper refuses
        // the stream as a whole.
        if (!platform::Cp1252::sameText(p.name, "AdressExInfoDatas")
            || p.value.type() != platform::ComponentValueType::Collection)
            return std::nullopt;
        for (const platform::ComponentItem &item : p.value.items()) {
            // A property that the item does not name keeps its initial value, so an item without
            // text or without code still counts.
            TAdressExInfoData data;
            for (const platform::ComponentProperty &q : item.properties) {
                // The value must convert to a text as well as carry the right name; a number under
                // SimpleData drops through to the refusal below.
                if (platform::Cp1252::sameText(q.name, "SimpleData") && q.value.toText()) {
                    data.SimpleData = *q.value.toText();
                } else if (platform::Cp1252::sameText(q.name, "DataType") && q.value.toInteger()
                           && *q.value.toInteger() >= INT32_MIN
                           && *q.value.toInteger() <= INT32_MAX) {
                    data.DataType = static_cast<int>(*q.value.toInteger());
                } else {
                    // One bad property discards the items collected so far, too.
                    return std::nullopt;
                }
            }
            items.push_back(data);
        }
    }
    return items;
}

void expectReadersAgree(const std::string &stream)
{
    // The callers run through a great many damaged streams, so a failure has to print the bytes it
    // happened with.
    SCOPED_TRACE(testing::PrintToString(stream));
    const auto expected = itemsByTree(stream);
    std::vector<TAdressExInfoData> items;
    EXPECT_EQ(ReadAdressExInfoItems(stream, items), expected.has_value());
    // After a refusal the vector has to be empty: the reader may not leave behind the items it had
    // passed before the damage.
    EXPECT_EQ(items, expected.value_or(std::vector<TAdressExInfoData>()));

    TLieferAnschrift address;
    // Each item with code 1 overwrites the whole address, so the last one in the stream decides,
    // even if it is empty or not in use.
    for (const TAdressExInfoData &item : expected.value_or(std::vector<TAdressExInfoData>())) {
        if (item.DataType == 1)
            address.LoadFromText(item.SimpleData);
    }
    const DeliveryAddressInfo delivery = ReadDeliveryAddressInfo(stream);
    // False both for a refused stream and for a valid one without items; the caller cannot tell
    // them apart by this flag.
    EXPECT_EQ(delivery.hasItems, expected && !expected->empty());
    EXPECT_EQ(delivery.address.SaveToText(), address.SaveToText());
    EXPECT_EQ(delivery.address.Use, address.Use);
    // And what a loaded object shows.
    TAdressExInfo info;
    // A third way to the same address, through the full load with all fields, so that the quick
    // reader and the object cannot drift apart.
    info.LoadFromStream(stream);
    EXPECT_EQ(info.Lieferanschrift.SaveToText(), delivery.address.SaveToText());
    EXPECT_EQ(info.Items().empty(), !delivery.hasItems);
}

} // namespace

// The readers scan the stream instead of building it, since every row of a search reads two of
// them; they must take, refuse and give exactly what the component tree does.
TEST(AdressExInfo, ScanningReadersAgreeWithTheComponentTree)
{
    // The country name AT stands in the tenth line with the key line empty, and the last line is
    // empty, so this address is not in use although it is the later one.
    const std::string second
        = "Zweite\r\n\r\n\r\nEva\r\nOtt\r\nGasse 2\r\nGraz\r\n8010\r\n\r\nAT\r\n\r\n";
    // Beside whole streams the list has odd ones: names in other cases, a UTF-8 text of six bytes,
    // a code of 64 bits that still fits 32, then 2^40, which does not, a number in place of the
    // text, and a foreign property. The UTF-8 literal is split in two because the d of "den" would
    // otherwise be read as part of the hex escape.
    const std::vector<std::string> streams = {
        kStream,
        // Two delivery addresses: the later wins, here one not in use.
        WriteAdressExInfoItems({{kDelivery, 1}, {"x", 5}, {second, 1}}),
        // A delivery address item without its text, and items without a code.
        WriteAdressExInfoItems({{"", 1}, {"ohne Code", 0}}),
        WriteAdressExInfoItems({}),
        // The text as UTF-8 and the code as 64 bits.
        bytes({"TPF0",
               1,
               "T",
               0,
               17,
               "adressexinfodatas",
               0x0E,
               0x01,
               10,
               "simpledata",
               0x14,
               6,
               0,
               0,
               0,
               "L\xC3\xA4"
               "den",
               8,
               "DATATYPE",
               0x13,
               1,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0}),
        // A code beyond 32 bits, a text of the wrong kind, a foreign property.
        bytes({"TPF0", 1,    "T", 0,          17,   "AdressExInfoDatas",
               0x0E,   0x01, 8,   "DataType", 0x13, 0,
               0,      0,    0,   1,          0,    0,
               0,      0,    0,   0,          0}),
        bytes({"TPF0",
               1,
               "T",
               0,
               17,
               "AdressExInfoDatas",
               0x0E,
               0x01,
               10,
               "SimpleData",
               0x02,
               1,
               0,
               0,
               0,
               0}),
        bytes({"TPF0", 1, "T", 0, 5, "Other", 0x02, 1, 0, 0}),
    };
    for (const std::string &stream : streams) {
        // Cuts each stream at every length from nothing to the whole, so each place where a reader
        // might run past the end comes up.
        for (std::size_t n = 0; n <= stream.size(); ++n)
            expectReadersAgree(stream.substr(0, n));
    }
    // Starts behind the four signature bytes, so that each changed stream still passes for a
    // component and the damage reaches the parsing itself.
    for (std::size_t i = 4; i < kStream.size(); ++i) {
        // Most of these bytes mark value kinds or list ends in the streams above, so a byte put in
        // a new place turns lengths, names and values into one another. 0xFF stands for an
        // overlong length.
        for (int b : {0x00, 0x01, 0x02, 0x04, 0x06, 0x09, 0x0C, 0x0E, 0x13, 0x14, 0xFF}) {
            // A fresh copy each time, so that one byte at most differs from the sample.
            std::string s = kStream;
            s[i] = static_cast<char>(b);
            expectReadersAgree(s);
        }
    }
}

TEST(AdressExInfo, StoredDeliveryAddressIsZlibOnly)
{
    platform::MemoryStream plain(kStream);
    platform::MemoryStream packed;
    core::CompressStream(plain, packed);
    // The stored form is the compressed one, so the reader unpacks first and then scans for the
    // address as before.
    const DeliveryAddressInfo read = ReadStoredDeliveryAddressInfo(packed.bytes());
    EXPECT_TRUE(read.hasItems);
    EXPECT_EQ(read.address.Abt, "Firma \xAC GmbH");
    EXPECT_TRUE(read.address.Use);
    // Not compressed, cut short, or nothing: no data, as the table reader finds none.
    for (const std::string &stored :
         {kStream, packed.bytes().substr(0, packed.bytes().size() / 2), std::string()}) {
        const DeliveryAddressInfo none = ReadStoredDeliveryAddressInfo(stored);
        // Neither the plain stream, though readable by the other reader, nor half of the packed
        // one gives a partial address: the result is the same as for no data.
        EXPECT_FALSE(none.hasItems);
        EXPECT_FALSE(none.address.Use);
        EXPECT_EQ(none.address.Abt, "");
    }
}

TEST(AdressExInfo, MathFunctionBaseIsFoundByNameButNeverCreated)
{
    // Another test or the program start may have registered the class already. Taking it out first
    // makes sure that the call below is what brings it in.
    platform::ClassRegistry::unregisterClass("TFTarvoMathFunction");
    EXPECT_FALSE(platform::ClassRegistry::isRegistered("TFTarvoMathFunction"));
    RegisterAdressExInfoClasses();
    // The name is written in lower case on purpose: the registry finds classes without regard to
    // case.
    const auto entry = platform::ClassRegistry::find("tftarvomathfunction");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->descendsFrom(TFTarvoMathFunction::staticMetaObject));
    // The entry exists so that the class can be found and descent from it checked, but there is
    // nothing to construct, so create gives a null pointer.
    EXPECT_EQ(platform::ClassRegistry::create("TFTarvoMathFunction"), nullptr);
    EXPECT_TRUE(platform::ClassRegistry::isRegistered("TCustomExtraCalcProvider"));
}

#include "AdressExInfoTest.moc"
