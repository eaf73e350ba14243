/*
 * Enlarges text labels and buttons that are smaller than their size hint. FitLabelsToText goes
 * through the widgets below the form, skips those that a layout places, sets the larger geometry
 * and then lets growParents carry the growth up towards the form. Neighbouring widgets are not
 * moved.
 */
#include "ui/LabelFit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace widgets {

namespace {

bool managedByLayout(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(w) >= 0;
}

bool isTextControl(const QWidget *w)
{
    // Wrapping labels and labels with a picture are left out, as their size hint does not simply
    // follow one line of text.
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty() && !label->wordWrap() && label->pixmap().isNull();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return !button->text().isEmpty();
    return false;
}

// Makes a parent wide and high enough for a child's rectangle, up to the form; a fixed-size
// window gets the new size as its fixed size.
void growParents(QWidget *child, QWidget *form)
{
    for (QWidget *w = child; w != form && w->parentWidget(); w = w->parentWidget()) {
        QWidget *parent = w->parentWidget();
        // A parent with a layout is left to that layout, and nothing above it grows either.
        if (parent->layout())
            return;
        // Relative to the parent: a child at x 90 that is 40 wide needs a parent 130 wide.
        const QRect r = w->geometry();
        const int width = std::max(parent->width(), r.right() + 1);
        const int height = std::max(parent->height(), r.bottom() + 1);
        if (width == parent->width() && height == parent->height())
            continue;
        parent->setMaximumSize(std::max(parent->maximumWidth(), width),
                               std::max(parent->maximumHeight(), height));
        if (parent->isWindow() && parent->minimumSize() == parent->maximumSize())
            parent->setFixedSize(width, height);
        else
            parent->resize(width, height);
    }
}

} // namespace

void FitLabelsToText(QWidget *form)
{
    if (!form)
        return;
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (w->isWindow() || !isTextControl(w) || managedByLayout(w))
            continue;
        const QSize hint = w->sizeHint();
        const int wider = hint.width() - w->width();
        const int higher = hint.height() - w->height();
        if (wider <= 0 && higher <= 0)
            continue;
        QRect r = w->geometry();
        if (higher > 0)
            r.setHeight(hint.height());
        if (wider > 0) {
            // A right-aligned caption ends where the designer put it, next to its edit.
            const auto *label = qobject_cast<const QLabel *>(w);
            const bool rightAligned = label && (label->alignment() & Qt::AlignRight);
            // With left 50, width 60 and a hint of 75, left becomes 35 and the right edge stays.
            // With left below 15 the label grows to the right instead, as it would otherwise start
            // at a negative x.
            if (rightAligned && r.left() >= wider)
                r.setLeft(r.left() - wider);
            else
                r.setWidth(hint.width());
        }
        w->setGeometry(r);
        growParents(w, form);
    }
}

} // namespace widgets
