/*
 * Runs Qt's colour dialog on the object's own colour and custom colours, copying them in before it
 * opens and back out on OK.
 */
#include "platform/editorpack/TColorDialog.h"

#include <QColorDialog>

namespace platform {

TColorDialog::TColorDialog()
{
    CustomColors.fill(clWhite);
}

bool TColorDialog::Execute(QWidget *parent)
{
    // Qt keeps the custom colours process-wide; ours belong to this dialog object.
    for (int i = 0; i < static_cast<int>(CustomColors.size()); ++i)
        QColorDialog::setCustomColor(i, toQColor(CustomColors[static_cast<std::size_t>(i)]));
    QColorDialog dialog(toQColor(Color), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    const bool ok = dialog.exec() == QDialog::Accepted;
    // A cancel leaves both fields as they were, although Qt's process-wide custom colours have
    // already been overwritten.
    if (ok) {
        Color = fromQColor(dialog.selectedColor());
        for (int i = 0; i < static_cast<int>(CustomColors.size()); ++i)
            CustomColors[static_cast<std::size_t>(i)] = fromQColor(QColorDialog::customColor(i));
    }
    return ok;
}

} // namespace platform
