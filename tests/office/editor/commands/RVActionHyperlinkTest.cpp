/*
 * Drives the hyperlink command from end to end: through its dialog, through its style functions
 * and through typed addresses. LinkEditor bundles an editor with the command; its run() answers
 * the dialog and returns what it showed, and its type() sends key presses that pass the link
 * detection before the character is inserted. A text link consists of two parts, a text style with
 * Jump set and the target in the item's tag, so the tests mostly compare text, link flag and tag
 * together. The command layer and the dialog registration are shared by the whole program, so the
 * fixture starts and ends the first and the last test restores the second.
 */
#include "support/DialogDriver.h"

#include "controls/edits/ChoiceEdit.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHyperlink.h"
#include "editor/commands/RVActionPropertyHyperLink.h"
#include "platform/ClassRegistry.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/richtext/Graphic.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"

#include <QImage>
#include <QKeyEvent>
#include <QTextTable>

#include <gtest/gtest.h>

#include <optional>

using namespace office;
using platform::Cp1252;
using platform::ItemWriter;
using platform::RichEditor;
using platform::RichItem;
using platform::TextStyle;

namespace {

// What the link dialog showed when the command opened it.
struct DialogSeen
{
    // Set from inside the dialog callback. It separates a dialog that came up with empty fields
    // from one that did not appear.
    bool shown = false;
    std::string text;
    bool textEnabled = true;
    std::string target;
    std::string selection; // the editor's selection while the dialog was up
};

// An editor whose tags are texts, with the command layer started and the link dialog
// registered; the command acts on this editor.
struct LinkEditor
{
    // Declared first and therefore destroyed last, after the action and the editor.
    // DoneRVActions() in the destructor runs while all three still exist.
    TRVAControlPanel panel;
    RichEditor editor;
    TrvActionInsertHyperlink action;

    LinkEditor()
    {
        InitRVActions();
        // The command finds its dialog by class name, so without this registration it would have
        // nothing to open.
        RegisterPropertyDialogClasses();
        // Link targets are kept in the item tags as text. With this option off the command is
        // disabled.
        editor.setOptions(editor.Options | platform::rvoTagsArePChars);
        action.setControl(&editor);
    }
    ~LinkEditor() { DoneRVActions(); }

    // Appends at the end of the document. With beginsParagraph false the text continues the last
    // paragraph as a further item, which is how a line of mixed links and plain text is built.
    void
    addText(const QString &text, int styleNo, bool beginsParagraph, const std::string &tag = {})
    {
        ItemWriter(editor.richDocument(), platform::DocumentPart{})
            .addText(text, styleNo, 0, beginsParagraph, tag);
    }
    void addPicture(bool hot = false, const std::string &tag = {})
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        platform::PictureInfo picture;
        picture.Graphic.graphic = platform::Graphic::fromImage(image);
        ItemWriter(editor.richDocument(), platform::DocumentPart{})
            .addPicture(picture, 0, false, hot, tag);
    }
    // The anchor goes to `from` and the caret to `to`; both are positions between characters.
    void select(int from, int to)
    {
        QTextCursor c = editor.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }
    // A snapshot by value: it does not follow later edits, so the tests fetch the items anew after
    // running the command.
    std::vector<RichItem> items() { return editor.richDocument().items(); }
    // Refers into the style list itself, so the reference should not be kept across a command that
    // may append a style.
    const TextStyle &style(int no) { return editor.styles().TextStyles.at(std::size_t(no)); }
    int styleCount() { return static_cast<int>(editor.styles().TextStyles.size()); }

    // Runs the command; the dialog is answered with the target (and text) given, or cancelled.
    DialogSeen run(std::optional<std::string> newTarget, const std::string &newText = {})
    {
        DialogSeen seen;
        // Armed before the command runs, because ExecuteWith() does not come back until the dialog
        // is closed. The fields are recorded first, before the answer changes them.
        testsupport::whenShown<TTRVActionPropertyHyperLink>(
            [&, newTarget, newText](TTRVActionPropertyHyperLink &d) {
                seen.shown = true;
                seen.text = d.txtText->Text();
                seen.textEnabled = d.txtText->isEnabled();
                seen.target = d.txtTarget->Text();
                seen.selection = Cp1252::fromQString(editor.selectedText());
                // No target means cancel. An empty target is something else: it is confirmed with
                // OK and removes the link.
                if (!newTarget) {
                    d.btnCancel->Click();
                    return;
                }
                // Skipped when no text is given, which leaves the dialog's own text in place; for
                // a selection that field is disabled anyway.
                if (!newText.empty())
                    d.txtText->SetText(newText);
                d.txtTarget->SetText(*newTarget);
                d.btnOk->Click();
            },
            &editor);
        // True means that the command handled the call, not that something changed; it is expected
        // after a cancel as well.
        EXPECT_TRUE(action.ExecuteWith(&editor));
        EXPECT_TRUE(seen.shown);
        return seen;
    }

