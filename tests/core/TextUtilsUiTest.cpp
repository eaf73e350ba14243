/*
 * Checks the keyboard, mouse and repaint helpers against real Qt widgets and against states set by
 * hand. Key and button events sent to a window are recorded outside it, and free functions such as
 * IsShortcutDown read that record, so it outlives a single test. Tests therefore release the keys
 * they press and take back a state they have set.
 */
#include "core/TextUtilsUi.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace core {
// Nothing compares this declaration with the one in the header, so a change of the signature there
// has to be repeated here.
unsigned ShiftStateNow(); // SearchHistory.h, whose shift-bit names clash with these
} // namespace core

namespace {

TEST(TextUtilsUiTest, KeyboardStateToShift)
{
    struct Case
    {
        std::vector<int> down;
        int shift;
    };
    const Case cases[] = {
        {{}, 0},
        {{core::VK_SHIFT}, core::ssShift},
        {{core::VK_MENU, core::VK_CONTROL}, core::ssAlt | core::ssCtrl},
        {{core::VK_LBUTTON, core::VK_RBUTTON, core::VK_MBUTTON},
         core::ssLeft | core::ssRight | core::ssMiddle},
        {{'A', 0x20}, 0},
    };
    for (const Case &c : cases) {
        core::KeyboardState state{};
        // Sets the pressed bit 0x80 together with the toggle bit 0x01; only the first may decide
        // the result.
        for (int vk : c.down)
            state[static_cast<std::size_t>(vk)] = 0x81;
        state[0x10 + 0x40] = 0x01; // a toggled, not pressed key counts for nothing
        EXPECT_EQ(core::KeyboardStateToShift(state), c.shift);
    }
}

// F5 must arrive under the key code 0x74. The shift state has to match as well, so the same key
// with Ctrl demanded is not down. Key code 0 demands no key and holds even while F5 is pressed.
TEST(TextUtilsUiTest, ShortcutSeesKeysPressedInTheProgramsWindows)
{
    QWidget window;
    core::GetKeyboardState(); // starts following the keys
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_TRUE(core::IsShortcutDown(0x74, 0));
    EXPECT_FALSE(core::IsShortcutDown(0x74, core::ssCtrl));
    EXPECT_FALSE(core::IsShortcutDown('A', 0));
    EXPECT_TRUE(core::IsShortcutDown(0, 0));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_FALSE(core::IsShortcutDown(0x74, 0));
}

// Counts its paints.
class Canvas final : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Switching off redraw on the window must also silence its child. The corner is the point (0, 30)
// in the child's coordinates, as the child is 30 high.
TEST(TextUtilsUiTest, RedrawSwitchAndBottomLeftCorner)
{
    QWidget window;
    window.resize(200, 100);
    auto *child = new Canvas(&window);
    child->setGeometry(10, 20, 50, 30);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(core::ControlBottomLeftToScreen(child), child->mapToGlobal(QPoint(0, 30)));

    core::DisableRedraw(&window);
    // Showing the window may already have painted the child, so counting starts here.
    child->paints = 0;
    child->update();
    core::ProcessPaintMessages();
    EXPECT_EQ(child->paints, 0);
    core::EnableRedraw(&window);
    core::ProcessPaintMessages();
    // At least one, since the number of paints Qt delivers is not fixed.
    EXPECT_GE(child->paints, 1);
}

} // namespace

// One state set by hand must reach GetKeyboardState, IsShortcutDown and ShiftStateNow alike.
// Passing null ends it, before held goes out of scope.
TEST(TextUtilsUiTest, KeyboardStateSeamReachesEveryQuery)
{
    core::KeyboardState held{};
    held[core::VK_CONTROL] = 0x80;
    held['S'] = 0x80;
    core::SetKeyboardStateForTest(&held);
    EXPECT_EQ(core::GetKeyboardState()[core::VK_CONTROL], 0x80);
    EXPECT_TRUE(core::IsShortcutDown('S', core::ssCtrl));
    EXPECT_EQ(core::ShiftStateNow(), static_cast<unsigned>(core::ssCtrl));
    core::SetKeyboardStateForTest(nullptr);
    EXPECT_EQ(core::GetKeyboardState()[core::VK_CONTROL], 0);
    EXPECT_FALSE(core::IsShortcutDown('S', core::ssCtrl));
    EXPECT_EQ(core::ShiftStateNow(), 0u);
}

// A query that reports a release also uses it up, so the second one for the right button is false.
// Asking for the left button in between must not consume it.
TEST(TextUtilsUiTest, MouseReleaseIsReportedOnceAndOnlyForItsButton)
{
    QWidget window;
    EXPECT_FALSE(core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON));
    QMouseEvent release(QEvent::MouseButtonRelease,
                        QPointF(1, 1),
                        QPointF(1, 1),
                        Qt::RightButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_FALSE(core::MouseButtonReleasedSinceLastQuery(core::VK_LBUTTON));
    EXPECT_TRUE(core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON));
    EXPECT_FALSE(core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON));
    core::RecordMouseReleaseForTest(core::VK_RBUTTON);
    EXPECT_TRUE(core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON));
}
