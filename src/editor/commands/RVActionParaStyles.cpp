/*
 * Applies paragraph formatting commands to a rich text editor by converting paragraph styles
 * instead of editing paragraphs directly. A command's execution ends in one shared conversion,
 * which hands the command's own ApplyConversion a copy of each style met and then lets the sheet
 * supply a matching or new style number. Toggles also work in the other direction, reading the
 * current styles to decide their enabled and checked state. The paragraph dialog command first
 * folds the selection's styles into its fields plus a mask of valid properties, and the conversion
 * later writes only what that mask allows. Fields such as the alignment, spacing or indent step
 * must therefore be set before the conversion runs.
 */
#include "editor/commands/RVActionParaStyles.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "platform/editorpack/TfrmRVPara.h"
#include "platform/richtext/RichLists.h"
#include "platform/richtext/RichTable.h"

#include <QApplication>

#include <algorithm>

namespace office {

using platform::ParaStyle;
using platform::RichEditor;

namespace {

// The number passes through validParaStyle before it is used as an index. The result refers to the
// sheet's own entry, so writing through it would change the style for every paragraph that uses
// it.
ParaStyle &paraAt(platform::StyleSheet &sheet, int number)
{
    return sheet.ParaStyles[static_cast<std::size_t>(sheet.validParaStyle(number))];
}

} // namespace

void ConvertParaStyles(RichEditor &editor,
                       QObject *sender,
                       int userData,
                       const ParaStyleChange &change)
{
    RunParaStyleConversion(editor, userData, [&](int oldNo, int, int &newNo) {
        platform::StyleSheet &sheet = editor.styles();
        const ParaStyle &old = paraAt(sheet, oldNo);
        // Returning here leaves newNo untouched, and neither the change nor the sheet lookup is
        // run for this style.
        if ((old.Options & platform::rvpaoStyleProtect) != 0)
            return;
        // The change must work on a copy: the sheet entry is shared, and editing it in place would
        // also restyle paragraphs outside the selection.
        ParaStyle copy = old;
        change(copy, oldNo);
        newNo = MatchOrAddStyle(sheet, sender, std::move(copy), oldNo);
    });
}

namespace {

// The paragraph conversion with the command's own change: the paragraph commands and the
// colour commands derive from different bases but convert alike.
template<typename Command>
void convertBy(Command &command, RichEditor &editor, int userData)
{
    // ApplyConversion is virtual in both families of commands, so the call reaches the most
    // derived override even though the families share no base that declares it.
    ConvertParaStyles(editor, &command, userData, [&](ParaStyle &copy, int styleNo) {
        command.ApplyConversion(editor, copy, styleNo, userData);
    });
}

} // namespace

// ---- TrvActionParaStyles ------------------------------------------------------------------

TrvActionParaStyles::TrvActionParaStyles(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 84;
}

void TrvActionParaStyles::ExecuteTarget(QObject *target)
{
    if (RichEditor *editor = EditorToChange(target))
        ApplyToEditor(*editor, 0);
}

void TrvActionParaStyles::ApplyToEditor(RichEditor &editor, int userData)
{
    convertBy(*this, editor, userData);
}

// A command that does not override this leaves the copy equal to the old style, so its paragraphs
// keep the style they had.
void TrvActionParaStyles::ApplyConversion(RichEditor &, ParaStyle &, int, int) {}

// ---- TrvActionParagraph -------------------------------------------------------------------

namespace {

using namespace platform;

// Keeps the list in ascending order of Position with one tab per position, and relies on the list
// already being so. With tabs at 50, 100 and 200, a new tab at 100 replaces the old one, while one
// at 120 goes in before 200.
void addTab(std::vector<RVTabInfo> &tabs, const RVTabInfo &tab)
{
    const auto at = std::find_if(
        tabs.begin(), tabs.end(), [&](const RVTabInfo &t) { return t.Position >= tab.Position; });
    // The end test has to come first, because the iterator can't be dereferenced when every tab
    // lies before the new one. In that case insert at the end appends.
    if (at != tabs.end() && at->Position == tab.Position)
        *at = tab;
    else
        tabs.insert(at, tab);
}

} // namespace

TrvActionParagraph::TrvActionParagraph(QObject *owner)
    : TrvActionParaStyles(owner)
{}

// Folds the selection into the command's fields, one item at a time. The first paragraph supplies
// the values; each later one can only clear the bits of properties in which it differs, so a bit
// that survives means one value for all paragraphs visited.
void TrvActionParagraph::ProcessItem(const DocumentPart &part,
                                     int itemNo,
                                     RichEditor &editor,
                                     TrvIterationData &data)
{
    auto &d = static_cast<TrvCollectData &>(data);
    const int paraNo = IteratedItem(part, itemNo, editor).ParaNo;
    // Neighbouring items often share a paragraph style, and comparing the same style again would
    // change nothing. Only direct repeats are skipped; a style that returns after another is
    // compared again, with the same outcome.
    if (paraNo == d.lastStyle)
        return;
    d.lastStyle = paraNo;
    const ParaStyle &p = paraAt(editor.styles(), paraNo);
    // A spacing of "space between" 0 is the single spacing.
    int spacing = p.LineSpacing;
    bool percent = p.LineSpacingType == LineSpacingKind::Percent;
    // Normalising here lets such a paragraph agree with one set to 100 percent instead of counting
    // as mixed.
    if (p.LineSpacingType == LineSpacingKind::SpaceBetween && p.LineSpacing == 0) {
        spacing = 100;
        percent = true;
    }
    const bool keepLines = (p.Options & rvpaoKeepLinesTogether) != 0;
    const bool keepNext = (p.Options & rvpaoKeepWithNext) != 0;
    if (d.first) {
        d.first = false;
        Alignment = p.Alignment;
        FirstIndent = p.FirstIndent;
        LeftIndent = p.LeftIndent;
        RightIndent = p.RightIndent;
        SpaceBefore = p.SpaceBefore;
        SpaceAfter = p.SpaceAfter;
        LineSpacing = spacing;
        // LineSpacing holds a percentage, so a spacing of another kind can't be expressed in it
        // and the property is dropped for the whole selection.
        if (!percent)
            ValidProperties &= ~rvppLineSpacing;
        KeepLinesTogether = keepLines;
        KeepWithNext = keepNext;
        if (ValidProperties & rvppTabs)
            Tabs = p.Tabs;
        return;
    }
    // Bits are cleared and never set again during the iteration. With left indents of 24, 24 and
    // 48 the third paragraph clears rvppLeftIndent, while the field still holds 24; the bit, not
    // the field, tells whether the value counts.
    const auto clearIf = [&](bool differs, unsigned bit) {
        if (differs)
            ValidProperties &= ~bit;
    };
    clearIf(p.Alignment != Alignment, rvppAlignment);
    clearIf(p.FirstIndent != FirstIndent, rvppFirstIndent);
    clearIf(p.LeftIndent != LeftIndent, rvppLeftIndent);
    clearIf(p.RightIndent != RightIndent, rvppRightIndent);
    clearIf(p.SpaceBefore != SpaceBefore, rvppSpaceBefore);
    clearIf(p.SpaceAfter != SpaceAfter, rvppSpaceAfter);
    clearIf(!percent || spacing != LineSpacing, rvppLineSpacing);
    clearIf(keepLines != KeepLinesTogether, rvppKeepLinesTogether);
    clearIf(keepNext != KeepWithNext, rvppKeepWithNext);
    // Tabs are intersected rather than compared as a whole: {50, 100} followed by {100, 200}
    // leaves {100}, if the two tabs at 100 are equal. An empty result keeps the bit set, so tabs
    // stay available in the dialog.
    if (ValidProperties & rvppTabs)
        std::erase_if(Tabs, [&](const RVTabInfo &tab) {
            return std::find(p.Tabs.begin(), p.Tabs.end(), tab) == p.Tabs.end();
        });
}

// Once no bit is left, further paragraphs can't alter the result. The tabs bit is not cleared by
// ProcessItem, so while it is set the whole selection is visited.
bool TrvActionParagraph::ContinueIteration(TrvIterationData &)
{
    return ValidProperties != 0;
}

void TrvActionParagraph::CollectFromSelection(RichEditor &editor)
{
    // The mask must start full because ProcessItem only takes bits away. Tabs are left out when
    // the tab key is set to insert spaces.
    ValidProperties = editor.styles().SpacesInTab > 0 ? 0x1FF : 0x3FF;
    DeleteAllTabs = false;
    DeleteTabs.clear();
    Tabs.clear();
    TrvCollectData data;
    IterateSelection(editor, data);
}

// With UserInterface off, the fields and ValidProperties are applied as the caller set them,
// without reading the selection. Otherwise they are overwritten from the selection, shown in the
// dialog and applied after it is accepted.
void TrvActionParagraph::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    if (!UserInterface) {
        ApplyToEditor(*editor, 0);
        return;
    }
    CollectFromSelection(*editor);
    TfrmRVPara form(QApplication::activeWindow());
    TRVParaDialogValues in;
    in.ValidProperties = ValidProperties;
    in.Alignment = static_cast<int>(Alignment);
    in.FirstIndent = FirstIndent;
    in.LeftIndent = LeftIndent;
    in.RightIndent = RightIndent;
    in.SpaceBefore = SpaceBefore;
    in.SpaceAfter = SpaceAfter;
    in.LineSpacing = LineSpacing;
    in.KeepLinesTogether = KeepLinesTogether;
    in.KeepWithNext = KeepWithNext;
    for (const RVTabInfo &tab : Tabs)
        in.Tabs.push_back({tab.Position, static_cast<int>(tab.Align), tab.Leader});
    const RVRect margins = editor->margins();
    // The limits are negated margins, as an indent may be negative and reach into the margin: a
    // left margin of 40 gives a limit of -40.
    form.SetIndentLimits(-margins.Left, -margins.Right);
    form.SetSampleMargins(margins.Left / 2, margins.Right / 2);
    form.SetValues(in);
    form.SetTabsEnabled((ValidProperties & rvppTabs) != 0);
    // Cancelling leaves the document alone, but the fields now hold the values collected from the
    // selection.
    if (form.exec() != QDialog::Accepted)
        return;
    const TRVParaDialogValues out = form.Values();
    // The tabs bit is withheld until the edit test below; otherwise accepting the dialog for some
    // other change would also run the tab step of ApplyConversion.
    ValidProperties = out.ValidProperties & ~rvppTabs;
    Alignment = static_cast<ParaAlignment>(out.Alignment);
    FirstIndent = out.FirstIndent;
    LeftIndent = out.LeftIndent;
    RightIndent = out.RightIndent;
    SpaceBefore = out.SpaceBefore;
    SpaceAfter = out.SpaceAfter;
    LineSpacing = out.LineSpacing;
    KeepLinesTogether = out.KeepLinesTogether;
    KeepWithNext = out.KeepWithNext;
    // Tabs change only when the tab page was used; it is disabled with spaces for tabs.
    if (out.TabsEdited && editor->styles().SpacesInTab <= 0) {
        ValidProperties |= rvppTabs;
        Tabs.clear();
        for (const TRVTabStop &tab : out.Tabs)
            Tabs.push_back({tab.Position, static_cast<TabAlign>(tab.Align), tab.Leader});
        DeleteAllTabs = out.DeleteAllTabs;
        // The list of single deletions is emptied when all tabs go, since ApplyConversion does not
        // consult it then.
        DeleteTabs = out.DeleteAllTabs ? std::vector<int>{} : out.DeletedTabs;
    }
    ApplyToEditor(*editor, 0);
}

