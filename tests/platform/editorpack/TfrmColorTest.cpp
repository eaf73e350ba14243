/*
 * Checks the popup colour picker, which works beside an editor that keeps the keyboard focus. The
 * fixture opens a fresh picker for each test and turns its OnClose callback into two shared
 * results: how often it closed, and which colour was chosen, if one was. The tests then click an
 * entry, go through the full colour dialog, press Esc or click elsewhere. They let pending events
 * run before reading the results.
 */
#include "platform/editorpack/TfrmColor.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/WidgetEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace {

using platform::TColor;

// An editor that has the focus and opens the picker under a rectangle of its own.
class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setObjectName(QStringLiteral("editor"));
        editor.setGeometry(100, 100, 300, 60);
        // A fatal assertion in SetUp keeps the test body from running, so no test continues
        // without an active, focused editor.
        ASSERT_TRUE(testsupport::showActive(&editor));
        editor.setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &editor);

        picker = new platform::TfrmColor(&editor);
        picker->OnClose = [this](platform::TfrmColor &form) {
            ++closes;
            // An empty result means closed without a choice. It has to differ from clNone, which
            // is itself a valid choice.
            result = form.ColorChosen() ? std::optional<TColor>(form.ChosenColor())
                                        : std::optional<TColor>();
        };
        // The first colour is what the default entry reports, clNone is what the no-colour entry
        // reports, and the last is the colour in effect. TColor holds blue in the high byte and
        // red in the low one, so 0x0000FF is red.
        picker->Init(platform::clWindowText, nullptr, platform::clNone, 0x0000FF);
        picker->PopupAt(QRect(QPoint(120, 130), QSize(24, 22)));
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // Lets queued events run first. If the picker has freed itself by then, the QPointer is
        // null and the delete does nothing.
        QApplication::processEvents();
        delete picker.data();
    }

    // Gives null when no child has that name, so the callers assert the result before using it.
    QWidget *child(const char *name) const { return picker->findChild<QWidget *>(name); }

    QLineEdit editor;
    QPointer<platform::TfrmColor> picker;
    int closes = 0;
    std::optional<TColor> result;
};

TEST_F(ColorPickerTest, PopsUpUnderTheRectangleWithoutTakingTheFocus)
{
    ASSERT_TRUE(picker->isVisible());
    // The rectangle starts at y 130 and is 22 high, so the picker's top edge lies at 130 + 22 =
    // 152, with x unchanged.
    EXPECT_EQ(picker->geometry().topLeft(), QPoint(120, 152));
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    EXPECT_EQ(QApplication::activeWindow(), &editor);
    EXPECT_TRUE(picker->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Refusing the focus must not mean refusing the mouse, or its entries could not be clicked.
    EXPECT_FALSE(picker->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // the colour in effect is marked
    auto *red = qobject_cast<platform::TColorSwatch *>(child("clr16"));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->color(), 0x0000FF);
    EXPECT_TRUE(red->isChecked());
    EXPECT_EQ(red->accessibleName(), QStringLiteral("Rot"));
}

struct Choice
{
    const char *name;
    const char *control;
    TColor chosen;
};

// Adds a parameter to the existing fixture, so each row starts with its own open picker.
class ColorPickerChoiceTest : public ColorPickerTest, public ::testing::WithParamInterface<Choice>
{
};

TEST_P(ColorPickerChoiceTest, ReportsTheClickedEntryAndCloses)
{
    QWidget *target = child(GetParam().control);
    ASSERT_NE(target, nullptr);
    testsupport::mouseClick(target, target->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, GetParam().chosen);
    EXPECT_EQ(QApplication::focusWidget(), &editor);
}

INSTANTIATE_TEST_SUITE_P(
    Entries,
    ColorPickerChoiceTest,
    ::testing::Values(Choice{"named blue", "clr13", 0xFF0000},
                      Choice{"named white", "clr39", 0xFFFFFF},
                      Choice{"default entry", "btnDefault", platform::clWindowText},
                      Choice{"no colour entry", "btnNoColor", platform::clNone}),
    testsupport::namedBy(&Choice::name));

TEST_F(ColorPickerTest, MoreColoursTakesTheColourOfTheFullDialog)
{
    testsupport::whenShown<QColorDialog>([](QColorDialog &shown) {
        EXPECT_EQ(shown.currentColor(), QColor(255, 0, 0)) << "opens on the colour in effect";
        shown.setCurrentColor(QColor(0x12, 0x34, 0x56));
        shown.accept();
    });
    auto *more = qobject_cast<QPushButton *>(child("btnMore"));
    ASSERT_NE(more, nullptr);
    more->click();
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(result.has_value());
    // Red 0x12 goes to the low byte and blue 0x56 to the high byte, which reverses the order given
    // to QColor.
    EXPECT_EQ(*result, 0x563412);
}

TEST_F(ColorPickerTest, ClosedOtherwiseReportsNoColour)
{
    // Esc typed in the editor that kept the focus
    testsupport::keyClick(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(picker.isNull()) << "the picker frees itself";
}

TEST_F(ColorPickerTest, ClickOutsideOrSecondButtonClickClosesWithoutColour)
{
    // This point is 105, 105 on the screen, above and left of the picker's corner at 120, 152, so
    // the click lands outside it.
    testsupport::mouseClick(&editor, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(result.has_value());
    // closing again (the opening button's second click) reports nothing more
    if (picker)
        picker->ClosePicker();
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

} // namespace
