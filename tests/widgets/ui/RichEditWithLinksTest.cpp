/*
 * Drives a rich text edit with synthetic key, mouse, clipboard and drag events and checks its
 * document, its callbacks and its painted pixels. A shared fixture shows a form, gives the edit
 * the focus and records reported link clicks, so a test sends input and then reads back text,
 * marks, caret or focus. Pictures are refused until objects are allowed, which the paste and drop
 * tests check before and after the switch. The colour functions at the end are tested from tables
 * and need no widget.
 */
#include "ui/RichEditWithLinks.h"

#include "platform/files/Stream.h"
#include "support/CaseNames.h"
#include "support/WidgetEvents.h"
#include "ui/Luminance.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace widgets;
using namespace testsupport;

namespace {

struct Click
{
    // The range is half open: cpMin is the first position of the link and cpMax the one after its
    // last character, so 5 to 22 covers 17 characters.
    int cpMin = 0;
    int cpMax = 0;
    std::string text;
};

// A form with the rich edit above a line edit, so focus has somewhere to go.
class RichEditForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(form.get());
        edit = new TRichEditWithLinks(form.get());
        next = new QLineEdit(form.get());
        layout->addWidget(edit);
        layout->addWidget(next);
        form->resize(400, 300);
        // A fatal failure here keeps the test body from running. The key helper is given no
        // widget, so the tests depend on an active window and on the focus set next.
        ASSERT_TRUE(showActive(form.get()));
        edit->setFocus();
        edit->OnHyperlinkClicked
            = [this](TRichEditWithLinks *sender, int cpMin, int cpMax, const std::string &text) {
                  EXPECT_EQ(sender, edit);
                  clicks.push_back({cpMin, cpMax, text});
              };
    }

    // Only a line break gets a real key code. Other characters travel as the text of an unknown
    // key, so the edit must take them from the event's text.
    void type(const QString &text)
    {
        for (QChar c : text)
            keyClick(c == u'\n' ? Qt::Key_Return : Qt::Key_unknown, Qt::NoModifier, QString(c));
    }

    // The middle of the character at a document position, in viewport coordinates.
    QPoint charCentre(int position) const
    {
        // Averages the caret x before and after the character. It therefore needs a following
        // position on the same visual line; at the end of the text the second setPosition would
        // fail and leave the caret where it was.
        QTextCursor c(edit->document());
        c.setPosition(position);
        const QRect left = edit->cursorRect(c);
        c.setPosition(position + 1);
        const QRect right = edit->cursorRect(c);
        return {(left.x() + right.x()) / 2, left.center().y()};
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        QWidget *vp = edit->viewport();
        // Qt separates the button that caused an event from the buttons held during it. A move has
        // no causing button, and a release passes NoButton in buttons because the left one is
        // already up.
        QMouseEvent e(type,
                      QPointF(pos),
                      QPointF(vp->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }

    std::unique_ptr<QWidget> form;
    TRichEditWithLinks *edit = nullptr;
    QLineEdit *next = nullptr;
    std::vector<Click> clicks;
};

TEST_F(RichEditForm, PlainClickOnATypedLinkReportsItsRangeAndText)
{
    // "Web: " fills positions 0 to 4, so the 17 characters of the address run from 5 up to 22.
    // Position 12, clicked below, is the first letter of "example".
    type("Web: http://example.de bitte");
    ASSERT_EQ(edit->Links().size(), 1u);
    // The mark ends with the link, not with what was typed after it.
    const QList<QTextEdit::ExtraSelection> marks = edit->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].cursor.selectionStart(), 5);
    EXPECT_EQ(marks[0].cursor.selectionEnd(), 22);
    mouseClick(edit->viewport(), charCentre(12));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].cpMin, 5);
    EXPECT_EQ(clicks[0].cpMax, 22);
    EXPECT_EQ(clicks[0].text, "http://example.de");
    // A click beside the link raises nothing.
    mouseClick(edit->viewport(), charCentre(1));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(RichEditForm, ReleaseWithASelectionRaisesNoLinkEvent)
{
    type("http://example.de");
    // Press and release both lie inside the link, so only the selection made by dragging can be
    // what holds the event back.
    mouse(QEvent::MouseButtonPress, charCentre(2), Qt::LeftButton);
    mouse(QEvent::MouseMove, charCentre(10), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, charCentre(10), Qt::NoButton);
    ASSERT_TRUE(edit->textCursor().hasSelection());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(RichEditForm, LinksFollowTheTextAsItChanges)
{
    // "Siehe " takes 6 characters, the first address 14 and " und " 5, which puts the second link
    // at 25.
    edit->setPlainText("Siehe www.example.de und mailto:info@example.de");
    ASSERT_EQ(edit->Links().size(), 2u);
    EXPECT_EQ(edit->Links()[1].Start, 25);
    // Typing into the middle of an address makes it longer; a blank splits it off.
    QTextCursor c(edit->document());
    // Position 9 lies between "www" and ".example.de". After the blank neither half counts as a
    // link, so one link remains, moved on by one to 26.
    c.setPosition(9);
    edit->setTextCursor(c);
    type(" ");
    ASSERT_EQ(edit->Links().size(), 1u);
    EXPECT_EQ(edit->Links()[0].Start, 26);
    // The marks are no formats of the document: the written text carries no underline.
    QTextCursor inLink(edit->document());
    inLink.setPosition(30);
    EXPECT_FALSE(inLink.charFormat().fontUnderline());
    EXPECT_FALSE(inLink.charFormat().isAnchor());
}

TEST_F(RichEditForm, TabMovesTheFocusAndCtrlTabTypesATab)
{
    // Both key events carry the same tab text; only the modifier decides whether the focus moves
    // or the character is inserted.
    keyClick(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    edit->setFocus();
    keyClick(Qt::Key_Tab, Qt::ControlModifier, "\t");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->toPlainText(), "\t");
}

TEST_F(RichEditForm, BlockKeysAreReportedAfterTheCaretMoved)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("Zeile %1\n").arg(i);
    edit->setPlainText(text);
    edit->moveCursor(QTextCursor::Start);
    std::vector<std::pair<int, int>> seen; // key, caret position at the time
    // The callback stores the caret while the key is being reported, so a call made before the
    // movement would record the old position and fail the checks below.
    edit->OnBlockKeyDown = [&](TRichEditWithLinks *, QKeyEvent &key) {
        seen.emplace_back(key.key(), edit->textCursor().position());
    };
    keyClick(Qt::Key_PageDown);
    keyClick(Qt::Key_Down);
    keyClick(Qt::Key_End);
    // Three keys are sent but two reports are expected: the plain Down key must not come through.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, Qt::Key_PageDown);
    EXPECT_GT(seen[0].second, 0);
    EXPECT_EQ(seen[1].first, Qt::Key_End);
    // A block's length includes its separator, hence the minus one for the last caret position in
    // the line.
    EXPECT_EQ(seen[1].second,
              edit->textCursor().block().position() + edit->textCursor().block().length() - 1);
}

