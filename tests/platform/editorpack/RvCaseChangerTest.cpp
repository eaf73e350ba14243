/*
 * Checks how a piece of text is converted between lower, upper and title case, and which code the
 * paste special form reports for the chosen entry. The case changer is built from a text and the
 * character in front of it, and offers two flags along with the three conversions. The flags drive
 * the cycle test, which picks the next conversion from them and feeds the result into a new
 * changer.
 */
#include "platform/editorpack/RvCaseChanger.h"
#include "platform/editorpack/TfrmRVPasteFormats.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QListWidget>

namespace {

using platform::TRvCaseChanger;

// One text with the flags and the three conversions expected for it. The strings are UTF-8 and
// become QString in the test.
struct CaseCase
{
    const char *name;
    const char *text;
    // The character just before the text, which decides whether the first letter starts a word; a
    // null QChar means that nothing precedes it.
    QChar before;
    bool noLower;
    bool noUpper;
    const char *lower;
    const char *upper;
    const char *title;
};

class CaseChangerTest : public ::testing::TestWithParam<CaseCase>
{
};

TEST_P(CaseChangerTest, ReportsItsLettersAndConverts)
{
    const CaseCase &c = GetParam();
    const TRvCaseChanger changer(QString::fromUtf8(c.text), c.before);
    EXPECT_EQ(changer.NoLowerCase(), c.noLower);
    EXPECT_EQ(changer.NoUpperCase(), c.noUpper);
    EXPECT_EQ(changer.LowerCase(), QString::fromUtf8(c.lower));
    EXPECT_EQ(changer.UpperCase(), QString::fromUtf8(c.upper));
    EXPECT_EQ(changer.TitleCase(), QString::fromUtf8(c.title));
}

// After 'w' the text "ei wörter" begins inside a word, so title case leaves "ei" alone and raises
// the w after the blank: "ei Wörter". A digit in front also counts as part of the word. Sharp s
// stays as it is in upper case, where QString::toUpper would make "SS" and lengthen the text.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    CaseChangerTest,
    ::testing::Values(
        CaseCase{"mixed words at the start",
                 "Zwei Wörter",
                 QChar(),
                 false,
                 false,
                 "zwei wörter",
                 "ZWEI WÖRTER",
                 "Zwei Wörter"},
        CaseCase{"capitals after a blank",
                 "ZWEI WÖRTER",
                 QChar(' '),
                 true,
                 false,
                 "zwei wörter",
                 "ZWEI WÖRTER",
                 "Zwei Wörter"},
        CaseCase{"inside a word after a letter",
                 "ei wörter",
                 QChar('w'),
                 false,
                 true,
                 "ei wörter",
                 "EI WÖRTER",
                 "ei Wörter"},
        CaseCase{"after a digit no word start", "ab", QChar('3'), false, true, "ab", "AB", "ab"},
        CaseCase{"words split by punctuation",
                 "eins-zwei,drei",
                 QChar('('),
                 false,
                 true,
                 "eins-zwei,drei",
                 "EINS-ZWEI,DREI",
                 "Eins-Zwei,Drei"},
        CaseCase{"sharp s keeps its length",
                 "straße",
                 QChar(),
                 false,
                 true,
                 "straße",
                 "STRAßE",
                 "Straße"},
        CaseCase{"no letters", "12 + 3", QChar(), true, true, "12 + 3", "12 + 3", "12 + 3"}),
    testsupport::namedBy(&CaseCase::name));

// The editor's command cycles by the two flags: mixed to lower, lower to upper, upper to title.
TEST(CaseChangerCycleTest, TwoWordsCycleThroughLowerUpperTitle)
{
    QString text = QStringLiteral("Zwei Wörter");
    QStringList seen;
    for (int step = 0; step < 3; ++step) {
        const TRvCaseChanger changer(text, QChar());
        // The order matters for text without letters, where both flags are true: it takes the
        // title branch and comes out unchanged. Here the first pass has both flags false and gives
        // lower case, the second has NoUpperCase and gives upper case, the third has NoLowerCase
        // and gives title case.
        text = changer.NoLowerCase()   ? changer.TitleCase()
               : changer.NoUpperCase() ? changer.UpperCase()
                                       : changer.LowerCase();
        seen << text;
    }
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("zwei wörter"),
                           QStringLiteral("ZWEI WÖRTER"),
                           QStringLiteral("Zwei Wörter")}));
}

TEST(PasteSpecialTest, ReportsTheCodeOfTheChosenEntry)
{
    platform::TfrmRVPasteSpecial form;
    // -1 stands for no choice while the list is empty; the codes added below start at 1.
    EXPECT_EQ(form.ChosenCode(), -1);
    form.AddFormat(1, "RichView Format");
    form.AddFormat(2, "Rich Text Format");
    form.AddFormat(3, "Text");
    EXPECT_EQ(form.Count(), 3);
    EXPECT_EQ(form.ChosenCode(), 1) << "the first entry is preselected";
    // Armed before exec, which blocks until the form is closed. Rows count from 0, so row 2 is the
    // third entry, the one with code 3.
    testsupport::whenShown<platform::TfrmRVPasteSpecial>([](platform::TfrmRVPasteSpecial &shown) {
        shown.lstFormats->setCurrentRow(2);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.ChosenCode(), 3);
    EXPECT_EQ(form.lstFormats->item(1)->text(), QStringLiteral("Rich Text Format"));
}

} // namespace
