/*
 * Finds the monitor a form belongs to and moves the form into that monitor's work area. PlaceForm
 * drives the main path: ChooseMonitor picks an index, then PlaceFormOnMonitor either centres the
 * form or hands it to MoveControlIntoWorkArea to be shifted and clamped. An index counts through
 * the list monitors() returns, and -1 stands for none. ChooseMonitor reads the shared preferred
 * monitor and main form, while a form's pending centring is kept on the form as a property.
 * FixModalWndParent works apart from placement and ties a form's native window to its owner's.
 */
#include "ui/Monitors.h"

#include "core/FormPlacement.h"
#include "ui/ModalOwner.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace widgets {

namespace {

constexpr const char *positionProperty = "Position";
constexpr int highestMonitorIndex = 255;

// Stored as given, even when no such monitor exists; isValidPreferred checks it against the
// current monitors when ChooseMonitor uses it.
int preferredMonitor = -1;
// A guarded pointer: it turns null when the form is destroyed, and MainForm then falls back to the
// first QMainWindow.
QPointer<QWidget> mainForm;

std::vector<platform::Monitor> monitors()
{
    return platform::monitorSource().monitors();
}

// The first column past the rectangle, one more than QRect::right(): x 1920 and width 1920 give
// 3840, where right() gives 3839.
int rightOf(const QRect &r)
{
    return r.x() + r.width();
}

int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}

// The squared distance from p to the rectangle, 0 inside it.
long long distanceToRect(const QRect &r, const QPoint &p)
{
    // The column rightOf returns is already outside, hence the + 1: for columns 0 to 1919, x =
    // 1920 is 1 away, just as x = -1 is on the other side. Without it a point right beside the
    // rectangle would count as inside.
    const long long dx = p.x() < r.x()         ? r.x() - p.x()
                         : p.x() >= rightOf(r) ? p.x() - rightOf(r) + 1
                                               : 0;
    const long long dy = p.y() < r.y()          ? r.y() - p.y()
                         : p.y() >= bottomOf(r) ? p.y() - bottomOf(r) + 1
                                                : 0;
    return dx * dx + dy * dy;
}

