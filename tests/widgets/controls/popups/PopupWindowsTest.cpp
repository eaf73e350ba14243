/*
 * Checks where popup windows appear, how large they get, how they are dragged, and that the edit
 * behind them keeps the keyboard focus. Many tests build a FocusedForm on a fixed 1000 x 800
 * desktop, so expected positions follow from plain arithmetic, then configure a popup and call
 * Popup. The desktop provider is state shared by the tests, so whoever sets it puts an empty one
 * back at the end. Input arrives as synthetic events; where SizeMove blocks in its own loop, the
 * events are queued with timers before the call.
 */
#include "controls/popups/PopupWindows.h"
#include "controls/edits/EditMessages.h"
#include "controls/edits/EditTools.h"
#include "controls/popups/ClipPopup.h"
#include "controls/popups/MessageWindow.h"
#include "controls/popups/PopupListBox.h"

#include "support/WidgetEvents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace widgets;

namespace {

// A form with an edit that has the focus, on a fixed 1000 x 800 desktop.
struct FocusedForm
{
    QWidget form;
    // Owned by the form as its child, so it lives exactly as long as the form.
    QLineEdit *edit = nullptr;

    FocusedForm()
    {
        // Set before the form is placed and any popup is shown, so that every position in the test
        // is worked out against the same desktop.
        setDesktopRectProvider([] { return platform::Rect(0, 0, 1000, 800); });
        auto *layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        layout->addWidget(edit);
        form.setGeometry(100, 100, 200, 60);
        // The order matters: the application reports a focus widget only for an active window, so
        // the form is activated first, then the edit gets the focus, and pending events are
        // processed before the test looks.
        testsupport::showActive(&form);
        edit->setFocus();
        QApplication::processEvents();
    }
    // The body runs before the members are destroyed, so the provider is already reset when the
    // form goes away.
    ~FocusedForm() { setDesktopRectProvider({}); }

