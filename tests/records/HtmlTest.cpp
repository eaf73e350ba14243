/*
 * Checks two readers of stored settings and a few caption lookups. THTML takes its options from a
 * list of text lines and writes them back with OptionLines, while TAutoActionItems fills a
 * collection from a binary component stream. The streams are put together with bytes, where a
 * number is one byte and a text its characters, so lengths and kind bytes are spelled out by hand.
 * A stream that cannot be read must leave the collection empty, not partly filled.
 */
#include "records/Html.h"

#include "FixtureBytes.h"

#include <gtest/gtest.h>

using namespace records;
using testfixture::bytes;

TEST(Html, OptionLines)
{
    THTML h;
    // A scale of 0 is replaced by 1.0, and "1,5" is read with a decimal comma. An unreadable flag
    // counts as false, and since the list ends after four lines, Flag3 is false and Mode becomes
    // 2.
    h.LoadOptions({"0", "1,5", "1", "x"});
    EXPECT_EQ(h.Scale1, 1.0);
    EXPECT_EQ(h.Scale2, 1.5);
    EXPECT_TRUE(h.Flag1);
    EXPECT_FALSE(h.Flag2);
    EXPECT_FALSE(h.Flag3);
    EXPECT_EQ(h.Mode, 2);

    // The second load goes into the same object and must overwrite what the first one left, such
    // as Scale2, which falls from 1.5 to 1.0 because "abc" is no number.
    h.LoadOptions({"2", "abc", "0", "1", "1", "1"});
    EXPECT_EQ(h.Scale1, 2.0);
    EXPECT_EQ(h.Scale2, 1.0);
    EXPECT_FALSE(h.Flag1);
    EXPECT_TRUE(h.Flag2);
    EXPECT_TRUE(h.Flag3);
    EXPECT_EQ(h.Mode, 1);
    // The lines are written from the values in use, not from the text loaded: Scale2 comes back as
    // "1", not "abc".
    EXPECT_EQ(h.OptionLines(), (std::vector<std::string>{"2", "1", "0", "1", "1", "1"}));

    h.ResetOptions();
    // A reset is not the state of a new object: it sets Mode to 0, whereas a fresh THTML has 2. It
    // also leaves a scale of 0, which a load would have replaced.
    EXPECT_EQ(h.Scale1, 0.0);
    EXPECT_EQ(h.Mode, 0);
    EXPECT_EQ(THTML().Mode, 2);
}

