#include "platform/editorpack/TOpenDialog.h"

#include "platform/files/FileFilters.h"
#include "platform/text/Cp1252.h"

#include <QAbstractItemView>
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
    // A name typed without an extension gets the one of the chosen type, so that a file saved
    // as PDF is named ".pdf" whatever the default extension; types without one of their own
    // ("*.*") and open dialogs use the default. Without a default extension nothing is added.
    const auto followFilter = [this, &dialog, &filters](const QString &chosen) {
        if (DefaultExt.empty())
            return;
        const int index = saving() && !filters.isEmpty() ? FilterIndexOf(filters, chosen) : 0;
        dialog.setDefaultSuffix(Cp1252::toQString(FilterExtension(Filter, index, DefaultExt)));
    };
    followFilter(dialog.selectedNameFilter());
    if (saving())
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &chosen) {
                followFilter(chosen);
                // A file the name matched with the old type's extension stays selected in the list
                // and would be taken instead of the name: the name decides again.
                for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>())
                    if (view->objectName() == QLatin1String("listView")
                        || view->objectName() == QLatin1String("treeView"))
                        view->clearSelection();
            });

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
