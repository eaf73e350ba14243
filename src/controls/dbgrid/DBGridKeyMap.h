#pragma once

#include <Qt>

namespace widgets {

// What a key does in the data-aware grid, decided without the widget: the grid reads the key
// with the situation it is in and carries out the command it gets back.
class DBGridKeyMap final
{
public:
    enum class Command {
        None,     // not the grid's key
        Consumed, // the grid's key, with nothing to do now
        FirstRowInView,
        LastRowInView,
        FirstRecord,
        LastRecord,
        FirstColumn,
        LastColumn,
        PriorColumn,
        NextColumn,
        PriorRow,
        NextRow,
        PageUp,
        PageDown,
        TabForward,
        TabBackward,
        Cancel,
        InsertRecord,
        ShowEditor,
        DeleteRecords,
    };

    // The situation a key is read in.
    struct Context
    {
        bool rowSelect = false;    // whole rows are selected: left and right move records
        bool singleColumn = false; // one column: Home and End go to the first and last record
        bool mayInsert = false;    // editable grid on a writable data set
    };

    // Left and right as the grid reads them: swapped in a right-to-left layout.
    static int logicalKey(int key, bool rightToLeft);
    // The command of a key already made logical.
    static Command commandFor(int key, Qt::KeyboardModifiers modifiers, const Context &context);
    // Tab and Shift+Tab that move between the columns (with tabs on) rather than to the next
    // control of the form.
    static bool takesTab(int key, Qt::KeyboardModifiers modifiers, bool tabsOn);
    // Commands that drop the marked records first (Cancel drops them after resetting the
    // record).
    static bool clearsSelection(Command command);
};

} // namespace widgets
