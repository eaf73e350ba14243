#include "ui/Panels.h"

#include "ui/SystemColors.h"

namespace widgets {

void SetFaceColor(QWidget *widget, const QColor &color)
{
    if (!widget || !color.isValid())
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::WindowText, ReadableTextOn(color, clBtnText()));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

TFlatPanel::TFlatPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

QColor TFlatPanel::Color() const
{
    return palette().color(QPalette::Window);
}

void TFlatPanel::setColor(const QColor &color)
{
    SetFaceColor(this, color);
}

TFlatGroupBox::TFlatGroupBox(QWidget *parent)
    : QGroupBox(parent)
{}

QColor TFlatGroupBox::Color() const
{
    return palette().color(QPalette::Window);
}

void TFlatGroupBox::setColor(const QColor &color)
{
    SetFaceColor(this, color);
}

} // namespace widgets
