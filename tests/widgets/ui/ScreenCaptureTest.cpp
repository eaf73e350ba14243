/*
 * Drives the rectangle capture form and the dialog around it with a synthetic desktop picture,
 * chosen monitors and a counted sound output. CaptureFixture installs these replacements for the
 * length of one test, and their destructors take the process-wide ones out again. A capture
 * returns only once its form is finished, so a test first hands whenShown a callback that drags,
 * cancels or inspects the form and then starts the capture. Form positions equal picture
 * positions, so an expected result is a plain copy out of PatternDesktop.
 */
#include "ui/ScreenCapture.h"
#include "core/UserMode.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/FakeMonitors.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/Wave.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

using namespace widgets;

namespace {

// Two monitors, the second left of the primary one: the desktop starts at x = -640.
std::vector<platform::Monitor> LeftOfPrimary()
{
    // Together the two cover x from -640 to 799, 1440 pixels, and y from 0 to 599, which is the
    // size PatternDesktop paints.
    return {{QRect(0, 0, 800, 600), QRect(0, 0, 800, 560)},
            {QRect(-640, 0, 640, 480), QRect(-640, 0, 640, 480)}};
}

// A desktop picture whose every pixel tells where it is, never pure white or red.
QImage PatternDesktop()
{
    QImage image(1440, 600, QImage::Format_RGB32);
    // Red never exceeds 250, so neither white nor pure red can occur. Blue tells the repeats of
    // red apart: x = 49 gives red 49 and blue 40, x = 300 gives red 49 again but blue 60.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 251, y % 241, 40 + x / 251 * 20));
    return image;
}

// Registers its own address while it lives, so it has to stay in place and must outlast any
// capture started in the test.
struct FakeSnapshots final : platform::SnapshotSource
{
    QImage image;
    QPoint origin;
    FakeSnapshots(QImage picture, QPoint at)
        : image(std::move(picture))
        , origin(at)
    {
        platform::setSnapshotSource(this);
    }
    ~FakeSnapshots() override { platform::setSnapshotSource(nullptr); }
    // A null image plays the desktop that cannot be photographed.
    bool available() const override { return !image.isNull(); }
    platform::DesktopSnapshot snapshot() const override { return {image, origin}; }
};

struct SilentSounds final : SoundOutput
{
    int played = 0;
    SilentSounds() { setSoundOutput(this); }
    ~SilentSounds() override { setSoundOutput(nullptr); }
    void PlayWave(const std::string &) override { ++played; }
};

struct CaptureFixture
{
    // The member order matters: the folder exists before the scope points to it, and destruction
    // in reverse ends the scope while the folder is still there.
    testsupport::TempDir program;
    testsupport::ProgramDirScope scope{program.path()};
    // Filled in the constructor body, hence after the desktop and the sounds, but destroyed after
    // both of them because destruction follows the declaration order.
    std::optional<testsupport::FakeMonitors> monitors;
    // The origin ties picture pixel (0, 0) to desktop x = -640, so form position (100, 50) is
    // desktop position (-540, 50).
    FakeSnapshots desktop{PatternDesktop(), QPoint(-640, 0)};
    SilentSounds sounds;

