/*
 * Paints a check box with its caption and turns mouse, Space and access-key input into state
 * changes. The base class tracks the press and on release calls the descendant's Toggle(), which
 * changes the state, repaints and then fires OnClick through click(); the setters change the state
 * silently. Painting, eliding and partial repaints share the geometry of BoxRect() and TextArea(),
 * so a change to one of these shifts them all. Caption, font and wrap changes go through
 * AdjustBounds(), which resizes the control only while auto-size is on.
 */
#include "ui/CheckBox.h"

#include "platform/text/Cp1252.h"
#include "ui/GdiPaint.h"
#include "ui/SystemColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace widgets {

TsBWCCControl::TsBWCCControl(QWidget *parent)
    : QWidget(parent)
    , m_color(clBtnFace())
{
    RegisterAccessibleControls();
    resize(98, 20);
    setFocusPolicy(Qt::StrongFocus);
    // Not opaque: where the control paints nothing, its parent shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // With automatic filling on, Qt would paint the palette's background before paintEvent() and
    // the parent could not show through.
    setAutoFillBackground(false);
}

void TsBWCCControl::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TsBWCCControl::setAlignment(TAlignment value)
{
    // The box has no centre position. BoxRect() and TextArea() treat whatever is not taLeftJustify
    // as right, so taCenter is turned into left here.
    if (value == taCenter)
        value = taLeftJustify;
    m_alignment = value;
    update();
}

void TsBWCCControl::setVerticalAlignment(TVerticalAlignment value)
{
    m_verticalAlignment = value;
    update();
}

void TsBWCCControl::setTextAlignment(TAlignment value)
{
    m_textAlignment = value;
    update();
}

void TsBWCCControl::setWordWrap(bool value)
{
    m_wordWrap = value;
    AdjustBounds();
    update();
}

void TsBWCCControl::setAutoSize(bool value)
{
    m_autoSize = value;
    AdjustBounds();
}

void TsBWCCControl::setButtonLike(bool value)
{
    m_buttonLike = value;
    // At rest the control looks the same either way, so only the size can change: AdjustBounds()
    // adds a pixel in each direction for the caption that moves when pressed.
    if (m_autoSize)
        AdjustBounds();
}

void TsBWCCControl::setFocusFrame(bool value)
{
    m_focusFrame = value;
    if (m_mouseInside || hasFocus())
        update();
}

void TsBWCCControl::setTransparentMode(TTransparentMode mode)
{
    m_transparentMode = mode;
    update();
}

void TsBWCCControl::setCheckColor(const QColor &color)
{
    m_checkColor = color;
    update();
}

void TsBWCCControl::setStyle(TBWCCStyle style)
{
    m_style = style;
    update();
}

// Sets one of the three states without firing OnClick; a descendant's CanChange() can refuse it.
void TsBWCCControl::setState(TCheckBoxState state)
{
    if (!CanChange() || state == m_state)
        return;
    m_state = state;
    repaintMark();
}

void TsBWCCControl::setChecked(bool value)
{
    // Grey counts as not checked: setChecked(false) leaves a grey box grey, and
    // setState(cbUnchecked) is what clears it.
    if (!CanChange() || value == Checked())
        return;
    m_state = value ? cbChecked : cbUnchecked;
    repaintMark();
}

void TsBWCCControl::setCaption(const std::string &caption)
{
    m_caption = caption;
    updateShortcut();
    AdjustBounds();
    update();
}

void TsBWCCControl::updateShortcut()
{
    // The old key is released first, or the previous caption's letter would go on toggling the
    // box. An id of 0 means no key is held, as for a caption without "&".
    if (m_shortcutId != 0) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    const QKeySequence seq = QKeySequence::mnemonic(platform::Cp1252::toQString(m_caption));
    if (!seq.isEmpty())
        m_shortcutId = grabShortcut(seq);
}

