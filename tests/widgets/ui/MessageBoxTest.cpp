/*
 * Checks the text helpers behind the message box and the modal box itself, from its keys, clicks
 * and links to its pixel layout. The ShowInfoBox, ShowQuestionBox and input box calls block until
 * the box closes, so a test first queues a driver with whenBoxShows, then makes the call, and the
 * driver acts from inside the modal loop. Results come back as the return value or through a
 * string or list the call fills. The layout tests instead construct a TFSB_BOX with a made-up
 * screen size, show one button panel, set the text and call layoutForShow before they measure. The
 * link opener is shared by the whole process, so LinkRecorder installs and removes it around a
 * test.
 */
#include "ui/MessageBox.h"

#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"
#include "ui/MessageBoxForm.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace widgets;
using namespace testsupport;

namespace {

// Ends the last line with a break too, so numberedLines(2) is "L1\r\nL2\r\n". Against joinedLines,
// which has no break at the end, this also checks that MessageToHtml drops the trailing one.
std::string numberedLines(int count)
{
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += "L" + std::to_string(i) + "\r\n";
    return s;
}

std::string joinedLines(int from, int to)
{
    std::string s;
    // The separator goes in front of every item but the first, so joinedLines(1, 3) gives
    // "L1<br>L2<br>L3" and a range with from above to gives an empty string.
    for (int i = from; i <= to; ++i)
        s += (s.empty() ? "" : "<br>") + ("L" + std::to_string(i));
    return s;
}

// Runs Driver on the box once its modal loop is up (the box made the active window); a box
// the driver leaves open is closed after two seconds so a failing test cannot hang.
void whenBoxShows(std::function<void(TFSB_BOX *)> driver)
{
    // The zero timer fires once an event loop runs, which is the one the blocking call starts, so
    // this must be queued before that call. The driver is copied into the lambda because
    // whenBoxShows returns long before it runs. Locals the driver captures by reference stay
    // alive, as the test is still waiting in the call.
    QTimer::singleShot(0, [driver] {
        QPointer<TFSB_BOX> box = qobject_cast<TFSB_BOX *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this callback, not the test: the driver is then skipped and
        // the code after the blocking call still decides on its own expectations.
        ASSERT_TRUE(box);
        QApplication::setActiveWindow(box);
        driver(box);
        // The two seconds start when the driver returns. Usually the box is closed or destroyed by
        // then, possibly with a later test already running; the QPointer turns null on
        // destruction, so the late callback does nothing.
        QTimer::singleShot(2000, [box] {
            if (box && box->isVisible()) {
                ADD_FAILURE() << "box left open";
                box->done(99);
            }
        });
    });
}

// Records the links the box opens; "bad" links fail to open.
struct LinkRecorder
{
    // Holds the URLs that were opened successfully, in order; a refused one leaves no entry.
    std::vector<std::string> opened;
    LinkRecorder()
    {
        // The callback keeps a pointer to this object, so a recorder must stay where it was
        // constructed, as a local of the test, and must not be copied.
        SetMessageBoxLinkOpener([this](const std::string &url) {
            if (url.find("bad") != std::string::npos)
                return false;
            opened.push_back(url);
            return true;
        });
    }
    // Replaces the callback so that no later box calls into a recorder that is gone.
    ~LinkRecorder() { SetMessageBoxLinkOpener({}); }
};

} // namespace

