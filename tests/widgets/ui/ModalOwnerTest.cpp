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
    ASSERT_EQ(widgets::KeepModalWithOwner(&dialog), &owner);
    dialog.show();
    dialog.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    ASSERT_TRUE(dialog.isMinimized());

    owner.setWindowState(c.ownerTo);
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
                  false},
        // The owner loses the focus to the minimised dialog's window manager before its own
        // minimising arrives.
        OwnerCase{"OwnerDeactivated",
                  Qt::WindowNoState,
                  Qt::WindowNoState,
                  QEvent::ActivationChange,
                  false},
        // A pager activating a minimised owner does not make it visible yet.
        OwnerCase{"MinimisedOwnerActivated",
                  Qt::WindowNoState,
                  Qt::WindowMinimized,
                  QEvent::WindowActivate,
                  false},
        OwnerCase{"OwnerRestored", Qt::WindowMinimized, Qt::WindowNoState, QEvent::None, true},
        OwnerCase{
            "OwnerActivated", Qt::WindowNoState, Qt::WindowNoState, QEvent::WindowActivate, true}),
    [](const ::testing::TestParamInfo<OwnerCase> &info) { return std::string(info.param.name); });

} // namespace
