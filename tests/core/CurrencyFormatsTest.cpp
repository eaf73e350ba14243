/*
 * Checks the amount masks, rounding to 0.05, the percent helpers and the settings read from
 * ALTEURO.INI. The code under test works on process-wide state: the format settings, the currency
 * globals and the currency setup, all changed through the references their accessors return. Tests
 * set these values directly or let InitCurrencySetup fill them from a file in a temporary folder,
 * then look at formatted text and computed amounts. The fixture saves the state and puts it back,
 * so the tests do not depend on their order.
 */
#include "core/CurrencyFormats.h"

#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"

#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace core;

namespace {

// Keeps the process-wide formats and currency globals as they were.
class CurrencyTest : public ::testing::Test
{
protected:
    // GoogleTest runs this even after a fatal assertion in the test body, so changed globals do
    // not reach the next test.
    void TearDown() override
    {
        platform::formatSettings() = m_formats;
        CurrencyGlobals() = m_globals;
        CurrencySetup() = m_setup;
    }

private:
    // These initialisers run when the fixture is constructed, before the test body, and so hold
    // copies of the state as the test found it.
    platform::FormatSettings m_formats = platform::formatSettings();
    TCurrencyGlobals m_globals = CurrencyGlobals();
    TQZCurrencySetup m_setup = CurrencySetup();
};

} // namespace

TEST_F(CurrencyTest, MasksByDecimalsMode)
{
    struct Case
    {
        int mode;
        const char *mask;
    };
    // Modes 1 and 4 give three and four decimals. Mode 3 stands for a value without a meaning of
    // its own and falls back to two.
    const Case cases[] = {{0, "#############0.00"},
                          {1, "#############0.000"},
                          {4, "#############0.0000"},
                          {3, "#############0.00"}};
    for (const Case &c : cases) {
        CurrencyGlobals().AmountDecimalsMode = c.mode;
        EXPECT_EQ(AmountFormatMask(), c.mask) << c.mode;
    }
    EXPECT_EQ(TwoDecimalFormatMask(), "#############0.00");
    // In a mask the comma and point are only placeholders; the printed characters come from the
    // format settings, here a point for thousands and a comma for decimals.
    EXPECT_EQ(platform::FormatFloat(ThousandsFormatPrefix() + TwoDecimalFormatMask(), 1234567.5),
              "1.234.567,50");
}

TEST_F(CurrencyTest, AmountMasksWithTheCurrencySign)
{
    EXPECT_EQ(platform::FormatFloat(AmountFormatMask() + CurrencyGlobals().CurrencyMaskSign, -12.5),
              "-12,50 \x80");
    // The Swiss sign quotes its point so the mask prints it as a point.
    platform::formatSettings().decimalSeparator = '.';
    platform::formatSettings().thousandSeparator = '\'';
    EXPECT_EQ(platform::FormatFloat(",###0.00 SFr\".\"", 1234.5), "1'234.50 SFr.");
}

TEST_F(CurrencyTest, FiveRappenRounding)
{
    struct Case
    {
        double value;
        double rounded;
    };
    // Halves go away from zero: 0.125 is 2.5 steps of 0.05 and becomes 3 steps, 0.15, and -0.125
    // mirrors it. 0.124 is 2.48 steps and goes down to 0.10.
    const Case cases[] = {{0.12, 0.10},
                          {0.125, 0.15},
                          {-0.125, -0.15},
                          {0.124, 0.10},
                          {1.975, 2.0},
                          {-0.02, 0.0},
                          {10.0, 10.0},
                          {0.175, 0.2}};
    CurrencyGlobals().SwissFormat = true;
    for (const Case &c : cases) {
        double v = c.value;
        RoundToFiveRappen(v, true);
        EXPECT_DOUBLE_EQ(v, c.rounded) << c.value;
    }
}

// The second argument chooses which setting is asked: true follows SwissFormat, false follows
// AltCurrency.FlagA. With FlagA set and SwissFormat off, only the call with false rounds.
TEST_F(CurrencyTest, RoundingOnlyWhenSwissOrSecondCurrencyAsks)
{
    double v = 0.12;
    RoundToFiveRappen(v, false);
    EXPECT_DOUBLE_EQ(v, 0.12);
    CurrencySetup().AltCurrency.FlagA = true;
    RoundToFiveRappen(v, true); // skipped
    EXPECT_DOUBLE_EQ(v, 0.12);
    RoundToFiveRappen(v, false);
    EXPECT_DOUBLE_EQ(v, 0.10);
}

TEST_F(CurrencyTest, Percents)
{
    EXPECT_DOUBLE_EQ(AddPercent(true, 100, 19), 119);
    EXPECT_DOUBLE_EQ(SubtractPercent(true, 100, 3), 97);
    EXPECT_DOUBLE_EQ(AddPercent(true, 10.01, 7.7), 10.01 + 0.77077);
    // From here on the results are rounded to 0.05. 10.78077 is about 215.6 steps, so it becomes
    // 216 steps or 10.80, while 9.76 is 195.2 steps and becomes 9.75.
    CurrencyGlobals().SwissFormat = true;
    EXPECT_DOUBLE_EQ(AddPercent(true, 10.01, 7.7), 10.80); // 10.78077 to 0.05
    EXPECT_DOUBLE_EQ(SubtractPercent(true, 10.0, 2.5), 9.75);
    EXPECT_DOUBLE_EQ(SubtractPercent(true, 10.0, 2.4), 9.75); // 9.76
    CurrencySetup().AltCurrency.Rate = 1.5;
    EXPECT_DOUBLE_EQ(ToSecondCurrency(10), 15);
}

