/*
 * Drives TI_FloatEdit and its calculator with keys, pastes, drops and focus changes, then checks
 * the text, the error state and the popup. The form tests hold a focused edit and a second one to
 * leave to, because leaving is what formats a typed number, raises the limit events or keeps the
 * focus with an error. The calculator is tested through the edit, which stays focused, feeds it
 * keys and takes its result on closing, and also alone through Input. The expected texts need
 * process format settings with a decimal comma and a thousands point.
 */
#include "controls/edits/FloatEdit.h"
#include "controls/popups/Calculator.h"
#include "core/TextUtilsUi.h"
#include "platform/text/FormatSettings.h"

#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

using namespace widgets;
using testsupport::keyClick;

namespace {

// Types text as keys: the key code of a Latin-1 character is its upper-case code point.
void typeText(const QString &text)
{
    // The text sent along keeps its case, so an "e" arrives as Key_E with the text "e". That lets
    // the exponent case prove that the edit itself makes the upper-case E.
    for (const QChar c : text)
        keyClick(static_cast<int>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
}

// A float edit that counts the paths by which its popup closes.
class CountingFloatEdit final : public TI_FloatEdit
{
public:
    using TI_FloatEdit::TI_FloatEdit;
    int closeUps = 0;
    // Where the caret stands, for a drop at that place.
    QPoint caretPoint() const { return cursorRect().center(); }
    // Counts the call before handing it on, so a call that finds no popup open counts as well. A
    // test that wants the calls of one closing sets closeUps to 0 after opening.
    void CloseUp(bool accept, bool immediate) override
    {
        ++closeUps;
        TI_FloatEdit::CloseUp(accept, immediate);
    }
};

// A form with a float edit that has the focus, and a second edit to leave to.
class FloatForm : public ::testing::Test
{
public:
    void SetUp() override
    {
        // a right-click of an earlier test must not swallow this test's first open request
        core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON);
        edit = new CountingFloatEdit(&form);
        other = new QLineEdit(&form);
        edit->setGeometry(10, 10, 121, 21);
        other->setGeometry(10, 40, 121, 21);
        form.setGeometry(300, 300, 200, 100);
        // A widget in an inactive window does not get the focus, and without it the key tests
        // would mean nothing. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(testsupport::showActive(&form));
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
    }
    // The clipboard outlives the form, so a text pasted by one test would otherwise still be there
    // for the next.
    void TearDown() override { QApplication::clipboard()->clear(); }

    // Leaving can be refused: an unreadable number keeps the focus in the edit, so a test that
    // cares checks hasFocus afterwards. Pending events are processed first, so the checks see the
    // settled state.
    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Called by the tests themselves, unlike the fixture's SetUp. The kind must come first,
    // because SetKind puts the precision to 0 for deCurrency and deInteger and would wipe out one
    // set before it.
    void setUp(TEditDataType_ kind, int digits, int precision)
    {
        edit->DataType().SetKind(kind);
        edit->DataType().SetDigits(digits);
        edit->DataType().SetPrecision(precision);
    }
    // Text arriving without typing: by Ctrl+V, or dropped at `at` in the edit.
    void pasteByKey(const QString &text)
    {
        QApplication::clipboard()->setText(text);
        keyClick(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    }
    void dropAt(const QString &text, QPoint at)
    {
        // The events hold just a pointer to this object, so it has to outlast both sendEvent
        // calls. These deliver at once: when dropAt returns, the text has been taken or refused.
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(edit, &drop);
    }
    // A recorded release of the right mouse button makes one such request do nothing, so a test
    // that needs the calculator should assert IsPopupShown before using it.
    void openByKey() { keyClick(Qt::Key_Down, Qt::AltModifier); }

    QWidget form;
    CountingFloatEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

struct TypingCase
{
    const char *name;
    TEditDataType_ kind;
    int digits;
    int precision;
    const char *initial; // set by the program, then all selected (empty: none)
    const char *keys;
    const char *expected;
};

class FloatTyping : public FloatForm, public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P(FloatTyping, KeysGiveTheText)
{
    const TypingCase &c = GetParam();
    setUp(c.kind, c.digits, c.precision);
    // An empty initial text skips SetText, so typing starts in an untouched edit. Otherwise the
    // selection makes the first key replace the whole text: "-7" typed over "-5" gives "-7",
    // although a minus behind a digit would be refused.
    if (*c.initial) {
        edit->SetText(c.initial);
        edit->selectAll();
    }
    typeText(QString::fromLatin1(c.keys));
    // Read while the edit still has the focus, so this is the text as typing left it, before
    // leaving formats it. A refused key is dropped and the next one goes on: "1,2,3" ends as
    // "1,23".
    EXPECT_EQ(edit->Text(), c.expected);
}

// Typing refuses a surplus decimal instead of rounding it: "3,759" stays at "3,75", whereas a
// pasted "2,675" becomes "2,68". Digits of -1 still leave a currency edit with two decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    FloatTyping,
    ::testing::Values(
        TypingCase{"currency with two decimals", deCurrency, 2, 0, "", "12,50", "12,50"},
        TypingCase{"currency refuses a third decimal", deCurrency, 2, 0, "", "12,507", "12,50"},
        TypingCase{"currency without digits takes the currency decimals",
                   deCurrency,
                   -1,
                   0,
                   "",
                   "3,759",
                   "3,75"},
        TypingCase{"integer takes a minus only first", deInteger, -1, 0, "", "-12-", "-12"},
        TypingCase{"integer refuses a minus after digits", deInteger, -1, 0, "", "1-2", "12"},
        TypingCase{"integer refuses E and the separator", deInteger, -1, 0, "", "1E,2", "12"},
        TypingCase{"float upper cases the exponent", deFloat, -1, -1, "", "1,5e3", "1,5E3"},
        TypingCase{"float refuses a second separator", deFloat, -1, -1, "", "1,2,3", "1,23"},
        TypingCase{"float refuses letters and blanks", deFloat, -1, -1, "", "1a b2", "12"},
        TypingCase{"minus over a selection empties the text", deInteger, -1, 0, "-5", "-7", "-7"},
        TypingCase{
            "separator over a selection empties the text", deFloat, -1, -1, "1,5", ",2", ",2"}),
    testsupport::namedBy(&TypingCase::name));

struct ValueCase
{
    const char *name;
    TEditDataType_ kind;
    int digits;
    int precision;
    double value;
    const char *expected;
};

class FloatValueText : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(FloatValueText, ValueIsShownForTheKind)
{
    const ValueCase &c = GetParam();
    TI_FloatEdit edit;
    edit.DataType().SetKind(c.kind);
    edit.DataType().SetDigits(c.digits);
    edit.DataType().SetPrecision(c.precision);
    edit.SetValue(c.value);
    EXPECT_EQ(edit.Text(), c.expected);
    // A value set by the program must not count as typing, or the edit would hold back its
    // formatting as it does between keys.
    EXPECT_FALSE(edit.Typing());
}

TEST(FloatEdit, AValueBeyondTheLimitsRaisesTheLimitEventsAsLeavingDoes)
{
    TI_FloatEdit edit;
    edit.DataType().SetKind(deCurrency);
    edit.LimitCheck = true;
    edit.Min = 1;
    edit.Max = 100;
    int belowMin = 0;
    int aboveMax = 0;
    edit.OnLimitMin = [&](TI_CustomFloatEdit *) { ++belowMin; };
    edit.OnLimitMax = [&](TI_CustomFloatEdit *) { ++aboveMax; };
    // A value outside the limits is reported, not clamped. 150.004 is above the maximum of 100,
    // yet the edit takes it, shows it rounded as "150,00" and raises OnLimitMax once.
    edit.SetValue(150.004);
    EXPECT_EQ(edit.Text(), "150,00");
    EXPECT_EQ(aboveMax, 1);
    edit.SetValue(0.5);
    EXPECT_EQ(edit.Text(), "0,50");
    EXPECT_EQ(belowMin, 1);
    edit.SetValue(50);
    // The sum is still the two events from before, so 50, which lies between 1 and 100, raised
    // neither.
    EXPECT_EQ(belowMin + aboveMax, 2);
    EXPECT_DOUBLE_EQ(edit.Value(), 50);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Digits do not cut a value: 12345 in an integer edit of 3 digits stays whole. NaN and the
// infinities have no digits to show and become a zero in the format of the kind, "0,00" for
// currency and "0" for an integer.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    FloatValueText,
    ::testing::Values(
        ValueCase{"integer without digits", deInteger, -1, 0, 3, "3"},
        ValueCase{"integer rounds a fraction", deInteger, -1, 0, 3.7, "4"},
        ValueCase{"float without fixed decimals keeps its fraction", deFloat, -1, -1, 1.5, "1,5"},
        ValueCase{"float with two decimals", deFloat, 10, 2, 12.5, "12,50"},
        ValueCase{"float rounds surplus decimals half up", deFloat, 10, 2, 12.345, "12,35"},
        ValueCase{"currency gets the currency decimals", deCurrency, 2, 0, 1.5, "1,50"},
        // the value writer rounds as leaving the edit does, never to 0
        ValueCase{"currency rounds a third decimal", deCurrency, 2, 0, 14.875, "14,88"},
        ValueCase{"currency of a third", deCurrency, 2, 0, 10.0 / 3, "3,33"},
        ValueCase{"currency of seven digits", deCurrency, 2, 0, 1234567.891, "1234567,89"},
        ValueCase{"float without decimals keeps an exponent", deFloat, -1, -1, 1.5e-7, "1,5E-7"},
        ValueCase{"integer longer than its digits", deInteger, 3, 0, 12345, "12345"},
        ValueCase{"NaN is the formatted zero", deCurrency, -1, 0, kNaN, "0,00"},
        ValueCase{"infinity is the formatted zero", deFloat, 10, 2, kInf, "0,00"},
        ValueCase{"minus infinity in an integer edit", deInteger, -1, 0, -kInf, "0"}),
    testsupport::namedBy(&ValueCase::name));

TEST(FloatEdit, EmptyEditsReadAsZero)
{
    TI_FloatEdit edit;
    edit.DataType().SetKind(deCurrency);
    // Setting the kind does not write a zero into an empty edit. The text stays empty, and the 0
    // arises only when the value is read.
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(edit.Value(), 0.0);
    edit.DataType().SetKind(deInteger);
    EXPECT_EQ(edit.IntegerValue(), 0);
}

TEST(FloatEdit, ATextSetByTheProgramIsReformattedUntilTheFirstKey)
{
    TI_FloatEdit edit;
    edit.DataType().SetKind(deCurrency);
    // No key has been pressed yet, so SetText formats at once and "7" turns into "7,00" without
    // any change of focus.
    edit.SetText("7");
    EXPECT_EQ(edit.Text(), "7,00");
    // a new deFloat edit keeps what the program sets (its characters are allowed)
    TI_FloatEdit decimal;
    decimal.SetText("2,25");
    EXPECT_EQ(decimal.Text(), "2,25");
    EXPECT_DOUBLE_EQ(decimal.Value(), 2.25);
}

TEST(FloatEdit, IsRightAlignedWithTheCalculatorButton)
{
    QWidget form;
    TI_FloatEdit edit(&form);
    edit.setGeometry(0, 0, 121, 21);
    form.show();
    EXPECT_EQ(edit.Alignment(), taRightJustify);
    ASSERT_NE(edit.Button(), nullptr);
    EXPECT_EQ(edit.ButtonChoiceStyle(), btsCustom);
    EXPECT_EQ(edit.ButtonStyle(), esDropDown);
    // Both images are brought to one format, so a difference in how the pixels are stored cannot
    // make equal glyphs compare unequal.
    EXPECT_EQ(edit.Button()->Glyph().convertToFormat(QImage::Format_ARGB32),
              LoadEditGlyph("I_BTNCALC").convertToFormat(QImage::Format_ARGB32));
}

struct LimitCase
{
    const char *name;
    const char *typed;
    int invalid;
    int belowMin;
    int aboveMax;
    const char *after;
};

class FloatLimits : public FloatForm, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(FloatLimits, LeavingRaisesTheLimitEvents)
{
    const LimitCase &c = GetParam();
    setUp(deInteger, -1, 0);
    edit->LimitCheck = true;
    edit->Min = 1;
    edit->Max = 10;
    int invalid = 0;
    int belowMin = 0;
    int aboveMax = 0;
    edit->OnInvalidValue = [&](TI_CustomFloatEdit *) { ++invalid; };
    edit->OnLimitMin = [&](TI_CustomFloatEdit *) { ++belowMin; };
    edit->OnLimitMax = [&](TI_CustomFloatEdit *) { ++aboveMax; };
    typeText(QString::fromLatin1(c.typed));
    leave();
    // None of the four cases holds the focus back: a number beyond a limit raises its event and
    // stays as typed. A lone minus raises OnInvalidValue and is replaced by "0", and that zero
    // raises no OnLimitMin although it lies below the minimum of 1.
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(invalid, c.invalid);
    EXPECT_EQ(belowMin, c.belowMin);
    EXPECT_EQ(aboveMax, c.aboveMax);
    EXPECT_EQ(edit->Text(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         FloatLimits,
                         ::testing::Values(LimitCase{"above the maximum", "12", 0, 0, 1, "12"},
                                           LimitCase{"below the minimum", "0", 0, 1, 0, "0"},
                                           LimitCase{"within the limits", "7", 0, 0, 0, "7"},
                                           LimitCase{"a minus alone", "-", 1, 0, 0, "0"}),
                         testsupport::namedBy(&LimitCase::name));

TEST_F(FloatForm, AnUnreadableAmountIsReportedOnLeavingNotTurnedIntoZero)
{
    setUp(deFloat, 10, 2);
    typeText("1E");
    EXPECT_EQ(edit->Text(), "1E");
    // FloatValue gives 0 for a text it cannot read, so a 0 alone does not tell a real zero from a
    // broken number. The text and, after leaving, ErrorCode do.
    EXPECT_EQ(edit->FloatValue(), 0.0);
    leave();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->ErrorCode, ecInvalidNumber);
    EXPECT_EQ(edit->ErrorHint, FormatErrorHint); // the bubble says why
    EXPECT_EQ(edit->Text(), "1E");
    // completed, it leaves as the number it is
    keyClick(Qt::Key_End);
    // End has moved the caret behind the E and dropped any selection, so the 2 is appended and
    // does not replace the text. "1E2" is 100, which leaves with two decimals as "100,00".
    typeText("2");
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->Text(), "100,00");
}

TEST_F(FloatForm, OverlongIntegerSaturates)
{
    setUp(deInteger, -1, 0);
    // Twenty nines are far beyond 32 bits. Reading the value clamps it to the largest integer, and
    // leaving then writes that clamped number back into the text; the negative text below clamps
    // to the smallest one.
    typeText("99999999999999999999");
    EXPECT_EQ(edit->IntegerValue(), std::numeric_limits<std::int32_t>::max());
    leave();
    EXPECT_EQ(edit->Text(), "2147483647");
    edit->SetText("-99999999999999999999");
    EXPECT_EQ(edit->IntegerValue(), std::numeric_limits<std::int32_t>::min());
}

struct PasteCase
{
    const char *name;
    TEditDataType_ kind;
    QString pasted;
    // An empty string means that the text is refused and the edit must keep what it held before.
    const char *after; // the text after pasting and after leaving
};

class FloatPasting : public FloatForm, public ::testing::WithParamInterface<PasteCase>
{
};

// Each road by which text arrives without a key over the whole text: Ctrl+V, the menu's paste
// (both MaskedPaste) and a drop.
TEST_P(FloatPasting, AFormattedNumberIsTakenAndAnythingElseRefused)
{
    const PasteCase &c = GetParam();
    // Both ways run in the same edit, one after the other, so the loop has to restore the kind,
    // the focus, the value and the selection each time. The drop point is near the left edge, yet
    // a drop over the fully selected text must replace it just as Ctrl+V does.
    const std::vector<std::pair<const char *, std::function<void()>>> roads = {
        {"Ctrl+V", [&] { pasteByKey(c.pasted); }},
        {"drop", [&] { dropAt(c.pasted, QPoint(2, 5)); }},
    };
    for (const auto &[road, deliver] : roads) {
        setUp(c.kind, 2, 0);
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        edit->SetValue(5);
        edit->selectAll();
        // Read back rather than written out, because the shown form of 5 depends on the kind:
        // "5,00" for currency, "5" for an integer.
        const std::string before = edit->Text();
        deliver();
        EXPECT_EQ(edit->Text(), *c.after ? c.after : before) << road;
        // A text that was taken is left selected as a whole, in its formatted form, so the next
        // key would replace it.
        if (*c.after) {
            EXPECT_EQ(edit->selectedText(), QString::fromLatin1(c.after)) << road;
        }
        leave();
        // The same text as before leaving: pasting has already formatted the number, so leaving
        // finds nothing more to change and a refused paste has left no trace.
        EXPECT_EQ(edit->Text(), *c.after ? c.after : before) << road;
    }
}

// A point counts as a thousands separator only before a group of three digits: "1.234" is 1234,
// while "12.5" and "1.23,5" are refused rather than guessed at. The 10000 nines exceed the range
// of a double, which ends near 1.8E308, and are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    FloatPasting,
    ::testing::Values(
        PasteCase{"grouped thousands", deCurrency, "1.234,50", "1234,50"},
        PasteCase{"blanks and EUR", deCurrency, " 12,3 EUR", "12,30"},
        PasteCase{"euro sign and no-break space",
                  deCurrency,
                  QString::fromUtf8("-7,5\u00A0\u20AC"),
                  "-7,50"},
        PasteCase{"a third decimal rounds", deCurrency, "2,675", "2,68"},
        PasteCase{"a spreadsheet cell with its line break", deCurrency, "1.234,56\n", "1234,56"},
        PasteCase{"blanks and a CR LF around", deInteger, "\t 42 \r\n", "42"},
        PasteCase{"only blanks", deCurrency, " \r\n", ""},
        PasteCase{"a point where no thousands separator stands", deCurrency, "12.5", ""},
        PasteCase{"a group of two", deCurrency, "1.23,5", ""},
        PasteCase{"letters", deFloat, "abc", ""},
        PasteCase{"a fraction in an integer edit", deInteger, "12,5", ""},
        PasteCase{"grouped thousands in an integer edit", deInteger, "1.234", "1234"},
        PasteCase{"a number too large for a double", deCurrency, QString(10000, '9'), ""}),
    testsupport::namedBy(&PasteCase::name));

struct PartialPasteCase
{
    const char *name;
    TEditDataType_ kind;
    const char *initial;
    int start; // the selection (or the caret, with length 0) the text goes in at
    int length;
    QString pasted;
    const char *after; // empty: refused, the text stays
};

class FloatPartialPasting : public FloatForm, public ::testing::WithParamInterface<PartialPasteCase>
{
};

// Text put into part of a number goes in at the selection as typing would, and is refused
// where typing would refuse it; by Ctrl+V and by a drop onto the selection alike.
TEST_P(FloatPartialPasting, GoesInAtTheSelectionAsTyped)
{
    const PartialPasteCase &c = GetParam();
    const std::vector<std::pair<const char *, std::function<void()>>> roads = {
        {"Ctrl+V", [&] { pasteByKey(c.pasted); }},
        {"drop",
         [&] {
             // the place of the selection's start, where the drop lands on the selection
             edit->setCursorPosition(c.start);
             // Must be taken before setSelection, which moves the caret to the end of the
             // selection. The point would then lie behind the selected text instead of at its
             // start.
             const QPoint at = edit->caretPoint();
             edit->setSelection(c.start, c.length);
             dropAt(c.pasted, at);
         }},
    };
    for (const auto &[road, deliver] : roads) {
        // no fixed decimals: each initial text is shown as it stands
        setUp(c.kind, -1, -1);
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        edit->SetText(c.initial);
        // Start and length count characters of this text, so if SetText had reformatted it, the
        // selection would hit the wrong place. The check stops the test in that case.
        ASSERT_EQ(edit->Text(), c.initial) << road;
        edit->setSelection(c.start, c.length);
        deliver();
        const std::string expected = *c.after ? c.after : c.initial;
        EXPECT_EQ(edit->Text(), expected) << road;
        leave();
        EXPECT_EQ(edit->Text(), expected) << road;
    }
}

// The whole result decides, not the pasted piece. "75" over characters 3 and 4 of "12,50" gives
// "12,75", and "1.234" over the 0 of "0,50" loses its point and gives "1234,50". A single "1"
// behind "12,50" is refused, since it would make a third decimal.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    FloatPartialPasting,
    ::testing::Values(
        PartialPasteCase{"the decimals replaced", deCurrency, "12,50", 3, 2, "75", "12,75"},
        PartialPasteCase{
            "a cell's blanks and line break", deCurrency, "12,50", 3, 2, " 75\r\n", "12,75"},
        PartialPasteCase{"a digit at the caret", deCurrency, "12,50", 2, 0, "3", "123,50"},
        PartialPasteCase{
            "a grouped number ungrouped", deCurrency, "0,50", 0, 1, "1.234", "1234,50"},
        PartialPasteCase{"a minus at the start", deFloat, "12,5", 0, 0, "-", "-12,5"},
        PartialPasteCase{"a minus inside", deCurrency, "12,50", 2, 0, "-", ""},
        PartialPasteCase{"a second minus", deInteger, "-12", 1, 0, "-", ""},
        PartialPasteCase{"a second separator", deCurrency, "12,50", 1, 0, ",5", ""},
        PartialPasteCase{"a third decimal", deCurrency, "12,50", 5, 0, "1", ""},
        PartialPasteCase{"a separator in an integer", deInteger, "125", 1, 1, ",", ""},
        PartialPasteCase{"letters", deCurrency, "12,50", 3, 2, "ab", ""}),
    testsupport::namedBy(&PartialPasteCase::name));

