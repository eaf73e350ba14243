/*
 * Checks an edit with a button at its right end: where the button and the text lie, what keys and
 * clicks do, and what happens on leaving it. The layout tests put the edit on a plain widget and
 * give it a fixed size. Tests that need the focus use ChoiceForm, a dialog with a default button,
 * because keyClick names no widget and because Enter, Escape and Tab show their effect on the
 * surrounding form. RecordingChoiceEdit counts popup messages on their way to the base class.
 */
#include "controls/edits/ChoiceEdit.h"
#include "controls/edits/EditButtons.h"
#include "controls/paint/GlyphResources.h"
#include "controls/popups/MessageWindow.h"

#include "support/WidgetEvents.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// A choice edit that records the popup messages it receives.
class RecordingChoiceEdit final : public TI_ChoiceEdit
{
public:
    using TI_ChoiceEdit::TI_ChoiceEdit;
    int popupCloses = 0;

protected:
    // The type is tested before the cast, since other events are not MessageEvents. Counting does
    // not use the message up; the base class still gets it.
    bool event(QEvent *e) override
    {
        if (e->type() == platform::MessageEvent::eventType()
            && static_cast<platform::MessageEvent *>(e)->message().msg == WM_EDITPOPUP)
            ++popupCloses;
        return TI_ChoiceEdit::event(e);
    }
};

// A dialog with a choice edit, a plain edit, and OK (default) and cancel buttons.
class ChoiceForm final : public QDialog
{
public:
    RecordingChoiceEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *ok = nullptr;
    int okClicks = 0;

