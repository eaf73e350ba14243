/*
 * Takes one picture of the whole desktop by grabbing each screen and painting it at its place in a
 * common image. Callers reach it through a replaceable source, with the screen grabber as the
 * default.
 */
#include "platform/desktop/DesktopSnapshot.h"
#include "platform/Logging.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <atomic>

namespace platform {

namespace {

class ScreenSnapshotSource final : public SnapshotSource
{
public:
    bool available() const override
    {
        // No desktop portal: reading other programs' pixels is an X11 privilege.
        return QGuiApplication::instance()
               && QGuiApplication::platformName() == QLatin1String("xcb")
               && !QGuiApplication::screens().isEmpty();
    }

    DesktopSnapshot snapshot() const override
    {
        if (!available())
            return {};
        QRect desktop;
        for (const QScreen *screen : QGuiApplication::screens())
            desktop = desktop.united(screen->geometry());
        // One ratio, the primary screen's, serves the whole image; a grab of another density is
        // scaled to fit its target rectangle.
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        QImage image(desktop.size() * ratio, QImage::Format_RGB32);
        // Gaps between screens of unequal size, and screens that gave no picture, stay black.
        image.fill(Qt::black);
        QPainter painter(&image);
        for (QScreen *screen : QGuiApplication::screens()) {
            const QPixmap grabbed = screen->grabWindow(0);
            if (grabbed.isNull()) {
                qCWarning(lcPlatform)
                    << "desktop snapshot: screen" << screen->name() << "gave no picture";
                continue;
            }
            // Moves the desktop's corner to 0,0: with a left screen at x = -1920, the screen at x
            // = 0 is painted at 1920, or at pixel 3840 for a ratio of 2.
            const QRect logical = screen->geometry().translated(-desktop.topLeft());
            painter.drawPixmap(QRectF(logical.topLeft() * ratio, logical.size() * ratio),
                               grabbed,
                               QRectF(grabbed.rect()));
        }
        painter.end();
        // Set after painting, because the target rectangles are already in device pixels and would
        // otherwise be scaled twice.
        image.setDevicePixelRatio(ratio);
        return {image, desktop.topLeft()};
    }
};

const ScreenSnapshotSource screenSource;
std::atomic<const SnapshotSource *> installed{nullptr};

} // namespace

const SnapshotSource &snapshotSource()
{
    const SnapshotSource *source = installed.load();
    return source ? *source : screenSource;
}

// Null brings back the screen grabber. Only the pointer is stored, so the source must outlive its
// use.
void setSnapshotSource(const SnapshotSource *source)
{
    installed.store(source);
}

} // namespace platform
