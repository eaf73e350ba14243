#pragma once

class QWidget;

namespace platform {

// Window flags and attributes of every popup: a frameless tool window above the forms that is
// shown without activation and never takes the focus; mouse input still reaches it unless
// transparentForInput.
void SetPopupWindowFlags(QWidget *window, bool transparentForInput = false);

} // namespace platform
