/*
 * Places borderless popup windows next to a control or at a screen point, keeps them in step with
 * that control, and lets the user drag them. Showing runs from Popup through placeAgain to
 * PlacePopup, which works out the position, moves the window and shows it; the returned placement
 * is stored unless it is -1. The popped flag says whether the popup is wanted, apart from whether
 * it is visible now, so the owner's event filter can hide it and bring it back. Dragging runs a
 * nested event loop that moves a rubber band, and the real window follows after the drag is
 * accepted.
 */
#include "controls/popups/PopupWindows.h"

#include "controls/edits/EditMessages.h"
#include "controls/edits/EditTools.h"
#include "controls/popups/MessageWindow.h"
#include "platform/desktop/PopupWindowFlags.h"
#include "platform/text/FormatSettings.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <memory>

namespace widgets {

void MakePopupWindow(QWidget *window, bool transparentForInput)
{
    platform::SetPopupWindowFlags(window, transparentForInput);
}

// Works out the top-left corner in screen coordinates from the alignment, then fits it to the
// desktop and shows the window. Window may be null, in which case the placement is just calculated
// and returned.
int PlacePopup(
    QWidget *window, int alignment, const platform::Rect &rect, QWidget *control, bool fitScreen)
{
    const int w = rect.Width();
    const int h = rect.Height();
    int result = 0;
    QPoint p = rect.TopLeft();
    if (!control) {
        result = -1;
        const platform::Rect desk = desktopRect();
        // Without a control the bottom edge alone is fitted: a popup 200 high at y 900 on a
        // desktop ending at 1040 moves up to 840. The left, right and top edges are left as given.
        if (fitScreen && p.y() + h > desk.Bottom)
            p.setY(desk.Bottom - h);
    } else {
        // our controls draw their frames inside their own rectangle: outer and client agree
        const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
        const int cw = control->width();
        const int ch = control->height();
        switch (alignment) {
        case paBelowLeft:
            p = QPoint(topLeft.x(), topLeft.y() + ch);
            break;
        case paBelowRight:
            p = QPoint(topLeft.x() + cw - w, topLeft.y() + ch);
            break;
        case paClient:
            p = control->mapToGlobal(rect.TopLeft());
            break;
        case paRight:
            p = QPoint(topLeft.x() + cw, topLeft.y());
            break;
        // paScreen and unknown values keep the rectangle's own corner. They also fall outside the
        // range tested below, so with a control they are not fitted to the desktop.
        default:
            result = -1;
            break;
        }
        if (fitScreen && alignment >= paBelowLeft && alignment <= paRight) {
            const platform::Rect desk = desktopRect();
            // The offset is the room from the popup's corner to the desktop edge plus the
            // control's size on that axis. For a control at y 1000 with height 20 and a desktop
            // bottom of 1040, the popup starts at 1020 and the offset is 1040 + 20 - 1020 = 40.
            // paClient passes a zero offset.
            QPoint offset(0, 0);
            if (alignment == paBelowLeft || alignment == paBelowRight)
                offset = QPoint(0, desk.Bottom + ch - p.y());
            else if (alignment == paRight)
                offset = QPoint(desk.Right + cw - p.x(), 0);
            result = FitPopupToDesktop(p, w, h, offset);
        }
    }
    if (window) {
        window->move(p);
        window->show();
        window->raise();
    }
    return result;
}

TI_PopupWindow::TI_PopupWindow(QWidget *owner, bool transparentForInput)
    : QWidget(owner)
    , m_popupControl(owner)
{
    MakePopupWindow(this, transparentForInput);
    setAttribute(Qt::WA_TranslucentBackground, false);
    hide();
    // The filter on the owner delivers its Show and Hide events to eventFilter; a free popup has
    // no owner to follow.
    if (owner)
        owner->installEventFilter(this);
}

TI_PopupWindow::~TI_PopupWindow() = default;

void TI_PopupWindow::placeAgain()
{
    const int placement = PlacePopup(this, m_alignment, m_popupRect, m_popupControl, FitScreen);
    // -1 means screen placement, so the last placement relative to the control stays stored.
    if (placement != -1)
        SetPlacement(placement);
}

void TI_PopupWindow::Popup()
{
    placeAgain();
    m_popped = true;
}

bool TI_PopupWindow::eventFilter(QObject *watched, QEvent *e)
{
    // A window floats on its own, so Qt leaves it shown when its control goes: a popped
    // window follows the control's showing state (it stays popped while hidden with it).
    if (watched == m_popupControl.data() && m_popped) {
        if (e->type() == QEvent::Show && !isVisible())
            placeAgain();
        else if (e->type() == QEvent::Hide && isVisible())
            hide();
    }
    return QWidget::eventFilter(watched, e);
}

void TI_PopupWindow::ClosePopup()
{
    // Clearing the popped flag, not just hiding, is what keeps the event filter from showing the
    // window again with its control.
    hide();
    m_popped = false;
}

void TI_PopupWindow::SetPopupRect(int left, int top, int width, int height)
{
    m_popupRect = platform::Bounds(left, top, width, height);
    resize(width, height);
    // A popped window has to be placed again, because right alignment and the desktop fit depend
    // on its size.
    if (m_popped)
        Popup();
}

void TI_PopupWindow::SetBounds(int left, int top, int width, int height)
{
    // Stores the rectangle and applies it directly, without alignment or desktop fit.
    m_popupRect = platform::Bounds(left, top, width, height);
    setGeometry(left, top, width, height);
}

void TI_PopupWindow::SetAlignment(int value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    if (isVisible())
        Popup();
}

bool TI_PopupWindow::event(QEvent *e)
{
    if (e->type() == platform::MessageEvent::eventType()) {
        auto &m = static_cast<platform::MessageEvent *>(e)->message();
        if (m.msg == WM_POPUPALIGNMENT) {
            // The alignment travels in the low byte of wParam, so 0x0102 selects 2, paBelowRight.
            SetAlignment(static_cast<int>(m.wParam & 0xFF));
            return true;
        }
    }
    return QWidget::event(e);
}

namespace {

// Counts the drag loops now running, so IsSizeMoving can answer for the whole program without a
// window at hand.
int g_sizeMoving = 0;

// Reads every mouse and key event of the application while a popup is moved.
class SizeMoveLoop final : public QObject
{
public:
    SizeMoveLoop(QWidget *window, QPoint start)
        : m_window(window)
        , m_last(start)
        , m_rect(window->geometry())
    {
        m_band = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
        MakePopupWindow(m_band.get(), true);
        m_band->setGeometry(m_rect);
        m_band->show();
        m_indicator = std::make_unique<TI_MessageWindow>(nullptr);
        m_indicator->SetAlignment(paClient);
        showIndicator();
    }