// Writes the properties whose bit is set and leaves the others as each style had them, so a mixed
// selection keeps its differences.
void TrvActionParagraph::ApplyConversion(RichEditor &, ParaStyle &p, int, int)
{
    const unsigned valid = ValidProperties;
    if (valid & rvppAlignment)
        p.Alignment = Alignment;
    if (valid & rvppFirstIndent)
        p.FirstIndent = FirstIndent;
    if (valid & rvppLeftIndent)
        p.LeftIndent = LeftIndent;
    if (valid & rvppRightIndent)
        p.RightIndent = RightIndent;
    if (valid & rvppSpaceBefore)
        p.SpaceBefore = SpaceBefore;
    if (valid & rvppSpaceAfter)
        p.SpaceAfter = SpaceAfter;
    if (valid & rvppLineSpacing) {
        p.LineSpacing = LineSpacing;
        p.LineSpacingType = LineSpacingKind::Percent;
    }
    const auto setOption = [&p](unsigned option, bool on) {
        p.Options = on ? (p.Options | option) : (p.Options & ~option);
    };
    if (valid & rvppKeepLinesTogether)
        setOption(rvpaoKeepLinesTogether, KeepLinesTogether);
    if (valid & rvppKeepWithNext)
        setOption(rvpaoKeepWithNext, KeepWithNext);
    // This runs whatever the mask says, so a bordered paragraph can have its indents and spacing
    // raised even when only its alignment was changed. With a total width of 3 and a left offset
    // of 5, w is 2 and the left indent becomes at least 7; an indent of 20 stays.
    if (p.Border.Style != BorderStyle::None) {
        // The text keeps clear of the border line.
        const int w = p.Border.TotalWidth() - 1;
        const RVRect &offsets = p.Border.BorderOffsets;
        p.LeftIndent = std::max(p.LeftIndent, offsets.Left + w);
        p.SpaceBefore = std::max(p.SpaceBefore, offsets.Top + w);
        p.RightIndent = std::max(p.RightIndent, offsets.Right + w);
        p.SpaceAfter = std::max(p.SpaceAfter, offsets.Bottom + w);
    }
    // Deletion comes before insertion, so a tab that is both deleted and listed in Tabs ends up
    // present. Deletion matches by position alone, and addTab keeps the order.
    if (valid & rvppTabs) {
        if (DeleteAllTabs)
            p.Tabs.clear();
        else
            std::erase_if(p.Tabs, [&](const RVTabInfo &tab) {
                return std::find(DeleteTabs.begin(), DeleteTabs.end(), tab.Position)
                       != DeleteTabs.end();
            });
        for (const RVTabInfo &tab : Tabs)
            addTab(p.Tabs, tab);
    }
}

