#include "platform/desktop/PopupWindowFlags.h"

#include <QWidget>

namespace platform {

void SetPopupWindowFlags(QWidget *window, bool transparentForInput)
{
    // the tool-tip type: the window manager neither decorates nor activates it
    Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (transparentForInput)
        flags |= Qt::WindowTransparentForInput;
    window->setWindowFlags(flags);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus, true);
    window->setFocusPolicy(Qt::NoFocus);
}

} // namespace platform
