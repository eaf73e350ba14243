#pragma once

#include "platform/desktop/MonitorSource.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace widgets {

// Decides on which monitor a form opens and keeps forms inside the visible work area: the
// preferred monitor while the program starts or restores a form, else the monitor of the
// active or main form. Monitors come from platform::monitorSource(). User-interface thread only.

// How PlaceForm positions a form: centred on the chosen monitor's work area once
// (ScreenCenter, then Designed), centred on its owner once (OwnerCenter, then Designed), or
// where it is, pulled inside the work area (Designed).
enum class FormPosition { Designed, ScreenCenter, OwnerCenter };
// Stored on the form as the property "Position"; forms without it count as Designed.
void SetFormPosition(QWidget *form, FormPosition position);
FormPosition GetFormPosition(const QWidget *form);

// A form without Qt::FramelessWindowHint has a border (anything but the suite's bsNone).
bool FormHasBorder(const QWidget *form);

// The program's main form, which dialogs follow when no form is active; the first top-level
// QMainWindow when none was set.
void SetMainForm(QWidget *form);
QWidget *MainForm();

// The preferred monitor index, -1 for none. Returns the index stored.
int SetPreferredMonitor(int index);
int GetPreferredMonitor();

int MonitorCount();
// The rectangle of monitor `index`; empty for an index that does not exist.
QRect MonitorRect(int index);
// The bounds of a form as the placement sees them: its position and size.
QRect FormBounds(const QWidget *form);
// The two rectangles intersect, and the intersection is wider than half of r's width and
// higher than half of r's height (halves truncated).
bool RectMostlyInside(const QRect &monitorRect, const QRect &r);
// The first monitor that holds most of r, -1 when none does.
int MonitorOfRect(const QRect &r);
// The first monitor that holds most of another program's window, -1 when none does or the
// window system cannot tell (only X11 knows foreign windows).
int MonitorOfWindow(WId window);
// The first monitor that holds most of the form; 0 when none does or form is null.
int MonitorIndexOfForm(const QWidget *form);
// value minus the left (horizontal) or top edge of the first monitor above 0 that holds most
// of the form; value unchanged when none does. Positions are saved this way.
int MonitorRelativePos(const QWidget *form, int value, bool horizontal);
// The monitor nearest to p (the one containing it, else the closest); -1 when there is none.
int MonitorAtPoint(const QPoint &p);
bool MonitorInfoAtPoint(const QPoint &p, platform::Monitor &info);
// The work area of the monitor nearest to the control's top-left corner plus (1, 1).
QRect ControlMonitorWorkArea(const QWidget *control);
QRect GetDesktopWorkArea();
void CenterFormOnDesktop(QWidget *form);
// A font size grows on screens below 96 dots per inch and stays as it is above.
int DpiFontSize(int size, double pixelsPerInch);
int DpiFontSize(int size);

// The monitor forms are placed on now: a valid preferred monitor, else the one holding most
// of the active form (or of the main form when none is active), else the active form's own
// monitor, else the one under the mouse. -1 only when the desktop has no monitor.
int ChooseMonitor();
// Moves the control into the work area `target`: translated from its current monitor where
// it sticks out, then clamped (its left and top edges win when it is too large).
void MoveControlIntoWorkArea(QWidget *control, const QRect &target);
void PlaceFormOnMonitor(QWidget *form, int monitor, bool center);
// Centres the form on its owner's window, inside the work area of the owner's monitor (its
// left and top edges win when it is too large); false, and the form unmoved, without a
// visible owner.
bool CenterFormOnOwner(QWidget *form);
// Places the form on ChooseMonitor(); a borderless form only when force is set.
void PlaceForm(QWidget *form, bool force);
// PlaceFormOnMonitor(form, ChooseMonitor(), false) for the top-level form with that window.
void PlaceFormOfWindow(WId window);

// The modal window patch: a form owned by nothing gets the window of the open (modal)
// dialog as its transient parent, so it never opens behind it; a form with an owner gets the
// owner's window. Call it before the form is first shown. Nothing changes while no main form
// is visible, or for a form that is not a window.
void FixModalWndParent(QWidget *form);
QWidget *FindParentFormCandidate(const QWidget *form);
// Shows the form on top without moving it and asks for the foreground (best effort: window
// managers may refuse).
void BringFormToFront(QWidget *form);

} // namespace widgets
