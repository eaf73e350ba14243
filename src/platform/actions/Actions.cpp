/*
 * Runs commands and keeps their enabled state current. A triggered action brings its state up to
 * date, then calls its own handler or offers itself the focused widget as target, and exceptions
 * from this end in a message box. Separately, input, focus and clipboard events arm one timer,
 * whose run walks the registered lists and updates their actions. Lists and actions point at each
 * other, so adding, removing and both destructors keep the two sides in step. The message counter
 * is shared with the timer's run, which does nothing while a message is open.
 */
#include "platform/actions/Actions.h"

#include "platform/Logging.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMessageBox>

#include <algorithm>

namespace platform {

namespace {
int s_showingException = 0;
}

// The log entry comes first, so the text is kept even when there is no QApplication and therefore
// no dialog.
void ShowExceptionMessage(const QString &text)
{
    qCWarning(lcPlatform).noquote() << "Unhandled exception:" << text;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The message's own loop runs no idle updates (as the platform's message box): a failing
    // update would otherwise raise again and stack message over message.
    ++s_showingException;
    // Lowers the counter on every way out, an exception from the dialog included; a counter left
    // above zero would stop the idle updates for good.
    struct Done
    {
        ~Done() { --s_showingException; }
    } done;
    QMessageBox box(QMessageBox::Critical,
                    QApplication::applicationDisplayName(),
                    text,
                    QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ExceptionMessage"));
    box.exec();
}

void ShowExceptionMessage(const std::exception &error)
{
    ShowExceptionMessage(exceptionText(error));
}

bool RunGuarded(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        ShowExceptionMessage(e);
    } catch (...) {
        ShowExceptionMessage(QStringLiteral("Unbekannter Fehler"));
    }
    return false;
}

// ---- TBasicAction ------------------------------------------------------------------------

TBasicAction::TBasicAction(QObject *owner)
    : QAction(owner)
{
    connect(this, &QAction::triggered, this, [this] { RunGuarded([this] { Execute(); }); });
}

TBasicAction::~TBasicAction()
{
    if (m_list)
        m_list->remove(this);
}

std::string TBasicAction::Caption() const
{
    return Cp1252::fromQString(text());
}

void TBasicAction::setCaption(const std::string &caption)
{
    setText(Cp1252::toQString(caption));
}

// Splits at the first bar only: "Paste|Insert|text" gives the tool tip "Paste" and the status text
// "Insert|text".
void TBasicAction::setHint(const std::string &hint)
{
    m_hint = hint;
    const auto bar = hint.find('|');
    const std::string shortHint = bar == std::string::npos ? hint : hint.substr(0, bar);
    const std::string longHint = bar == std::string::npos ? hint : hint.substr(bar + 1);
    setToolTip(Cp1252::toQString(shortHint));
    setStatusTip(Cp1252::toQString(longHint));
}

void TBasicAction::setActionList(TActionList *list)
{
    if (m_list == list)
        return;
    // Leaving the old list clears m_list, so a null argument ends here with the action in no list.
    if (m_list)
        m_list->remove(this);
    if (list)
        list->add(this);
}

bool TBasicAction::HandlesTarget(QObject *)
{
    return false;
}

void TBasicAction::UpdateTarget(QObject *) {}

void TBasicAction::ExecuteTarget(QObject *) {}

QObject *TBasicAction::FocusedTarget()
{
    return QApplication::focusWidget();
}

// The first match wins: OnUpdate hides the target, and a handling target hides the default below.
// False means that neither took the update, even if the enabled state was changed.
bool TBasicAction::UpdateWith(QObject *target)
{
    if (OnUpdate) {
        OnUpdate(*this);
        return true;
    }
    if (HandlesTarget(target)) {
        UpdateTarget(target);
        return true;
    }
    // Works both ways: an action with OnExecute is enabled again at each update that gets here, so
    // a setEnabled(false) made elsewhere does not last unless OnUpdate, a handling target or a
    // cleared DisableIfNoHandler bypasses this.
    if (DisableIfNoHandler)
        setEnabled(static_cast<bool>(OnExecute));
    return false;
}

bool TBasicAction::Update()
{
    return UpdateWith(FocusedTarget());
}

