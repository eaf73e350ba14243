#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

namespace testsupport {

// The texts of a form's visible labels, buttons and check boxes that are smaller than their
// size hint, that is cut; each with its size and the size it needs.
inline std::vector<std::string> cutLabels(const QWidget *form)
{
    std::vector<std::string> cut;
    for (const QWidget *w : form->findChildren<QWidget *>()) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->wordWrap() || !label->pixmap().isNull())
                continue;
            text = label->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            text = button->text();
        }
        if (text.isEmpty() || !w->isVisibleTo(form))
            continue;
        const QSize hint = w->sizeHint();
        if (w->width() < hint.width() || w->height() < hint.height())
            cut.push_back(text.toStdString() + " " + std::to_string(w->width()) + "x"
                          + std::to_string(w->height()) + " < " + std::to_string(hint.width()) + "x"
                          + std::to_string(hint.height()));
    }
    return cut;
}

} // namespace testsupport
