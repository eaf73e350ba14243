/*
 * Closes an edit's popup when the mouse is pressed elsewhere, and keeps the open state that the
 * edit's button acts on. Opened sets the shown flag and installs a filter on the whole
 * application; Closing clears the flag and removes the filter. Presses outside and clicks on the
 * button only ask the edit to close through CloseUp: the flag stays set until Closing is called.
 */
#include "controls/edits/PopupCancel.h"

#include "controls/edits/ChoiceEdit.h"
#include "controls/edits/EditMessages.h"
#include "core/TextUtilsUi.h"
#include "platform/desktop/PostedMessage.h"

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
    // A second Start while active just swaps the popup, so one Stop is enough.
    if (!m_active && qApp) {
        qApp->installEventFilter(this);
        m_active = true;
    }
}

void PopupCancelFilter::Stop()
{
    // qApp is null once the application object is gone, and the destructor may run that late.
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
        // The event's own position is relative to the widget that got it, so the global one is
        // mapped into the popup.
        const QPoint global = mouse->globalPosition().toPoint();
        if (m_popup->rect().contains(m_popup->mapFromGlobal(global)))
            return false;
    }
    m_edit->CloseUp(false, true);
    // The press is not consumed: the control under the mouse still gets it.
    return false;
}

// The filter is a QObject child of the edit, which deletes it; the guard must not.
EditPopupGuard::EditPopupGuard(TI_CustomChoiceEdit *edit)
    : m_edit(edit)
    , m_cancel(new PopupCancelFilter(edit))
{}

bool EditPopupGuard::MayOpen() const
{
    return !core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON) && !m_shown;
}

void EditPopupGuard::Opened(QWidget *popup)
{
    m_shown = true;
    m_cancel->Start(popup);
}

bool EditPopupGuard::Closing()
{
    if (!m_shown)
        return false;
    m_shown = false;
    m_cancel->Stop();
    return true;
}

void EditPopupGuard::ButtonClick(TI_EditButton *sender, const EditPopupFn &editPopup)
{
    if (!sender && m_edit->Button() && m_edit->Button()->EventStyle() == esDropDown) {
        // the button is pressed instead and comes back here as the sender
        m_edit->TI_CustomChoiceEdit::ChoiceButtonClick(sender);
        return;
    }
    // The qualified name skips virtual dispatch, so an override that forwards to this guard is not
    // entered again.
    m_edit->TI_CustomChoiceEdit::ChoiceButtonClick(sender);
    if (m_shown)
        m_edit->CloseUp(false, true);
    else
        editPopup(true);
}

bool EditPopupGuard::HandleEvent(QEvent *e, const EditPopupFn &editPopup) const
{
    if (e->type() == platform::MessageEvent::eventType()) {
        auto &m = static_cast<platform::MessageEvent *>(e)->message();
        if (m.msg == WM_EDITPOPUP) {
            editPopup(m.wParam != 0);
            return true;
        }
    } else if (e->type() == QEvent::ToolTip && m_shown) {
        return true; // no hint over the open popup
    }
    return false;
}

} // namespace widgets
