#pragma once

class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;

namespace platform {

// The pack's OK and Cancel buttons with their German texts, accepting and rejecting `dialog`.
QDialogButtonBox *okCancel(QDialog *dialog);
// A label with the message table's text for `buddy`, which takes the text without its "&" and
// ":" as its accessible name.
QLabel *buddyLabel(int message, QWidget *buddy, QWidget *parent);

} // namespace platform
