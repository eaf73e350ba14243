/*
 * Shows message bubbles at a control and checks their text, width, position and lifetime. At most
 * one bubble exists: ShowMessageBubble replaces the current one, MessageBubble() returns it or
 * null, and HideMessageBubble or the end of its control destroys it. The fixture fixes the desktop
 * rectangle first, so that positions do not depend on the real screen.
 */
#include "controls/popups/MessageBubble.h"
#include "controls/edits/EditTools.h"
#include "controls/popups/MessageWindow.h"

#include "WidgetEvents.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>

using namespace widgets;

namespace {

// A form with a control to point at, on a fixed 1000 x 800 desktop.
class MessageBubbleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDesktopRectProvider([] { return platform::Rect(0, 0, 1000, 800); });
        form.setGeometry(200, 300, 300, 100);
        control = new QWidget(&form);
        control->setGeometry(10, 20, 141, 21);
        testsupport::showActive(&form);
    }
    // The bubble goes while its control still lives; the empty provider then ends the fixed
    // desktop for later tests.
    void TearDown() override
    {
        HideMessageBubble();
        setDesktopRectProvider({});
    }

    // The width a balloon of this text has without any room code.
    static int plainWidth(const std::string &text)
    {
        // Measured with a real window of shape 2, so the expected widths follow the font in use.
        TI_MessageWindow probe(nullptr);
        probe.SetShape(2);
        probe.SetText(text);
        return probe.width();
    }

    QWidget form;
    QWidget *control = nullptr;
};

TEST_F(MessageBubbleTest, LongTextIsCutAfter200CharactersAndGets50PixelsOfRoom)
{
    std::string text;
    // A running alphabet makes a cut at the wrong place visible: 200 characters end in "r".
    for (int i = 0; i < 230; ++i)
        text += static_cast<char>('a' + i % 26);
    ShowMessageBubble(text, control, control->rect());
    ASSERT_NE(MessageBubble(), nullptr);
    const std::string cut = text.substr(0, 200) + "...";
    EXPECT_EQ(MessageBubble()->Text(), cut + "/ow{50}");
    EXPECT_EQ(MessageBubble()->width(), plainWidth(cut) + 50);
    EXPECT_TRUE(MessageBubble()->isVisible());
}

TEST_F(MessageBubbleTest, TextOf50CharactersGetsNoRoom)
{
    const std::string text(50, 'x');
    ShowMessageBubble(text, control, control->rect());
    ASSERT_NE(MessageBubble(), nullptr);
    EXPECT_EQ(MessageBubble()->Text(), text);
    EXPECT_EQ(MessageBubble()->width(), plainWidth(text));
}

TEST_F(MessageBubbleTest, SecondBubbleReplacesTheFirst)
{
    ShowMessageBubble("Suche l\xE4uft..", control, control->rect());
    const QPointer<TI_MessageWindow> first = MessageBubble();
    ASSERT_FALSE(first.isNull());
    ShowMessageBubble("Nichts gefunden.", control, control->rect());
    // QPointer turns null when its object is destroyed, and no events run in between, so the first
    // bubble is deleted within the second call.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(MessageBubble(), nullptr);
    EXPECT_EQ(MessageBubble()->Text(), "Nichts gefunden.");
    EXPECT_EQ(form.findChildren<TI_MessageWindow *>().size(), 1);
}

TEST_F(MessageBubbleTest, SitsUnderTheRectangleOrAboveIt)
{
    const QRect rect(0, 0, 141, 21);
    const QPoint bottomLeft = control->mapToGlobal(QPoint(0, 21));
    ShowMessageBubble("Nichts gefunden.", control, rect);
    ASSERT_NE(MessageBubble(), nullptr);
    EXPECT_EQ(MessageBubble()->pos(), bottomLeft);

    ShowMessageBubble("Nichts gefunden.", control, rect, {}, nullptr, 1);
    ASSERT_NE(MessageBubble(), nullptr);
    const int height = MessageBubble()->height();
    // The bubble's lower edge reaches 4 pixels into the top of the rectangle.
    EXPECT_EQ(MessageBubble()->pos(), QPoint(bottomLeft.x(), bottomLeft.y() - 21 - height + 4));
}

TEST_F(MessageBubbleTest, CallbackGivesTheShownTextAndHideFreesTheBubble)
{
    int calls = 0;
    // The literal is split because the c of "ckruf" is a hex digit and would otherwise join the
    // \xFC escape.
    std::string replacement = "aus dem R\xFC"
                              "ckruf";
    ShowMessageBubble(
        "roh",
        control,
        control->rect(),
        [&calls](void *data, platform::Canvas &, std::string &text) {
            ++calls;
            text = *static_cast<std::string *>(data);
        },
        &replacement,
        0);
    ASSERT_NE(MessageBubble(), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(MessageBubble()->Text(),
              "aus dem R\xFC"
              "ckruf");
    const QPointer<TI_MessageWindow> bubble = MessageBubble();
    HideMessageBubble();
    EXPECT_TRUE(bubble.isNull());
    EXPECT_EQ(MessageBubble(), nullptr);
    HideMessageBubble(); // none: nothing happens
}

TEST_F(MessageBubbleTest, BubbleGoesWithItsControl)
{
    ShowMessageBubble("Nichts gefunden.", control, control->rect());
    ASSERT_NE(MessageBubble(), nullptr);
    // Deleting the control also takes it off the form's children, so the form does not delete it
    // again.
    delete control;
    control = nullptr;
    EXPECT_EQ(MessageBubble(), nullptr);
}

} // namespace
