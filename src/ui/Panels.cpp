/*
 * Paints flat panels and group boxes whose colours can be changed at run time through properties.
 * The face colour lives in the widget's palette, written by SetFaceColor and read back by Color(),
 * while edge colours are fields whose setters ask for a repaint. A panel's paintEvent calls the
 * virtual drawEdges, which TPanel overrides to nest two bevels by passing one shrinking rectangle
 * through drawBevel.
 */
#include "ui/Panels.h"

#include "platform/paint/CanvasColors.h"
#include "ui/SystemColors.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

namespace widgets {

void SetFaceColor(QWidget *widget, const QColor &color)
{
    if (!widget || !color.isValid())
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::WindowText, ReadableTextOn(color, clBtnText()));
    widget->setPalette(pal);
    // Without this flag Qt would not fill a plain child widget with its palette's Window colour,
    // and the new face would not show.
    widget->setAutoFillBackground(true);
}

TFlatPanel::TFlatPanel(QWidget *parent)
    : QFrame(parent)
    , m_highlight(clBtnHighlight())
    , m_shadow(clBtnShadow())
{
    // QFrame then reserves no frame width. The edge is painted inside the widget's own area, so a
    // child placed right at the border covers it.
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

void TFlatPanel::setColorHighLight(const QColor &color)
{
    if (!color.isValid() || color == m_highlight)
        return;
    m_highlight = color;
    update();
}

void TFlatPanel::setColorShadow(const QColor &color)
{
    if (!color.isValid() || color == m_shadow)
        return;
    m_shadow = color;
    update();
}

void TFlatPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawEdges(painter, rect());
}

QRect TFlatPanel::drawEdges(QPainter &painter, QRect rect)
{
    drawBevel(painter, rect, true);
    return rect;
}

void TFlatPanel::drawBevel(QPainter &painter, QRect &rect, bool raised) const
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const QColor &topLeft = raised ? m_highlight : m_shadow;
    const QColor &bottomRight = raised ? m_shadow : m_highlight;
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, topLeft);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), topLeft);
    // Drawn after the top and left lines, so the shared top-right and bottom-left corner pixels
    // take the bottom-right colour.
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottomRight);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), bottomRight);
    // The caller's rectangle shrinks to what the edge leaves free: 100 x 50 at (0, 0) becomes 98 x
    // 48 at (1, 1). One too small for an edge returns above unchanged.
    rect.adjust(1, 1, -1, -1);
}

TPanel::TPanel(QWidget *parent)
    : TFlatPanel(parent)
{}

void TPanel::setBevelOuter(int bevel)
{
    if (bevel < bvNone || bevel > bvSpace || bevel == m_outer)
        return;
    m_outer = bevel;
    update();
}

void TPanel::setBevelInner(int bevel)
{
    if (bevel < bvNone || bevel > bvSpace || bevel == m_inner)
        return;
    m_inner = bevel;
    update();
}

QRect TPanel::drawEdges(QPainter &painter, QRect rect)
{
    // The outer bevel goes first because it shrinks rect for the inner one. With both drawn, 100 x
    // 50 leaves 96 x 46.
    drawOne(painter, rect, m_outer);
    drawOne(painter, rect, m_inner);
    return rect;
}

void TPanel::drawOne(QPainter &painter, QRect &rect, int bevel) const
{
    switch (bevel) {
    case bvLowered:
    case bvRaised:
        drawBevel(painter, rect, bevel == bvRaised);
        break;
    case bvSpace:
        rect.adjust(1, 1, -1, -1); // a ring of face
        break;
    default:
        break;
    }
}

TFlatGroupBox::TFlatGroupBox(QWidget *parent)
    : QGroupBox(parent)
    , m_border(platform::toQColor(0x8396A0))
{}

QColor TFlatGroupBox::Color() const
{
    return palette().color(QPalette::Window);
}

void TFlatGroupBox::setColor(const QColor &color)
{
    SetFaceColor(this, color);
}

void TFlatGroupBox::setColorBorder(const QColor &color)
{
    if (!color.isValid() || color == m_border)
        return;
    m_border = color;
    update();
}

void TFlatGroupBox::paintEvent(QPaintEvent *e)
{
    // A checkable box needs its check box drawn, which is left to the style; the border colour is
    // not used then.
    if (isCheckable()) {
        QGroupBox::paintEvent(e);
        return;
    }
    // Flat: one line in the border colour where the style would put its frame, the caption
    // on the face above it, at the place the style's layout reserved for it.
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    const QRect frame
        = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, this);
    const QRect label
        = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
    QPainter painter(this);
    painter.setPen(m_border);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a frame of
    // 200 x 100 is passed as 199 x 99 to stay inside.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (!title().isEmpty()) {
        // Must come after the border and before the text: it wipes the line behind the caption,
        // with two pixels of room on either side.
        painter.fillRect(label.adjusted(-2, 0, 2, 0), palette().color(QPalette::Window));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, title());
    }
}

} // namespace widgets
