/*
 * Checks the suggestion popup as a user meets it: typed keys, arrows, clicks, wheel, focus changes
 * and the context menu on line, plain and rich edits. SuggestForm shows a window with an edit,
 * fills the Store of a box and attaches the box to the edit. Keys typed into the edit make the box
 * search the word before the caret and open its list, while the edit keeps the focus. The tests
 * then look at the box's popup, at the text of the edit and at which keys still got through to it.
 */
#include "ui/SuggestListBox.h"

#include "controls/popups/PopupListBox.h"
#include "platform/text/Cp1252.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace widgets;
using namespace testsupport;

namespace {

enum class Kind { Line, Plain, Rich };

// A line edit that remembers the keys its own handling saw.
class KeyLoggingEdit final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Noted before the base class acts, so an empty list means the box kept the key from the
        // edit.
        keys.push_back(event->key());
        QLineEdit::keyPressEvent(event);
    }
};

// A box that keeps the markup each item is drawn with.
class RecordingBox final : public TSuggestListBox
{
public:
    // Indexed by item and not by the order of painting, so a repaint overwrites an entry instead
    // of adding one.
    std::vector<std::string> drawn;
    bool DrawItem(platform::Canvas &,
                  int index,
                  int,
                  bool,
                  const platform::Rect &,
                  const std::string &text) override
    {
        if (index >= static_cast<int>(drawn.size()))
            drawn.resize(static_cast<std::size_t>(index) + 1);
        drawn[static_cast<std::size_t>(index)] = text;
        // Leaves the painting to the box, so the real colours can be checked in the same test.
        return false;
    }
};

std::string cp(const char *utf8)
{
    return platform::Cp1252::fromUtf8(utf8);
}

// A form with one edit of the given kind, a box on it and a second edit to take the focus.
class SuggestForm
{
public:
    explicit SuggestForm(Kind kind, std::vector<std::string> entries = {})
        : form(std::make_unique<QWidget>())
    {
        auto *layout = new QVBoxLayout(form.get());
        // The line member is set for this kind alone and stays null for the other two.
        if (kind == Kind::Line)
            edit = line = new KeyLoggingEdit(form.get());
        else if (kind == Kind::Plain)
            edit = new QPlainTextEdit(form.get());
        else
            edit = new QTextEdit(form.get());
        next = new QLineEdit(form.get());
        layout->addWidget(edit);
        layout->addWidget(next);
        form->resize(420, 260);
        form->move(100, 100);
        // The form must be active before the edit can take the focus, and the typed keys go to the
        // widget that has it.
        showActive(form.get());
        edit->setFocus();
        box = std::make_unique<RecordingBox>();
        for (std::string &e : entries)
            box->Store.Add(std::move(e), 0);
        // The entries were put straight into the Store, so the box is told that its list is
        // already loaded.
        box->Loaded = true;
        box->AttachTo(edit);
    }

    void type(const char *utf8)
    {
        // A letter travels as text with no key code of its own, while a line break needs the real
        // Return key.
        for (QChar c : QString::fromUtf8(utf8)) {
            if (c == u'\n')
                keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
            else
                keyClick(Qt::Key_unknown, Qt::NoModifier, QString(c));
        }
    }

    QString text() const
    {
        if (auto *l = qobject_cast<QLineEdit *>(edit))
            return l->text();
        if (auto *p = qobject_cast<QPlainTextEdit *>(edit))
            return p->toPlainText();
        return static_cast<QTextEdit *>(edit)->toPlainText();
    }

    // The Store holds Cp1252, so the entries are turned into UTF-8 to compare with literals.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> result;
        for (const TSuggestStore::Entry &e : box->Shown())
            result.push_back(platform::Cp1252::toUtf8(e.Text));
        return result;
    }

    std::unique_ptr<QWidget> form;
    QWidget *edit = nullptr;
    KeyLoggingEdit *line = nullptr;
    QLineEdit *next = nullptr;
    // Declared last and so destroyed first, while the edit it is attached to still exists.
    std::unique_ptr<RecordingBox> box;
};

// Counts from 100 upwards: a stem of "Posten" and a count of 25 give Posten100 to Posten124.
std::vector<std::string> numbered(const std::string &stem, int count)
{
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back(stem + std::to_string(100 + i));
    return list;
}

struct WordCase
{
    std::string name;
    Kind kind;
    const char *typed;
    const char *word; // empty: nothing searched
};

