#include "ui/CheckBox.h"

#include "support/WidgetEvents.h"
#include "ui/SystemColors.h"

#include <QAccessible>
#include <QPainter>

#include <gtest/gtest.h>

using namespace widgets;
using namespace testsupport;

namespace {

const QColor kFace(0x33, 0x66, 0x99);

QRgb pixelOf(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixel(x, y) | 0xFF000000u;
}

QRgb rgb(const QColor &c)
{
    return c.rgb();
}

// A panel that paints a picture (a yellow and a green half) as its background.
class PicturePanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width(), height() / 2, Qt::yellow);
        p.fillRect(0, height() / 2, width(), height() - height() / 2, Qt::green);
    }
};

} // namespace

TEST(CheckBox, CodeChangesFireNoClickButClicksAndSpaceDo)
{
    QWidget form;
    auto *box = new TsCheckBox(&form);
    int clicks = 0;
    box->OnClick = [&](TsBWCCControl *) { ++clicks; };
    ASSERT_TRUE(showActive(&form));

    box->setChecked(true);
    box->setChecked(true);
    box->setState(TsBWCCControl::cbUnchecked);
    EXPECT_EQ(clicks, 0);

    mouseClick(box, QPoint(5, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box->Checked());

    box->setFocus();
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(box->Pressed());
    EXPECT_TRUE(box->Checked()); // the change comes with the release
    releaseKey(Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(box->Pressed());
}

TEST(CheckBox, ReleaseOutsideChangesNothing)
{
    QWidget form;
    auto *box = new TsCheckBox(&form);
    int clicks = 0;
    box->OnClick = [&](TsBWCCControl *) { ++clicks; };
    ASSERT_TRUE(showActive(&form));
    mouseEvent(box, QEvent::MouseButtonPress, QPoint(5, 10));
    EXPECT_TRUE(box->Pressed());
    mouseEvent(box, QEvent::MouseMove, QPoint(150, 10));
    EXPECT_FALSE(box->Pressed());
    mouseEvent(box, QEvent::MouseMove, QPoint(98, 20)); // the edges still count as inside
    EXPECT_TRUE(box->Pressed());
    mouseEvent(box, QEvent::MouseButtonRelease, QPoint(150, 10));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(box->State(), TsBWCCControl::cbUnchecked);
}

TEST(CheckBox, AllowGrayedCyclesThroughTheGreyState)
{
    QWidget form;
    auto *box = new TsCheckBox(&form);
    box->setAllowGrayed(true);
    ASSERT_TRUE(showActive(&form));
    const TsBWCCControl::TCheckBoxState expected[]
        = {TsBWCCControl::cbGrayed, TsBWCCControl::cbChecked, TsBWCCControl::cbUnchecked};
    for (auto state : expected) {
        mouseClick(box, QPoint(5, 10));
        EXPECT_EQ(box->State(), state);
    }
}

TEST(CheckBox, BoxPixelsForEachState)
{
    QWidget form;
    auto *box = new TsCheckBox(&form);
    box->setColor(kFace);
    box->setCheckColor(Qt::red);
    ASSERT_TRUE(showActive(&form));
    // 98 x 20, centred: the box spans (1, 4) to (12, 15).
    ASSERT_EQ(box->BoxRect(), QRect(1, 4, 12, 12));

    EXPECT_EQ(pixelOf(box, 1, 4), rgb(clBtnHighlight()));
    EXPECT_EQ(pixelOf(box, 1, 14), rgb(clBtnHighlight()));
    EXPECT_EQ(pixelOf(box, 12, 15), rgb(clBtnShadow()));
    EXPECT_EQ(pixelOf(box, 1, 15), rgb(clBtnShadow()));
    EXPECT_EQ(pixelOf(box, 12, 4), rgb(clBtnShadow()));
    EXPECT_EQ(pixelOf(box, 3, 11), rgb(kFace));
    EXPECT_EQ(pixelOf(box, 50, 1), rgb(kFace));

    // Checked: the tick, one pixel higher than the box.
    box->setChecked(true);
    for (QPoint tick :
         {QPoint(3, 10), QPoint(3, 13), QPoint(4, 9), QPoint(3, 14), QPoint(10, 7), QPoint(11, 7)})
        EXPECT_EQ(pixelOf(box, tick.x(), tick.y()), rgb(Qt::red)) << tick.x() << "," << tick.y();
    EXPECT_EQ(pixelOf(box, 9, 13), rgb(kFace));
    EXPECT_EQ(pixelOf(box, 1, 4), rgb(clBtnHighlight()));

    // Grey: a square in the check colour outlined in the upper-left colour.
    box->setState(TsBWCCControl::cbGrayed);
    EXPECT_EQ(pixelOf(box, 3, 6), rgb(clBtnHighlight()));
    EXPECT_EQ(pixelOf(box, 7, 10), rgb(QColor(Qt::red)));
    EXPECT_EQ(pixelOf(box, 11, 14), rgb(clBtnHighlight()));
    EXPECT_EQ(pixelOf(box, 3, 10), rgb(clBtnHighlight()));

    // Sunken: the frame's colours swap and the tick sits two pixels higher.
    box->setStyle(TsBWCCControl::bwsSunken);
    box->setChecked(true);
    EXPECT_EQ(pixelOf(box, 1, 4), rgb(clBtnShadow()));
    EXPECT_EQ(pixelOf(box, 12, 15), rgb(clBtnHighlight()));
    EXPECT_EQ(pixelOf(box, 3, 9), rgb(QColor(Qt::red)));

    // Pressed: a black two-pixel frame.
    mouseEvent(box, QEvent::MouseButtonPress, QPoint(5, 10));
    EXPECT_EQ(pixelOf(box, 2, 5), rgb(QColor(Qt::black)));
    EXPECT_EQ(pixelOf(box, 12, 15), rgb(QColor(Qt::black)));
    mouseEvent(box, QEvent::MouseButtonRelease, QPoint(200, 10));
}

TEST(CheckBox, TransparentShowsTheParentsPictureAndOpaqueFollowsItsColour)
{
    PicturePanel panel;
    panel.resize(200, 40);
    auto *clear = new TsCheckBox(&panel);
    clear->setGeometry(0, 0, 98, 20);
    clear->setTransparentMode(TsBWCCControl::tmTransparent);
    auto *semi = new TsCheckBox(&panel);
    semi->setGeometry(100, 20, 98, 20);
    semi->setTransparentMode(TsBWCCControl::tmSemiTransparent);
    semi->setColor(kFace);
    panel.show();

    const QImage img = panel.grab().toImage();
    EXPECT_EQ(QColor(img.pixel(90, 2)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(img.pixel(190, 22)), QColor(Qt::green));
    EXPECT_EQ(QColor(img.pixel(104, 30)), kFace); // inside the semi-transparent box

    QWidget plain;
    QPalette pal = plain.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    plain.setPalette(pal);
    auto *opaque = new TsCheckBox(&plain);
    pal.setColor(QPalette::Window, QColor(200, 100, 50));
    plain.setPalette(pal);
    EXPECT_EQ(opaque->Color(), QColor(200, 100, 50));
    EXPECT_EQ(pixelOf(opaque, 60, 2), rgb(QColor(200, 100, 50)));
}

TEST(CheckBox, AutoSizeWithTheBoxOnTheRightKeepsTheRightEdge)
{
    QWidget form;
    auto *box = new TsCheckBox(&form);
    box->setGeometry(100, 10, 98, 20);
    box->setAlignment(TsBWCCControl::taRightJustify);
    box->setAutoSize(true);
    const int right = box->geometry().right();
    box->setCaption("Ein deutlich l\xE4ngerer Text");
    EXPECT_EQ(box->geometry().right(), right);
    const int textWidth
        = box->fontMetrics().horizontalAdvance(QStringLiteral("Ein deutlich l\u00E4ngerer Text"));
    EXPECT_EQ(box->width(), 1 + textWidth + 18 + 1 + 1 + 3);
    box->setCaption("Kurz");
    EXPECT_EQ(box->geometry().right(), right);
    EXPECT_EQ(box->BoxRect().left(), box->width() - 13);
}

TEST(CheckBox, OverlongCaptionEndsWithAnEllipsis)
{
    TsCheckBox box;
    box.setCaption("Ein Text, der nicht in das schmale K\xE4stchen passt");
    const QString shown = box.DisplayedCaption();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(box.fontMetrics().horizontalAdvance(shown), box.TextArea().width());
    box.setCaption("Kurz");
    EXPECT_EQ(box.DisplayedCaption(), QStringLiteral("Kurz"));
}

TEST(CheckBox, ScreenReadersSeeRoleNameAndCheckState)
{
    QWidget form;
    auto *box = new TsCheckBox(&form);
    box->setCaption("&Senkrechte Linien");
    box->setAllowGrayed(true);
    struct Case
    {
        TsBWCCControl::TCheckBoxState state;
        bool checked;
        bool mixed;
    } cases[] = {{TsBWCCControl::cbUnchecked, false, false},
                 {TsBWCCControl::cbChecked, true, false},
                 {TsBWCCControl::cbGrayed, false, true}};
    for (const Case &c : cases) {
        box->setState(c.state);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::CheckBox);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Senkrechte Linien"));
        EXPECT_TRUE(iface->state().checkable);
        EXPECT_EQ(bool(iface->state().checked), c.checked) << int(c.state);
        EXPECT_EQ(bool(iface->state().checkStateMixed), c.mixed) << int(c.state);
    }
}