    ChoiceForm()
    {
        edit = new RecordingChoiceEdit(this);
        other = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        // Enter that the edit does not keep ends up as a click here. The click is counted and does
        // not close the dialog.
        ok->setDefault(true);
        edit->setGeometry(10, 10, 121, 21);
        other->setGeometry(10, 40, 121, 21);
        ok->setGeometry(10, 70, 60, 24);
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        setGeometry(300, 300, 200, 110);
        // The window has to be active before its edit can take the focus; processEvents() lets the
        // focus change finish before a test sends keys.
        testsupport::showActive(this);
        edit->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
};

bool sameImage(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(ChoiceEdit, ButtonAndTextRectangleOfANewEdit)
{
    QWidget form;
    TI_ChoiceEdit edit(&form);
    edit.setGeometry(0, 0, 121, 21);
    form.show();
    ASSERT_NE(edit.Button(), nullptr);
    // In 121 x 21 pixels the frame takes 2 on each side of the button: it starts at 121 - 16 - 2 =
    // 103 and is 21 - 4 = 17 high. The text ends at 101, 2 pixels before the button.
    EXPECT_EQ(edit.Button()->Width(), 16);
    EXPECT_EQ(edit.Button()->Left(), 103);
    EXPECT_EQ(edit.Button()->Top(), 2);
    EXPECT_EQ(edit.Button()->Height(), 21 - 4);
    EXPECT_TRUE(sameImage(edit.Button()->Glyph(), LoadEditGlyph("I_FLATCHOICE")));
    EXPECT_EQ(edit.EditRect().Right, 121 - 20);
    EXPECT_EQ(edit.EditRect().Left, 0);

    // Without a frame the button moves to the edge, 121 - 16 = 105, and the text runs right up to
    // it.
    edit.SetDrawStyle(fsNone);
    EXPECT_EQ(edit.Button()->Top(), 0);
    EXPECT_EQ(edit.Button()->Left(), 105);
    EXPECT_EQ(edit.EditRect().Left, 2);
    EXPECT_EQ(edit.EditRect().Top, 1);
    EXPECT_EQ(edit.EditRect().Right, 121 - 16);

    edit.SetButtonChoiceStyle(btsEllipsis);
    EXPECT_TRUE(sameImage(edit.Button()->Glyph(), LoadEditGlyph("I_BTNELLIPSIS")));
    edit.SetButtonExist(false);
    EXPECT_EQ(edit.Button(), nullptr);
    EXPECT_EQ(edit.EditRect().Right, 121);
}

TEST(ChoiceEdit, GlyphAndWidthMakeTheButtonCustom)
{
    QWidget form;
    TI_ChoiceEdit edit(&form);
    edit.setGeometry(0, 0, 121, 21);
    form.show();
    EXPECT_FALSE(edit.StoresButtonLook());
    QImage glyph(20, 10, QImage::Format_ARGB32);
    glyph.fill(Qt::black);
    // The width follows the glyph, 20 + 6 = 26, and the button starts at 121 - 26 - 2 = 93. An
    // empty glyph brings back the width of 16.
    edit.SetGlyph(glyph);
    EXPECT_EQ(edit.ButtonChoiceStyle(), btsCustom);
    EXPECT_EQ(edit.ChoiceButtonWidth(), 26);
    EXPECT_EQ(edit.Button()->Width(), 26);
    EXPECT_EQ(edit.Button()->Left(), 121 - 26 - 2);
    EXPECT_TRUE(edit.StoresButtonLook());
    edit.SetGlyph(QImage());
    EXPECT_EQ(edit.ChoiceButtonWidth(), 16);

    TI_ChoiceEdit second(&form);
    second.setGeometry(0, 30, 121, 21);
    second.SetChoiceButtonWidth(30);
    EXPECT_EQ(second.ButtonChoiceStyle(), btsCustom);
    EXPECT_EQ(second.Button()->Width(), 30);
}

TEST(ChoiceEdit, NarrowEditHidesItsCheckGlyph)
{
    QWidget form;
    TI_ChoiceEdit edit(&form);
    QImage check(16, 16, QImage::Format_ARGB32);
    check.fill(Qt::green);
    edit.SetCheckGlyph(check);
    int checks = 0;
    edit.OnCheckClick = [&](TI_CustomChoiceEdit *) { ++checks; };
    const int maxChar = QFontMetrics(edit.font()).maxWidth();
    // Room for the glyph, one character of the greatest width, 7 pixels more and the button. One
    // pixel less hides the glyph, and a click at the same place then calls nothing.
    const int needed = 16 + maxChar + 7 + 16;
    form.resize(300, 100);
    testsupport::showActive(&form);
    edit.setGeometry(0, 0, needed - 1, 21);
    EXPECT_FALSE(edit.HasCheckGlyph());
    testsupport::mouseEvent(&edit, QEvent::MouseButtonPress, QPoint(5, 10));
    testsupport::mouseEvent(&edit, QEvent::MouseButtonRelease, QPoint(5, 10));
    EXPECT_EQ(checks, 0);
    edit.setGeometry(0, 0, needed + 40, 21);
    EXPECT_TRUE(edit.HasCheckGlyph());
    EXPECT_GT(edit.EditRect().Left, 0);
    testsupport::mouseEvent(&edit, QEvent::MouseButtonPress, QPoint(5, 10));
    testsupport::mouseEvent(&edit, QEvent::MouseButtonRelease, QPoint(5, 10));
    EXPECT_EQ(checks, 1);

    edit.SetChoiceLocked(true);
    EXPECT_FALSE(edit.Button()->Enabled());
    testsupport::mouseEvent(&edit, QEvent::MouseButtonPress, QPoint(5, 10));
    testsupport::mouseEvent(&edit, QEvent::MouseButtonRelease, QPoint(5, 10));
    EXPECT_EQ(checks, 1) << "a locked edit ignores the check glyph";
}

TEST(ChoiceEdit, EnterAndEscapeGoToTheForm)
{
    ChoiceForm form;
    form.edit->SetText("abc");
    testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form.okClicks, 1) << "the default button acts";
    EXPECT_EQ(form.edit->Text(), "abc");

    form.edit->MultiLine = true;
    testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form.okClicks, 1) << "a multi-line edit keeps Enter";
    form.edit->MultiLine = false;

