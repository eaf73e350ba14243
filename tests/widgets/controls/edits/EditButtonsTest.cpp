/*
 * Drives buttons that a list paints and manages on a host widget. The behaviour tests feed
 * MouseEvent directly and compare the resulting state, where 0 is idle, 1 is down and 2 is hot,
 * along with the click count. The host tests hook the list first, so that real resize, mouse and
 * paint events on the widget travel through it to the buttons. The data tests write a list to a
 * little-endian byte string, read it back into a list, and damage chosen bytes to see that a
 * refused read leaves the old buttons in place.
 */
#include "controls/edits/EditButtons.h"

#include "support/WidgetEvents.h"

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// A button 16 x 16 at (10, 2) on a plain host, counting its clicks.
struct ButtonFixture
{
    // The host must be declared before the list: the list takes its address on construction, and
    // members are destroyed in reverse order, so the list goes while the host is still alive.
    QWidget host;
    TI_EditButtons list{&host};
    TI_EditButton *button = nullptr;
    int clicks = 0;

    ButtonFixture()
    {
        host.resize(60, 20);
        button = list.Add();
        button->SetBounds(10, 2, 16, 16);
        // The handler captures this, so a fixture has to stay where it was built; a copy would
        // keep counting into the first one.
        button->OnClick = [this](TI_EditButton *) { ++clicks; };
    }
};

// A press is isMove false with buttonDown true, a release is both false, and a move with
// buttonDown true is a drag.
struct Step
{
    int x;
    bool isMove;
    bool buttonDown;
    int state;  // expected state after the step
    int clicks; // expected clicks so far
};

// The steps build on each other: state and click count carry over from one to the next, so the
// expected clicks are running totals. The step number in a failure message counts from zero.
void run(ButtonFixture &f, const std::vector<Step> &steps, const char *what)
{
    int n = 0;
    for (const Step &s : steps) {
        // The fixed y of 5 lies inside the button's rows 2 to 17, which leaves x alone to decide
        // whether the pointer is over it.
        f.button->MouseEvent(s.x, 5, s.isMove, s.buttonDown);
        EXPECT_EQ(f.button->State(), s.state) << what << " step " << n;
        EXPECT_EQ(f.clicks, s.clicks) << what << " step " << n;
        ++n;
    }
}

// The button covers x from 10 up to but not including 26, so 15 hits it, while 40 misses it yet is
// still on the 60 pixel wide host.
constexpr int In = 15;
constexpr int Out = 40;

} // namespace

TEST(EditButton, NormalButtonClicksOnReleaseOverItOnly)
{
    ButtonFixture f;
    run(f,
        {{In, true, false, 2, 0},   // hot
         {In, false, true, 1, 0},   // pressed
         {Out, true, true, 0, 0},   // dragged off
         {Out, false, false, 0, 0}, // released outside: no click
         {In, false, true, 1, 0},
         {In, false, false, 2, 1}}, // released over it: one click
        "normal");
    EXPECT_FALSE(f.button->Pressing);
}

TEST(EditButton, DropDownButtonCyclesOnEachPress)
{
    ButtonFixture f;
    f.button->SetEventStyle(esDropDown);
    // A drop-down button clicks on the press, not the release, and closing counts as a click too.
    // The closing press ends in 2, not 0, because the pointer is still over the button.
    run(f,
        {{In, false, true, 1, 1},  // opens
         {In, false, false, 1, 1}, // release keeps it down
         {Out, true, false, 1, 1}, // leaving keeps it down
         {In, false, true, 2, 2},  // closes
         {Out, true, false, 0, 2}},
        "drop-down");
}

TEST(EditButton, ToggleDropDownStaysDownUntilClickedAgain)
{
    ButtonFixture f;
    f.button->SetEventStyle(esDropDown);
    f.button->Toggle = true;
    // Toggle moves the click back to the release. The fourth step presses a button that is already
    // down, so the state stays 1 and only the release that follows shows it going up.
    run(f,
        {{In, false, true, 1, 0},
         {In, false, false, 1, 1}, // goes down: click
         {Out, true, false, 1, 1}, // stays down outside
         {In, false, true, 1, 1},
         {In, false, false, 2, 2}}, // goes up: click
        "toggle");
    EXPECT_FALSE(f.button->Down);
}