    explicit CaptureFixture(std::vector<platform::Monitor> screens = LeftOfPrimary())
    {
        monitors.emplace(std::move(screens));
    }
};

// Keeps the event loop running until the condition holds or ten seconds are over. The condition is
// asked once more at the end, so success in the last round still counts.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Sends the key straight to the widget, whichever one has the focus, and returns after it was
// handled.
void press(QWidget *target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// With release set to false the button stays down, which keeps the form open with its frame drawn.
void drag(QWidget *form, QPoint from, QPoint to, bool release = true)
{
    testsupport::mouseEvent(form, QEvent::MouseButtonPress, from);
    testsupport::mouseEvent(form, QEvent::MouseMove, to);
    if (release)
        testsupport::mouseEvent(form, QEvent::MouseButtonRelease, to);
}

TEST(ScreenCapture, ForwardDragOnTheLeftMonitorCapturesExactlyThatArea)
{
    CaptureFixture f;
    QRect covered;
    // Has to be registered before CaptureScreenRect, which does not return until the form has been
    // answered.
    testsupport::whenShown<TCaptureRectForm>([&](TCaptureRectForm &form) {
        covered = form.geometry();
        drag(&form, {100, 50}, {300, 200});
    });
    const QImage picture = CaptureScreenRect(false, true, 0);
    EXPECT_EQ(covered, QRect(-640, 0, 1440, 600));
    // The end point is exclusive: 300 - 100 = 200 wide and 200 - 50 = 150 high.
    const QImage expected = PatternDesktop().copy(100, 50, 200, 150);
    ASSERT_EQ(picture.size(), QSize(200, 150));
    // QImage compares the pixel format too, so both sides are brought to RGB32 first.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              expected);
}

struct DragCase
{
    const char *name;
    QPoint from, to;
};

class CaptureNothing : public testing::TestWithParam<DragCase>
{
};

TEST_P(CaptureNothing, WindowStaysUntilEsc)
{
    CaptureFixture f;
    bool stayed = false;
    testsupport::whenShown<TCaptureRectForm>([&](TCaptureRectForm &form) {
        drag(&form, GetParam().from, GetParam().to);
        // Read before Esc is sent, since afterwards the window is gone either way.
        stayed = form.isVisible() && form.Result().isNull();
        testsupport::keyClick(Qt::Key_Escape);
        // If Esc did not close the form the blocked call below would hang, so it is rejected by
        // hand.
        if (form.isVisible())
            form.reject();
    });
    EXPECT_TRUE(CaptureScreenRect(false, false, 0).isNull());
    EXPECT_TRUE(stayed);
}

// Both extents must be greater than zero. "up only" goes 200 right but 150 up, and "a line" is 200
// wide and 0 high, so neither ends the capture.
INSTANTIATE_TEST_SUITE_P(Drags,
                         CaptureNothing,
                         testing::Values(DragCase{"up and to the left", {300, 200}, {100, 50}},
                                         DragCase{"up only", {100, 200}, {300, 50}},
                                         DragCase{"no size", {100, 50}, {100, 50}},
                                         DragCase{"a line", {100, 50}, {300, 50}}),
                         testsupport::namedBy(&DragCase::name));

TEST(ScreenCapture, DashesAreFiveWhiteThreeRedAndMoveWithEachTick)
{
    // Sixteen pixels are two full periods of five white and three red, and they fit into the top
    // edge, which starts at x = 10.
    const auto colours = [](std::uint8_t phase) {
        std::string s;
        for (const FramePixel &p : CaptureFramePixels(10, 10, 30, 20, phase))
            s += p.red ? 'R' : 'W';
        return s.substr(0, 16);
    };
    EXPECT_EQ(colours(128), "WWWWWRRRWWWWWRRR");
    // From phase 128 to 32 the pattern moves two pixels to the right: the row now begins with the
    // last two reds of a dash. After phase 2 the cycle starts again at 128.
    EXPECT_EQ(NextDashPhase(128), 32);
    EXPECT_EQ(colours(32), "RRWWWWWRRRWWWWWR");
    EXPECT_EQ(NextDashPhase(2), 128);

    // The same on the screen: the frame over the frozen desktop, then one tick later.
    CaptureFixture f;
    TCaptureRectForm form;
    form.show();
    drag(&form, {10, 10}, {30, 20}, false);
    // Reads the same sixteen pixels from the painted form. A desktop pixel showing through would
    // give a question mark, as the pattern holds neither colour.
    const auto painted = [&] {
        const QImage shot = form.grab(QRect(0, 0, 40, 30)).toImage();
        std::string s;
        for (int x = 10; x < 26; ++x) {
            const QColor c = shot.pixelColor(x, 10);
            s += c == QColor(Qt::red) ? 'R' : c == QColor(Qt::white) ? 'W' : '?';
        }
        return s;
    };
    // The phase belongs to the class and not to the form, so it is read here instead of being
    // taken as 128.
    const std::uint8_t before = TCaptureRectForm::DashPhase();
    EXPECT_EQ(painted(), colours(before));
    form.Tick();
    EXPECT_EQ(painted(), colours(NextDashPhase(before)));
    // Without this check a pattern that stands still would pass the two comparisons above.
    EXPECT_NE(colours(before), colours(NextDashPhase(before)));
    // Inside the frame the desktop shows unchanged.
    EXPECT_EQ(form.grab(QRect(20, 15, 1, 1)).toImage().pixel(0, 0), PatternDesktop().pixel(20, 15));
    form.reject();
}

TEST(ScreenCapture, StoredKeyStartsTheCaptureOnShowAndFertigPutsThePictureOnTheClipboard)
{
    CaptureFixture f;
    // The dialog takes the key over while it is constructed, so it must be stored before that.
    core::UserModeWriteBool(FirstDlgHideKey, true);
    TCaptureTheRectDlg dialog;
    EXPECT_TRUE(dialog.sCheckBox2->Checked());
    // The capture starts by itself once the dialog shows, so the callback has to be ready earlier.
    testsupport::whenShown<TCaptureRectForm>([&](TCaptureRectForm &form) {
        drag(&form, {700, 100}, {760, 140});
    });
    testsupport::showActive(&dialog);
    ASSERT_TRUE(waitFor([&] { return !dialog.Picture().isNull(); }));
    EXPECT_TRUE(dialog.fok->isEnabled());
    EXPECT_TRUE(dialog.HTMLabel1->isHidden());
    EXPECT_EQ(f.sounds.played, 2); // opening and the shutter
    // Replaces what the capture may have left there, so the picture found at the end can only come
    // from F3.
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
    press(&dialog, Qt::Key_F3);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              PatternDesktop().copy(700, 100, 60, 40));
}

TEST(ScreenCapture, CancelledCaptureLeavesFertigOffAndTheClipboardAlone)
{
    CaptureFixture f;
    TCaptureTheRectDlg dialog;
    testsupport::showActive(&dialog);
    // A marker text: if any step below wrote to the clipboard, the last comparison would fail.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    testsupport::whenShown<TCaptureRectForm>([&](TCaptureRectForm &form) {
        drag(&form, {5, 5}, {60, 60});
    });
    press(&dialog, Qt::Key_F5);
    ASSERT_FALSE(dialog.Picture().isNull());
    // The second capture gets a callback of its own that cancels instead of dragging.
    testsupport::whenShown<TCaptureRectForm>(
        [&](TCaptureRectForm &form) { press(&form, Qt::Key_Escape); });
    press(&dialog, Qt::Key_F5);
    EXPECT_TRUE(dialog.Picture().isNull()); // the earlier picture is gone
    EXPECT_FALSE(dialog.fok->isEnabled());
    press(&dialog, Qt::Key_F3);
    // Calls the handler directly as well, so a disabled button is not the sole thing that keeps
    // the dialog open.
    dialog.FOkClick();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    press(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

struct MinimizeCase
{
    const char *name;
    std::vector<platform::Monitor> monitors;
    bool hideChecked;
    bool minimized;
};

class CaptureMinimizes : public testing::TestWithParam<MinimizeCase>
{
};

TEST_P(CaptureMinimizes, ProgramWindowDuringTheCapture)
{
    const MinimizeCase &c = GetParam();
    CaptureFixture f(c.monitors);
    TCaptureTheRectDlg dialog;
    // With a single monitor the box offers no choice and is disabled.
    EXPECT_EQ(dialog.sCheckBox1->isEnabled(), c.monitors.size() > 1);
    dialog.sCheckBox1->setChecked(c.hideChecked);
    testsupport::showActive(&dialog);
    // Stays empty if the form never appears, which then fails the comparison instead of passing as
    // false.
    std::optional<bool> minimized;
    testsupport::whenShown<TCaptureRectForm>([&](TCaptureRectForm &form) {
        minimized = dialog.isMinimized();
        form.reject();
    });
    press(&dialog, Qt::Key_F5);
    EXPECT_EQ(minimized, c.minimized);
    EXPECT_FALSE(dialog.isMinimized()); // restored afterwards
}

// One monitor minimizes the dialog even with the box unchecked; with two monitors the box decides.
INSTANTIATE_TEST_SUITE_P(
    Monitors,
    CaptureMinimizes,
    testing::Values(
        MinimizeCase{"one monitor always", testsupport::FakeMonitors::single(), false, true},
        MinimizeCase{"two monitors when asked", LeftOfPrimary(), true, true},
        MinimizeCase{"two monitors stays", LeftOfPrimary(), false, false}),
    testsupport::namedBy(&MinimizeCase::name));

TEST(ScreenCapture, WithoutADesktopPictureTheDialogClosesAsCancelled)
{
    testsupport::TempDir program;
    testsupport::ProgramDirScope scope{program.path()};
    SilentSounds sounds;
    // Set up by hand without CaptureFixture, which would install a usable picture.
    FakeSnapshots none{QImage(), QPoint()};
    EXPECT_FALSE(ScreenCaptureAvailable());
    EXPECT_TRUE(CaptureScreenRect(false, false, 0).isNull());
    TCaptureTheRectDlg dialog;
    // No callback closes the dialog here, so exec has to come back by itself.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(ScreenCapture, HideKeyIsReadWithoutWritingAndStoredOnClose)
{
    CaptureFixture f;
    const std::string ini = f.program.file("UserMode.INI");
    {
        TCaptureTheRectDlg dialog;
        EXPECT_FALSE(dialog.sCheckBox2->Checked());
        // The file need not exist yet; that counts as empty and shows just as well that
        // constructing the dialog stored nothing.
        const std::string stored
            = std::filesystem::exists(ini) ? testsupport::readFileBytes(ini) : std::string();
        EXPECT_EQ(stored.find(FirstDlgHideKey), std::string::npos);
        testsupport::showActive(&dialog);
        dialog.sCheckBox2->setChecked(true);
        dialog.reject();
    }
    // The default is false, so true can only come from the value stored by reject.
    EXPECT_TRUE(core::UserModeReadBool(FirstDlgHideKey, false));
}

} // namespace
