/*
 * Gives the editor commands shared ways to restyle a selection, to read or change its items and
 * cells, and to paint small samples. A style command runs its conversion here with a handler, and
 * a converted copy gets its number through MatchOrAddStyle. The item queries go through
 * NormalizeSelectionItems, so they agree on where a selection begins and ends. The cell routines
 * first ask selectedBlock for the block and walk it with mainCellsOf where single cells matter.
 * Nothing is kept between calls: the state lives in the editor, its style sheet and the panel's
 * events.
 */
#include "editor/commands/RVActionHelpers.h"

#include "editor/commands/RVAControlPanel.h"
#include "platform/editorpack/TfrmInteger.h"
#include "platform/richtext/RichTable.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <type_traits>

namespace office {

using platform::RichEditor;
using platform::RichEditorLink;

namespace {

// The links from the caret's in-place editor up to the editor itself.
template<typename Set>
void alongChain(RichEditor &editor, Set &&set)
{
    // The walk goes from the innermost editor outwards and stops where there is no parent.
    for (RichEditorLink *link = &editor.caretEditor(); link; link = link->parentEditor())
        set(*link);
}

template<typename Handler, typename Apply>
void runConversion(RichEditor &editor,
                   Handler RichEditorLink::*member,
                   const Handler &handler,
                   Apply &&apply)
{
    // Saved by value, because setAll overwrites the member. It is the editor's own handler, and
    // every link of the chain gets this one back.
    const Handler previous = editor.*member;
    const auto setAll = [&](const Handler &h) {
        alongChain(editor, [&](RichEditorLink &link) { link.*member = h; });
    };
    setAll(handler);
    try {
        apply();
    } catch (...) {
        // The handler must come off before the exception leaves: one that captures a caller's
        // locals by reference would otherwise stay set after those locals are gone.
        setAll(previous);
        throw;
    }
    setAll(previous);
}

// One body serves both kinds of style; `text` picks the sheet's calls at compile time. The event
// is asked first so that it can overrule the sheet, and a style is added only when both answers
// are negative, so equal conversions share one style. `copy` may be changed here, which the public
// overloads allow for by taking it by value.
template<typename Style>
int matchOrAdd(platform::StyleSheet &sheet, QObject *sender, Style &copy, int oldNo)
{
    constexpr bool text = std::is_same_v<Style, platform::TextStyle>;
    const auto info = [](const Style *style) {
        if constexpr (text)
            return TRVAStyleInfo{style, nullptr};
        else
            return TRVAStyleInfo{nullptr, style};
    };
    int found = -1;
    if (TRVAEvents *events = RVA_Events())
        found = events->DoStyleNeeded(sender, sheet, info(&copy));
    if (found >= 0)
        return found;
    if constexpr (text)
        found = sheet.findTextStyle(copy, oldNo);
    else
        found = sheet.findParaStyle(copy, oldNo);
    if (found >= 0)
        return found;
    // Reached only when the copy is really added; the event and the search above saw it as the
    // conversion left it.
    copy.Standard = false;
    if constexpr (text)
        found = sheet.addTextStyle(copy);
    else
        found = sheet.addParaStyle(copy);
    // The listener is given the sheet's own entry, now the last of its list, and not the local
    // copy, which ends with the call.
    if (TRVAEvents *events = RVA_Events()) {
        if constexpr (text)
            events->DoAddStyle(sender, info(&sheet.TextStyles.back()));
        else
            events->DoAddStyle(sender, info(&sheet.ParaStyles.back()));
    }
    return found;
}

// A null table counts as no selection, so callers need no test of their own. `block` holds
// something to use only when the result is true.
bool selectedBlock(RichEditor &editor,
                   QTextTable *table,
                   bool includeEdited,
                   platform::TableSelection &block)
{
    return table && platform::RichTable(editor, table).selectionBounds(includeEdited, block);
}

// The main cells of a block, row by row.
std::vector<std::pair<int, int>> mainCellsOf(QTextTable *table,
                                             const platform::TableSelection &block)
{
    std::vector<std::pair<int, int>> cells;
    for (int r = block.TopRow; r < block.TopRow + block.RowSpan; ++r)
        for (int c = block.LeftColumn; c < block.LeftColumn + block.ColumnSpan; ++c) {
            // Every grid position under a merged cell yields that same cell, whose row and column
            // are those of its top left corner. A cell merged over rows 1-2 and columns 1-2 is
            // therefore listed once, as (1, 1), and left out when that corner lies outside the
            // block.
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.isValid() && cell.row() == r && cell.column() == c)
                cells.emplace_back(r, c);
        }
    return cells;
}

// The caret offset behind an item: text counts its characters, anything else has just 0 before it
// and 1 after it.
int itemEndOffset(const platform::RichItem &item)
{
    return item.isText() ? static_cast<int>(item.Text.size()) : 1;
}

} // namespace