    // Checks the active window as well as the focus widget, since a popup could activate itself as
    // a window of its own. The text names the step that failed.
    void expectFocusKept(const char *what) const
    {
        EXPECT_EQ(QApplication::focusWidget(), edit) << what;
        EXPECT_EQ(QApplication::activeWindow(), &form) << what;
    }
};

// Processes events until the condition holds or the time is up.
template<typename F>
bool waitFor(F condition, int ms)
{
    // The condition is tested before the clock, so one that already holds returns without
    // processing any event. It is evaluated once more at the end, so that a change made by the
    // last pass still counts after the time is up.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Records the messages an owner receives.
class MessageOwner final : public QWidget
{
public:
    std::vector<platform::Message> messages;

protected:
    bool event(QEvent *e) override
    {
        // The cast is valid only after this type check. Returning true marks the message as
        // handled and keeps it from QWidget.
        if (e->type() == platform::MessageEvent::eventType()) {
            messages.push_back(static_cast<platform::MessageEvent *>(e)->message());
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

// Runs the three popup kinds one after the other over the same form. The earlier ones stay open,
// so the later checks also cover several popups being visible at once.
TEST(PopupWindows, PopupsNeverTakeTheFocus)
{
    FocusedForm f;
    // Without the focus in the edit at the start, the later checks would prove nothing, so the
    // test stops here.
    ASSERT_EQ(QApplication::focusWidget(), f.edit);

    TI_MessageWindow bubble(f.edit);
    bubble.SetText("Hinweis");
    bubble.SetShape(2);
    bubble.SetAlignment(paClient);
    // Taken after the text and the shape are set, because both change the window's width; an
    // earlier call would store an outdated size.
    bubble.SetPopupRect(5, 10, bubble.width(), bubble.height());
    bubble.Popup();
    QApplication::processEvents();
    EXPECT_TRUE(bubble.isVisible());
    f.expectFocusKept("message window");

    TI_PopupListBox list(f.edit);
    list.SetItems({"eins", "zwei"});
    list.SetAlignment(paBelowLeft);
    list.SetPopupRect(0, 0, 120, 10);
    list.Popup();
    QApplication::processEvents();
    EXPECT_TRUE(list.isVisible());
    f.expectFocusKept("list popup");
    // hot tracking by the mouse does not move the focus either
    const QRect second = list.visualItemRect(list.item(1));
    // Item rectangles are in viewport coordinates, so the event goes to the viewport and not to
    // the list itself.
    testsupport::mouseEvent(list.viewport(), QEvent::MouseMove, second.center());
    EXPECT_EQ(list.currentRow(), 1);
    f.expectFocusKept("list hot tracking");

    TDBClipPopup clip(f.edit);
    clip.Fill({"A"}, 0);
    clip.Popup();
    QApplication::processEvents();
    testsupport::mouseEvent(&clip, QEvent::MouseMove, QPoint(10, 10));
    f.expectFocusKept("clip popup");
}

// PlacePopup reports what it did: 0 for the requested side, 1 for moved above, 2 for moved to the
// left, -1 for a placement that uses no control. The popup is never shown; only its position is
// read.
TEST(PopupWindows, PlacementFlipsWhereTheDesktopEnds)
{
    FocusedForm f;
    QWidget *control = f.edit;
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    QWidget popup;
    MakePopupWindow(&popup);

    // below, left aligned, fits
    EXPECT_EQ(PlacePopup(&popup, paBelowLeft, platform::Bounds(0, 0, 50, 40), control, true), 0);
    EXPECT_EQ(popup.pos(), QPoint(origin.x(), origin.y() + control->height()));
    // right aligned
    PlacePopup(&popup, paBelowRight, platform::Bounds(0, 0, 50, 40), control, true);
    // The right edges line up: with a popup 50 wide, its left edge lies 50 pixels before the right
    // edge of the control.
    EXPECT_EQ(popup.pos().x(), origin.x() + control->width() - 50);

    // too high to fit below: above the control
    const int tall = 800 - (origin.y() + control->height()) + 1;
    // The height is one pixel more than the room below, so the popup would end at 801 on a desktop
    // 800 high. Above the control it does not fit either, as the form sits near the top: the
    // expected y is negative, which shows that a flipped popup is not pushed back onto the
    // desktop.
    EXPECT_EQ(PlacePopup(&popup, paBelowLeft, platform::Bounds(0, 0, 50, tall), control, true), 1);
    EXPECT_EQ(popup.pos().y(), origin.y() - tall);

    // too wide to fit right of the control: left of it
    const int wide = 1000 - (origin.x() + control->width()) + 1;
    // The same by width: the popup would end at x 1001, one pixel past the desktop, so its right
    // edge goes to the control's left edge instead.
    EXPECT_EQ(PlacePopup(&popup, paRight, platform::Bounds(0, 0, wide, 20), control, true), 2);
    EXPECT_EQ(popup.pos().x(), origin.x() - wide);

    // screen placement: -1, kept above the bottom of the desktop
    EXPECT_EQ(PlacePopup(&popup, paScreen, platform::Bounds(10, 790, 30, 30), nullptr, true), -1);
    // 790 + 30 = 820 passes the bottom at 800, so y becomes 800 - 30 = 770, while x stays at 10.
    EXPECT_EQ(popup.pos(), QPoint(10, 770));
    // client coordinates of the control
    PlacePopup(&popup, paClient, platform::Bounds(5, 7, 30, 30), control, true);
    EXPECT_EQ(popup.pos(), origin + QPoint(5, 7));
}

// The height is the number of rows times the item height plus 4, with the rows held between 1 and
// 8.
TEST(PopupWindows, ListPopupRowsFollowTheItems)
{
    setDesktopRectProvider([] { return platform::Rect(0, 0, 1000, 800); });
    QWidget owner;
    owner.setGeometry(10, 10, 100, 20);
    owner.show();
    TI_PopupListBox list(&owner);
    list.SetFrameType(2);
    // The height of 10 is only a start value: Popup replaces it by one worked out from the rows.
    list.SetPopupRect(0, 0, 100, 10);
    list.Popup();
    EXPECT_EQ(list.height(), list.ItemHeight() + 4) << "no items: one row";
    std::vector<std::string> items;
    for (int i = 0; i < 3; ++i)
        items.push_back("Zeile " + std::to_string(i));
    list.SetItems(items);
    // Popup is called again on a window that is already visible; the height is read only after it
    // has run with the new items.
    list.Popup();
    EXPECT_EQ(list.height(), 3 * list.ItemHeight() + 4);
    for (int i = 3; i < 20; ++i)
        items.push_back("Zeile " + std::to_string(i));
    list.SetItems(items);
    list.Popup();
    // 20 items are cut to 8 visible rows.
    EXPECT_EQ(list.height(), 8 * list.ItemHeight() + 4) << "DropDownCount rows";
    // The stored rectangle has to follow the computed height, or it would still hold the 10 passed
    // in above.
    EXPECT_EQ(list.PopupRect().Height(), list.height());
    setDesktopRectProvider({});
}

// The placement numbers are those PlacePopup returns: 0 stays below with the pointer at the upper
// left, 2 moves it to the right, 1 turns the balloon over. The region is tested at single points
// and fetched anew after each change, because the variable holds a copy.
TEST(PopupWindows, BalloonPointerFollowsThePlacement)
{
    TI_MessageWindow bubble(nullptr);
    bubble.SetShape(2);
    bubble.SetText("Ein Hinweis");
    const int w = bubble.width();
    const int h = bubble.height();
    bubble.SetPlacement(0);
    QRegion region = bubble.ShapeRegion();
    EXPECT_TRUE(region.contains(QPoint(9, 4))) << "pointer on the left";
    // The mirror image of column 9 in a window w wide is w - 1 - 9 = w - 10, so this is the spot
    // where the pointer would be on the other side.
    EXPECT_FALSE(region.contains(QPoint(w - 10, 4)));
    EXPECT_FALSE(region.contains(QPoint(w / 2, 1))) << "the rounded part starts below the pointer";
    EXPECT_TRUE(region.contains(QPoint(w / 2, h - 2)));
    bubble.SetPlacement(2);
    region = bubble.ShapeRegion();
    EXPECT_TRUE(region.contains(QPoint(w - 10, 4))) << "pointer on the right";
    EXPECT_FALSE(region.contains(QPoint(9, 4)));
    bubble.SetPlacement(1);
    region = bubble.ShapeRegion();
    EXPECT_FALSE(region.contains(QPoint(1, 1))) << "moved up: a rounded corner, no pointer";
    // With the pointer gone from the top, the body reaches up to the first rows; the same point
    // was outside in placement 0.
    EXPECT_TRUE(region.contains(QPoint(w / 2, 1)));
    EXPECT_FALSE(region.contains(QPoint(w / 2, h - 2))) << "the rounded part ends above the bottom";
}

TEST(PopupWindows, MessageWindowSizeFollowsTextAndGlyph)
{
    TI_MessageWindow bubble(nullptr);
    bubble.SetText("Text");
    const int plainWidth = bubble.width();
    bubble.SetKind(1);
    // Setting the kind is enough to bring a glyph; none has been passed in.
    EXPECT_FALSE(bubble.Glyph().isNull());
    EXPECT_EQ(bubble.width(), plainWidth + bubble.Glyph().width() + bubble.GlyphSpacing);
    // Back to no glyph, so that the width below differs from the plain one by the balloon shape
    // alone.
    bubble.SetKind(0);
    bubble.SetShape(2);
    // balloon: the rounded corners and the pointer add to the rectangle
    EXPECT_EQ(bubble.width(), plainWidth - 2 + 2 * 7 - 6);
}

TEST(PopupWindows, AGlyphForAHighDensityScreenTakesTheSameRoom)
{
    // A glyph with twice the pixels for a screen of pixel ratio 2 is as large on the screen as
    // the plain one: the window must not grow by its pixel count.
    const auto widthWith = [](int pixels, qreal ratio) {
        QImage glyph(pixels, pixels, QImage::Format_ARGB32);
        glyph.fill(Qt::red);
        // 32 pixels at ratio 2 cover 32 / 2 = 16 units on the screen, as many as 16 pixels at
        // ratio 1.
        glyph.setDevicePixelRatio(ratio);
        TI_MessageWindow bubble(nullptr);
        bubble.SetKind(2); // a kind of its own keeps the glyph it is given
        bubble.SetGlyph(glyph);
        bubble.SetText("Text");
        return std::pair(bubble.width(), bubble.TextOrigin().x());
    };
    // Compares the pair, so both the window width and the left edge of the text must agree.
    EXPECT_EQ(widthWith(32, 2.0), widthWith(16, 1.0));
}

// When the delay ends, a window with an owner sends it a message and stops its timer; a window
// without one closes itself.
TEST(PopupWindows, AutoHideTellsTheOwner)
{
    MessageOwner owner;
    TI_MessageWindow bubble(&owner);
    bubble.SetAutoHide(true);
    bubble.SetHideDelay(30);
    bubble.SetText("weg");
    bubble.Popup();
    EXPECT_TRUE(bubble.TimerRunning());
    // Asserted, because the next lines read the first message. Two seconds leave ample room over
    // the delay of 30 ms.
    ASSERT_TRUE(waitFor([&] { return !owner.messages.empty(); }, 2000));
    EXPECT_EQ(owner.messages[0].msg, WM_EDITERROR);
    EXPECT_EQ(owner.messages[0].wParam, 0);
    EXPECT_FALSE(bubble.TimerRunning());

    // without an owner the window closes itself
    TI_MessageWindow free(nullptr);
    free.SetAutoHide(true);
    free.SetHideDelay(30);
    free.Popup();
    ASSERT_TRUE(free.isVisible());
    EXPECT_TRUE(waitFor([&] { return !free.isVisible(); }, 2000));
    // Popped must be cleared too, since a window can be invisible and still count as popped while
    // its control is hidden.
    EXPECT_FALSE(free.Popped());
}

// Button 0 is present with or without entries and only changes its hint; the entries follow from
// index 1. Buttons stand 26 pixels apart after a margin of 3, so button n starts at 3 + n * 26.
TEST(PopupWindows, BookmarkPopupButtons)
{
    QWidget grid;
    TDBClipPopup clip(&grid);
    clip.Fill({}, -1);
    ASSERT_EQ(clip.Buttons().Count(), 1);
    EXPECT_EQ(clip.Buttons().Items(0)->Hint(), "Leer");
    clip.Fill({"Meier", "Schulz", "Huber"}, 2);
    ASSERT_EQ(clip.Buttons().Count(), 4);
    // The hint is 8-bit text in which F6 is the o umlaut. The escape ends at the s, which is not a
    // hex digit; a letter from a to f there would be taken into it.
    EXPECT_EQ(clip.Buttons().Items(0)->Hint(), "L\xF6schen");
    EXPECT_EQ(clip.Buttons().Items(2)->Hint(), "Schulz");
    // 3 + 3 * 26 = 81; the window is then 4 * 26 + 6 = 110 wide and 26 + 18 + 8 = 52 high.
    EXPECT_EQ(clip.Buttons().Items(3)->Left(), 3 + 3 * 26);
    EXPECT_EQ(clip.width(), 4 * 26 + 6);
    EXPECT_EQ(clip.height(), 26 + 18 + 8);

    std::vector<int> clicked;
    clip.OnButtonClick = [&](TI_EditButton *b) { clicked.push_back(b->Index); };
    clip.show();
    // the pointer over a button shows its hint in the footer; pressing and releasing clicks
    testsupport::mouseEvent(&clip, QEvent::MouseMove, QPoint(3 + 26 + 5, 10));
    EXPECT_EQ(clip.FooterText(), "Meier");
    // x = 3 + 26 + 5 = 34 falls into button 1, which covers 29 to 54.
    testsupport::mouseClick(&clip, QPoint(3 + 26 + 5, 10));
    EXPECT_EQ(clicked, std::vector<int>({1}));
    // a release that arrives over a button without a press there (the press opened the popup
    // on the grid) clicks too
    testsupport::mouseEvent(&clip, QEvent::MouseButtonRelease, QPoint(3 + 2 * 26 + 5, 10));
    EXPECT_EQ(clicked, std::vector<int>({1, 2}));
    // x = 2 lies left of the first button, so no button is hit and the footer has to be emptied.
    testsupport::mouseEvent(&clip, QEvent::MouseMove, QPoint(2, 50));
    EXPECT_EQ(clip.FooterText(), "");
}

// Goes through the ways a drag can end: Esc and a left press put the popup back, a release keeps
// the new position.
TEST(PopupWindows, MovingAClipPopupCanBeCancelled)
{
    setDesktopRectProvider([] { return platform::Rect(0, 0, 1000, 800); });
    TI_ClipPopup clip(nullptr);
    clip.SetFrameType(2);
    clip.SetOptions(1);
    clip.SetBounds(200, 200, 80, 60);
    clip.show();
    EXPECT_EQ(clip.CaptionHeight(), 14);
    // The codes seen here are 1 in the caption, whose 14 pixels include y = 5, 3 in the area below
    // it, and 2 on the left frame at x = 0.
    EXPECT_EQ(clip.HitTest(QPoint(20, 5)), 1);
    EXPECT_EQ(clip.HitTest(QPoint(20, 40)), 3);
    EXPECT_EQ(clip.HitTest(QPoint(0, 40)), 2);

    // SizeMove returns only when the drag is over, so the events are queued first: the timer fires
    // inside its loop, sends one move, then the event that ends the drag. The result is true only
    // if the move was kept.
    auto drag = [&](QEvent::Type endType, int endKey) {
        QTimer::singleShot(0, [&clip, endType, endKey] {
            QMouseEvent move(QEvent::MouseMove,
                             QPointF(30, 30),
                             QPointF(250, 230),
                             Qt::NoButton,
                             Qt::LeftButton,
                             Qt::NoModifier);
            // The global point decides: from the start at 210, 205 to 250, 230 is a shift of 40,
            // 25. The local point does not match the window's position and has no part in the
            // expected result.
            QApplication::sendEvent(&clip, &move);
            if (endType == QEvent::KeyPress) {
                QKeyEvent key(QEvent::KeyPress, endKey, Qt::NoModifier);
                QApplication::sendEvent(&clip, &key);
            } else {
                QMouseEvent end(endType,
                                QPointF(30, 30),
                                QPointF(250, 230),
                                Qt::LeftButton,
                                endType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier);
                // The buttons in a mouse event are those held after it: the left one for a press,
                // none for a release.
                QApplication::sendEvent(&clip, &end);
            }
        });
        return clip.SizeMove(210, 205);
    };
    EXPECT_FALSE(drag(QEvent::KeyPress, Qt::Key_Escape));
    EXPECT_EQ(clip.pos(), QPoint(200, 200)) << "Esc leaves it where it was";
    EXPECT_FALSE(drag(QEvent::MouseButtonPress, 0));
    EXPECT_EQ(clip.pos(), QPoint(200, 200)) << "a left click leaves it where it was";
    EXPECT_FALSE(TI_PopupWindow::IsSizeMoving());
    // Set to a placement relative to a control, so the checks below can show that a finished drag
    // turns it into a screen placement with the rectangle in screen coordinates.
    clip.SetAlignment(paClient);
    EXPECT_TRUE(drag(QEvent::MouseButtonRelease, 0));
    // 200 + 40 = 240 and 200 + 25 = 225.
    EXPECT_EQ(clip.pos(), QPoint(240, 225));
    EXPECT_EQ(clip.Alignment(), paScreen);
    EXPECT_EQ(clip.PopupRect(), platform::Bounds(240, 225, 80, 60));

    // Ctrl+arrows move a popup with a caption by 10 pixels
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
    QApplication::sendEvent(&clip, &key);
    EXPECT_EQ(clip.pos(), QPoint(230, 225));
    setDesktopRectProvider({});
}

// Popup grabs the mouse, and three things are shown to end the grab: a release outside, a release
// on a button, and closing. Only the last one hides the popup without a click.
TEST(PopupWindows, ClipPopupCapturesTheMouseButNeverTheFocus)
{
    FocusedForm f;
    TDBClipPopup clip(f.edit);
    clip.Fill({"Meier", "Schulz"}, 1);
    std::vector<int> clicked;
    clip.OnButtonClick = [&](TI_EditButton *b) { clicked.push_back(b->Index); };

    clip.Popup();
    QApplication::processEvents();
    // Qt reports the grabbing widget for the whole application, so this also shows that no other
    // widget holds the mouse.
    EXPECT_EQ(QWidget::mouseGrabber(), &clip);
    f.expectFocusKept("capturing popup");

    // The release of the press that opened it ends the capture; the popup stays open.
    testsupport::mouseEvent(&clip, QEvent::MouseButtonRelease, QPoint(-40, -40));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_TRUE(clip.isVisible());
    EXPECT_TRUE(clicked.empty());

    // Shown again, a release that ends on a button clicks it and ends the capture too.
    clip.Popup();
    ASSERT_EQ(QWidget::mouseGrabber(), &clip);
    testsupport::mouseEvent(&clip, QEvent::MouseButtonRelease, QPoint(3 + 2 * 26 + 5, 10));
    // Only the one click is recorded, so the release outside the popup has left no trace.
    EXPECT_EQ(clicked, std::vector<int>({2}));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    f.expectFocusKept("after the click");

    // Closing gives the mouse back.
    clip.Popup();
    ASSERT_EQ(QWidget::mouseGrabber(), &clip);
    clip.ClosePopup();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(clip.isVisible());
    f.expectFocusKept("closed");
}

// Being popped and being visible are separate states: hiding the control hides the window but
// leaves it popped, and that is what brings it back. ClosePopup ends both.
TEST(PopupWindows, PoppedWindowFollowsItsControlsShowing)
{
    FocusedForm f;
    // A child of the form but not added to its layout, so the position set by hand stays and can
    // be changed later.
    QLineEdit *control = new QLineEdit(&f.form);
    control->setGeometry(20, 30, 80, 20);
    control->show();
    TI_MessageWindow bubble(control);
    bubble.SetText("Hinweis");
    bubble.SetAlignment(paClient);
    bubble.SetPopupRect(5, 10, bubble.width(), bubble.height());
    bubble.Popup();
    ASSERT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.pos(), control->mapToGlobal(QPoint(5, 10)));

    control->hide();
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_TRUE(bubble.Popped());

    // Shown again elsewhere, the window is placed again beside it.
    control->move(60, 5);
    control->show();
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.pos(), control->mapToGlobal(QPoint(5, 10)));

    // The control's form going away takes the window along, and brings it back.
    f.form.hide();
    EXPECT_FALSE(bubble.isVisible());
    testsupport::showActive(&f.form);
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.pos(), control->mapToGlobal(QPoint(5, 10)));

    // A closed window stays closed.
    bubble.ClosePopup();
    control->hide();
    control->show();
    EXPECT_FALSE(bubble.isVisible());
}

// Each case ends the drag without Esc or a click. The result must be the same as for a cancelled
// one: false, the old position, and no drag left running.
TEST(PopupWindows, MovingClipPopupEndsWhenTheProgramLosesActivationOrTheMouse)
{
    const std::pair<const char *, std::function<void(TI_ClipPopup &)>> losses[] = {
        {"application deactivated",
         [](TI_ClipPopup &) {
             QEvent deactivate(QEvent::ApplicationDeactivate);
             QApplication::sendEvent(qApp, &deactivate);
         }},
        {"mouse grab lost",
         [](TI_ClipPopup &clip) {
             // Both signs of the loss are given: the grab is released, and the move that follows
             // reports no button held.
             clip.releaseMouse();
             QMouseEvent move(QEvent::MouseMove,
                              QPointF(30, 30),
                              QPointF(250, 230),
                              Qt::NoButton,
                              Qt::NoButton,
                              Qt::NoModifier);
             QApplication::sendEvent(&clip, &move);
         }},
    };
    for (const auto &[name, lose] : losses) {
        // Form and popup are built anew for each case, so nothing from one loss carries over to
        // the next.
        FocusedForm f;
        TI_ClipPopup clip(f.edit);
        clip.SetFrameType(2);
        clip.SetOptions(1);
        clip.SetBounds(200, 200, 80, 60);
        clip.show();
        // The popup is the timers' context: they go with it, so the second one never reaches a
        // later test once this one is over.
        QTimer::singleShot(0, &clip, [&clip, lose = lose] { lose(clip); });
        // Should the loop not end, Esc ends it after a second and the timing below fails.
        QTimer::singleShot(1000, &clip, [&clip] {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&clip, &esc);
        });
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(clip.SizeMove(210, 205)) << name;
        EXPECT_LT(timer.elapsed(), 900) << name;
        EXPECT_FALSE(TI_PopupWindow::IsSizeMoving());
        EXPECT_EQ(clip.pos(), QPoint(200, 200)) << name;

        // The form is activated again before typing, as the first case has told the application
        // that it lost activation.
        testsupport::showActive(&f.form);
        f.edit->setFocus();
        testsupport::keyClick(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        EXPECT_EQ(f.edit->text(), QStringLiteral("a")) << name << ": the key reached the edit";
    }
}

// The popup never has the focus, so it must pick up Ctrl+arrows from the keys sent to the edit and
// leave the others alone.
TEST(PopupWindows, CtrlArrowsInThePopupControlMoveTheClipPopup)
{
    FocusedForm f;
    TI_ClipPopup clip(f.edit);
    clip.SetFrameType(2);
    clip.SetOptions(1);
    clip.SetPopupRect(300, 300, 80, 60);
    clip.Popup();
    QApplication::processEvents();
    // Read after Popup, so the steps are measured from where the window really is. Right and down
    // then add 10 each.
    const QPoint start = clip.pos();
    testsupport::keyClick(Qt::Key_Right, Qt::ControlModifier);
    testsupport::keyClick(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(clip.pos(), start + QPoint(10, 10));
    testsupport::keyClick(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("b")) << "other keys stay with the edit";
    clip.ClosePopup();
    testsupport::keyClick(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(clip.pos(), start + QPoint(10, 10)) << "a closed popup no longer listens";
}