    // Types as the keyboard would; the controller's key handling is the OnKeyDown below.
    void type(const QString &text)
    {
        for (const QChar ch : text) {
            // For letters, digits and the punctuation used here Qt's key code equals the
            // upper-case character code. Return and Tab have codes of their own and are mapped
            // separately.
            int key = ch.toUpper().unicode();
            if (ch == QLatin1Char('\r'))
                key = Qt::Key_Return;
            else if (ch == QLatin1Char('\t'))
                key = Qt::Key_Tab;
            // The event carries the original character as its text, so lower case survives
            // although the key code is upper case.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&editor, &press);
        }
    }
    void installKeyHandling()
    {
        // Runs before the pressed key is inserted, so the caret still stands right behind the word
        // to examine.
        editor.OnKeyDown = [this](int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Space || key == Qt::Key_Tab || key == Qt::Key_Return
                || key == Qt::Key_Comma || key == Qt::Key_Semicolon) {
                // Detection comes first because it may turn the word into a link. Ending the link
                // afterwards gives the caret a plain style again; otherwise the delimiter would
                // take on the link's style.
                action.DetectURLBeforeCaret(editor);
                action.EndHyperlinkAtCaret(editor);
            }
        };
    }
};

// The three properties that decide whether a piece of text is the expected link, in a form that
// can be compared and printed.
struct ItemSeen
{
    std::string text;
    bool link;
    std::string tag;
    bool operator==(const ItemSeen &) const = default;
};

// Lets a failed comparison print readable items instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const ItemSeen &item)
{
    return out << "{" << item.text << ", " << item.link << ", " << item.tag << "}";
}

std::vector<ItemSeen> textItems(LinkEditor &e)
{
    std::vector<ItemSeen> seen;
    // Other items have to be skipped before the style lookup: for a picture StyleNo is a kind such
    // as rvsPicture, not an index into the text styles.
    for (const RichItem &item : e.items())
        if (item.isText())
            seen.push_back({Cp1252::fromQString(item.Text), e.style(item.StyleNo).Jump, item.Tag});
    return seen;
}

} // namespace

TEST(RVActionHyperlinkTest, ASelectedWordBecomesALinkAndTheCommandAgainFindsIt)
{
    LinkEditor e;
    e.addText("Hallo Welt", 0, true);
    // "Hallo " takes up six characters, so 6 to 10 is exactly "Welt".
    e.select(6, 10);
    const DialogSeen first = e.run("www.beispiel.de");
    EXPECT_EQ(first.text, "Welt");
    // With a selection the dialog may set the target but not rewrite the text.
    EXPECT_FALSE(first.textEnabled);
    EXPECT_EQ(first.target, "");
    EXPECT_EQ(e.editor.undoGroupKind(), 8);

    const std::vector<RichItem> items = e.items();
    ASSERT_EQ(items.size(), 2U);
    const TextStyle &link = e.style(items[1].StyleNo);
    EXPECT_TRUE(link.Jump);
    EXPECT_EQ(link.Color, platform::clBlue);
    EXPECT_EQ(link.HoverColor, platform::clBlue);
    EXPECT_EQ(link.Style, platform::rvfsUnderlineBit);
    EXPECT_EQ(link.JumpCursor, 101);
    // The way back: removing the link later returns the text to style 0, the one it had before.
    EXPECT_EQ(link.NextStyleNo, 0);
    EXPECT_FALSE(link.Standard);
    EXPECT_EQ(items[1].Tag, "www.beispiel.de");
    EXPECT_EQ(items[1].Text, QStringLiteral("Welt"));
    EXPECT_EQ(items[0].StyleNo, 0);

    // The caret inside the link: the whole link is selected and its target shown.
    e.editor.setCaretCharCount(8);
    const DialogSeen again = e.run(std::nullopt);
    EXPECT_EQ(again.selection, "Welt");
    EXPECT_EQ(again.text, "Welt");
    EXPECT_EQ(again.target, "www.beispiel.de");
    EXPECT_EQ(textItems(e).size(), 2U); // cancelled: nothing changed

    // A second link of the same style finds the link style again.
    const int styles = e.styleCount();
    // "Hallo" without the space behind it, which therefore remains as a plain item between the two
    // links.
    e.select(0, 5);
    e.run("www.anders.de");
    // Both words started from style 0, so the link style made for the first one fits and is not
    // created twice.
    EXPECT_EQ(e.styleCount(), styles);
    EXPECT_EQ(textItems(e),
              (std::vector<ItemSeen>{{"Hallo", true, "www.anders.de"},
                                     {" ", false, ""},
                                     {"Welt", true, "www.beispiel.de"}}));
}