TEST_F(FloatForm, TheTypingLimitStopsGrowthButNeverCutsAProgramText)
{
    setUp(deInteger, -1, 0);
    edit->TypingLimit = 4;
    edit->SetText("123456");
    EXPECT_EQ(edit->Text(), "123456");
    // a digit typed over a selected one keeps the length: a long number can be corrected
    edit->setSelection(5, 1);
    typeText("7");
    EXPECT_EQ(edit->Text(), "123457");
    // The text already has six characters with a limit of 4, so a key that would lengthen it is
    // refused, though the one before, which replaced a character, was taken.
    typeText("8");
    EXPECT_EQ(edit->Text(), "123457");
    // a paste into part of the text is held to the limit as typing is
    edit->setCursorPosition(0);
    pasteByKey(QStringLiteral("9"));
    EXPECT_EQ(edit->Text(), "123457");
    edit->selectAll();
    // The 9 replaces the selected text, so the count starts again at one character. 8, 7 and 6
    // fill it to the limit of 4, and the 5 is refused.
    typeText("98765");
    EXPECT_EQ(edit->Text(), "9876");
    leave();
    EXPECT_EQ(edit->Text(), "9876");
}

TEST_F(FloatForm, HostileInputNeitherCrashesNorSticks)
{
    setUp(deCurrency, 2, 0);
    typeText("7");
    // Key_unknown leaves the edit nothing but the character to go by, so \x1b here is no press of
    // Escape. If one of them were taken, the text could not leave as a plain "7,00".
    for (char c : std::string("\x01\x02\x1b\x7f"))
        keyClick(Qt::Key_unknown,
                 Qt::NoModifier,
                 QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(c)))));
    leave();
    EXPECT_EQ(edit->Text(), "7,00");
}

