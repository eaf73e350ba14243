#pragma once

#include <QPoint>

#include <array>
#include <cstdint>

class QWidget;

namespace core {

// The window and message helpers of the utilities: redraw switching, paint-only pumping, the
// keyboard state. They act on the calling thread's windows and events (the UI thread).

// Shift state bits of the suite.
inline constexpr int ssShift = 1;
inline constexpr int ssAlt = 2;
inline constexpr int ssCtrl = 4;
inline constexpr int ssLeft = 8;
inline constexpr int ssRight = 16;
inline constexpr int ssMiddle = 32;

// Virtual-key codes the keyboard state is indexed by.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;

using KeyboardState = std::array<std::uint8_t, 256>;

// Screen position of the control's bottom-left corner (to drop a menu below a button).
QPoint ControlBottomLeftToScreen(const QWidget *control);
// Stops and restarts drawing of a window; restarting redraws it with all its children.
void DisableRedraw(QWidget *window);
void EnableRedraw(QWidget *window);
// Lets the pending paint work through, and nothing else (no input, no posted messages).
void ProcessPaintMessages();
// Delivers every event for the given time, polling without sleeping.
void PumpMessagesFor(int milliseconds);

// The shift state bits of a keyboard state: each set when the high bit of its key is set.
int KeyboardStateToShift(const KeyboardState &keyState);
// The keyboard state now: modifiers and mouse buttons as the window system reports them, other
// keys as pressed in this program's windows (tracked from the first call on).
KeyboardState GetKeyboardState();
// True when the pressed modifier and mouse-button bits equal `shift` exactly and, when `key`
// (a virtual-key code) is not 0, that key is down too.
bool IsShortcutDown(int key, int shift);
// Whether the mouse button (VK_LBUTTON, VK_RBUTTON or VK_MBUTTON) was released in this
// program since the last query and is not down now; the query clears the record.
bool MouseButtonReleasedSinceLastQuery(int vk);

// Test seam: a held Ctrl or Shift cannot be produced headless. A state set here is what the
// keyboard-state queries report until it is cleared with nullptr.
void SetKeyboardStateForTest(const KeyboardState *state);
// Test seam: records a release of the mouse button as the event filter would.
void RecordMouseReleaseForTest(int vk);

} // namespace core