// A target longer than a line edit holds by default is stored whole, and shown and taken
// back whole when only its colour is changed ("Übernehmen" without touching the target).
TEST(RVActionHyperlinkTest, AVeryLongTargetSurvivesTheDialog)
{
    std::string target = "https://example.de/?q=";
    // Starts with 22 characters and grows by one letter at a time to exactly 100000, well above
    // QLineEdit's default limit of 32767. The changing letters would also reveal a shifted or
    // repeated part.
    while (target.size() < 100000)
        target += char('a' + target.size() % 26);
    LinkEditor e;
    e.addText("Hallo Welt", 0, true);
    e.select(6, 10);
    e.run(target);
    ASSERT_EQ(e.items().size(), 2U);
    EXPECT_EQ(e.items()[1].Tag.size(), target.size());

    e.editor.setCaretCharCount(8);
    std::size_t shown = 0;
    // run() cannot be used here, because on OK it writes the target field itself, and this case
    // depends on that field staying untouched.
    testsupport::whenShown<TTRVActionPropertyHyperLink>(
        [&](TTRVActionPropertyHyperLink &d) {
            shown = d.txtTarget->Text().size();
            // Only the colour is changed.
            d.cmbText->SetColor(platform::clRed);
            d.btnOk->Click();
        },
        &e.editor);
    EXPECT_TRUE(e.action.ExecuteWith(&e.editor));
    // A shortened target in the field would be written back by OK, so the full length has to be
    // there already when the dialog opens.
    EXPECT_EQ(shown, target.size());
    ASSERT_EQ(e.items().size(), 2U);
    EXPECT_EQ(e.items()[1].Tag, target);
}

TEST(RVActionHyperlinkTest, ClearingTheTargetUnlinksTextAndHotPicturesInOneUndoStep)
{
    LinkEditor e;
    e.addText("Bild ", 0, true);
    e.addPicture();
    e.addText(" hier", 0, false);
    e.editor.selectEverything();
    e.run("http://beispiel.de/a");
    std::vector<RichItem> items = e.items();
    ASSERT_EQ(items.size(), 3U);
    // A picture has no text style to change. It becomes a link by switching its kind from
    // rvsPicture to rvsHotPicture, with the target in the tag as for text.
    EXPECT_EQ(items[1].StyleNo, platform::rvsHotPicture);
    EXPECT_EQ(items[1].Tag, "http://beispiel.de/a");
    for (int i : {0, 2}) {
        EXPECT_TRUE(e.style(items[std::size_t(i)].StyleNo).Jump) << i;
        EXPECT_EQ(items[std::size_t(i)].Tag, "http://beispiel.de/a") << i;
    }

    e.editor.selectEverything();
    // Empty target with OK, the request to unlink. The old target was shown first because all
    // three items agree on it.
    const DialogSeen seen = e.run("");
    EXPECT_EQ(seen.target, "http://beispiel.de/a");
    items = e.items();
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[1].StyleNo, platform::rvsPicture);
    EXPECT_EQ(items[1].Tag, "");
    // Text goes back through the link style's NextStyleNo, which is 0 here.
    EXPECT_EQ(items[0].StyleNo, 0);
    EXPECT_EQ(items[2].StyleNo, 0);
    EXPECT_EQ(items[0].Tag, "");

    // Unlinking was one step: undo gives the links back.
    e.editor.undoStep();
    items = e.items();
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[1].StyleNo, platform::rvsHotPicture);
    EXPECT_TRUE(e.style(items[0].StyleNo).Jump);
    EXPECT_EQ(items[2].Tag, "http://beispiel.de/a");
}

