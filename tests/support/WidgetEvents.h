#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

// Input as the window system would deliver it: keys to the focused widget (so unhandled keys
// travel up to the form), mouse events to a widget at a point in its own coordinates.
inline void pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
}

inline void releaseKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &release);
}

inline void keyClick(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    pressKey(key, mods, text);
    releaseKey(key, mods);
}

inline void
mouseEvent(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type,
                  QPointF(pos),
                  QPointF(w->mapToGlobal(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button,
                  buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void mouseClick(QWidget *w, QPoint pos)
{
    mouseEvent(w, QEvent::MouseButtonPress, pos);
    mouseEvent(w, QEvent::MouseButtonRelease, pos);
}

// Shows a top-level widget and makes it the active window, so focus and keys work offscreen.
inline bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    return QApplication::activeWindow() == w;
}

// Processes events until the condition holds or `ms` have passed. Deferred deletes run too,
// so windows closed with WA_DeleteOnClose are gone when the condition asks.
template<typename F>
bool waitFor(F condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return condition();
}

} // namespace testsupport
