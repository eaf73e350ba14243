/*
 * Tests what the commands have in common: how they find their editor, when they are enabled, what
 * happens when one raises, where captions come from and how the item walk runs through tables. Two
 * small commands stand in for real ones. TypeAction leaves an "X" in the editor it found, so the
 * text shows where it acted; WalkRecorder notes the order in which items are handed to it. Tests
 * that need focus or a default editor use EditorsForm, which starts the command layer and ends it
 * again.
 */
#include "support/DialogDriver.h"
#include "support/WidgetEvents.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActions.h"
#include "platform/richtext/RichTable.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTextTable>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace office;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::RichEditor;
using platform::TableProperties;

namespace {

// A command that types "X" into its editor, or raises when told to.
class TypeAction final : public TrvAction
{
public:
    explicit TypeAction(QObject *owner = nullptr)
        : TrvAction(owner)
    {
        // The localisation test expects the caption and hint that belong to this number; change
        // them together.
        MessageNumber = 18;
    }
    // Looks the editor up itself, through the same rule the tests check. Without an editor nothing
    // is typed.
    void ExecuteTarget(QObject *target) override
    {
        // Raises before typing, so a failed run leaves the document unchanged.
        if (raise)
            throw std::runtime_error("Der Befehl ist gescheitert");
        if (RichEditor *editor = GetTargetEditor(target))
            editor->insertTextAsTyped(QStringLiteral("X"));
    }
    bool raise = false;
};

// Two editors and a line edit in one window, the command layer started.
struct EditorsForm
{
    // Has to come first: the widgets below are created as its children while the members are
    // initialised. The window also deletes them, after DoneRVActions() and the panel's destructor
    // have run.
    QWidget window;
    RichEditor *first = new RichEditor(&window);
    RichEditor *second = new RichEditor(&window);
    QLineEdit *line = new QLineEdit(&window);
    TRVAControlPanel panel;

    EditorsForm()
    {
        InitRVActions();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(line);
        first->setObjectName(QStringLiteral("first"));
        second->setObjectName(QStringLiteral("second"));
        // Shown only when the layout is complete. A widget gets keyboard focus only in an active
        // window.
        testsupport::showActive(&window);
    }
    ~EditorsForm() { DoneRVActions(); }

    void focus(QWidget *w)
    {
        // Focus may arrive later than this call, so wait for it, up to 2000 ms.
        w->setFocus();
        testsupport::waitFor([w] { return w->hasFocus(); }, 2000);
    }
};

} // namespace

