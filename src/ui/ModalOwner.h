#pragma once

class QWidget;

namespace widgets {

// Makes a modal form of the suite a dialog that window managers keep with the form it belongs
// to: a transient window of its owner (its parent's window, else the open modal dialog, the
// active form or another visible form), which they do not minimise on its own. Should one be
// minimised anyway, the owner shows it again whenever the owner is activated or restored, so
// the program never sits blocked behind a hidden dialog. Call it before the form is shown;
// returns the owner, nullptr when there is none (nothing changes then).
QWidget *KeepModalWithOwner(QWidget *dialog);

} // namespace widgets