// Calculator: opened by key, fed by key, closed through the edit's CloseUp.

TEST_F(FloatForm, AltDownOpensTheCalculatorAndTheEditKeepsTheFocus)
{
    setUp(deInteger, -1, 0);
    typeText("5");
    openByKey();
    ASSERT_TRUE(edit->IsPopupShown());
    ASSERT_NE(edit->Calculator(), nullptr);
    EXPECT_TRUE(edit->Calculator()->isVisible());
    // The calculator must not take the focus, because the keys go to the focused edit and reach
    // the calculator from there.
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // the calculator starts from the edit's number and lies below it, right edges aligned
    EXPECT_EQ(edit->Calculator()->DisplayText(), "5");
    const QPoint below = edit->mapToGlobal(QPoint(edit->width(), edit->height()));
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the 1 added before comparing with the edit's outer edge.
    EXPECT_EQ(edit->Calculator()->geometry().right() + 1, below.x());
    EXPECT_EQ(edit->Calculator()->geometry().top(), below.y());
}

TEST_F(FloatForm, EnterTakesTheCalculatedAmountRoundedToTheCurrencyDecimals)
{
    setUp(deCurrency, 2, 0);
    openByKey();
    typeText("12,5*1,19");
    // Return works out the pending operation without an "=" first: 12,5 * 1,19 is 14,875, which
    // the edit rounds to "14,88". On the second opening the first digit typed replaces the start
    // number, so 10/3 is not mixed with the earlier result.
    keyClick(Qt::Key_Return);
    EXPECT_FALSE(edit->IsPopupShown());
    EXPECT_EQ(edit->Text(), "14,88");
    openByKey();
    typeText("10/3");
    keyClick(Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "3,33");
}

