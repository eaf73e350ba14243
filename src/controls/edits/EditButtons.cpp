/*
 * Keeps a host widget's list of painted buttons and, once Hook has installed the event filter,
 * feeds them the host's events. A paint event goes to the host first and then through PaintAll; a
 * left click over a button goes to the host first and then through MouseEvent, which picks the hot
 * button. Resizes reach MoveButtons as size differences. m_hotButton points into m_items without
 * owning anything, so Clear and ResetAll drop it. PaintAll and MouseEvent do not ask whether the
 * filter is installed, so a host can also call them itself.
 */
#include "controls/edits/EditButtons.h"

#include "platform/FlagScope.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/Logging.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace widgets {

TI_EditButtons::TI_EditButtons(QWidget *control)
    : QObject(control)
    , m_control(control)
{}

TI_EditButtons::~TI_EditButtons()
{
    Unhook();
}

// The list owns the button from here on, and the returned pointer holds until Clear or the end of
// the list. Index is taken before the push, so it equals the button's position.
TI_EditButton *TI_EditButtons::Adopt(std::unique_ptr<TI_EditButton> button)
{
    button->m_buttons = this;
    button->Index = Count();
    m_items.push_back(std::move(button));
    return m_items.back().get();
}

TI_EditButton *TI_EditButtons::Add()
{
    auto button = std::make_unique<TI_EditButton>(m_control);
    button->Name = button->Name + platform::IntToStr(Count());
    button->SetGlyph(QImage());
    button->Reserved = 1;
    button->Anchor = DefaultAnchor;
    button->NonClient = DefaultNonClient;
    button->SetImages(Images);
    button->Color = m_color;
    return Adopt(std::move(button));
}

void TI_EditButtons::Clear()
{
    // The hot pointer goes first, since its button is about to be deleted; the areas are
    // invalidated while the buttons can still tell their bounds.
    m_hotButton = nullptr;
    for (const auto &b : m_items)
        b->Invalidate(b->BoundsRect());
    m_items.clear();
}

TI_EditButton *TI_EditButtons::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

TI_EditButton *TI_EditButtons::ButtonByName(std::string_view name) const
{
    for (const auto &b : m_items)
        if (platform::Cp1252::sameText(b->Name, name))
            return b.get();
    return nullptr;
}

TI_EditButton *TI_EditButtons::ButtonAt(QPoint screenPoint) const
{
    if (!m_control)
        return nullptr;
    const QPoint p = m_control->mapFromGlobal(screenPoint);
    for (const auto &b : m_items)
        if (b->HitTest(p.x(), p.y()))
            return b.get();
    return nullptr;
}

// With no visible button the result is a default-constructed rectangle. The flag keeps that
// starting value out of the union: (10,0,30,20) and (40,5,60,25) give (10,0,60,25).
platform::Rect TI_EditButtons::ButtonsRect() const
{
    platform::Rect r;
    bool any = false;
    for (const auto &b : m_items) {
        if (!b->Visible())
            continue;
        const platform::Rect br = b->BoundsRect();
        if (!any) {
            r = br;
            any = true;
        } else {
            r = platform::Rect(std::min(r.Left, br.Left),
                               std::min(r.Top, br.Top),
                               std::max(r.Right, br.Right),
                               std::max(r.Bottom, br.Bottom));
        }
    }
    return r;
}

// Only the first single ampersand of a caption marks its accelerator, and a double one is skipped
// as a pair: "A && &B" answers to B. The bound i + 1 keeps a trailing ampersand from reading past
// the end and does not wrap on an empty caption, as size() - 1 would.
TI_EditButton *TI_EditButtons::FindAccelerator(char c) const
{
    const char wanted = platform::Cp1252::upper(c);
    for (const auto &b : m_items) {
        if (!b->Enabled() || !b->Visible())
            continue;
        const std::string &caption = b->Caption();
        for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
            if (caption[i] != '&')
                continue;
            if (caption[i + 1] == '&') {
                ++i;
                continue;
            }
            if (platform::Cp1252::upper(caption[i + 1]) == wanted)
                return b.get();
            break;
        }
    }
    return nullptr;
}

void TI_EditButtons::SetColor(platform::TColor color)
{
    // A button follows the list's colour only while it still has it; one given its own colour
    // keeps it. m_color must change after the loop, which compares with the old value.
    for (const auto &b : m_items)
        if (b->Color == m_color) {
            b->Color = color;
            b->Repaint();
        }
    m_color = color;
}

void TI_EditButtons::Hook()
{
    if (!m_notHooked || !m_control)
        return;
    m_control->installEventFilter(this);
    // Without tracking, Qt sends moves only while a mouse button is held, and a free pointer would
    // not turn a button hot.
    m_control->setMouseTracking(true);
    m_control->setAttribute(Qt::WA_Hover, true);
    m_notHooked = false;
}

void TI_EditButtons::Unhook()
{
    if (m_notHooked)
        return;
    if (m_control)
        m_control->removeEventFilter(this);
    m_notHooked = true;
}

void TI_EditButtons::RepaintAll()
{
    for (const auto &b : m_items)
        b->Repaint();
}

void TI_EditButtons::ResetAll()
{
    for (const auto &b : m_items)
        b->ResetState();
    m_hotButton = nullptr;
}

