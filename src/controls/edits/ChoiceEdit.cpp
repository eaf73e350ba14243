/*
 * Implements a line edit with a button at its right edge, an optional check glyph at its left and
 * a frame it paints itself. LayoutButton creates and places the button, and UpdateEditRect then
 * derives the text margins from the button width, the glyph and the draw style, so the setters
 * call them in that order. The mouse handlers run HitTestAt first, which sets the flags that
 * ButtonMouse and the check glyph branch rely on. The button gets its mouse input through
 * MouseEvent and is painted last by PaintEditFrame. It can be absent, either switched off or
 * dropped for lack of room, so m_button is tested before use.
 */
#include "controls/edits/ChoiceEdit.h"

#include "controls/paint/GlyphEffects.h"
#include "controls/popups/MessageWindow.h"
#include "controls/popups/PopupWindows.h"
#include "ui/Logging.h"
#include "ui/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

using platform::Canvas;
using platform::Rect;

// Qt's own frame is off because PaintEditFrame draws one, and mouse tracking delivers moves
// without a pressed button, which the cursor and the hot state need. Without a parent no button is
// made yet; changeEvent does that once a parent is set.
TI_CustomChoiceEdit::TI_CustomChoiceEdit(QWidget *parent)
    : TI_ParentEdit(parent)
{
    setFrame(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    CanEmpty = true;
    ApplyColor();
    if (parentWidget())
        LayoutButton(m_buttonChoiceStyle);
    UpdateEditRect();
}

// Hides while the members still exist, so that events caused by hiding reach this class's handlers
// with m_button and the rest intact.
TI_CustomChoiceEdit::~TI_CustomChoiceEdit()
{
    hide();
}

// Gives the offset between the widget's edge and the client rectangle, used for the text margins
// and for placing the check glyph.
int TI_CustomChoiceEdit::BorderWidth() const
{
    switch (m_drawStyle) {
    case fsNone:
        return 0;
    case fsSingle:
        return 3; // a border around the client edge
    default:
        return 2;
    }
}

void TI_CustomChoiceEdit::ApplyColor()
{
    // The text colour goes with the face, so a light face under a dark palette stays readable.
    QPalette pal = palette();
    const QColor face = platform::toQColor(m_color);
    pal.setColor(QPalette::Base, face);
    pal.setColor(QPalette::Text, ReadableTextOn(face, clWindowText()));
    setPalette(pal);
}

void TI_CustomChoiceEdit::SetColor(platform::TColor color)
{
    m_color = color;
    ApplyColor();
    update();
}

// Creates the button on first need and places it on each later call, so a button dropped by
// GetTextMargins comes back here. It does nothing without a parent or while the button is switched
// off.
void TI_CustomChoiceEdit::LayoutButton(TChoiceBtnStyle style)
{
    if (!parentWidget() || !m_buttonExist)
        return;
    const int ch = ClientHeight();
    if (!m_button) {
        m_button = std::make_unique<TI_EditButton>(this);
        m_button->Gradient = true;
        m_button->SetBounds(0, 2, ch, ch);
        m_button->Color = platform::clBtnFace;
        m_button->SetLayout(2);
        m_button->OnClick = [this](TI_EditButton *b) { ChoiceButtonClick(b); };
    }
    TI_EditButton *b = m_button.get();
    // Can only keep or lower the enabled state, so a button disabled through SetButtonEnabled
    // stays disabled when the layout is renewed.
    b->SetEnabled(isEnabled() && b->Enabled());
    int top = 2;
    int height = ch;
    int bw = b->Width();
    switch (style) {
    case btsForm:
        b->SetGlyph(LoadEditGlyph("I_FLATCHOICE"));
        bw = 16;
        break;
    case btsCombo:
        b->SetGlyph(LoadEditGlyph("I_BTNCOMBO"));
        bw = 16;
        break;
    case btsEllipsis:
        b->SetGlyph(LoadEditGlyph("I_BTNELLIPSIS"));
        bw = 16;
        break;
    case btsCustom:
        bw = m_choiceButtonWidth;
        break;
    }
    // Leaves 2 pixels at the right for the frame: width 200 and a button of 16 give 182. Without a
    // frame, fsNone below moves it to 184, flush with the edge.
    int left = width() - bw - 2;
    switch (m_drawStyle) {
    case fcsNormal:
        b->SetStyle(0);
        break;
    case fsFlat:
        b->SetStyle(2);
        break;
    case fsNone:
        b->SetStyle(0);
        top -= 2;
        left += 2;
        break;
    case fsSingle:
        b->SetStyle(0);
        height += 2;
        break;
    }
    b->SetBounds(left, top, bw, height);
    b->SetControlActive(m_hot);
    update();
}

// The glyph is shown only if the minimum text width remains beside it. With a widest character of
// 12 and a button of 16 that minimum is 12 + 7 + 16 = 35, so a glyph of 14 needs an edit at least
// 49 wide.
bool TI_CustomChoiceEdit::HasCheckGlyph() const
{
    return !m_checkGlyph.isNull() && width() - m_checkGlyph.width() >= MinTextWidth();
}

int TI_CustomChoiceEdit::MinTextWidth() const
{
    int w = QFontMetrics(font()).maxWidth() + 7;
    if (m_button)
        w += m_button->Width();
    return w;
}

// More than a getter: it deletes a button wider than the edit, so callers must test m_button again
// afterwards.
void TI_CustomChoiceEdit::GetTextMargins(int &left, int &right)
{
    left = 0;
    if (HasCheckGlyph()) {
        const int maxChar = QFontMetrics(font()).maxWidth();
        // A narrow glyph still reserves the widest character's space: with a widest character of
        // 12, a glyph of 10 takes 17 and one of 16 takes 18.
        left = m_checkGlyph.width() < maxChar ? maxChar + 5 : m_checkGlyph.width() + 2;
    }
    right = 0;
    if (m_button) {
        if (m_button->Width() > width()) {
            // too narrow for the button: it comes back with the next size change
            m_button.reset();
        } else {
            right = m_button->Width();
            if (Alignment() != taLeftJustify)
                right += 4;
        }
    }
    if (m_drawStyle != fsNone)
        right += 4;
}

// Computes the text rectangle and hands it to Qt as margins. For fcsNormal, width 200,
// left-aligned text, a button of 16 and no glyph, the right inset is 16 + 4 = 20, the rectangle
// ends at 180 and the margin is 200 - (2 + 180) = 18. The text thus ends at 182, where
// LayoutButton puts the button.
void TI_CustomChoiceEdit::UpdateEditRect()
{
    int s = 0;
    int t = 0;
    if (m_drawStyle == fsNone) {
        s = 2;
        t = 1;
    } else if (m_drawStyle == fsSingle) {
        s = -1;
        t = -1;
    }
    if (HasCheckGlyph())
        s = 0;
    int l = 0;
    int r = 0;
    GetTextMargins(l, r);
    m_editRect = Rect(l + s, t, width() - r, height() + 1);
    const int border = BorderWidth();
    // the rectangle is in client coordinates; Qt's margins count from the widget's edge
    setTextMargins(std::max(0, border + m_editRect.Left),
                   std::max(0, border + t),
                   std::max(0, width() - (border + m_editRect.Right)),
                   0);
    m_textLeft = l;
    UpdateButton();
}

// The button follows the hot state in each draw style, but only the flat frame looks different, so
// only that one needs a repaint.
void TI_CustomChoiceEdit::SetHot(bool value)
{
    if (value == m_hot)
        return;
    m_hot = value;
    if (m_button)
        m_button->SetControlActive(value);
    if (m_drawStyle == fsFlat)
        update();
}

// Imitates a left press one pixel inside the button, so opening by key or double click takes the
// same path as a real click. Buttons of another event style ignore it.
void TI_CustomChoiceEdit::PressDropDown()
{
    if (m_button && m_button->EventStyle() == esDropDown)
        m_button->MouseEvent(m_button->Left() + 1, m_button->Top() + 1, false, true);
}

// Needs a preceding HitTestAt at the same point, since it trusts m_overButton. If the focus cannot
// be taken the click is dropped. True means that the button handled the event, still exists and
// lies under the point.
bool TI_CustomChoiceEdit::ButtonMouse(int x, int y)
{
    if (!m_button || !m_overButton)
        return false;
    if (!hasFocus())
        TakeFocus();
    if (!hasFocus())
        return false;
    // the click may free the edit's button (a handler switching ButtonExist off)
    TI_EditButton *b = m_button.get();
    if (b->MouseEvent(x, y, false, m_leftButtonDown) && m_button.get() == b)
        return b->HitTest(x, y);
    return false;
}

void TI_CustomChoiceEdit::SetButtonEnabled(bool value)
{
    if (m_button && m_button->Enabled() != value)
        m_button->SetEnabled(value);
}

// Locking disables the button and also keeps CheckClick from calling its handler.
void TI_CustomChoiceEdit::SetChoiceLocked(bool value)
{
    if (value == m_choiceLocked)
        return;
    m_choiceLocked = value;
    SetButtonEnabled(!value);
    update();
}

void TI_CustomChoiceEdit::SetDrawStyle(TControlStyle style)
{
    if (style == m_drawStyle)
        return;
    m_drawStyle = style;
    LayoutButton(m_buttonChoiceStyle);
    UpdateEditRect();
    update();
}

void TI_CustomChoiceEdit::SetButtonChoiceStyle(TChoiceBtnStyle style)
{
    if (style == m_buttonChoiceStyle)
        return;
    m_buttonChoiceStyle = style;
    if (parentWidget())
        LayoutButton(style);
    UpdateEditRect();
}

// The stored width counts only for btsCustom, hence the change of style first and the second
// layout once the new width is stored. An equal width returns before the style is touched.
void TI_CustomChoiceEdit::SetChoiceButtonWidth(int w)
{
    if (w == m_choiceButtonWidth)
        return;
    SetButtonChoiceStyle(btsCustom);
    m_choiceButtonWidth = w;
    LayoutButton(m_buttonChoiceStyle);
    UpdateEditRect();
    update();
}

QImage TI_CustomChoiceEdit::Glyph() const
{
    return m_button ? m_button->Glyph() : QImage();
}

void TI_CustomChoiceEdit::SetGlyph(const QImage &glyph)
{
    if (!m_button)
        return;
    // Set directly and before any layout, because LayoutButton would load a built-in glyph over
    // the new one for the other styles.
    m_buttonChoiceStyle = btsCustom;
    m_button->SetGlyph(glyph);
    // A glyph 10 wide gives a button of 16, the same as no glyph at all.
    SetChoiceButtonWidth(glyph.isNull() ? 16 : glyph.width() + 6);
    // The layout may have dropped the button, hence the test. The width is set again because
    // SetChoiceButtonWidth returns early for the stored value, while the button may still have the
    // width of its previous style.
    if (m_button)
        m_button->SetWidth(m_choiceButtonWidth);
}

TEventStyle TI_CustomChoiceEdit::ButtonStyle() const
{
    return m_button ? m_button->EventStyle() : esNormal;
}

void TI_CustomChoiceEdit::SetButtonStyle(TEventStyle style)
{
    if (m_button && m_button->EventStyle() != style) {
        m_button->SetEventStyle(style);
        m_button->Repaint();
    }
}

// The flag must change first, since LayoutButton refuses to create a button while it is false.
// UpdateEditRect then gives the strip to the button or back to the text.
void TI_CustomChoiceEdit::SetButtonExist(bool value)
{
    if (value == m_buttonExist)
        return;
    m_buttonExist = value;
    if (value)
        LayoutButton(m_buttonChoiceStyle);
    else
        m_button.reset();
    UpdateEditRect();
    update();
}

void TI_CustomChoiceEdit::SetCheckGlyph(const QImage &glyph)
{
    if (glyph == m_checkGlyph)
        return;
    m_checkGlyph = glyph;
    UpdateEditRect();
    update();
}

// A read-only edit still counts as changeable when its button can supply the value. That includes
// a button dropped for lack of room, but not a disabled one.
bool TI_CustomChoiceEdit::CanModify() const
{
    return !isReadOnly() || (m_buttonExist && (!m_button || m_button->Enabled()));
}

// The message is posted even when the choice is locked; the handler runs only if unlocked and with
// the focus obtained.
void TI_CustomChoiceEdit::CheckClick()
{
    platform::postMessage(this, WM_EDITERROR, 0, 0);
    if (m_choiceLocked)
        return;
    if (!hasFocus())
        TakeFocus();
    if (hasFocus() && OnCheckClick)
        OnCheckClick(this);
}

// The button passes itself as sender and so leads straight to OnButtonClick. A null sender stands
// for a call from code: on a drop-down button it goes through PressDropDown, otherwise the handler
// is called directly.
void TI_CustomChoiceEdit::ChoiceButtonClick(TI_EditButton *sender)
{
    if (sender || !m_button || m_button->EventStyle() != esDropDown) {
        platform::postMessage(this, WM_EDITERROR, 0, 0);
        if (OnButtonClick)
            OnButtonClick(this);
    } else {
        PressDropDown();
    }
}

// With immediate the popup message is handled before this returns; otherwise it waits in the
// queue. The button is reset in both cases so it does not stay pressed.
void TI_CustomChoiceEdit::CloseUp(bool, bool immediate)
{
    try {
        if (immediate)
            platform::sendMessage(this, WM_EDITPOPUP, 0, 0);
        else
            platform::postMessage(this, WM_EDITPOPUP, 0, 0);
        if (window())
            window()->update();
        if (m_button)
            m_button->ResetState();
    } catch (...) {
        // closing a popup never fails the focus change that caused it
        qCWarning(lcWidgets) << "Closing the popup of" << objectName()
                             << "failed:" << platform::currentExceptionText();
    }
}

// Text of only blanks, tabs and line ends counts as empty. An edit that cannot be changed is not
// checked for it, and an error already reported keeps its code. The base check runs in each case.
void TI_CustomChoiceEdit::ValidateEdit(bool &error)
{
    if (!error && CanModify() && !CanEmpty
        && Text().find_first_not_of(" \t\r\n") == std::string::npos) {
        error = true;
        ErrorCode = ecEmptyText;
    }
    TI_ParentEdit::ValidateEdit(error);
}

// Paints in layers: check glyph, PaintExtra, frame, and the button on top.
void TI_CustomChoiceEdit::PaintEditFrame(QPainter &painter, bool drawFrame)
{
    Canvas canvas(&painter);
    Rect r(0, 0, width(), height());
    const int border = BorderWidth();
    if (HasCheckGlyph()) {
        // A visible glyph gives a left inset of at least 2, so zero means that the margins were
        // computed before the glyph had room.
        if (m_textLeft == 0)
            UpdateEditRect();
        const int ch = ClientHeight();
        QImage buffer(m_checkGlyph.width() + 2, ch, QImage::Format_ARGB32_Premultiplied);
        buffer.fill(platform::toQColor(m_color));
        {
            QPainter bp(&buffer);
            const int gh = m_checkGlyph.height();
            // Centres a lower glyph, so 16 in a client height of 20 starts at 2; a taller one
            // starts at the top and is cut off below.
            const int y0 = gh < ch ? (ch - gh) / 2 : 0;
            bp.drawImage(QRect(1, y0, buffer.width() - 2, gh), m_checkGlyph);
        }
        if (!isEnabled())
            ApplyGlyphEffect(buffer, buffer, TGlyphEffect::Disabled, 0xFFFFFF);
        const int h = std::min(buffer.height(), height() - border);
        painter.drawImage(QPoint(border, border), buffer, QRect(0, 0, buffer.width(), h));
    }
    PaintExtra(painter);
    if (drawFrame) {
        // Saving and restoring limits the clip to the frame. The clip spares the button's area,
        // and without the restore the button itself could not be painted.
        painter.save();
        if (m_button) {
            QRegion clip(rect());
            clip -= m_button->BoundsRect().toQRect();
            painter.setClipRegion(clip);
        }
        switch (m_drawStyle) {
        case fcsNormal:
            canvas.DrawEdge(r, platform::BDR_SUNKENOUTER, platform::BF_RECT);
            r = r.Inflated(-1, -1);
            canvas.DrawEdge(r, platform::BDR_SUNKENINNER, platform::BF_RECT);
            break;
        case fsFlat:
        case fsSingle: {
            const bool active = m_drawStyle == fsFlat && (hasFocus() || m_hot);
            if (active) {
                canvas.DrawEdge(r, platform::BDR_SUNKENOUTER, platform::BF_RECT);
                r = r.Inflated(-1, -1);
                canvas.brush().Color = platform::clBtnFace;
                canvas.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
                canvas.FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
                canvas.DrawEdge(r, platform::BDR_SUNKENINNER, platform::BF_BOTTOMRIGHT);
                r = r.Inflated(-1, -1);
                if (m_button) {
                    // Draws the one-pixel column between text and button, here in the button
                    // colour and in the inactive frame below in the edit's own colour.
                    const int x = m_button->Left() - 1;
                    canvas.FillRect(Rect(x, r.Top - 1, x + 1, r.Bottom + 1));
                }
            } else {
                if (m_drawStyle == fsFlat && m_button) {
                    canvas.brush().Color = m_color;
                    const int x = m_button->Left() - 1;
                    canvas.FillRect(Rect(x, r.Top + 1, x + 1, r.Bottom - 1));
                }
                canvas.DrawEdge(r, platform::BDR_SUNKENOUTER, platform::BF_TOPLEFT);
                canvas.DrawEdge(r, platform::BDR_RAISEDINNER, platform::BF_BOTTOMRIGHT);
                r = r.Inflated(-1, -1);
                // Two rings in the edit's colour fill the space inside the single line, so the
                // inactive frame also covers its full depth.
                canvas.brush().Color = m_color;
                canvas.FrameRect(r);
                r = r.Inflated(-1, -1);
                canvas.FrameRect(r);
            }
            break;
        }
        case fsNone:
            break;
        }
        painter.restore();
    }
    if (m_button)
        m_button->Paint(painter);
}

void TI_CustomChoiceEdit::paintEvent(QPaintEvent *event)
{
    TI_ParentEdit::paintEvent(event);
    QPainter painter(this);
    PaintEditFrame(painter, true);
}

// Laying out the button again also recreates one that was dropped while the edit was too narrow;
// UpdateEditRect drops it again if there is still no room.
void TI_CustomChoiceEdit::resizeEvent(QResizeEvent *event)
{
    TI_ParentEdit::resizeEvent(event);
    if (m_buttonExist)
        LayoutButton(m_buttonChoiceStyle);
    UpdateEditRect();
}

void TI_CustomChoiceEdit::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        if (parentWidget()) {
            LayoutButton(m_buttonChoiceStyle);
            UpdateEditRect();
        }
        break;
    case QEvent::EnabledChange:
        if (m_button) {
            m_button->SetEnabled(isEnabled());
            m_button->Repaint();
        }
        update();
        break;
    case QEvent::FontChange:
        UpdateEditRect();
        break;
    default:
        break;
    }
    TI_ParentEdit::changeEvent(event);
}

