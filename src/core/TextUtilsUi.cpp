/*
 * Answers what the keyboard and mouse are doing from two sources: an application-wide event filter
 * that remembers key presses and button releases, and Qt's own modifier and button queries.
 * GetKeyboardState merges both into one 256-byte table, and the shift bits, the shortcut test and
 * the release test are derived from that table. The filter is installed by the first call that
 * needs the tracker, so earlier presses are unknown to it. The redraw and pumping helpers share
 * none of this state; they act directly on the widgets or hand over to the platform's paint pump.
 */
#include "core/TextUtilsUi.h"

#include "platform/paint/PaintPump.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <mutex>
#include <optional>
#include <set>

namespace core {

namespace {

// The virtual-key code of a Qt key, 0 for keys without one here.
int virtualKeyOf(int key)
{
    // Qt numbers letters, digits and function keys consecutively, so an offset is enough:
    // Qt::Key_C gives 'A' + 2 = 67, the code of 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    // F1 gives 0x70 and F24 gives 0x70 + 23 = 0x87.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    // Main and keypad Enter share one code, so the tracker holds a single entry for both and
    // releasing either one clears it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

// Follows key presses and releases in the program's windows, since the window system cannot
// be asked whether an arbitrary key is down.
class KeyTracker final : public QObject
{
public:
    bool isDown(int vk) const { return m_down.count(vk) != 0; }
    // Several releases before the next query count as one, because a set holds a code once.
    void noteRelease(int vk) { m_released.insert(vk); }
    // Test and removal are one step: erase returns how many entries it removed, 1 when a release
    // was waiting and 0 otherwise.
    bool takeRelease(int vk) { return m_released.erase(vk) != 0; }
    // While this holds a value, GetKeyboardState returns it in place of both the tracked and the
    // queried state; recorded releases stay separate from it.
    std::optional<KeyboardState> forcedState;

protected:
    // Only observes: the base implementation returns false, so each event goes on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const int vk = virtualKeyOf(key->key());
            // A held key sends repeated press and release pairs; without the auto-repeat test it
            // would flicker out of the set. Code 0 is left out because all unmapped keys would
            // share it.
            if (vk != 0 && !key->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    m_down.insert(vk);
                else
                    m_down.erase(vk);
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // a widget's release also passes its window; the set keeps one record
            switch (static_cast<QMouseEvent *>(event)->button()) {
            case Qt::LeftButton:
                noteRelease(VK_LBUTTON);
                break;
            case Qt::RightButton:
                noteRelease(VK_RBUTTON);
                break;
            case Qt::MiddleButton:
                noteRelease(VK_MBUTTON);
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            m_down.clear(); // releases outside the program are never seen
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::set<int> m_down;
    std::set<int> m_released;
};

// Built once, on the first call. The application object must exist by then for the tracker to be
// installed as a filter, since the initializer doesn't run again.
KeyTracker *keyTracker()
{
    static KeyTracker *tracker = [] {
        auto *t = new KeyTracker; // owned by the application, freed with it
        if (QCoreApplication *app = QCoreApplication::instance()) {
            t->setParent(app);
            app->installEventFilter(t);
        }
        return t;
    }();
    return tracker;
}

} // namespace

QPoint ControlBottomLeftToScreen(const QWidget *control)
{
    // The y value equals the height, one past the last row: for a button 24 pixels high it is row
    // 24, directly below it. A null control gives the point (0, 0).
    return control ? control->mapToGlobal(QPoint(0, control->height())) : QPoint();
}

void DisableRedraw(QWidget *window)
{
    if (window)
        window->setUpdatesEnabled(false);
}

void EnableRedraw(QWidget *window)
{
    if (!window)
        return;
    // Must come before the update calls, which do nothing while updates are disabled. They only
    // schedule painting, so the redraw appears once paint events are processed. findChildren
    // descends through all levels, not just direct children.
    window->setUpdatesEnabled(true);
    window->update();
    for (QWidget *child : window->findChildren<QWidget *>())
        child->update();
}

void ProcessPaintMessages()
{
    platform::processPaintEvents();
}

void PumpMessagesFor(int milliseconds)
{
    platform::processAllEventsFor(milliseconds);
}

int KeyboardStateToShift(const KeyboardState &keyState)
{
    int shift = 0;
    // Only the high bit means "down"; other bits in the entry are ignored. With 0x80 at VK_SHIFT
    // and VK_LBUTTON the result is 1 + 8 = 9.
    const auto down = [&](int vk) { return (keyState[static_cast<std::size_t>(vk)] & 0x80) != 0; };
    if (down(VK_SHIFT))
        shift |= ssShift;
    if (down(VK_MENU))
        shift |= ssAlt;
    if (down(VK_CONTROL))
        shift |= ssCtrl;
    if (down(VK_LBUTTON))
        shift |= ssLeft;
    if (down(VK_RBUTTON))
        shift |= ssRight;
    if (down(VK_MBUTTON))
        shift |= ssMiddle;
    return shift;
}

KeyboardState GetKeyboardState()
{
    KeyboardState state{};
    const KeyTracker *tracker = keyTracker();
    if (tracker->forcedState)
        return *tracker->forcedState;
    // Index 0 is skipped because the tracker uses 0 for keys without a code.
    for (int vk = 1; vk < 256; ++vk) {
        if (tracker->isDown(vk))
            state[static_cast<std::size_t>(vk)] = 0x80;
    }
    // Replaces the tracked modifier entries, since the query also sees a modifier pressed while
    // another program had the focus. Without a GUI application these queries are not available and
    // the tracked entries stand.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        state[VK_SHIFT] = mods.testFlag(Qt::ShiftModifier) ? 0x80 : 0;
        state[VK_CONTROL] = mods.testFlag(Qt::ControlModifier) ? 0x80 : 0;
        state[VK_MENU] = mods.testFlag(Qt::AltModifier) ? 0x80 : 0;
        state[VK_LBUTTON] = buttons.testFlag(Qt::LeftButton) ? 0x80 : 0;
        state[VK_RBUTTON] = buttons.testFlag(Qt::RightButton) ? 0x80 : 0;
        state[VK_MBUTTON] = buttons.testFlag(Qt::MiddleButton) ? 0x80 : 0;
    }
    return state;
}

bool IsShortcutDown(int key, int shift)
{
    const KeyboardState state = GetKeyboardState();
    // Extra bits count as a mismatch: with `shift` 4 (Ctrl), holding the left mouse button as well
    // gives 12 and the answer is false.
    if (KeyboardStateToShift(state) != shift)
        return false;
    // With key 0 the shift bits alone decide. The range test comes before the index, so a negative
    // code or one above 255 gives false.
    return key == 0 || (key > 0 && key < 256 && (state[static_cast<std::size_t>(key)] & 0x80) != 0);
}

// Declared with the search history's shift bits (SearchHistory.h), whose names clash with the
// ones here; the bits are the same.
unsigned ShiftStateNow()
{
    // Drops the mouse bits: Ctrl with the left button held is 12, and 12 & 7 leaves 4.
    return static_cast<unsigned>(KeyboardStateToShift(GetKeyboardState())
                                 & (ssShift | ssAlt | ssCtrl));
}

bool MouseButtonReleasedSinceLastQuery(int vk)
{
    // The record is taken before the button state is looked at, so a release followed by a new
    // press gives false and is used up all the same.
    const bool released = keyTracker()->takeRelease(vk);
    return released && (GetKeyboardState()[static_cast<std::size_t>(vk & 0xFF)] & 0x80) == 0;
}

void SetKeyboardStateForTest(const KeyboardState *state)
{
    // Stores a copy, so the caller's state need not outlive the call.
    if (state)
        keyTracker()->forcedState = *state;
    else
        keyTracker()->forcedState.reset();
}

void RecordMouseReleaseForTest(int vk)
{
    keyTracker()->noteRelease(vk);
}

} // namespace core
