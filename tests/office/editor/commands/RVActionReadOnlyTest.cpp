#include "TableCommandFixture.h"

#include "editor/commands/RVActionFiles.h"
#include "editor/commands/RVActionModule.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichTable.h"
#include "platform/spell/SpellChecker.h"

#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <map>
#include <set>

using namespace office;
using editortest::TableCommandTest;
using platform::DocumentPart;
using platform::ItemWriter;

namespace {

// Closes every modal window that comes up while it lives and keeps its class name: a command
// that does nothing opens none.
class ModalWatch final
{
public:
    ModalWatch() { arm(); }
    ~ModalWatch() { m_alive.reset(); }
    std::vector<std::string> shown;

private:
    void arm()
    {
        std::weak_ptr<int> alive = m_alive;
        QTimer::singleShot(10, qApp, [this, alive] {
            if (alive.expired())
                return;
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown.push_back(modal->metaObject()->className());
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else if (auto *menu = qobject_cast<QMenu *>(modal))
                    menu->close();
                else
                    modal->close();
            }
            arm();
        });
    }
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// A letter with a page break, a table and an edit to undo and one to redo, the clipboard
// holding text, a spell component: in one of the places below each command can act.
class ReadOnlyCommandTest : public TableCommandTest
{
protected:
    ReadOnlyCommandTest()
    {
        ItemWriter w(editor->richDocument(), DocumentPart{});
        w.addText(QStringLiteral("Sehr geehrte Frau M\u00FCller,"), 0, 0, true);
        w.addText(QStringLiteral("Anlage: Lieferschein"), 0, 0, true);
        w.setPageBreakBefore(true);
        table = w.addTable(2, 2, platform::TableProperties{}, 0);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                ItemWriter(editor->richDocument(), DocumentPart{table, r, c})
                    .addText(QStringLiteral("Zelle"), 0, 0, true);
        w.addText(QStringLiteral("Mit freundlichen Gr\u00FC\u00DFen"), 0, 0, true);
        editor->clearUndo();
        editor->caretToEnd();
        editor->insertTextAsTyped(QStringLiteral("x"));
        editor->setCaretCharCount(3);
        editor->insertTextAsTyped(QStringLiteral("y"));
        editor->undoStep();
        QApplication::clipboard()->setText(QStringLiteral("eingef\u00FCgt"));
        panel.setDefaultControl(editor);
        platform::spell::SpellChecker &spell = platform::spell::SpellChecker::instance();
        spell.setAppDir(dir.path());
        panel.setRVAddictSpell3(&spell);
    }
    ~ReadOnlyCommandTest() override
    {
        panel.setRVAddictSpell3(nullptr);
        platform::spell::SpellChecker::release();
        QApplication::clipboard()->clear();
    }

    struct Place
    {
        const char *name;
        std::function<void()> put;
    };
    std::vector<Place> places()
    {
        return {
            {"a word selected",
             [this] {
                 QTextCursor c = editor->textCursor();
                 c.setPosition(5);
                 c.setPosition(12, QTextCursor::KeepAnchor);
                 editor->setTextCursor(c);
             }},
            {"the paragraph with the page break",
             [this] {
                 const QTextBlock block = editor->document()->findBlock(0).next();
                 editor->setCaretCharCount(block.position() + 2);
             }},
            {"a table cell",
             [this] { editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition()); }},
            {"a row of cells selected",
             [this] { platform::RichTable(*editor, table).selectRows(0, 1); }},
        };
    }

    QTextTable *table = nullptr;
};