TEST(RVActionHyperlinkTest, WhatTheDialogShowsForASelection)
{
    struct Case
    {
        const char *name;
        std::function<void(LinkEditor &)> build;
        std::string text;
        std::string target;
    };
    // Finds or creates the link style for style 0, so the cases contain real links without going
    // through the dialog.
    const auto linkStyle = [](LinkEditor &e) { return e.action.GetHyperlinkStyleNo(e.editor, 0); };
    // Rules behind the table: a target appears only if the whole selection shares it, so a.de with
    // b.de, or a.de with plain text, gives an empty field. The text is shown as long as it stays
    // within one paragraph; beyond that the placeholder stands in for it.
    const std::vector<Case> cases = {
        {"two links with different targets",
         [&](LinkEditor &e) {
             const int link = linkStyle(e);
             e.addText("eins", link, true, "a.de");
             e.addText("zwei", link, false, "b.de");
         },
         "einszwei",
         ""},
        {"a link and plain text",
         [&](LinkEditor &e) {
             e.addText("eins", linkStyle(e), true, "a.de");
             e.addText(" zwei", 0, false);
         },
         "eins zwei",
         ""},
        {"two paragraphs of one link",
         [&](LinkEditor &e) {
             const int link = linkStyle(e);
             e.addText("eins", link, true, "a.de");
             e.addText("zwei", link, true, "a.de");
         },
         "<<Auswahl>>",
         "a.de"},
    };
    for (const Case &c : cases) {
        // A fresh editor per case, so that no styles or items carry over from the previous one.
        LinkEditor e;
        c.build(e);
        e.editor.selectEverything();
        const std::vector<RichItem> before = e.items();
        const DialogSeen seen = e.run(std::nullopt);
        EXPECT_EQ(seen.text, c.text) << c.name;
        EXPECT_FALSE(seen.textEnabled) << c.name;
        EXPECT_EQ(seen.target, c.target) << c.name;
        // The dialog was cancelled, so merely gathering what it shows must not split or join
        // items.
        EXPECT_EQ(e.items().size(), before.size()) << c.name;
    }
}

TEST(RVActionHyperlinkTest, ANewLinkTextAtTheCaretWithTheSpaceFiller)
{
    struct Case
    {
        std::string filler;
        std::string entered;
        std::string stored;
    };
    // The filler replaces each space in the target: "Angebot 1.pdf" becomes "Angebot%201.pdf" with
    // "%20" and stays as it is with " ". The last row shows that a trailing line break, as pasted
    // text may bring along, is dropped.
    const std::vector<Case> cases = {
        {"%20", "file://[SERVER]Angebot 1.pdf", "file://[SERVER]Angebot%201.pdf"},
        {" ", "file://[SERVER]Angebot 1.pdf", "file://[SERVER]Angebot 1.pdf"},
        {" ", "www.beispiel.de\r\n", "www.beispiel.de"},
    };
    for (const Case &c : cases) {
        LinkEditor e;
        e.action.SpaceFiller = c.filler;
        e.addText("Vor nach", 0, true);
        // Behind "Vor ", so the new link has to split the single item into three.
        e.editor.setCaretCharCount(4);
        const DialogSeen seen = e.run(c.entered, "Angebot");
        EXPECT_TRUE(seen.textEnabled);
        EXPECT_EQ(textItems(e),
                  (std::vector<ItemSeen>{
                      {"Vor ", false, ""}, {"Angebot", true, c.stored}, {"nach", false, ""}}))
            << c.filler;
        // The typing style after the new link is the plain one again.
        EXPECT_EQ(e.editor.currentTextStyle(), 0);
        // The command and a direct call must encode alike, otherwise the stored target would
        // depend on the route taken.
        EXPECT_EQ(e.action.EncodeTarget(c.entered), c.stored);
    }
}

