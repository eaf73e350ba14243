#pragma once

#include "platform/actions/Actions.h"
#include "platform/richtext/RichEditor.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

namespace office {

// Base of every editor command: its texts come from the German message table by number
// (text n the caption, text n + 1 the hint); `Disabled` keeps it disabled whatever else holds.
class TrvCustomAction : public platform::TBasicAction
{
    Q_OBJECT

public:
    explicit TrvCustomAction(QObject *owner = nullptr);

    // 0: the command keeps the caption and hint it was given.
    std::int16_t MessageNumber = 0;
    bool Disabled = false;

    virtual void Localize();
};

// What an item walk carries from item to item; commands derive their own.
struct TrvIterationData
{
    virtual ~TrvIterationData() = default;
};

// The walk of a test over every item of a selection: false from the first item that fails it.
struct TrvFlagData final : TrvIterationData
{
    bool flag = true;
};

// The walk of a property dialog over a selection: the style met last, so that a run of items
// of one style is looked at once, and whether the first style was taken yet.
struct TrvCollectData final : TrvIterationData
{
    int lastStyle = -1;
    bool first = true;
};

// A command on a rich-text editor: it finds the editor itself (its own Control, else the
// control panel's default editor, else the target the mechanism offers) and is enabled by the
// framework rule. Without an editor it is disabled and executing it does nothing.
class TrvAction : public TrvCustomAction
{
    Q_OBJECT

public:
    explicit TrvAction(QObject *owner = nullptr);

    platform::RichEditor *Control() const { return m_control; }
    // Free-notified: cleared when the editor goes.
    void setControl(platform::RichEditor *editor);

    bool HandlesTarget(QObject *target) override;
    // Enabled := CanActOn the target editor.
    void UpdateTarget(QObject *target) override;

    // Whether executing the command changes the document it acts on. Such a command is shown
    // disabled on a read-only editor and does nothing there; one that only shows, selects,
    // copies or saves, or that has a read-only mode of its own, says no.
    virtual bool ChangesDocument() const { return true; }
    // The framework rule on an editor: the panel's ActionsEnabled, not Disabled, an editor,
    // and a writable one when the command changes the document. Every command's own rule
    // starts from it.
    bool CanActOn(const platform::RichEditor *editor) const;
    // The target editor when the command may act on it: nullptr for a read-only editor when
    // the command changes the document (what executing starts from).
    platform::RichEditor *EditorToChange(QObject *target);

    // The editor the command works on (a cell's in-place editor is no widget here: the
    // editor holding the table is the target); nullptr when there is none. A resolved object
    // that is no rich-text editor gives nullptr as well: commands never act on it.
    virtual platform::RichEditor *GetTargetEditor(QObject *target);
    // Called for every item of a walk, after the items of its sub-documents.
    virtual void ProcessItem(const platform::DocumentPart &part,
                             int itemNo,
                             platform::RichEditor &editor,
                             TrvIterationData &data);
    // Whether the walk goes on; checked before every item and after every cell.
    virtual bool ContinueIteration(TrvIterationData &data);

    // Walks the items First..Last of the part, every table cell's items before the table
    // item; with a block of cells selected in a table of this part only the selected cells.
    void IterateItems(const platform::DocumentPart &part,
                      platform::RichEditor &editor,
                      int firstItem,
                      int lastItem,
                      TrvIterationData &data);
    // Walks the selected items of the caret editor's part: those NormalizeSelectionItems
    // gives.
    void IterateSelection(platform::RichEditor &editor, TrvIterationData &data);

protected:
    // The resolved object: Control, else the default editor, else the target.
    QObject *resolvedControl(QObject *target) const;
    // Item `itemNo` of the part, for ProcessItem: taken from the list the walk built once for
    // its items, since reading each item visited anew makes a walk quadratic.
    const platform::RichItem &
    IteratedItem(const platform::DocumentPart &part, int itemNo, platform::RichEditor &editor);
    // Walks the selected cells of the table at the caret with a TrvFlagData (ProcessItem
    // clears it): true when every item passed (the toggles' state over a block of cells).
    bool EverySelectedCellItem(platform::RichEditor &editor);

private:
    QPointer<platform::RichEditor> m_control;
    // The items of the part being walked (nullptr outside a walk), from item m_walkFirst on.
    const std::vector<platform::RichItem> *m_walkItems = nullptr;
    platform::DocumentPart m_walkPart;
    int m_walkFirst = 0;
    std::optional<platform::RichItem> m_itemOutsideWalk;
};

// Localises every TrvCustomAction that `owner` owns, in owner order.
void LocalizeCommands(QObject *owner);

} // namespace office