TEST_F(RichEditForm, StreamAtItsEndIsInsertedWholeAtTheSelection)
{
    edit->setPlainText("ab");
    QTextCursor c(edit->document());
    // Selects just the "b", so the inserted "xy" replaces it and leaves "axy".
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    platform::MemoryStream stream(R"({\rtf1\ansi {\b x}y})");
    // With the position at the end, a plain read would yield nothing, so the function has to go
    // back to the start itself.
    stream.seek(0, platform::SeekOrigin::End);
    ASSERT_TRUE(StreamRtfIntoSelection(*edit, stream));
    EXPECT_EQ(edit->toPlainText(), "axy");
    QTextCursor at(edit->document());
    at.setPosition(2); // the format of the character before: "x"
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(3);
    EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(RichEditForm, StreamWithoutRtfChangesNothing)
{
    edit->setPlainText("ab");
    platform::MemoryStream stream("kein RTF");
    EXPECT_FALSE(StreamRtfIntoSelection(*edit, stream));
    EXPECT_EQ(edit->toPlainText(), "ab");
}

// Counts text fragments with an image format. Neighbouring pictures with an identical format share
// a fragment and would count once, which is enough for telling none from one.
int imagesIn(const QTextDocument &doc)
{
    int images = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                ++images;
        }
    }
    return images;
}

