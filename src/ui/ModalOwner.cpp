#include "ui/ModalOwner.h"

#include "ui/Monitors.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace widgets {

namespace {

// Lives as long as the dialog and watches its owner.
class OwnerWatch final : public QObject
{
public:
    OwnerWatch(QWidget *dialog, QWidget *owner)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_owner(owner)
    {
        owner->installEventFilter(this);
    }

    ~OwnerWatch() override
    {
        if (m_owner)
            m_owner->removeEventFilter(this);
    }

    OwnerWatch(const OwnerWatch &) = delete;
    OwnerWatch &operator=(const OwnerWatch &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_owner && m_dialog && m_dialog->isVisible() && m_dialog->isMinimized()
            && ownerComesBack(e)) {
            // After the owner's own handling of its activation. A window manager minimises an
            // owner together with its dialogs, the dialog's state often arriving before the
            // owner's: the dialog comes back only with an owner that is on the screen itself.
            QTimer::singleShot(0, m_dialog, [dialog = m_dialog, owner = m_owner] {
                if (!dialog->isVisible() || !dialog->isMinimized() || !owner
                    || owner->isMinimized())
                    return;
                dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
                dialog->show();
                dialog->raise();
                dialog->activateWindow();
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // The owner was activated, shown or restored; its deactivation and its own minimising are
    // no reason to show the dialog.
    bool ownerComesBack(QEvent *e) const
    {
        switch (e->type()) {
        case QEvent::WindowActivate:
        case QEvent::Show:
            return true;
        case QEvent::ActivationChange:
            return m_owner->isActiveWindow();
        case QEvent::WindowStateChange:
            return (static_cast<QWindowStateChangeEvent *>(e)->oldState() & Qt::WindowMinimized)
                   && !m_owner->isMinimized();
        default:
            return false;
        }
    }

    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_owner;
};

} // namespace

QWidget *KeepModalWithOwner(QWidget *dialog)
{
    if (!dialog || !dialog->isWindow())
        return nullptr;
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window()
                                            : FindParentFormCandidate(dialog);
    if (!owner || owner == dialog)
        return nullptr;
    // The window type that window managers keep with their owner and offer no minimise for.
    if (dialog->windowType() != Qt::Dialog)
        dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    dialog->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    dialog->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    dialog->winId(); // the native window must exist to carry a transient parent
    owner->winId();
    if (QWindow *window = dialog->windowHandle())
        window->setTransientParent(owner->windowHandle());
    for (QObject *child : dialog->children())
        if (auto *watch = dynamic_cast<OwnerWatch *>(child))
            delete watch;
    new OwnerWatch(dialog, owner);
    return owner;
}

} // namespace widgets