TEST_F(FloatForm, CalculatedValueGoesIntoTheEditFormattedAndSelected)
{
    setUp(deCurrency, 2, 0);
    openByKey();
    // Operations run in the order typed, without precedence: 12 + 3 is 15, times 2 is 30. The edit
    // stays empty meanwhile, and the typed "=" leaves the calculator open; Return is what takes
    // the result and closes it, through a single CloseUp.
    typeText("12+3*2=");
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Calculator()->DisplayText(), "30");
    keyClick(Qt::Key_Return);
    EXPECT_FALSE(edit->IsPopupShown());
    EXPECT_EQ(edit->Text(), "30,00");
    EXPECT_EQ(edit->selectedText(), "30,00");
    EXPECT_EQ(edit->closeUps, 1);
}

TEST_F(FloatForm, TypedCharactersReachTheEditOnlyWhenPassed)
{
    setUp(deInteger, -1, 0);
    // With this switch on, a typed character goes to the calculator and also into the edit. With
    // it off, as in the other tests, the edit's text stays as it is until a result is taken.
    edit->PassKeysWithPopup = true;
    openByKey();
    typeText("4");
    EXPECT_EQ(edit->Calculator()->DisplayText(), "4");
    EXPECT_EQ(edit->Text(), "4");
}

TEST_F(FloatForm, EscapeLeavesTheTextAndAnErrorIsNeverTaken)
{
    setUp(deInteger, -1, 0);
    typeText("8");
    openByKey();
    typeText("9");
    keyClick(Qt::Key_Escape);
    EXPECT_FALSE(edit->IsPopupShown());
    EXPECT_EQ(edit->Text(), "8");

    openByKey();
    typeText("1/0=");
    ASSERT_TRUE(edit->Calculator()->Error());
    EXPECT_EQ(edit->Calculator()->DisplayText(), "Division durch Null");
    // Return closes the calculator even when it shows an error, but the error text must not reach
    // the edit, which keeps the "8" from before.
    keyClick(Qt::Key_Return);
    EXPECT_FALSE(edit->IsPopupShown());
    EXPECT_EQ(edit->Text(), "8");
}

