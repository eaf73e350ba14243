/*
 * Sets background colours, either of the whole document or, after a dialog, of text, a paragraph,
 * cells or a table. The dialog command first walks the selection, and ProcessItem gathers the text
 * and paragraph colours and the padding into working fields that live for one execution.
 * ExecuteTarget turns these into the dialog's start values and offers the targets that
 * AllowApplyingTo and the caret position permit. The chosen tag then decides the route: text and
 * paragraphs go through a temporary colour command run without its own picker, while cells and
 * tables are changed directly.
 */
#include "editor/commands/RVActionFillColor.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "editor/commands/RVActionParaStyles.h"
#include "editor/commands/RVActionTextStyles.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TfrmRVFillColor.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichTable.h"

#include <QApplication>
#include <QTextTable>

namespace office {

using platform::RichEditor;
using platform::TColor;

namespace {

// A colour command that the fill colour dialog runs on the editor with the chosen colour,
// without a picker of its own.
void pickedFor(TrvActionCustomColor &command, RichEditor *editor, TColor color)
{
    command.setControl(editor);
    command.UserInterface = rvacNone;
    command.setColor(color);
}

} // namespace

TrvActionColor::TrvActionColor(QObject *owner)
    : TrvActionCustomColor(owner)
{
    MessageNumber = 72;
    setColor(platform::clWindow);
    PickerDefaultColor = platform::clWindow;
}

// The modified state is read before the colour is set and then written back, so an unmodified
// document whose options lack rvfoSaveBack still counts as unmodified afterwards. One that was
// already modified stays so whatever the option says.
void TrvActionColor::ApplyColor(RichEditor &editor, int)
{
    // The document changes only when its files keep the background.
    const bool wasModified = editor.modified();
    editor.setBackgroundColor(Color());
    editor.setModified(wasModified || (editor.RVFOptions & platform::rvfoSaveBack) != 0);
}

TColor TrvActionColor::GetCurrentColor(RichEditor &editor)
{
    // No colour of its own: the style sheet's, which is the window colour.
    const TColor color = editor.backgroundColor();
    return color == platform::clNone ? platform::clWindow : color;
}

TrvActionFillColor::TrvActionFillColor(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 74;
}

// Called for the items of the selection while IterateSelection runs. Text colour is taken from
// text items, paragraph colour from every item passed in, so a selection without text leaves
// m_textColorFound false. The dialog gets a colour only when one was found and none differed:
// yellow, yellow, red sets the mixed flag and no colour is preset.
void TrvActionFillColor::ProcessItem(const platform::DocumentPart &part,
                                     int itemNo,
                                     RichEditor &editor,
                                     TrvIterationData &)
{
    const platform::RichItem &item = IteratedItem(part, itemNo, editor);
    platform::StyleSheet &sheet = editor.styles();
    if (item.isText()) {
        const TColor back
            = sheet.TextStyles[static_cast<std::size_t>(sheet.validTextStyle(item.StyleNo))]
                  .BackColor;
        // The flag, not the value clNone, tells whether a text item was seen, so the start value
        // is never compared as if it were a colour from the document.
        if (!m_textColorFound) {
            m_textColor = back;
            m_textColorFound = true;
        } else if (back != m_textColor) {
            m_textColorMixed = true;
        }
    }
    const platform::RVBackgroundRect &background
        = sheet.ParaStyles[static_cast<std::size_t>(sheet.validParaStyle(item.ParaNo))].Background;
    if (!m_paraColorFound) {
        m_paraColor = background.Color;
        *m_padding = background.BorderOffsets;
        *m_sides = {true, true, true, true};
        m_paraColorFound = true;
    } else if (background.Color != m_paraColor) {
        m_paraColorMixed = true;
        const platform::RVRect &o = background.BorderOffsets;
        m_sides->Left = m_sides->Left && o.Left == m_padding->Left;
        m_sides->Top = m_sides->Top && o.Top == m_padding->Top;
        m_sides->Right = m_sides->Right && o.Right == m_padding->Right;
        m_sides->Bottom = m_sides->Bottom && o.Bottom == m_padding->Bottom;
    }
}

void TrvActionFillColor::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    // The fields keep their values between executions, so all are reset before the walk; otherwise
    // colours of an earlier selection would count as found or mixed.
    m_textColor = platform::clNone;
    m_paraColor = platform::clNone;
    m_textColorFound = m_paraColorFound = m_textColorMixed = m_paraColorMixed = false;
    m_padding = std::make_unique<platform::RVRect>();
    // All four sides stay false if the walk reaches no item; the first item ProcessItem sees sets
    // them to true.
    m_sides = std::make_unique<platform::RVBooleanRect>(
        platform::RVBooleanRect{false, false, false, false});
    // The working objects go on every path.
    struct Release
    {
        TrvActionFillColor &self;
        ~Release()
        {
            self.m_padding.reset();
            self.m_sides.reset();
        }
    } release{*this};

