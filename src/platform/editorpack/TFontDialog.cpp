/*
 * Offers the name, size and style of Font in Qt's font dialog and writes them back only on OK.
 */
#include "platform/editorpack/TFontDialog.h"

#include "platform/text/Cp1252.h"

#include <QFontDialog>

namespace platform {

bool TFontDialog::Execute(QWidget *parent)
{
    QFont initial(Cp1252::toQString(Font.Name()));
    // QFont rejects point sizes below 1, so a zero or negative size is offered as 1.
    initial.setPointSize(std::max(1, Font.Size()));
    initial.setBold(Font.hasStyle(fsBold));
    initial.setItalic(Font.hasStyle(fsItalic));
    initial.setUnderline(Font.hasStyle(fsUnderline));
    initial.setStrikeOut(Font.hasStyle(fsStrikeOut));
    QFontDialog dialog(initial, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    Font.setName(Cp1252::fromQString(chosen.family()));
    // pointSize is -1 for a font measured in pixels; the old size is kept then.
    if (chosen.pointSize() > 0)
        Font.setSize(chosen.pointSize());
    unsigned style = 0;
    style |= chosen.bold() ? fsBold : 0;
    style |= chosen.italic() ? fsItalic : 0;
    style |= chosen.underline() ? fsUnderline : 0;
    style |= chosen.strikeOut() ? fsStrikeOut : 0;
    Font.setStyle(style);
    return true;
}

} // namespace platform