TEST_F(FloatForm, ARecordedRightButtonReleaseSwallowsTheNextOpenRequest)
{
    // The query for a release uses up the record, so just the first request is swallowed and the
    // second one opens the calculator.
    core::RecordMouseReleaseForTest(core::VK_RBUTTON);
    openByKey();
    EXPECT_FALSE(edit->IsPopupShown());
    openByKey();
    EXPECT_TRUE(edit->IsPopupShown());
}

struct ClosingCase
{
    const char *name;
    std::function<void(FloatForm &, CountingFloatEdit &)> close;
};

class CalculatorClosing : public FloatForm, public ::testing::WithParamInterface<ClosingCase>
{
};

TEST_P(CalculatorClosing, EveryPathGoesThroughCloseUp)
{
    openByKey();
    ASSERT_TRUE(edit->IsPopupShown());
    // A QPointer turns null when its object is destroyed. It is needed because the edit drops its
    // own pointer on closing, earlier than the calculator itself is deleted.
    QPointer<TI_CustomCalculator> calculator = edit->Calculator();
    edit->closeUps = 0;
    GetParam().close(*this, *edit);
    QApplication::processEvents();
    EXPECT_FALSE(edit->IsPopupShown());
    // At least one call, not exactly one, since a way of closing may reach CloseUp more than once.
    EXPECT_GE(edit->closeUps, 1);
    EXPECT_EQ(edit->Calculator(), nullptr);
    // processEvents alone does not carry out deleteLater outside an event loop, so the deferred
    // deletions are sent by hand before checking that the calculator is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(calculator.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    CalculatorClosing,
    ::testing::Values(
        ClosingCase{"the edit button",
                    [](FloatForm &, CountingFloatEdit &e) { e.ChoiceButtonClick(e.Button()); }},
        ClosingCase{"the calculator equals button",
                    [](FloatForm &, CountingFloatEdit &e) {
                        // Clicking this button closes the calculator, whereas typing "=" only
                        // shows the result and leaves it open.
                        TI_EditButton *equals = e.Calculator()->Buttons().ButtonByName("Calc=");
                        ASSERT_NE(equals, nullptr);
                        equals->Click();
                    }},
        ClosingCase{"leaving the edit", [](FloatForm &f, CountingFloatEdit &) { f.leave(); }},
        ClosingCase{"a press on another control",
                    [](FloatForm &f, CountingFloatEdit &) {
                        testsupport::mouseEvent(f.other, QEvent::MouseButtonPress, QPoint(5, 5));
                        testsupport::mouseEvent(f.other, QEvent::MouseButtonRelease, QPoint(5, 5));
                    }},
        ClosingCase{"another window becoming active",
                    [](FloatForm &, CountingFloatEdit &) {
                        // The window is local and gone again before the checks run, so the
                        // calculator must also stay closed after the other window has disappeared.
                        QWidget elsewhere;
                        elsewhere.setGeometry(600, 300, 100, 50);
                        testsupport::showActive(&elsewhere);
                    }}),
    testsupport::namedBy(&ClosingCase::name));