// ---- colours ------------------------------------------------------------------------------

TrvActionParaCustomColor::TrvActionParaCustomColor(QObject *owner)
    : TrvActionCustomColor(owner)
{}

void TrvActionParaCustomColor::ApplyColor(RichEditor &editor, int userData)
{
    convertBy(*this, editor, userData);
}

TrvActionParaColor::TrvActionParaColor(QObject *owner)
    : TrvActionParaCustomColor(owner)
{
    MessageNumber = 100;
}

// Reads the current paragraph's style only, so a selection with several backgrounds still reports
// a single colour.
TColor TrvActionParaColor::GetCurrentColor(RichEditor &editor)
{
    return paraAt(editor.styles(), editor.currentParaStyle()).Background.Color;
}

void TrvActionParaColor::ApplyConversion(RichEditor &, ParaStyle &paraInfo, int, int)
{
    paraInfo.Background.Color = Color();
}

TrvActionParaColorAndPadding::TrvActionParaColorAndPadding(QObject *owner)
    : TrvActionParaColor(owner)
{}

// Sets the colour through the base class, then handles each side named in the mask. Indents and
// spacing are raised to the padding but not lowered: a left padding of 10 turns an indent of 0
// into 10 and leaves 24 as it is.
void TrvActionParaColorAndPadding::ApplyConversion(RichEditor &editor,
                                                   ParaStyle &p,
                                                   int styleNo,
                                                   int userData)
{
    TrvActionParaColor::ApplyConversion(editor, p, styleNo, userData);
    RVRect &offsets = p.Background.BorderOffsets;
    if (m_sides.Left) {
        offsets.Left = m_padding.Left;
        p.LeftIndent = std::max(p.LeftIndent, m_padding.Left);
    }
    if (m_sides.Top) {
        offsets.Top = m_padding.Top;
        p.SpaceBefore = std::max(p.SpaceBefore, m_padding.Top);
    }
    if (m_sides.Right) {
        offsets.Right = m_padding.Right;
        p.RightIndent = std::max(p.RightIndent, m_padding.Right);
    }
    if (m_sides.Bottom) {
        offsets.Bottom = m_padding.Bottom;
        p.SpaceAfter = std::max(p.SpaceAfter, m_padding.Bottom);
    }
}