    ASSERT_TRUE(form.isVisible());
    testsupport::keyClick(Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << "Escape reaches the form's cancel handling";
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(ChoiceEdit, F2PressesADropDownButton)
{
    ChoiceForm form;
    int clicks = 0;
    form.edit->OnButtonClick = [&](TI_CustomChoiceEdit *) { ++clicks; };
    testsupport::keyClick(Qt::Key_F2);
    EXPECT_EQ(clicks, 0) << "an ordinary button does not react to F2";
    form.edit->SetButtonStyle(esDropDown);
    testsupport::keyClick(Qt::Key_F2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form.edit->Button()->State(), 1);
}

TEST(ChoiceEdit, ClickingTheButtonCallsTheHandler)
{
    ChoiceForm form;
    int clicks = 0;
    form.edit->OnButtonClick = [&](TI_CustomChoiceEdit *) { ++clicks; };
    const QPoint onButton(form.edit->Button()->Left() + 5, 8);
    testsupport::mouseEvent(form.edit, QEvent::MouseMove, onButton);
    testsupport::mouseClick(form.edit, onButton);
    EXPECT_EQ(clicks, 1);
    testsupport::mouseClick(form.edit, QPoint(20, 8));
    EXPECT_EQ(clicks, 1) << "the text part is no button";

    form.edit->SetButtonStyle(esDropDown);
    // a double click in the text of the focused edit opens the drop-down
    testsupport::mouseEvent(form.edit, QEvent::MouseButtonDblClick, QPoint(20, 8));
    // The same point ignored a single click above; the double click and the drop-down style make
    // the difference.
    EXPECT_EQ(clicks, 2);
}

TEST(ChoiceEdit, LosingTheFocusClosesThePopup)
{
    ChoiceForm form;
    // Such messages may already have come while the form was being set up, so the increase is what
    // counts.
    const int before = form.edit->popupCloses;
    form.other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_GT(form.edit->popupCloses, before);
}

// The check on leaving depends on CanModify. With the button enabled the read-only edit still
// counts, so Tab fails, the edit has the focus afterwards and the error is ecEmptyText. With the
// button off CanModify is false, and Tab goes through although the text is still empty.
TEST(ChoiceEdit, MandatoryTextIsCheckedOnExit)
{
    ChoiceForm form;
    form.edit->CanEmpty = false;
    form.edit->setReadOnly(true);
    // read-only with an enabled button still counts as modifiable
    EXPECT_TRUE(form.edit->CanModify());
    testsupport::keyClick(Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form.edit);
    EXPECT_EQ(form.edit->ErrorCode, ecEmptyText);
    form.edit->SetButtonEnabled(false);
    EXPECT_FALSE(form.edit->CanModify());
    testsupport::keyClick(Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), form.edit);
}

TEST(ChoiceEdit, PaintsFrameAndButton)
{
    QWidget form;
    TI_ChoiceEdit edit(&form);
    edit.setGeometry(0, 0, 121, 21);
    form.show();
    edit.SetColor(platform::clWhite);
    QImage image(121, 21, QImage::Format_RGB32);
    edit.render(&image);
    // the sunken frame's outer top-left line is the shadow colour; the button has the
    // gradient from white to silver
    EXPECT_EQ(image.pixelColor(5, 0), platform::toQColor(platform::clBtnShadow));
    // x = 103 + 8 is the middle of the 16 pixel button. The button covers y = 2 to 18, so 4 and 16
    // lie just inside its top and bottom.
    const QColor top = image.pixelColor(103 + 8, 4);
    const QColor bottom = image.pixelColor(103 + 8, 21 - 5);
    EXPECT_GT(top.lightness(), bottom.lightness());
    EXPECT_EQ(image.pixelColor(50, 10), QColor(Qt::white));
}

// With a bubble that has buttons, Enter and Escape go to it and no further: OK is not clicked and
// the dialog stays open, where the same keys would otherwise click the one and close the other.
// The loop builds a new form for each key, as the bubble has to be raised afresh.
TEST(ChoiceEdit, EnterAndEscapeOnlyDismissABubbleWithButtons)
{
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        ChoiceForm form;
        form.edit->CanEmpty = false;
        form.edit->OnGetErrorHint
            = [](TI_CustomEdit *, int, std::string &hint) { hint = "Pflichtfeld"; };
        form.edit->OnShowError
            = [](TI_MessageWindow *bubble) { bubble->Buttons().Add()->SetCaption("&OK"); };
        // Tab tries to leave the empty mandatory edit, which raises the bubble.
        testsupport::keyClick(Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(form.edit->ErrorShown);
        ASSERT_TRUE(form.edit->ErrorBubbleHasButtons());
        testsupport::keyClick(key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "\x1b");
        QApplication::processEvents();
        EXPECT_EQ(TI_CustomEdit::ErrorBubble(), nullptr);
        EXPECT_FALSE(form.edit->ErrorShown);
        EXPECT_EQ(form.okClicks, 0);
        EXPECT_TRUE(form.isVisible()) << "the form's cancel handling did not run";
        EXPECT_EQ(QApplication::focusWidget(), form.edit);
    }
}
