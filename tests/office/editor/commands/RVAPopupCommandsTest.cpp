/*
 * Checks which entries the shared popup menu offers for an editor's situation, from plain text
 * through tables and pictures to a misspelt word in a cell. A test registers an editor, brings its
 * caret or selection into place and passes it to a helper that binds it, opens the menu and turns
 * captions back into command names. The resulting list is compared whole, or by presence and order
 * where the suggestions may vary. Separators get a check of their own, so a misplaced one is
 * reported as such.
 */
#include "ControllerFixture.h"

#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/Graphic.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichTable.h"

#include <QTextTable>

#include <algorithm>
#include <functional>

using namespace office;
using editortest::ControllerTest;
using platform::RichEditor;

namespace {

// The shared popup over registered editors: its items named by the module's command names
// ("-" a separator, a spelling item by its caption).
class RVAPopupCommandsTest : public ControllerTest
{
protected:
    // Builds the menu by really opening it over the editor, then closes the window at once. The
    // items are read after that, so they have to outlive the window. The editor is bound and made
    // the popup component before Popup.
    std::vector<std::string> popupOver(RichEditor *editor)
    {
        BindActiveRVEditor(editor);
        TRVAPopupMenu &menu = *controller->PopupMenu;
        menu.PopupComponent = editor;
        menu.Popup(0, 0);
        menu.Window()->close();
        std::vector<std::string> out;
        for (int i = 0; i < menu.Items()->Count(); ++i) {
            const std::string caption = menu.Items()->Items(i)->Caption();
            out.push_back(caption == "-" ? caption : nameOf(caption));
        }
        return out;
    }
    std::string nameOf(const std::string &caption) const
    {
        // The first action with this caption wins, so two commands sharing a caption would both be
        // reported under the earlier one's name. A caption without a match is returned unchanged,
        // which is how suggestions and entries such as "Bild drehen.." reach the expected lists.
        platform::TActionList *list = controller->ActionsModule->ActionList1;
        for (int i = 0; i < list->ActionCount(); ++i)
            if (list->Actions(i)->Caption() == caption)
                return list->Actions(i)->objectName().toStdString();
        return caption;
    }
    // A table of rows x 2 after the text; the caret in its first cell.
    static QTextTable *addTable(RichEditor &editor, int rows)
    {
        editor.caretToEnd();
        EXPECT_TRUE(editor.insertTable(rows, 2, platform::TableProperties()));
        // The first table in the document is taken, so this returns the new table only if the
        // editor held none before.
        for (const platform::RichItem &item : editor.richDocument().items())
            if (item.Table) {
                editor.setTextCursor(item.Table->cellAt(0, 0).firstCursorPosition());
                return item.Table;
            }
        // A failed EXPECT doesn't stop the caller, so a caller that uses the pointer has to reckon
        // with null.
        return nullptr;
    }
    static void expectSoundSeparators(const std::vector<std::string> &items)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] != "-")
                continue;
            EXPECT_NE(i, 0u) << "leading separator";
            EXPECT_NE(i + 1, items.size()) << "trailing separator";
            // Keeps the look at the next entry inside the list when the separator is the last one.
            if (i + 1 < items.size()) {
                EXPECT_NE(items[i + 1], "-") << "two separators";
            }
        }
    }
};

} // namespace

