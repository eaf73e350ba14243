/*
 * Exercises the editor commands for object properties, page breaks, nonprinting characters and
 * spelling on a document built through ItemWriter. A typical test places the caret or a selection,
 * calls UpdateTarget so that the command recomputes its state, and reads that state; ExecuteTarget
 * then changes the document, which is read back through items() or the plain text. The cases use
 * fixed character positions, so changing a sample text also shifts the positions that depend on
 * it.
 */
#include "TableCommandFixture.h"

#include "controls/spell/SpellingForm.h"
#include "editor/commands/RVActionItems.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"

#include "support/SpellDictionary.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextLayout>
#include <QTimer>

using namespace office;
using editortest::TableCommandTest;
using platform::DocumentPart;
using platform::ItemWriter;

namespace {

std::shared_ptr<const platform::Graphic> square()
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    return platform::Graphic::fromImage(image);
}

class ItemCommandTest : public TableCommandTest
{
protected:
    // The first setPosition moves anchor and caret together, the second only the caret, so the
    // selection runs from `from` up to but not including `to`. The local cursor has no effect on
    // the editor until setTextCursor.
    void select(int from, int to)
    {
        QTextCursor c = editor->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
    }
};

TEST_F(ItemCommandTest, ObjectPropertiesNeedAnObjectThatIsNotPartOfALargerSelection)
{
    // "Text " picture "mehr", a line, a table.
    ItemWriter w(editor->richDocument(), DocumentPart{});
    w.addText(QStringLiteral("Text "), 0, 0, true);
    platform::PictureInfo picture;
    picture.Graphic.graphic = square();
    w.addPicture(picture, 0, false);
    w.addText(QStringLiteral("mehr"), 0, 0, false);
    platform::LineInfo line;
    line.Width = 1;
    w.addLine(line, 0);
    QTextTable *table = w.addTable(1, 1, platform::TableProperties{}, 0);
    ItemWriter(editor->richDocument(), DocumentPart{table, 0, 0}).addText("Zelle", 0, 0, true);
    // "Text " fills positions 0 to 4, so the picture sits at 5 and takes one position; "mehr"
    // starts at 6.
    const int picturePos = 5;
    // The line's position is searched for instead of counted. It stays -1 if no break item is
    // found, and the assertion below then ends the test before a case can use it.
    int linePos = -1;
    for (const platform::RichItem &item : editor->richDocument().items())
        if (item.StyleNo == platform::rvsBreak)
            linePos = item.Position;
    ASSERT_GE(linePos, 0);

    struct Case
    {
        const char *name;
        std::function<void()> place;
        bool enabled;
    };
    // The third case selects 3 to 8, that is "t ", the picture and "me": an object inside a wider
    // selection does not count. The cell holds nothing but text, so the last case expects the
    // surrounding table to be the object.
    const std::vector<Case> cases = {
        {"caret after the picture", [&] { editor->setCaretCharCount(picturePos + 1); }, true},
        {"only the picture selected", [&] { select(picturePos, picturePos + 1); }, true},
        {"picture and more selected", [&] { select(picturePos - 2, picturePos + 3); }, false},
        {"caret in plain text", [&] { editor->setCaretCharCount(2); }, false},
        {"caret at the line", [&] { editor->setCaretCharCount(linePos); }, true},
        {"caret in a table cell",
         [&] { editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition()); },
         true},
    };
    TrvActionItemProperties action;
    for (const Case &c : cases) {
        c.place();
        action.UpdateTarget(editor);
        EXPECT_EQ(action.isEnabled(), c.enabled) << c.name;
    }
    // The first case was enabled in the loop, so only the switched-off setting can explain why the
    // command is now disabled at the same place.
    RVA_Settings().ActionsEnabled = false;
    cases[0].place();
    action.UpdateTarget(editor);
    EXPECT_FALSE(action.isEnabled());
}

