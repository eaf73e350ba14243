/*
 * Darkens the main form with a half-transparent top-level window that fades in and out through its
 * opacity. There are two routes to such a layer: BeginDimming and EndDimming share one global
 * layer and a nesting count, while ShowModalDimmed builds a layer of its own for a single dialog
 * run. Both routes first ask DimmingUnavailable, which follows an override if one is set and
 * otherwise looks at the session and the compositor. The fades block the calling thread, so no
 * events are handled until they finish.
 */
#include "ui/Dimming.h"

#include "ui/SystemColors.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace widgets {

namespace {

std::optional<bool> g_availabilityOverride;
int g_dimCount = 0;
std::unique_ptr<TDimmedForm> g_dimForm;

// A variable that exists but is empty counts as not set.
bool remoteSession()
{
    for (const char *name : {"SSH_CONNECTION", "SSH_CLIENT", "XRDP_SESSION"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

#if QT_CONFIG(xcb)
// On X11 a compositor owns the selection _NET_WM_CM_S<screen>. libxcb is the library the
// platform plugin already loaded; its four calls are looked up at run time.
bool x11CompositorRunning()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    // RTLD_NOLOAD yields a handle only when the library is already in the process. It still raises
    // the reference count, which the dlclose below gives back.
    void *lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        return false;
    // These structs mirror the memory layout of libxcb's own types, as no xcb header is included;
    // a changed field size or order would misread the replies.
    struct Cookie
    {
        unsigned int sequence;
    };
    struct AtomReply
    {
        quint8 responseType, pad0;
        quint16 sequence;
        quint32 length;
        quint32 atom;
    };
    struct OwnerReply
    {
        quint8 responseType, pad0;
        quint16 sequence;
        quint32 length;
        quint32 owner;
    };
    using InternAtom = Cookie (*)(void *, quint8, quint16, const char *);
    using InternAtomReply = AtomReply *(*)(void *, Cookie, void **);
    using GetOwner = Cookie (*)(void *, quint32);
    using GetOwnerReply = OwnerReply *(*)(void *, Cookie, void **);
    auto internAtom = reinterpret_cast<InternAtom>(dlsym(lib, "xcb_intern_atom"));
    auto internAtomReply = reinterpret_cast<InternAtomReply>(dlsym(lib, "xcb_intern_atom_reply"));
    auto getOwner = reinterpret_cast<GetOwner>(dlsym(lib, "xcb_get_selection_owner"));
    auto getOwnerReply
        = reinterpret_cast<GetOwnerReply>(dlsym(lib, "xcb_get_selection_owner_reply"));
    bool running = false;
    if (internAtom && internAtomReply && getOwner && getOwnerReply) {
        const QByteArray name = "_NET_WM_CM_S0";
        void *conn = x11->connection();
        AtomReply *atom = internAtomReply(
            conn, internAtom(conn, 0, quint16(name.size()), name.constData()), nullptr);
        // libxcb allocates both replies with malloc and leaves them to the caller; free accepts a
        // null owner reply.
        if (atom) {
            OwnerReply *owner = getOwnerReply(conn, getOwner(conn, atom->atom), nullptr);
            running = owner && owner->owner != 0;
            std::free(owner);
            std::free(atom);
        }
    }
    dlclose(lib);
    return running;
}
#endif

bool compositorAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
#if QT_CONFIG(xcb)
    if (platform == QLatin1String("xcb"))
        return x11CompositorRunning();
#endif
    return false;
}

} // namespace

TDimmedForm::TDimmedForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DimmedForm"));
    // Keeps the keyboard focus where it is when the layer appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, clBtnFace());
    setPalette(pal);
    resize(593, 277);
    HP = new QFrame(this);
    HP->setObjectName(QStringLiteral("HP"));
    HP->setFrameShape(QFrame::NoFrame);
    HP->setAutoFillBackground(true);
    QPalette hp = HP->palette();
    hp.setColor(QPalette::Window, Qt::black);
    HP->setPalette(hp);
    SetAlpha(128);
}

