#include "platform/desktop/MonitorSource.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace platform {

namespace {

// The monitors as the window system's screens report them.
class ScreenMonitorSource final : public MonitorSource
{
public:
    std::vector<Monitor> monitors() const override
    {
        std::vector<Monitor> result;
        if (!QGuiApplication::instance())
            return result;
        // Qt lists the primary screen first, as the suite expects of monitor 0.
        for (const QScreen *screen : QGuiApplication::screens())
            result.push_back({screen->geometry(), screen->availableGeometry()});
        return result;
    }
};

const ScreenMonitorSource screenSource;
std::atomic<const MonitorSource *> installed{nullptr};

} // namespace

QRect MonitorSource::desktopWorkArea() const
{
    const std::vector<Monitor> all = monitors();
    return all.empty() ? QRect() : all.front().workArea;
}

const MonitorSource &monitorSource()
{
    const MonitorSource *source = installed.load();
    return source ? *source : screenSource;
}

void setMonitorSource(const MonitorSource *source)
{
    installed.store(source);
}

} // namespace platform
