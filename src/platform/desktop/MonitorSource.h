#pragma once

#include <QRect>

#include <vector>

namespace platform {

// One monitor of the desktop: its rectangle and its work area (the part not covered by task
// bars), both in desktop coordinates.
struct Monitor
{
    QRect bounds;
    QRect workArea;
};

// Where the program learns which monitors the desktop has. The screens of the window system
// by default; tests install a source with several monitors and task bars, which a headless
// session cannot show.
class MonitorSource
{
public:
    virtual ~MonitorSource() = default;

    // The monitors in the desktop's order; the primary monitor comes first.
    virtual std::vector<Monitor> monitors() const = 0;
    // The work area of the primary monitor; empty when there is no monitor.
    virtual QRect desktopWorkArea() const;
};

// The source in use: the installed one, else the window system's screens.
const MonitorSource &monitorSource();
// Installs a source (not owned); nullptr goes back to the window system's screens.
void setMonitorSource(const MonitorSource *source);

} // namespace platform