// The monitor a form belongs to when none holds most of it: the largest overlap, else the
// one nearest to its centre.
int ownMonitor(const QWidget *form)
{
    const QRect bounds = FormBounds(form);
    const std::vector<platform::Monitor> all = monitors();
    int best = -1;
    long long bestArea = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Rectangles that do not meet intersect to a null QRect of width and height 0, so best
        // stays -1 for a form off every monitor and the nearest one is taken instead.
        const QRect overlap = all[i].bounds.intersected(bounds);
        const long long area = static_cast<long long>(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best >= 0 ? best : MonitorAtPoint(bounds.center());
}

bool isValidPreferred(int index)
{
    return index >= 0 && index < MonitorCount() && index <= highestMonitorIndex;
}

// A form a new dialog may sit on: sizeable or dialog border, visible, not minimised.
bool qualifiesAsParent(const QWidget *candidate, const QWidget *form)
{
    if (candidate == form || !candidate->isWindow() || !candidate->isVisible()
        || candidate->isMinimized() || !FormHasBorder(candidate))
        return false;
    const Qt::WindowType type = candidate->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

bool FormHasBorder(const QWidget *form)
{
    return form && !form->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void SetFormPosition(QWidget *form, FormPosition position)
{
    if (form)
        form->setProperty(positionProperty, static_cast<int>(position));
}

FormPosition GetFormPosition(const QWidget *form)
{
    // A form without the property reads as 0, the value of Designed. A number that matches neither
    // centred position ends as Designed too.
    const int stored = form ? form->property(positionProperty).toInt() : 0;
    for (FormPosition position : {FormPosition::ScreenCenter, FormPosition::OwnerCenter})
        if (stored == static_cast<int>(position))
            return position;
    return FormPosition::Designed;
}

void SetMainForm(QWidget *form)
{
    mainForm = form;
}

QWidget *MainForm()
{
    if (mainForm)
        return mainForm;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
    return nullptr;
}

int SetPreferredMonitor(int index)
{
    preferredMonitor = index;
    return index;
}

int GetPreferredMonitor()
{
    return preferredMonitor;
}

int MonitorCount()
{
    return static_cast<int>(monitors().size());
}

QRect MonitorRect(int index)
{
    const std::vector<platform::Monitor> all = monitors();
    if (index < 0 || index >= static_cast<int>(all.size()))
        return {};
    return all[static_cast<std::size_t>(index)].bounds;
}

QRect FormBounds(const QWidget *form)
{
    return form ? QRect(form->pos(), form->size()) : QRect();
}

bool RectMostlyInside(const QRect &monitorRect, const QRect &r)
{
    const QRect overlap = monitorRect.intersected(r);
    if (overlap.isEmpty())
        return false;
    // With r 100 wide, 50 shared columns are not enough and 51 are. A form split evenly between
    // two monitors therefore lies mostly inside neither, and callers need a fallback for that.
    return overlap.width() > r.width() / 2 && overlap.height() > r.height() / 2;
}

int MonitorOfRect(const QRect &r)
{
    const std::vector<platform::Monitor> all = monitors();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (RectMostlyInside(all[i].bounds, r))
            return static_cast<int>(i);
    return -1;
}

namespace {

#if QT_CONFIG(xcb)
// Another program's window in root coordinates, asked from the X server: Qt gives a foreign
// window no geometry. libxcb is already loaded by the platform plugin; its calls are looked
// up at run time.
std::optional<QRect> x11WindowRect(WId window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    // RTLD_NOLOAD yields a handle only if the library is already in the process. The handle still
    // counts as a reference, which the dlclose at the end gives back.
    void *lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        return std::nullopt;
    // These structs are exchanged with libxcb directly, so field order and widths must match its
    // own cookie and reply structs; a changed field would shift the ones after it.
    struct Cookie
    {
        unsigned int sequence;
    };
    struct GeometryReply
    {
        quint8 responseType, depth;
        quint16 sequence;
        quint32 length;
        quint32 root;
        qint16 x, y;
        quint16 width, height, borderWidth;
        quint8 pad[2];
    };
    struct TranslateReply
    {
        quint8 responseType, sameScreen;
        quint16 sequence;
        quint32 length;
        quint32 child;
        qint16 x, y;
    };
    using GetGeometry = Cookie (*)(void *, quint32);
    using GetGeometryReply = GeometryReply *(*)(void *, Cookie, void **);
    using Translate = Cookie (*)(void *, quint32, quint32, qint16, qint16);
    using TranslateReplyFn = TranslateReply *(*)(void *, Cookie, void **);
    auto getGeometry = reinterpret_cast<GetGeometry>(dlsym(lib, "xcb_get_geometry"));
    auto getGeometryReply
        = reinterpret_cast<GetGeometryReply>(dlsym(lib, "xcb_get_geometry_reply"));
    auto translate = reinterpret_cast<Translate>(dlsym(lib, "xcb_translate_coordinates"));
    auto translateReply
        = reinterpret_cast<TranslateReplyFn>(dlsym(lib, "xcb_translate_coordinates_reply"));
    std::optional<QRect> rect;
    if (getGeometry && getGeometryReply && translate && translateReply) {
        void *conn = x11->connection();
        const auto id = static_cast<quint32>(window);
        // A window that no longer exists gives no reply (the error is dropped with it).
        void *error = nullptr;
        GeometryReply *geometry = getGeometryReply(conn, getGeometry(conn, id), &error);
        std::free(error);
        if (geometry) {
            error = nullptr;
            // The geometry's own x and y are relative to the parent window, often a window
            // manager's frame. Translating the window's point (0, 0) to the root gives its place
            // on the screen; width and height come from the first reply.
            TranslateReply *origin
                = translateReply(conn, translate(conn, id, geometry->root, 0, 0), &error);
            std::free(error);
            if (origin)
                rect = QRect(origin->x, origin->y, geometry->width, geometry->height);
            // libxcb leaves freeing a reply to its caller; free accepts the null origin of a
            // failed translation.
            std::free(origin);
            std::free(geometry);
        }
    }
    dlclose(lib);
    return rect;
}
#endif

} // namespace

int MonitorOfWindow(WId window)
{
    if (window == 0)
        return -1;
#if QT_CONFIG(xcb)
    // A build with xcb support may still run on another platform plugin, so the one in use is
    // checked at run time.
    if (QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) {
        const std::optional<QRect> rect = x11WindowRect(window);
        return rect ? MonitorOfRect(*rect) : -1;
    }
#endif
    return -1;
}

int MonitorIndexOfForm(const QWidget *form)
{
    if (!form)
        return 0;
    const int index = MonitorOfRect(FormBounds(form));
    return index >= 0 ? index : 0;
}

int MonitorRelativePos(const QWidget *form, int value, bool horizontal)
{
    if (!form)
        return value;
    const QRect bounds = FormBounds(form);
    // Monitor 0 is left out of the search below, so positions on it stay in desktop coordinates.
    // With monitor 1's work area starting at x = 1920, a form's left edge at 2000 gives 80.
    const std::vector<platform::Monitor> all = monitors();
    // Relative to the work area's edge: restoring moves the value into that work area by
    // adding this very edge, so a dock or task bar on the left does not push the form further
    // on every save and restore.
    for (std::size_t i = 1; i < all.size(); ++i)
        if (RectMostlyInside(all[i].bounds, bounds)) {
            const QRect edge = all[i].workArea.isValid() ? all[i].workArea : all[i].bounds;
            return value - (horizontal ? edge.x() : edge.y());
        }
    return value;
}

int MonitorAtPoint(const QPoint &p)
{
    const std::vector<platform::Monitor> all = monitors();
    int best = -1;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const long long distance = distanceToRect(all[i].bounds, p);
        // Strictly less, so the lower index wins when two monitors are equally far away.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool MonitorInfoAtPoint(const QPoint &p, platform::Monitor &info)
{
    const int index = MonitorAtPoint(p);
    if (index < 0) {
        info = {};
        return false;
    }
    info = monitors()[static_cast<std::size_t>(index)];
    return true;
}

QRect ControlMonitorWorkArea(const QWidget *control)
{
    platform::Monitor info;
    if (!control || !MonitorInfoAtPoint(control->pos() + QPoint(1, 1), info))
        return {};
    return info.workArea;
}

QRect GetDesktopWorkArea()
{
    return platform::monitorSource().desktopWorkArea();
}

void CenterFormOnDesktop(QWidget *form)
{
    if (!form)
        return;
    const QRect work = GetDesktopWorkArea();
    form->move(rightOf(work) / 2 - form->width() / 2, bottomOf(work) / 2 - form->height() / 2);
}

int DpiFontSize(int size, double pixelsPerInch)
{
    if (pixelsPerInch <= 0)
        return size;
    // Size 12 at 72 dots per inch gives 12 / 0.75 = 16. At 144 it gives 12 / 1.5 = 8, and the max
    // below keeps 12.
    const int scaled = static_cast<int>(std::floor(size / (pixelsPerInch / 96.0)));
    return std::max(size, scaled);
}

int DpiFontSize(int size)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? DpiFontSize(size, screen->logicalDotsPerInch()) : size;
}

int ChooseMonitor()
{
    if (preferredMonitor != -1 && isValidPreferred(preferredMonitor))
        return preferredMonitor;
    const QWidget *active = QApplication::activeWindow();
    const QWidget *reference = active ? active : MainForm();
    if (reference) {
        const int index = MonitorOfRect(FormBounds(reference));
        if (index >= 0)
            return index;
    }
    // Only an active form gets the overlap test of ownMonitor. When the main form was the
    // reference and no monitor holds most of it, the choice goes on to the mouse.
    if (active)
        return ownMonitor(active);
    // No form to follow: the monitor the user works on, never the whole virtual desktop.
    if (MonitorCount() == 0)
        return -1;
    const int underMouse = MonitorAtPoint(QCursor::pos());
    return underMouse >= 0 ? underMouse : 0;
}

void MoveControlIntoWorkArea(QWidget *control, const QRect &target)
{
    if (!control)
        return;
    int left = control->x();
    int top = control->y();
    const int width = control->width();
    const int height = control->height();

    // The control's current work area, or the origin when it does not start inside one.
    QRect current = ControlMonitorWorkArea(control);
    if (!current.contains(QPoint(left, top)))
        current = QRect(0, 0, 0, 0);
    const int currentLeft = current.x();
    const int currentTop = current.y();

    // The shift keeps the control's offset within its work area. From a work area starting at 0 to
    // a target from 1920 to 3840, a control at 1800 moves to 1800 - 0 + 1920 = 3720; if it is 400
    // wide, it then ends at 4120 and the clamp below pulls it back to 3440. A control that already
    // fits the target is not shifted.
    if (left + width > rightOf(target))
        left = left - currentLeft + target.x();
    if (left < target.x())
        left = left - currentLeft + target.x();
    if (top + height > bottomOf(target))
        top = top - currentTop + target.y();
    if (top < target.y())
        top = top - currentTop + target.y();

    platform::Monitor nearest;
    // The clamp goes by the monitor nearest to the shifted corner, which need not be the one
    // target belongs to.
    if (MonitorInfoAtPoint(QPoint(left + 1, top + 1), nearest) && nearest.workArea.width() > 0) {
        const QRect &work = nearest.workArea;
        // The far edge is handled before the near one, so the near one has the last word: for a
        // control 2000 wide in a work area from 0 to 1920, left becomes -80 and then 0.
        if (left + width > rightOf(work))
            left = rightOf(work) - width;
        if (left < work.x())
            left = work.x();
        if (top + height > bottomOf(work))
            top = bottomOf(work) - height;
        if (top < work.y())
            top = work.y();
    } else {
        const QRect desktop = GetDesktopWorkArea();
        left = desktop.x() + 100;
        top = desktop.y() + 100;
    }
    control->move(left, top);
}

void PlaceFormOnMonitor(QWidget *form, int monitor, bool center)
{
    if (!form)
        return;
    const std::vector<platform::Monitor> all = monitors();
    const QRect work = monitor >= 0 && monitor < static_cast<int>(all.size())
                           ? all[static_cast<std::size_t>(monitor)].workArea
                           : QRect();
    if (center) {
        form->move(work.x() + work.width() / 2 - form->width() / 2,
                   work.y() + work.height() / 2 - form->height() / 2);
        return;
    }
    // A visible form is moved in one step, without showing the way in between.
    const bool visible = form->isVisible();
    if (visible)
        form->setUpdatesEnabled(false);
    MoveControlIntoWorkArea(form, work);
    if (visible) {
        form->setUpdatesEnabled(true);
        form->update();
    }
}

bool CenterFormOnOwner(QWidget *form)
{
    const QWidget *owner = form && form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!owner || owner == form || !owner->isVisible())
        return false;
    // The form gets the owner's window frame, as the window manager will give it one.
    const QRect ownerFrame = owner->frameGeometry();
    // move() places the frame, so the size being centred must include it: an owner of 1000 x 700
    // in a frame of 1010 x 740 makes a 400 x 300 form count as 410 x 340.
    QRect target(QPoint(), form->size() + (ownerFrame.size() - owner->size()));
    target.moveCenter(ownerFrame.center());
    const int monitor = ownMonitor(owner);
    if (monitor >= 0) {
        const QRect work = monitors()[static_cast<std::size_t>(monitor)].workArea;
        target.moveLeft(std::max(work.x(), std::min(target.x(), rightOf(work) - target.width())));
        target.moveTop(std::max(work.y(), std::min(target.y(), bottomOf(work) - target.height())));
    }
    form->move(target.topLeft());
    return true;
}

// Centring is used up once it has been done. An OwnerCenter form is marked ScreenCenter before the
// attempt, so a failure runs on into the screen-centred branch; after either kind of centring it
// is Designed, and later calls only pull it into the work area.
void PlaceForm(QWidget *form, bool force)
{
    if (!form || (!force && !FormHasBorder(form)))
        return;
    if (GetFormPosition(form) == FormPosition::OwnerCenter) {
        // Centred on the owner once; without one, on the monitor as a screen-centred form.
        SetFormPosition(form, FormPosition::ScreenCenter);
        if (CenterFormOnOwner(form)) {
            SetFormPosition(form, FormPosition::Designed);
            return;
        }
    }
    int monitor = ChooseMonitor();
    if (monitor < 0)
        monitor = ownMonitor(form);
    // Leaving before the property is changed below keeps a ScreenCenter form due for centring at
    // the next call.
    if (monitor < 0)
        return;
    if (GetFormPosition(form) == FormPosition::ScreenCenter) {
        // Centred once; from now on the form stays where it was put.
        SetFormPosition(form, FormPosition::Designed);
        PlaceFormOnMonitor(form, monitor, true);
    } else {
        PlaceFormOnMonitor(form, monitor, false);
    }
}

void PlaceFormOfWindow(WId window)
{
    if (window == 0)
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // internalWinId only reads the id, whereas winId would create a native window for a widget
        // that has none.
        if (widget->internalWinId() == window) {
            PlaceFormOnMonitor(widget, ChooseMonitor(), false);
            return;
        }
    }
}

// qualifiesAsParent is applied at every stage, so a borderless, hidden or minimised modal dialog
// is passed over and the search goes on to the active window and then to the others. The form
// itself is excluded throughout.
QWidget *FindParentFormCandidate(const QWidget *form)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The modal dialog on top of the modal stack first, then any modal one.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && qualifiesAsParent(modal, form))
        return modal;
    for (QWidget *widget : windows)
        if (widget->isModal() && qualifiesAsParent(widget, form))
            return widget;
    QWidget *active = QApplication::activeWindow();
    if (active && qualifiesAsParent(active, form))
        return active;
    for (QWidget *widget : windows)
        if (qualifiesAsParent(widget, form))
            return widget;
    return nullptr;
}

void FixModalWndParent(QWidget *form)
{
    if (!form || !form->isWindow())
        return;
    const QWidget *main = MainForm();
    if (!main || !main->isVisible() || form == main)
        return;
    QWidget *owner = form->parentWidget();
    QWidget *parentForm = owner ? owner->window() : FindParentFormCandidate(form);
    if (!parentForm || parentForm == form)
        return;
    form->winId(); // the native window must exist to carry a transient parent
    // Without a native window the owner's windowHandle() is null, and the call below would clear
    // the transient parent instead of setting it.
    parentForm->winId();
    if (QWindow *window = form->windowHandle())
        window->setTransientParent(parentForm->windowHandle());
    // A dialog is also kept with its owner should the window manager minimise it.
    if (qobject_cast<QDialog *>(form))
        KeepModalWithOwner(form);
}

void BringFormToFront(QWidget *form)
{
    if (!form)
        return;
    form->show();
    form->raise();
    core::ForceForegroundWindow(form);
}

} // namespace widgets