// ---- toggles ------------------------------------------------------------------------------

TrvActionParaToggle::TrvActionParaToggle(QObject *owner)
    : TrvActionParaStyles(owner)
{
    // Qt shows a checked state only on a checkable action, and UpdateTarget depends on that.
    setCheckable(true);
}

// Refreshes the enabled and checked state from the target. A cell block is judged over all its
// selected items, anything else by the current paragraph alone; without an editor the toggle is
// unchecked.
void TrvActionParaToggle::UpdateTarget(QObject *target)
{
    try {
        RichEditor *editor = GetTargetEditor(target);
        setEnabled(CanActOn(editor));
        if (!editor) {
            setChecked(false);
            return;
        }
        bool all = true;
        if (editor->hasCellBlockSelection()) {
            all = EverySelectedCellItem(*editor);
        } else {
            all = HasProperty(paraAt(editor->styles(), editor->currentParaStyle()));
        }
        setChecked(CheckedWhenAllHaveIt() ? all : !all);
    } catch (...) {
        // An exception while reading the styles disables the command and goes no further; the
        // checked state is not reset here.
        setEnabled(false);
    }
}

void TrvActionParaToggle::ProcessItem(const DocumentPart &part,
                                      int itemNo,
                                      RichEditor &editor,
                                      TrvIterationData &data)
{
    // The flag is only ever cleared, so one paragraph without the property settles the answer and
    // ContinueIteration ends the walk.
    if (!HasProperty(paraAt(editor.styles(), IteratedItem(part, itemNo, editor).ParaNo)))
        static_cast<TrvFlagData &>(data).flag = false;
}