TEST_F(FloatForm, APressInsideTheCalculatorKeepsItOpen)
{
    openByKey();
    TI_CustomCalculator *calculator = edit->Calculator();
    TI_EditButton *seven = calculator->Buttons().ButtonByName("Calc7");
    ASSERT_NE(seven, nullptr);
    // The events are sent to the calculator itself, so the point is given in its coordinates, 3
    // pixels inside the corner of the button.
    const QPoint at(seven->Left() + 3, seven->Top() + 3);
    testsupport::mouseEvent(calculator, QEvent::MouseButtonPress, at);
    testsupport::mouseEvent(calculator, QEvent::MouseButtonRelease, at);
    EXPECT_TRUE(edit->IsPopupShown());
    EXPECT_EQ(calculator->DisplayText(), "7");
}

// The calculator alone: immediate execution, errors in the display.

struct CalcCase
{
    const char *name;
    const char *start; // display taken as value first (empty: none)
    const char *input;
    const char *display;
    bool error;
};

class CalculatorArithmetic : public ::testing::TestWithParam<CalcCase>
{
};

TEST_P(CalculatorArithmetic, InputGivesTheDisplay)
{
    const CalcCase &c = GetParam();
    TI_CustomCalculator calculator(nullptr);
    if (*c.start) {
        // SetDisplayText only changes what is shown; TakeDisplayValue then makes it the number to
        // calculate with. That is how "12,5" followed by "*2=" gives 25.
        calculator.SetDisplayText(c.start);
        calculator.TakeDisplayValue();
    }
    // Input returns true for a character the calculator knows, even if the display does not
    // change, as with the second comma of "1,,5". An unknown one such as 'x' returns false.
    for (char ch : std::string(c.input))
        EXPECT_TRUE(calculator.Input(ch)) << ch;
    EXPECT_EQ(calculator.DisplayText(), c.display);
    EXPECT_EQ(calculator.Error(), c.error);
}

