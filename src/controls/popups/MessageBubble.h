#pragma once

#include "platform/paint/Canvas.h"

#include <QRect>

#include <functional>
#include <string>

class QWidget;

namespace widgets {

class TI_MessageWindow;

// Lets a caller replace the bubble's text once the bubble's canvas exists (to measure it).
using BubbleTextCallback
    = std::function<void(void *data, platform::Canvas &canvas, std::string &text)>;

// The one process-wide message bubble: a balloon under (or, with above = 1, over) a rectangle
// given in control's client coordinates, hiding itself after 4 s. A new bubble replaces the
// shown one. Texts over 200 characters are cut with "..."; texts over 50 characters get 50
// pixels of room at their end. User-interface thread only.
void ShowMessageBubble(const std::string &text,
                       QWidget *control,
                       const QRect &rect,
                       const BubbleTextCallback &textCallback = {},
                       void *data = nullptr,
                       int above = 0);
// Hides and frees the bubble; nothing while the application ends or when there is none.
void HideMessageBubble();
// The bubble while it exists.
TI_MessageWindow *MessageBubble();

} // namespace widgets
