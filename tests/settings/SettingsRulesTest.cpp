/*
 * Checks the rules that turn raw input into settings values, without loading a table: name and
 * number clean-up, masks, list repair and fallbacks. Most tests run a list of input and expected
 * pairs through one function. Others call a setter or UpdatePartsDrawingSetup and then read the
 * shared records in core, settings and records that receive the copies. Those records are not part
 * of the TSettings object under test, so a change to them can outlast it.
 */
#include "settings/PartsDrawingSetup.h"
#include "settings/QZHelperSetup.h"
#include "settings/Settings.h"

#include "core/CurrencyFormats.h"
#include "core/FileLinks.h"
#include "records/Macros.h"

#include <gtest/gtest.h>

using settings::TSettings;
using Lines = std::vector<std::string>;

namespace {

TEST(SettingsRules, DatabaseShortName)
{
    struct Case
    {
        const char *path;
        const char *expected;
    };
    // The name is the last path part, with a closing slash ignored, blanks, punctuation and small
    // umlauts turned into underscores, and a limit of 30 characters. The replaced blank counts
    // too: 28 digits, a blank and "9" fill the limit, so ".ABC" is cut off. The literal "M\xE4" is
    // split from "ckel" because c would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"/daten/Firma A&B (alt) [2].x/", "Firma_A_B__alt___2__x"},
        {"/daten/M\xFCller, M\xE4"
         "ckel; \xD6sterreich",
         "M_ller__M_ckel__\xD6sterreich"},
        {"/daten/\xC4"
         "RGER\xDF",
         "\xC4RGER\xDF"}, // capital umlauts and sharp s stay
        {"/daten/a?#+*~!\xA7$={}<>|\\\"", "a________________"},
        {"/daten/0123456789012345678901234567890123456789", "012345678901234567890123456789"},
        {"/daten/0123456789012345678901234567 9.ABC", "0123456789012345678901234567_9"},
        {"relativ", "relativ"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(settings::DatabaseShortName(c.path), c.expected) << c.path;
}

// One call has to keep four places in step: the path and short name in TSettings, their copies in
// the helper record, and the key used by core, which is the short name and not the path.
TEST(SettingsRules, SetDatabasePathCopiesIntoTheHelperRecord)
{
    TSettings s;
    s.SetDatabasePath("/srv/Mandant 1/");
    EXPECT_EQ(s.DatabasePath, "/srv/Mandant 1/");
    EXPECT_EQ(s.DatabaseShortName, "Mandant_1");
    EXPECT_EQ(settings::QZHelperSetup().DatabasePath, "/srv/Mandant 1/");
    EXPECT_EQ(settings::QZHelperSetup().DatabaseShortName, "Mandant_1");
    EXPECT_EQ(core::InternalRootsKey(), "Mandant_1");
    s.SetFirstRecordText("Erster");
    EXPECT_EQ(core::ClipBrdSetup().Setting1Text, "Erster");
}

TEST(SettingsRules, SixDigitNumber)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // Short texts are filled with zeros on the right, so "12" becomes 120000 and not 000012.
    // Values above 900000 are capped there, which is why "1234567" gives 900000 and is not cut to
    // 123456. Letters are let through, and empty text gives 000001.
    const Case cases[] = {{"12", "120000"},
                          {"0000012", "000012"},
                          {"900001", "900000"},
                          {"999999", "900000"},
                          {"1234567", "900000"},
                          {"", "000001"},
                          {"900000", "900000"},
                          {"000001", "000001"},
                          {"AB", "AB0000"}};
    for (const Case &c : cases)
        EXPECT_EQ(settings::NormalizeSixDigitNumber(c.text), c.expected) << c.text;
}

TEST(SettingsRules, NumberLayout)
{
    struct Case
    {
        settings::TNumberLayout in;
        settings::TNumberLayout out;
    };
    // The mask keeps only its zeros, at least one and at most ten. The next number loses leading
    // zeros and is cut from the right to the mask's length: "12345" under "000" gives "123".
    // Prefix, mask and suffix share 20 characters, and the suffix gives way: 10 for "PREFIX-LON"
    // and 5 for the mask leave 5, "SUFFI".
    const Case cases[] = {
        {{" RE- ", "00x0000", " /2024 ", "0042"}, {"RE-", "000000", "/2024", "42"}},
        {{"", "abc", "", "0"}, {"", "0", "", ""}},
        {{"", "000", "", "12345"}, {"", "000", "", "123"}},
        {{"", "000000000000", "", ""}, {"", "0000000000", "", ""}},
        {{"PREFIX-LONGER", "00000", "SUFFIX-LONGER", "x"}, {"PREFIX-LON", "00000", "SUFFI", ""}},
        {{"P", "0000000000", "ABCDEFGHIJ", "100"}, {"P", "0000000000", "ABCDEFGHI", "100"}},
        {{"", "0", "", "1000"}, {"", "0", "", "1"}},
    };
    for (const Case &c : cases) {
        // Normalize changes the layout in place, so it works on a copy and the trace can still
        // show the original input.
        settings::TNumberLayout layout = c.in;
        layout.Normalize();
        SCOPED_TRACE(c.in.Prefix + "|" + c.in.Mask + "|" + c.in.Suffix + "|" + c.in.NextNumber);
        EXPECT_EQ(layout.Prefix, c.out.Prefix);
        EXPECT_EQ(layout.Mask, c.out.Mask);
        EXPECT_EQ(layout.Suffix, c.out.Suffix);
        EXPECT_EQ(layout.NextNumber, c.out.NextNumber);
    }
}

TEST(SettingsRules, UpperLowerPartField)
{
    struct Case
    {
        const char *code;
        std::array<std::uint8_t, 3> digits;
        bool flag;
    };
    // The first three characters are the digits; "3", "x" or a missing character counts as 0
    // without shifting the others, so "3x2" gives 0, 0, 2. The fourth character sets the flag, and
    // a short code clears it.
    const Case cases[] = {{"2101", {2, 1, 0}, true},
                          {"3x2", {0, 0, 2}, false},
                          {"", {0, 0, 0}, false},
                          {"1111", {1, 1, 1}, true},
                          {"0002", {0, 0, 0}, false},
                          {"22", {2, 2, 0}, false}};
    for (const Case &c : cases) {
        settings::TUpperLowerPartField field;
        // Starting from true shows that Parse itself clears the flag when the code does not set
        // it.
        field.Flag = true;
        field.Parse(c.code);
        EXPECT_EQ(field.Digits, c.digits) << c.code;
        EXPECT_EQ(field.Flag, c.flag) << c.code;
    }
}

// Modes 0 to 3 give the number of decimals that are shown even when zero, out of three. A mode
// outside that range, below or above, takes the mask without fixed digits. The setter must also
// refresh the copy in ClipBrdSetup.
TEST(SettingsRules, NumberFormatMaskFollowsTheMode)
{
    const std::pair<int, const char *> cases[] = {{0, "0.###"},
                                                  {1, "0.0##"},
                                                  {2, "0.00#"},
                                                  {3, "0.000"},
                                                  {4, "######.###"},
                                                  {-1, "######.###"}};
    TSettings s;
    for (const auto &[mode, mask] : cases) {
        s.SetNumberFormatMode(mode);
        EXPECT_EQ(s.NumberFormatMask(), mask);
        EXPECT_EQ(core::ClipBrdSetup().NumberMask, mask);
    }
}

// With false the list is replaced by the defaults. With true existing entries stay, and the
// defaults are used only if the list is empty.
TEST(SettingsRules, ResetDocumentKinds)
{
    const Lines defaults{"Nicht \xE4ndern", "LIEFERSCHEIN", "AUFTRAGSBEST\xC4TIGUNG"};
    TSettings s;
    s.DocumentKinds = {"RECHNUNG"};
    s.ResetDocumentKinds(false);
    EXPECT_EQ(s.DocumentKinds, defaults);
    s.DocumentKinds.clear();
    s.ResetDocumentKinds(true);
    EXPECT_EQ(s.DocumentKinds, defaults);
    // Only the first entry decides whether the standard one is put in front, so a match further
    // down leads to a duplicate. The next case shows that a first entry merely beginning with that
    // text is enough.
    s.DocumentKinds = {"RECHNUNG", "Nicht \xE4ndern"};
    s.ResetDocumentKinds(true);
    EXPECT_EQ(s.DocumentKinds, (Lines{"Nicht \xE4ndern", "RECHNUNG", "Nicht \xE4ndern"}));
    s.DocumentKinds = {"Nicht \xE4ndern (Standard)", "RECHNUNG"};
    s.ResetDocumentKinds(true);
    EXPECT_EQ(s.DocumentKinds, (Lines{"Nicht \xE4ndern (Standard)", "RECHNUNG"}));
}

TEST(SettingsRules, ConstructorDefaults)
{
    TSettings s;
    EXPECT_EQ(s.DefaultText.SumLabels[0][2], "+Steuer: [ST1]%");
    EXPECT_EQ(s.DefaultText.SumLabels[12][6], "enthaltene Steuer [ST1]%:");
    for (int n = 0; n < TSettings::FreeFieldCount; ++n) {
        EXPECT_EQ(s.FreeFields[static_cast<std::size_t>(n)].FirstIndex, 10 + n);
        EXPECT_EQ(s.FreeFields[static_cast<std::size_t>(n)].SecondIndex, n);
    }
    EXPECT_EQ(s.SixDigitNumber, "000001");
    EXPECT_EQ(s.Rate1, 0);
    EXPECT_TRUE(s.Salutations.empty());
    // Both calls must return the same object, since callers share one instance.
    EXPECT_EQ(&settings::Settings(), &settings::Settings());
}

// Rate and Caption keep their stored values while disabled; the getters hide them behind 1.5 and "
// 2.W." until Enabled is set.
TEST(SettingsRules, SecondCurrencyCountsOnlyWhenEnabled)
{
    settings::TAlterCurrencyInfo alt;
    alt.Rate = 1.1;
    alt.Caption = " CHF";
    EXPECT_DOUBLE_EQ(alt.GetRate(), 1.5);
    EXPECT_EQ(alt.GetCaption(), " 2.W.");
    alt.Enabled = 1;
    EXPECT_DOUBLE_EQ(alt.GetRate(), 1.1);
    EXPECT_EQ(alt.GetCaption(), " CHF");
}

// A colour of 0 in UserPrinterDef means that none was chosen, so the drawing keeps its 65480,
// while a non-zero colour replaces the old one.
TEST(SettingsRules, PartsDrawingKeepsColoursThatAreZero)
{
    TSettings s;
    records::TPartsDataDrawingSetup &drawing = records::PartsDataDrawingSetup();
    drawing.ArticleFontColor = 65480;
    drawing.ArticleStockColor = 8422504;
    s.UserPrinterDef.DefaultArtikelFontcolor = 0;
    s.UserPrinterDef.DefaultArtikelLagercolor = 0x00FF00;
    s.AlterCurrencyInfo.Caption = " CHF";
    settings::UpdatePartsDrawingSetup(s);
    EXPECT_EQ(drawing.ArticleFontColor, 65480);
    EXPECT_EQ(drawing.ArticleStockColor, 0x00FF00);
    EXPECT_EQ(drawing.CurrencyInfo.Caption1, " CHF");
    EXPECT_EQ(drawing.CurrencyInfo.Caption2, " 2.W."); // not enabled
    // The drawing record holds the address of the group list, not a copy, so it depends on the
    // lifetime of s.
    EXPECT_EQ(drawing.PartsGroup, &s.PartsGroup);
    drawing.PartsGroup = &settings::Settings().PartsGroup; // s goes out of scope
}

} // namespace