TEST(EditButton, DisabledButtonBecomesHotButNeverClicks)
{
    ButtonFixture f;
    f.button->SetEnabled(false);
    // MouseEvent still turns a disabled button hot, but a press leaves it at 2 instead of 1 and
    // the click count stays at zero. HitTest denies the very point that made it hot.
    run(f,
        {{In, true, false, 2, 0},
         {In, false, true, 2, 0},
         {In, false, false, 2, 0},
         {Out, true, false, 0, 0}},
        "disabled");
    EXPECT_FALSE(f.button->HitTest(In, 5));
}

TEST(EditButton, OnChangeStateMayAlterTheState)
{
    ButtonFixture f;
    // The handler receives the new state by reference before it is settled: the move proposes 2,
    // the handler writes 0, and State() then reports 0.
    f.button->OnChangeState = [](TI_EditButton *, std::uint8_t &s) {
        if (s == 2)
            s = 0;
    };
    f.button->MouseEvent(In, 5, true, false);
    EXPECT_EQ(f.button->State(), 0);
}

TEST(EditButton, ResetStateFollowsThePointer)
{
    // the pointer goes back where it was, for the tests after this one
    struct RestorePointer
    {
        // The position is taken when the object is built and put back in its destructor, so it is
        // restored even if the ASSERT below leaves the test early.
        QPoint saved = QCursor::pos();
        ~RestorePointer() { QCursor::setPos(saved); }
    } restore;
    ButtonFixture f;
    f.host.show();
    f.button->SetEventStyle(esDropDown);
    f.button->MouseEvent(In, 5, false, true);
    // Without a button that is really down, the ResetState call below would have nothing to
    // release and the test would prove nothing.
    ASSERT_EQ(f.button->State(), 1);
    // MouseEvent does not move the real cursor, but ResetState looks at it, so the host's point is
    // mapped to the screen and the cursor is placed there.
    QCursor::setPos(f.host.mapToGlobal(QPoint(In, 5)));
    f.button->ResetState();
    EXPECT_EQ(f.button->State(), 2);
    f.button->MouseEvent(In, 5, false, true);
    QCursor::setPos(f.host.mapToGlobal(QPoint(Out, 5)));
    f.button->ResetState();
    EXPECT_EQ(f.button->State(), 0);

    // The cursor is still at Out from the step before, where ResetState gave 0 a moment ago. Only
    // AutoRelease has changed, so it alone accounts for the 1 expected here.
    f.button->MouseEvent(In, 5, false, true);
    f.button->AutoRelease = false;
    f.button->ResetState();
    EXPECT_EQ(f.button->State(), 1) << "a drop-down button without auto-release stays down";
}

TEST(EditButton, HidingKeepsTheWidth)
{
    ButtonFixture f;
    f.button->SetVisible(false);
    EXPECT_EQ(f.button->ShownWidth(), 0);
    EXPECT_EQ(f.button->Width(), 16);
    EXPECT_FALSE(f.button->HitTest(In, 5));
    const std::string data = f.list.WriteData();
    // width of the first record: after N (4), length (4), lengths (4), at offset 16
    ASSERT_GE(data.size(), 12u + 18u);
    // Offset 12 is where the first record starts and the width sits 16 bytes into it, low byte
    // first. The cast keeps the comparison independent of whether char is signed.
    EXPECT_EQ(static_cast<unsigned char>(data[12 + 16]), 16);
    f.button->SetVisible(true);
    EXPECT_EQ(f.button->ShownWidth(), 16);
}

TEST(EditButton, PlacementOfGlyphAndCaption)
{
    ButtonFixture f;
    TI_EditButton *b = f.button;
    b->SetGlyph(QImage(10, 8, QImage::Format_ARGB32));
    b->SetLayout(0);
    // The glyph keeps 3 pixels from the left edge and is centred vertically: (20 - 8) / 2 = 6.
    // Layout 1 mirrors it to the right edge, 40 - 10 - 3 = 27.
    EXPECT_EQ(b->GlyphRect(40, 20), platform::Bounds(3, 6, 10, 8));
    b->SetLayout(1);
    EXPECT_EQ(b->GlyphRect(40, 20), platform::Bounds(27, 6, 10, 8));
    b->SetLayout(2);
    // This works out as 24 / 2 + 3 = 15, which puts the 10 pixel glyph in the middle of the 40
    // pixel width.
    EXPECT_EQ(b->GlyphRect(40, 20).Left, (40 - 10 - 0 - 6) / 2 + 3);
    b->SetGlyph(QImage());
    EXPECT_EQ(b->GlyphRect(40, 20), platform::Rect(3, 3, 3, 3));
}