// The margin covers the pressed mark, which DrawMark() fills one pixel further right and down than
// the box.
void TsBWCCControl::repaintMark()
{
    // Only the box changes unless the caption moves with the press.
    if (m_buttonLike)
        update();
    else
        update(BoxRect().adjusted(-1, -2, 1, 1));
}

void TsBWCCControl::click()
{
    if (OnClick)
        OnClick(this);
}

QRect TsBWCCControl::BoxRect() const
{
    // At height 20 a centred box starts at 20 / 2 - 6 = 4 and takes rows 4 to 15; at the bottom it
    // starts at 7 and leaves one row free. At width 98 a box on the right starts at 85.
    int top = height() / 2 - 6;
    if (m_verticalAlignment == vaTop)
        top = 1;
    else if (m_verticalAlignment == vaBottom)
        top = height() - 13;
    const int left = m_alignment == taLeftJustify ? 1 : width() - 13;
    return QRect(left, top, 12, 12);
}

QRect TsBWCCControl::TextArea() const
{
    // At width 98 the caption gets 77 pixels: 19 to 95 beside a box on the left, 1 to 77 beside
    // one on the right.
    const int left = m_alignment == taLeftJustify ? 19 : 1;
    return QRect(left, 1, width() - 21, height() - 2);
}

// Holds no vertical alignment, because paintEvent() places the text rectangle itself.
int TsBWCCControl::textFlags() const
{
    int flags = Qt::TextExpandTabs | Qt::TextShowMnemonic;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    switch (m_textAlignment) {
    case taLeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    }
    return flags;
}

QString TsBWCCControl::DisplayedCaption() const
{
    QString text = platform::Cp1252::toQString(m_caption);
    if (m_wordWrap)
        return text;
    // The mnemonic flag keeps the "&" out of the measured width, as in drawing. Wrapped text is
    // returned whole above, since it continues on further lines.
    return fontMetrics().elidedText(
        text, Qt::ElideRight, TextArea().width(), Qt::TextShowMnemonic | Qt::TextExpandTabs);
}

void TsBWCCControl::AdjustBounds()
{
    if (!m_autoSize)
        return;
    const QRect area = rect().adjusted(1, 1, -1, -1);
    int flags = Qt::TextExpandTabs | Qt::TextShowMnemonic;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    const QRect measured
        = fontMetrics().boundingRect(QRect(area.left(), area.top(), area.width(), 10000),
                                     flags,
                                     platform::Cp1252::toQString(m_caption));
    const int measuredRight = area.left() + measured.width();
    // A one-line caption 50 pixels wide gives 51 + 18 + 1 + 1 + 3 = 74 when button-like.
    // TextArea() then has 74 - 21 = 53, so the caption fits without an ellipsis.
    const int newWidth = measuredRight + 18 + 1 + (m_buttonLike ? 1 : 0) + 3;
    const int newHeight = measured.height() + 2 + (m_buttonLike ? 1 : 0);
    QRect g = geometry();
    // With the box on the right the right edge stays where it is.
    const int left = m_alignment == taRightJustify ? g.x() + g.width() - newWidth : g.x();
    setGeometry(left, g.y(), newWidth, newHeight);
}

void TsBWCCControl::paintBackground(QPainter &p, const QRect &r)
{
    // The other two modes leave the parent visible; for tmSemiTransparent, DrawMark() fills just
    // the box with the control's colour.
    if (m_transparentMode == tmOpaque)
        p.fillRect(r, m_color);
}

QString TsBWCCControl::AccessibleName() const
{
    const QString caption = AccessibleCaption(platform::Cp1252::toQString(m_caption));
    return caption.isEmpty() ? toolTip() : caption;
}

QColor TsBWCCControl::textColor() const
{
    // The caption is judged against what is really behind it: the control's own colour when opaque
    // or parentless, else the parent's background.
    QColor behind = m_color;
    if (m_transparentMode != tmOpaque && parentWidget())
        behind = parentWidget()->palette().color(parentWidget()->backgroundRole());
    return ReadableTextOn(behind, clBtnText());
}

void TsBWCCControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBackground(p, rect());
    DrawMark(p, BoxRect());

    const QRect area = TextArea();
    const QString caption = DisplayedCaption();
    const int flags = textFlags();
    // Measured with the same flags and elided text that drawText() gets, so the vertical placement
    // and the focus frame match what is drawn.
    QRect measured = fontMetrics().boundingRect(QRect(0, 0, area.width(), 10000), flags, caption);
    QRect textRect(area.left(), area.top(), area.width(), measured.height());
    // At height 20 the area is 18 high; a caption 14 high leaves 4, so centring moves it down 2
    // and bottom alignment 4.
    const int free = area.height() - measured.height();
    if (m_verticalAlignment == vaBottom)
        textRect.moveTop(area.top() + free);
    else if (m_verticalAlignment == vaCenter)
        textRect.moveTop(area.top() + free / 2);
    // This shift is why repaintMark() redraws the whole control when it is button-like.
    if (m_pressed && m_buttonLike)
        textRect.translate(1, 1);
    p.setPen(isEnabled() ? textColor() : clGrayText());
    p.drawText(textRect, flags, caption);

    if (hasFocus() && m_focusFrame) {
        // The text rectangle spans the full area, so the frame is moved by the same free width
        // that the alignment flag gives the text.
        const int freeWidth = area.width() - measured.width();
        QRect frame(textRect.left(), textRect.top(), measured.width(), measured.height());
        if (m_textAlignment == taRightJustify)
            frame.translate(freeWidth, 0);
        else if (m_textAlignment == taCenter)
            frame.translate(freeWidth / 2, 0);
        frame.adjust(-1, 0, 1, 0);
        // A solid line goes under the dotted one, so the gaps between the dots have a known colour
        // whatever lies behind.
        p.setPen(clBtnFace());
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        QPen dotted(textColor(), 1, Qt::DotLine);
        p.setPen(dotted);
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

void TsBWCCControl::setPressed(bool value)
{
    // Mouse moves arrive in numbers while a button is held; only a real change repaints.
    if (value == m_pressed)
        return;
    m_pressed = value;
    repaintMark();
}

void TsBWCCControl::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Marks the press as begun here; later moves and releases are ignored without it.
    m_mouseCaptured = true;
    // Cleared first so that setPressed(true) repaints even if Space is already holding the box
    // down.
    m_pressed = false;
    setPressed(true);
}

void TsBWCCControl::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_mouseCaptured)
        return;
    const QPoint pt = e->position().toPoint();
    // Dragging off the control shows it released and dragging back shows it pressed again, while
    // the capture goes on.
    setPressed(pt.x() >= 0 && pt.x() <= width() && pt.y() >= 0 && pt.y() <= height());
}

void TsBWCCControl::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_mouseCaptured) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // The press is ended before Toggle(), so an OnClick handler sees the control at rest. A
    // release outside the control changes nothing.
    m_mouseCaptured = false;
    setPressed(false);
    if (rect().contains(e->position().toPoint()))
        Toggle();
}

void TsBWCCControl::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && !m_pressed)
        setPressed(true);
    // Each key press, Space included, is left unaccepted, so Qt offers it to the parent as well.
    e->ignore();
}

void TsBWCCControl::keyReleaseEvent(QKeyEvent *e)
{
    // Toggles only if the box is pressed, so a Space that went down in another control has no
    // effect here.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && m_pressed) {
        setPressed(false);
        Toggle();
    }
    e->accept();
}

bool TsBWCCControl::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut
        && static_cast<QShortcutEvent *>(e)->shortcutId() == m_shortcutId) {
        // A disabled control still consumes its own access key but does not toggle.
        if (isEnabled())
            Toggle();
        return true;
    }
    return QWidget::event(e);
}

void TsBWCCControl::enterEvent(QEnterEvent *e)
{
    m_mouseInside = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
    QWidget::enterEvent(e);
}