void TI_EditButtons::MoveButtons(int dx, int dy)
{
    for (const auto &b : m_items) {
        int left = b->Left();
        int top = b->Top();
        int width = b->Width();
        int height = b->Height();
        // Anchor splits the host's size change between position and size. With dx = 10 and dy = 4,
        // anchor 5 moves the button down by 4 and widens it by 10, anchor 9 moves it right by 5,
        // and values outside 1 to 10 leave it alone.
        switch (b->Anchor) {
        case 1:
            left += dx;
            break;
        case 2:
            top += dy;
            break;
        case 3:
            left += dx;
            top += dy;
            break;
        case 4:
            width += dx;
            break;
        case 5:
            top += dy;
            width += dx;
            break;
        case 6:
            height += dy;
            break;
        case 7:
            left += dx;
            height += dy;
            break;
        case 8:
            width += dx;
            height += dy;
            break;
        case 9:
            left += dx / 2;
            break;
        case 10:
            left += dx;
            top += dy / 2;
            break;
        default:
            break;
        }
        // the move itself paints nothing; the host repaints everything below
        b->m_left = left;
        b->m_top = top;
        b->m_height = height;
        // A hidden button has its real width in m_savedWidth, where Width() read it above; m_width
        // stays 0 until it is shown.
        if (b->Visible())
            b->m_width = width;
        else
            b->m_savedWidth = width;
    }
    if (Active && m_control)
        m_control->update();
}

void TI_EditButtons::MouseEvent(QPoint hostPoint, bool isMove)
{
    if (!m_control || m_items.empty())
        return;
    TI_EditButton *previous = m_hotButton;
    TI_EditButton *hot = nullptr;
    // There is no break: of overlapping buttons the last one wins, which PaintAll also paints
    // last, on top. m_hotButton is set before the handlers run, so they already see the new one.
    for (const auto &b : m_items)
        if (b->HitTest(hostPoint.x(), hostPoint.y()))
            hot = b.get();
    m_hotButton = hot;
    // the buttons may run click handlers that clear the list; walk a snapshot of indexes
    for (int i = 0; i < Count(); ++i)
        if (TI_EditButton *b = Items(i))
            b->MouseEvent(hostPoint.x(), hostPoint.y(), isMove, m_captured);
    if (hot && (previous == nullptr || previous->Index != hot->Index)) {
        if (hot->OnHotChange)
            hot->OnHotChange(hot, false);
    } else if (!hot && previous) {
        // Handlers run above may have deleted the previous button, so its address is looked up in
        // the list before it is used.
        for (const auto &b : m_items)
            if (b.get() == previous && previous->OnHotChange)
                previous->OnHotChange(previous, true);
    }
}

void TI_EditButtons::PaintAll(QPainter &hostPainter)
{
    if (PaintLock != 0 || !m_control || !Active)
        return;
    QRegion clip;
    bool useClip = false;
    if (OnGetClipRegion)
        OnGetClipRegion(this, clip, useClip);
    hostPainter.save();
    if (useClip)
        hostPainter.setClipRegion(clip, Qt::IntersectClip);
    for (const auto &b : m_items)
        b->Paint(hostPainter);
    hostPainter.restore();
}

bool TI_EditButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control || !m_control)
        return QObject::eventFilter(watched, event);
    try {
        switch (event->type()) {
        case QEvent::Destroy:
            Unhook();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            for (const auto &b : m_items)
                if (b->IsListStyle())
                    b->Repaint();
            break;
        case QEvent::Paint: {
            // A paint event that arrives while the host paints below is left to the host alone, so
            // the buttons are not painted from inside it.
            if (m_inPaint)
                break;
            // the host paints first, the buttons go on top
            {
                platform::FlagScope painting(m_inPaint);
                // Calling event() directly bypasses the event filters. The painter is made only
                // afterwards, because a widget takes one active painter at a time, and returning
                // true stops the host from painting again over the buttons.
                static_cast<QObject *>(m_control.data())->event(event);
            }
            QPainter painter(m_control);
            PaintAll(painter);
            return true;
        }
        case QEvent::Resize: {
            auto *e = static_cast<QResizeEvent *>(event);
            // The first resize can carry an invalid old size of -1 by -1; a width of 100 would
            // then count as a growth of 101.
            if (e->oldSize().isValid()) {
                const int dx = e->size().width() - e->oldSize().width();
                const int dy = e->size().height() - e->oldSize().height();
                if (dx != 0 || dy != 0)
                    MoveButtons(dx, dy);
            }
            break;
        }
        case QEvent::Show:
            RepaintAll();
            break;
        case QEvent::MouseMove:
            MouseEvent(static_cast<QMouseEvent *>(event)->position().toPoint(), true);
            break;
        case QEvent::Leave:
            MouseEvent(QPoint(-1, -1), true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() != Qt::LeftButton)
                break;
            const QPoint p = e->position().toPoint();
            const bool press = event->type() != QEvent::MouseButtonRelease;
            bool over = false;
            for (const auto &b : m_items)
                over = over || b->HitTest(p.x(), p.y());
            // Set before the buttons see the event, as MouseEvent passes it to them as the
            // button-down state. A left release, or a left press away from the buttons, clears it.
            m_captured = press && over;
            if (over) {
                static_cast<QObject *>(m_control.data())->event(event);
                MouseEvent(p, false);
                return true;
            }
            MouseEvent(p, false);
            break;
        }
        default:
            break;
        }
    } catch (...) {
        // a failing button never blocks the host's events
        qCWarning(lcWidgets) << "The edit buttons of" << watched->objectName() << "failed at"
                             << event->type() << "-" << platform::currentExceptionText();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