// The button zone runs to the right edge and includes the 2-pixel gap: with width 200 and a button
// of 16 it starts at 182. Height is not tested here; ButtonMouse asks the button itself.
void TI_CustomChoiceEdit::HitTestAt(QPoint p)
{
    m_overCheck = !m_checkGlyph.isNull() && p.x() < m_checkGlyph.width()
                  && width() - m_checkGlyph.width() >= MinTextWidth();
    m_overButton = m_button && p.x() >= width() - m_button->Width() - 2;
    if (m_overButton || m_overCheck)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(Qt::IBeamCursor);
}

void TI_CustomChoiceEdit::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    HitTestAt(p);
    TI_ParentEdit::mouseMoveEvent(event);
    if (m_drawStyle == fsFlat)
        SetHot(true);
    if (m_button)
        m_button->MouseEvent(p.x(), p.y(), true, m_leftButtonDown);
}

void TI_CustomChoiceEdit::enterEvent(QEnterEvent *event)
{
    TI_ParentEdit::enterEvent(event);
    if (IsAnyControlDragging())
        return;
    // The flag says pressed but no left button is held, so the release went elsewhere. The button
    // is told now, or it would stay pressed.
    if (m_leftButtonDown && !(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_leftButtonDown = false;
        if (m_button) {
            const QPoint p = event->position().toPoint();
            m_button->MouseEvent(p.x(), p.y(), false, false);
        }
    }
    if (m_drawStyle == fsFlat && !m_hot)
        SetHot(true);
}

void TI_CustomChoiceEdit::leaveEvent(QEvent *event)
{
    TI_ParentEdit::leaveEvent(event);
    if (IsAnyControlDragging())
        return;
    // The point (-1, -1) lies outside the button and ends its hover state. With the focus the edit
    // stays hot until focusOutEvent.
    if (m_button)
        m_button->MouseEvent(-1, -1, true, false);
    if (!hasFocus())
        SetHot(false);
}

void TI_CustomChoiceEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TI_ParentEdit::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    HitTestAt(p);
    m_leftButtonDown = true;
    if (m_overCheck) {
        // Must be read before TakeFocus, which changes the answer.
        MouseActivated = !hasFocus();
        if (!hasFocus())
            TakeFocus();
        if (hasFocus())
            CheckClick();
        return;
    }
    if (ButtonMouse(p.x(), p.y()))
        return;
    if (m_overButton)
        return; // the button strip is no text
    TI_ParentEdit::mousePressEvent(event);
}