// In the stream a property is the length of its name, the name, a kind byte and the value. 0x07 is
// followed by an identifier and 0x06 by a text, both with a length first; 0x09 and 0x08 are true
// and false by themselves. 0x0E opens the collection and 0x01 an item, whose properties end with
// 0. The four zeros at the end close the second item, the collection, the property list and the
// list of children. The BCC length of 11 counts CR LF as two bytes.
TEST(AutoActionItems, ReadsTheStoredCollection)
{
    // Two items: the first with every property, enumerations as identifiers; the second
    // with only a blind copy.
    const std::string stream = bytes({"TPF0",
                                      23,
                                      "TAutoActionItemsWrapper",
                                      0,
                                      15,
                                      "AutoActionItems",
                                      0x0E,
                                      0x01,
                                      17,
                                      "PDFFileAfterClose",
                                      0x07,
                                      7,
                                      "aa_auto",
                                      16,
                                      "PDFFileAfterSave",
                                      0x07,
                                      9,
                                      "aa_manual",
                                      12,
                                      "WVLAfterSave",
                                      0x07,
                                      7,
                                      "aa_none",
                                      13,
                                      "WVLAfterClose",
                                      0x07,
                                      7,
                                      "aa_auto",
                                      19,
                                      "PrintAfterSendClose",
                                      0x07,
                                      9,
                                      "aa_manual",
                                      19,
                                      "SendAfterPrintClose",
                                      0x09,
                                      15,
                                      "DefaultMailType",
                                      0x07,
                                      6,
                                      "aa_pdf",
                                      3,
                                      "BCC",
                                      0x06,
                                      11,
                                      "a@x.de\r\nb@y",
                                      7,
                                      "SLayout",
                                      0x09,
                                      14,
                                      "NextDocByClose",
                                      0x08,
                                      0,
                                      0x01,
                                      3,
                                      "BCC",
                                      0x06,
                                      1,
                                      "c",
                                      0,
                                      0,
                                      0,
                                      0});
    TAutoActionItems items;
    items.LoadFromStream(stream);
    // Stops the test on a wrong count, since the reads below rely on indexes 0 and 1.
    ASSERT_EQ(items.Count(), 2);
    const TAutoActionItem &a = items.GetItem(0);
    EXPECT_EQ(a.PDFFileAfterClose, TAutoActionMode::aa_auto);
    EXPECT_EQ(a.PDFFileAfterSave, TAutoActionMode::aa_manual);
    EXPECT_EQ(a.WVLAfterSave, TAutoActionMode::aa_none);
    EXPECT_EQ(a.WVLAfterClose, TAutoActionMode::aa_auto);
    EXPECT_EQ(a.PrintAfterSendClose, TAutoActionMode::aa_manual);
    EXPECT_TRUE(a.SendAfterPrintClose);
    EXPECT_EQ(a.DefaultMailType, TAutoActionMailType::aa_pdf);
    EXPECT_EQ(a.BCC, "a@x.de\r\nb@y");
    EXPECT_TRUE(a.SLayout);
    EXPECT_FALSE(a.NextDocByClose);
    const TAutoActionItem &b = items.GetItem(1);
    EXPECT_EQ(b.BCC, "c");
    // The second item stores nothing but BCC, so its other fields must hold the defaults of a new
    // item and not values carried over from the first, which had aa_pdf and aa_auto here.
    EXPECT_EQ(b.DefaultMailType, TAutoActionMailType::aa_html);
    EXPECT_EQ(b.PDFFileAfterClose, TAutoActionMode::aa_none);
}

TEST(AutoActionItems, BadStreamsLeaveNoItems)
{
    // The stream is laid out correctly, and the length 7 fits "aa_soon"; the load has to fail
    // because no such mode exists.
    const std::string unknownIdent = bytes({"TPF0",
                                            1,
                                            "T",
                                            0,
                                            15,
                                            "AutoActionItems",
                                            0x0E,
                                            0x01,
                                            12,
                                            "WVLAfterSave",
                                            0x07,
                                            7,
                                            "aa_soon",
                                            0,
                                            0,
                                            0,
                                            0});
    // The value is well formed, but an item has no property "Mode". An unknown name makes the
    // whole load fail instead of being skipped.
    const std::string unknownProperty = bytes(
        {"TPF0", 1, "T", 0, 15, "AutoActionItems", 0x0E, 0x01, 4, "Mode", 0x02, 1, 0, 0, 0, 0});
    for (const std::string &s :
         {std::string(), std::string("TPF0"), unknownIdent, unknownProperty}) {
        TAutoActionItems items;
        // With one item present beforehand, a count of 0 shows that a failed load also drops what
        // was there. The failure must stay inside LoadFromStream, as an escaping exception would
        // fail the test.
        items.Add();
        items.LoadFromStream(s);
        EXPECT_EQ(items.Count(), 0);
    }
}

TEST(AutoActionItems, Captions)
{
    EXPECT_EQ(AutoActionModeCaption(TAutoActionMode::aa_manual), "Vorschlag");
    EXPECT_EQ(AutoActionMailTypeCaption(TAutoActionMailType::aa_text), "TEXT");
    // The extension is in lower case and has no dot, unlike the upper-case caption for the same
    // type, so neither can stand in for the other.
    EXPECT_EQ(AutoActionMailTypeExtension(TAutoActionMailType::aa_text), "txt");
}