TEST_F(CurrencyTest, AltEuroIni)
{
    struct Case
    {
        const char *name;
        const char *ini; // nullptr: no file
        const char *signText;
        const char *currencyString;
        const char *maskSign;
        char decimal;
        char thousands;
        bool swiss;
        int decimalsMode;
        bool singleRounding;
    };
    // EURO=0 switches to the Swiss separators and mask sign but leaves the sign text and currency
    // string alone. The mask sign gets a leading blank even if the configured sign has none, and
    // with NULL=1 only that blank is left. For NACHKOMMA3 the values 1 and 4 are taken over as the
    // mode, and 3 ends as 0.
    const Case cases[] = {
        {"no file", nullptr, " \x80", " \x80", " \x80", ',', '.', false, 0, false},
        {"Swiss without a sign",
         "[COUNTRY]\r\nEURO=0\r\n",
         " \x80",
         " \x80",
         " SFr\".\"",
         '.',
         '\'',
         true,
         0,
         false},
        {"Swiss with a sign",
         "[COUNTRY]\r\nEURO=0\r\n[CH-CHAR]\r\nVALUE=CHF\r\n",
         " \x80",
         " \x80",
         " CHF",
         '.',
         '\'',
         true,
         0,
         false},
        {"sign without a blank",
         "[EUCHAR]\r\nVALUE=EUR\r\n",
         "EUR",
         "EUR",
         " EUR",
         ',',
         '.',
         false,
         0,
         false},
        {"no sign", "[EUCHAR]\r\nVALUE=EUR\r\nNULL=1\r\n", "", "", " ", ',', '.', false, 0, false},
        {"three decimals",
         "[COUNTRY]\r\nNACHKOMMA3=1\r\n",
         " \x80",
         " \x80",
         " \x80",
         ',',
         '.',
         false,
         1,
         false},
        {"four decimals",
         "[COUNTRY]\r\nNACHKOMMA3=4\r\n",
         " \x80",
         " \x80",
         " \x80",
         ',',
         '.',
         false,
         4,
         false},
        {"3 is no mode",
         "[COUNTRY]\r\nNACHKOMMA3=3\r\n",
         " \x80",
         " \x80",
         " \x80",
         ',',
         '.',
         false,
         0,
         false},
        {"single amounts",
         "[COUNTRY]\r\nEINZELNOT5RAPPEN=1\r\n",
         " \x80",
         " \x80",
         " \x80",
         ',',
         '.',
         false,
         0,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (c.ini)
            testsupport::writeFileBytes(dir.file("ALTEURO.INI"), c.ini);
        // Both globals go back to their defaults before each case, so a value set by the previous
        // INI file cannot pass for a default of this one.
        CurrencyGlobals() = TCurrencyGlobals{};
        platform::formatSettings() = platform::FormatSettings{};
        InitCurrencySetup(dir.path());
        EXPECT_EQ(CurrencySignText(), c.signText);
        EXPECT_EQ(platform::formatSettings().currencyString, c.currencyString);
        EXPECT_EQ(CurrencyGlobals().CurrencyMaskSign, c.maskSign);
        EXPECT_EQ(platform::formatSettings().decimalSeparator, c.decimal);
        EXPECT_EQ(platform::formatSettings().thousandSeparator, c.thousands);
        EXPECT_EQ(CurrencyGlobals().SwissFormat, c.swiss);
        EXPECT_EQ(CurrencyGlobals().AmountDecimalsMode, c.decimalsMode);
        EXPECT_EQ(CurrencySetup().SingleAmountFiveRappen, c.singleRounding);
        EXPECT_EQ(platform::formatSettings().dateSeparator, '.');
        EXPECT_EQ(platform::formatSettings().currencyDecimals, 2);
        if (c.ini) {
            EXPECT_EQ(testsupport::readFileBytes(dir.file("ALTEURO.INI")), c.ini); // read only
        }
    }
}

// Goes the whole way from the file to the results: no global is set by hand. 0.1 plus 25 percent
// is 0.125, exactly between two steps, and ends at 0.15.
TEST_F(CurrencyTest, SwissIniRoundsPercentsAndFormatsMasks)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("ALTEURO.INI"), "[COUNTRY]\r\nEURO=0\r\n");
    InitCurrencySetup(dir.path());
    EXPECT_DOUBLE_EQ(SubtractPercent(true, 10.0, 2.4), 9.75);
    EXPECT_DOUBLE_EQ(AddPercent(true, 0.1, 25), 0.15); // 0.125
    EXPECT_EQ(platform::FormatFloat(ThousandsFormatPrefix() + AmountFormatMask()
                                        + CurrencyGlobals().CurrencyMaskSign,
                                    1234.5),
              "1'234.50 SFr.");
}

TEST_F(CurrencyTest, AltEuroIniLiesInTheProgramFolder)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("ALTEURO.INI"), "[EUCHAR]\r\nVALUE=CHF\r\n");
    {
        // Without an argument InitCurrencySetup looks in the program folder, which is redirected
        // only inside this block. The checks can follow it because the values are by then held in
        // the globals.
        testsupport::ProgramDirScope programDir(dir.path());
        InitCurrencySetup();
    }
    EXPECT_EQ(CurrencySignText(), "CHF");
    EXPECT_EQ(CurrencyGlobals().CurrencyMaskSign, " CHF");
}
