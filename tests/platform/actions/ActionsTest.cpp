#include "support/DialogDriver.h"
#include "support/WidgetEvents.h"

#include "platform/actions/Actions.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using platform::TActionIdleUpdates;
using platform::TActionList;
using platform::TBasicAction;

namespace {

// An action that handles line edits only and records what reached it.
class LineEditAction final : public TBasicAction
{
public:
    using TBasicAction::TBasicAction;

    bool HandlesTarget(QObject *target) override { return qobject_cast<QLineEdit *>(target); }
    void UpdateTarget(QObject *target) override
    {
        ++updates;
        lastUpdateTarget = target;
        setEnabled(allow);
        if (raiseInUpdate)
            throw std::runtime_error("Aktualisierung fehlgeschlagen");
    }
    void ExecuteTarget(QObject *target) override
    {
        executedOn.push_back(target);
        if (raiseInExecute)
            throw std::runtime_error("Befehl fehlgeschlagen");
    }

    bool allow = true;
    bool raiseInUpdate = false;
    bool raiseInExecute = false;
    int updates = 0;
    QObject *lastUpdateTarget = nullptr;
    std::vector<QObject *> executedOn;
};

struct Form
{
    QWidget window;
    QLineEdit *first = new QLineEdit(&window);
    QLineEdit *second = new QLineEdit(&window);
    QToolButton *button = new QToolButton(&window);

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        button->setFocusPolicy(Qt::NoFocus); // a tool button leaves the focus where it is
        testsupport::showActive(&window);
    }
};

} // namespace

TEST(ActionsTest, ATriggerOffersTheFocusedWidgetAndOnlyAHandledTargetExecutes)
{
    Form form;
    TActionList list;
    auto *action = new LineEditAction(&list);
    action->setActionList(&list);
    form.button->setDefaultAction(action);

    form.second->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return form.second->hasFocus(); }, 2000));
    form.button->click();
    action->trigger();
    ASSERT_EQ(action->executedOn.size(), 2u);
    EXPECT_EQ(action->executedOn[0], form.second);
    EXPECT_EQ(action->executedOn[1], form.second);

    // A target it does not handle: nothing runs, and the update leaves it disabled.
    form.button->setFocusPolicy(Qt::StrongFocus);
    form.button->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return form.button->hasFocus(); }, 2000));
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(action->executedOn.size(), 2u);
    EXPECT_FALSE(action->isEnabled());

    // Disabled by its own update: executing does nothing.
    form.first->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return form.first->hasFocus(); }, 2000));
    action->allow = false;
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(action->executedOn.size(), 2u);
}

TEST(ActionsTest, IdleUpdatesAfterManyInputEventsRunOnceAndThenRest)
{
    Form form;
    TActionList list;
    auto *action = new LineEditAction(&list);
    action->setActionList(&list);
    form.first->setFocus();
    testsupport::waitFor([] { return !TActionIdleUpdates::instance().pending(); }, 2000);
    const int before = action->updates;

    for (int i = 0; i < 5; ++i)
        testsupport::keyClick(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(TActionIdleUpdates::instance().pending());
    ASSERT_TRUE(testsupport::waitFor([&] { return action->updates > before; }, 2000));
    EXPECT_EQ(action->updates, before + 1); // ten key events, one update
    EXPECT_EQ(action->lastUpdateTarget, form.first);

    // Nothing happens: no update keeps itself going, and a timer (the caret's blink, a
    // button's) starts none, however long the text whose commands would be asked.
    EXPECT_FALSE(TActionIdleUpdates::instance().pending());
    bool fired = false;
    QTimer::singleShot(1, [&fired] { fired = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return fired; }, 2000));
    EXPECT_FALSE(TActionIdleUpdates::instance().pending());
    EXPECT_EQ(action->updates, before + 1);

    // What the states depend on changed (an editor's text, the clipboard): one update.
    TActionIdleUpdates::requestUpdate();
    EXPECT_TRUE(TActionIdleUpdates::instance().pending());
    ASSERT_TRUE(testsupport::waitFor([&] { return action->updates == before + 2; }, 2000));
    QApplication::clipboard()->setText(QStringLiteral("kopiert"));
    ASSERT_TRUE(testsupport::waitFor([&] { return action->updates == before + 3; }, 2000));
}

TEST(ActionsTest, ExceptionsOfExecuteAndUpdateAreShownAndTheProgramGoesOn)
{
    Form form;
    TActionList list;
    auto *failing = new LineEditAction(&list);
    failing->setActionList(&list);
    auto *other = new LineEditAction(&list);
    other->setActionList(&list);
    int otherUpdates = 0; // counted by its own handler: the message box moves the focus
    other->OnUpdate = [&otherUpdates](TBasicAction &) { ++otherUpdates; };
    form.first->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return form.first->hasFocus(); }, 2000));

    QStringList shown;
    auto answer = [&shown](QMessageBox &box) {
        shown << box.text();
        box.accept();
    };
    failing->raiseInExecute = true;
    testsupport::whenShown<QMessageBox>(answer);
    failing->trigger(); // as a menu entry or shortcut would
    ASSERT_EQ(shown, QStringList{QStringLiteral("Befehl fehlgeschlagen")});

    // The message box took the focus; the form gets it back as it would after a click.
    testsupport::showActive(&form.window);
    form.first->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return form.first->hasFocus(); }, 2000));
    failing->raiseInExecute = false;
    failing->raiseInUpdate = true;
    const int otherBefore = otherUpdates;
    testsupport::whenShown<QMessageBox>(answer);
    list.UpdateActions();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.back(), QStringLiteral("Aktualisierung fehlgeschlagen"));
    EXPECT_EQ(otherUpdates, otherBefore + 1); // the list went on
}

TEST(ActionsTest, FreedActionsLeaveTheirListAndOwnedComponentsAreFoundByClass)
{
    QObject owner;
    auto *plain = new QObject(&owner);
    auto *list = new TActionList(&owner);
    auto *first = new LineEditAction(&owner);
    auto *second = new LineEditAction(&owner);
    first->setActionList(list);
    second->setActionList(list);
    ASSERT_EQ(list->ActionCount(), 2);
    delete first;
    ASSERT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Actions(0), second);

    EXPECT_EQ(platform::FindOwnedComponent(&owner, TBasicAction::staticMetaObject), second);
    EXPECT_EQ(platform::FindOwnedComponent(&owner, QObject::staticMetaObject), plain);
    EXPECT_EQ(platform::FindOwnedComponent<TActionList>(&owner), list);
    EXPECT_EQ(platform::FindOwnedComponent(&owner, QLineEdit::staticMetaObject), nullptr);
}