class WordBeforeCaret : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(WordBeforeCaret, IsTheSearchText)
{
    const WordCase &c = GetParam();
    SuggestForm f(c.kind, {cp("12 Zoll"), cp("Müller_Jr."), cp("info@firma.de"), cp("wort")});
    // Set before typing, because the search runs with each key.
    f.box->MinWordLength = 2;
    f.type(c.typed);
    // In the case without a search, the closed popup is all there is to check.
    if (*c.word == '\0') {
        EXPECT_FALSE(f.box->PopupShown);
        return;
    }
    EXPECT_EQ(platform::Cp1252::toUtf8(f.box->SearchText), c.word);
    ASSERT_TRUE(f.box->PopupShown);
    // Counted in characters: "Müller_Jr" has 9, although it takes 10 bytes in UTF-8.
    EXPECT_EQ(f.box->WordLength, QString::fromUtf8(c.word).size());
}

// Each word is the start of one of the entries, so a popup must open. Hyphen, slash, blank,
// bracket and line break end a word, while underscore and at sign belong to it. After "(w" one
// letter is left, below the minimum of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    WordBeforeCaret,
    ::testing::Values(
        WordCase{"hyphen and slash end a word", Kind::Line, "Tel. 0711/4711-12", "12"},
        WordCase{"umlaut and underscore belong to it", Kind::Rich, "Herr Müller_Jr", "Müller_Jr"},
        WordCase{"at sign belongs to it", Kind::Plain, "Mail: info@fi", "info@fi"},
        WordCase{"line break ends a word", Kind::Rich, "ab\nwo", "wo"},
        WordCase{"one letter after a bracket is too short", Kind::Line, "(w", ""}),
    namedBy(&WordCase::name));

struct OfferCase
{
    std::string name;
    const char *typed;
    std::vector<std::string> offered; // UTF-8
};

class Offers : public ::testing::TestWithParam<OfferCase>
{
};

TEST_P(Offers, AreTheEntriesStartingWithTheWord)
{
    const OfferCase &c = GetParam();
    SuggestForm f(Kind::Line,
                  {cp("Müller"),
                   cp("Mueller"),
                   cp("Meier"),
                   cp("MÜLLER-Lüdenscheid"),
                   cp("Élise"),
                   cp("Elisabeth")});
    f.box->MinWordLength = 3;
    f.type(c.typed);
    EXPECT_EQ(f.shown(), c.offered);
    // An empty offer must leave the popup closed and not show an empty list.
    EXPECT_EQ(f.box->PopupShown, !c.offered.empty());
}

// Case is ignored for umlauts and accented letters, but the letters themselves are not equated:
// "Mül" does not find Mueller, and "élise" does not find Elisabeth.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    Offers,
    ::testing::Values(OfferCase{"two letters are below the minimum", "Mü", {}},
                      OfferCase{
                          "three letters fold umlauts", "Mül", {"Müller", "MÜLLER-Lüdenscheid"}},
                      OfferCase{"accented capital finds itself", "élise", {"Élise"}},
                      OfferCase{"no entry begins so", "Mux", {}}),
    namedBy(&OfferCase::name));

TEST(SuggestListBox, FifteenHundredMatchesShowTheFirstThousandInStoreOrder)
{
    SuggestForm f(Kind::Line, numbered("Name", 1500));
    f.type("Nam");
    ASSERT_TRUE(f.box->PopupShown);
    // The list is cut at a thousand entries: Name100 to Name1099 out of Name100 to Name1599.
    ASSERT_EQ(f.box->Popup()->count(), 1000);
    EXPECT_EQ(f.shown().front(), "Name100");
    EXPECT_EQ(f.shown().back(), "Name1099");
    // twenty rows high, a one-pixel frame around them
    EXPECT_EQ(f.box->Popup()->height(), 2 + 20 * f.box->ItemHeight);
}

struct KeyCase
{
    std::string name;
    int items;
    // Set as the current row before the key is sent.
    int selected; // -1: none
    int key;
    int expected;
};

class PopupKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(PopupKeys, MoveTheSelection)
{
    const KeyCase &c = GetParam();
    // A rich edit is used because it would move its own caret on these keys if they got through.
    SuggestForm f(Kind::Rich, numbered("Posten", c.items));
    f.type("Pos");
    ASSERT_TRUE(f.box->PopupShown);
    f.box->Popup()->setCurrentRow(c.selected);
    keyClick(c.key);
    EXPECT_EQ(f.box->Popup()->currentRow(), c.expected);
    EXPECT_TRUE(f.box->PopupShown);
    // the navigation keys stay with the list: the caret did not move
    EXPECT_EQ(static_cast<QTextEdit *>(f.edit)->textCursor().position(), 3);
}

