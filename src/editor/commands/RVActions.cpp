/*
 * Gives editor commands their shared base: localized captions, the choice of editor, the enabled
 * state and the walk over document items. IterateSelection and EverySelectedCellItem start
 * IterateItems, which calls the virtual ProcessItem and ContinueIteration, with results collected
 * in the TrvIterationData passed along. During a walk the m_walk fields refer to the items already
 * read, and IteratedItem answers from them. Walks nest for table cells, so each one restores those
 * fields when it ends.
 */
#include "editor/commands/RVActions.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/RichTable.h"

#include <QTextTable>

#include <stdexcept>

namespace office {

using platform::DocumentPart;
using platform::RichEditor;

TrvCustomAction::TrvCustomAction(QObject *owner)
    : platform::TBasicAction(owner)
{}

void TrvCustomAction::Localize()
{
    // Zero means the command has no texts of its own and keeps its caption and hint. Otherwise the
    // numbers come in pairs, such as 164 for the caption and 165 for the hint.
    if (MessageNumber == 0)
        return;
    setCaption(platform::RvaText(MessageNumber));
    setHint(platform::RvaText(MessageNumber + 1));
}

TrvAction::TrvAction(QObject *owner)
    : TrvCustomAction(owner)
{}

void TrvAction::setControl(RichEditor *editor)
{
    m_control = editor; // the guarded pointer is the free notification
}

QObject *TrvAction::resolvedControl(QObject *target) const
{
    // The command's own control wins over the default from the settings, and the passed target is
    // used only when neither is set.
    if (m_control)
        return m_control;
    if (RichEditor *editor = RVA_Settings().DefaultControl)
        return editor;
    return target;
}

bool TrvAction::HandlesTarget(QObject *target)
{
    return qobject_cast<RichEditor *>(resolvedControl(target)) != nullptr;
}

void TrvAction::UpdateTarget(QObject *target)
{
    setEnabled(CanActOn(GetTargetEditor(target)));
}

bool TrvAction::CanActOn(const RichEditor *editor) const
{
    // The editor is tested before isReadOnly is called, so null simply yields false. Commands that
    // do not change the document stay enabled in a read-only editor.
    return RVA_Settings().ActionsEnabled && !Disabled && editor
           && !(ChangesDocument() && editor->isReadOnly());
}

RichEditor *TrvAction::EditorToChange(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    // The conditional binds last, so a null editor falls through to the second branch and is
    // returned as null.
    return editor && ChangesDocument() && editor->isReadOnly() ? nullptr : editor;
}

RichEditor *TrvAction::GetTargetEditor(QObject *target)
{
    // Cells are edited inline: the focus and the target are always the editor holding the
    // table, which is what the in-place editor resolves to.
    return qobject_cast<RichEditor *>(resolvedControl(target));
}

void TrvAction::ProcessItem(const DocumentPart &, int, RichEditor &, TrvIterationData &) {}

bool TrvAction::ContinueIteration(TrvIterationData &)
{
    return true;
}

namespace {

// The cells of a table as the component orders its sub-documents: row by row, each merged
// cell once at its top left position.
std::vector<DocumentPart> cellsOf(QTextTable *table)
{
    std::vector<DocumentPart> cells;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Qt returns a merged cell for every position it covers, while row() and column() give
            // its top left. For a cell over columns 0 and 1, the visit at column 1 reports column
            // 0 and is skipped.
            if (cell.isValid() && cell.row() == r && cell.column() == c)
                cells.push_back({table, r, c});
        }
    return cells;
}

} // namespace