TEST_F(RVAPopupCommandsTest, ThePopupShowsTheCommandsOfTheSituation)
{
    using Items = std::vector<std::string>;
    const Items clipboard
        = {"rvActionCut1", "rvActionCopy1", "rvActionPaste1", "-", "rvActionSelectAll1"};
    // Ends without a separator because delete commands, where offered, continue the column group
    // directly: in the one-row case rvActionTableDeleteCols1 follows rvActionTableInsertColRight1.
    const Items cellCommands = {"-",
                                "rvActionTableInsertRowsAbove1",
                                "rvActionTableInsertRowsBelow1",
                                "-",
                                "rvActionTableInsertColLeft1",
                                "rvActionTableInsertColRight1"};
    const Items link = {"-", "rvActionInsertHyperlink1"};
    // Groups after the first bring their own leading "-". Joining clipboard and link thus gives 5
    // + 2 = 7 entries with one separator between the groups.
    const auto join = [](std::initializer_list<Items> parts) {
        Items all;
        for (const Items &part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case
    {
        const char *name;
        std::function<void(RichEditor &)> prepare;
        Items expected;
    };
    const Case cases[] = {
        {"plain text", [](RichEditor &) {}, join({clipboard, link})},
        {"a read-only editor in a table",
         [](RichEditor &e) {
             // The table goes in while the editor is still writable. The caret stays in a cell,
             // yet the expected list has no table commands, nor cut or paste.
             addTable(e, 2);
             e.setReadOnly(true);
         },
         {"rvActionCopy1", "-", "rvActionSelectAll1", "-", "rvActionInsertHyperlink1"}},
        {"a picture",
         [](RichEditor &e) {
             QImage image(8, 8, QImage::Format_RGB32);
             image.fill(Qt::red);
             e.caretToEnd();
             // A failed ASSERT leaves only this lambda; the loop below still builds and compares
             // the menu.
             ASSERT_TRUE(e.insertPicture(
                 "Bild", platform::Graphic::fromImage(image), platform::PictureVAlign::Baseline));
             e.caretToEnd(); // after the picture: the picture is the current item
         },
         join({clipboard,
               {"-",
                "Bild drehen..",
                platform::Cp1252::fromUtf8("Bildgröße ändern.."),
                "Bild schreddern..",
                "rvActionItemProperties1"},
               link})},
        {"a cell being edited in a table of two rows",
         [](RichEditor &e) { addTable(e, 2); },
         join({clipboard,
               cellCommands,
               {"-", "rvActionTableSplitCells1", "rvActionTableProperties1"},
               link})},
        {"a cell being edited in a table of one row: its column can go",
         [](RichEditor &e) { addTable(e, 1); },
         join({clipboard,
               cellCommands,
               {"rvActionTableDeleteCols1",
                "-",
                "rvActionTableSplitCells1",
                "rvActionTableProperties1"},
               link})},
        {"a block of cells over a whole row",
         [](RichEditor &e) {
             QTextTable *table = addTable(e, 2);
             // With a whole row selected, deleting rows is expected instead of deleting columns,
             // and filling and merging take the place of splitting.
             platform::RichTable(e, table).selectRows(0, 1);
         },
         join({clipboard,
               cellCommands,
               {"rvActionTableDeleteRows1",
                "-",
                "rvActionFillColor1",
                "rvActionTableMergeCells1",
                "rvActionTableProperties1"},
               link})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case keeps a table, picture or read-only state from carrying over
        // into the next.
        RichEditor *editor = addEditor("Haus");
        registerEditor(editor, 14);
        c.prepare(*editor);
        const Items items = popupOver(editor);
        EXPECT_EQ(items, c.expected);
        expectSoundSeparators(items);
        // The checks above are non-fatal, so the editor is unregistered after a mismatch too.
        UnregisterRVEditor(editor);
    }
}

TEST_F(RVAPopupCommandsTest, AMisspeltWordInATableCellShowsTheSpellingAndTheTableGroups)
{
    RichEditor *editor = addEditor("Haus");
    registerEditor(editor, 14);
    QTextTable *table = addTable(*editor, 2);
    ASSERT_NE(table, nullptr);
    // The caret still stands in the first cell, where addTable left it, so the word lands inside
    // the table.
    editor->insertTextAsTyped(QStringLiteral("Brif"));
    QTextCursor inWord = table->cellAt(0, 0).firstCursorPosition();
    // Two steps from the start of the cell put the caret between "r" and "i", inside the word and
    // not at its edge.
    inWord.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    editor->setTextCursor(inWord);
    const std::vector<std::string> items = popupOver(editor);
    expectSoundSeparators(items);
    const std::string add = platform::RvaText(631);
    // Gives the position of the first match, or items.size() if the name is missing; comparing
    // with the size is therefore the test for presence.
    const auto at = [&](const std::string &name) {
        return std::find(items.begin(), items.end(), name) - items.begin();
    };
    ASSERT_LT(at("Brief"), static_cast<long>(items.size())); // the suggestion
    ASSERT_LT(at(add), static_cast<long>(items.size()));
    // Every group, in the menu's order.
    const std::vector<std::string> order = {"Brief",
                                            add,
                                            "rvActionAddictSpell31",
                                            "rvActionCut1",
                                            "rvActionSelectAll1",
                                            "rvActionTableInsertRowsAbove1",
                                            "rvActionTableProperties1",
                                            "rvActionInsertHyperlink1"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        // Presence has to be settled first: a missing name would yield the list's size and so pass
        // the order check against its predecessor.
        ASSERT_LT(at(order[i]), static_cast<long>(items.size()));
        if (i > 0) {
            EXPECT_LT(at(order[i - 1]), at(order[i]));
        }
    }
    EXPECT_EQ(items.back(), "rvActionInsertHyperlink1");
}
