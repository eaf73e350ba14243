/*
 * Builds the button row and the labels that the pack's dialogs share, with texts from the message
 * table; Qt parent ownership frees them with their dialog or parent.
 */
#include "platform/editorpack/FormParts.h"

#include "platform/editorpack/RvaMessages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace platform {

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(RvaQText(rvam::Ok));
    buttons->button(QDialogButtonBox::Cancel)->setText(RvaQText(rvam::Cancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLabel *buddyLabel(int message, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(RvaQText(message), parent);
    label->setBuddy(buddy);
    // Works on a fresh copy, so the label keeps its marks: "&Breite:" is shown with its shortcut,
    // while the accessible name becomes "Breite".
    buddy->setAccessibleName(RvaQText(message).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return label;
}

} // namespace platform
