/*
 * Runs the life of a finder popup, from its placement on show to the key it hands back. The newest
 * finder is kept in a process-wide pointer and filters the events of the whole application, so
 * that it can close itself on a press outside or when the program loses focus. Closing with
 * anything but OK leaves 27 in Key, which the caller fetches with TakeKey.
 */
#include "controls/dbgrid/GridFinder.h"

#include "core/TextUtils.h"
#include "platform/ClassRegistry.h"
#include "platform/desktop/PostedMessage.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSizeGrip>

namespace widgets {

namespace {

QPointer<TFCustomGridFinder> g_finder;

// Presses on scroll bars and size grips do not close the finder (they stand for the scroll
// bars and size boxes of other windows).
bool onScrollOrSize(QObject *object)
{
    for (QObject *o = object; o; o = o->parent())
        if (qobject_cast<QScrollBar *>(o) || qobject_cast<QSizeGrip *>(o))
            return true;
    return false;
}

} // namespace

TFCustomGridFinder::TFCustomGridFinder(QWidget *parent)
    : QDialog(parent)
{
    WorkArea = GetDesktopWorkArea();
    Key = 0;
    setWindowTitle(QStringLiteral("Suchen, Selektieren:"));
    g_finder = this;
    qApp->installEventFilter(this);
}

TFCustomGridFinder::~TFCustomGridFinder()
{
    qApp->removeEventFilter(this);
    if (g_finder == this)
        g_finder = nullptr;
}

TFCustomGridFinder *TFCustomGridFinder::OpenFinder()
{
    return g_finder;
}

int TFCustomGridFinder::TakeKey()
{
    const int key = Key;
    Key = 0;
    return key;
}

void TFCustomGridFinder::done(int result)
{
    // close() on a visible dialog arrives here through reject, so a press outside also yields 27.
    if (result != mrOk)
        Key = 27;
    QDialog::done(result);
}

void TFCustomGridFinder::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFCustomGridFinder::FormShow()
{
    move(ShowLeft, ShowTop);
    PlaceForm(this, false);
    // LinesText has to be set before the dialog is shown; later changes reach Lines only at the
    // next show.
    Lines = core::TextToLines(LinesText);
    raise();
    activateWindow();
}

void TFCustomGridFinder::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    // FormKeyDown gets the key by reference and sets it to 0 to consume it; other keys keep
    // QDialog's handling, such as Escape.
    if (key == 0) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFCustomGridFinder::eventFilter(QObject *watched, QEvent *event)
{
    if (g_finder != this)
        return false;
    bool close = false;
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        const auto button = static_cast<QMouseEvent *>(event)->button();
        close = (button == Qt::LeftButton || button == Qt::RightButton) && w->window() != this
                && !onScrollOrSize(watched);
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        // another program's window was clicked
        close = isVisible();
    }
    if (!close)
        return false;
    // Clearing the pointer makes the check at the top skip further events, so the close is queued
    // only once.
    g_finder = nullptr;
    // Queued because the filter is still inside the delivery of the event. The press itself is
    // swallowed and does not reach the clicked widget.
    QMetaObject::invokeMethod(
        this, [this] { this->close(); }, Qt::QueuedConnection);
    return event->type() == QEvent::MouseButtonPress;
}

void RegisterGridFinder()
{
    platform::ClassRegistry::registerClass<TFCustomGridFinder>("TFCustomGridFinder");
}

} // namespace widgets
