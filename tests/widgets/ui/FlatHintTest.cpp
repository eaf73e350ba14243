/*
 * Checks the hint window that a form owns in place of Qt's tool tip. Each test sends a tool-tip
 * request straight to a flat button, so no hover delay is involved, and then looks at the
 * visibility, text, size or drawn pixels of the form's hint. Qt's own tool tip is state of the
 * whole application, so it is hidden before a test relies on its absence and again when the
 * fixture goes. The active window changes along the way, because a hint serves just the controls
 * of its own form.
 */
#include "ui/FlatHint.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Hovering as Qt reports it: a tool-tip request at a point of the widget.
bool hover(QWidget *widget)
{
    const QPoint pos(3, 3);
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    return QApplication::sendEvent(widget, &help);
}

struct HintForm
{
    // Must stay the first member: the initialisers below pass its address as parent, and it
    // deletes both children.
    QWidget form;
    TFlatHint *hint = new TFlatHint(&form);
    TFlatButton *button = new TFlatButton(&form);

    HintForm()
    {
        form.resize(300, 120);
        button->setGeometry(10, 10, 100, 24);
        button->setCaption("Suchen");
        testsupport::showActive(&form);
    }
    // Runs before the form is destroyed; a tool tip left open would still be visible to the next
    // test.
    ~HintForm() { QToolTip::hideText(); }
};

TEST(FlatHint, HoveredControlShowsItsHintInTheFormsWindowNotQtsToolTip)
{
    HintForm f;
    f.button->setToolTip(QStringLiteral("F5"));
    QToolTip::hideText();
    EXPECT_TRUE(hover(f.button));
    EXPECT_TRUE(f.hint->isVisible());
    EXPECT_EQ(f.hint->Text(), "F5");
    EXPECT_EQ(f.hint->HintControl(), f.button);
    EXPECT_FALSE(QToolTip::isVisible());

    // Drawn with its border and arrow strip in the blue of the form's hints.
    const QImage image = f.hint->grab().toImage();
    // 16744576 is 0xFF8080 with red in the lowest byte.
    const QColor frame(0x80, 0x80, 0xFF); // 16744576 as red, green, blue
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), frame);
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2), frame);
    EXPECT_EQ(image.pixelColor(3, image.height() - 3), frame);
    bool whiteArrow = false;
    // Searches the whole column, so the test does not depend on the arrow's height in the strip.
    for (int y = 0; y < image.height(); ++y)
        whiteArrow
            = whiteArrow || image.pixelColor(TFlatHint::ArrowWidth / 2, y) == QColor(Qt::white);
    EXPECT_TRUE(whiteArrow);

    // A click ends it.
    testsupport::mouseClick(f.button, QPoint(5, 5));
    EXPECT_FALSE(f.hint->isVisible());
}

TEST(FlatHint, LongHintWrapsAt600Pixels)
{
    HintForm f;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Rechnungsnummer ";
    f.button->setToolTip(QString::fromStdString(text));
    hover(f.button);
    ASSERT_TRUE(f.hint->isVisible());
    const QSize oneWord = f.hint->TextSize("Rechnungsnummer");
    // At most 600 pixels of text, plus the strip, a margin on both sides and 2 pixels more.
    EXPECT_LE(f.hint->width(), 600 + TFlatHint::ArrowWidth + 2 * TFlatHint::TextMargin + 2);
    EXPECT_GT(f.hint->width(), 500);
    EXPECT_GE(f.hint->height(), 3 * oneWord.height());
}

TEST(FlatHint, ControlsOfOtherWindowsKeepQtsToolTipAndNoHintHidesOurs)
{
    HintForm f;
    f.button->setToolTip(QStringLiteral("F5"));
    QWidget other;
    auto *button = new TFlatButton(&other);
    button->setGeometry(0, 0, 80, 20);
    button->setToolTip(QStringLiteral("Anderes Fenster"));
    testsupport::showActive(&other);
    hover(button);
    EXPECT_FALSE(f.hint->isVisible());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Anderes Fenster"));

    testsupport::showActive(&f.form);
    hover(f.button);
    EXPECT_TRUE(f.hint->isVisible());
    // An empty hint must close the window that the previous request opened.
    f.button->setToolTip(QString());
    hover(f.button);
    EXPECT_FALSE(f.hint->isVisible());
}

} // namespace