TEST_F(RichEditForm, PastedPictureOnlyWhenObjectsAreAllowed)
{
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    // The clipboard stays the same for both pastes, so the different outcome comes from the
    // setting alone.
    edit->paste();
    EXPECT_EQ(imagesIn(*edit->document()), 0);
    EXPECT_TRUE(edit->toPlainText().isEmpty());

    edit->setAllowObjects(true);
    edit->paste();
    EXPECT_EQ(imagesIn(*edit->document()), 1);
}

TEST_F(RichEditForm, DroppedPictureOnlyWhenObjectsAreAllowed)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QMimeData data;
    data.setImageData(picture);
    // Sends only the enter event, whose acceptance tells whether a drop would be allowed; nothing
    // is inserted. The mime data is passed by pointer and must outlive each call.
    const auto enter = [&] {
        QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(enter());
    edit->setAllowObjects(true);
    EXPECT_TRUE(enter());
}

TEST_F(RichEditForm, HtmlWithPicturesComesInAsTextWithoutObjects)
{
    // Allocated with new because the clipboard takes ownership of the mime data.
    auto *withPicture = new QMimeData;
    withPicture->setHtml("<b>fett</b><img src=\"file:///tmp/x.png\">");
    withPicture->setText("fett");
    QApplication::clipboard()->setMimeData(withPicture);
    edit->paste();
    EXPECT_EQ(edit->toPlainText(), "fett");
    EXPECT_EQ(imagesIn(*edit->document()), 0);
    // Html without pictures keeps its formats.
    auto *bold = new QMimeData;
    bold->setHtml("<b>dick</b>");
    QApplication::clipboard()->setMimeData(bold);
    edit->paste();
    QTextCursor at(edit->document());
    // The second paste follows the first, giving "fettdick". Position 6 reads the format of the
    // "i", well inside the bold part.
    at.setPosition(6);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(RichEditForm, WithoutDragDropNoDropIsAccepted)
{
    QMimeData data;
    data.setText("Hallo");
    const auto enter = [&] {
        QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(enter());
    edit->setOLEDragDrop(false);
    EXPECT_FALSE(enter());
}

TEST_F(RichEditForm, ClearEmptiesTheTextAndItsModifiedFlag)
{
    type("abc");
    // Makes sure the flag was set beforehand, so that its absence later is the work of Clear.
    ASSERT_TRUE(edit->document()->isModified());
    edit->Clear();
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    EXPECT_FALSE(edit->document()->isModified());
}

// The cue text on a control colour: the colour it must show in, sampled from the painted edit.
struct CueCase
{
    std::string name;
    QColor base;
    QColor cue;
};

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class CueText : public RichEditForm, public ::testing::WithParamInterface<CueCase>
{
protected:
    // Pixels of the cue colour over the cue's line.
    int cuePixels()
    {
        const QImage image = edit->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < 20 && y < image.height(); ++y) {
            for (int x = 0; x < 200 && x < image.width(); ++x) {
                // The mask drops the alpha byte, leaving red, green and blue to be compared
                // exactly. Smoothed edge pixels in mixed shades are not counted.
                if ((image.pixel(x, y) & 0xFFFFFFu) == (GetParam().cue.rgb() & 0xFFFFFFu))
                    ++count;
            }
        }
        return count;
    }
};

TEST_P(CueText, ShowsOnBlankTextAndGoesWithTheFirstLetter)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, GetParam().base);
    // Typed text in a colour whose smoothed edges can never be the grey or white of the cue.
    pal.setColor(QPalette::Text, QColor(0, 0, 255));
    edit->setPalette(pal);
    // The caret is painted inverted (white on black), whether it blinks on or off.
    edit->setCursorWidth(0);
    EXPECT_EQ(edit->CueColor().rgb(), GetParam().cue.rgb());
    // Without a cue text the count must be zero, which shows that neither the background nor a
    // frame supplies the colour by itself.
    EXPECT_EQ(cuePixels(), 0);
    edit->setCueText("Nachricht eingeben HHHH");
    EXPECT_GT(cuePixels(), 0);
    // Blanks and a line break leave the cue visible, so the rule is blank text and not an empty
    // document.
    type("  \n ");
    EXPECT_GT(cuePixels(), 0);
    type("x");
    EXPECT_EQ(cuePixels(), 0);
    keyClick(Qt::Key_Backspace);
    EXPECT_GT(cuePixels(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    CueText,
    ::testing::Values(CueCase{"light grey on white", QColor(255, 255, 255), QColor(212, 212, 212)},
                      CueCase{"white on black", QColor(0, 0, 0), QColor(255, 255, 255)}),
    namedBy(&CueCase::name));

struct LuminanceCase
{
    std::string name;
    platform::TColor color;
    int amount;
    platform::TColor expected;
};

class AdjustLuminanceTable : public ::testing::TestWithParam<LuminanceCase>
{
};

TEST_P(AdjustLuminanceTable, RaisesTheLuminance)
{
    EXPECT_EQ(AdjustLuminance(GetParam().color, GetParam().amount), GetParam().expected);
    // A repeated request gives the same from the cache, another one its own result.
    EXPECT_EQ(AdjustLuminance(GetParam().color, GetParam().amount), GetParam().expected);
    EXPECT_EQ(AdjustLuminance(platform::clBlack, 0), platform::clBlack);
}

// Luminance runs from 0 to 240 and is clamped at both ends. Black by 200 gives 200 * 255 / 240 =
// 212.5, cut to 212. Red starts at 120, so 40 more makes 160, two thirds of the range; at full
// saturation red stays 255 while the other channels rise to a third, 85. Grey 128 becomes
// luminance 120 and returns as 127, so even an amount of 0 can change a colour.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    AdjustLuminanceTable,
    ::testing::Values(
        LuminanceCase{"black by 200 is light grey",
                      platform::clBlack,
                      200,
                      platform::RGBColor(212, 212, 212)},
        LuminanceCase{"white stays white", platform::clWhite, 200, platform::clWhite},
        LuminanceCase{"black by 240 is white", platform::clBlack, 240, platform::clWhite},
        LuminanceCase{"red by 40 is pink", platform::clRed, 40, platform::RGBColor(255, 85, 85)},
        LuminanceCase{"below black stays black", platform::clBlack, -30, platform::clBlack},
        LuminanceCase{"mid grey by 0 rounds down a step",
                      platform::clGray,
                      0,
                      platform::RGBColor(127, 127, 127)}),
    namedBy(&LuminanceCase::name));

TEST(ColorRGBToHLS, GreyHasHue160AndNoSaturation)
{
    // The fields are hue, luminance and saturation. Grey has no hue of its own and gets 160, the
    // same value as blue, so only the saturation tells them apart. The extra parentheses keep the
    // macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(ColorRGBToHLS(platform::clGray), (HlsColor{160, 120, 0}));
    EXPECT_EQ(ColorRGBToHLS(platform::clRed), (HlsColor{0, 120, 240}));
    EXPECT_EQ(ColorRGBToHLS(platform::clBlue), (HlsColor{160, 120, 240}));
    EXPECT_EQ(ColorHLSToRGB(HlsColor{0, 120, 240}), platform::clRed);
}

} // namespace
