#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace widgets {

class TI_CustomChoiceEdit;
class TI_EditButton;

// The cancel mode of an edit's open popup: a mouse press anywhere in the program that is
// neither on the edit nor inside its popup closes the popup (CloseUp without accepting), as a
// click on another control does. Watches only while started.
class PopupCancelFilter final : public QObject
{
public:
    explicit PopupCancelFilter(TI_CustomChoiceEdit *edit);
    ~PopupCancelFilter() override;

    void Start(QWidget *popup);
    void Stop();
    bool Active() const { return m_active; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TI_CustomChoiceEdit *m_edit;
    QPointer<QWidget> m_popup;
    bool m_active = false;
};

// The open and close guard of an edit's popup (the combo's list, the number edit's
// calculator): whether it is shown, its cancel mode, the button toggling it and the requests
// that reach the edit as WM_EDITPOPUP. The popup itself stays the edit's.
class EditPopupGuard
{
public:
    using EditPopupFn = std::function<void(bool open)>;

    explicit EditPopupGuard(TI_CustomChoiceEdit *edit);

    bool Shown() const { return m_shown; }
    // False for an open request to ignore: the popup is open already, or a right click was
    // just made (that is its context menu).
    bool MayOpen() const;
    // The popup the edit just showed: shown, and watched by the cancel mode.
    void Opened(QWidget *popup);
    // Shown no more; false when nothing was shown.
    bool Closing();
    void Stop() { m_cancel->Stop(); }
    // The edit lets its popup go: `popup` forgets it, its hook back into the edit is cut, and
    // it closes and is deleted once the event at hand is over (it may be the caller).
    template<typename Popup, typename Hook>
    static void Release(QPointer<Popup> &popup, Hook Popup::*hook)
    {
        if (Popup *p = popup) {
            popup = nullptr;
            p->*hook = nullptr;
            p->ClosePopup();
            p->deleteLater();
        }
    }

    // The edit's button click: a missing sender on a drop-down button presses the button
    // (which comes back as the sender); otherwise the popup closes when shown, else opens.
    void ButtonClick(TI_EditButton *sender, const EditPopupFn &editPopup);
    // WM_EDITPOPUP opens or closes the popup; no hint shows over the open popup. True when
    // the event was handled.
    bool HandleEvent(QEvent *event, const EditPopupFn &editPopup) const;

private:
    TI_CustomChoiceEdit *m_edit;
    PopupCancelFilter *m_cancel;
    bool m_shown = false;
};

} // namespace widgets
