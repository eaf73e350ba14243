#include "platform/editorpack/TOpenDialog.h"

#include "platform/Logging.h"
#include "platform/files/FileFilters.h"
#include "platform/text/Cp1252.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {

namespace {

// The characters of the text that Windows-1252 cannot spell, each once.
QString unspelled(const QString &text)
{
    QString found;
    for (const char32_t c : text.toUcs4())
        if (Cp1252::fromUnicode(c) < 0) {
            const QString one = QString::fromUcs4(&c, 1);
            if (!found.contains(one))
                found += (found.isEmpty() ? QString() : QStringLiteral(" ")) + one;
        }
    return found;
}

// Qt's file dialog that takes no name the program's Windows-1252 file names cannot spell: it
// would come back with "?" in their place and so name another file (or none). The user is
// told which name and why, and the dialog stays open for another one.
class SpelledFileDialog final : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        // A typed folder is entered, whatever its name.
        const QStringList files = selectedFiles();
        if (files.isEmpty() || QFileInfo(files.constFirst()).isDir()) {
            QFileDialog::accept();
            return;
        }
        for (const QString &file : files)
            if (!unspelled(file).isEmpty()) {
                refuse(file);
                return;
            }
        QFileDialog::accept();
    }

private:
    void refuse(const QString &path)
    {
        const QString name = QFileInfo(path).fileName();
        // The name itself, or the whole path when only a folder on the way is at fault.
        const QString shown = unspelled(name).isEmpty() ? path : name;
        const bool saving = acceptMode() == QFileDialog::AcceptSave;
        qCWarning(lcPlatform) << (saving ? "Not saved under" : "Not opened:") << path
                              << "- no Windows-1252 spelling";
        const std::string head = saving ? "<B>Unter diesem Namen wird nicht gespeichert:</B> "
                                        : "<B>Die Datei wird nicht ge\xF6"
                                          "ffnet:</B> ";
        const std::string why
            = "Ihr Name enth\xE4lt Zeichen, die ein Dateiname des Programms nicht wiedergeben "
              "kann (";
        const std::string next = saving ? "). Bitte w\xE4hlen Sie einen anderen Namen."
                                        : "). Bitte benennen Sie die Datei um.";
        const QString text = Cp1252::toQString(head + why) + unspelled(shown).toHtmlEscaped()
                             + Cp1252::toQString(next) + QStringLiteral("<BR>")
                             + shown.toHtmlEscaped();
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::RichText);
        box.exec();
    }
};

} // namespace

bool TOpenDialog::Execute(QWidget *parent)
{
    SpelledFileDialog dialog(parent);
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
