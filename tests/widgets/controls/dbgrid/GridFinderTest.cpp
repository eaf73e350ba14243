/*
 * Runs the grid's finder dialog in three ways: closed from its own modal loop, closed by a mouse
 * press in another window, and created by class name. How it was closed decides what TakeKey hands
 * back: the key put into Key after mrOk, 27 (Escape) after a rejection or an outside press.
 */
#include "controls/dbgrid/GridFinder.h"

#include "platform/ClassRegistry.h"
#include "ui/ModalResult.h"

#include "support/WidgetEvents.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace widgets;

TEST(GridFinder, ANonOkCloseHandsBackEscape)
{
    TFCustomGridFinder finder;
    EXPECT_EQ(finder.windowTitle(), "Suchen, Selektieren:");
    finder.Key = 'M';
    finder.LinesText = "eins\r\nzwei";
    // exec() blocks, so the close is queued first and runs once the dialog's own event loop has
    // started.
    QTimer::singleShot(0, &finder, [&] { finder.reject(); });
    finder.exec();
    EXPECT_EQ(finder.Lines, std::vector<std::string>({"eins", "zwei"}));
    EXPECT_EQ(finder.TakeKey(), 27);
    EXPECT_EQ(finder.Key, 0) << "taking the key resets it";

    // TakeKey has set Key back to 0, so the second round must supply it again.
    finder.Key = 'M';
    QTimer::singleShot(0, &finder, [&] { finder.done(mrOk); });
    finder.exec();
    EXPECT_EQ(finder.TakeKey(), 'M');
}

TEST(GridFinder, PressesElsewhereCloseItExceptOnScrollBars)
{
    QWidget other;
    other.resize(200, 200);
    auto *bar = new QScrollBar(Qt::Vertical, &other);
    bar->setGeometry(180, 0, 20, 200);
    other.show();

    TFCustomGridFinder finder;
    EXPECT_EQ(TFCustomGridFinder::OpenFinder(), &finder);
    finder.show();
    QApplication::processEvents();
    testsupport::mouseEvent(bar, QEvent::MouseButtonPress, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_TRUE(finder.isVisible()) << "a scroll bar press keeps it open";
    testsupport::mouseEvent(&other, QEvent::MouseButtonPress, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(finder.isVisible());
    EXPECT_EQ(finder.TakeKey(), 27);
    EXPECT_EQ(TFCustomGridFinder::OpenFinder(), nullptr);
}

TEST(GridFinder, RegisteredByClassName)
{
    RegisterGridFinder();
    auto object = platform::ClassRegistry::create("TFCustomGridFinder");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(qobject_cast<TFCustomGridFinder *>(object.get()), nullptr);
}