void TrvAction::IterateItems(const DocumentPart &part,
                             RichEditor &editor,
                             int firstItem,
                             int lastItem,
                             TrvIterationData &data)
{
    const platform::RichDocument &document = editor.richDocument();
    const QTextCursor cursor = editor.textCursor();
    if (cursor.hasComplexSelection()) {
        QTextTable *table = cursor.currentTable();
        platform::TableSelection block;
        // The block is used only if its table lies directly in this part. When walking inside one
        // of the selected cells the test fails, and the cell's items are walked normally.
        if (document.tableItemNo(part, table) >= 0
            && platform::RichTable(editor, table).selectionBounds(false, block)) {
            for (const DocumentPart &cell : cellsOf(table)) {
                // The upper bounds are exclusive: TopRow 1 with RowSpan 2 takes rows 1 and 2.
                const bool selected = cell.row >= block.TopRow
                                      && cell.row < block.TopRow + block.RowSpan
                                      && cell.column >= block.LeftColumn
                                      && cell.column < block.LeftColumn + block.ColumnSpan;
                if (!selected)
                    continue;
                IterateItems(cell, editor, 0, editor.richDocument().itemCount(cell) - 1, data);
                if (!ContinueIteration(data))
                    return;
            }
            // A cell block replaces the given item range, so firstItem and lastItem are not used
            // in this case.
            return;
        }
    }
    // Also ends the walk of a cell with no items, whose last index is -1.
    if (lastItem < firstItem)
        return;
    firstItem = std::max(firstItem, 0);
    // Only the walked items are read: ProcessItem finds them here, a cell's walk puts its own
    // in place meanwhile.
    const std::vector<platform::RichItem> items = document.items(part, firstItem, lastItem);
    struct WalkScope
    {
        TrvAction &self;
        const std::vector<platform::RichItem> *items;
        DocumentPart part;
        int first;
        // The outer walk is saved when the scope is built. self has to stay the first member,
        // because these initializers read through it.
        const std::vector<platform::RichItem> *outerItems = self.m_walkItems;
        DocumentPart outerPart = self.m_walkPart;
        int outerFirst = self.m_walkFirst;
        void enter() const
        {
            self.m_walkItems = items;
            self.m_walkPart = part;
            self.m_walkFirst = first;
        }
        // Runs on every exit, exceptions included. The scope is declared after items and so
        // destroyed first, which keeps m_walkItems from pointing at a dead vector.
        ~WalkScope()
        {
            self.m_walkItems = outerItems;
            self.m_walkPart = outerPart;
            self.m_walkFirst = outerFirst;
        }
    } scope{*this, &items, part, firstItem};
    // The bound follows the number of items actually read, not lastItem. Document numbers are
    // turned into vector positions by subtracting firstItem: item 5 of a walk from 3 is at
    // position 2.
    for (int i = firstItem; i < firstItem + static_cast<int>(items.size()); ++i) {
        if (!ContinueIteration(data))
            return;
        const platform::RichItem &item = items[static_cast<std::size_t>(i - firstItem)];
        if (item.StyleNo == platform::rvsTable && item.Table) {
            for (const DocumentPart &cell : cellsOf(item.Table)) {
                IterateItems(cell, editor, 0, editor.richDocument().itemCount(cell) - 1, data);
                // Leaves only the cell loop; the table item itself is still processed before the
                // check above ends the walk.
                if (!ContinueIteration(data))
                    break;
            }
        }
        // Cells come before their table, and their walks have put back the previous state by now,
        // so this walk's items are installed just before ProcessItem needs them.
        scope.enter();
        ProcessItem(part, i, editor, data);
    }
}

const platform::RichItem &
TrvAction::IteratedItem(const DocumentPart &part, int itemNo, RichEditor &editor)
{
    const bool walked = m_walkItems && m_walkPart.table == part.table && m_walkPart.row == part.row
                        && m_walkPart.column == part.column && itemNo >= m_walkFirst
                        && itemNo - m_walkFirst < static_cast<int>(m_walkItems->size());
    if (!walked) {
        // Outside the current walk the item is read from the document and kept in a member, so the
        // returned reference holds only until the next such read.
        m_itemOutsideWalk = editor.richDocument().item(part, itemNo);
        if (!m_itemOutsideWalk)
            throw std::out_of_range("no such item");
        return *m_itemOutsideWalk;
    }
    return m_walkItems->at(static_cast<std::size_t>(itemNo - m_walkFirst));
}

void LocalizeCommands(QObject *owner)
{
    if (!owner)
        return;
    // Only direct children are visited, and those that are not commands are skipped.
    for (QObject *child : owner->children())
        if (auto *action = qobject_cast<TrvCustomAction *>(child))
            action->Localize();
}

void TrvAction::IterateSelection(RichEditor &editor, TrvIterationData &data)
{
    int first = 0;
    int last = 0;
    NormalizeSelectionItems(editor, first, last);
    IterateItems(editor.caretEditor().part(), editor, first, last, data);
}

bool TrvAction::EverySelectedCellItem(platform::RichEditor &editor)
{
    const platform::RichTable::AtCaret at = platform::RichTable::atCaret(editor);
    TrvFlagData data;
    // The range is the single item holding the table; IterateItems narrows it to the selected
    // cells. Without a holder nothing is walked and the flag keeps its initial value.
    if (at.holder)
        IterateItems(at.holder->part(), editor, at.itemNo, at.itemNo, data);
    return data.flag;
}

} // namespace office