    bool run()
    {
        ++g_sizeMoving;
        // The filter sits on the application, so it sees events for other widgets too; returning
        // true from it keeps them from their receivers.
        qApp->installEventFilter(this);
        m_window->grabMouse();
        // Quitting a loop that has not started has no effect, so a finish that came before this
        // point must be caught here or exec would wait on.
        if (!m_finished)
            m_loop.exec();
        m_window->releaseMouse();
        qApp->removeEventFilter(this);
        --g_sizeMoving;
        return m_accepted;
    }

    QRect rect() const { return m_rect; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The loop lasts while the window holds the mouse: another program taking over, or a
        // lost grab, ends it without accepting, so no input is swallowed afterwards.
        if (QWidget::mouseGrabber() != m_window) {
            finish(false);
            return false;
        }
        switch (event->type()) {
        case QEvent::ApplicationDeactivate:
            finish(false);
            return false;
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                finish(false);
            return false;
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // Moves by the distance since the last event, so the frame keeps its offset from the
            // mouse: from (100, 100) to (110, 105) shifts it by 10 and 5.
            const QPoint delta = p - m_last;
            m_last = p;
            if (!delta.isNull()) {
                m_rect.translate(delta);
                m_band->setGeometry(m_rect);
                showIndicator();
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                finish(true);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A fresh left press during the drag cancels it; other buttons are swallowed without
            // effect.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                finish(false);
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                finish(false);
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return true;
        case QEvent::Quit:
            finish(false);
            return false;
        default:
            return false;
        }
    }

private:
    void finish(bool accepted)
    {
        // The first outcome counts; later events cannot turn a cancel into an accept.
        if (m_finished)
            return;
        m_finished = true;
        m_accepted = accepted;
        m_loop.quit();
    }

    void showIndicator()
    {
        m_indicator->SetText(platform::IntToStr(m_rect.left()) + ", "
                             + platform::IntToStr(m_rect.top()));
        // The position text sits 4 pixels inside the frame's top-left corner and moves along with
        // it.
        m_indicator->SetPopupRect(
            m_rect.left() + 4, m_rect.top() + 4, m_indicator->width(), m_indicator->height());
        m_indicator->Popup();
    }

    QWidget *m_window;
    QPoint m_last;
    QRect m_rect;
    QEventLoop m_loop;
    bool m_accepted = false;
    bool m_finished = false;
    std::unique_ptr<QRubberBand> m_band;
    std::unique_ptr<TI_MessageWindow> m_indicator;
};

} // namespace

bool TI_PopupWindow::SizeMove(int x, int y)
{
    QRect result;
    bool accepted = false;
    {
        SizeMoveLoop loop(this, QPoint(x, y));
        accepted = loop.run();
        result = loop.rect();
    } // frame and indicator go whatever ended the loop
    if (!accepted)
        return false;
    // The order matters: changing the alignment may place a visible window again from its old
    // rectangle, so the dragged bounds are set last and win.
    SetAlignment(paScreen);
    SetBounds(result.left(), result.top(), result.width(), result.height());
    return true;
}

bool TI_PopupWindow::IsSizeMoving()
{
    return g_sizeMoving > 0;
}

} // namespace widgets
