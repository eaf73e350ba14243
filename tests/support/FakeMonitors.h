#pragma once

#include "platform/desktop/MonitorSource.h"

#include <vector>

namespace testsupport {

// Test double of the desktop's monitors: installs itself as the monitor source for its
// lifetime, so placement logic can be checked on desktops a headless session cannot show.
class FakeMonitors final : public platform::MonitorSource
{
public:
    explicit FakeMonitors(std::vector<platform::Monitor> monitors)
        : m_monitors(std::move(monitors))
    {
        platform::setMonitorSource(this);
    }
    ~FakeMonitors() override { platform::setMonitorSource(nullptr); }
    FakeMonitors(const FakeMonitors &) = delete;
    FakeMonitors &operator=(const FakeMonitors &) = delete;

    std::vector<platform::Monitor> monitors() const override { return m_monitors; }

    // Monitor 0: 1920 x 1080 at the origin, a 40-pixel task bar at the bottom.
    // Monitor 1: 1680 x 1050 to its right, a 60-pixel task bar on its left edge.
    static std::vector<platform::Monitor> twoSideBySide()
    {
        return {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                {QRect(1920, 0, 1680, 1050), QRect(1980, 0, 1620, 1050)}};
    }
    // One 1920 x 1080 monitor with a 40-pixel task bar at the bottom.
    static std::vector<platform::Monitor> single()
    {
        return {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
    }

private:
    std::vector<platform::Monitor> m_monitors;
};

} // namespace testsupport