// Qt sends this event in place of the second press, so the button must be served here too or fast
// clicks would be lost. A double click on the text opens the list of a drop-down button.
void TI_CustomChoiceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TI_ParentEdit::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    HitTestAt(p);
    m_leftButtonDown = true;
    if (m_overCheck) {
        if (!hasFocus())
            TakeFocus();
        if (!m_choiceLocked && hasFocus())
            CheckClick();
        return;
    }
    if (!ButtonMouse(p.x(), p.y())) {
        if (hasFocus() && m_button && m_button->Enabled() && !m_overButton
            && m_button->EventStyle() == esDropDown) {
            PressDropDown();
            return;
        }
    }
    TI_ParentEdit::mouseDoubleClickEvent(event);
}

void TI_CustomChoiceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        HitTestAt(p);
        // Cleared before ButtonMouse, which passes the flag on and so reports a release. The focus
        // test keeps a release from taking the focus.
        m_leftButtonDown = false;
        if (hasFocus())
            ButtonMouse(p.x(), p.y());
    }
    TI_ParentEdit::mouseReleaseEvent(event);
}

// Enter and Escape do not reach the line edit. They first close an error bubble with buttons;
// otherwise Escape undoes the last change, and both go on to the window unless the edit is
// multi-line or wants the key itself.
void TI_CustomChoiceEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool special = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    if (!special) {
        TI_ParentEdit::keyPressEvent(event);
        if (key == Qt::Key_F2) {
            PressDropDown();
            event->accept();
        }
        return;
    }
    if (ErrorShown && ErrorBubbleHasButtons()) {
        HideError();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape)
        UndoLastChange();
    event->accept();
    if (MultiLine || WantsSpecialKey(key))
        return;
    // the form's default or cancel button acts on the key; the edit inserts nothing
    QWidget *form = window();
    // The original event is accepted, so Qt does not pass it to the parents as well and the window
    // gets just this copy. An edit that is its own window is left out, as it would send the key to
    // itself without end.
    if (form && form != this) {
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
        QApplication::sendEvent(form, &copy);
    }
}

