#include "ui/FlatButton.h"

#include "support/WidgetEvents.h"
#include "ui/ModalResult.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using widgets::TFlatButton;
using namespace testsupport;

namespace {

QImage faceOf(TFlatButton *b)
{
    return b->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage &img, int x, int y)
{
    return QColor(img.pixel(x, y));
}

// A form whose tab order is A, the button, C, with a non-tab-stop button D at the end.
struct WalkForm
{
    QDialog form;
    QLineEdit *a = new QLineEdit(&form);
    TFlatButton *button = new TFlatButton(&form);
    QLineEdit *c = new QLineEdit(&form);
    TFlatButton *d = new TFlatButton(&form);

    WalkForm()
    {
        a->setGeometry(0, 0, 80, 20);
        button->setGeometry(0, 30, 80, 25);
        c->setGeometry(0, 60, 80, 20);
        d->setGeometry(0, 90, 80, 25);
        d->setTabStop(false);
        QWidget::setTabOrder(a, button);
        QWidget::setTabOrder(button, c);
        QWidget::setTabOrder(c, d);
        form.resize(120, 130);
    }
};

} // namespace

TEST(FlatButton, RoundIsClampedAndGlyphStripsSetTheImageCount)
{
    TFlatButton b;
    b.setRound(150);
    EXPECT_EQ(b.Round(), 100);
    b.setRound(-5);
    EXPECT_EQ(b.Round(), 0);

    struct Case
    {
        int width, height, preset, expected;
    };
    const Case cases[] = {{64, 16, 1, 4}, {96, 16, 2, 1}, {40, 16, 3, 3}, {32, 16, 1, 2}};
    for (const Case &c : cases) {
        b.setNumGlyphs(c.preset);
        QImage strip(c.width, c.height, QImage::Format_RGB32);
        strip.fill(Qt::white);
        b.setGlyph(strip);
        EXPECT_EQ(b.NumGlyphs(), c.expected) << c.width << "x" << c.height;
    }
}

TEST(FlatButton, EnterShiftEnterAndBackspaceWalkTheTabOrder)
{
    WalkForm f;
    ASSERT_TRUE(showActive(&f.form));

    f.button->setFocus();
    keyClick(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.c);

    f.button->setFocus();
    keyClick(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.a);

    f.button->setFocus();
    keyClick(Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
}

TEST(FlatButton, EnterOnTheLastTabStopWrapsToTheFirst)
{
    QDialog form;
    auto *first = new QLineEdit(&form);
    auto *middle = new QLineEdit(&form);
    auto *last = new TFlatButton(&form);
    QWidget::setTabOrder(first, middle);
    QWidget::setTabOrder(middle, last);
    ASSERT_TRUE(showActive(&form));

    last->setFocus();
    keyClick(Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), first);

    // Shift+Enter from the first goes round to the last.
    auto *firstButton = new TFlatButton(&form);
    QWidget::setTabOrder(last, firstButton);
    firstButton->show();
    QWidget::setTabOrder(firstButton, first);
    firstButton->setFocus();
    keyClick(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST(FlatButton, SelectNextReportsTheMoveAndCanVetoIt)
{
    WalkForm f;
    ASSERT_TRUE(showActive(&f.form));
    QWidget *seenSource = nullptr;
    QWidget *seenDest = nullptr;
    quint16 seenCode = 0;
    bool veto = true;
    f.button->OnSelectNext = [&](QWidget *&source, QWidget *&dest, quint16 code, bool &accept) {
        seenSource = source;
        seenDest = dest;
        seenCode = code;
        if (veto)
            accept = false;
    };
    f.button->setFocus();
    keyClick(Qt::Key_Return);
    EXPECT_EQ(seenSource, f.button);
    EXPECT_EQ(seenDest, f.c);
    EXPECT_EQ(seenCode, 13);
    EXPECT_EQ(QApplication::focusWidget(), f.button);

    // Other keys are reported with no source and destination; a destination set by the
    // handler takes the focus.
    veto = false;
    f.button->OnSelectNext = [&](QWidget *&source, QWidget *&dest, quint16 code, bool &) {
        seenSource = source;
        seenCode = code;
        if (code == 'X')
            dest = f.a;
    };
    keyClick(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(seenSource, nullptr);
    EXPECT_EQ(seenCode, 'X');
    EXPECT_EQ(QApplication::focusWidget(), f.a);
}

TEST(FlatButton, UpFiresItsHandlerWhileDownWithoutOneMovesTheFocus)
{
    QDialog form;
    auto *one = new TFlatButton(&form);
    auto *two = new TFlatButton(&form);
    auto *three = new TFlatButton(&form);
    QWidget::setTabOrder(one, two);
    QWidget::setTabOrder(two, three);
    int ups = 0;
    two->OnUp = [&](TFlatButton *, bool &accept) {
        ++ups;
        accept = false;
    };
    ASSERT_TRUE(showActive(&form));
    two->setFocus();
    keyClick(Qt::Key_Up);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(QApplication::focusWidget(), two);
    keyClick(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), three);
}

TEST(FlatButton, BeforeClickVetoStopsClickAndModalResult)
{
    QDialog form;
    auto *b = new TFlatButton(&form);
    b->resize(60, 25);
    b->setModalResult(widgets::mrOk);
    int clicks = 0;
    b->OnClick = [&](TFlatButton *) { ++clicks; };
    b->OnBeforeClick = [](TFlatButton *, bool &clicked) { clicked = false; };
    ASSERT_TRUE(showActive(&form));

    mouseClick(b, QPoint(10, 10));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);

    b->OnBeforeClick = nullptr;
    mouseClick(b, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), widgets::mrOk);
}

