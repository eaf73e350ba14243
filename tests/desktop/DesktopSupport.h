#pragma once

// What the desktop tests share: waiting with the event loop running, keys and activation
// through the X server, and a driver for the message box that comes up.

#include "ui/MessageBoxForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace desktopsupport {

inline bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

inline void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// A helper program's standard output, trimmed.
inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Keys and window activation through the X server, as a user or a pager would send them.
inline QString xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

inline bool activate(QWidget *w)
{
    w->raise();
    w->activateWindow();
    if (waitFor([w] { return w->isActiveWindow(); }, 2000))
        return true;
    xdotool(
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w->winId())});
    return waitFor([w] { return w->isActiveWindow(); });
}

// Runs Driver once a message box is up and active; the box is closed `closeAfterMs` later at
// the latest, so a failing test cannot hang.
inline void whenBoxIsActive(std::function<void(widgets::TFSB_BOX *)> driver,
                            int closeAfterMs = 5000)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, driver, closeAfterMs] {
        auto *box = qobject_cast<widgets::TFSB_BOX *>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<widgets::TFSB_BOX> guard(box);
        driver(box);
        QTimer::singleShot(closeAfterMs, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "box left open";
                guard->done(99);
            }
        });
    });
    poll->start();
}

} // namespace desktopsupport
