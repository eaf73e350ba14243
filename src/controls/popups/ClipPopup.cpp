/*
 * Implements a small framed popup window that hosts edit buttons, and a grid-style variant of it
 * with square buttons and a hint line beneath. The options and frame type feed UpdateMargins, and
 * the frame width and caption height it stores are what hit testing, painting and button placement
 * read. While open, the popup holds the mouse grab and filters key presses of its popup control;
 * closing, hiding and destruction each give the grab back. In the variant, hovering a button sends
 * its hint to the footer and a click leaves through OnButtonClick.
 */
#include "controls/popups/ClipPopup.h"

#include "controls/paint/GlyphEffects.h"
#include "platform/text/Cp1252.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

using platform::Canvas;
using platform::Rect;

TI_ClipPopup::TI_ClipPopup(QWidget *owner)
    : TI_PopupWindow(owner)
    , m_buttons(std::make_unique<TI_EditButtons>(this))
{
    m_buttons->SetColor(platform::clBtnFace);
    m_buttons->DefaultNonClient = true;
    m_buttons->Hook();
    // Without tracking, move events come only while a button is held, and the hit type would go
    // stale during plain hovering.
    setMouseTracking(true);
    m_font.setSize(8);
    // Called from a constructor, this virtual runs this class's version even when a subclass
    // overrides it.
    UpdateMargins();
}

TI_ClipPopup::~TI_ClipPopup()
{
    releaseCapture();
    m_buttons->Unhook();
}

// Tests the current grabber first, so it can run repeatedly on the way from release to close, hide
// and destruction, and a grab held by another widget is left alone.
void TI_ClipPopup::releaseCapture()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void TI_ClipPopup::SetOptions(int value)
{
    m_options = value;
    UpdateMargins();
    update();
}

void TI_ClipPopup::SetFrameType(int value)
{
    m_frameType = value;
    UpdateMargins();
    update();
}

void TI_ClipPopup::UpdateMargins()
{
    m_frameWidth = m_frameType == 0 ? 0 : 2;
    // The caption needs both option bit 0 and frame type 2: options 1 with type 1 gives a Top of
    // 0, with type 2 it gives 14.
    m_margins = Rect(0, (m_options & 1) && m_frameType == 2 ? 14 : 0, 0, 0);
}

// The tests run from the outside in, and the first match wins. With frame width 2 and caption
// height 14, y = 15 is still the caption, while y = 16 goes on to the buttons and the client area.
int TI_ClipPopup::HitTest(QPoint p) const
{
    const Rect inner(m_frameWidth, m_frameWidth, width() - m_frameWidth, height() - m_frameWidth);
    if (!inner.Contains(p))
        return 2;
    if (m_margins.Top > 0 && p.y() < inner.Top + m_margins.Top)
        return 1;
    for (int i = 0; i < m_buttons->Count(); ++i)
        if (m_buttons->Items(i)->HitTest(p.x(), p.y()))
            return 4;
    return 3;
}

void TI_ClipPopup::Popup()
{
    m_buttons->ResetAll();
    TI_PopupWindow::Popup();
    // only the mouse: the keyboard focus stays where it is
    grabMouse();
    // Focus stays with the control, so its keys can reach this window only through a filter.
    // Installing the same filter again does not double it.
    if (PopupControl())
        PopupControl()->installEventFilter(this);
}

bool TI_ClipPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PopupControl() && event->type() == QEvent::KeyPress && isVisible()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the control. HandleKey is virtual, so TDBClipPopup,
        // whose version returns false, lets the control have all its keys.
        if (HandleKey(key->key(), key->modifiers()))
            return true;
    }
    return TI_PopupWindow::eventFilter(watched, event);
}

void TI_ClipPopup::ClosePopup()
{
    releaseCapture();
    TI_PopupWindow::ClosePopup();
}