void TI_CustomChoiceEdit::focusInEvent(QFocusEvent *event)
{
    TI_ParentEdit::focusInEvent(event);
    if (m_drawStyle == fsFlat)
        SetHot(true);
}

// The popup is closed at once, before the base handler runs. A change of the active window or an
// opening popup does not end the hot state, since the edit is then only left for a while.
void TI_CustomChoiceEdit::focusOutEvent(QFocusEvent *event)
{
    if (!KeepPopupOnKillFocus() && !TI_PopupWindow::IsSizeMoving())
        CloseUp(false, true);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && m_drawStyle == fsFlat) {
        // the flat frame stays hot while the focus is held back by a failed validation
        TI_ParentEdit::focusOutEvent(event);
        if (!ErrorShown)
            SetHot(false);
        return;
    }
    TI_ParentEdit::focusOutEvent(event);
}

bool TI_CustomChoiceEdit::event(QEvent *e)
{
    // A screen reader names the edit by its hint; the role and the text are the line edit's.
    if (e->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return TI_ParentEdit::event(e);
}

// Searches all levels below the form for open combo lists and for choice edits with a shown popup.
// A null form gives false.
bool AnyDropDownOpen(const QWidget *form)
{
    if (!form)
        return false;
    for (const QComboBox *combo : form->findChildren<QComboBox *>())
        if (combo->view() && combo->view()->isVisible())
            return true;
    for (const TI_CustomChoiceEdit *edit : form->findChildren<TI_CustomChoiceEdit *>())
        if (edit->IsPopupShown())
            return true;
    return false;
}

} // namespace widgets