TEST(FlatButton, ReleaseOutsideIsNoClick)
{
    QDialog form;
    auto *b = new TFlatButton(&form);
    b->resize(60, 25);
    int clicks = 0;
    b->OnClick = [&](TFlatButton *) { ++clicks; };
    ASSERT_TRUE(showActive(&form));

    mouseEvent(b, QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_EQ(b->State(), TFlatButton::bsDown);
    mouseEvent(b, QEvent::MouseMove, QPoint(100, 10));
    EXPECT_EQ(b->State(), TFlatButton::bsUp);
    mouseEvent(b, QEvent::MouseButtonRelease, QPoint(100, 10));
    EXPECT_EQ(clicks, 0);

    mouseClick(b, QPoint(59, 24));
    EXPECT_EQ(clicks, 1);
}

TEST(FlatButton, SpaceClicksOnRelease)
{
    QDialog form;
    auto *b = new TFlatButton(&form);
    int clicks = 0;
    b->OnClick = [&](TFlatButton *) { ++clicks; };
    ASSERT_TRUE(showActive(&form));
    b->setFocus();
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(b->State(), TFlatButton::bsDown);
    EXPECT_EQ(clicks, 0);
    releaseKey(Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->State(), TFlatButton::bsUp);
}

TEST(FlatButton, GroupKeepsExactlyOneButtonDown)
{
    QWidget panel;
    auto *left = new TFlatButton(&panel);
    auto *right = new TFlatButton(&panel);
    auto *other = new TFlatButton(&panel); // another group on the same panel
    for (TFlatButton *b : {left, right})
        b->setGroupIndex(1);
    other->setGroupIndex(2);
    left->setGeometry(0, 0, 40, 25);
    right->setGeometry(50, 0, 40, 25);
    other->setGeometry(100, 0, 40, 25);
    ASSERT_TRUE(showActive(&panel));

    other->setDown(true);
    mouseClick(left, QPoint(5, 5));
    EXPECT_TRUE(left->Down());
    mouseClick(left, QPoint(5, 5)); // AllowAllUp False: stays down
    EXPECT_TRUE(left->Down());
    mouseClick(right, QPoint(5, 5));
    EXPECT_TRUE(right->Down());
    EXPECT_FALSE(left->Down());
    EXPECT_TRUE(other->Down());

    // A button without a group is never down.
    TFlatButton plain;
    plain.setDown(true);
    EXPECT_FALSE(plain.Down());
}

TEST(FlatButton, FacesFollowTheState)
{
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    parent.setPalette(pal);
    auto *b = new TFlatButton(&parent);
    b->setGeometry(0, 0, 40, 25);
    auto *focusTaker = new QLineEdit(&parent);
    focusTaker->setGeometry(0, 40, 40, 20);
    ASSERT_TRUE(showActive(&parent));
    focusTaker->setFocus();

    // Up without the mouse: the parent's colour and a flat 1-pixel border.
    QImage img = faceOf(b);
    EXPECT_EQ(at(img, 20, 12), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(at(img, 0, 0), b->ColorBorder());
    EXPECT_EQ(at(img, 39, 24), b->ColorBorder());
    EXPECT_EQ(at(img, 1, 1), QColor(0x33, 0x66, 0x99));

    // Default: a 2-pixel border.
    b->setDefault(true);
    img = faceOf(b);
    EXPECT_EQ(at(img, 1, 1), b->ColorBorder());
    EXPECT_EQ(at(img, 2, 2), QColor(0x33, 0x66, 0x99));
    b->setDefault(false);

    // Pressed: ColorDown with a sunken frame.
    mouseEvent(b, QEvent::MouseButtonPress, QPoint(5, 5));
    img = faceOf(b);
    EXPECT_EQ(at(img, 20, 12), b->ColorDown());
    EXPECT_EQ(at(img, 0, 0), b->ColorShadow());
    EXPECT_EQ(at(img, 39, 24), b->ColorHighLight());
    mouseEvent(b, QEvent::MouseButtonRelease, QPoint(5, 5));

    // Focused (and so hovered): ColorFocused with a raised frame, kept after the mouse leaves.
    b->setFocus();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    img = faceOf(b);
    EXPECT_TRUE(b->MouseInControl());
    EXPECT_EQ(at(img, 20, 12), b->ColorFocused());
    EXPECT_EQ(at(img, 0, 0), b->ColorHighLight());
    EXPECT_EQ(at(img, 39, 24), b->ColorShadow());

    // Without the focus, leaving drops the hover face.
    focusTaker->setFocus();
    img = faceOf(b);
    EXPECT_FALSE(b->MouseInControl());
    EXPECT_EQ(at(img, 20, 12), QColor(0x33, 0x66, 0x99));

    // Disabled: own colour with a flat border.
    b->setEnabled(false);
    img = faceOf(b);
    EXPECT_EQ(b->State(), TFlatButton::bsDisabled);
    EXPECT_EQ(at(img, 20, 12), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(at(img, 0, 0), b->ColorBorder());
}

TEST(FlatButton, GlyphIsDrawnWithItsBottomLeftColourTransparent)
{
    QWidget parent;
    auto *b = new TFlatButton(&parent);
    b->setGeometry(0, 0, 40, 40);
    b->setColor(Qt::white);
    b->setColorFocused(Qt::white); // it takes the focus as the only control
    // Two images: up (red square on magenta) and disabled (blue square on magenta).
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::magenta);
    QPainter p(&strip);
    p.fillRect(4, 4, 8, 8, Qt::red);
    p.fillRect(20, 4, 8, 8, Qt::blue);
    p.end();
    b->setGlyph(strip);
    ASSERT_EQ(b->NumGlyphs(), 2);
    ASSERT_TRUE(showActive(&parent));

    QImage img = faceOf(b);
    const QPoint g = b->GlyphPos();
    EXPECT_EQ(g, QPoint(12, 12)); // centred: no caption, Margin -1
    EXPECT_EQ(at(img, g.x() + 8, g.y() + 8), QColor(Qt::red));
    EXPECT_EQ(at(img, g.x() + 1, g.y() + 1), QColor(Qt::white));

    b->setEnabled(false);
    img = faceOf(b);
    EXPECT_EQ(at(img, g.x() + 8, g.y() + 8), QColor(Qt::blue));
}

// A glyph made for a screen of twice the density (as the style's icons are there) takes the
// room of its logical size: centred like the same glyph made for a normal screen.
TEST(FlatButton, HighDensityGlyphIsLaidOutAtItsLogicalSize)
{
    QWidget parent;
    auto *b = new TFlatButton(&parent);
    b->setGeometry(0, 0, 40, 40);
    b->setColor(Qt::white);
    b->setColorFocused(Qt::white);
    ASSERT_TRUE(showActive(&parent));
    const struct
    {
        const char *name;
        int side;
        qreal ratio;
    } cases[] = {{"normal", 16, 1.0}, {"double density", 32, 2.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage glyph(c.side, c.side, QImage::Format_RGB32);
        glyph.fill(Qt::magenta);
        QPainter(&glyph).fillRect(c.side / 4, c.side / 4, c.side / 2, c.side / 2, Qt::red);
        glyph.setDevicePixelRatio(c.ratio);
        b->setGlyph(glyph);
        const QImage img = faceOf(b);
        EXPECT_EQ(b->GlyphPos(), QPoint(12, 12));
        // The red square covers 16..23 in both directions, whatever the glyph's pixel count.
        EXPECT_EQ(at(img, 16, 16), QColor(Qt::red));
        EXPECT_EQ(at(img, 23, 23), QColor(Qt::red));
        EXPECT_EQ(at(img, 25, 25), QColor(Qt::white));
        EXPECT_EQ(at(img, 14, 14), QColor(Qt::white));
    }
}

TEST(FlatButton, SharedHoverTimerLivesWithTheButtons)
{
    // Other tests' buttons are gone by now; this test owns all living buttons.
    ASSERT_FALSE(TFlatButton::HoverTimerExists());
    {
        auto one = std::make_unique<TFlatButton>();
        auto two = std::make_unique<TFlatButton>();
        EXPECT_TRUE(TFlatButton::HoverTimerExists());
        one.reset();
        EXPECT_TRUE(TFlatButton::HoverTimerExists());
    }
    EXPECT_FALSE(TFlatButton::HoverTimerExists());
    TFlatButton again;
    EXPECT_TRUE(TFlatButton::HoverTimerExists());
}

TEST(FlatButton, SpaceReleaseWithoutItsPressIsNoClick)
{
    // "Finden" opens a box that closes on the Space press; the release then reaches the
    // button again and must not run the search a second time.
    QDialog form;
    auto *find = new TFlatButton(&form);
    auto *other = new QLineEdit(&form);
    other->move(0, 40);
    int clicks = 0;
    find->OnClick = [&](TFlatButton *) {
        ++clicks;
        other->setFocus();
        pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); // closes the "box"
        find->setFocus();
    };
    ASSERT_TRUE(showActive(&form));
    find->setFocus();
    keyClick(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(clicks, 1);
    releaseKey(Qt::Key_Space); // the release of the press that closed the box
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(find->State(), TFlatButton::bsUp);

    // A press seen on the button still clicks on its release.
    find->OnClick = [&](TFlatButton *) { ++clicks; };
    keyClick(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(clicks, 2);
}

// Space as an X server delivers it while the key is held: after the repeat delay a release and
// a press with one time stamp, again and again, which the platform does not always mark as
// repeats; only the last release is the finger leaving the key.
TEST(FlatButton, HeldSpaceClicksOnlyTheButtonItWentDownOn)
{
    struct Step
    {
        bool onButton; // else on the other control, which had the focus (a message box)
        bool press;
        quint64 time;
        bool autoRepeat;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        int clicks;
    };
    // Time stamps grow from case to case, as the X server's do.
    const Case cases[] = {
        {"short press", {{true, true, 100, false}, {true, false, 180, false}}, 1},
        {"held on the button, repeats unmarked",
         {{true, true, 1000, false},
          {true, false, 1660, false},
          {true, true, 1660, false},
          {true, false, 1700, false},
          {true, true, 1700, false},
          {true, false, 2000, false}},
         1},
        {"went down in the box, repeats unmarked reach the button",
         {{false, true, 3000, false},
          {true, false, 3660, false},
          {true, true, 3660, false},
          {true, false, 3700, false},
          {true, true, 3700, false},
          {true, false, 4000, false}},
         0},
        {"went down in the box, repeats marked",
         {{false, true, 5000, false},
          {true, false, 5660, true},
          {true, true, 5660, true},
          {true, false, 6000, false}},
         0},
        {"a new press after the hold clicks again",
         {{false, true, 7000, false},
          {true, false, 7300, false},
          {true, true, 7500, false},
          {true, false, 7580, false}},
         1},
    };
    QDialog form;
    auto *button = new TFlatButton(&form);
    auto *box = new QLineEdit(&form);
    box->move(0, 40);
    int clicks = 0;
    button->OnClick = [&](TFlatButton *) { ++clicks; };
    ASSERT_TRUE(showActive(&form));
    // Whatever earlier tests left: the key is up.
    box->setFocus();
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    up.setTimestamp(50);
    QApplication::sendEvent(box, &up);
    for (const Case &c : cases) {
        clicks = 0;
        for (const Step &step : c.steps) {
            QWidget *target = step.onButton ? static_cast<QWidget *>(button) : box;
            target->setFocus();
            QKeyEvent e(step.press ? QEvent::KeyPress : QEvent::KeyRelease,
                        Qt::Key_Space,
                        Qt::NoModifier,
                        QStringLiteral(" "),
                        step.autoRepeat);
            e.setTimestamp(step.time);
            QApplication::sendEvent(target, &e);
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(button->State(), TFlatButton::bsUp) << c.name;
    }
}

TEST(FlatButton, ScreenReadersSeeAPushButtonNamedByItsCaptionOrHint)
{
    QDialog form;
    auto *b = new TFlatButton(&form);
    struct Case
    {
        std::string caption;
        QString hint;
        QString name;
    } cases[] = {
        {"&Finden", {}, QStringLiteral("Finden")},
        {"Drucken<br>&& Sichern", {}, QStringLiteral("Drucken & Sichern")},
        {"", QStringLiteral("Weiter"), QStringLiteral("Weiter")},
    };
    for (const Case &c : cases) {
        b->setCaption(c.caption);
        b->setToolTip(c.hint);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Button);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name) << c.caption;
    }
}