TEST(EditButtons, AddedButtonsAreNumberedAndFoundByName)
{
    QWidget host;
    TI_EditButtons list(&host);
    // The default has to be set before Add, since a new button takes its anchor from it.
    list.DefaultAnchor = 3;
    for (int i = 0; i < 3; ++i)
        list.Add();
    EXPECT_EQ(list.Items(0)->Name, "Button0");
    EXPECT_EQ(list.Items(2)->Name, "Button2");
    EXPECT_EQ(list.Items(1)->Reserved, 1);
    EXPECT_EQ(list.Items(1)->Anchor, 3);
    // The name lookup ignores case, and an unknown name gives a null pointer.
    EXPECT_EQ(list.ButtonByName("BUTTON1"), list.Items(1));
    EXPECT_EQ(list.ButtonByName("Button9"), nullptr);
    list.Items(1)->SetCaption("&Weiter");
    list.Items(1)->SetBounds(0, 0, 10, 10);
    // The accelerator is the letter behind the ampersand, matched without regard to case; other
    // letters of the caption, such as the e, do not count.
    EXPECT_EQ(list.FindAccelerator('w'), list.Items(1));
    EXPECT_EQ(list.FindAccelerator('e'), nullptr);
}

TEST(EditButtons, AnchorsFollowTheHostsSize)
{
    QWidget host;
    host.resize(100, 30);
    TI_EditButtons list(&host);
    list.Hook();
    TI_EditButton *right = list.Add();
    right->Anchor = 1;
    right->SetBounds(80, 2, 16, 16);
    TI_EditButton *centre = list.Add();
    centre->Anchor = 9;
    centre->SetBounds(40, 2, 16, 16);
    TI_EditButton *fixed = list.Add();
    fixed->SetBounds(2, 2, 16, 16);
    // Qt holds back resize events for a hidden widget, so the host is shown first to let the
    // change from 100 to 120 arrive at once.
    host.show();
    host.resize(120, 30);
    // The host grew by 20: anchor 1 follows the whole change (80 + 20), anchor 9 follows half of
    // it (40 + 10), and the default anchor leaves the button where it was.
    EXPECT_EQ(right->Left(), 100);
    EXPECT_EQ(centre->Left(), 50);
    EXPECT_EQ(fixed->Left(), 2);
    // Half of -21 is cut to -10, so 50 becomes 40; rounding down would give 39.
    list.MoveButtons(-21, 0);
    EXPECT_EQ(centre->Left(), 40) << "halves round toward zero";
}

TEST(EditButtons, HostMouseReachesTheButtons)
{
    QWidget host;
    host.resize(60, 20);
    TI_EditButtons list(&host);
    // Events here go to the widget rather than to MouseEvent, so the list must be hooked to the
    // host before they are sent.
    list.Hook();
    TI_EditButton *b = list.Add();
    b->SetBounds(10, 2, 16, 16);
    int clicks = 0;
    b->OnClick = [&](TI_EditButton *) { ++clicks; };
    int hotChanges = 0;
    b->OnHotChange = [&](TI_EditButton *, bool) { ++hotChanges; };
    host.show();
    testsupport::mouseEvent(&host, QEvent::MouseMove, QPoint(15, 5));
    EXPECT_EQ(b->State(), 2);
    EXPECT_EQ(list.HotButton(), b);
    testsupport::mouseClick(&host, QPoint(15, 5));
    EXPECT_EQ(clicks, 1);
    testsupport::mouseEvent(&host, QEvent::MouseMove, QPoint(45, 5));
    EXPECT_EQ(b->State(), 0);
    // The press and release in between do not count as hot changes, because the pointer stayed
    // over the button.
    EXPECT_EQ(hotChanges, 2) << "entering and leaving";
}

TEST(EditButtons, ButtonPaintsOverItsHost)
{
    QWidget host;
    host.resize(40, 20);
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    TI_EditButtons list(&host);
    list.Hook();
    TI_EditButton *b = list.Add();
    b->Color = platform::clRed;
    b->SetStyle(5); // no frame
    b->SetBounds(20, 2, 16, 16);
    QImage image(40, 20, QImage::Format_RGB32);
    // render() draws the widget into the image without showing it. The pixel at (28, 10) is near
    // the middle of the button, and (5, 10) lies on the bare host.
    host.render(&image);
    EXPECT_EQ(image.pixelColor(28, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::white));
    b->SetVisible(false);
    // The same image is reused, so the red pixel has to be painted over; the white auto-filled
    // background does that.
    host.render(&image);
    EXPECT_EQ(image.pixelColor(28, 10), QColor(Qt::white));
}