void TI_ClipPopup::hideEvent(QHideEvent *event)
{
    releaseCapture();
    // The filter is removed here and not in ClosePopup, so hiding the window by another route
    // drops it as well.
    if (PopupControl())
        PopupControl()->removeEventFilter(this);
    TI_PopupWindow::hideEvent(event);
}

void TI_ClipPopup::mouseReleaseEvent(QMouseEvent *event)
{
    TI_PopupWindow::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        releaseCapture();
}

void TI_ClipPopup::PaintFrame(Canvas &canvas)
{
    Rect r(0, 0, width(), height());
    if (m_frameType == 1) {
        canvas.brush().Color = platform::clBlack;
        canvas.FrameRect(r);
    } else if (m_frameType == 2) {
        canvas.DrawEdge(r, platform::BDR_RAISEDOUTER, platform::BF_BOTTOMRIGHT);
        canvas.DrawEdge(r, platform::BDR_SUNKENOUTER, platform::BF_TOPLEFT);
        // The second edge lies one pixel inside the first, which together fill the frame width of
        // 2 set for this type.
        Rect inner = r.Inflated(-1, -1);
        canvas.DrawEdge(inner, platform::BDR_RAISEDINNER, platform::BF_RECT);
    }
    PaintCaption(canvas);
    PaintGrip(canvas);
}

void TI_ClipPopup::PaintCaption(Canvas &canvas)
{
    if (m_margins.Top == 0)
        return;
    // The band is 13 pixels high within a margin of 14: with frame width 2 it covers y from 2 to
    // 15, leaving one row of background before the content starts at 16.
    const Rect band(m_frameWidth, m_frameWidth, width() - m_frameWidth, m_frameWidth + 13);
    canvas.brush().Color = platform::clBtnFace;
    canvas.FillRect(band);
    DrawGradient(
        canvas, platform::clActiveCaption, platform::clGradientActiveCaption, 20, band, true);
    canvas.font().Assign(m_font);
    canvas.font().setColor(platform::clCaptionText);
    canvas.font().setStyle(platform::fsBold);
    canvas.brush().Style = platform::BrushStyle::Clear;
    Rect text = band.Inflated(-2, 0);
    canvas.DrawText(platform::Cp1252::fromQString(windowTitle()),
                    text,
                    platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_END_ELLIPSIS);
    // The canvas is shared with later painting, such as the footer fill in TDBClipPopup, which
    // sets only the brush colour and relies on a solid style.
    canvas.brush().Style = platform::BrushStyle::Solid;
}

void TI_ClipPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Canvas canvas(&painter);
    canvas.brush().Color = Color;
    canvas.FillRect(Rect(0, 0, width(), height()));
    PaintFrame(canvas);
    // Changed runs after each paint as well as after each resize, so an override that requests a
    // repaint would keep the window painting endlessly.
    Changed();
}

void TI_ClipPopup::resizeEvent(QResizeEvent *event)
{
    TI_PopupWindow::resizeEvent(event);
    Changed();
}

void TI_ClipPopup::mouseMoveEvent(QMouseEvent *event)
{
    m_hitType = HitTest(event->position().toPoint());
    setCursor(m_hitType == 3 ? QCursor() : QCursor(Qt::ArrowCursor));
    TI_PopupWindow::mouseMoveEvent(event);
}

void TI_ClipPopup::mousePressEvent(QMouseEvent *event)
{
    // Worked out afresh, because a press need not follow a move event that would have updated the
    // hit type.
    m_hitType = HitTest(event->position().toPoint());
    if (m_hitType == 1 && event->button() == Qt::LeftButton) {
        const QPoint p = event->globalPosition().toPoint();
        SizeMove(p.x(), p.y());
        return;
    }
    TI_PopupWindow::mousePressEvent(event);
}