TEST(RVActionsTest, TheTargetEditorIsControlThenTheDefaultEditorThenTheFocusedOne)
{
    EditorsForm f;
    // Caret in a table cell of the first editor: the in-place editor is that editor's.
    ItemWriter w(f.first->richDocument(), DocumentPart{});
    QTextTable *table = w.addTable(1, 2, TableProperties{}, 0);
    ItemWriter(f.first->richDocument(), DocumentPart{table, 0, 1}).addText("Zelle", 0, 0, true);
    // Stays in the cell for all cases. The fourth one relies on it: focus is on the first editor
    // with its caret in a cell, and the answer must be that editor and not something belonging to
    // the cell.
    f.first->setTextCursor(table->cellAt(0, 1).firstCursorPosition());
    ASSERT_TRUE(f.first->caretEditor().part().isCell());

    struct Case
    {
        const char *name;
        RichEditor *control;
        RichEditor *defaultEditor;
        QWidget *focused;
        RichEditor *expected;
    };
    // Each case removes one source from the order of precedence. With neither Control nor a
    // default editor, the focused widget decides, and a line edit yields no target.
    const Case cases[] = {
        {"Control wins while the default editor is focused", f.first, f.second, f.second, f.first},
        {"the default editor wins over the focused one", nullptr, f.first, f.second, f.first},
        {"the focused editor without either", nullptr, nullptr, f.second, f.second},
        {"the caret in a cell resolves to the table's editor", nullptr, nullptr, f.first, f.first},
        {"nothing that is an editor", nullptr, nullptr, f.line, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TypeAction action;
        action.setControl(c.control);
        f.panel.setDefaultControl(c.defaultEditor);
        f.focus(c.focused);
        EXPECT_EQ(action.GetTargetEditor(c.focused), c.expected);
        EXPECT_EQ(action.HandlesTarget(c.focused), c.expected != nullptr);
        // Brings the enabled state up to date first, because trigger() does nothing on a disabled
        // action.
        action.Update();
        EXPECT_EQ(action.isEnabled(), c.expected != nullptr);

        // Compared with the text just before, because an "X" from an earlier case is still there.
        // In the last case both editors must stay as they are.
        const QString before1 = f.first->toPlainText();
        const QString before2 = f.second->toPlainText();
        action.trigger();
        EXPECT_EQ(f.first->toPlainText() != before1, c.expected == f.first);
        EXPECT_EQ(f.second->toPlainText() != before2, c.expected == f.second);
    }
}

TEST(RVActionsTest, AFreedControlIsForgottenAndTheDefaultEditorTakesOver)
{
    EditorsForm f;
    f.panel.setDefaultControl(f.second);
    TypeAction action;
    auto *own = new RichEditor(&f.window);
    action.setControl(own);
    EXPECT_EQ(action.GetTargetEditor(nullptr), own);
    // Deleting the child also takes it out of the window, so it is not deleted twice. The command
    // has to notice by itself; nobody calls setControl(nullptr).
    delete own;
    EXPECT_EQ(action.Control(), nullptr);
    // With no target passed in, only the default editor is left to be found.
    EXPECT_EQ(action.GetTargetEditor(nullptr), f.second);
}

TEST(RVActionsTest, ActionsEnabledAndDisabledDecideTheFrameworkRule)
{
    EditorsForm f;
    f.panel.setDefaultControl(f.first);
    struct Case
    {
        bool actionsEnabled;
        bool disabled;
        bool enabled;
    };
    // All four combinations: a command is enabled only if the panel allows actions and the command
    // itself is not disabled.
    for (const Case c : {Case{true, false, true},
                         Case{false, false, false},
                         Case{true, true, false},
                         Case{false, true, false}}) {
        TypeAction action;
        f.panel.setActionsEnabled(c.actionsEnabled);
        action.Disabled = c.disabled;
        action.Update();
        EXPECT_EQ(action.isEnabled(), c.enabled) << c.actionsEnabled << c.disabled;
        action.trigger();
        EXPECT_EQ(f.first->toPlainText().contains(QLatin1Char('X')), c.enabled);
        // Removes the "X" so that the next case does not find it and take it for its own.
        f.first->clear();
    }
}

TEST(RVActionsTest, ACommandThatRaisesShowsTheMessageAndTheProgramGoesOn)
{
    EditorsForm f;
    f.panel.setDefaultControl(f.first);
    TypeAction action;
    action.raise = true;
    QString shown;
    // Has to be registered before trigger(), which returns only once the box is closed. The
    // exception must end in this box and not leave trigger(), or the test would fail on it.
    testsupport::whenShown<QMessageBox>([&shown](QMessageBox &box) {
        shown = box.text();
        box.accept();
    });
    action.trigger();
    EXPECT_EQ(shown, QStringLiteral("Der Befehl ist gescheitert"));

    action.raise = false;
    action.trigger();
    // Exactly one "X": the failed run typed nothing, and the same command still works afterwards.
    EXPECT_EQ(f.first->toPlainText(), QStringLiteral("X"));
}

TEST(RVActionsTest, CommandsTakeCaptionAndHintFromTheMessageTableByNumber)
{
    // Owns both commands, which is how LocalizeCommands finds them, and deletes them at the end.
    QObject owner;
    auto *numbered = new TypeAction(&owner);
    auto *own = new TypeAction(&owner);
    // Number 0 keeps a command out of the table lookup, so its own caption stays.
    own->MessageNumber = 0;
    own->setCaption("Eigen");
    LocalizeCommands(&owner);
    EXPECT_EQ(numbered->Caption(), "&Neu");
    EXPECT_EQ(numbered->Hint(), "Neu|Erstellt ein leeres neues Dokument");
    // The hint is split at the bar: the part before it becomes the tool tip, the part after it the
    // status tip.
    EXPECT_EQ(numbered->toolTip(), QStringLiteral("Neu"));
    EXPECT_EQ(numbered->statusTip(), QStringLiteral("Erstellt ein leeres neues Dokument"));
    EXPECT_EQ(own->Caption(), "Eigen");
}

namespace {

// Records every processed item as its text, or "T"/"N" for the outer and the nested table;
// stops after the item named in `stopAfter`.
class WalkRecorder final : public TrvAction
{
public:
    // Carries the state of one walk, so the same walker can serve several walks without leftovers.
    struct Data final : TrvIterationData
    {
        std::string stopAfter;
        bool stopped = false;
        std::vector<std::string> seen;
    };

    QTextTable *outer = nullptr;
    void ProcessItem(const DocumentPart &part,
                     int itemNo,
                     RichEditor &editor,
                     TrvIterationData &d) override
    {
        // Valid only because the tests below pass a WalkRecorder::Data to IterateItems; the walker
        // cannot be used with another data type.
        auto &data = static_cast<Data &>(d);
        // itemNo counts within `part`, not within the whole document.
        const platform::RichItem item = editor.richDocument().items(part)[std::size_t(itemNo)];
        std::string name
            = item.isText() ? item.Text.toStdString() : (item.Table == outer ? "T" : "N");
        data.seen.push_back(name);
        if (name == data.stopAfter)
            data.stopped = true;
    }
    // Once set, `stopped` is not reset during a walk, so every level of nesting sees it and ends
    // as well.
    bool ContinueIteration(TrvIterationData &d) override { return !static_cast<Data &>(d).stopped; }
};

} // namespace

// "A", a 2x2 table (B | C with a nested 2x1 table of D and E / G | H), "F".
TEST(RVActionsTest, TheItemWalkVisitsCellsBeforeTheirTableAndOnlySelectedCells)
{
    RichEditor editor;
    platform::RichDocument &doc = editor.richDocument();
    ItemWriter w(doc, DocumentPart{});
    w.addText("A", 0, 0, true);
    QTextTable *outer = w.addTable(2, 2, TableProperties{}, 0);
    w.addText("F", 0, 0, true);
    ItemWriter(doc, DocumentPart{outer, 0, 0}).addText("B", 0, 0, true);
    ItemWriter c01(doc, DocumentPart{outer, 0, 1});
    c01.addText("C", 0, 0, true);
    // Written by the same writer as "C", so the nested table follows that text inside the cell.
    QTextTable *nested = c01.addTable(2, 1, TableProperties{}, 0);
    ItemWriter(doc, DocumentPart{nested, 0, 0}).addText("D", 0, 0, true);
    ItemWriter(doc, DocumentPart{nested, 1, 0}).addText("E", 0, 0, true);
    ItemWriter(doc, DocumentPart{outer, 1, 0}).addText("G", 0, 0, true);
    ItemWriter(doc, DocumentPart{outer, 1, 1}).addText("H", 0, 0, true);
    // "A", the outer table and "F". Items inside cells are not counted here, so the range given to
    // IterateItems names top-level items only.
    ASSERT_EQ(doc.itemCount(), 3);

    WalkRecorder walker;
    walker.outer = outer;
    struct Case
    {
        std::string stopAfter;
        bool selectColumn;
        std::vector<std::string> expected;
    };
    // A table item comes after its cells, hence "N" after "E" and "T" after "H". Stopping at "D"
    // skips "E", but "N" is still handed over; back in the outer table "G" and "H" are skipped,
    // "T" follows, and "F" is no longer reached.
    const Case cases[] = {
        {"", false, {"A", "B", "C", "D", "E", "N", "G", "H", "T", "F"}},
        // Stopped inside a cell: the other cells and items go, the table item still comes.
        {"C", false, {"A", "B", "C", "T"}},
        {"D", false, {"A", "B", "C", "D", "N", "T"}},
        // A block of cells: only the selected column's cells, not the document's items.
        {"", true, {"C", "D", "E", "N", "H"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stopAfter + (c.selectColumn ? " column" : ""));
        // Gives each walk a bare caret to start from; a cell block would narrow it to the selected
        // cells.
        editor.caretToStart();
        if (c.selectColumn) {
            platform::RichTable(editor, outer).selectColumns(1, 1);
            ASSERT_TRUE(editor.hasCellBlockSelection());
        }
        WalkRecorder::Data data;
        data.stopAfter = c.stopAfter;
        // The last index is included. The same full range is passed in the column case, where the
        // selected block takes precedence over it.
        walker.IterateItems(DocumentPart{}, editor, 0, doc.itemCount() - 1, data);
        EXPECT_EQ(data.seen, c.expected);
    }
}