void SetStyleConversionChain(RichEditor &editor,
                             const RichEditorLink::StyleConversionHandler &handler)
{
    alongChain(editor, [&](RichEditorLink &link) { link.OnStyleConversion = handler; });
}

void SetParaStyleConversionChain(RichEditor &editor,
                                 const RichEditorLink::ParaConversionHandler &handler)
{
    alongChain(editor, [&](RichEditorLink &link) { link.OnParaStyleConversion = handler; });
}

void RunStyleConversion(RichEditor &editor,
                        int userData,
                        const RichEditorLink::StyleConversionHandler &handler)
{
    runConversion(editor, &RichEditorLink::OnStyleConversion, handler, [&] {
        editor.applyStyleConversion(userData);
    });
}

void RunParaStyleConversion(RichEditor &editor,
                            int userData,
                            const RichEditorLink::ParaConversionHandler &handler)
{
    runConversion(editor, &RichEditorLink::OnParaStyleConversion, handler, [&] {
        editor.applyParaStyleConversion(userData);
    });
}

int MatchOrAddStyle(platform::StyleSheet &sheet,
                    QObject *sender,
                    platform::TextStyle copy,
                    int oldNo)
{
    return matchOrAdd(sheet, sender, copy, oldNo);
}

int MatchOrAddStyle(platform::StyleSheet &sheet,
                    QObject *sender,
                    platform::ParaStyle copy,
                    int oldNo)
{
    return matchOrAdd(sheet, sender, copy, oldNo);
}

// `value` is also the number the dialog starts with, and it stays as it was when the dialog is
// cancelled.
bool InputInteger(const std::string &caption, const std::string &labelText, int &value)
{
    platform::TfrmInteger form(QApplication::activeWindow());
    form.Init(caption, labelText, value);
    if (form.exec() != QDialog::Accepted)
        return false;
    value = form.Value();
    return true;
}

bool SelectionHasColSpan(RichEditor &editor, QTextTable *table)
{
    platform::TableSelection block;
    // The block itself is not used: it only shows that something is selected before the table is
    // asked about spans.
    return selectedBlock(editor, table, true, block)
           && platform::RichTable(editor, table).selectionHasColumnSpan();
}

bool SelectionHasRowSpan(RichEditor &editor, QTextTable *table)
{
    platform::TableSelection block;
    return selectedBlock(editor, table, true, block)
           && platform::RichTable(editor, table).selectionHasRowSpan();
}

int CountChar(char ch, std::string_view text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), ch));
}

// With nothing selected both numbers are the caret's item, so callers that need a real selection
// must test for one themselves. Example: a selection from the end of item 2 to offset 0 of item 4
// gives 3 and 3.
void NormalizeSelectionItems(RichEditor &editor, int &first, int &last)
{
    const auto [from, to] = editor.selectionBounds();
    first = from.item;
    last = to.item;
    if (first == last && from.offset == to.offset)
        return;
    // Only a selection reaching into a later item can drop its first one, so the range never
    // becomes empty.
    if (first >= 0 && first < last) {
        const std::optional<platform::RichItem> item = editor.richDocument().item(from.part, first);
        if (item && from.offset >= itemEndOffset(*item))
            ++first;
    }
    // Tested after `first` may have moved: from the end of item 2 to the start of item 3 both
    // become 3, and this step must not go below that.
    if (last > first && to.offset == 0)
        --last;
}

std::vector<platform::RichItem> SelectedItems(RichEditor &editor, int *first)
{
    int from = -1;
    int last = -1;
    NormalizeSelectionItems(editor, from, last);
    // A negative number, meaning no item, is raised to 0 so that the caller can add list indexes
    // to `first`.
    from = std::max(from, 0);
    if (first)
        *first = from;
    return editor.richDocument().items(editor.selectionBounds().first.part, from, last);
}

