#pragma once

#include <QImage>
#include <QPoint>

namespace platform {

// A picture of the whole desktop across all monitors. `image` may have a device pixel ratio
// above 1; its size divided by that ratio is the desktop's size, `origin` the desktop's top
// left (negative when a monitor lies left of or above the primary one).
struct DesktopSnapshot
{
    QImage image;
    QPoint origin;
};

// Where the program takes pictures of the desktop: the window system's screens by default,
// each grabbed in turn. Only X11 lets a program read the screen; on Wayland and the offscreen
// platform the source says so, so that capture commands can be disabled. Tests install a
// source with a made-up desktop.
class SnapshotSource
{
public:
    virtual ~SnapshotSource() = default;
    // Whether snapshot() can give a picture at all.
    virtual bool available() const = 0;
    // The desktop now; a null image when no picture can be taken.
    virtual DesktopSnapshot snapshot() const = 0;
};

const SnapshotSource &snapshotSource();
// Installs a source (not owned); nullptr goes back to the window system's screens.
void setSnapshotSource(const SnapshotSource *source);

} // namespace platform
