#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs `act` on the first visible top-level widget of type T once it is up (polling), for
// modal dialogs opened by the code under test. The polling stops when `context` goes.
template<typename T>
void whenShown(std::function<void(T &)> act, QObject *context = qApp)
{
    QTimer::singleShot(10, context, [act, context] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                act(*t);
                return;
            }
        }
        whenShown<T>(act, context);
    });
}

// As whenShown, for the first visible top-level widget of type T with that object name (a
// window opened over another of the same type).
template<typename T>
void whenShownNamed(const QString &objectName,
                    std::function<void(T &)> act,
                    QObject *context = qApp)
{
    QTimer::singleShot(10, context, [objectName, act, context] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w);
                t && t->isVisible() && t->objectName() == objectName) {
                act(*t);
                return;
            }
        }
        whenShownNamed<T>(objectName, act, context);
    });
}

// Types `typed` into the dialog's name field and accepts it; the dialog may still be reading
// its folder and stay open, so this one dialog is answered again until it has closed. The
// retry goes with the dialog: it never answers a later dialog (of a later test).
inline void acceptUntilClosed(QFileDialog &dialog, const QString &typed)
{
    if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(typed);
    static_cast<QDialog &>(dialog).accept();
    if (!dialog.isVisible())
        return;
    QTimer::singleShot(10, &dialog, [d = &dialog, typed] {
        if (d->isVisible())
            acceptUntilClosed(*d, typed);
    });
}

// Answers the next save dialog with a file name typed into its name field, as a user would;
// an empty answer cancels the dialog.
inline void answerFileDialog(const std::string &answer, QObject *context = qApp)
{
    whenShown<QFileDialog>(
        [answer](QFileDialog &dialog) {
            if (answer.empty()) {
                dialog.reject();
                return;
            }
            acceptUntilClosed(dialog, QString::fromStdString(answer));
        },
        context);
}

// How the next file dialog is answered (see answerNextFileDialog).
struct FileDialogAnswer
{
    // The names to choose (UTF-8), absolute or relative to the dialog's folder, typed into the
    // name field as a user would; none cancels the dialog.
    std::vector<std::string> files;
    // The file type to pick first, by the start of its text in the type box; empty keeps the
    // dialog's choice.
    std::string filter;
    // Looks at the dialog once it is shown, before the answer (its size, folder, texts).
    std::function<void(QFileDialog &)> inspect;
};

// Picks a file type from the dialog's type box with the arrow keys, as a user would (so the
// dialog reports the change); false when no type starts with `filter`.
inline bool chooseFileType(QFileDialog &dialog, const std::string &filter)
{
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (!types)
        return false;
    const QString wanted = QString::fromStdString(filter);
    int target = -1;
    for (int i = 0; i < types->count() && target < 0; ++i)
        if (types->itemText(i).startsWith(wanted))
            target = i;
    if (target < 0)
        return false;
    while (types->currentIndex() != target) {
        const int key = types->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up;
        const int before = types->currentIndex();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(types, &press);
        if (types->currentIndex() == before)
            return false;
    }
    return true;
}

// Answers the next file dialog (open or save, several names for a multiple selection),
// after choosing a file type and looking at it when asked to.
inline void answerNextFileDialog(FileDialogAnswer answer, QObject *context = qApp)
{
    whenShown<QFileDialog>(
        [answer](QFileDialog &dialog) {
            if (answer.inspect)
                answer.inspect(dialog);
            if (!answer.filter.empty())
                chooseFileType(dialog, answer.filter);
            if (answer.files.empty()) {
                dialog.reject();
                return;
            }
            QString typed;
            if (answer.files.size() == 1) {
                typed = QString::fromStdString(answer.files.front());
            } else {
                for (const std::string &file : answer.files)
                    typed
                        += QLatin1Char('"') + QString::fromStdString(file) + QStringLiteral("\" ");
            }
            acceptUntilClosed(dialog, typed.trimmed());
        },
        context);
}

} // namespace testsupport