TEST(RVActionHyperlinkTest, DisabledWhereTagsAreNoTextsAndOverTables)
{
    struct Case
    {
        const char *name;
        bool tagsAreTexts;
        bool withTable;
        bool selectAll;
        bool enabled;
    };
    // The second and fourth rows hold the same document. A table matters when it lies within the
    // selection, not by merely being in the text.
    const Case cases[] = {
        {"text selected", true, false, true, true},
        {"caret beside a table", true, true, false, true},
        {"tags are numbers", false, false, true, false},
        {"a table in the selection", true, true, true, false},
    };
    for (const Case &c : cases) {
        LinkEditor e;
        // Takes back the option that the fixture switched on.
        if (!c.tagsAreTexts)
            e.editor.setOptions(e.editor.Options & ~platform::rvoTagsArePChars);
        e.addText("oben", 0, true);
        if (c.withTable)
            ItemWriter(e.editor.richDocument(), platform::DocumentPart{})
                .addTable(2, 2, platform::TableProperties{}, 0);
        e.addText("unten", 0, true);
        if (c.selectAll)
            e.editor.selectEverything();
        else
            e.editor.setCaretCharCount(2);
        // The enabled state is worked out here, so it has to be called after the selection is in
        // place.
        e.action.UpdateWith(&e.editor);
        EXPECT_EQ(e.action.isEnabled(), c.enabled) << c.name;
    }
}

TEST(RVActionHyperlinkTest, LinkStylesLeadBackToThePlainStyle)
{
    LinkEditor e;
    // Bold, so that the checks can tell what a link style adds from what it inherits.
    const int bold = e.editor.styles().addTextStyle([] {
        TextStyle s;
        s.Style = platform::rvfsBoldBit;
        return s;
    }());
    int added = 0;
    // Counts new styles and checks that the command itself is named as their origin. Lookups that
    // find an existing style must leave the count at 1.
    RVA_Events()->OnAddStyle = [&](QObject *sender, const TRVAStyleInfo &) {
        EXPECT_EQ(sender, &e.action);
        ++added;
    };
    const int link = e.action.GetHyperlinkStyleNo(e.editor, bold);
    EXPECT_EQ(added, 1);
    // Underlining is added to the bold of the base style instead of replacing it.
    EXPECT_EQ(e.style(link).Style, platform::rvfsBoldBit | platform::rvfsUnderlineBit);
    EXPECT_EQ(e.style(link).NextStyleNo, bold);
    // Found again, also from the link style itself; the way back is NextStyleNo.
    EXPECT_EQ(e.action.GetHyperlinkStyleNo(e.editor, bold), link);
    // Asking from a style that is already a link returns that same style, so repeated use does not
    // build links on top of links.
    EXPECT_EQ(e.action.GetHyperlinkStyleNo(e.editor, link), link);
    EXPECT_EQ(e.action.GetNormalStyleNo(e.editor, link), bold);
    EXPECT_EQ(added, 1);
    // A link style without a way back gets the plain look of style 0 but keeps its own font.
    TextStyle orphan = e.style(link);
    // Cuts the way back, so GetNormalStyleNo() has to work out a plain style instead of following
    // NextStyleNo.
    orphan.NextStyleNo = -1;
    orphan.FontName = "Tahoma";
    const int orphanNo = e.editor.styles().addTextStyle(orphan);
    const int plain = e.action.GetNormalStyleNo(e.editor, orphanNo);
    EXPECT_FALSE(e.style(plain).Jump);
    EXPECT_EQ(e.style(plain).Color, e.style(0).Color);
    // Bold plus underline loses just the underline; bold belonged to the text and stays.
    EXPECT_EQ(e.style(plain).Style, platform::rvfsBoldBit);
    EXPECT_EQ(e.style(plain).FontName, "Tahoma");
    // The second call returns the style found or made by the first, so unlinking repeatedly does
    // not fill the list with copies.
    EXPECT_EQ(e.action.GetNormalStyleNo(e.editor, orphanNo), plain);
}

