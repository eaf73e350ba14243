#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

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

// Answers the next save dialog with a file name typed into its name field, as a user would;
// an empty answer cancels the dialog.
inline void answerFileDialog(const std::string &answer, QObject *context = qApp)
{
    whenShown<QFileDialog>(
        [answer, context](QFileDialog &dialog) {
            if (answer.empty()) {
                dialog.reject();
                return;
            }
            if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(QString::fromStdString(answer));
            static_cast<QDialog &>(dialog).accept();
            // The dialog may still be reading its folder: answer again until it has closed.
            if (dialog.isVisible())
                answerFileDialog(answer, context);
        },
        context);
}

} // namespace testsupport
