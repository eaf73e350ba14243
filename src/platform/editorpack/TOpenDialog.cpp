#include "platform/editorpack/TOpenDialog.h"

#include "platform/Cp1252.h"
#include "platform/FileFilters.h"

#include <QFileDialog>
#include <QFileInfo>

namespace platform {

bool TOpenDialog::Execute(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(saving() ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!saving() && (Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    if (!Title.empty())
        dialog.setWindowTitle(Cp1252::toQString(Title));
    const QStringList filters = ToQtNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(NameFilterAt(filters, FilterIndex));
    }
    if (!DefaultExt.empty())
        dialog.setDefaultSuffix(Cp1252::toQString(DefaultExt));

    const QFileInfo given(Cp1252::toQString(FileName));
    QString folder = Cp1252::toQString(InitialDir);
    if (!FileName.empty() && FileName.find('/') != std::string::npos)
        folder = given.absolutePath();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!FileName.empty())
        dialog.selectFile(given.fileName());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = Cp1252::fromQString(dialog.selectedFiles().constFirst());
    if (!filters.isEmpty()) {
        const int index = FilterIndexOf(filters, dialog.selectedNameFilter());
        if (index > 0)
            FilterIndex = index;
    }
    return true;
}

} // namespace platform
