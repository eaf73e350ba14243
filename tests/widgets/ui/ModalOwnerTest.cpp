// A minimised modal dialog comes back with its owner, and only then: minimising the owner (which
// window managers do together with its dialogs, in either order) leaves both minimised.
#include "ui/ModalOwner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct OwnerCase
{
    const char *name;
    Qt::WindowStates ownerFrom;
    Qt::WindowStates ownerTo; // the owner's state change that reaches the watch
    QEvent::Type ownerEvent;  // sent to the owner afterwards, QEvent::None for none
    bool ownerActive;         // whether the owner is the active window when the event arrives
    bool dialogShownAgain;
};

class ModalOwnerTest : public ::testing::TestWithParam<OwnerCase>
{
};

TEST_P(ModalOwnerTest, DialogFollowsItsOwner)
{
    const OwnerCase &c = GetParam();
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.setWindowState(c.ownerFrom);
    owner.show();
    QDialog dialog(&owner);
    dialog.show();
    dialog.setWindowState(Qt::WindowMinimized);
    // Some platforms activate the owner when its dialog is minimised; the watch starts after
    // that so that each case below is the only thing it sees.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    ASSERT_EQ(widgets::KeepModalWithOwner(&dialog), &owner);
    ASSERT_TRUE(dialog.isMinimized());
    ASSERT_TRUE(dialog.isVisible());

    owner.setWindowState(c.ownerTo);
    // Which window the platform made active by now depends on the platform: say it here.
    QApplication::setActiveWindow(c.ownerActive ? &owner : nullptr);
    if (c.ownerEvent != QEvent::None) {
        QEvent event(c.ownerEvent);
        QApplication::sendEvent(&owner, &event);
    }
    QApplication::processEvents();

    EXPECT_EQ(!dialog.isMinimized(), c.dialogShownAgain);
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    ModalOwnerTest,
    ::testing::Values(
        // The window manager minimised the dialog first, then the owner with it.
        OwnerCase{"OwnerMinimisedAfterTheDialog",
                  Qt::WindowNoState,
                  Qt::WindowMinimized,
                  QEvent::None,
                  false,
                  false},
        // The owner loses the focus to the minimised dialog's window manager before its own
        // minimising arrives.
        OwnerCase{"OwnerDeactivated",
                  Qt::WindowNoState,
                  Qt::WindowNoState,
                  QEvent::ActivationChange,
                  false,
                  false},
        OwnerCase{"OwnerGainsTheActivation",
                  Qt::WindowNoState,
                  Qt::WindowNoState,
                  QEvent::ActivationChange,
                  true,
                  true},
        // A pager activating a minimised owner does not make it visible yet.
        OwnerCase{"MinimisedOwnerActivated",
                  Qt::WindowNoState,
                  Qt::WindowMinimized,
                  QEvent::WindowActivate,
                  false,
                  false},
        OwnerCase{
            "OwnerRestored", Qt::WindowMinimized, Qt::WindowNoState, QEvent::None, false, true},
        OwnerCase{"OwnerActivated",
                  Qt::WindowNoState,
                  Qt::WindowNoState,
                  QEvent::WindowActivate,
                  true,
                  true}),
    [](const ::testing::TestParamInfo<OwnerCase> &info) { return std::string(info.param.name); });

} // namespace
