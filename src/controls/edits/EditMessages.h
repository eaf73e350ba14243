#pragma once

#include "platform/desktop/PostedMessage.h"

namespace widgets {

// Messages of the edit family, posted or sent to an edit (or its form) as platform messages.
// WParam 1: show the error bubble (LParam, when not 0, the error code); 0: hide and free it.
inline constexpr int WM_EDITERROR = platform::WM_USER + 604;
// WParam 1: open the edit's popup; 0: close it.
inline constexpr int WM_EDITPOPUP = platform::WM_USER + 605;
// Sent to the edit's form and then to its parent with WParam = the edit; a non-zero answer
// cancels a validation error.
inline constexpr int WM_EDITERRORQUERY = platform::WM_USER + 606;
// Sets a clip popup's alignment to the low byte of WParam.
inline constexpr int WM_POPUPALIGNMENT = 0x660;

} // namespace widgets
