#include "controls/edits/PopupCancel.h"

#include "controls/edits/ChoiceEdit.h"

#include <QApplication>
#include <QMouseEvent>

namespace widgets {

PopupCancelFilter::PopupCancelFilter(TI_CustomChoiceEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{}

PopupCancelFilter::~PopupCancelFilter()
{
    Stop();
}

void PopupCancelFilter::Start(QWidget *popup)
{
    m_popup = popup;
    if (!m_active && qApp) {
        qApp->installEventFilter(this);
        m_active = true;
    }
}

void PopupCancelFilter::Stop()
{
    if (m_active && qApp)
        qApp->removeEventFilter(this);
    m_active = false;
    m_popup = nullptr;
}

bool PopupCancelFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::NonClientAreaMouseButtonPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_active)
        return false;
    if (widget == m_edit)
        return false;
    if (m_popup && (widget == m_popup || m_popup->isAncestorOf(widget))) {
        // a popup that holds the mouse also gets the presses beside it
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (m_popup->rect().contains(m_popup->mapFromGlobal(global)))
            return false;
    }
    m_edit->CloseUp(false, true);
    return false;
}

} // namespace widgets