// Without a selection this is the item at the caret, since the normalised range is then that one
// item.
std::optional<platform::RichItem> GetSingleSelectedItem(RichEditor &editor)
{
    int first = -1;
    int last = -1;
    NormalizeSelectionItems(editor, first, last);
    if (first < 0 || first != last)
        return std::nullopt;
    return editor.richDocument().item(editor.selectionBounds().first.part, first);
}

// The cell being edited does not count here, unlike in SetSelectedCellsColor. On a mismatch
// `color` already holds the first cell's colour, so it means something only when the result is
// true.
bool GetSelectedCellsColor(RichEditor &editor, QTextTable *table, platform::TColor &color)
{
    platform::TableSelection block;
    if (!selectedBlock(editor, table, false, block))
        return false;
    bool first = true;
    for (const auto &[r, c] : mainCellsOf(table, block)) {
        const platform::TColor cellColor = editor.richDocument().cellProperties(table, r, c).Color;
        if (first)
            color = cellColor;
        else if (cellColor != color)
            return false;
        first = false;
    }
    // Still `first` when the block held no main cell, which also gives false.
    return !first;
}

void SetSelectedCellsColor(RichEditor &editor, QTextTable *table, platform::TColor color)
{
    platform::TableSelection block;
    if (editor.isReadOnly() || !selectedBlock(editor, table, true, block))
        return;
    editor.beginUndoGroup(13);
    // Group mode stays on until all cells are done; without it the changes would not be held
    // together as one undo step.
    editor.setUndoGroupMode(true);
    platform::RichTable rt(editor, table);
    for (const auto &[r, c] : mainCellsOf(table, block))
        rt.changeCell(r, c, [color](platform::CellProperties &p) { p.Color = color; });
    editor.setUndoGroupMode(false);
    editor.setModified(true);
}

void RefreshAllRichViews()
{
    // The search goes through all levels of children. The viewport is updated because a scroll
    // area paints its contents there, and update() only queues the repaint.
    for (QWidget *window : QApplication::topLevelWidgets())
        for (RichEditor *editor : window->findChildren<RichEditor *>())
            editor->viewport()->update();
}

namespace {

// A sample's window-coloured ground, framed twice in the highlight colour when selected.
void drawSampleBackground(platform::Canvas &canvas, const platform::Rect &rect, bool selected)
{
    canvas.brush().Color = platform::clWindow;
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.FillRect(rect);
    if (selected) {
        canvas.brush().Color = platform::clHighlight;
        canvas.FrameRect(rect);
        // The second frame lies one pixel further in, which makes the border two pixels thick.
        canvas.FrameRect({rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1});
    }
}

} // namespace

void DrawLineSample(platform::Canvas &canvas,
                    const platform::Rect &rect,
                    int width,
                    bool selected,
                    platform::TColor color)
{
    drawSampleBackground(canvas, rect, selected);
    // The pen is width + 1 pixels thick, centred on the middle line; clipped to the rect, the
    // line from 3 pixels beyond either side fills the rect's width.
    const int thickness = width + 1;
    // With a rect from 0 to 20 and width 2 the thickness is 3 and the middle 10, so the line fills
    // rows 9 to 11. The max and min keep a thick line inside the rect.
    const int middle = (rect.Top + rect.Bottom) / 2;
    const int top = std::max(rect.Top, middle - thickness / 2);
    const int bottom = std::min(rect.Bottom, middle - thickness / 2 + thickness);
    canvas.brush().Color = color;
    canvas.FillRect({rect.Left, top, rect.Right, bottom});
    canvas.brush().Color = platform::clWindow;
}

void DrawBorderSample(platform::Canvas &canvas,
                      const platform::Rect &rect,
                      int count,
                      bool selected,
                      platform::TColor color1,
                      platform::TColor color2)
{
    drawSampleBackground(canvas, rect, selected);
    platform::Rect r{rect.Left + 4, rect.Top + 4, rect.Right - 4, rect.Bottom - 4};
    // Draws count + 1 nested frames, each one pixel further in, and stops early when no room is
    // left. In a 20 by 20 rect with count 1 they run from 4 to 16 and from 5 to 15.
    for (int i = 0; i <= count && r.Right > r.Left && r.Bottom > r.Top; ++i) {
        canvas.brush().Color = color2;
        canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
        canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
        // Painted after the left and top sides, so the top right and bottom left corner pixels end
        // up in color1.
        canvas.brush().Color = color1;
        canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
        canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    canvas.brush().Color = platform::clWindow;
}

} // namespace office