// A page is 20 rows and stops at the ends: from row 9 it would reach 29 and stops at 24, from 0 it
// reaches 20. The arrows wrap around instead, and without a selection both go to the first row.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    PopupKeys,
    ::testing::Values(KeyCase{"page down from the tenth of 25", 25, 9, Qt::Key_PageDown, 24},
                      KeyCase{"page down from the first of 25", 25, 0, Qt::Key_PageDown, 20},
                      KeyCase{"page up stops at the first", 25, 9, Qt::Key_PageUp, 0},
                      KeyCase{"down on the last wraps", 25, 24, Qt::Key_Down, 0},
                      KeyCase{"up on the first wraps", 25, 0, Qt::Key_Up, 24},
                      KeyCase{"down without a selection", 5, -1, Qt::Key_Down, 0},
                      KeyCase{"up without a selection", 5, -1, Qt::Key_Up, 0}),
    namedBy(&KeyCase::name));

struct CloseCase
{
    std::string name;
    int key;
    bool editSeesIt;
};

class ClosingKeys : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(ClosingKeys, CloseThePopup)
{
    const CloseCase &c = GetParam();
    SuggestForm f(Kind::Line, {"Beispiel"});
    f.type("Bei");
    ASSERT_TRUE(f.box->PopupShown);
    // Forgets the letters typed to open the list, so only the closing key can show up.
    f.line->keys.clear();
    keyClick(c.key);
    EXPECT_FALSE(f.box->PopupShown);
    // Popup is null whenever no list is open, so callers must not keep its pointer across a key.
    EXPECT_EQ(f.box->Popup(), nullptr);
    EXPECT_EQ(!f.line->keys.empty(), c.editSeesIt);
}

// The editing keys close the list and still do their work in the edit. Escape is used up by the
// list, so it cannot also close a window around it.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ClosingKeys,
    ::testing::Values(CloseCase{"backspace", Qt::Key_Backspace, true},
                      CloseCase{"left", Qt::Key_Left, true},
                      CloseCase{"right", Qt::Key_Right, true},
                      CloseCase{"delete", Qt::Key_Delete, true},
                      CloseCase{"escape stays with the list", Qt::Key_Escape, false}),
    namedBy(&CloseCase::name));

struct PickCase
{
    std::string name;
    Kind kind;
    bool readOnly;
    const char *entry;
    QString expected;
};

class EnterPicks : public ::testing::TestWithParam<PickCase>
{
};

TEST_P(EnterPicks, ReplacesTheWordByTheEntryAndABlank)
{
    const PickCase &c = GetParam();
    SuggestForm f(c.kind, {"Anfang", cp(c.entry)});
    // Only the second word counts: "Mus" is replaced and "Sehr " in front of it stays.
    f.type("Sehr Mus");
    ASSERT_TRUE(f.box->PopupShown);
    // Switched after the list has opened, so it is the pick itself that meets the read only edit.
    if (c.readOnly) {
        if (auto *rich = qobject_cast<QTextEdit *>(f.edit))
            rich->setReadOnly(true);
        else
            static_cast<QLineEdit *>(f.edit)->setReadOnly(true);
    }
    // No arrow key comes first: with a single match Return takes it, and the edit must not see the
    // key as a line break.
    keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(f.text(), c.expected);
    EXPECT_FALSE(f.box->IsPopupActive());
    EXPECT_EQ(QApplication::focusWidget(), f.edit);
}

// A blank follows the entry so that typing can go on, and a break mark in an entry becomes a real
// line break.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    EnterPicks,
    ::testing::Values(
        PickCase{"line edit", Kind::Line, false, "Muster GmbH", "Sehr Muster GmbH "},
        PickCase{"rich edit takes no line break", Kind::Rich, false, "Muster", "Sehr Muster "},
        PickCase{"entry with a break", Kind::Rich, false, "Muster<br>Zeile", "Sehr Muster\nZeile "},
        PickCase{"read only edit stays", Kind::Rich, true, "Muster", "Sehr Mus"}),
    namedBy(&PickCase::name));

