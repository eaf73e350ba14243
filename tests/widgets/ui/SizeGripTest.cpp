/*
 * Checks where the size grip sits, how it paints and how it answers hits, on a 100 x 60 panel in a
 * known colour. Most tests render the panel into an image and compare single pixels with the
 * shadow, highlight, blended or untouched panel colour. Others ask HitTest with global positions,
 * or send mouse events and look at the size of the dialog. Attaching, disabling, mirroring and
 * destroying the target are covered as well, because the grip has to follow the state of a panel
 * it does not own.
 */
#include "ui/SizeGrip.h"

#include "support/WidgetEvents.h"
#include "ui/SystemColors.h"

#include <QDialog>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace widgets;
using namespace testsupport;

namespace {

const QColor kPanel(0x40, 0x80, 0xC0);

QRgb rgb(const QColor &c)
{
    return c.rgb();
}

// Grabbing paints the widget anew into a picture, so the panel need not be shown. The alpha byte
// is forced to opaque because QColor::rgb returns opaque values.
QRgb pixelOf(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixel(x, y) | 0xFF000000u;
}

// The blended edge colour is the mean of panel and shadow, halved per channel in integers. With a
// shadow red of 160 it would be (64 + 160) / 2 = 112.
QRgb middleColour()
{
    const QColor dark = clBtnShadow();
    return QColor((kPanel.red() + dark.red()) / 2,
                  (kPanel.green() + dark.green()) / 2,
                  (kPanel.blue() + dark.blue()) / 2)
        .rgb();
}

// A 100 x 60 panel in its own colour.
std::unique_ptr<QWidget> makePanel()
{
    auto panel = std::make_unique<QWidget>();
    panel->resize(100, 60);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, kPanel);
    panel->setPalette(pal);
    return panel;
}

} // namespace

TEST(SizeGrip, DottedGripIsPaintedInTheCorner)
{
    auto panel = makePanel();
    auto *grip = new TSizeGripXP(panel.get());
    EXPECT_EQ(grip->TargetControl(), panel.get());
    // A square of 15 in the bottom right corner: 100 - 15 = 85 and 60 - 15 = 45.
    EXPECT_EQ(grip->GripRect(), QRect(85, 45, 15, 15));
    // The dot at (Right - 4, Bottom - 12) = (96, 48).
    EXPECT_EQ(pixelOf(panel.get(), 96, 48), rgb(clBtnShadow()));
    EXPECT_EQ(pixelOf(panel.get(), 97, 48), rgb(clBtnShadow()));
    // One dot runs from shadow at its top left through the blended colour to highlight at its
    // bottom right.
    EXPECT_EQ(pixelOf(panel.get(), 97, 49), middleColour());
    EXPECT_EQ(pixelOf(panel.get(), 98, 50), rgb(clBtnHighlight()));
    EXPECT_EQ(pixelOf(panel.get(), 88, 56), rgb(clBtnShadow())); // (Right - 12, Bottom - 4)
    // Inside the grip square but in its empty upper left half, so the panel shows through.
    EXPECT_EQ(pixelOf(panel.get(), 90, 50), rgb(kPanel));
}

TEST(SizeGrip, ClassicGripDrawsThreeGroupsOfDiagonals)
{
    auto panel = makePanel();
    auto *grip = new TSizeGrip(panel.get());
    ASSERT_EQ(grip->Style(), TSizeGrip::sgsClassic);
    // a = 2 from (98, 59) up to the corner, a = 3 beside it, a = 4 beside that.
    EXPECT_EQ(pixelOf(panel.get(), 98, 59), rgb(clBtnShadow()));
    // Same diagonal as (98, 59), since x + y is 157 for both. The next two diagonals, 156 and 155,
    // are blended and highlight.
    EXPECT_EQ(pixelOf(panel.get(), 99, 58), rgb(clBtnShadow()));
    EXPECT_EQ(pixelOf(panel.get(), 97, 59), middleColour());
    EXPECT_EQ(pixelOf(panel.get(), 96, 59), rgb(clBtnHighlight()));
    // The groups repeat every four pixels: 98, 94, 90. The one pixel left over between them, x =
    // 95, keeps the panel colour.
    EXPECT_EQ(pixelOf(panel.get(), 94, 59), rgb(clBtnShadow())); // second group
    EXPECT_EQ(pixelOf(panel.get(), 90, 59), rgb(clBtnShadow())); // third group
    EXPECT_EQ(pixelOf(panel.get(), 95, 59), rgb(kPanel));
}

