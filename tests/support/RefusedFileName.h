#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace testsupport {

// What a file dialog did with a typed name: the message it showed (empty when none or when
// another answerer took it) and whether it stayed open for another name.
struct TypedNameAnswer
{
    QString message;
    bool stayedOpen = false;
    bool answered = false;
};

// Answers the next file dialog with `typed` and OK, as a user would; a message box it shows
// is read and closed, and the dialog, if it stays open, is cancelled. The answer is filled in
// once the dialog has been answered; the polling goes with `context`.
inline std::shared_ptr<TypedNameAnswer> typeNameAndOk(const QString &typed, QObject *context)
{
    auto result = std::make_shared<TypedNameAnswer>();
    auto *findDialog = new QTimer(context);
    QObject::connect(findDialog, &QTimer::timeout, findDialog, [result, typed, findDialog] {
        QFileDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                dialog = d;
        if (!dialog)
            return;
        findDialog->stop();
        // The message box is modal over the dialog and read from the loop its exec() runs;
        // the reading goes with the dialog, so it never answers a later box.
        auto *readBox = new QTimer(dialog);
        QObject::connect(readBox, &QTimer::timeout, readBox, [result, readBox] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                readBox->stop();
                result->message = box->text();
                box->accept();
            }
        });
        readBox->start(10);
        // Typing into the name field drops the files selected in the list (the dialog does
        // so only while the field has the focus, which a window of the offscreen platform
        // may not give it).
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            if (view->selectionModel())
                view->selectionModel()->clearSelection();
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(typed);
        static_cast<QDialog *>(dialog)->accept();
        readBox->stop();
        result->stayedOpen = dialog->isVisible();
        if (result->stayedOpen)
            dialog->reject();
        result->answered = true;
    });
    findDialog->start(10);
    return result;
}

} // namespace testsupport
