#include "platform/paint/PaintPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace platform {

void processPaintEvents()
{
    if (!QCoreApplication::instance())
        return;
    // Widgets ask for a repaint by posting an update request to their window; sending only
    // those leaves input and posted messages queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void processAllEventsFor(int milliseconds)
{
    if (!QCoreApplication::instance())
        return;
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    } while (timer.elapsed() < milliseconds);
}

} // namespace platform