// Every command that changes the document is disabled on a read-only editor in every place
// and does nothing there (run as a menu runs it or called directly): the document, its
// background and the modified flag stay, no dialog opens. The other commands keep the state
// they have on a writable editor.
TEST_F(ReadOnlyCommandTest, ChangingCommandsAreDisabledAndDoNothingOnAReadOnlyEditor)
{
    TrvActionsResource module;
    const std::vector<Place> where = places();
    // Enabled somewhere on the writable editor, so that "disabled" is the read-only's doing.
    std::set<std::string> enabledSomewhere;
    std::map<std::string, std::vector<bool>> writable;
    for (int i = 0; i < module.ActionList1->ActionCount(); ++i) {
        auto *command = qobject_cast<TrvAction *>(module.ActionList1->Actions(i));
        if (!command)
            continue; // no document to act on (page setup, table grid lines)
        const std::string name = command->objectName().toStdString();
        for (const Place &place : where) {
            place.put();
            command->UpdateWith(editor);
            writable[name].push_back(command->isEnabled());
            if (command->isEnabled())
                enabledSomewhere.insert(name);
        }
    }

    editor->setModified(false);
    editor->setReadOnly(true);
    int changing = 0;
    for (int i = 0; i < module.ActionList1->ActionCount(); ++i) {
        auto *command = qobject_cast<TrvAction *>(module.ActionList1->Actions(i));
        if (!command)
            continue;
        const std::string name = command->objectName().toStdString();
        SCOPED_TRACE(name);
        if (command->ChangesDocument()) {
            ++changing;
            // Splitting needs merged cells, which are not here.
            if (name != "rvActionTableSplitCells1") {
                EXPECT_TRUE(enabledSomewhere.count(name))
                    << "never enabled, the case shows nothing";
            }
        }
        for (std::size_t p = 0; p < where.size(); ++p) {
            SCOPED_TRACE(where[p].name);
            where[p].put();
            const std::string before = platform::SaveNative(editor->richDocument());
            const platform::TColor background = editor->richDocument().Color;
            command->UpdateWith(editor);
            if (!command->ChangesDocument()) {
                EXPECT_EQ(command->isEnabled(), writable[name][p]);
                continue;
            }
            EXPECT_FALSE(command->isEnabled());
            ModalWatch modals;
            EXPECT_FALSE(command->ExecuteWith(editor));
            command->ExecuteTarget(editor);
            EXPECT_TRUE(modals.shown.empty()) << modals.shown.front();
            EXPECT_EQ(platform::SaveNative(editor->richDocument()), before);
            EXPECT_EQ(editor->richDocument().Color, background);
            EXPECT_FALSE(editor->modified());
        }
    }
    // New, open, paste, undo, the tables, the formats, ...: most commands change the document.
    EXPECT_GT(changing, 60);
    // Those that only show, copy, select, save or print stay as they were.
    for (const char *name : {"rvActionCopy1",
                             "rvActionSelectAll1",
                             "rvActionFind1",
                             "rvActionSave1",
                             "rvActionSaveAs1",
                             "rvActionExport1",
                             "rvActionShowSpecialCharacters1"}) {
        SCOPED_TRACE(name);
        where[0].put();
        auto *command = qobject_cast<TrvAction *>(module.Action(name));
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(command->ChangesDocument());
        command->UpdateWith(editor);
        EXPECT_TRUE(command->isEnabled());
    }
}

// New and open called as a host would, past the enabled state: a read-only document is neither
// emptied nor replaced, and nothing asks or opens a dialog.
TEST_F(ReadOnlyCommandTest, NewAndOpenLeaveAReadOnlyDocumentAsItIs)
{
    TrvActionsResource module;
    auto *newDocument = qobject_cast<TrvActionNew *>(module.Action("rvActionNew1"));
    auto *open = qobject_cast<TrvActionOpen *>(module.Action("rvActionOpen1"));
    ASSERT_TRUE(newDocument && open);
    const std::string file = dir.file("Brief.rtf");
    {
        std::ofstream out(file, std::ios::binary);
        out << "{\\rtf1\\ansi Ein anderer Brief\\par}";
    }
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        editor->setReadOnly(true);
        editor->setModified(modified);
        const std::string before = platform::SaveNative(editor->richDocument());
        ModalWatch modals;
        newDocument->ExecuteTarget(editor);
        open->ExecuteTarget(editor);
        open->LoadFile(*editor, file, 0, ffiRTF);
        EXPECT_TRUE(modals.shown.empty()) << modals.shown.front();
        EXPECT_EQ(platform::SaveNative(editor->richDocument()), before);
        EXPECT_EQ(editor->modified(), modified);
    }
    // The same file loads into the editor once it is writable again.
    editor->setReadOnly(false);
    editor->setModified(false);
    open->LoadFile(*editor, file, 0, ffiRTF);
    EXPECT_EQ(editor->document()->toPlainText(), QStringLiteral("Ein anderer Brief"));
}

} // namespace