// The length cases pin the limit: 21 lines pass unchanged, while 22 or more become the first 21, a
// row of dots and the very last line, 23 rows in the end. So 22 lines grow by one row, and 25
// lines lose L22 to L24. Empty lines vanish at the start but stay in the middle, and a break is
// recognised in either notation and in any letter case.
TEST(MessageToHtml, JoinsLinesAndCutsLongTexts)
{
    struct Case
    {
        std::string msg, expected;
    };
    const std::vector<Case> cases = {
        {"A\r\nB<br>C", "A<br>B<br>C"},
        {"A<bR>B", "A<br>B"},
        {"\r\n\r\nFirst\r\nSecond", "First<br>Second"},
        {"A\r\n\r\nB", "A<br><br>B"},
        {"", ""},
        {"<B>bold</B>", "<B>bold</B>"},
        {numberedLines(21), joinedLines(1, 21)},
        {numberedLines(22), joinedLines(1, 21) + "<br>................<br>L22"},
        {numberedLines(25), joinedLines(1, 21) + "<br>................<br>L25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessageToHtml(c.msg), c.expected) << c.msg;
}

// The replacement carries on behind the inserted text: "aaa" with "a" turned into "aa" ends as six
// letters, where a rescan would never finish. An empty search text leaves the string as it is.
TEST(MessageToHtml, ReplaceIgnoresAsciiCaseAndDoesNotRescan)
{
    struct Case
    {
        std::string s, oldText, newText, expected;
    };
    const std::vector<Case> cases = {
        {"a<Br>b<BR>c", "<br>", "|", "a|b|c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"xAbx", "ab", "", "xx"},
        {"", "a", "b", ""},
        {"abc", "", "z", "abc"},
        {"\xE4\xC4", "\xC4", "z", "\xE4z"}, // only ASCII letters fold
    };
    // Copies each case because the function edits its first argument in place and the table is
    // const.
    for (Case c : cases) {
        ReplaceTextIgnoreCase(c.s, c.oldText, c.newText);
        EXPECT_EQ(c.s, c.expected);
    }
    // The texts handed to this unit are single-byte Latin-1, hence one byte \xF6 for the umlaut.
    EXPECT_EQ(ErrorMessagePrefix(), "<B>M\xF6glicher Fehler:</B><BR>");
}

// Each round first sends two keys that must not close the box, then the one that must. The focus
// has to be on FB_BREAK2 from the start, with no click needed.
TEST(MessageBox, InfoBoxClosesOnAnyUnmodifiedKey)
{
    struct Case
    {
        int key;
        QString text;
    };
    for (const Case &c : {Case{Qt::Key_Space, QStringLiteral(" ")},
                          Case{Qt::Key_A, QStringLiteral("a")},
                          Case{Qt::Key_F5, QString()}}) {
        // Starts as false so that the expectation after the call also fails if the driver never
        // ran.
        bool stillOpenAfterShiftA = false;
        whenBoxShows([&](TFSB_BOX *box) {
            EXPECT_EQ(QApplication::focusWidget(), box->FB_BREAK2);
            // No title is passed to ShowInfoBox here, so the box falls back to the application's
            // display name.
            EXPECT_EQ(box->windowTitle(), QGuiApplication::applicationDisplayName());
            EXPECT_TRUE(box->FBhelpS->isHidden());
            keyClick(Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
            keyClick(Qt::Key_F1);
            // Read after both keys, so it covers F1 as well: F1 carries no modifier and still must
            // leave the box open.
            stillOpenAfterShiftA = box->isVisible();
            keyClick(c.key, Qt::NoModifier, c.text);
        });
        ShowInfoBox("Hallo");
        EXPECT_TRUE(stillOpenAfterShiftA) << c.key;
    }
}

TEST(MessageBox, InfoBoxShowsTheCutMessage)
{
    QString shown;
    whenBoxShows([&](TFSB_BOX *box) {
        // Copied out before Escape is sent, because the box cannot be asked any more once the call
        // has returned.
        shown = box->messageHtml();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Titel"));
        keyClick(Qt::Key_Escape);
    });
    ShowInfoBox(numberedLines(25), {}, "Titel");
    // Looks for the joint of the cut text: of the 25 lines, L21 is followed by the dots and then
    // directly by L25.
    EXPECT_TRUE(shown.contains(QStringLiteral("L21<br>................<br>L25")));
    EXPECT_FALSE(shown.contains(QStringLiteral("L22")));
}

// Every way of closing the box is one row: its act runs in the modal loop and expected is what the
// call returns. The box opens with the focus on FB_OK, so Enter or Space alone answers yes,
// whereas Escape, closing the window and following a link all count as no.
TEST(MessageBox, QuestionBoxAnswers)
{
    LinkRecorder links;
    struct Case
    {
        const char *name;
        std::function<void(TFSB_BOX *)> act;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"Enter on Ja", [](TFSB_BOX *) { keyClick(Qt::Key_Return); }, true},
        {"click Ja", [](TFSB_BOX *b) { mouseClick(b->FB_OK, QPoint(5, 5)); }, true},
        {"Space on Ja", [](TFSB_BOX *) { keyClick(Qt::Key_Space, {}, QStringLiteral(" ")); }, true},
        {"Esc", [](TFSB_BOX *) { keyClick(Qt::Key_Escape); }, false},
        {"click Nein", [](TFSB_BOX *b) { mouseClick(b->FB_BREAK1, QPoint(5, 5)); }, false},
        {"Right then Enter",
         [](TFSB_BOX *b) {
             // The arrow key only moves the focus; the answer is given by the Enter that follows
             // and goes to the button focused by then.
             keyClick(Qt::Key_Right);
             EXPECT_EQ(QApplication::focusWidget(), b->FB_BREAK1);
             keyClick(Qt::Key_Return);
         },
         false},
        {"Right, Left, Enter",
         [](TFSB_BOX *) {
             keyClick(Qt::Key_Right);
             keyClick(Qt::Key_Left);
             keyClick(Qt::Key_Return);
         },
         true},
        {"close button", [](TFSB_BOX *b) { b->close(); }, false},
        {"link",
         [](TFSB_BOX *b) {
             // Emits the label's signal directly, which spares the test from finding the link's
             // position in the rendered text.
             emit b->messageLabel->linkActivated(QStringLiteral("file:///tmp/x.pdf"));
         },
         false},
    };
    for (const Case &c : cases) {
        whenBoxShows([&](TFSB_BOX *box) {
            EXPECT_EQ(QApplication::focusWidget(), box->FB_OK) << c.name;
            c.act(box);
        });
        EXPECT_EQ(ShowQuestionBox("Wirklich <a href=\"file:///tmp/x.pdf\">l\xF6schen</a>?"),
                  c.expected)
            << c.name;
    }
    // The recorder spans all cases, so exactly one entry shows that just the link case opened
    // something. The ASSERT also protects the access to the first element below.
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], "/tmp/x.pdf");
}

// A refused link must not count as an answer. The opener returns false for this URL, the box stays
// up without its closing-by-link mark, and the later click on FB_OK still yields true.
TEST(MessageBox, LinkThatCannotBeOpenedKeepsTheBoxOpen)
{
    LinkRecorder links;
    bool openAfterBadLink = false;
    whenBoxShows([&](TFSB_BOX *box) {
        emit box->messageLabel->linkActivated(QStringLiteral("http://bad.example/"));
        // Taken before the click, since that closes the box and would hide a wrong close caused by
        // the link.
        openAfterBadLink = box->isVisible() && !box->closingByLink();
        mouseClick(box->FB_OK, QPoint(3, 3));
    });
    EXPECT_TRUE(ShowQuestionBox("Frage", {}, {}));
    EXPECT_TRUE(openAfterBadLink);
    EXPECT_TRUE(links.opened.empty());
}

// The help text starts folded away and its button works once: the click shows the panel and
// disables the button. The box grows by exactly the panel's height, so the message above keeps its
// room.
TEST(MessageBox, HelpButtonUnfoldsTheHelpText)
{
    whenBoxShows([&](TFSB_BOX *box) {
        EXPECT_FALSE(box->FBhelpQ->isHidden());
        EXPECT_TRUE(box->FP_help->isHidden());
        // Has to be read before the click, as the difference to the unfolded height is what is
        // checked.
        const int before = box->height();
        mouseClick(box->FBhelpQ, QPoint(5, 5));
        EXPECT_FALSE(box->FP_help->isHidden());
        EXPECT_FALSE(box->FBhelpQ->isEnabled());
        EXPECT_TRUE(box->helpLabel->text().contains(QStringLiteral("Zeile 1<br>Zeile 2")));
        // The panel is as high as the text wrapped at 402 pixels plus 5 pixels.
        EXPECT_EQ(box->FP_help->height(), box->helpLabel->heightForWidth(402) + 5);
        EXPECT_EQ(box->height(), before + box->FP_help->height());
        // The help panel lies between the message and the buttons.
        EXPECT_LE(box->FP_help->geometry().bottom(), box->Pquestion->geometry().top());
        keyClick(Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowQuestionBox("Frage", "Zeile 1\r\nZeile 2"));
}

// Runs three boxes on the same result string: one accepted with Enter, one cancelled by button and
// one cancelled by Escape. Cancelling overwrites the string with an empty one instead of keeping
// the default or the old value.
TEST(MessageBox, InputBoxReturnsTrimmedTextOrEmptyAfterCancel)
{
    std::string result = "unchanged";
    whenBoxShows([&](TFSB_BOX *box) {
        EXPECT_EQ(QApplication::focusWidget(), box->FINPE);
        EXPECT_EQ(box->FINPE->currentText(), QStringLiteral("Vorgabe"));
        EXPECT_TRUE(box->FB_HELPI->isHidden());
        // Selects the default text so that the first typed key replaces it.
        box->FINPE->lineEdit()->selectAll();
        keyClick(Qt::Key_Space, {}, QStringLiteral(" "));
        keyClick(Qt::Key_X, {}, QStringLiteral("x"));
        // Inserted as text rather than typed, because a Tab key would move the focus. The field
        // then holds " xyz" followed by a blank and a tab, and the result must be "xyz".
        box->FINPE->lineEdit()->insert(QStringLiteral("yz \t"));
        keyClick(Qt::Key_Return);
    });
    ShowInputBox("Vorgabe", "Name?", {}, false, false, nullptr, result);
    EXPECT_EQ(result, "xyz");

    whenBoxShows([&](TFSB_BOX *box) {
        EXPECT_FALSE(box->FB_HELPI->isHidden());
        box->FINPE->lineEdit()->setText(QStringLiteral("egal"));
        mouseClick(box->FB_ICANCEL, QPoint(5, 5));
    });
    ShowInputBox("Vorgabe", "Name?", "Hilfe", false, false, nullptr, result);
    EXPECT_EQ(result, "");

    // Esc cancels as well.
    whenBoxShows([&](TFSB_BOX *) { keyClick(Qt::Key_Escape); });
    // The cancelled box before left the string empty; without a new value the check below would
    // pass even if nothing were written.
    result = "x";
    ShowInputBox("Vorgabe", "Name?", {}, false, false, nullptr, result);
    EXPECT_EQ(result, "");
}

// With the first flag set there is no cancel button, and Escape then accepts the text as Enter
// would. Trimming touches the ends only: the blank inside "Eingabe 1" stays.
TEST(MessageBox, InputBoxWithoutCancelTakesTheTextOnEsc)
{
    std::string result;
    whenBoxShows([&](TFSB_BOX *box) {
        EXPECT_TRUE(box->FB_ICANCEL->isHidden());
        box->FINPE->lineEdit()->setText(QStringLiteral("  Eingabe 1 "));
        keyClick(Qt::Key_Escape);
    });
    ShowInputBox({}, "Name?", {}, true, false, nullptr, result);
    EXPECT_EQ(result, "Eingabe 1");
}

// With the pick-index flag the list cannot be edited, and the result is the zero-based index
// written as text: "B" is preselected as 1, so accepting gives "1" and cancelling gives "-1".
TEST(MessageBox, InputBoxPickIndexReturnsTheIndexAsText)
{
    const std::vector<std::string> items = {"A", "B", "C"};
    struct Case
    {
        bool ok;
        std::string expected;
    };
    for (const Case &c : {Case{true, "1"}, Case{false, "-1"}}) {
        std::string result;
        whenBoxShows([&](TFSB_BOX *box) {
            EXPECT_FALSE(box->FINPE->isEditable());
            EXPECT_EQ(box->FINPE->count(), 3);
            EXPECT_EQ(box->FINPE->currentIndex(), 1);
            mouseClick(c.ok ? box->FB_IOK : box->FB_ICANCEL, QPoint(5, 5));
        });
        ShowInputBox("B", "Auswahl", {}, false, true, &items, result);
        EXPECT_EQ(result, c.expected);
    }

    // Items without PickIndex: an editable list whose chosen text is returned.
    std::string result;
    whenBoxShows([&](TFSB_BOX *box) {
        EXPECT_TRUE(box->FINPE->isEditable());
        // The default is shown although "X" is not among the items.
        EXPECT_EQ(box->FINPE->currentText(), QStringLiteral("X"));
        box->FINPE->setCurrentIndex(2);
        mouseClick(box->FB_IOK, QPoint(5, 5));
    });
    ShowInputBox("X", "Auswahl", {}, false, false, &items, result);
    EXPECT_EQ(result, "C");
}

TEST(MessageBox, MultiInputBoxWithAnEmptyListReturnsFalseWithoutShowing)
{
    std::vector<std::string> entries;
    bool shown = false;
    // If a box did come up, this would fire inside its loop and find it. As the call returns at
    // once, the timer is still pending afterwards.
    QTimer::singleShot(0, [&] { shown = QApplication::activeModalWidget() != nullptr; });
    EXPECT_FALSE(ShowMultiInputBox(entries, "Werte"));
    // Runs the pending timer now, while the variable it writes to by reference still exists.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST(MessageBox, MultiInputBoxChoicesAndTexts)
{
    // Each entry packs its lines into one string. Choices stand in braces with the current value
    // on the next line, and 0 shows "Nein" here. A text entry has its label, its value and then
    // the list items, so the second one shows Müller with A and B to choose from.
    std::vector<std::string> entries = {"{Ja}{Nein}\r\n0", "Name\r\nM\xFCller\r\nA\r\nB"};
    whenBoxShows([&](TFSB_BOX *box) {
        const auto combos = box->FlatPanel1->findChildren<QComboBox *>();
        ASSERT_EQ(combos.size(), 3); // FINPE (hidden) and the two entries
        // The indexes rely on the search listing FINPE first and the entries after it in their
        // order.
        QComboBox *choice = combos[1];
        QComboBox *text = combos[2];
        EXPECT_TRUE(box->FINPE->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), choice);
        EXPECT_EQ(choice->currentText(), QStringLiteral("Nein"));
        EXPECT_EQ(choice->count(), 2);
        EXPECT_EQ(choice->width(), 200);
        EXPECT_EQ(text->x(), 202);
        EXPECT_EQ(text->currentText(), QStringLiteral("M\u00FCller"));
        EXPECT_EQ(text->lineEdit()->placeholderText(), QStringLiteral("Name"));
        EXPECT_EQ(text->count(), 2);
        // Enter is sent from the second field, yet it accepts the whole box, so the untouched
        // first choice is returned as well.
        text->setFocus();
        text->lineEdit()->setText(QStringLiteral("Meier"));
        keyClick(Qt::Key_Return);
    });
    EXPECT_TRUE(ShowMultiInputBox(entries, "Werte"));
    // On success each packed entry is replaced by its bare value; the label and the list are gone,
    // so the same list cannot be passed in again unprepared.
    EXPECT_EQ(entries[0], "Nein");
    EXPECT_EQ(entries[1], "Meier");

    std::vector<std::string> unchanged = {"{Ja}{Nein}\r\n1"};
    whenBoxShows([&](TFSB_BOX *) { keyClick(Qt::Key_Escape); });
    EXPECT_FALSE(ShowMultiInputBox(unchanged, "Werte"));
    // After a cancel the entries keep their packed form, braces and value included.
    EXPECT_EQ(unchanged[0], "{Ja}{Nein}\r\n1");
}

// Compares the box for 800 by 600 with the one for a larger screen. The wide numbers fit together:
// 2 + 93 + 2 fills the 97 of Panel2, and 7 + 98 + 4 + 106 + 7 fills the 222 of Panel3. A change to
// one button width therefore needs its panel and its neighbour changed too.
TEST(MessageBox, LargeScreensGetLargerFontsAndWiderButtons)
{
    TFSB_BOX designed(nullptr, QSize(800, 600));
    TFSB_BOX wide(nullptr, QSize(1024, 768));
    EXPECT_EQ(designed.Panel2->width(), 89);
    EXPECT_EQ(designed.FB_BREAK2->width(), 77);
    EXPECT_EQ(designed.FB_ICANCEL->width(), 82);
    EXPECT_EQ(designed.FB_IOK->geometry(), QRect(92, 30, 89, 25));
    // The small box sets its font in pixels and the wide one in points; Qt reports -1 for the unit
    // that was not used, so the two getters are not interchangeable.
    EXPECT_EQ(designed.font().pixelSize(), 11);
    EXPECT_EQ(designed.MaxHeight(), 420);

    EXPECT_EQ(wide.Panel2->width(), 97);
    EXPECT_EQ(wide.FB_BREAK2->geometry(), QRect(2, 5, 93, 25));
    EXPECT_EQ(wide.Panel3->width(), 222);
    EXPECT_EQ(wide.FB_ICANCEL->geometry(), QRect(7, 30, 98, 25));
    EXPECT_EQ(wide.FB_IOK->geometry(), QRect(109, 30, 106, 25));
    EXPECT_EQ(wide.Panel1->width(), 173);
    EXPECT_EQ(wide.messageLabel->font().pointSize(), 10);
    EXPECT_EQ(wide.font().pointSize(), 9);
    // 70 percent of 768 is 537.6, which is rounded up; for the small screen 70 percent of 600 is
    // exactly 420.
    EXPECT_EQ(wide.MaxHeight(), 538);
}

TEST(MessageBox, HeightFollowsTheMessageUpToSeventyPercentOfTheScreen)
{
    TFSB_BOX box(nullptr, QSize(800, 600));
    // A button panel must be shown before layoutForShow, because the box height includes the
    // visible panel.
    box.Pmsg->show();
    box.setMessageHtml("Eine Zeile");
    box.layoutForShow();
    const int oneLine = box.height();
    EXPECT_EQ(oneLine, box.messageLabel->heightForWidth(402) + 37);
    // QRect::bottom() is the last row inside the rectangle, so a panel flush with the lower edge
    // ends at the height minus one.
    EXPECT_EQ(box.Pmsg->geometry().bottom(), box.height() - 1);

    // 23 rows in a large font need far more than the limit, so the height stops at 420.
    box.setMessageHtml(std::string("<FONT size=\"30\">") + joinedLines(1, 23) + "</FONT>");
    box.layoutForShow();
    EXPECT_EQ(box.height(), 420);

    box.Pmsg->hide();
    box.Pinput->show();
    box.setMessageHtml("Eine Zeile");
    box.layoutForShow();
    // The text is the same as in the first layout, so the 33 pixels come from Pinput standing in
    // place of Pmsg alone.
    EXPECT_EQ(box.height(), oneLine + 33);
}

TEST(MessageBox, AMessageTallerThanTheLimitScrollsToItsLastLine)
{
    TFSB_BOX box(nullptr, QSize(800, 600));
    box.Pmsg->show();
    // a message the box grows to, wrapped to several lines, shows whole without a scroll bar
    box.setMessageHtml("M\xF6glicher Fehler:<BR>Nicht gedruckt wurde:<BR>201 Dateien: lp kann "
                       "nicht gestartet werden: No such file or directory");
    box.layoutForShow();
    box.show();
    // The scroll bar's range and visibility settle only after the box is shown and its pending
    // layout events have run; reading them earlier would give stale values.
    QApplication::processEvents();
    EXPECT_LT(box.height(), 420);
    EXPECT_FALSE(box.messageScroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(box.messageLabel->width(), 402);
    box.hide();

    // the 23 lines the message text keeps, each as tall as a long file name wraps
    box.setMessageHtml(std::string("<FONT size=\"30\">") + joinedLines(1, 23) + "</FONT>");
    box.layoutForShow();
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.height(), 420);
    QScrollBar *bar = box.messageScroll->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // With a maximum of 0 the scrolling below would do nothing and its check would say little, so
    // the test stops here.
    ASSERT_GT(bar->maximum(), 0);
    // the whole text is laid out, and the last line can be scrolled into sight
    EXPECT_EQ(box.messageLabel->height(),
              box.messageLabel->heightForWidth(box.messageLabel->width()));
    bar->setValue(bar->maximum());
    // Both sides are brought into the viewport's coordinates: its own area starts at 0, 0, and the
    // label's last row is mapped into it from wherever scrolling has moved the label.
    const QRect seen(QPoint(0, 0), box.messageScroll->viewport()->size());
    const QPoint labelBottom = box.messageLabel->mapTo(box.messageScroll->viewport(),
                                                       QPoint(0, box.messageLabel->height() - 1));
    EXPECT_TRUE(seen.contains(labelBottom)) << labelBottom.y();
    // The scroll bar takes its room from the label, not from the box. The text therefore wraps
    // narrower than 402, which is why the height above is checked at the label's current width.
    EXPECT_LE(box.messageLabel->width() + bar->width(), 402);
    // the buttons stay where they are, below the scrolled text
    EXPECT_EQ(box.Pmsg->geometry().bottom(), box.height() - 1);
    EXPECT_LE(box.messageScroll->geometry().bottom(), box.Pmsg->geometry().top());
}

// The message keeps the whole height it needs above the buttons, on small and large screens:
// the second line of the close question ("Jetzt speichern?") is not cut at its descenders.
TEST(MessageBox, TheMessageIsShownWholeAboveTheButtons)
{
    for (const QSize screen : {QSize(800, 600), QSize(1600, 1000)})
        for (const char *message :
             {"Das Dokument wurde ge\xE4ndert.<br><b>Jetzt speichern</b>?", "Eine Zeile"}) {
            SCOPED_TRACE(std::to_string(screen.width()) + " " + message);
            TFSB_BOX box(nullptr, screen);
            box.Pquestion->show();
            box.setMessageHtml(message);
            box.layoutForShow();
            EXPECT_GE(box.messageLabel->height(), box.messageLabel->heightForWidth(402));
            // Strictly less, because bottom() is a row the label still occupies.
            EXPECT_LT(box.messageLabel->geometry().bottom(), box.Pquestion->geometry().top());
        }
}

// The lines a label's rich text takes at its width, laid out apart from the label.
int laidOutLines(const QLabel &label, const QString &richText)
{
    QTextDocument document;
    // Font and width must match the label's, otherwise the text would wrap at other places and the
    // count would not apply to it.
    document.setDefaultFont(label.font());
    // A QTextDocument has a margin by default, which would narrow the text and could add lines.
    document.setDocumentMargin(0);
    document.setHtml(richText);
    document.setTextWidth(label.width());
    document.size(); // lays the document out
    int lines = 0;
    // A <br> starts a new line inside the same block, so counting blocks would be too few; the
    // lines of each block's layout are added up instead.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// Every label of the box is at least as high as its lines by its font's metrics, for one
// line, the two of the close question, long lines that wrap and a help text, in the box's
// fonts and in fonts whose lines need more than ascent and descent (positive leading).
TEST(MessageBox, LabelsAreAsHighAsTheirLinesByTheFontsMetrics)
{
    // Keeps those of the 42 combinations of family and pixel size whose leading is positive. What
    // remains depends on the installed fonts.
    std::vector<QFont> fonts;
    for (const char *family : {"Liberation Sans", "DejaVu Sans"})
        for (int pixels = 10; pixels <= 30; ++pixels) {
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(pixels);
            if (QFontMetrics(font).leading() > 0)
                fonts.push_back(font);
        }
    // Without such a font the loops would quietly test nothing but the box's own fonts.
    ASSERT_FALSE(fonts.empty()) << "no font whose metrics add leading";
    // The literals are split after some umlauts because a hex escape takes in every hex digit that
    // follows: \xE4 directly before "digt" would swallow the d.
    const std::string wrapped = "Die Datei /home/buero/Briefe/Angebote/Angebot Mustermann.rtf "
                                "kann nicht gelesen werden: die Datei ist unvollst\xE4ndig oder "
                                "besch\xE4"
                                "digt (Byte 261). Bitte pr\xFC"
                                "fen Sie die Datei.";
    const std::vector<std::string> texts = {"Eine Zeile",
                                            "Das Dokument wurde ge\xE4ndert.<br><b>Jetzt "
                                            "speichern</b>?",
                                            wrapped + "<br>" + wrapped,
                                            "Abgpq<br>Abgpq<br>Abgpq<br><b>Abgpq</b>"};
    for (const QSize screen : {QSize(800, 600), QSize(1600, 1000)}) {
        // The empty optional stands for leaving the box's own font in place.
        std::vector<std::optional<QFont>> cases = {std::nullopt};
        cases.insert(cases.end(), fonts.begin(), fonts.end());
        for (const std::optional<QFont> &font : cases)
            for (const std::string &text : texts) {
                SCOPED_TRACE(
                    std::to_string(screen.width()) + " "
                    + (font ? font->family().toStdString() + " " + std::to_string(font->pixelSize())
                            : std::string("box font"))
                    + " " + text);
                TFSB_BOX box(nullptr, screen);
                if (font) {
                    // Set before the texts and the layout, so that the heights are worked out with
                    // this font.
                    box.messageLabel->setFont(*font);
                    box.helpLabel->setFont(*font);
                }
                box.Pquestion->show();
                box.setMessageHtml(text);
                box.setHelpText(text);
                box.layoutForShow();
                box.showHelp(box.FBhelpQ);
                for (QLabel *label : {box.messageLabel, box.helpLabel}) {
                    // The message's html serves for both labels, as both were given the same text;
                    // font and width still come from the label at hand.
                    const int lines = laidOutLines(*label, box.messageHtml());
                    ASSERT_GE(lines, 1);
                    // Line spacing is the font's height plus its leading. At a spacing of 15, for
                    // example, two lines need at least 30 pixels.
                    EXPECT_GE(label->height(), lines * label->fontMetrics().lineSpacing())
                        << label->objectName().toStdString() << " " << lines << " lines";
                }
            }
    }
}

// The runs of rows of a label that carry ink, drawn on white: first and last row of each.
std::vector<std::pair<int, int>> inkRuns(QLabel &label)
{
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Drawing without the window background flag leaves the white fill in place, so dark pixels
    // come from the text.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // Stops at the first dark enough pixel of the row; faint smoothing at a glyph's edge, with
        // a grey of 192 or more, does not count as ink.
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 192;
        if (!ink)
            continue;
        // A row directly below the last run extends it, any other starts a new one: ink in rows 2,
        // 3, 4, 7 and 8 gives (2, 4) and (7, 8).
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

// What the eye sees on the screen, in the box's own fonts on small and large screens: every
// line of the close question and of texts with accents, ascenders, descenders and bold lines
// stands apart from the next by a blank row, and the last line's descenders end above the
// label's last row. The font's metrics alone cannot show it: the registered Tahoma's glyphs
// reach beyond the ascent and descent it declares (and the emboldened bold one row more), on
// X11 as offscreen.
TEST(MessageBox, LinesStandApartAndDescendersStayInsideTheLabel)
{
    // The number is the count of text lines, and each should form one run of ink. Every line
    // contains tall letters, such as the ß beside the umlauts in the last one, which bridge the
    // gap between dots and letter bodies; without them one line could count as two runs.
    const std::vector<std::pair<std::string, int>> texts = {
        {"Das Dokument wurde ge\xE4ndert.<br><b>Jetzt speichern</b>?", 2},
        {"Eine Zeile mit Unterl\xE4ngen: gjpqy", 1},
        {"Qualit\xE4t gepr\xFC"
         "ft<br><b>Jagd \xFC"
         "ber Berge</b><br>gjpqy \xE4\xF6\xFC\xDF",
         3},
    };
    for (const QSize screen : {QSize(800, 600), QSize(1600, 1000)})
        for (const auto &[text, lines] : texts) {
            SCOPED_TRACE(std::to_string(screen.width()) + " " + text);
            TFSB_BOX box(nullptr, screen);
            box.Pquestion->show();
            box.setMessageHtml(text);
            box.setHelpText(text);
            box.layoutForShow();
            box.showHelp(box.FBhelpQ);
            for (QLabel *label : {box.messageLabel, box.helpLabel}) {
                const auto runs = inkRuns(*label);
                // Lines that touch merge into one run and lower the count. Stopping here also
                // keeps front() and back() below from reading an empty list.
                ASSERT_EQ(int(runs.size()), lines)
                    << label->objectName().toStdString() << ": lines touch";
                // The first row must stay blank, so accents and capitals are not cut at the top
                // either.
                EXPECT_GT(runs.front().first, 0) << label->objectName().toStdString();
                EXPECT_LT(runs.back().second, label->height() - 1)
                    << label->objectName().toStdString() << ": descenders on the edge";
                EXPECT_GE(label->height(), lines * label->fontMetrics().lineSpacing());
            }
        }
}

TEST(MessageBox, PullsTheFocusBackOnlyFromTheProgramsOwnWindows)
{
    QWidget other;
    other.setGeometry(0, 0, 200, 100);
    TFSB_BOX box(nullptr, QSize(800, 600));
    box.Pmsg->show();
    box.setMessageHtml("Offen");
    // One change of activation can queue further events, such as the box claiming it back, so
    // several rounds are run before looking.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };

    // Another window of the program takes the activation: the box takes it back.
    ASSERT_TRUE(showActive(&box));
    // The result is not checked, since the box is expected to take the activation away again.
    showActive(&other);
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &box) << "own window";

    // The focus goes to a window that is none of the program's forms, as another program's
    // window looks to the widgets: the box leaves it there.
    ASSERT_TRUE(showActive(&box));
    // A bare QWindow has no widget behind it, so QApplication sees no active window while it has
    // the focus.
    QWindow foreign;
    foreign.setGeometry(300, 300, 100, 100);
    foreign.show();
    foreign.requestActivate();
    settle();
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "another program";
    // No active widget window could also mean that nothing has the focus; this shows that the
    // other window really kept it.
    EXPECT_EQ(QGuiApplication::focusWindow(), &foreign) << "another program";
    box.hide();
}
