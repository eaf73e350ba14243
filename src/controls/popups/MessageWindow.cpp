/*
 * Draws a text bubble whose window is shaped and sized to its content. Changes of text, kind,
 * glyph, shape or colour go through UpdateSize, which measures the text, adds margins and room for
 * the shape, resizes the window and masks it with ShapeRegion. Painting uses the same region
 * together with TextOrigin, so measuring, mask and drawing must agree on margins, radius and
 * pointer height. With auto-hide on, Popup starts a timer; its expiry and ClosePopup both end in
 * StopTimer, which notifies the popup control or, without one, closes the window itself.
 */
#include "controls/popups/MessageWindow.h"

#include "controls/edits/EditButtons.h"
#include "controls/edits/EditMessages.h"
#include "controls/paint/FormattedText.h"
#include "controls/paint/GlyphResources.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <climits>

namespace widgets {

TI_MessageWindow::TI_MessageWindow(QWidget *owner)
    : TI_PopupWindow(owner, true)
{
    m_font.setSize(8);
    m_font.setColor(platform::clInfoText);
    UpdateSize();
}

TI_MessageWindow::~TI_MessageWindow()
{
    // Silent, so that no hide message is posted on behalf of a window being destroyed.
    StopTimer(false);
}

TI_EditButtons &TI_MessageWindow::Buttons()
{
    if (!m_buttons) {
        m_buttons = std::make_unique<TI_EditButtons>(this);
        m_buttons->SetColor(m_color);
        m_buttons->Hook();
        // buttons want the clicks the plain bubble lets through (changing the flag hides it)
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowTransparentForInput, false);
        if (shown)
            show();
    }
    return *m_buttons;
}

bool TI_MessageWindow::HasButtons() const
{
    return m_buttons && m_buttons->Count() > 0;
}

void TI_MessageWindow::SetKind(int kind)
{
    m_kind = kind;
    UpdateSize();
}

void TI_MessageWindow::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    // This lasts only for kind 2: UpdateSize clears the flag for kind 0 and loads its own glyph
    // for kind 1. Set kind 2 before the glyph.
    m_showGlyph = true;
    UpdateSize();
}

void TI_MessageWindow::SetShowGlyph(bool show)
{
    m_showGlyph = show;
    UpdateSize();
}

void TI_MessageWindow::SetShape(int shape)
{
    // An open bubble is closed before its outline changes, so the caller has to call Popup again.
    ClosePopup();
    m_shape = shape;
    UpdateSize();
}

void TI_MessageWindow::SetColor(platform::TColor color)
{
    m_color = color;
    UpdateSize();
    update();
}

void TI_MessageWindow::SetText(const std::string &text)
{
    if (text == m_text)
        return;
    m_text = text;
    UpdateSize();
    update();
}

void TI_MessageWindow::SetPlacement(int value)
{
    // Compared before the base call stores the new value. The size can stay, as UpdateSize
    // reserves the pointer height for a balloon whatever its placement.
    const bool changed = value != Placement();
    TI_PopupWindow::SetPlacement(value);
    if (changed) {
        setMask(ShapeRegion());
        update();
    }
}

// Margin, radius and spacing fields and the font can be changed directly, without a call to this
// method; the window size follows only when it next runs.
void TI_MessageWindow::UpdateSize()
{
    platform::Canvas canvas;
    canvas.font().Assign(m_font);
    // Measures without painting, in a rectangle so large that the text is not cut or wrapped at
    // its edges.
    const QPoint extent = DrawFormattedText(canvas,
                                            m_text,
                                            platform::Rect(0, 0, INT_MAX / 2, INT_MAX / 2),
                                            false,
                                            platform::DT_END_ELLIPSIS);
    const int w = extent.x() + 2;
    const int h = extent.y();
    if (m_kind == 0) {
        m_color = 0xEFFFFF;
        m_showGlyph = false;
    } else if (m_kind == 1) {
        m_color = 0xEFFFFF;
        // a loaded glyph is shown, as one that is set
        m_glyph = LoadGlyphResource("I_MV_INVALIDVALUE");
        m_showGlyph = true;
    }
    int width = 0;
    int height = 0;
    if (m_showGlyph && !m_glyph.isNull()) {
        const QSize glyph = m_glyph.deviceIndependentSize().toSize();
        width = glyph.width() + w + MarginLeft + MarginRight + GlyphSpacing;
        height = std::max(h, glyph.height()) + MarginTop + MarginBottom;
    } else {
        width = w + MarginLeft + MarginRight;
        height = h + MarginTop + MarginBottom;
    }
    // Text of 100 by 13 without a glyph gives w = 102 and, with the default margins, 108 by 17. A
    // rectangle then becomes 110 by 19, a balloon 108 + 8 = 116 by 17 + 16 = 33.
    switch (m_shape) {
    case 0:
        width += 2;
        height += 2;
        break;
    case 1:
        width += 2 * Radius - 6;
        height += 2 * Radius - 6;
        break;
    default:
        width += 2 * Radius - 6;
        height += 2 * Radius + PointerHeight - 6;
        break;
    }
    resize(width, height);
    // Must follow resize, since ShapeRegion reads the window's current width and height.
    setMask(ShapeRegion());
}

