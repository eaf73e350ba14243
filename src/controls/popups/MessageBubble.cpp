#include "controls/popups/MessageBubble.h"

#include "controls/popups/MessageWindow.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace widgets {

namespace {

constexpr std::size_t MaxBubbleText = 200;
constexpr std::size_t RoomAfterChars = 50;
constexpr const char *RoomCode = "/ow{50}";
constexpr int BubbleHideDelayMs = 4000;
constexpr int BalloonShape = 2;

// The bubble is a child of the control it points at, so it goes with that control; the
// pointer clears itself then.
QPointer<TI_MessageWindow> g_bubble;
bool g_postRoutineAdded = false;

} // namespace

TI_MessageWindow *MessageBubble()
{
    return g_bubble.data();
}

void HideMessageBubble()
{
    if (QCoreApplication::closingDown() || g_bubble.isNull())
        return;
    TI_MessageWindow *bubble = g_bubble.data();
    g_bubble.clear();
    try {
        bubble->ClosePopup();
    } catch (...) {
        qCWarning(lcWidgets) << "Hiding the message bubble failed:"
                             << platform::currentExceptionText();
    }
    delete bubble;
}

void ShowMessageBubble(const std::string &text,
                       QWidget *control,
                       const QRect &rect,
                       const BubbleTextCallback &textCallback,
                       void *data,
                       int above)
{
    HideMessageBubble();
    if (!g_bubble.isNull() || control == nullptr)
        return; // the application is ending
    if (!g_postRoutineAdded) {
        // The program's end takes the bubble with it.
        qAddPostRoutine([] {
            if (!g_bubble.isNull())
                delete g_bubble.data();
        });
        g_postRoutineAdded = true;
    }
    auto *bubble = new TI_MessageWindow(nullptr);
    // A child of the control, yet still a window of its own: it dies with the control.
    bubble->setParent(control, bubble->windowFlags());
    g_bubble = bubble;

    std::string shown = text;
    if (shown.size() > MaxBubbleText)
        shown = shown.substr(0, MaxBubbleText) + "...";
    bubble->ClosePopup();
    bubble->SetAutoHide(true);
    bubble->SetHideDelay(BubbleHideDelayMs);
    bubble->SetAlignment(0);
    bubble->SetShape(BalloonShape);
    bubble->SetPlacement(above);
    if (textCallback) {
        platform::Canvas canvas;
        canvas.font().Assign(bubble->Font());
        textCallback(data, canvas, shown);
    }
    if (shown.size() > RoomAfterChars)
        shown += RoomCode;
    bubble->SetText(shown);

    const QPoint corner = control->mapToGlobal(QPoint(rect.left(), rect.bottom() + 1));
    int top = corner.y();
    if (above == 1)
        top += rect.top() - (rect.bottom() + 1) - bubble->height() + 4;
    bubble->SetPopupRect(corner.x(), top, bubble->width(), bubble->height());
    bubble->Popup();
}

} // namespace widgets
