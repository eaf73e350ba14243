/*
 * Replaces Qt's tool tip with a painted hint window for the widgets of one form. An event filter
 * on the application catches tool tip requests, ShowHintFor looks for the text, and ActivateHint
 * measures it, places the window and starts the timer. The timer, mouse or key input, or a request
 * that finds no text leads to HideHint, which also forgets the control. The size sums in
 * ActivateHint must stay in step with the text rectangle in paintEvent, as must the font and wrap
 * flags in TextSize.
 */
#include "ui/FlatHint.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace widgets {

namespace {

// How long a hint stays when the mouse rests, as Qt keeps its own tool tips.
constexpr int HintHideMs = 10000;
// Below the mouse pointer, so the hint does not cover what it explains.
constexpr int HintOffsetY = 20;

} // namespace

TFlatHint::TFlatHint(QWidget *form)
    : TI_MessageWindow(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("FlatHint1"));
    Font().setName(platform::DefaultFontName);
    Font().setHeight(-11);
    Font().setColor(platform::clInfoText);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &TFlatHint::HideHint);
    // A filter on the application sees the events of all widgets, so eventFilter has to pick out
    // those of the form itself.
    qApp->installEventFilter(this);
}

TFlatHint::~TFlatHint() = default;

QSize TFlatHint::TextSize(const std::string &text)
{
    const QFontMetrics metrics(Font().toQFont());
    // The height is only a generous limit, so the width alone decides the wrapping. A single word
    // wider than MaxHintWidth cannot wrap, so its width is capped afterwards.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, MaxHintWidth, 100000),
                                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                              platform::Cp1252::toQString(text));
    return {std::min(bounds.width(), MaxHintWidth), bounds.height()};
}

void TFlatHint::ActivateHint(const QPoint &globalPos, const std::string &text)
{
    SetText(text);
    const QSize textSize = TextSize(text);
    // Text of 100 by 13 pixels gives 1 + 14 + 4 + 100 + 4 + 1 = 124 wide and 1 + 2 + 13 + 2 + 1 =
    // 19 high.
    const int width = 1 + ArrowWidth + TextMargin + textSize.width() + TextMargin + 1;
    const int height = 1 + TextMargin / 2 + textSize.height() + TextMargin / 2 + 1;
    QPoint at = globalPos;
    // Kept on the monitor under the pointer.
    platform::Monitor monitor;
    if (MonitorInfoAtPoint(globalPos, monitor)) {
        const QRect area = monitor.bounds;
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - width)));
        // From ShowHintFor, globalPos is already 20 below the pointer. With the pointer at 1050, a
        // monitor 1080 high and a hint 19 high, 1070 + 19 is too low, so the top becomes 1070 - 40
        // - 19 = 1011 and the hint ends 20 above the pointer.
        if (at.y() + height > area.bottom() + 1)
            at.setY(std::max(area.top(), globalPos.y() - 2 * HintOffsetY - height));
    }
    SetPopupRect(at.x(), at.y(), width, height);
    // The message window shapes itself to its own text layout; this one is a plain rectangle.
    clearMask();
    setAccessibleName(platform::Cp1252::toQString(text));
    Popup();
    clearMask();
    update();
    m_hideTimer.start(HintHideMs);
}

void TFlatHint::HideHint()
{
    m_hideTimer.stop();
    m_control = nullptr;
    if (isVisible() || Popped())
        ClosePopup();
}

bool TFlatHint::ShowHintFor(QWidget *widget, const QPoint &globalPos)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty()) {
            // The widget under the mouse, not the parent that lent its text, so that leaving this
            // widget hides the hint.
            m_control = widget;
            QToolTip::hideText();
            ActivateHint(globalPos + QPoint(0, HintOffsetY),
                         platform::Cp1252::fromQString(w->toolTip()));
            return true;
        }
        if (w == m_form)
            break;
    }
    HideHint();
    return false;
}

bool TFlatHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this || !m_form)
        return TI_MessageWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // isAncestorOf stops at window borders, so dialogs owned by the form are left out.
        if (!widget || (widget != m_form && !m_form->isAncestorOf(widget)))
            break;
        // Handled here, so Qt shows no tool tip of its own for the form's controls.
        const auto *help = static_cast<QHelpEvent *>(event);
        return ShowHintFor(widget, help->globalPos());
    }
    case QEvent::Leave:
    case QEvent::Hide:
        if (watched == m_control || watched == m_form)
            HideHint();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        // The watched object is not checked, so such input anywhere in the application hides the
        // hint.
        if (m_control)
            HideHint();
        break;
    default:
        break;
    }
    return TI_MessageWindow::eventFilter(watched, event);
}

void TFlatHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, platform::toQColor(ColorBackground));
    const QRect strip(1, 1, ArrowWidth, all.height() - 2);
    painter.fillRect(strip, platform::toQColor(ColorArrowBackground));
    painter.setPen(platform::toQColor(ColorBorder));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // smaller rectangle.
    painter.drawRect(all.adjusted(0, 0, -1, -1));

    // A small arrow pointing at the text, level with its first line.
    const QFont font = Font().toQFont();
    const int lineMiddle = 1 + TextMargin / 2 + QFontMetrics(font).height() / 2;
    const int x = strip.left() + ArrowWidth / 2 - 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::toQColor(ColorArrow));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPolygon(QPolygon(
        {QPoint(x, lineMiddle - 4), QPoint(x + 5, lineMiddle), QPoint(x, lineMiddle + 4)}));
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setFont(font);
    painter.setPen(platform::toQColor(Font().Color()));
    const QRect text(1 + ArrowWidth + TextMargin,
                     1 + TextMargin / 2,
                     all.width() - ArrowWidth - 2 * TextMargin - 2,
                     all.height() - TextMargin - 2);
    painter.drawText(
        text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, platform::Cp1252::toQString(Text()));
}

} // namespace widgets