QRegion TI_MessageWindow::ShapeRegion() const
{
    const int w = width();
    const int h = height();
    // One pixel larger than the window on every side, so the mask cuts nothing off.
    if (m_shape == 0)
        return QRegion(-1, -1, w + 2, h + 2);
    QPainterPath path;
    // The pointer overlaps the body; with the odd-even rule that overlap could become a hole.
    path.setFillRule(Qt::WindingFill);
    if (m_shape == 1) {
        path.addRoundedRect(QRectF(0, 0, w, h), Radius, Radius);
        return QRegion(path.toFillPolygon().toPolygon());
    }
    const int p = PointerHeight;
    const int placement = Placement();
    if (placement == 0 || placement == 2) {
        path.addRoundedRect(QRectF(0, p, w, h - p), Radius, Radius);
        QPolygonF pointer;
        // With p = 8 the points are (8, 9), (8, 0) and (16, 9). The base reaches one pixel into
        // the body, which starts at y = 8, so the two join.
        if (placement == 0)
            pointer << QPointF(8, p + 1) << QPointF(8, 0) << QPointF(p + 8, p + 1);
        else
            pointer << QPointF(w - 8, p + 1) << QPointF(w - 8, 0) << QPointF(w - p - 8, p + 1);
        path.addPolygon(pointer);
    } else {
        path.addRoundedRect(QRectF(0, 0, w, h - p), Radius, Radius);
    }
    return QRegion(path.simplified().toFillPolygon().toPolygon());
}

// With the defaults, a rounded shape starts its text at x = 7 + 2 - 3 = 6 and y = 7 + 1 - 3 = 5; a
// pointer on top moves y to 13.
QPoint TI_MessageWindow::TextOrigin() const
{
    int x = MarginLeft;
    int y = MarginTop;
    if (m_shape != 0) {
        x = Radius + MarginLeft / 2 - 3;
        y = Radius + MarginTop / 2 - 3;
        if (m_shape == 2 && (Placement() == 0 || Placement() == 2))
            y += PointerHeight;
    }
    if (m_showGlyph && !m_glyph.isNull())
        x += m_glyph.deviceIndependentSize().toSize().width() + GlyphSpacing;
    return QPoint(x, y);
}

void TI_MessageWindow::paintEvent(QPaintEvent *)
{
    // Drawn at the screen's pixel ratio, so text and glyph stay sharp on a high-density screen.
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels; setting the ratio afterwards lets the drawing below keep using
    // logical coordinates.
    QImage buffer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the buffer is drawn to the window.
        QPainter painter(&buffer);
        platform::Canvas canvas(&painter);
        const platform::Rect r(0, 0, width(), height());
        if (m_shape == 0) {
            canvas.brush().Color = m_color;
            canvas.FillRect(r);
            platform::Rect edge = r;
            canvas.DrawEdge(edge, platform::BDR_SUNKENOUTER, platform::BF_TOPLEFT);
            canvas.DrawEdge(edge, platform::BDR_RAISEDOUTER, platform::BF_BOTTOMRIGHT);
        } else {
            const QRegion region = ShapeRegion();
            QPainterPath outline;
            outline.addRegion(region);
            painter.fillPath(outline, platform::toQColor(m_color));
            painter.setPen(platform::toQColor(platform::clBtnShadow));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(outline.simplified());
        }
        QPoint origin = TextOrigin();
        if (m_showGlyph && !m_glyph.isNull()) {
            // TextOrigin already lies past the glyph, so its width and spacing are taken off
            // again.
            const int gx
                = origin.x() - m_glyph.deviceIndependentSize().toSize().width() - GlyphSpacing;
            canvas.Draw(gx, origin.y(), m_glyph);
        }
        canvas.font().Assign(m_font);
        canvas.brush().Style = platform::BrushStyle::Clear;
        const platform::Rect textRect(origin.x(), origin.y(), width(), height());
        DrawFormattedText(
            canvas, m_text, textRect, true, platform::DT_WORDBREAK | platform::DT_END_ELLIPSIS);
    }
    QPainter window(this);
    window.drawImage(0, 0, buffer);
}

void TI_MessageWindow::Popup()
{
    TI_PopupWindow::Popup();
    // The outline depends on the placement, so the mask is renewed once the base class has placed
    // the window.
    setMask(ShapeRegion());
    if (m_autoHide) {
        // Reopening restarts the full delay and leaves no second timer behind.
        StopTimer(false);
        m_timerId = startTimer(m_hideDelay);
    }
}

void TI_MessageWindow::ClosePopup()
{
    StopTimer(true);
    TI_PopupWindow::ClosePopup();
}

void TI_MessageWindow::StopTimer(bool notify)
{
    if (m_timerId == 0)
        return;
    killTimer(m_timerId);
    // Cleared before anything is notified, so a nested ClosePopup finds no timer and returns from
    // here at once.
    m_timerId = 0;
    if (!notify)
        return;
    if (QWidget *owner = PopupControl()) {
        // the edits hide and free their bubble on this message
        platform::postMessage(owner, WM_EDITERROR, 0, 0);
    } else {
        // The base version is named explicitly, because the override would come back into
        // StopTimer.
        TI_PopupWindow::ClosePopup();
        if (parentWidget())
            parentWidget()->update();
    }
}

void TI_MessageWindow::timerEvent(QTimerEvent *event)
{
    // A Qt timer repeats until killed; StopTimer kills it at the first tick, making it fire once.
    if (event->timerId() == m_timerId)
        StopTimer(true);
    else
        TI_PopupWindow::timerEvent(event);
}

} // namespace widgets