bool TrvActionParaToggle::ContinueIteration(TrvIterationData &data)
{
    return static_cast<TrvFlagData &>(data).flag;
}

TrvActionWordWrap::TrvActionWordWrap(QObject *owner)
    : TrvActionParaToggle(owner)
{
    MessageNumber = 90;
}

bool TrvActionWordWrap::HasProperty(const ParaStyle &style) const
{
    return (style.Options & rvpaoNoWrap) != 0;
}

// The outcome depends on the check state and not on the paragraph's own option, so a mixed
// selection ends up uniform.
void TrvActionWordWrap::ApplyConversion(RichEditor &, ParaStyle &paraInfo, int, int)
{
    if (isChecked())
        paraInfo.Options |= rvpaoNoWrap;
    else
        paraInfo.Options &= ~rvpaoNoWrap;
}

TrvActionAlignment::TrvActionAlignment(QObject *owner)
    : TrvActionParaToggle(owner)
{}

// The same field serves the test and the conversion, so a derived command has only to set
// Alignment in its constructor for both to agree.
bool TrvActionAlignment::HasProperty(const ParaStyle &style) const
{
    return style.Alignment == Alignment;
}

void TrvActionAlignment::ApplyConversion(RichEditor &, ParaStyle &paraInfo, int, int)
{
    paraInfo.Alignment = Alignment;
}

TrvActionAlignLeft::TrvActionAlignLeft(QObject *owner)
    : TrvActionAlignment(owner)
{
    Alignment = ParaAlignment::Left;
    MessageNumber = 92;
}

TrvActionAlignRight::TrvActionAlignRight(QObject *owner)
    : TrvActionAlignment(owner)
{
    Alignment = ParaAlignment::Right;
    MessageNumber = 94;
}

TrvActionAlignCenter::TrvActionAlignCenter(QObject *owner)
    : TrvActionAlignment(owner)
{
    Alignment = ParaAlignment::Center;
    MessageNumber = 96;
}

TrvActionAlignJustify::TrvActionAlignJustify(QObject *owner)
    : TrvActionAlignment(owner)
{
    Alignment = ParaAlignment::Justify;
    MessageNumber = 98;
}

TrvActionParaBiDi::TrvActionParaBiDi(QObject *owner)
    : TrvActionParaToggle(owner)
{}

bool TrvActionParaBiDi::HasProperty(const ParaStyle &style) const
{
    return style.BiDiMode == BiDiMode;
}

void TrvActionParaBiDi::ApplyConversion(RichEditor &, ParaStyle &p, int, int)
{
    // Without this exit, running the command twice would swap the alignment back. A left-aligned
    // left-to-right paragraph made right to left becomes right-aligned, and a second run leaves it
    // so; centred and justified text keeps its alignment.
    if (p.BiDiMode == BiDiMode)
        return;
    p.BiDiMode = BiDiMode;
    // The text keeps to the side it starts from.
    if (p.Alignment == ParaAlignment::Left)
        p.Alignment = ParaAlignment::Right;
    else if (p.Alignment == ParaAlignment::Right)
        p.Alignment = ParaAlignment::Left;
}

TrvActionParaLTR::TrvActionParaLTR(QObject *owner)
    : TrvActionParaBiDi(owner)
{
    BiDiMode = TextDirection::LeftToRight;
    MessageNumber = 192;
}

TrvActionParaRTL::TrvActionParaRTL(QObject *owner)
    : TrvActionParaBiDi(owner)
{
    BiDiMode = TextDirection::RightToLeft;
    MessageNumber = 194;
}

TrvActionLineSpacing::TrvActionLineSpacing(QObject *owner)
    : TrvActionParaToggle(owner)
{}

