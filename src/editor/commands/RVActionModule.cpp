/*
 * Builds the editor's commands from one static table and keeps them in an action list. The
 * constructor walks the rows: it creates each action, names it, gives it a shortcut and an icon
 * where the row has them, and adds it to the list. Icons come from three image lists that are
 * filled in step, so one index serves the normal, disabled and hot look. Once the actions exist,
 * the file commands are linked to each other. Later lookups go by the object name taken from the
 * table.
 */
#include "editor/commands/RVActionModule.h"

#include "editor/commands/RVActionEdit.h"
#include "editor/commands/RVActionExport.h"
#include "editor/commands/RVActionFiles.h"
#include "editor/commands/RVActionFillColor.h"
#include "editor/commands/RVActionFind.h"
#include "editor/commands/RVActionHyperlink.h"
#include "editor/commands/RVActionInsertTable.h"
#include "editor/commands/RVActionItems.h"
#include "editor/commands/RVActionList.h"
#include "editor/commands/RVActionParaStyles.h"
#include "editor/commands/RVActionPictures.h"
#include "editor/commands/RVActionTable.h"
#include "editor/commands/RVActionTextStyles.h"
#include "editor/print/RVPrintActions.h"

#include <QIcon>
#include <QPixmap>

namespace office {

namespace {

// Gives each command class a creator with one common signature, so a table row can hold its
// address. The caller passes the owner, which the new action receives as its constructor argument.
template<typename T>
TrvCustomAction *make(QObject *owner)
{
    return new T(owner);
}

using K = QKeySequence;
using I = RVImage;

} // namespace

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Row order is the order of creation and of ActionList1. Names must be unique, because
// Action returns the first match. They are class names without the leading T and with a 1 at the
// end, so TrvActionLineSpacing100 becomes rvActionLineSpacing1001. An empty shortcut means the row
// sets none, not that the command has none.
const std::vector<TrvCommandEntry> &RVCommandTable()
{
    // Adding a command is one line here.
    static const std::vector<TrvCommandEntry> table = {
        {"rvActionNew1", make<TrvActionNew>, {}, I::New},
        {"rvActionOpen1", make<TrvActionOpen>, {}, I::Open},
        {"rvActionSave1", make<TrvActionSave>, {}, I::Save},
        {"rvActionSaveAs1", make<TrvActionSaveAs>, {}, I::None},
        {"rvActionExport1", make<TrvActionExport>, {}, I::None},
        {"rvActionInsertFile1", make<TrvActionInsertFile>, {}, I::None},
        {"rvActionUndo1", make<TrvActionUndo>, {}, I::Undo},
        {"rvActionRedo1", make<TrvActionRedo>, {}, I::Redo},
        {"rvActionCut1", make<TrvActionCut>, {}, I::Cut},
        {"rvActionCopy1", make<TrvActionCopy>, {}, I::Copy},
        {"rvActionPaste1", make<TrvActionPaste>, {}, I::Paste},
        {"rvActionPasteSpecial1", make<TrvActionPasteSpecial>, {}, I::Paste},
        {"rvActionSelectAll1", make<TrvActionSelectAll>, {}, I::None},
        {"rvActionCharCase1", make<TrvActionCharCase>, {}, I::None},
        {"rvActionFind1", make<TrvActionFind>, {}, I::Find},
        {"rvActionFindNext1", make<TrvActionFindNext>, {}, I::None},
        {"rvActionReplace1", make<TrvActionReplace>, {}, I::None},
        {"rvActionInsertPicture1",
         make<TrvActionInsertPicture>,
         K(Qt::CTRL | Qt::Key_G),
         I::Picture},
        {"rvActionInsertHLine1", make<TrvActionInsertHLine>, {}, I::Line},
        {"rvActionInsertSymbol1", make<TrvActionInsertSymbol>, {}, I::Symbol},
        {"rvActionInsertHyperlink1", make<TrvActionInsertHyperlink>, {}, I::Hyperlink},
        {"rvActionItemProperties1",
         make<TrvActionItemProperties>,
         K(Qt::ALT | Qt::Key_Return),
         I::None},
        {"rvActionBackground1", make<TrvActionBackground>, {}, I::None},
        {"rvActionInsertPageBreak1",
         make<TrvActionInsertPageBreak>,
         K(Qt::CTRL | Qt::Key_Return),
         I::PageBreak},
        {"rvActionRemovePageBreak1", make<TrvActionRemovePageBreak>, {}, I::None},
        {"rvActionShowSpecialCharacters1", make<TrvActionShowSpecialCharacters>, {}, I::None},
        {"rvActionAddictSpell31", make<TrvActionAddictSpell3>, {}, I::Spell},
        {"rvActionFontBold1", make<TrvActionFontBold>, {}, I::Bold},
        {"rvActionFontItalic1", make<TrvActionFontItalic>, {}, I::Italic},
        {"rvActionFontUnderline1", make<TrvActionFontUnderline>, {}, I::Underline},
        {"rvActionFontStrikeout1", make<TrvActionFontStrikeout>, {}, I::StrikeOut},
        {"rvActionFontAllCaps1", make<TrvActionFontAllCaps>, {}, I::None},
        {"rvActionFontOverline1", make<TrvActionFontOverline>, {}, I::None},
        {"rvActionTextLTR1", make<TrvActionTextLTR>, {}, I::None},
        {"rvActionTextRTL1", make<TrvActionTextRTL>, {}, I::None},
        {"rvActionFontGrow1", make<TrvActionFontGrow>, {}, I::None},
        {"rvActionFontShrink1", make<TrvActionFontShrink>, {}, I::None},
        {"rvActionFontGrowOnePoint1", make<TrvActionFontGrowOnePoint>, {}, I::FontGrowOnePoint},
        {"rvActionFontShrinkOnePoint1",
         make<TrvActionFontShrinkOnePoint>,
         {},
         I::FontShrinkOnePoint},
        {"rvActionFonts1", make<TrvActionFonts>, {}, I::Font},
        {"rvActionFontEx1", make<TrvActionFontEx>, {}, I::Font},
        {"rvActionFontColor1", make<TrvActionFontColor>, {}, I::FontColor},
        {"rvActionFontBackColor1", make<TrvActionFontBackColor>, {}, I::FontBackColor},
        {"rvActionParagraph1", make<TrvActionParagraph>, {}, I::Paragraph},
        {"rvActionParaColor1", make<TrvActionParaColor>, {}, I::ParaColor},
        {"rvActionParaColorAndPadding1", make<TrvActionParaColorAndPadding>, {}, I::ParaColor},
        {"rvActionParaBorder1", make<TrvActionParaBorder>, {}, I::None},
        {"rvActionWordWrap1", make<TrvActionWordWrap>, {}, I::None},
        {"rvActionAlignLeft1", make<TrvActionAlignLeft>, {}, I::AlignLeft},
        {"rvActionAlignCenter1", make<TrvActionAlignCenter>, {}, I::AlignCenter},
        {"rvActionAlignRight1", make<TrvActionAlignRight>, {}, I::AlignRight},
        {"rvActionAlignJustify1", make<TrvActionAlignJustify>, {}, I::AlignJustify},
        {"rvActionParaLTR1", make<TrvActionParaLTR>, {}, I::None},
        {"rvActionParaRTL1", make<TrvActionParaRTL>, {}, I::None},
        {"rvActionLineSpacing1001", make<TrvActionLineSpacing100>, {}, I::None},
        {"rvActionLineSpacing1501", make<TrvActionLineSpacing150>, {}, I::None},
        {"rvActionLineSpacing2001", make<TrvActionLineSpacing200>, {}, I::None},
        {"rvActionIndentInc1", make<TrvActionIndentInc>, {}, I::IndentInc},
        {"rvActionIndentDec1", make<TrvActionIndentDec>, {}, I::IndentDec},
        {"rvActionParaList1", make<TrvActionParaList>, {}, I::Bullets},
        {"rvActionParaBullets1", make<TrvActionParaBullets>, {}, I::Bullets},
        {"rvActionParaNumbering1", make<TrvActionParaNumbering>, {}, I::Numbering},
        {"rvActionColor1", make<TrvActionColor>, {}, I::DocColor},
        {"rvActionFillColor1", make<TrvActionFillColor>, {}, I::FillColor},
        {"rvActionInsertTable1", make<TrvActionInsertTable>, {}, I::InsertTable},
        {"rvActionTableInsertRowsAbove1", make<TrvActionTableInsertRowsAbove>, {}, I::RowAbove},
        {"rvActionTableInsertRowsBelow1", make<TrvActionTableInsertRowsBelow>, {}, I::RowBelow},
        {"rvActionTableInsertColLeft1", make<TrvActionTableInsertColLeft>, {}, I::ColLeft},
        {"rvActionTableInsertColRight1", make<TrvActionTableInsertColRight>, {}, I::ColRight},
        {"rvActionTableDeleteRows1", make<TrvActionTableDeleteRows>, {}, I::DeleteRows},
        {"rvActionTableDeleteCols1", make<TrvActionTableDeleteCols>, {}, I::DeleteCols},
        {"rvActionTableDeleteTable1", make<TrvActionTableDeleteTable>, {}, I::DeleteTable},
        {"rvActionTableMergeCells1", make<TrvActionTableMergeCells>, {}, I::MergeCells},
        {"rvActionTableSplitCells1", make<TrvActionTableSplitCells>, {}, I::SplitCells},
        {"rvActionTableSelectTable1",
         make<TrvActionTableSelectTable>,
         K(Qt::ALT | Qt::Key_Clear),
         I::None},
        {"rvActionTableSelectRows1", make<TrvActionTableSelectRows>, {}, I::None},
        {"rvActionTableSelectCols1", make<TrvActionTableSelectCols>, {}, I::None},
        {"rvActionTableSelectCell1", make<TrvActionTableSelectCell>, {}, I::None},
        {"rvActionTableCellVAlignTop1", make<TrvActionTableCellVAlignTop>, {}, I::None},
        {"rvActionTableCellVAlignMiddle1", make<TrvActionTableCellVAlignMiddle>, {}, I::None},
        {"rvActionTableCellVAlignBottom1", make<TrvActionTableCellVAlignBottom>, {}, I::None},
        {"rvActionTableCellVAlignDefault1", make<TrvActionTableCellVAlignDefault>, {}, I::None},
        {"rvActionTableCellLeftBorder1", make<TrvActionTableCellLeftBorder>, {}, I::BorderLeft},
        {"rvActionTableCellRightBorder1", make<TrvActionTableCellRightBorder>, {}, I::BorderRight},
        {"rvActionTableCellTopBorder1", make<TrvActionTableCellTopBorder>, {}, I::BorderTop},
        {"rvActionTableCellBottomBorder1",
         make<TrvActionTableCellBottomBorder>,
         {},
         I::BorderBottom},
        {"rvActionTableCellAllBorders1", make<TrvActionTableCellAllBorders>, {}, I::BorderAll},
        {"rvActionTableCellNoBorders1", make<TrvActionTableCellNoBorders>, {}, I::BorderNone},
        {"rvActionTableProperties1", make<TrvActionTableProperties>, {}, I::TableProperties},
        {"rvActionTableGrid1", make<TrvActionTableGrid>, {}, I::None},
        {"rvActionPrintPreview1", make<TrvActionPrintPreview>, {}, I::PrintPreview},
        {"rvActionPrint1", make<TrvActionPrint>, {}, I::Print},
        {"rvActionQuickPrint1", make<TrvActionQuickPrint>, {}, I::Print},
        {"rvActionPageSetup1", make<TrvActionPageSetup>, {}, I::PageSetup},
    };
    // Handed out by const reference: callers share this single table and cannot change it.
    return table;
}

// ActionList1 is created in the initialiser list because the body adds to it from the first row
// on.
TrvActionsResource::TrvActionsResource(QObject *owner)
    : QObject(owner)
    , ActionList1(new platform::TActionList(this))
{
    setObjectName(QStringLiteral("rvActionsResource"));
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    // Maps each RVImage value to its place in the image lists, with -1 for an image not added yet.
    // RVImage::Count sizes the vector, so it has to stay greater than each image value used in the
    // table.
    std::vector<int> imageOf(static_cast<std::size_t>(RVImage::Count), -1);
    for (const TrvCommandEntry &entry : RVCommandTable()) {
        // This object becomes the owner of each command. The list gallery depends on that: it
        // finds the bullets and numbering switches among the children of its own parent.
        TrvCustomAction *action = entry.make(this);
        // Action searches for this name, so changing it in the table breaks callers that look the
        // command up by the old one.
        action->setObjectName(QString::fromLatin1(entry.name));
        // A row without a shortcut keeps whatever the command's constructor set. A row with one is
        // applied after the constructor and replaces it, so a shortcut given in both places, such
        // as Ctrl+Return for the page break, must be changed in both to stay consistent.
        if (!entry.shortcut.isEmpty())
            action->setShortcut(entry.shortcut);
        if (entry.image != RVImage::None) {
            // A reference, so the assignment below also records the index in imageOf for later
            // rows.
            int &index = imageOf[static_cast<std::size_t>(entry.image)];
            // Each image is added once, however many commands show it. The row of rvActionPaste1
            // adds the Paste image, and rvActionPasteSpecial1 then finds its index here and reuses
            // it.
            if (index < 0) {
                const QImage normal = RVActionImage(entry.image);
                // Only the index from the normal list is kept, so each image must go into all
                // three lists in the same pass. Skipping one would shift the disabled or hot
                // pictures of the commands that follow.
                index = ilNormal16.Add(normal);
                ilDisabled16.Add(DisabledImage(normal));
                ilHot16.Add(HotImage(normal));
            }
            action->ImageIndex = index;
            // Icon reads the image lists, so it can be called only after the images have been
            // added.
            action->setIcon(Icon(index));
        }
        // Commands without an image are added too; they just skip the icon steps above.
        ActionList1->add(action);
    }
    // The file commands hand on to each other as the module links them.
    auto *save = FindActionOfClass<TrvActionSave>(ActionList1);
    // Linking waits until the loop has ended because a command can be found only once it is in the
    // list. If there is no save command, the others receive a null link.
    if (auto *newDocument = FindActionOfClass<TrvActionNew>(ActionList1))
        newDocument->ActionSave = save;
    if (auto *open = FindActionOfClass<TrvActionOpen>(ActionList1))
        open->ActionSave = save;
    // The save command is itself the object written to here, so it needs its own null check.
    if (save)
        save->ActionSaveAs = FindActionOfClass<TrvActionSaveAs>(ActionList1);
}

// Nothing is released by hand: the action list and the commands were created with this object as
// their owner.
TrvActionsResource::~TrvActionsResource() = default;

// A linear search with an exact, case-sensitive comparison, so Action("rvActionSave1") finds the
// save command and "rvactionsave1" gives nullptr. Callers must be ready for nullptr. Each step
// converts an object name to a string, so a caller that needs a command often should keep the
// pointer.
TrvCustomAction *TrvActionsResource::Action(std::string_view name) const
{
    for (int i = 0; i < ActionList1->ActionCount(); ++i) {
        platform::TBasicAction *action = ActionList1->Actions(i);
        // A null entry in the list is skipped. An action with the right name that is not a
        // TrvCustomAction ends the search with nullptr, because the cast fails.
        if (action && action->objectName().toStdString() == name)
            return qobject_cast<TrvCustomAction *>(action);
    }
    return nullptr;
}

void TrvActionsResource::Localize()
{
    // Passes this object and not ActionList1, as the commands were created with this object as
    // owner.
    LocalizeCommands(this);
}

QIcon TrvActionsResource::Icon(int imageIndex) const
{
    QIcon icon;
    // An index outside the list, such as -1 for no image, gives an empty icon. Testing the normal
    // list alone is enough because the constructor adds to the three lists together.
    if (imageIndex < 0 || imageIndex >= ilNormal16.Count())
        return icon;
    // QPixmap needs a running GUI application, so this object has to be created after the
    // application object.
    icon.addPixmap(QPixmap::fromImage(ilNormal16.Image(imageIndex)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(ilDisabled16.Image(imageIndex)), QIcon::Disabled);
    // Qt shows the Active pixmap while the user interacts with the item, for instance with the
    // mouse over it, which is why the hot image goes there.
    icon.addPixmap(QPixmap::fromImage(ilHot16.Image(imageIndex)), QIcon::Active);
    return icon;
}

} // namespace office
