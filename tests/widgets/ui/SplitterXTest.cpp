/*
 * Checks dragging, painting and colouring of the splitter's bar with real splitters of two empty
 * panes. makeSplitter shows one at a fixed size so that the layout is settled; the tests then send
 * mouse events to the handle or grab it into an image and compare single pixels. A horizontal
 * splitter has a vertical bar and the other way round, so the two painting tests swap the roles of
 * x and y.
 */
#include "ui/SplitterX.h"

#include "WidgetEvents.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace widgets;
using namespace testsupport;

namespace {

// The expected colours carry full alpha, which is why the reader below sets the alpha byte of each
// pixel it returns.
constexpr QRgb kBar = 0xFFFEF5BC;
constexpr QRgb kGrip = 0xFF808080;
constexpr QRgb kEdge1 = 0xFFF8F8F8;
constexpr QRgb kEdge2 = 0xFFF0F0F0;

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

// A splitter with two panes, shown at a size.
std::unique_ptr<TSplitterX> makeSplitter(Qt::Orientation orientation, QSize size)
{
    // The splitter takes ownership of the panes added to it, so they need no deleting.
    auto splitter = std::make_unique<TSplitterX>(orientation);
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    splitter->resize(size);
    splitter->show();
    // Lets pending layout and paint events run, since sizes and handle positions are read right
    // afterwards.
    QApplication::processEvents();
    return splitter;
}

// Plays a whole left button drag. Positions are relative to the handle and are turned into global
// ones when each event is sent, because the handle moves along with the drag.
void dragHandle(QSplitterHandle *handle, QPoint from, QPoint to)
{
    // As with real input, a move names no button as its cause while the left one is held, and the
    // release names the left one with none held any more.
    const auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent e(type,
                      QPointF(pos),
                      QPointF(handle->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(SplitterX, DragBelowTheMinimumStopsThePaneThere)
{
    auto splitter = makeSplitter(Qt::Horizontal, QSize(600, 300));
    splitter->widget(0)->setMinimumWidth(200);
    // 300 and 295 plus the bar of 5 fill the width of 600.
    splitter->setSizes({300, 295});
    QSplitterHandle *handle = splitter->handle(1);
    ASSERT_EQ(handle->width(), 5);
    EXPECT_TRUE(splitter->opaqueResize());
    // From the bar's middle to x = 120 of the splitter.
    const QPoint middle(2, 150);
    // The bar is held at its pixel 2, so a target of 122 asks for a pane of 120. The minimum of
    // 200 wins, and the pane must not collapse to nothing.
    dragHandle(handle, middle, handle->mapFrom(splitter.get(), QPoint(122, 150)));
    EXPECT_EQ(splitter->sizes().at(0), 200);
    EXPECT_TRUE(splitter->widget(0)->isVisible());
    // The way back still works.
    dragHandle(handle, middle, handle->mapFrom(splitter.get(), QPoint(350, 150)));
    // 350 - 2 = 348, so the pane follows the mouse exactly once it is above the minimum.
    EXPECT_EQ(splitter->sizes().at(0), 348);
}

struct GripCase
{
    std::string name;
    int length;    // of the bar
    int gripFrom;  // first pixel of the grip
    int gripUntil; // first pixel after it
};

class SplitterGrip : public ::testing::TestWithParam<GripCase>
{
};

TEST_P(SplitterGrip, VerticalBarHasItsEdgeAndACentredGrip)
{
    auto splitter = makeSplitter(Qt::Horizontal, QSize(300, GetParam().length));
    // Handle 1 is the bar between the two panes; a splitter keeps handle 0 hidden.
    const QImage image = splitter->handle(1)->grab().toImage();
    ASSERT_EQ(image.size(), QSize(5, GetParam().length));
    EXPECT_EQ(at(image, 0, 5), kEdge1);
    EXPECT_EQ(at(image, 1, 5), kEdge2);
    EXPECT_EQ(at(image, 3, 5), kBar);
    EXPECT_EQ(at(image, 2, GetParam().gripFrom - 1), kBar);
    // The first and last pixel of the grip are its outline, so they are merely required to differ
    // from the bar, while the pixels next to them have the fill colour.
    EXPECT_NE(at(image, 2, GetParam().gripFrom), kBar);
    EXPECT_EQ(at(image, 2, GetParam().gripFrom + 1), kGrip);
    EXPECT_EQ(at(image, 2, GetParam().gripUntil - 2), kGrip);
    EXPECT_NE(at(image, 2, GetParam().gripUntil - 1), kBar);
    EXPECT_EQ(at(image, 2, GetParam().gripUntil), kBar);
}

// The grip reaches a fifth of the bar to each side of the middle, at most 50. Length 465: middle
// 232, a fifth is 93 and is cut to 50, giving 182 to 282. Length 200: middle 100, a fifth is 40,
// giving 60 to 140.
INSTANTIATE_TEST_SUITE_P(Cases,
                         SplitterGrip,
                         ::testing::Values(GripCase{"long bar grip of 100", 465, 182, 282},
                                           GripCase{"short bar grip of a fifth", 200, 60, 140}),
                         namedBy(&GripCase::name));

TEST(SplitterX, HorizontalBarHasItsEdgeLinesOnTopAndTheGripAcross)
{
    auto splitter = makeSplitter(Qt::Vertical, QSize(250, 300));
    const QImage image = splitter->handle(1)->grab().toImage();
    // Here 250 is the length: middle 125 and 50 to each side, so the grip covers x = 75 to 174.
    ASSERT_EQ(image.size(), QSize(250, 5));
    EXPECT_EQ(at(image, 10, 0), kEdge1);
    EXPECT_EQ(at(image, 10, 1), kEdge2);
    EXPECT_EQ(at(image, 10, 3), kBar);
    EXPECT_EQ(at(image, 74, 3), kBar);
    EXPECT_EQ(at(image, 75, 3), kEdge2); // the grip's outline keeps the last line's pen
    EXPECT_EQ(at(image, 76, 2), kGrip);
    EXPECT_EQ(at(image, 173, 2), kGrip);
    EXPECT_EQ(at(image, 174, 3), kEdge2);
    EXPECT_EQ(at(image, 175, 3), kBar);
}

TEST(SplitterX, GripColourIsItsOwn)
{
    auto splitter = makeSplitter(Qt::Horizontal, QSize(300, 200));
    splitter->setGripColor(QColor(0x20, 0x40, 0x60));
    const QImage image = splitter->handle(1)->grab().toImage();
    // The middle of a bar of 200 lies inside the grip, away from its outline.
    EXPECT_EQ(at(image, 2, 100), 0xFF204060u);
}

} // namespace
