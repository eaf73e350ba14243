#pragma once

#include "platform/ClassRegistry.h"
#include "platform/paint/CanvasColors.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

namespace office {

// Base of the small property dialogs that editor commands find by class name, so a dialog can
// be replaced or left out without changing the command: the command hands over colours and
// texts through these fields and the two controls the descendant names.
class TTBaseRVActionProperty : public QDialog
{
    Q_OBJECT

public:
    explicit TTBaseRVActionProperty(QWidget *parent = nullptr);

    QPointer<QWidget> TextControl;
    QPointer<QWidget> TargetControl;
    platform::TColor TextColor = platform::clNone;
    platform::TColor HoverTextColor = platform::clNone;
    platform::TColor BackColor = platform::clNone;
    platform::TColor HoverBackColor = platform::clNone;
    // The document may not be changed; set by the caller before showing.
    bool ReadOnlyMode = false;
};

using TPropertyDialogClassRef = std::shared_ptr<const platform::RegisteredClass>;

// foundClass := the class registered under className (null when none); true only when it is,
// or derives from, TTBaseRVActionProperty.
bool FindPropertyDialogClass(std::string_view className, TPropertyDialogClassRef &foundClass);
// A new dialog of the class found; null when it is none or no property dialog.
std::unique_ptr<TTBaseRVActionProperty> CreatePropertyDialog(const TPropertyDialogClassRef &cls);

// The text of an edit, combo box, label, button or text box of a form (Windows-1252); empty
// for a control without text.
void GetControlText(QWidget *form, QWidget *control, std::string &text);
void SetControlText(QWidget *form, QWidget *control, const std::string &text);

// Registers TTBaseRVActionProperty and the link dialog TTRVActionPropertyHyperLink by their
// names (done once at program start; repeating it is harmless).
void RegisterPropertyDialogClasses();

} // namespace office
