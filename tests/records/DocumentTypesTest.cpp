/*
 * Checks the lookups that turn document type numbers and status values into texts, together with
 * smaller helpers for labels, info fields, start tables and a scale read from a file.
 * UserFieldsOrder hands out a reference to shared settings, which ResetUserFieldsOrder returns to
 * their start values. The scale test works in a temporary directory of its own.
 */
#include "records/DocumentTypes.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace records;

TEST(DocumentTypes, Names)
{
    EXPECT_EQ(DocumentTypeName(1), "RECHNUNG");
    EXPECT_EQ(DocumentTypeName(6), "LIEFERSCHEIN");
    EXPECT_EQ(DocumentTypeName(7), "AUFTRAGSBEST\xC4TIGUNG");
    EXPECT_EQ(DocumentTypeName(13), "MULTI");
    EXPECT_EQ(DocumentTypeName(0), "");
    EXPECT_EQ(DocumentTypeName(14), "");
    EXPECT_EQ(OrderTypeNames().size(), 13u);
    ASSERT_EQ(DocumentTypeRegistry().size(), 13u);
    // Type numbers start at 1 and the registry at 0, so type 6 sits at index 5.
    EXPECT_EQ(DocumentTypeRegistry()[5]->ID, 6);
    EXPECT_EQ(DocumentTypeRegistry()[5]->Name, "LIEFERSCHEIN");
    EXPECT_EQ(DocumentTypeRegistry()[5]->Caption, "DOKUMENT");
}

TEST(DocumentTypes, StatusTexts)
{
    struct Case
    {
        int type;
        int status;
        const char *text;
        const char *expected;
    };
    // The type changes the meaning of a status: 4 is "Bezahlt" for type 1, "Ausgezahlt" for 5 and
    // "Gedruckt" for 6. Certain texts override the status; they match without regard to case and
    // come back in a fixed spelling, as with "sr gelöscht!". For status 6 a text survives only if
    // its single ] is the last character: "Storno am 3.4.]" stays, "a]b]" becomes "Storniert".
    const Case cases[] = {
        {1, 4, "", "Bezahlt"},
        {5, 4, "", "Ausgezahlt"},
        {6, 4, "", "Gedruckt"},
        {1, 2, "", "Unbezahlt"},
        {2, 2, "", "Fertig"},
        {1, 1, "", "Abgeschlossen"},
        {14, 1, "", "Abgeschlossen"},
        {13, 1, "", "Gedruckt"},
        {0, 1, "", "Gedruckt"},
        {1, 3, "", "-"},
        {1, 5, "", "Duplikat"},
        {1, 7, "", "Stornovermerk"},
        {6, 0, "x]unfertig", "x]unfertig"},
        {6, 0, "x]Unfertig", "Unfertig"},
        {6, 3, "]unfertig", "]unfertig"},
        {6, 1, "]unfertig", "Gedruckt"},
        {6, 0, "geh\xF6rt zu sr", "geh\xF6rt zu SR"},
        {6, 0, "GEH\xD6RT ZU SR", "geh\xF6rt zu SR"},
        {2, 5, "sr gel\xF6scht!", "SR gel\xF6scht!"},
        {1, 0, "geh\xF6rt zu sr", "Unfertig"},
        {1, 2, "zahlung STORNIERT", "Zahlung storniert"},
        {1, 4, "Zahlung storniert", "Zahlung storniert"},
        {5, 4, "Zahlung storniert", "Ausgezahlt"},
        {1, 6, "Storno am 3.4.]", "Storno am 3.4.]"},
        {1, 6, "Storno ] x", "Storniert"},
        {1, 6, "a]b]", "Storniert"},
        {1, 6, "", ""},
        {1, 6, "ohne", "Storniert"},
        {6, 6, "", "Storniert"},
        {1, 9, "frei", "frei"},
        {6, 9, "frei", "frei"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusText(c.type, c.status, c.text), c.expected)
            << c.type << "/" << c.status << " " << c.text;
}

TEST(DocumentTypes, StripLeadingLabel)
{
    EXPECT_EQ(StripLeadingLabel("Rechnung - 4711", "Rechnung"), "4711");
    // The label goes only together with the " - " behind it; with just a blank the text stays
    // whole.
    EXPECT_EQ(StripLeadingLabel("Rechnung 4711", "Rechnung"), "Rechnung 4711");
    EXPECT_EQ(StripLeadingLabel("Rechnung - ", "Rechnung"), "");
}

TEST(DocumentTypes, InfoFieldsAndUserFieldOrder)
{
    TInfoFields a(3);
    a.SetField(0, "x");
    a.SetField(9, "y");
    // Valid indexes run from 0 to 9; a write beyond them is ignored, and a read gives an empty
    // text.
    a.SetField(10, "ignored");
    TInfoFields b;
    b.Assign(a);
    EXPECT_EQ(b.GetField(9), "y");
    EXPECT_EQ(b.GetField(10), "");
    EXPECT_EQ(a.Value(), 3);
    b.Clear();
    EXPECT_EQ(b.GetField(0), "");
    EXPECT_EQ(GetDefaultInfoFieldNames()[9], "INFO10");

    // Being a reference, o shows the reset below without being fetched again. The reset also keeps
    // these edits from reaching later tests.
    TUserFieldsOrder &o = UserFieldsOrder();
    o.Names[0] = "X";
    o.Flags[13][9] = 0;
    o.Visible[7] = 1;
    ResetUserFieldsOrder();
    EXPECT_EQ(o.Names[0], "INFO1");
    EXPECT_EQ(o.Flags[13][9], 1);
    EXPECT_EQ(o.Visible[4], 1);
    EXPECT_EQ(o.Visible[5], 0);
    EXPECT_EQ(o.Values[3], -1);
}

TEST(DocumentTypes, StartTables)
{
    EXPECT_EQ(OrderMacroNames().size(), 20u);
    EXPECT_STREQ(OrderMacroNames()[14], "[Auftrag-Info10]");
    EXPECT_STREQ(OrderMacroNames()[19], "[Auftrag-Brutto]");
    EXPECT_EQ(CountryImageCodes().size(), 6u);
    EXPECT_EQ(ProvisionBaseNames().size(), 3u);
    EXPECT_EQ(InfoLineActionNames().size(), 4u);
    EXPECT_EQ(PartKeyFieldNames().size(), 5u);
}

TEST(DocumentTypes, ScaleFile)
{
    testsupport::TempDir dir;
    // A missing file and a first line that is no number both give 100. Lines after the first are
    // not used, so "125" followed by "rest" gives 125.
    EXPECT_EQ(ReadScaleFile(dir.path()), 100);
    testsupport::writeFileBytes(dir.file("SCA.INI"), "125\r\nrest\r\n");
    EXPECT_EQ(ReadScaleFile(dir.path()), 125);
    testsupport::writeFileBytes(dir.file("SCA.INI"), "gro\xDF\r\n");
    EXPECT_EQ(ReadScaleFile(dir.path()), 100);
}
