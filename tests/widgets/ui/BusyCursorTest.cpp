#include "ui/BusyCursor.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace widgets;

namespace {

// The shape the application shows now; ArrowCursor when no override is installed.
Qt::CursorShape shownShape()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

int overrideDepth()
{
    int depth = 0;
    std::vector<QCursor> popped;
    while (QGuiApplication::overrideCursor()) {
        popped.push_back(*QGuiApplication::overrideCursor());
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (auto it = popped.rbegin(); it != popped.rend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
    return depth;
}

} // namespace

TEST(BusyCursor, SetsTheScreenCursorWithoutNesting)
{
    struct Case
    {
        const char *name;
        std::vector<std::function<void()>> calls;
        int id;
        int depth;
    };
    const std::vector<Case> cases = {
        {"on", {BusyCursorOn}, crCursorAjax03, 1},
        {"on off", {BusyCursorOn, BusyCursorOff}, crDefault, 0},
        {"on on off", {BusyCursorOn, BusyCursorOn, BusyCursorOff}, crDefault, 0},
        {"pdf then off", {SetCursorAjax01, BusyCursorOff}, crDefault, 0},
        {"printer over busy", {BusyCursorOn, SetCursorAjax04}, crCursorAjax04, 1},
        {"off alone", {BusyCursorOff}, crDefault, 0},
    };
    for (const Case &c : cases) {
        for (const auto &call : c.calls)
            call();
        EXPECT_EQ(ScreenCursor(), c.id) << c.name;
        EXPECT_EQ(overrideDepth(), c.depth) << c.name;
        EXPECT_EQ(shownShape(), CursorForId(c.id).shape()) << c.name;
        BusyCursorOff();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
    }
}

TEST(BusyCursor, OffLeavesAForeignOverrideAlone)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    BusyCursorOff();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
}

TEST(BusyCursor, EveryIdHasItsCursor)
{
    EXPECT_EQ(CursorForId(crCursorAjax01).shape(), Qt::WaitCursor);
    EXPECT_EQ(CursorForId(crCursorAjax03).shape(), Qt::BusyCursor);
    EXPECT_EQ(CursorForId(crCursorAjax04).shape(), Qt::WaitCursor);
    EXPECT_EQ(CursorForId(12345).shape(), Qt::ArrowCursor);
}