bool TrvActionLineSpacing::HasProperty(const ParaStyle &style) const
{
    // The kind must match too, because the same number means something else under another kind of
    // spacing.
    return style.LineSpacingType == LineSpacingKind::Percent && style.LineSpacing == LineSpacing;
}

void TrvActionLineSpacing::ApplyConversion(RichEditor &, ParaStyle &p, int, int)
{
    p.LineSpacing = LineSpacing;
    p.LineSpacingType = LineSpacingKind::Percent;
}

TrvActionLineSpacing100::TrvActionLineSpacing100(QObject *owner)
    : TrvActionLineSpacing(owner)
{
    LineSpacing = 100;
    MessageNumber = 102;
}

TrvActionLineSpacing150::TrvActionLineSpacing150(QObject *owner)
    : TrvActionLineSpacing(owner)
{
    LineSpacing = 150;
    MessageNumber = 104;
}

TrvActionLineSpacing200::TrvActionLineSpacing200(QObject *owner)
    : TrvActionLineSpacing(owner)
{
    LineSpacing = 200;
    MessageNumber = 106;
}

// ---- indents ------------------------------------------------------------------------------

TrvActionIndent::TrvActionIndent(QObject *owner)
    : TrvActionParaStyles(owner)
{}

// Returns a reference into the style passed in, so callers change the indent in place.
int &TrvActionIndent::StartIndent(ParaStyle &paraInfo)
{
    // The editor has no direction of its own: unspecified reads left to right.
    return paraInfo.BiDiMode == TextDirection::RightToLeft ? paraInfo.RightIndent
                                                           : paraInfo.LeftIndent;
}

// Runs the indent conversion and the list level change inside one undo group, so a single undo
// takes back both.
void TrvActionIndent::ChangeIndent(QObject *target, int listLevelDelta)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    editor->beginUndoGroup(3);
    editor->setUndoGroupMode(true);
    try {
        ApplyToEditor(*editor, 0);
        RichLists(*editor).changeListLevels(listLevelDelta);
    } catch (...) {
        // Group mode has to be switched off on failure as well, or later edits would still fall
        // under it; the exception then goes on to the caller.
        editor->setUndoGroupMode(false);
        throw;
    }
    editor->setUndoGroupMode(false);
}

TrvActionIndentInc::TrvActionIndentInc(QObject *owner)
    : TrvActionIndent(owner)
{
    MessageNumber = 86;
}

void TrvActionIndentInc::ExecuteTarget(QObject *target)
{
    ChangeIndent(target, +1);
}

void TrvActionIndentInc::ApplyConversion(RichEditor &, ParaStyle &paraInfo, int, int)
{
    int &indent = StartIndent(paraInfo);
    // The step is cut off at the maximum: 190 plus a step of 24 gives 200 with the default
    // IndentMax.
    indent = std::min(indent + IndentStep, IndentMax);
}

TrvActionIndentDec::TrvActionIndentDec(QObject *owner)
    : TrvActionIndent(owner)
{
    MessageNumber = 88;
}

void TrvActionIndentDec::ExecuteTarget(QObject *target)
{
    ChangeIndent(target, -1);
}

void TrvActionIndentDec::ApplyConversion(RichEditor &editor, ParaStyle &p, int, int)
{
    const bool right = p.BiDiMode == TextDirection::RightToLeft;
    int &indent = StartIndent(p);
    // The indent stops at 0: with a step of 24, 30 becomes 6 and then 0.
    indent = std::max(indent - IndentStep, 0);
    const int margin = right ? editor.margins().Right : editor.margins().Left;
    // Keeps the first line from starting beyond the edge of the margin. With a margin of 10, an
    // indent of 0 and a first indent of -24, the sum is -14, so the first indent becomes -10.
    if (margin + indent + p.FirstIndent < 0)
        p.FirstIndent = -margin - indent;
    // Applies the border clearance after the step, on the starting side only. It can only raise
    // the indent, so the first line limit above still holds.
    if (p.Border.Style != BorderStyle::None) {
        const RVRect &offsets = p.Border.BorderOffsets;
        indent
            = std::max(indent, p.Border.TotalWidth() + (right ? offsets.Right : offsets.Left) - 1);
    }
}

TrvActionParaBorder::TrvActionParaBorder(QObject *owner)
    : TrvActionParaStyles(owner)
{
    MessageNumber = 108;
}

void TrvActionParaBorder::ExecuteTarget(QObject *) {}

} // namespace office