// A second operator replaces the pending one, so "6+*2=" is 6 * 2. 0,1 + 0,2 is slightly more than
// 0,3 in a double, and the display rounds that away. The overflow text is split into two literals
// because b and e are hex digits and would otherwise join the \xDC escape.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    CalculatorArithmetic,
    ::testing::Values(CalcCase{"operations run at once", "", "12+3*2=", "30", false},
                      CalcCase{"a running total shows", "", "2+3+", "5", false},
                      CalcCase{"decimals", "", "1,5*2=", "3", false},
                      CalcCase{"a fraction from division", "", "7/2=", "3,5", false},
                      CalcCase{"a negative result", "", "2-5=", "-3", false},
                      CalcCase{"binary noise is not shown", "", "0,1+0,2=", "0,3", false},
                      CalcCase{"a second operator replaces the first", "", "6+*2=", "12", false},
                      CalcCase{"backspace removes a digit", "", "123\b", "12", false},
                      CalcCase{"clear starts over", "", "45+C2=", "2", false},
                      CalcCase{"a second separator is ignored", "", "1,,5", "1,5", false},
                      CalcCase{"the start value is used", "12,5", "*2=", "25", false},
                      CalcCase{"division by zero", "", "1/0=", "Division durch Null", true},
                      CalcCase{"overflow",
                               "1E308",
                               "*10=",
                               "\xDC"
                               "berlauf",
                               true},
                      CalcCase{"a digit after an error starts over", "", "1/0=4+1=", "5", false}),
    testsupport::namedBy(&CalcCase::name));