void TsBWCCControl::leaveEvent(QEvent *e)
{
    m_mouseInside = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
    QWidget::leaveEvent(e);
}

void TsBWCCControl::focusInEvent(QFocusEvent *e)
{
    update();
    QWidget::focusInEvent(e);
}

void TsBWCCControl::focusOutEvent(QFocusEvent *e)
{
    update();
    QWidget::focusOutEvent(e);
}

void TsBWCCControl::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::PaletteChange && m_transparentMode == tmOpaque && parentWidget()) {
        // An opaque control takes its parent's new colour.
        const QWidget *p = parentWidget();
        // This replaces a colour given through setColor(): in an opaque control with a parent,
        // that colour lasts until the next palette change.
        m_color = p->palette().color(p->backgroundRole());
        update();
    } else if (e->type() == QEvent::FontChange) {
        AdjustBounds();
    }
    QWidget::changeEvent(e);
}

TsCheckBox::TsCheckBox(QWidget *parent)
    : TsBWCCControl(parent)
{
    setObjectName(QStringLiteral("sCheckBox"));
}

void TsCheckBox::DrawMark(QPainter &p, const QRect &box)
{
    int l = box.left();
    int t = box.top();
    // r and b lie one past the box's last pixel, unlike QRect's right() and bottom().
    int r = l + box.width();
    int b = t + box.height();
    if (TransparentMode() == tmSemiTransparent)
        p.fillRect(l, t, r - l, b - t, Color());
    const QColor upper = Style() == bwsRaised ? clBtnHighlight() : clBtnShadow();
    const QColor lower = Style() == bwsRaised ? clBtnShadow() : clBtnHighlight();
    if (Pressed()) {
        // A 12 x 12 black block, one pixel down and right, with an 8 x 8 centre filled over it,
        // leaves a border two pixels wide.
        p.fillRect(l + 1, t + 1, r - l, b - t, Qt::black);
        p.fillRect(l + 3, t + 3, r - l - 4, b - t - 4, Color());
    } else {
        // Frame3D() gets copies, so l, t, r and b still describe the box for the tick below.
        int fl = l, ft = t, fr = r, fb = b;
        Frame3D(p, fl, ft, fr, fb, upper, lower, 1);
    }
    if (m_state == cbChecked) {
        const int up = Style() == bwsSunken ? 2 : 1;
        // The tick sits a pixel higher when sunken than when raised. It is two short uprights and
        // two rising strokes, each pair one pixel apart, which gives the double thickness.
        t -= up;
        b -= up;
        LineExclusive(p, l + 2, t + 7, l + 2, b - 1, CheckColor());
        LineExclusive(p, l + 3, t + 6, l + 3, b - 2, CheckColor());
        LineExclusive(p, l + 2, b - 1, r - 2, t + 3, CheckColor());
        LineExclusive(p, l + 3, b - 1, r - 1, t + 3, CheckColor());
    } else if (m_state == cbGrayed) {
        const int gl = l + 2, gt = t + 2, gr = r - 1, gb = b - 1;
        if (Pressed())
            GdiRectangle(p, gl, gt, gr, gb, clBtnFace(), clBtnFace());
        GdiRectangle(p, gl, gt, gr, gb, upper, CheckColor());
    }
}

// With grey allowed the cycle is unchecked, grey, checked, unchecked: grey is not Checked(), so
// the next toggle checks it. If CanChange() refuses, the control is repainted and OnClick does not
// fire.
void TsCheckBox::Toggle()
{
    if (!CanChange()) {
        update();
        return;
    }
    if (AllowGrayed() && m_state == cbUnchecked) {
        // Set directly, since setChecked() knows only checked and unchecked.
        m_state = cbGrayed;
        repaintMark();
    } else {
        setChecked(!Checked());
    }
    // Comes last so that the handler reads the new state.
    click();
}

} // namespace widgets
