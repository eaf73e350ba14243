#pragma once

#include <QAction>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The application's standard exception message: a plain message dialog with the exception's
// text (logged as well). Exceptions that would otherwise reach the event loop end here.
void ShowExceptionMessage(const std::exception &error);
void ShowExceptionMessage(const QString &text);

// Runs `body` where Qt dispatches (a slot, a timer, an action); an exception it raises is
// shown as the standard exception message and never crosses the event loop. False when it
// raised.
bool RunGuarded(const std::function<void()> &body);

class TActionList;

// A command object shared by menu items, tool buttons and shortcuts (over QAction): caption,
// hint (short and long part), image, shortcut, enabled and checked state. Executed without an
// OnExecute handler, it is offered the focused widget as target: when HandlesTarget says yes,
// ExecuteTarget runs. Idle updates do the same with UpdateTarget. Triggering the QAction
// (a menu entry, a tool button, a shortcut) executes it.
class TBasicAction : public QAction
{
    Q_OBJECT

public:
    explicit TBasicAction(QObject *owner = nullptr);
    ~TBasicAction() override;

    // Windows-1252 texts.
    std::string Caption() const;
    void setCaption(const std::string &caption);
    // "short|long"; a hint without "|" is both. The short part is the tool tip, the long part
    // the status text.
    const std::string &Hint() const { return m_hint; }
    void setHint(const std::string &hint);
    int ImageIndex = -1;

    // The list the action belongs to (nullptr: none).
    TActionList *ActionList() const { return m_list; }
    void setActionList(TActionList *list);

    // Replace the target dispatch when set.
    std::function<void(TBasicAction &sender)> OnExecute;
    std::function<void(TBasicAction &sender)> OnUpdate;
    // Without a handler and without a target that it handles, an update disables the action.
    bool DisableIfNoHandler = true;

    virtual bool HandlesTarget(QObject *target);
    virtual void UpdateTarget(QObject *target);
    virtual void ExecuteTarget(QObject *target);

    // The dispatch of a menu item, tool button or shortcut: updates the action first and,
    // when it is enabled, runs OnExecute or ExecuteTarget on the focused widget. True when
    // something handled it. Exceptions pass to the caller (the trigger catches them).
    bool Execute();
    // Executes with an explicit target (the popup menu offers its component).
    bool ExecuteWith(QObject *target);
    // The idle update: OnUpdate, or UpdateTarget on the focused widget when it is handled.
    bool Update();
    bool UpdateWith(QObject *target);

    // The target the mechanism offers: the focused widget.
    static QObject *FocusedTarget();

private:
    friend class TActionList;
    std::string m_hint;
    QPointer<TActionList> m_list;
};

// The actions of a form or data module, in list order; an action that goes is dropped.
class TActionList final : public QObject
{
    Q_OBJECT

public:
    explicit TActionList(QObject *owner = nullptr);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(m_actions.size()); }
    TBasicAction *Actions(int index) const;
    void add(TBasicAction *action);
    void remove(TBasicAction *action);
    // Runs every action's idle update (guarded: one raising action does not stop the rest).
    void UpdateActions();
    // Whether the idle updates of the application reach this list (on by default).
    bool State = true;

private:
    std::vector<QPointer<TBasicAction>> m_actions;
};

// The idle updates: after input and focus events of the application, and when something the
// actions' states depend on changed (a document, a caret, the clipboard), one update of every
// live action list runs once the event queue is empty (many events, one update). Timers do not
// start one: a caret blinking or a button's timer changes no action's state.
class TActionIdleUpdates final : public QObject
{
    Q_OBJECT

public:
    static TActionIdleUpdates &instance();
    // Asks for an update when the idle updates exist (some action list was made).
    static void requestUpdate();
    void registerList(TActionList *list);
    void unregisterList(TActionList *list);
    // Runs the pending update now (tests; the program waits for the queue to empty).
    void flush();
    bool pending() const { return m_timer.isActive(); }
    // How many coalesced updates ran so far.
    int updateCount() const { return m_updates; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TActionIdleUpdates();
    void schedule();
    void run();

    QTimer m_timer;
    std::vector<QPointer<TActionList>> m_lists;
    int m_updates = 0;
};

// The first object owned by `owner` (its children, in order) that is of `cls` or derives
// from it; nullptr when there is none.
QObject *FindOwnedComponent(QObject *owner, const QMetaObject &cls);
template<typename T>
T *FindOwnedComponent(QObject *owner)
{
    if (!owner)
        return nullptr;
    for (QObject *child : owner->children())
        if (auto *found = dynamic_cast<T *>(child))
            return found;
    return nullptr;
}

} // namespace platform