bool TBasicAction::ExecuteWith(QObject *target)
{
    // As the platform does: the state is brought up to date, a disabled action does nothing.
    UpdateWith(target);
    // Tested only after the update, which may just have switched the state.
    if (!isEnabled())
        return false;
    if (OnExecute) {
        OnExecute(*this);
        return true;
    }
    if (!HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}

bool TBasicAction::Execute()
{
    return ExecuteWith(FocusedTarget());
}

// ---- TActionList -------------------------------------------------------------------------

TActionList::TActionList(QObject *owner)
    : QObject(owner)
{
    TActionIdleUpdates::instance().registerList(this);
}

TActionList::~TActionList()
{
    // Actions can outlive their list, so after leaving the idle updates the list clears each back
    // pointer.
    TActionIdleUpdates::instance().unregisterList(this);
    for (const auto &action : m_actions)
        if (action)
            action->m_list = nullptr;
}

TBasicAction *TActionList::Actions(int index) const
{
    if (index < 0 || index >= ActionCount())
        return nullptr;
    return m_actions[static_cast<std::size_t>(index)];
}

void TActionList::add(TBasicAction *action)
{
    if (!action || action->m_list == this)
        return;
    if (action->m_list)
        action->m_list->remove(action);
    action->m_list = this;
    m_actions.emplace_back(action);
    // A freed action leaves the list at once, so the list never hands out a dangling one.
    connect(action, &QObject::destroyed, this, [this, action] {
        // QPointers are already null when destroyed is emitted, so the entry is found as a null
        // one rather than by its address.
        m_actions.erase(std::remove(m_actions.begin(), m_actions.end(), nullptr), m_actions.end());
        std::erase_if(m_actions, [action](const auto &a) { return a.data() == action; });
    });
}

void TActionList::remove(TBasicAction *action)
{
    if (!action)
        return;
    // Without this, an action added again later would carry a second connection to the same list.
    disconnect(action, &QObject::destroyed, this, nullptr);
    std::erase_if(m_actions, [action](const auto &a) { return a.data() == action || !a; });
    if (action->m_list == this)
        action->m_list = nullptr;
}

void TActionList::UpdateActions()
{
    // A copy: an update may add or free actions.
    const std::vector<QPointer<TBasicAction>> actions = m_actions;
    // Each pointer is tested again at its turn, because an earlier action's update may have
    // deleted a later action.
    for (const auto &action : actions)
        if (action)
            RunGuarded([&action] { action->Update(); });
}

// ---- idle updates ------------------------------------------------------------------------

namespace {
TActionIdleUpdates *s_idleUpdates = nullptr;
}

TActionIdleUpdates &TActionIdleUpdates::instance()
{
    if (!s_idleUpdates)
        s_idleUpdates = new TActionIdleUpdates; // lives as long as the application
    return *s_idleUpdates;
}

// Does not create the object: without a list there is nothing to update.
void TActionIdleUpdates::requestUpdate()
{
    if (s_idleUpdates)
        s_idleUpdates->schedule();
}

TActionIdleUpdates::TActionIdleUpdates()
{
    // A single shot of zero milliseconds fires once the waiting events are handled, which folds a
    // burst of them into one run.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TActionIdleUpdates::run);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        // The filter goes with the application; the object itself is never freed.
        connect(app, &QObject::destroyed, this, [this] { m_lists.clear(); });
    }
    // The paste commands follow what the clipboard holds, whoever put it there.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            connect(clipboard, &QClipboard::dataChanged, this, &TActionIdleUpdates::schedule);
}

void TActionIdleUpdates::schedule()
{
    // A running timer is left alone, so ten key events before it fires still give one update.
    if (!m_lists.empty() && !m_timer.isActive())
        m_timer.start();
}

void TActionIdleUpdates::registerList(TActionList *list)
{
    m_lists.emplace_back(list);
    // Started without waiting for an event, so a new list gets its first update; actions added
    // before control returns to the event loop are included.
    m_timer.start();
}

void TActionIdleUpdates::unregisterList(TActionList *list)
{
    std::erase_if(m_lists, [list](const auto &l) { return l.data() == list || !l; });
}

bool TActionIdleUpdates::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ShortcutOverride:
    case QEvent::WindowActivate:
        schedule();
        break;
    default:
        break;
    }
    // False lets the event go on to its receiver; the filter only watches.
    return false;
}

// The timer is stopped first so that the same request does not run a second time from the event
// loop. The update runs even when none was pending.
void TActionIdleUpdates::flush()
{
    m_timer.stop();
    run();
}

void TActionIdleUpdates::run()
{
    // A run skipped here is not counted and not repeated; the next event or request arms the timer
    // again.
    if (s_showingException > 0)
        return;
    ++m_updates;
    // Handlers may create or delete lists, which changes m_lists during the walk, hence the copy
    // and the null test.
    const std::vector<QPointer<TActionList>> lists = m_lists;
    for (const auto &list : lists)
        if (list && list->State)
            list->UpdateActions();
}

// Looks at direct children only, not deeper. The match goes by meta object, so a class without
// Q_OBJECT counts as its nearest base that has one.
QObject *FindOwnedComponent(QObject *owner, const QMetaObject &cls)
{
    if (!owner)
        return nullptr;
    for (QObject *child : owner->children())
        if (child->metaObject()->inherits(&cls))
            return child;
    return nullptr;
}

} // namespace platform