void TDimmedForm::SetAlpha(int alpha)
{
    m_alpha = alpha;
    setWindowOpacity(alpha / 255.0);
}

void TDimmedForm::FadeIn(int colorKind)
{
    QPalette hp = HP->palette();
    hp.setColor(QPalette::Window, colorKind == dimRed ? QColor(Qt::red) : QColor(Qt::black));
    HP->setPalette(hp);
    // For dimFace the coloured frame is hidden, so the button-face colour of the layer itself
    // shows.
    HP->setVisible(colorKind != dimFace);
    // The frame geometry takes in the title bar and borders, so these are covered too. Without an
    // owner the layer keeps its size.
    if (QWidget *owner = parentWidget())
        setGeometry(owner->frameGeometry());
    HP->setGeometry(rect());
    SetAlpha(0);
    show();
    for (int i = 1; i <= 13; ++i) {
        BusyWaitMicroseconds(5000);
        SetAlpha(i * 10);
    }
}

void TDimmedForm::FadeOut()
{
    // The applied values run 118, 108 and so on down to 8; the thirteenth step reaches -2, which
    // is skipped, and hide ends the fade.
    int alpha = 128;
    while (alpha > 0) {
        BusyWaitMicroseconds(5000);
        alpha -= 10;
        if (alpha >= 0)
            SetAlpha(alpha);
    }
    hide();
}

bool DimmingUnavailable()
{
    if (g_availabilityOverride)
        return !*g_availabilityOverride;
    return remoteSession() || !compositorAvailable();
}

void OverrideDimmingAvailability(std::optional<bool> available)
{
    g_availabilityOverride = available;
}

QWidget *ApplicationMainForm()
{
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

void BeginDimming(int colorKind)
{
    if (DimmingUnavailable())
        return;
    // The count rises even when there is no main form yet, so a nested call can still create the
    // layer later.
    ++g_dimCount;
    QWidget *main = ApplicationMainForm();
    if (!g_dimForm && main) {
        g_dimForm = std::make_unique<TDimmedForm>(main);
        // The layer goes with its main form should that be destroyed first.
        QObject::connect(g_dimForm.get(), &QObject::destroyed, [] { (void)g_dimForm.release(); });
        g_dimForm->FadeIn(colorKind);
    }
}

void EndDimming()
{
    if (DimmingUnavailable())
        return;
    // A surplus call leaves the count at 0 instead of making it negative.
    if (g_dimCount > 0)
        --g_dimCount;
    if (g_dimCount == 0 && g_dimForm && ApplicationMainForm()) {
        g_dimForm->FadeOut();
        // reset empties the pointer before it deletes the layer, so the destroyed handler then
        // finds nothing to release.
        g_dimForm.reset();
    }
}

int DimmingDepth()
{
    return g_dimCount;
}

TDimmedForm *CurrentDimForm()
{
    return g_dimForm.get();
}

int ShowModalDimmed(QDialog *form, int colorKind)
{
    QWidget *main = ApplicationMainForm();
    if (g_dimCount != 0 || DimmingUnavailable() || !main || !main->isVisible())
        return form->exec();
    QPointer<TDimmedForm> dim = new TDimmedForm(main);
    // Ends the layer when the function is left, by a return or an exception. The QPointer turns
    // null if the main form has already deleted its child layer, which prevents a second delete.
    struct Release
    {
        QPointer<TDimmedForm> &dim;
        ~Release()
        {
            if (dim) {
                dim->FadeOut();
                delete dim.data();
            }
        }
    } release{dim};
    dim->FadeIn(colorKind);
    return form->exec();
}

void BusyWaitMicroseconds(long long count)
{
    // The steady clock is unaffected by changes to the system time, so the wait cannot stretch or
    // shrink with them.
    const auto target = std::chrono::steady_clock::now() + std::chrono::microseconds(count);
    while (std::chrono::steady_clock::now() < target) {
    }
}

} // namespace widgets
