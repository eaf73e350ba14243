/*
 * Turns a key and its modifiers into a grid command, using static functions that keep no state.
 * The caller mirrors the key with logicalKey first, because commandFor reads left and right as
 * already swapped. The command it returns then goes to clearsSelection, which tells whether the
 * marked records are dropped before it runs.
 */
#include "controls/dbgrid/DBGridKeyMap.h"

namespace widgets {

using Command = DBGridKeyMap::Command;

int DBGridKeyMap::logicalKey(int key, bool rightToLeft)
{
    if (rightToLeft && key == Qt::Key_Left)
        return Qt::Key_Right;
    if (rightToLeft && key == Qt::Key_Right)
        return Qt::Key_Left;
    return key;
}

Command DBGridKeyMap::commandFor(int key, Qt::KeyboardModifiers modifiers, const Context &context)
{
    // Control combinations are settled here and never reach the plain meanings below: Ctrl+Home is
    // FirstRecord even where Home alone is FirstColumn, and Ctrl+Tab ends as None.
    if (modifiers & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            return Command::FirstRowInView;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            return Command::LastRowInView;
        case Qt::Key_Home:
            return Command::FirstRecord;
        case Qt::Key_End:
            return Command::LastRecord;
        case Qt::Key_Left:
            return Command::FirstColumn;
        case Qt::Key_Right:
            return Command::LastColumn;
        case Qt::Key_Delete:
            return Command::DeleteRecords;
        default:
            return Command::None;
        }
    }
    // Applies to Home and End only. Left and Right test rowSelect alone, so a single-column grid
    // without row selection still gets PriorColumn and NextColumn.
    const bool byRecord = context.singleColumn || context.rowSelect;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & Qt::AltModifier)
            return Command::None;
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both go backward.
        return key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier) ? Command::TabForward
                                                                      : Command::TabBackward;
    case Qt::Key_Escape:
        return Command::Cancel;
    case Qt::Key_PageUp:
        return Command::PageUp;
    case Qt::Key_PageDown:
        return Command::PageDown;
    case Qt::Key_Home:
        return byRecord ? Command::FirstRecord : Command::FirstColumn;
    case Qt::Key_End:
        return byRecord ? Command::LastRecord : Command::LastColumn;
    case Qt::Key_Left:
        return context.rowSelect ? Command::PriorRow : Command::PriorColumn;
    case Qt::Key_Right:
        return context.rowSelect ? Command::NextRow : Command::NextColumn;
    case Qt::Key_Up:
        return Command::PriorRow;
    case Qt::Key_Down:
        return Command::NextRow;
    case Qt::Key_Insert:
        // Consumed rather than None keeps Insert the grid's own key when no record may be
        // inserted.
        return context.mayInsert ? Command::InsertRecord : Command::Consumed;
    case Qt::Key_F2:
        return Command::ShowEditor;
    default:
        return Command::None;
    }
}

bool DBGridKeyMap::takesTab(int key, Qt::KeyboardModifiers modifiers, bool tabsOn)
{
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // Shift is left out of the mask so that Shift+Tab still counts.
    return tab && tabsOn && !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
}

bool DBGridKeyMap::clearsSelection(Command command)
{
    // Single row and column steps, tabs and DeleteRecords fall to the default and keep the marks.
    switch (command) {
    case Command::FirstRowInView:
    case Command::LastRowInView:
    case Command::FirstRecord:
    case Command::LastRecord:
    case Command::PageUp:
    case Command::PageDown:
    case Command::InsertRecord:
        return true;
    default:
        return false;
    }
}

} // namespace widgets