TEST(SizeGrip, DisablingRemovesPaintAndSizingAnswer)
{
    auto panel = makePanel();
    panel->show();
    auto *grip = new TSizeGripXP(panel.get());
    // Three pixels in from the right and bottom edges, inside the square from (85, 45) to (99,
    // 59).
    const QPoint corner = panel->mapToGlobal(QPoint(97, 57));
    EXPECT_EQ(grip->HitTest(corner), TSizeGrip::htBottomRight);
    EXPECT_EQ(grip->HitTest(panel->mapToGlobal(QPoint(50, 30))), TSizeGrip::htNowhere);

    grip->setEnabled(false);
    EXPECT_FALSE(grip->Attached());
    EXPECT_EQ(grip->HitTest(corner), TSizeGrip::htNowhere);
    // The dot checked in the first test must be gone, so disabling has to repaint and not just
    // stop answering.
    EXPECT_EQ(pixelOf(panel.get(), 96, 48), rgb(kPanel));

    grip->setEnabled(true);
    EXPECT_EQ(grip->HitTest(corner), TSizeGrip::htBottomRight);
    EXPECT_EQ(pixelOf(panel.get(), 96, 48), rgb(clBtnShadow()));
}

TEST(SizeGrip, MaximisedFormGivesTheNormalAnswer)
{
    auto panel = makePanel();
    auto *grip = new TSizeGripXP(panel.get());
    panel->showMaximized();
    // Asks at the centre of the grip's current rectangle, so the answer depends on the maximised
    // state and not on a missed position.
    EXPECT_EQ(grip->HitTest(panel->mapToGlobal(grip->GripRect().center())), TSizeGrip::htNowhere);
}

TEST(SizeGrip, RightToLeftPutsTheGripBottomLeft)
{
    auto panel = makePanel();
    panel->setLayoutDirection(Qt::RightToLeft);
    auto *grip = new TSizeGripXP(panel.get());
    panel->show();
    // The square moves to x = 0 and keeps its height position.
    EXPECT_EQ(grip->GripRect(), QRect(0, 45, 15, 15));
    EXPECT_EQ(grip->HitTest(panel->mapToGlobal(QPoint(2, 58))), TSizeGrip::htBottomLeft);
    // The right corner, valid in the usual direction, must no longer answer.
    EXPECT_EQ(grip->HitTest(panel->mapToGlobal(QPoint(97, 58))), TSizeGrip::htNowhere);
}

TEST(SizeGrip, TargetDestroyedFirstLeavesTheGripDetached)
{
    // A plain QObject is no widget, so unlike a panel it does not become the target at
    // construction.
    QObject owner;
    TSizeGrip *grip = new TSizeGrip(&owner);
    EXPECT_EQ(grip->TargetControl(), nullptr);
    auto panel = makePanel();
    grip->setTargetControl(panel.get());
    EXPECT_TRUE(grip->Attached());
    // The panel goes while the grip still refers to it; the grip must notice and drop the pointer,
    // or the calls below would read freed memory.
    panel.reset();
    EXPECT_EQ(grip->TargetControl(), nullptr);
    EXPECT_FALSE(grip->Attached());
    EXPECT_TRUE(grip->GripRect().isEmpty());
    delete grip;
}

TEST(SizeGrip, DraggingTheCornerSizesTheDialog)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(&dialog);
    auto *bottom = new QWidget(&dialog);
    bottom->setFixedHeight(30);
    layout->addWidget(content);
    layout->addWidget(bottom);
    dialog.resize(300, 200);
    // The grip sits on the bottom panel, yet a drag sizes the dialog that contains it.
    new TSizeGripXP(bottom);
    ASSERT_TRUE(showActive(&dialog));

    // Three pixels inside the panel's corner, well within the 15 pixel square.
    const QPoint start(bottom->width() - 3, bottom->height() - 3);
    mouseEvent(bottom, QEvent::MouseButtonPress, start);
    mouseEvent(bottom, QEvent::MouseMove, start + QPoint(40, 25));
    mouseEvent(bottom, QEvent::MouseButtonRelease, start + QPoint(40, 25));
    // The dialog grows by the distance dragged: 300 + 40 and 200 + 25.
    EXPECT_EQ(dialog.size(), QSize(340, 225));

    // Elsewhere on the panel a drag does nothing.
    mouseEvent(bottom, QEvent::MouseButtonPress, QPoint(10, 10));
    mouseEvent(bottom, QEvent::MouseMove, QPoint(60, 40));
    mouseEvent(bottom, QEvent::MouseButtonRelease, QPoint(60, 40));
    EXPECT_EQ(dialog.size(), QSize(340, 225));
}