TEST(Calculator, ADisplayThatIsNoNumberStartsFromZero)
{
    TI_CustomCalculator calculator(nullptr);
    calculator.SetDisplayText("abc");
    calculator.TakeDisplayValue();
    EXPECT_EQ(calculator.DisplayText(), "0");
    EXPECT_FALSE(calculator.Input('x'));
    EXPECT_FALSE(calculator.Input('\x01'));
}

} // namespace

namespace {

TEST_F(FloatForm, ScreenReadersFindTheEditAndTheCalculator)
{
    // The tool tip is what a screen reader gets as the name of the edit.
    edit->setToolTip(QStringLiteral("Betrag"));
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Betrag"));
    openByKey();
    typeText("42");
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(edit->Calculator());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->role(), QAccessible::Grouping);
    // The name carries the current display after the title, so it has to follow what is typed.
    EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("Rechner: 42"));
}

} // namespace

namespace {

struct MaskedLeaveCase
{
    const char *name;
    TEditDataType_ kind;
    int digits;
    int precision;
    const char *pasted;
    int errorCode; // 0: leaves
    const char *after;
};

class FloatMaskedLeaving : public FloatForm, public ::testing::WithParamInterface<MaskedLeaveCase>
{
};

TEST_P(FloatMaskedLeaving, ATextBesideTheMaskIsCheckedByKind)
{
    const MaskedLeaveCase &c = GetParam();
    setUp(c.kind, c.digits, c.precision);
    edit->Masked = true;
    // Without a mask in force, the length errors expected below could not arise, so the test stops
    // here.
    ASSERT_TRUE(edit->IsMasked());
    pasteByKey(QString::fromLatin1(c.pasted));
    leave();
    EXPECT_EQ(edit->hasFocus(), c.errorCode != 0);
    EXPECT_EQ(edit->ErrorCode, c.errorCode);
    EXPECT_EQ(edit->Text(), c.after);
}

// Pasting takes a number that is too long for the mask, and only leaving refuses it. With 5 digits
// and 2 decimals the mask has room for 3 digits before the comma: "123,45" fits, while "123456" is
// shown as "123456,00" and keeps the focus.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    FloatMaskedLeaving,
    ::testing::Values(
        MaskedLeaveCase{"integer within its length", deInteger, 3, 0, "12", 0, "12"},
        MaskedLeaveCase{"integer too long", deInteger, 3, 0, "12345", ecInvalidInteger, "12345"},
        MaskedLeaveCase{"decimal too long", deFloat, 5, 2, "123456", ecInvalidNumber, "123456,00"},
        MaskedLeaveCase{"decimal fitting the mask", deFloat, 5, 2, "123,45", 0, "123,45"}),
    testsupport::namedBy(&MaskedLeaveCase::name));

TEST_F(FloatForm, AMaskedCurrencyEditReadsDigitsAsDecimalsAsTypingDoes)
{
    // For currency the 5 means decimals, so the mask has places for a comma and five digits behind
    // it. Read as a total length it would be five plain digits, and the comma of "12,5" would have
    // no place.
    setUp(deCurrency, 5, 0);
    edit->Masked = true;
    ASSERT_TRUE(edit->IsMasked());
    typeText("12,5");
    EXPECT_EQ(edit->Text(), "12,5");
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->Text(), "12,50");
}

} // namespace