TEST(EditButtonsData, RoundTripKeepsEveryField)
{
    QWidget host;
    TI_EditButtons list(&host);
    TI_EditButton *b = list.Add();
    // A negative position checks that the sign survives being stored.
    b->SetBounds(-3, 4, 20, 18);
    b->SetLayout(3);
    b->SetStyle(4);
    b->SetEventStyle(esDropDown);
    b->Tag = 77;
    b->SetImageIndex(5);
    b->SetEnabled(false);
    b->Anchor = 9;
    b->DisabledStyle = 3;
    b->NonClient = false;
    b->AutoRelease = false;
    // The two bytes above 127 check that captions are kept byte for byte.
    b->SetCaption("S\xFC\xDF");
    b->SetHint("Tipp");
    // A second button shows that the reader finds the next record behind the texts of the first,
    // whose length varies.
    list.Add()->SetCaption("Zwei");
    const std::string data = list.WriteData();

    QWidget other;
    TI_EditButtons copy(&other);
    ASSERT_TRUE(copy.ReadData(data));
    ASSERT_EQ(copy.Count(), 2);
    TI_EditButton *c = copy.Items(0);
    EXPECT_EQ(c->Left(), -3);
    EXPECT_EQ(c->Top(), 4);
    EXPECT_EQ(c->Width(), 20);
    EXPECT_EQ(c->Height(), 18);
    EXPECT_EQ(c->Layout(), 3);
    EXPECT_EQ(c->Style(), 4);
    EXPECT_EQ(c->EventStyle(), esDropDown);
    EXPECT_EQ(c->Tag, 77);
    EXPECT_EQ(c->ImageIndex(), 5);
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(c->Anchor, 9);
    EXPECT_EQ(c->DisabledStyle, 3);
    EXPECT_FALSE(c->NonClient);
    EXPECT_FALSE(c->AutoRelease);
    EXPECT_EQ(c->Caption(), "S\xFC\xDF");
    EXPECT_EQ(c->Hint(), "Tipp");
    EXPECT_EQ(copy.Items(1)->Caption(), "Zwei");
    EXPECT_EQ(copy.Items(1)->Hint(), "");
    // Writing the copy again and comparing bytes also covers stored fields that have no check of
    // their own above.
    EXPECT_EQ(copy.WriteData(), data);
}

TEST(EditButtonsData, TheMostButtonsAFormMayCarryAreRead)
{
    // The length is passed explicitly because the literal contains NUL bytes, which would
    // otherwise end the string at once.
    std::string data("\0\x01\0\0", 4); // 256
    // Each 8 zero bytes are a record length of 0 and two text lengths of 0, so the record is
    // complete and the button takes its defaults.
    for (int i = 0; i < 256; ++i)
        data += std::string(8, '\0');
    QWidget host;
    TI_EditButtons list(&host);
    ASSERT_TRUE(list.ReadData(data));
    EXPECT_EQ(list.Count(), 256);
}

TEST(EditButtonsData, StyleAboveSixReadsAsOne)
{
    QWidget host;
    TI_EditButtons list(&host);
    list.Add()->SetStyle(2);
    std::string data = list.WriteData();
    // Style follows the 2-byte Layout and the 4-byte Tag, hence offset 6 in the record. Reading
    // into the same list also shows that its old button, with style 2, is replaced.
    data[12 + 6] = 9;
    ASSERT_TRUE(list.ReadData(data));
    EXPECT_EQ(list.Items(0)->Style(), 1);
}