TEST(SuggestListBox, ItemsShowTheTypedPartThenTheRestInBoldAndBreaksAsSign)
{
    SuggestForm f(Kind::Rich, {cp("Muster<br>Zeile"), cp("MUSTERMANN")});
    f.type("mus");
    ASSERT_TRUE(f.box->PopupShown);
    TI_PopupListBox *list = f.box->Popup();
    list->setCurrentRow(1);
    // Grabbing paints the items, which is what fills the drawn list checked below.
    const QImage image = list->grab().toImage();
    ASSERT_EQ(f.box->drawn.size(), 2u);
    // The typed part is shown as the entry spells it, "Mus" and "MUS", not as the typed "mus".
    EXPECT_EQ(f.box->drawn[0], cp("Mus<b>ter¬Zeile</b>"));
    EXPECT_EQ(f.box->drawn[1], "MUS<b>TERMANN</b>");
    // the red bar along every item, the selected item on its yellow
    const int h = f.box->ItemHeight;
    // Row n starts at frame + n * h, so the second row is sampled at frame + h + h / 2.
    const int frame = list->FrameWidth();
    EXPECT_EQ(image.pixelColor(frame + 1, frame + h / 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(frame + 1, frame + h + h / 2), QColor(Qt::red));
    // The far right end and one pixel below the row's top stay clear of the text, so the
    // background is what is read.
    EXPECT_EQ(image.pixelColor(image.width() - frame - 2, frame + h + 1), QColor(0xFF, 0xE1, 0x79));
    EXPECT_NE(image.pixelColor(image.width() - frame - 2, frame + 1), QColor(0xFF, 0xE1, 0x79));
}

TEST(SuggestListBox, ListOpensBelowTheCaretLineAndTheEditKeepsTheFocus)
{
    for (Kind kind : {Kind::Line, Kind::Plain, Kind::Rich}) {
        SuggestForm f(kind, {"Lieferant"});
        f.type("Lief");
        ASSERT_TRUE(f.box->PopupShown);
        // Asked through the input method query, which all three kinds of edit answer in the same
        // way.
        const QRect caret = f.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint caretBottom = f.edit->mapToGlobal(caret.bottomLeft());
        const QRect list = f.box->Popup()->frameGeometry();
        EXPECT_GT(list.top(), caretBottom.y());
        // The list starts five pixels to the right of the caret.
        EXPECT_EQ(list.left(), f.edit->mapToGlobal(caret.topLeft()).x() + 5);
        // at least three rows high, a third of the edit wide for a short entry
        EXPECT_EQ(list.height(), 2 + 3 * f.box->ItemHeight);
        EXPECT_EQ(QApplication::focusWidget(), f.edit);
        EXPECT_FALSE(f.box->Popup()->isActiveWindow());
    }
}

TEST(SuggestListBox, F2SearchesTheWholeTextAndNeverReachesTheEdit)
{
    SuggestForm f(Kind::Line, {"Abholung", "Abholschein", "Zustellung"});
    f.box->F2Popup = true;
    f.box->DblClickPopup = true;
    f.line->setText("Abhol");
    // Setting the text may already have opened a list, so the test starts from a closed one.
    f.box->ClosePopup();
    f.line->keys.clear();
    keyClick(Qt::Key_F2);
    EXPECT_TRUE(f.line->keys.empty());
    ASSERT_TRUE(f.box->PopupShown);
    EXPECT_EQ(f.shown(), (std::vector<std::string>{"Abholung", "Abholschein"}));
    // picking replaces the whole text of a line edit
    keyClick(Qt::Key_Down);
    keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(f.line->text(), "Abholung ");
}

TEST(SuggestListBox, DoubleClickSearchesTheSelectedWordOfARichEdit)
{
    SuggestForm f(Kind::Rich, {"Spedition", "Speicher"});
    f.box->DblClickPopup = true;
    static_cast<QTextEdit *>(f.edit)->setPlainText("an die Spedit bitte");
    f.box->ClosePopup();
    auto *viewport = static_cast<QTextEdit *>(f.edit)->viewport();
    QTextCursor c(static_cast<QTextEdit *>(f.edit)->document());
    // The word "Spedit" starts at position 7, so 9 lies within it.
    c.setPosition(9);
    const QPoint at = static_cast<QTextEdit *>(f.edit)->cursorRect(c).center();
    // A double click arrives as press, release, double click, release, and mouse events of a rich
    // edit go to its viewport.
    mouseEvent(viewport, QEvent::MouseButtonPress, at);
    mouseEvent(viewport, QEvent::MouseButtonRelease, at);
    mouseEvent(viewport, QEvent::MouseButtonDblClick, at);
    mouseEvent(viewport, QEvent::MouseButtonRelease, at);
    ASSERT_TRUE(f.box->PopupShown);
    EXPECT_EQ(f.shown(), std::vector<std::string>{"Spedition"});
    keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
    // The blank added by the pick comes before the one already in the text, hence two in a row.
    EXPECT_EQ(f.text(), "an die Spedition  bitte");
    // a later click in the edit closes a list again
    f.type("Spe");
    ASSERT_TRUE(f.box->PopupShown);
    mouseClick(viewport, at);
    EXPECT_FALSE(f.box->PopupShown);
}

TEST(SuggestListBox, WheelOverARichEditScrollsTheList)
{
    // Forty entries are twice the twenty visible rows, so there is something to scroll.
    SuggestForm f(Kind::Rich, numbered("Ort", 40));
    f.type("Ort");
    ASSERT_TRUE(f.box->PopupShown);
    QWidget *viewport = static_cast<QTextEdit *>(f.edit)->viewport();
    // An angle of -120 is one notch downwards, and one notch moves the list by a single row.
    QWheelEvent wheel(QPointF(10, 10),
                      viewport->mapToGlobal(QPointF(10, 10)),
                      QPoint(),
                      QPoint(0, -120),
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(f.box->Popup()->verticalScrollBar()->value(), 1);
    EXPECT_TRUE(f.box->PopupShown);
}

TEST(SuggestListBox, FocusLeavingTheEditClosesTheList)
{
    SuggestForm f(Kind::Plain, {"Gewicht"});
    f.type("Gew");
    ASSERT_TRUE(f.box->PopupShown);
    f.next->setFocus();
    // The list may close in an event that is still queued, so the queue is run before looking.
    QApplication::processEvents();
    EXPECT_FALSE(f.box->PopupShown);
    // text the program puts into the edit meanwhile opens no list
    static_cast<QPlainTextEdit *>(f.edit)->setPlainText("Ge");
    static_cast<QPlainTextEdit *>(f.edit)->moveCursor(QTextCursor::End);
    // The text is now "Gew", which would open the list if it had been typed.
    static_cast<QPlainTextEdit *>(f.edit)->insertPlainText("w");
    EXPECT_FALSE(f.box->PopupShown);
}

// The hosting program's editor: hands back its own lines and a changed shared setting.
class ReplacingEditor final : public TSuggestEditor
{
public:
    std::vector<std::string> seen;
    std::vector<std::string> result;
    bool Edit(TSuggestListBox *, std::vector<std::string> &lines, bool, bool, bool &shared) override
    {
        // The lines are noted before they are overwritten, as the same vector carries them in and
        // out.
        seen = lines;
        lines = result;
        shared = false;
        // True accepts the edit, so the box takes over the lines and the setting.
        return true;
    }
};

class OtherKindOfBox final : public TSuggestListBox
{
};

// Opens the edit's context menu as a right click would and hands the two added items (or none)
// to `act` while the menu is up.
void withContextMenu(QTextEdit *edit, const std::function<void(QMenu &, QAction *, QAction *)> &act)
{
    bool ran = false;
    // Registered before the event is sent, because the menu may hold up that call until it is
    // closed.
    whenShown<QMenu>([&](QMenu &menu) {
        // Both stay null when the menu lacks the items, and the callbacks check for exactly that.
        QAction *manual = nullptr;
        QAction *take = nullptr;
        for (QAction *a : menu.actions()) {
            if (a->text() == QStringLiteral("Vorschläge manuell bearbeiten"))
                manual = a;
            if (a->text() == QStringLiteral("Markierung als Vorschlag übernehmen"))
                take = a;
        }
        // Set before the callback runs, so a failed assertion in there cannot leave the loop below
        // waiting.
        ran = true;
        act(menu, manual, take);
        menu.close();
    });
    const QPoint at(20, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->viewport()->mapToGlobal(at));
    QApplication::sendEvent(edit->viewport(), &event);
    // For a menu that opens without blocking: the events run until it was seen or ten seconds are
    // over.
    QDeadlineTimer deadline(10000);
    while (!ran && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ran);
}

TEST(SuggestListBox, ContextMenuTakesTheTrimmedSelectionWithBreaksAsAnEntry)
{
    SuggestForm f(Kind::Rich);
    auto *rich = static_cast<QTextEdit *>(f.edit);
    withContextMenu(rich, [](QMenu &, QAction *manual, QAction *take) {
        EXPECT_EQ(manual, nullptr); // no editor: the edit's own menu only
        EXPECT_EQ(take, nullptr);
    });
    // Having an editor is what brings the two items into the menu.
    f.box->SuggestEditor = std::make_unique<ReplacingEditor>();
    withContextMenu(rich, [](QMenu &, QAction *manual, QAction *take) {
        ASSERT_NE(manual, nullptr);
        ASSERT_NE(take, nullptr);
        EXPECT_TRUE(manual->isEnabled());
        EXPECT_FALSE(take->isEnabled()); // nothing selected
    });
    rich->setPlainText("  Frau Meier\nHauptstr. 5  ");
    rich->selectAll();
    withContextMenu(rich, [](QMenu &, QAction *, QAction *take) {
        ASSERT_NE(take, nullptr);
        EXPECT_TRUE(take->isEnabled());
        take->trigger();
    });
    // Blanks at both ends are gone and the line break is stored as a break mark, so an entry
    // always fits on one line of the list file.
    EXPECT_EQ(f.box->Store.IndexOf("Frau Meier<br>Hauptstr. 5"), 0);
}

TEST(SuggestListBox, ManualEditingReplacesTheListAndSharesTheSettingWithItsKind)
{
    SuggestForm f(Kind::Rich, {"Alt eins", "Alt zwei"});
    // Neither box is attached to an edit; that they exist is enough for the setting to reach them
    // or not.
    RecordingBox sameKind;
    TSuggestListBox otherKind;
    auto editor = std::make_unique<ReplacingEditor>();
    // The box takes ownership below; the plain pointer stays good as long as the box keeps its
    // editor.
    ReplacingEditor *ed = editor.get();
    // Of these the three letters of "Neu" are too short, and the quotes around the last one are
    // removed.
    ed->result = {"Neu eins", "Neu", "\"Neu zwei\""};
    f.box->SuggestEditor = std::move(editor);
    withContextMenu(static_cast<QTextEdit *>(f.edit), [](QMenu &, QAction *manual, QAction *) {
        ASSERT_NE(manual, nullptr);
        manual->trigger();
    });
    EXPECT_EQ(ed->seen, (std::vector<std::string>{"Alt eins", "Alt zwei"}));
    // whole lines of at least the minimum word length + 1, quotes gone
    std::vector<std::string> now;
    for (const TSuggestStore::Entry &e : f.box->Store.Entries())
        now.push_back(e.Text);
    EXPECT_EQ(now, (std::vector<std::string>{"Neu eins", "Neu zwei"}));
    EXPECT_FALSE(f.box->Shared);
    // The setting goes to boxes of the same class: this one is a RecordingBox like f.box, the
    // plain TSuggestListBox keeps its own.
    EXPECT_FALSE(sameKind.Shared);
    EXPECT_TRUE(otherKind.Shared);
}

// Either may go first: the survivor keeps working and nothing touches the other.
TEST(SuggestListBox, BoxAndEditOutliveEachOther)
{
    {
        SuggestForm f(Kind::Rich, {"Paketdienst"});
        f.type("Pak");
        ASSERT_TRUE(f.box->PopupShown);
        // Destroyed with its list open, so it must take the popup and its hold on the edit with
        // it.
        f.box.reset();
        f.type("et");
        QApplication::processEvents();
        EXPECT_EQ(f.text(), "Paket");
    }
    {
        SuggestForm f(Kind::Line, {"Paketdienst"});
        f.type("Pak");
        ASSERT_TRUE(f.box->PopupShown);
        // From here on f.edit and f.line dangle, so the checks go through the box, which must have
        // dropped its own pointers.
        delete f.edit;
        QApplication::processEvents();
        EXPECT_EQ(f.box->Edit(), nullptr);
        EXPECT_EQ(f.box->Popup(), nullptr);
        f.next->setFocus();
        // The keys now go to the second edit, where the box must not react although the word
        // matches its entry.
        f.type("Pak");
        // Both calls must do nothing without an edit.
        f.box->ClosePopup();
        f.box->DblClickSearch();
        f.box.reset();
        EXPECT_EQ(f.next->text(), "Pak");
    }
}

} // namespace