TEST(RVActionHyperlinkTest, TypedAddressesBecomeLinks)
{
    struct Case
    {
        QString typed;
        std::vector<ItemSeen> items;
        int caretAfterDetection; // before the typed key is inserted
    };
    // What the rows pin down: surrounding brackets stay outside the link, a mail address gets
    // "mailto:" in its tag but not in its text, an address that already has it does not get it
    // twice, and words that merely contain a dot stay plain.
    const std::vector<Case> cases = {
        {QStringLiteral("www.beispiel.de "),
         {{"www.beispiel.de", true, "www.beispiel.de"}, {" ", false, ""}},
         15},
        {QStringLiteral("(a@b.de),"),
         {{"(", false, ""}, {"a@b.de", true, "mailto:a@b.de"}, {"),", false, ""}},
         8},
        {QStringLiteral("Siehe https://x.de/a;"),
         {{"Siehe ", false, ""}, {"https://x.de/a", true, "https://x.de/a"}, {";", false, ""}},
         20},
        {QStringLiteral("mailto:a@b.de\t"),
         {{"mailto:a@b.de", true, "mailto:a@b.de"}, {"\t", false, ""}},
         13},
        {QStringLiteral("kein.link punkt.de "), {{"kein.link punkt.de ", false, ""}}, 18},
    };
    for (const Case &c : cases) {
        LinkEditor e;
        // An empty first paragraph, so that typing starts in style 0 at position 0.
        e.addText(QString(), 0, true);
        e.editor.setCaretCharCount(0);
        e.installKeyHandling();
        int caretSeen = -1;
        // A copy of the installed handler, called from the wrapper that replaces it. The wrapper
        // notes the caret after each key, so the value left at the end belongs to the last one.
        auto handler = e.editor.OnKeyDown;
        e.editor.OnKeyDown = [&](int &key, Qt::KeyboardModifiers mods) {
            handler(key, mods);
            caretSeen = e.editor.caretCharCount();
        };
        e.type(c.typed);
        EXPECT_EQ(textItems(e), c.items) << c.typed.toStdString();
        EXPECT_EQ(caretSeen, c.caretAfterDetection) << c.typed.toStdString();
        // Linking adds and removes no characters, so the caret ends up behind exactly what was
        // typed.
        EXPECT_EQ(e.editor.caretCharCount(), c.typed.size()) << c.typed.toStdString();
    }
}

TEST(RVActionHyperlinkTest, TextTypedAfterALinkIsPlain)
{
    LinkEditor e;
    e.addText(QString(), 0, true);
    e.editor.setCaretCharCount(0);
    e.installKeyHandling();
    // The space triggers detection and is itself the first plain character; the following letters
    // continue in its style and form one item with it.
    e.type(QStringLiteral("www.beispiel.de weiter"));
    EXPECT_EQ(textItems(e),
              (std::vector<ItemSeen>{{"www.beispiel.de", true, "www.beispiel.de"},
                                     {" weiter", false, ""}}));

    // The caret put at the end of the link takes the link's style; a delimiter ends it.
    e.editor.setCaretCharCount(15);
    // Makes sure that the case is a real one: at position 15, right behind the link, typing would
    // otherwise extend it.
    ASSERT_TRUE(e.style(e.editor.currentTextStyle()).Jump);
    // The semicolon ends the link before it is inserted, so the x after it is plain as well and
    // both join the text that follows.
    e.type(QStringLiteral(";x"));
    EXPECT_EQ(textItems(e),
              (std::vector<ItemSeen>{{"www.beispiel.de", true, "www.beispiel.de"},
                                     {";x weiter", false, ""}}));
}

TEST(RVActionHyperlinkTest, WithoutTheRegisteredDialogTheCommandChangesNothing)
{
    LinkEditor e;
    e.addText("Hallo Welt", 0, true);
    e.select(6, 10);
    // Left out: the name is unknown. Replaced by a class that is no property dialog: refused.
    for (const bool replaced : {false, true}) {
        // Removes the entry made by the fixture, or in the second pass the substitute, before the
        // next state is set up.
        platform::ClassRegistry::unregisterClass("TTRVActionPropertyHyperLink");
        if (replaced)
            platform::ClassRegistry::registerClass<QDialog>("TTRVActionPropertyHyperLink");
        std::string text;
        std::string target = "www.beispiel.de";
        // Reports false instead of opening something, even though a target was passed in.
        EXPECT_FALSE(e.action.ShowHyperlinkDialog(false, text, target)) << replaced;
        EXPECT_TRUE(e.action.ExecuteWith(&e.editor));
        EXPECT_EQ(textItems(e), (std::vector<ItemSeen>{{"Hallo Welt", false, ""}})) << replaced;
        // Still the one initial style: the command must not create a link style before it knows
        // that the dialog can be shown.
        EXPECT_EQ(e.styleCount(), 1);
    }
    // The registry outlives this test, so the real dialog is put back for whatever runs next.
    RegisterPropertyDialogClasses();
}