TEST_F(ItemCommandTest, PageBreaksInAndOutOfTableCells)
{
    ItemWriter w(editor->richDocument(), DocumentPart{});
    w.addText(QStringLiteral("Seite eins"), 0, 0, true);
    w.addText(QStringLiteral("Seite zwei"), 0, 0, true);
    // Applies to the paragraph written last, "Seite zwei". "Seite eins" has 10 characters plus its
    // paragraph end, so that paragraph begins at position 11, which the cases below use.
    w.setPageBreakBefore(true);
    QTextTable *table = w.addTable(2, 1, platform::TableProperties{}, 0);
    ItemWriter(editor->richDocument(), DocumentPart{table, 0, 0}).addText("oben", 0, 0, true);
    ItemWriter lower(editor->richDocument(), DocumentPart{table, 1, 0});
    lower.addText("unten", 0, 0, true);
    lower.setPageBreakBefore(true);
    // Building the document must not be on the undo stack, because the two undo calls at the end
    // are meant to take back exactly the two commands.
    editor->clearUndo();

    TrvActionInsertPageBreak insert;
    TrvActionRemovePageBreak remove;
    struct Case
    {
        const char *name;
        std::function<void()> place;
        bool insertEnabled;
        bool removeEnabled;
    };
    // Inserting depends only on being outside a table cell, while removing depends only on whether
    // the caret's paragraph has a break, in a cell or not.
    const std::vector<Case> cases = {
        {"first page", [&] { editor->setCaretCharCount(3); }, true, false},
        {"paragraph with a break", [&] { editor->setCaretCharCount(11); }, true, true},
        {"cell without a break",
         [&] { editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition()); },
         false,
         false},
        {"cell with a break",
         [&] { editor->setTextCursor(table->cellAt(1, 0).firstCursorPosition()); },
         false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        insert.UpdateTarget(editor);
        remove.UpdateTarget(editor);
        EXPECT_EQ(insert.isEnabled(), c.insertEnabled);
        EXPECT_EQ(remove.isEnabled(), c.removeEnabled);
    }

    // Removing and inserting in the document itself, each one undo step.
    const auto breaks = [&] {
        // This counts top-level items only: the lower cell keeps its break throughout, yet 0 is
        // expected after the removal below.
        int n = 0;
        for (const platform::RichItem &item : editor->richDocument().items())
            n += item.PageBreakBefore ? 1 : 0;
        return n;
    };
    editor->setCaretCharCount(11);
    remove.ExecuteTarget(editor);
    EXPECT_EQ(breaks(), 0);
    // Position 6 lies behind "Seite ", so the insertion splits the paragraph and "eins" becomes
    // item 1 with the break before it. "Seite zwei" moves to item 2.
    editor->setCaretCharCount(6);
    insert.ExecuteTarget(editor);
    EXPECT_EQ(breaks(), 1);
    EXPECT_EQ(editor->richDocument().items()[1].Text, QStringLiteral("eins"));
    // The first undo joins "Seite eins" again, the second gives "Seite zwei" its break back; that
    // is why item 1 is "Seite zwei" afterwards.
    editor->undo();
    editor->undo();
    EXPECT_EQ(breaks(), 1);
    EXPECT_EQ(editor->richDocument().items()[1].Text, QStringLiteral("Seite zwei"));
}