// Option bit 0 decides, not the frame type. Only Ctrl is tested, so Ctrl+Shift+arrow moves the
// window too, by 10 pixels a press.
bool TI_ClipPopup::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(m_options & 1) || !(modifiers & Qt::ControlModifier))
        return false;
    QPoint delta;
    switch (key) {
    case Qt::Key_Left:
        delta = QPoint(-10, 0);
        break;
    case Qt::Key_Right:
        delta = QPoint(10, 0);
        break;
    case Qt::Key_Up:
        delta = QPoint(0, -10);
        break;
    case Qt::Key_Down:
        delta = QPoint(0, 10);
        break;
    default:
        return false;
    }
    move(pos() + delta);
    return true;
}

void TI_ClipPopup::keyPressEvent(QKeyEvent *event)
{
    if (!HandleKey(event->key(), event->modifiers()))
        TI_PopupWindow::keyPressEvent(event);
}

TI_AssistButton::TI_AssistButton(QWidget *control)
    : TI_EditButton(control)
{
    SetStyle(1);
}

// Changes only the font colour; the matching highlight background is filled in PaintTo.
void TI_AssistButton::PaintSelection(Canvas &canvas, const Rect &)
{
    if (State() == 1 || State() == 2)
        canvas.font().setColor(platform::clHighlightText);
}

// Paints from back to front: background, frame, glyph, caption. Every non-zero state of an enabled
// button gets the highlight fill.
void TI_AssistButton::PaintTo(Canvas &canvas, const Rect &rect)
{
    if (Transparent() && Buttons()) {
        // the popup's own painting shows through
    } else if (Enabled()) {
        canvas.brush().Color = State() == 0 ? Color : platform::clHighlight;
        canvas.FillRect(rect);
    } else if (DisabledStyle == 1) {
        FillCheckPattern(canvas, rect, platform::RGBColor(230, 230, 230), platform::clBtnFace);
    } else {
        canvas.brush().Color = Color;
        canvas.FillRect(rect);
    }
    PaintFrame(canvas, rect);
    PaintGlyph(canvas, rect);
    PaintCaption(canvas, rect);
}

// Disabled buttons get the frame in any state, enabled ones only up to state 2. The outer line has
// the face colour, so the shadow lines of adjacent cells stay two pixels apart.
void TI_AssistButton::PaintFrame(Canvas &canvas, const Rect &rect)
{
    if (Enabled() && State() > 2)
        return;
    canvas.brush().Color = platform::clBtnFace;
    canvas.FrameRect(rect);
    canvas.brush().Color = platform::clBtnShadow;
    canvas.FrameRect(rect.Inflated(-1, -1));
}

TDBClipPopup::TDBClipPopup(QWidget *grid)
    : TI_ClipPopup(grid)
{
    SetAlignment(paClient);
    Color = platform::clBtnFace;
    Buttons().SetColor(platform::clBtnFace);
    SetFrameType(2);
    Font().setSize(8);
    // This is what the size formula in AddButton gives without cells: 6 wide, and 18 + 8 = 26
    // high.
    resize(6, 26);
}

TI_AssistButton *TDBClipPopup::AddButton(const std::string &name,
                                         const std::string &glyphResource,
                                         const std::string &hint,
                                         int row,
                                         int col)
{
    auto owned = std::make_unique<TI_AssistButton>(this);
    // Taken before the move, which leaves owned empty; from then on the collection holds the
    // button.
    TI_AssistButton *b = owned.get();
    Buttons().Adopt(std::move(owned));
    b->Name = name;
    b->SetCaption(name);
    // the name tells the buttons apart; a 26-pixel button has no room to show it
    b->ShowCaption = false;
    // Without a caption, row 0 and column 2 put the button at x = 3 + 2 * 26 = 55, y = 3.
    b->SetBounds(3 + col * CellSize, 3 + CaptionHeight() + row * CellSize, CellSize, CellSize);
    b->Color = platform::clBtnFace;
    b->SetGlyph(LoadEditGlyph(glyphResource));
    b->Color = platform::clWhite;
    b->SetLayout(2);
    b->SetFont(Font());
    b->SetHint(hint);
    b->OnHotChange
        = [this](TI_EditButton *button, bool leaving) { ShowButtonHint(button, leaving); };
    b->OnClick = [this](TI_EditButton *button) { ButtonClick(button); };
    // These are the highest zero-based indexes so far, so the grid only grows until ClearButtons.
    // Three columns in one row without a caption give 3 * 26 + 6 = 84 by 26 + 18 + 8 = 52.
    m_maxRow = std::max(m_maxRow, row);
    m_maxCol = std::max(m_maxCol, col);
    resize((m_maxCol + 1) * CellSize + 6,
           CaptionHeight() + CellSize * (m_maxRow + 1) + FooterHeight + 8);
    SetPopupRect(PopupRect().Left, PopupRect().Top, width(), height());
    return b;
}