TEST(EditButtonsData, ShortRecordsTakeDefaults)
{
    // one button with a 12-byte record: Layout 0, Tag 5, Style 3, EventStyle 1, Top 7
    std::string data;
    // Writes the low n bytes of v, lowest first, so put(12, 4) appends 0C 00 00 00.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            data += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(1, 4);
    put(12, 4);
    // One 4-byte value fills both 2-byte text lengths: the low half is 3 for the caption, the high
    // half 0 for the hint.
    put(3, 4); // caption "OK" with NUL, no hint
    put(0, 2);
    put(5, 4);
    put(3, 2);
    put(1, 2);
    put(7, 2);
    data += std::string("OK\0", 3);
    QWidget host;
    TI_EditButtons list(&host);
    list.DefaultAnchor = 4;
    ASSERT_TRUE(list.ReadData(data));
    TI_EditButton *b = list.Items(0);
    EXPECT_EQ(b->Layout(), 0);
    EXPECT_EQ(b->Tag, 5);
    EXPECT_EQ(b->Style(), 3);
    EXPECT_EQ(b->EventStyle(), esDropDown);
    EXPECT_EQ(b->Top(), 7);
    // The record ends after Top, so from here on the values are defaults. The anchor is the list's
    // DefaultAnchor, which therefore has to be set before reading.
    EXPECT_EQ(b->Left(), 0);
    EXPECT_EQ(b->ImageIndex(), -1);
    EXPECT_TRUE(b->Enabled());
    EXPECT_EQ(b->Anchor, 4);
    EXPECT_EQ(b->DisabledStyle, 1);
    EXPECT_TRUE(b->AutoRelease);
    EXPECT_EQ(b->Caption(), "OK");
}

TEST(EditButtonsData, HostileDataIsRefusedAndChangesNothing)
{
    QWidget host;
    TI_EditButtons source(&host);
    source.Add()->SetCaption("Eins");
    source.Add()->SetHint("Hinweis");
    const std::string good = source.WriteData();

    std::vector<std::pair<const char *, std::string>> cases;
    cases.emplace_back("empty", std::string());
    cases.emplace_back("cut count", good.substr(0, 3));
    // The cuts fall inside different parts: 6 in the record length, 11 in the text lengths, 20 in
    // the fields that start at 12, and the last one drops a single byte.
    for (std::size_t cut :
         {std::size_t(6), std::size_t(11), std::size_t(20), std::size_t(45), good.size() - 1})
        cases.emplace_back("cut data", good.substr(0, cut));
    std::string longRecord = good;
    longRecord[4] = 31; // a record longer than 30 bytes
    cases.emplace_back("long record", longRecord);
    std::string hugeRecord = good;
    hugeRecord[7] = '\x7F';
    cases.emplace_back("huge record", hugeRecord);
    std::string hugeCaption = good;
    // Byte 9 is the high byte of the caption length, so the length claims over 32000 bytes that do
    // not follow; byte 11 does the same for the hint.
    hugeCaption[9] = '\x7F';
    cases.emplace_back("caption past the end", hugeCaption);
    std::string hugeHint = good;
    hugeHint[11] = '\x7F';
    cases.emplace_back("hint past the end", hugeHint);
    std::string manyButtons = good;
    // The top byte of the count makes it over two thousand million buttons, far more than the data
    // holds.
    manyButtons[3] = '\x7F';
    cases.emplace_back("count past the end", manyButtons);
    // 257 empty records: more buttons than any form carries
    std::string tooMany("\x01\x01\0\0", 4);
    // All 257 records are present, so only the limit on the count can refuse them; 256 such
    // records are accepted above.
    for (int i = 0; i < 257; ++i)
        tooMany += std::string(8, '\0');
    cases.emplace_back("257 buttons", tooMany);
    std::string giant = good;
    giant[12 + 16] = '\xFF'; // width 32767: a 4 GiB picture to paint
    giant[12 + 17] = '\x7F';
    cases.emplace_back("giant button", giant);

    for (const auto &[what, data] : cases) {
        QWidget target;
        TI_EditButtons list(&target);
        // The list starts with a button of its own, so a read that cleared or partly filled it
        // before failing would be noticed.
        list.Add()->SetCaption("bleibt");
        EXPECT_FALSE(list.ReadData(data)) << what;
        ASSERT_EQ(list.Count(), 1) << what;
        EXPECT_EQ(list.Items(0)->Caption(), "bleibt") << what;
    }
}

TEST(EditButtonsData, StoredOnlyWhenItDiffersFromTheAncestor)
{
    QWidget host;
    TI_EditButtons list(&host);
    EXPECT_FALSE(list.ShouldStoreData(nullptr));
    list.Add()->SetCaption("A");
    EXPECT_TRUE(list.ShouldStoreData(nullptr));
    TI_EditButtons ancestor(&host);
    ancestor.Add()->SetCaption("A");
    // Both lists were built separately, so the comparison goes by content; one differing field,
    // the image index below, is enough to store the data again.
    EXPECT_FALSE(list.ShouldStoreData(&ancestor));
    ancestor.Items(0)->SetImageIndex(2);
    EXPECT_TRUE(list.ShouldStoreData(&ancestor));
}