    platform::TfrmRVFillColor form(QApplication::activeWindow());
    if (TRvColorDialog *colors = RVA_Settings().ColorDialog)
        form.SetColorDialog(&colors->Dialog);
    TrvIterationData data;
    // Has to run after the reset and before the form is filled, since the colours and padding
    // given to the form below are what ProcessItem collects here.
    IterateSelection(*editor, data);

    // The tags 4, 3, 2 and 1 for text, paragraph, cells and table are what ChosenTag returns and
    // the switch at the end tests; both places must change together.
    if (AllowApplyingTo & rvafcaText)
        form.AddTarget(4, platform::RvaText(303));
    if (AllowApplyingTo & rvafcaParagraph)
        form.AddTarget(3, platform::RvaText(304));
    bool preselected = false;
    // The table around the caret comes first; failing that, a single selected item that is itself
    // a table is used. The pointer stays null otherwise, and then neither the cell nor the table
    // target is offered.
    QTextTable *table = platform::RichTable::atCaret(*editor).table;
    if (!table)
        if (const auto item = GetSingleSelectedItem(*editor);
            item && item->StyleNo == platform::rvsTable)
            table = item->Table;
    if (table) {
        platform::TableSelection bounds;
        const bool cells = platform::RichTable(*editor, table).selectionBounds(true, bounds);
        if (cells && (AllowApplyingTo & rvafcaCell)) {
            form.AddTarget(2, platform::RvaText(306));
            // A caret merely standing in a cell makes the cell target available but leaves the
            // preselection to text or paragraph. A block of selected cells preselects it, with a
            // colour if GetSelectedCellsColor yields one.
            if (editor->hasCellBlockSelection()) {
                form.SelectTarget(2);
                preselected = true;
                TColor color = platform::clNone;
                if (GetSelectedCellsColor(*editor, table, color))
                    form.SetColor(color);
            }
        }
        if (AllowApplyingTo & rvafcaTable) {
            form.AddTarget(1, platform::RvaText(305));
            // No cells in the bounds means the table is addressed as a whole, so it becomes the
            // preselected target with its present colour.
            if (!cells) {
                form.SetColor(editor->richDocument().tableProperties(table).Color);
                form.SelectTarget(1);
                preselected = true;
            }
        }
    }
    // Text wins when something is selected and text is allowed; else the paragraph target is
    // taken. With a selection and only rvafcaParagraph allowed, for example, the paragraph is
    // preselected.
    if (!preselected) {
        if (editor->hasSelection() && (AllowApplyingTo & rvafcaText)) {
            form.SelectTarget(4);
            if (m_textColorFound && !m_textColorMixed)
                form.SetColor(m_textColor);
        } else if (AllowApplyingTo & rvafcaParagraph) {
            form.SelectTarget(3);
            if (m_paraColorFound && !m_paraColorMixed)
                form.SetColor(m_paraColor);
        }
    }
    form.SetPadding({m_padding->Left, m_padding->Top, m_padding->Right, m_padding->Bottom},
                    {m_sides->Left, m_sides->Top, m_sides->Right, m_sides->Bottom});
    // Happens when nothing allowed fits the place, such as AllowApplyingTo holding just rvafcaCell
    // while the caret is outside any table.
    if (form.TargetCount() == 0) {
        QApplication::beep();
        return;
    }
    // Confirming without having picked a colour changes nothing, just like cancelling.
    if (form.exec() != QDialog::Accepted || !form.ColorChosen())
        return;
    const TColor color = form.ChosenColor();
    switch (form.ChosenTag()) {
    case 1: {
        platform::RichTable rt(*editor, table);
        // The properties are read, altered in one member and written back as a whole, so the
        // table's other settings survive. The table pointer is not null here because tags 1 and 2
        // are added only when a table was found.
        platform::TableProperties properties = editor->richDocument().tableProperties(table);
        properties.Color = color;
        rt.setTableProperties(properties);
        break;
    }
    case 2:
        SetSelectedCellsColor(*editor, table, color);
        break;
    case 3: {
        TrvActionParaColorAndPadding paragraph;
        pickedFor(paragraph, editor, color);
        // Paragraphs are the one target that takes the padding and its sides from the form; both
        // must be handed over before ExecuteTarget runs the command.
        const platform::TRVRect padding = form.Padding();
        const platform::TRVBooleanRect sides = form.PaddingSides();
        paragraph.SetPadding({padding.Left, padding.Top, padding.Right, padding.Bottom});
        paragraph.SetPaddingSides({sides.Left, sides.Top, sides.Right, sides.Bottom});
        paragraph.ExecuteTarget(editor);
        break;
    }
    case 4: {
        TrvActionFontBackColor text;
        pickedFor(text, editor, color);
        text.ExecuteTarget(editor);
        break;
    }
    default:
        break;
    }
}

} // namespace office
