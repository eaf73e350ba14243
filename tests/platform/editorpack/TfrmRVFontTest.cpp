/*
 * Checks the font dialog's round trip: SetValues fills the form, a queued handler plays the user,
 * and Values reports what is left set. ValidProperties has one bit for each property; a clear bit
 * means the selected text is mixed there, so the form shows that control grey or empty and reports
 * nothing for it unless the user sets it. The table rows build their input and expected output
 * from one fully filled set of values.
 */
#include "platform/editorpack/TfrmRVFont.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/editorpack/TRvSpinEdit.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

#include <functional>

namespace {

using platform::TfrmRVFont;
using platform::TRVFontDialogValues;

TRVFontDialogValues everything()
{
    TRVFontDialogValues v;
    // Sets the low thirteen bits, one for each of the thirteen properties that describe lists.
    v.ValidProperties = 0x1FFF;
    v.FontName = "DejaVu Sans";
    v.Size = 14;
    v.Charset = 238;
    v.Bold = true;
    v.Italic = false;
    v.Underline = true;
    v.Strikeout = false;
    v.Overline = true;
    v.AllCaps = false;
    // Shift is signed: rbUp yields positive values, so a negative one goes the other way.
    // CharSpacing below works alike, with rbExp as the positive side.
    v.VShift = -33;
    v.Color = 0x123456;
    v.CharScale = 150;
    v.CharSpacing = -2;
    return v;
}

// Clears the bits but keeps the field values, so a form that ignored the mask would show 14 points
// or bold and fail.
TRVFontDialogValues mixed()
{
    TRVFontDialogValues v = everything();
    v.ValidProperties = 0;
    return v;
}

// One row of the table: the values put in, what the user does before OK, which may be empty, and
// the values expected back.
struct FontCase
{
    const char *name;
    TRVFontDialogValues in;
    std::function<void(TfrmRVFont &)> user;
    TRVFontDialogValues out;
};

// The set properties as text, so a mismatch shows which property differs.
std::string describe(const TRVFontDialogValues &v)
{
    using namespace platform;
    std::string text;
    // Leaves out a property whose bit is clear, so leftover values in such fields cannot make two
    // sets look different.
    const auto add = [&](unsigned bit, const std::string &part) {
        if (v.ValidProperties & bit)
            text += part + " ";
    };
    add(rvfpFontName, "name=" + v.FontName);
    add(rvfpSize, "size=" + std::to_string(v.Size));
    add(rvfpCharset, "charset=" + std::to_string(v.Charset));
    add(rvfpBold, "bold=" + std::to_string(v.Bold));
    add(rvfpItalic, "italic=" + std::to_string(v.Italic));
    add(rvfpUnderline, "underline=" + std::to_string(v.Underline));
    add(rvfpStrikeout, "strikeout=" + std::to_string(v.Strikeout));
    add(rvfpOverline, "overline=" + std::to_string(v.Overline));
    add(rvfpAllCaps, "allcaps=" + std::to_string(v.AllCaps));
    add(rvfpVShift, "vshift=" + std::to_string(v.VShift));
    add(rvfpColor, "color=" + std::to_string(v.Color));
    add(rvfpCharScale, "scale=" + std::to_string(v.CharScale));
    add(rvfpCharSpacing, "spacing=" + std::to_string(v.CharSpacing));
    return text;
}

class FontDialogTest : public ::testing::TestWithParam<FontCase>
{
};

// The dialog is filled, the user acts, OK is pressed by a timer; what comes back is what the
// font command applies.
TEST_P(FontDialogTest, OkReportsWhatTheUserLeftSet)
{
    TfrmRVFont form;
    form.SetValues(GetParam().in);
    // Copied so that the handler owns its own function. Rows without a user action hold an empty
    // one, which must not be called.
    auto user = GetParam().user;
    testsupport::whenShown<TfrmRVFont>([user](TfrmRVFont &shown) {
        if (user)
            user(shown);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(describe(form.Values()), describe(GetParam().out));
    // Compares the raw mask as well, which also catches a bit that describe has no entry for.
    EXPECT_EQ(form.Values().ValidProperties, GetParam().out.ValidProperties);
}

// Builds an expected result in which only the masked properties count. The change runs last and
// overrides the values taken from everything(); only(0) therefore describes as an empty text.
TRVFontDialogValues only(unsigned mask, std::function<void(TRVFontDialogValues &)> change = {})
{
    TRVFontDialogValues v = everything();
    v.ValidProperties = mask;
    if (change)
        change(v);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    FontDialogTest,
    ::testing::Values(FontCase{"all set comes back unchanged", everything(), {}, everything()},
                      FontCase{"all mixed left alone reports nothing", mixed(), {}, only(0)},
                      FontCase{"mixed with bold and size typed",
                               mixed(),
                               [](TfrmRVFont &f) {
                                   // The boxes start partially checked when the value is mixed.
                                   // Moving this one to checked is what makes bold a reported
                                   // property, while the untouched ones stay out of the mask.
                                   f.cbB->setCheckState(Qt::Checked);
                                   f.cmbSize->setEditText(QStringLiteral("20"));
                               },
                               only(platform::rvfpBold | platform::rvfpSize,
                                    [](TRVFontDialogValues &v) {
                                        v.Bold = true;
                                        v.Size = 20;
                                    })},
                      FontCase{
                          "size that is no number gives ten",
                          mixed(),
                          [](TfrmRVFont &f) { f.cmbSize->setEditText(QStringLiteral("gross")); },
                          only(platform::rvfpSize, [](TRVFontDialogValues &v) { v.Size = 10; })},
                      FontCase{"shift up and expanded spacing are positive",
                               mixed(),
                               [](TfrmRVFont &f) {
                                   // The spin box holds just the amount and the radio button gives
                                   // the sign, so 12 with up is reported as +12. The spacing of 3
                                   // with expanded works the same way.
                                   f.seShift->SetValue(12);
                                   f.rbUp->setChecked(true);
                                   f.seSpacing->SetValue(3);
                                   f.rbExp->setChecked(true);
                               },
                               only(platform::rvfpVShift | platform::rvfpCharSpacing,
                                    [](TRVFontDialogValues &v) {
                                        v.VShift = 12;
                                        v.CharSpacing = 3;
                                    })},
                      FontCase{"unticking a set effect reports it off",
                               everything(),
                               [](TfrmRVFont &f) { f.cbB->setCheckState(Qt::Unchecked); },
                               only(0x1FFF, [](TRVFontDialogValues &v) { v.Bold = false; })}),
    testsupport::namedBy(&FontCase::name));

TEST(FontDialogMixedTest, MixedValuesShowGreyOrEmpty)
{
    TfrmRVFont form;
    form.SetValues(mixed());
    for (QCheckBox *box : {form.cbB, form.cbI, form.cbU, form.cbS, form.cbO, form.cbAC})
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << box->objectName().toStdString();
    EXPECT_TRUE(form.cmbFont->currentText().isEmpty());
    EXPECT_TRUE(form.cmbSize->currentText().isEmpty());
    // An index of -1 is how a QComboBox says that no entry is selected.
    EXPECT_EQ(form.cmbCharset->currentIndex(), -1);
    EXPECT_TRUE(form.cmbColor->isIndeterminate());
    EXPECT_TRUE(form.seShift->isIndeterminate());
    // Being indeterminate must also show as an empty field, not as a number that looks like a real
    // value.
    EXPECT_TRUE(form.seShift->text().isEmpty()) << form.seShift->text().toStdString();
    EXPECT_TRUE(form.seCharScale->isIndeterminate());
    EXPECT_TRUE(form.seSpacing->isIndeterminate());
    // a step of the spin buttons is a user's value
    form.seCharScale->stepBy(1);
    EXPECT_FALSE(form.seCharScale->isIndeterminate());
}

TEST(FontDialogMixedTest, EscCancels)
{
    TfrmRVFont form;
    form.SetValues(everything());
    testsupport::whenShown<TfrmRVFont>([](TfrmRVFont &shown) {
        // A change is made before Esc, so the form is left with edits pending and must still
        // return Rejected.
        shown.cbI->setCheckState(Qt::Checked);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &esc);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

TEST(FontDialogMixedTest, SampleStopsAtTheFirstLineBreak)
{
    TfrmRVFont form;
    form.SetSampleText("Erste Zeile\r\nzweite");
    // The text is cut before the carriage return, so no stray control character is left at the end
    // of the sample.
    EXPECT_EQ(form.lblSample->text(), QStringLiteral("Erste Zeile"));
}

} // namespace