// The window keeps its size until the next AddButton recomputes it from the reset extents.
void TDBClipPopup::ClearButtons()
{
    Buttons().Clear();
    m_maxRow = 0;
    m_maxCol = 0;
    m_footerText.clear();
}

void TDBClipPopup::Fill(const std::vector<std::string> &items, int high)
{
    ClearButtons();
    if (high < 0) {
        AddButton("#goto", "I_DBQUERY", "Leer", 0, 0);
        return;
    }
    AddButton("#goto", "I_DBQUERY", "L\xF6schen", 0, 0);
    // Both limits apply: high = 5 with two items adds two buttons. Column 0 holds the clear
    // button, so item i goes to column i + 1.
    for (int i = 0; i <= high && i < static_cast<int>(items.size()); ++i)
        AddButton(
            "#Goto" + std::to_string(i), "I_DBFIND", items[static_cast<std::size_t>(i)], 0, i + 1);
}

// With one row and no caption, top is 26 and the text area spans y from 31 to 46, inside the band
// that PaintFrame draws from 30 to 48. Both must change together.
Rect TDBClipPopup::FooterRect() const
{
    const int top = CaptionHeight() + (m_maxRow + 1) * CellSize;
    return Rect(2, top + 5, width() - 6, top + FooterHeight + 2);
}

// Leaving a button, or passing null, empties the line. Only the footer area is repainted.
void TDBClipPopup::ShowButtonHint(TI_EditButton *button, bool leaving)
{
    m_footerText = leaving || !button ? std::string() : button->Hint();
    m_footerEnabled = !button || button->Enabled();
    update(FooterRect().toQRect());
}

void TDBClipPopup::ButtonClick(TI_EditButton *button)
{
    if (OnButtonClick)
        OnButtonClick(button);
}

void TDBClipPopup::PaintFrame(Canvas &canvas)
{
    TI_ClipPopup::PaintFrame(canvas);
    const int top = CaptionHeight() + (m_maxRow + 1) * CellSize + 2;
    Rect band(4, top + 2, width() - 4, top + 2 + FooterHeight);
    canvas.DrawEdge(band, platform::BDR_SUNKENOUTER, platform::BF_RECT);
    const Rect footer = FooterRect();
    canvas.brush().Color = Color;
    // Filled before the empty check, so an earlier hint disappears even when no new one follows.
    canvas.FillRect(footer);
    if (m_footerText.empty())
        return;
    // PaintCaption may have left a bold font in the caption colour on this canvas, so the font is
    // set again before any greying.
    canvas.font().Assign(Font());
    if (!m_footerEnabled)
        canvas.font().setColor(platform::RGBColor(213, 213, 213));
    canvas.brush().Style = platform::BrushStyle::Clear;
    Rect text = footer;
    canvas.DrawText(m_footerText,
                    text,
                    platform::DT_CENTER | platform::DT_SINGLELINE | platform::DT_VCENTER
                        | platform::DT_END_ELLIPSIS);
    canvas.brush().Style = platform::BrushStyle::Solid;
}

} // namespace widgets
