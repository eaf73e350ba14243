/*
 * Turns a class name into a property dialog and moves text in and out of its controls. Classes
 * must be registered first; FindPropertyDialogClass then looks one up, and CreatePropertyDialog
 * makes an owned dialog from the reference, or gives null. GetControlText and SetControlText serve
 * a dialog's controls as Windows-1252 strings, so the calling command need not know the widget
 * types.
 */
#include "editor/commands/RVActionProperty.h"

#include "editor/commands/RVActionPropertyHyperLink.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace office {

using platform::Cp1252;

TTBaseRVActionProperty::TTBaseRVActionProperty(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TBaseRVActionProperty"));
    setWindowTitle(QStringLiteral("TBaseRVActionProperty"));
}

bool FindPropertyDialogClass(std::string_view className, TPropertyDialogClassRef &foundClass)
{
    // Assigned before the base check, so a false result can still leave a class here that is no
    // property dialog; the return value decides, not the pointer.
    foundClass = platform::ClassRegistry::find(className);
    return foundClass && foundClass->descendsFrom(TTBaseRVActionProperty::staticMetaObject);
}

std::unique_ptr<TTBaseRVActionProperty> CreatePropertyDialog(const TPropertyDialogClassRef &cls)
{
    if (!cls || !cls->create || !cls->descendsFrom(TTBaseRVActionProperty::staticMetaObject))
        return nullptr;
    std::unique_ptr<QObject> object = cls->create();
    auto *dialog = qobject_cast<TTBaseRVActionProperty *>(object.get());
    if (!dialog)
        return nullptr;
    // Given up only after the cast has succeeded: on the early return above, the smart pointer
    // still deletes the object.
    object.release();
    return std::unique_ptr<TTBaseRVActionProperty>(dialog);
}

// A null control fails each cast and gives an empty text.
void GetControlText(QWidget *, QWidget *control, std::string &text)
{
    QString value;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        value = edit->text();
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        value = combo->currentText();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        value = plain->toPlainText();
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        value = rich->toPlainText();
    else if (auto *label = qobject_cast<QLabel *>(control))
        value = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        value = button->text();
    else if (auto *flat = qobject_cast<widgets::TFlatButton *>(control)) {
        // The caption needs no conversion, and falling through would overwrite it with the empty
        // value.
        text = flat->Caption();
        return;
    }
    text = Cp1252::fromQString(value);
}

// A null control is left alone. A combo box that is not editable changes only when its list holds
// the text.
void SetControlText(QWidget *, QWidget *control, const std::string &text)
{
    const QString value = Cp1252::toQString(text);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentText(value);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->setPlainText(value);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setPlainText(value);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(value);
    else if (auto *flat = qobject_cast<widgets::TFlatButton *>(control))
        flat->setCaption(text);
}

void RegisterPropertyDialogClasses()
{
    platform::ClassRegistry::registerClass<TTBaseRVActionProperty>("TTBaseRVActionProperty");
    platform::ClassRegistry::registerClass<TTRVActionPropertyHyperLink>(
        "TTRVActionPropertyHyperLink");
}

} // namespace office