TEST_F(ItemCommandTest, CtrlEnterBeginsANewPageAtTheCaret)
{
    EXPECT_EQ(TrvActionItemProperties().shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    ItemWriter(editor->richDocument(), DocumentPart{}).addText("Seite eins", 0, 0, true);
    // No editor is passed to the command here or in trigger(), unlike in the ExecuteTarget calls
    // of the other tests, so it has to find its target by itself.
    auto *insert = new TrvActionInsertPageBreak(&window);
    EXPECT_EQ(insert->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    editor->setCaretCharCount(6);
    insert->trigger(); // as the shortcut does, on the focused editor
    const std::vector<platform::RichItem> items = editor->richDocument().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[1].PageBreakBefore);
    EXPECT_EQ(items[1].Text, QStringLiteral("eins"));
}

TEST_F(ItemCommandTest, NonprintingCharactersShowInTheDocumentAndTheEditedCellAlike)
{
    ItemWriter w(editor->richDocument(), DocumentPart{});
    w.addText(QStringLiteral("a b"), 0, 0, true);
    QTextTable *table = w.addTable(1, 1, platform::TableProperties{}, 0);
    ItemWriter(editor->richDocument(), DocumentPart{table, 0, 0}).addText("c d", 0, 0, true);
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    QTextDocument &doc = editor->richDocument().textDocument();
    const auto shown = [&](const QTextBlock &block) {
        // Asking for the rectangle gets the block laid out first, so the text option read next
        // reflects the current setting and not an earlier layout.
        doc.documentLayout()->blockBoundingRect(block);
        return bool(block.layout()->textOption().flags() & QTextOption::ShowTabsAndSpaces);
    };
    const QTextBlock outer = doc.firstBlock();
    const QTextBlock cell = table->cellAt(0, 0).firstCursorPosition().block();

    TrvActionShowSpecialCharacters action;
    action.UpdateTarget(editor);
    EXPECT_FALSE(action.isChecked());
    // The command is a toggle: the first pass switches the marks on, the second off. The caret
    // stays in the cell, and the paragraph outside must follow as well.
    for (bool on : {true, false}) {
        action.ExecuteTarget(editor);
        action.UpdateTarget(editor);
        EXPECT_EQ(action.isChecked(), on);
        EXPECT_EQ(shown(outer), on);
        EXPECT_EQ(shown(cell), on);
    }
}

TEST_F(ItemCommandTest, SpellingRunsTheSpellingFormOverTheDocument)
{
    TrvActionAddictSpell3 action;
    ItemWriter(editor->richDocument(), DocumentPart{}).addText("Haus Husee gehen", 0, 0, true);
    action.UpdateTarget(editor);
    EXPECT_FALSE(action.isEnabled()); // no spell component

    using platform::spell::SpellChecker;
    testsupport::writeSpellDictionary(dir.path(), "de_XX", false);
    SpellChecker &spell = SpellChecker::instance();
    spell.setAppDir(dir.path());
    spell.setDictionaryFolder(dir.path());
    spell.setInternalWordList(dir.file("IG_EX.DIC"));
    spell.readConfig();
    // These values are set after readConfig, so that they are the ones in force when
    // reloadDictionaries loads the word lists.
    spell.config().folders = {dir.path()};
    spell.config().activeMainDictionaries = {"de_XX.dic"};
    spell.reloadDictionaries();
    panel.setRVAddictSpell3(&spell);
    action.UpdateTarget(editor);
    EXPECT_TRUE(action.isEnabled());

    std::vector<std::string> asked;
    QTimer answer;
    answer.setInterval(10);
    // The form is answered from a timer because ExecuteTarget does not return until the check has
    // finished. Every 10 ms the handler looks for a form that is waiting for an answer and
    // replaces the reported word.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<widgets::TSpellingForm *>(w);
            if (!form || !form->Prompting())
                continue;
            asked.push_back(platform::Cp1252::fromQString(form->NotFoundEdit->text()));
            form->ReplaceWithEdit->setText(QStringLiteral("Hause"));
            form->ChangeButton->Click();
        }
    });
    answer.start();
    action.ExecuteTarget(editor);
    answer.stop();
    // One entry means that "Haus" and "gehen" were accepted and that the replacement "Hause" was
    // not asked about in turn.
    EXPECT_EQ(asked, std::vector<std::string>{"Husee"});
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Haus Hause gehen"));
    // The panel gives up its pointer before the shared checker is released, so it never refers to
    // a released object.
    panel.setRVAddictSpell3(nullptr);
    SpellChecker::release();
}

} // namespace
