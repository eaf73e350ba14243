#include "ui/BusyCursor.h"

#include <QGuiApplication>

namespace widgets {

namespace {

// The id the screen cursor shows; crDefault while no override of ours is installed.
int g_screenCursor = crDefault;

} // namespace

QCursor CursorForId(int id)
{
    // The desktop's cursor theme animates its wait cursors; the general busy cursor keeps the
    // arrow, since the program goes on taking clicks while it works.
    switch (id) {
    case crCursorAjax01:
    case crCursorAjax02:
    case crCursorAjax04:
        return QCursor(Qt::WaitCursor);
    case crCursorAjax03:
        return QCursor(Qt::BusyCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void SetScreenCursor(int id)
{
    if (id == crDefault) {
        if (g_screenCursor != crDefault)
            QGuiApplication::restoreOverrideCursor();
        g_screenCursor = crDefault;
        return;
    }
    if (g_screenCursor == crDefault)
        QGuiApplication::setOverrideCursor(CursorForId(id));
    else
        QGuiApplication::changeOverrideCursor(CursorForId(id));
    g_screenCursor = id;
}

int ScreenCursor()
{
    return g_screenCursor;
}

void SetCursorAjax01()
{
    SetScreenCursor(crCursorAjax01);
}

void BusyCursorOn()
{
    SetScreenCursor(crCursorAjax03);
}

void SetCursorAjax04()
{
    SetScreenCursor(crCursorAjax04);
}

void BusyCursorOff()
{
    SetScreenCursor(crDefault);
}

} // namespace widgets
