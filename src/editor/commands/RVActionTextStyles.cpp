/*
 * Runs the commands that change the character formatting of text: toggles, sizes, font dialogs and
 * text colours. A style command finds its editor in ExecuteTarget, fills its own fields and calls
 * ApplyToEditor, while a colour command enters through ApplyColor. Both paths reach
 * ConvertTextStyles, which hands ApplyConversion a copy of a style and moves the text to a
 * matching or added style, so existing sheet entries are not edited in place. ApplyConversion
 * reads the command's fields, so they must be set before the conversion starts. The font toggles
 * also rely on the checked state left by UpdateTarget to choose between adding and removing.
 */
#include "editor/commands/RVActionTextStyles.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "platform/editorpack/TFontDialog.h"
#include "platform/editorpack/TfrmRVFont.h"
#include "platform/richtext/RichTable.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace office {

using platform::RichEditor;
using platform::TextStyle;

void ConvertTextStyles(RichEditor &editor,
                       QObject *sender,
                       int userData,
                       const TextStyleChange &change)
{
    RunStyleConversion(editor, userData, [&](int oldNo, int, bool appliedToText, int &newNo) {
        platform::StyleSheet &sheet = editor.styles();
        // The index goes through validTextStyle, but change and MatchOrAddStyle receive oldNo as
        // it came. The reference points into the sheet, so it must not be read after
        // MatchOrAddStyle, which can append to that sheet.
        const TextStyle &old
            = sheet.TextStyles[static_cast<std::size_t>(sheet.validTextStyle(oldNo))];
        // Returning early leaves newNo untouched, which is how a style is refused. The style
        // protection refuses in both cases; rvprDoNotAutoSwitch refuses only when the conversion
        // is not being applied to text.
        if ((old.Protection & platform::rvprStyleProtect) != 0
            || (!appliedToText && (old.Protection & platform::rvprDoNotAutoSwitch) != 0))
            return;
        TextStyle copy = old;
        change(copy, oldNo);
        newNo = MatchOrAddStyle(sheet, sender, std::move(copy), oldNo);
    });
}

namespace {

// The text conversion with the command's own change: the style commands and the colour
// commands derive from different bases but convert alike.
template<typename Command>
void convertBy(Command &command, RichEditor &editor, int userData)
{
    // The command itself is passed as the sender, and ApplyConversion is virtual, so this one path
    // serves every derived command.
    ConvertTextStyles(editor, &command, userData, [&](TextStyle &copy, int styleNo) {
        command.ApplyConversion(editor, copy, styleNo, userData);
    });
}

// The font part of a text style: name, size, colour, style bits and character set.
void takeFont(platform::Font &font, const TextStyle &style)
{
    // Only these five values fit in a Font. Extended style bits, vertical shift, character scale
    // and spacing are not carried, so TrvActionFontEx copies them separately.
    font.setName(style.FontName);
    font.setSize(style.Size);
    font.setColor(style.Color);
    font.setStyle(style.Style);
    font.setCharset(style.Charset);
}

} // namespace

// ---- TrvActionTextStyles ------------------------------------------------------------------

TrvActionTextStyles::TrvActionTextStyles(QObject *owner)
    : TrvAction(owner)
{}

void TrvActionTextStyles::ExecuteTarget(QObject *target)
{
    // A null editor covers both no target and a read-only one when the command changes the
    // document; nothing happens then.
    if (RichEditor *editor = EditorToChange(target))
        ApplyToEditor(*editor, 0);
}

void TrvActionTextStyles::ApplyToEditor(RichEditor &editor, int userData)
{
    convertBy(*this, editor, userData);
}

// Does nothing, so the copy stays equal to the old style, which MatchOrAddStyle tries first, and
// the text keeps its style.
void TrvActionTextStyles::ApplyConversion(RichEditor &, TextStyle &, int, int) {}

// ---- toggles ------------------------------------------------------------------------------

TrvActionTextToggle::TrvActionTextToggle(QObject *owner)
    : TrvActionTextStyles(owner)
{
    setCheckable(true);
}

// The checked state set here is more than display: the font toggles read it in ApplyConversion to
// decide the direction of the change.
void TrvActionTextToggle::UpdateTarget(QObject *target)
{
    try {
        RichEditor *editor = GetTargetEditor(target);
        const bool enabled = CanActOn(editor);
        setEnabled(enabled);
        if (!enabled) {
            // Without this a disabled button would go on showing the state of the last editor it
            // looked at.
            setChecked(false);
            return;
        }
        // A cell block can span many styles, so every text item in it is tested. In other
        // selections only the current text style counts, even when the selection mixes styles.
        if (editor->hasCellBlockSelection()) {
            setChecked(EverySelectedCellItem(*editor));
            return;
        }
        const platform::StyleSheet &sheet = editor->styles();
        setChecked(
            HasProperty(sheet.TextStyles[static_cast<std::size_t>(editor->currentTextStyle())]));
    } catch (...) {
        // IteratedItem throws when an item cannot be found; a failed state check then disables the
        // command instead of letting the exception out of the update.
        setEnabled(false);
    }
}

// Expects data to be a TrvFlagData, as EverySelectedCellItem supplies. The cast is unchecked, so a
// walk started on a toggle with another data type would be undefined behaviour.
void TrvActionTextToggle::ProcessItem(const platform::DocumentPart &part,
                                      int itemNo,
                                      RichEditor &editor,
                                      TrvIterationData &data)
{
    const platform::RichItem &item = IteratedItem(part, itemNo, editor);
    // Tables, pictures and other non-text items have no text style to test and must not turn the
    // flag off.
    if (!item.isText())
        return;
    const platform::StyleSheet &sheet = editor.styles();
    if (!HasProperty(
            sheet.TextStyles[static_cast<std::size_t>(sheet.validTextStyle(item.StyleNo))]))
        static_cast<TrvFlagData &>(data).flag = false;
}

bool TrvActionTextToggle::ContinueIteration(TrvIterationData &data)
{
    // One text without the property settles the answer, so the walk ends as soon as the flag is
    // false.
    return static_cast<TrvFlagData &>(data).flag;
}

namespace {

unsigned fontStyleBit(int fontStyle)
{
    return 1U << fontStyle; // bold, italic, underline, strikeout as the rvfs*Bit values
}

} // namespace

TrvActionFontStyle::TrvActionFontStyle(QObject *owner)
    : TrvActionTextToggle(owner)
{}

bool TrvActionFontStyle::HasProperty(const TextStyle &style) const
{
    // FontStyle is a bit position, not a mask: 2 for underline tests 1 << 2 = 4.
    return (style.Style & fontStyleBit(FontStyle)) != 0;
}

void TrvActionFontStyle::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    // The direction comes from the checked state, not from the style being converted. A selection
    // mixing bold and plain text therefore ends up uniform instead of having each part inverted.
    if (isChecked())
        fontInfo.Style &= ~fontStyleBit(FontStyle);
    else
        fontInfo.Style |= fontStyleBit(FontStyle);
}

TrvActionFontBold::TrvActionFontBold(QObject *owner)
    : TrvActionFontStyle(owner)
{
    FontStyle = 0;
    // The caption is message 164 and the hint 165, because Localize also reads the following
    // number. This is why the commands' numbers lie at least two apart.
    MessageNumber = 164;
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
}

TrvActionFontItalic::TrvActionFontItalic(QObject *owner)
    : TrvActionFontStyle(owner)
{
    FontStyle = 1;
    MessageNumber = 166;
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
}

TrvActionFontUnderline::TrvActionFontUnderline(QObject *owner)
    : TrvActionFontStyle(owner)
{
    FontStyle = 2;
    MessageNumber = 168;
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
}

TrvActionFontStrikeout::TrvActionFontStrikeout(QObject *owner)
    : TrvActionFontStyle(owner)
{
    FontStyle = 3;
    MessageNumber = 170;
}

TrvActionFontStyleEx::TrvActionFontStyleEx(QObject *owner)
    : TrvActionTextToggle(owner)
{}

bool TrvActionFontStyleEx::HasProperty(const TextStyle &style) const
{
    return (style.StyleEx & (1U << StyleExFlag)) != 0;
}

void TrvActionFontStyleEx::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    // Works like the font style toggle but on StyleEx, a separate set of bits; StyleExFlag is
    // again a position, so 1 gives the mask 2.
    if (isChecked())
        fontInfo.StyleEx &= ~(1U << StyleExFlag);
    else
        fontInfo.StyleEx |= 1U << StyleExFlag;
}

TrvActionFontAllCaps::TrvActionFontAllCaps(QObject *owner)
    : TrvActionFontStyleEx(owner)
{
    StyleExFlag = 1;
    MessageNumber = 180;
}

TrvActionFontOverline::TrvActionFontOverline(QObject *owner)
    : TrvActionFontStyleEx(owner)
{
    StyleExFlag = 0;
    MessageNumber = 182;
}

TrvActionTextBiDi::TrvActionTextBiDi(QObject *owner)
    : TrvActionTextToggle(owner)
{}

bool TrvActionTextBiDi::HasProperty(const TextStyle &style) const
{
    return style.BiDiMode == BiDiMode;
}

void TrvActionTextBiDi::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    // The checked state is not consulted: running the command on text that already has this
    // direction leaves it as it is. The opposite command is what changes it back.
    fontInfo.BiDiMode = BiDiMode;
}

TrvActionTextLTR::TrvActionTextLTR(QObject *owner)
    : TrvActionTextBiDi(owner)
{
    BiDiMode = platform::TextDirection::LeftToRight;
    MessageNumber = 196;
}

TrvActionTextRTL::TrvActionTextRTL(QObject *owner)
    : TrvActionTextBiDi(owner)
{
    BiDiMode = platform::TextDirection::RightToLeft;
    MessageNumber = 198;
}

// ---- sizes --------------------------------------------------------------------------------

namespace {

// size * factor / 100, rounded half to even (the default rounding mode of the FPU).
int scaledSize(int size, int factor)
{
    // Half to even means 15 at 110 percent is 16.5 and becomes 16, while 5 at 110 percent is 5.5
    // and becomes 6.
    return static_cast<int>(std::nearbyint(static_cast<double>(size) * factor / 100.0));
}

} // namespace

int GrowFontSize(int size, int percent, int maxSize)
{
    int grown = scaledSize(size, 100 + percent);
    // Rounding can swallow a small step: 4 at 10 percent gives 4.4, which rounds back to 4. One
    // unit is then added away from zero, giving 5, so the command still has an effect on small
    // sizes.
    if (grown == size)
        grown = size > 0 ? size + 1 : size - 1;
    return std::min(grown, maxSize);
}

int ShrinkFontSize(int size, int percent, int minSize)
{
    int shrunk = scaledSize(size, 100 - percent);
    // The mirror of the growing case: 4 less 10 percent is 3.6, which rounds to 4, so one unit
    // towards zero is taken and the result is 3.
    if (shrunk == size)
        shrunk = size > 0 ? size - 1 : size + 1;
    // The lower limit applies to positive results only; negative sizes pass by it.
    if (shrunk > 0 && shrunk < minSize)
        shrunk = minSize;
    // Size 1 rounds to 1 and is then stepped down to 0, which must not reach a style, so 1 is
    // returned.
    if (shrunk == 0)
        shrunk = 1;
    return shrunk;
}

int GrowFontSizeOnePoint(int size, int maxSize)
{
    // The limit is taken as a magnitude, so one setting bounds both positive and negative sizes.
    const int limit = std::abs(maxSize);
    if (size > 0)
        return std::min(size + 1, limit);
    // For negative sizes growing moves away from zero: -10 becomes -11, and with a limit of 100 a
    // size of -100 stays at -100.
    return size - 1 < -limit ? -limit : size - 1;
}

int ShrinkFontSizeOnePoint(int size, int minSize)
{
    const int limit = std::abs(minSize);
    if (size > 0)
        return std::max(size - 1, limit);
    // Shrinking a negative size moves towards zero and stops at the limit: with a minimum of 1, -8
    // becomes -7 and -1 stays -1, so the sign is not crossed.
    return size + 1 > -limit ? -limit : size + 1;
}

TrvActionFontShrinkGrow::TrvActionFontShrinkGrow(QObject *owner)
    : TrvActionTextStyles(owner)
{}

TrvActionFontGrow::TrvActionFontGrow(QObject *owner)
    : TrvActionFontShrinkGrow(owner)
{
    MessageNumber = 172;
}

void TrvActionFontGrow::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    fontInfo.Size = GrowFontSize(fontInfo.Size, Percent, MaxSize);
}

TrvActionFontShrink::TrvActionFontShrink(QObject *owner)
    : TrvActionFontShrinkGrow(owner)
{
    MessageNumber = 174;
}

void TrvActionFontShrink::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    fontInfo.Size = ShrinkFontSize(fontInfo.Size, Percent, MinSize);
}

TrvActionFontGrowOnePoint::TrvActionFontGrowOnePoint(QObject *owner)
    : TrvActionTextStyles(owner)
{
    MessageNumber = 176;
}

void TrvActionFontGrowOnePoint::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    fontInfo.Size = GrowFontSizeOnePoint(fontInfo.Size, MaxSize);
}

TrvActionFontShrinkOnePoint::TrvActionFontShrinkOnePoint(QObject *owner)
    : TrvActionTextStyles(owner)
{
    MessageNumber = 178;
}

void TrvActionFontShrinkOnePoint::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    fontInfo.Size = ShrinkFontSizeOnePoint(fontInfo.Size, MinSize);
}

// ---- font dialogs -------------------------------------------------------------------------

TrvActionFonts::TrvActionFonts(QObject *owner)
    : TrvActionTextStyles(owner)
{
    MessageNumber = 162;
}

RichEditor *TrvActionFonts::dialogEditor(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    // Without a user interface the caller must have filled the command's fields beforehand.
    // Returning nullptr afterwards tells ExecuteTarget that no dialog is needed, so the change is
    // not applied twice.
    if (editor && !UserInterface) {
        ApplyToEditor(*editor, 0);
        return nullptr;
    }
    return editor;
}

void TrvActionFonts::ExecuteTarget(QObject *target)
{
    RichEditor *editor = dialogEditor(target);
    if (!editor)
        return;
    // The dialog opens with the current text style, replacing whatever Font held before.
    takeFont(Font,
             editor->styles().TextStyles[static_cast<std::size_t>(editor->currentTextStyle())]);
    platform::TFontDialog dialog;
    dialog.Font = Font;
    // Cancelling skips the conversion, but Font keeps the values just read from the editor.
    if (!dialog.Execute(editor->window()))
        return;
    Font = dialog.Font;
    ApplyToEditor(*editor, 0);
}

void TrvActionFonts::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    // All five values are overwritten, so text that mixed fonts, sizes or bold comes out uniform.
    // TrvActionFontEx overrides this to leave mixed properties alone.
    fontInfo.FontName = Font.Name();
    fontInfo.Size = Font.Size();
    fontInfo.Color = Font.Color();
    fontInfo.Style = Font.Style();
    fontInfo.Charset = Font.Charset();
}

namespace {

// Thirteen low bits, as many as the properties that ProcessItem compares. A property added there
// needs its bit in this mask too, or it would start out as not valid.
constexpr unsigned kAllFontProperties = 0x1FFF;

} // namespace

TrvActionFontEx::TrvActionFontEx(QObject *owner)
    : TrvActionFonts(owner)
{}

// The first text item supplies the reference values and later ones only clear bits of
// ValidProperties. For example, 10 point bold followed by 12 point bold clears the size bit and
// keeps the bold one. Needs a TrvCollectData, as CollectFromSelection passes.
void TrvActionFontEx::ProcessItem(const platform::DocumentPart &part,
                                  int itemNo,
                                  RichEditor &editor,
                                  TrvIterationData &data)
{
    auto &d = static_cast<TrvCollectData &>(data);
    const platform::RichItem &item = IteratedItem(part, itemNo, editor);
    // An item with the same style as the previous text would compare the same, so it is skipped.
    // Only the last style is remembered; meeting an earlier one again is harmless because bits are
    // never set here.
    if (!item.isText() || item.StyleNo == d.lastStyle)
        return;
    d.lastStyle = item.StyleNo;
    const platform::StyleSheet &sheet = editor.styles();
    const TextStyle &s
        = sheet.TextStyles[static_cast<std::size_t>(sheet.validTextStyle(item.StyleNo))];
    if (d.first) {
        d.first = false;
        takeFont(Font, s);
        // These fields have no place in Font, so takeFont cannot fill them.
        StyleEx = s.StyleEx;
        VShift = s.VShift;
        CharScale = s.CharScale;
        CharSpacing = s.CharSpacing;
        return;
    }
    using namespace platform;
    const auto clearIf = [&](bool differs, unsigned bit) {
        if (differs)
            ValidProperties &= ~bit;
    };
    // Font names are compared without regard to case, so Arial and ARIAL count as one font.
    clearIf(
        Cp1252::toQString(s.FontName).compare(Cp1252::toQString(Font.Name()), Qt::CaseInsensitive)
            != 0,
        rvfpFontName);
    clearIf(s.Size != Font.Size(), rvfpSize);
    clearIf(s.Charset != Font.Charset(), rvfpCharset);
    // Each style bit is compared on its own, so a difference in italic does not make bold count as
    // mixed.
    clearIf((s.Style & rvfsBoldBit) != (Font.Style() & rvfsBoldBit), rvfpBold);
    clearIf((s.Style & rvfsItalicBit) != (Font.Style() & rvfsItalicBit), rvfpItalic);
    clearIf((s.Style & rvfsUnderlineBit) != (Font.Style() & rvfsUnderlineBit), rvfpUnderline);
    clearIf((s.Style & rvfsStrikeOutBit) != (Font.Style() & rvfsStrikeOutBit), rvfpStrikeout);
    clearIf((s.StyleEx & rvfsOverline) != (StyleEx & rvfsOverline), rvfpOverline);
    clearIf((s.StyleEx & rvfsAllCaps) != (StyleEx & rvfsAllCaps), rvfpAllCaps);
    clearIf(s.VShift != VShift, rvfpVShift);
    clearIf(s.Color != Font.Color(), rvfpColor);
    clearIf(s.CharScale != CharScale, rvfpCharScale);
    clearIf(s.CharSpacing != CharSpacing, rvfpCharSpacing);
}

bool TrvActionFontEx::ContinueIteration(TrvIterationData &)
{
    // Once no property is common to the texts, further items cannot change the result.
    return ValidProperties != 0;
}

void TrvActionFontEx::CollectFromSelection(RichEditor &editor)
{
    // Must be reset before the walk, since ProcessItem only removes bits and would otherwise keep
    // the result of the last run.
    ValidProperties = kAllFontProperties;
    TrvCollectData data;
    IterateSelection(editor, data);
}

void TrvActionFontEx::ExecuteTarget(QObject *target)
{
    RichEditor *editor = dialogEditor(target);
    if (!editor)
        return;
    // Has to run before the form is filled, because the values passed in below come from the
    // fields it sets.
    CollectFromSelection(*editor);
    platform::TfrmRVFont form(QApplication::activeWindow());
    if (TRvColorDialog *colors = RVA_Settings().ColorDialog)
        form.SetColorDialog(&colors->Dialog);
    platform::TRVFontDialogValues in;
    // Tells the form which of the values below hold for the whole selection; the others are just
    // those of the first text.
    in.ValidProperties = ValidProperties;
    in.FontName = Font.Name();
    in.Size = Font.Size();
    in.Charset = Font.Charset();
    in.Bold = Font.hasStyle(platform::fsBold);
    in.Italic = Font.hasStyle(platform::fsItalic);
    in.Underline = Font.hasStyle(platform::fsUnderline);
    in.Strikeout = Font.hasStyle(platform::fsStrikeOut);
    in.Overline = (StyleEx & platform::rvfsOverline) != 0;
    in.AllCaps = (StyleEx & platform::rvfsAllCaps) != 0;
    in.VShift = VShift;
    in.Color = Font.Color();
    in.CharScale = CharScale;
    in.CharSpacing = CharSpacing;
    form.SetValues(in);
    QString sample = editor->selectedText();
    // The sample is cut at the first line or paragraph break, including the Unicode separators
    // U+2028 and U+2029, so it stays on one line.
    const qsizetype lineBreak = sample.indexOf(QRegularExpression("[\\n\\r\\x{2029}\\x{2028}]"));
    if (lineBreak >= 0)
        sample.truncate(lineBreak);
    form.SetSampleText(platform::Cp1252::fromQString(sample));
    if (form.exec() != QDialog::Accepted)
        return;
    const platform::TRVFontDialogValues out = form.Values();
    // The form's mask replaces the collected one, because a property that was mixed may now have
    // been given a value. ApplyConversion then works from this new mask.
    ValidProperties = out.ValidProperties;
    if (ValidProperties & platform::rvfpFontName)
        Font.setName(out.FontName);
    if (ValidProperties & platform::rvfpSize)
        Font.setSize(out.Size);
    if (ValidProperties & platform::rvfpCharset)
        Font.setCharset(out.Charset);
    // The four style bits are taken over without checking validity. That does no harm, as
    // ApplyConversion tests the mask for each bit before using it.
    unsigned style = 0;
    style |= out.Bold ? platform::fsBold : 0U;
    style |= out.Italic ? platform::fsItalic : 0U;
    style |= out.Underline ? platform::fsUnderline : 0U;
    style |= out.Strikeout ? platform::fsStrikeOut : 0U;
    Font.setStyle(style);
    StyleEx
        = (out.Overline ? platform::rvfsOverline : 0U) | (out.AllCaps ? platform::rvfsAllCaps : 0U);
    if (ValidProperties & platform::rvfpVShift)
        VShift = out.VShift;
    if (ValidProperties & platform::rvfpColor)
        Font.setColor(out.Color);
    if (ValidProperties & platform::rvfpCharScale)
        CharScale = out.CharScale;
    if (ValidProperties & platform::rvfpCharSpacing)
        CharSpacing = out.CharSpacing;
    ApplyToEditor(*editor, 0);
}

// Changes only what ValidProperties marks, so with just the size bit set, bold and plain texts
// both get the new size and keep their weight.
void TrvActionFontEx::ApplyConversion(RichEditor &, TextStyle &f, int, int)
{
    using namespace platform;
    const unsigned valid = ValidProperties;
    if (valid & rvfpFontName)
        f.FontName = Font.Name();
    if (valid & rvfpSize)
        f.Size = Font.Size();
    if (valid & rvfpCharset)
        f.Charset = Font.Charset();
    // Sets or clears a single bit and preserves the rest, so turning bold on does not disturb
    // italic in the same style.
    const auto setBit
        = [](unsigned &set, unsigned bit, bool on) { set = on ? (set | bit) : (set & ~bit); };
    if (valid & rvfpBold)
        setBit(f.Style, rvfsBoldBit, Font.hasStyle(fsBold));
    if (valid & rvfpItalic)
        setBit(f.Style, rvfsItalicBit, Font.hasStyle(fsItalic));
    if (valid & rvfpUnderline)
        setBit(f.Style, rvfsUnderlineBit, Font.hasStyle(fsUnderline));
    if (valid & rvfpStrikeout)
        setBit(f.Style, rvfsStrikeOutBit, Font.hasStyle(fsStrikeOut));
    if (valid & rvfpOverline)
        setBit(f.StyleEx, rvfsOverline, (StyleEx & rvfsOverline) != 0);
    if (valid & rvfpAllCaps)
        setBit(f.StyleEx, rvfsAllCaps, (StyleEx & rvfsAllCaps) != 0);
    if (valid & rvfpVShift)
        f.VShift = VShift;
    if (valid & rvfpColor)
        f.Color = Font.Color();
    if (valid & rvfpCharScale)
        f.CharScale = CharScale;
    if (valid & rvfpCharSpacing)
        f.CharSpacing = CharSpacing;
}

// ---- colours ------------------------------------------------------------------------------

TrvActionFontCustomColor::TrvActionFontCustomColor(QObject *owner)
    : TrvActionCustomColor(owner)
{}

void TrvActionFontCustomColor::ApplyColor(RichEditor &editor, int userData)
{
    // The chosen colour must already be stored in the command, since ApplyConversion reads it
    // through Color().
    convertBy(*this, editor, userData);
}

TrvActionFontColor::TrvActionFontColor(QObject *owner)
    : TrvActionFontCustomColor(owner)
{
    MessageNumber = 184;
    setColor(platform::clWindowText);
    PickerDefaultColor = platform::clWindowText;
}

platform::TColor TrvActionFontColor::GetCurrentColor(RichEditor &editor)
{
    return editor.styles().TextStyles[static_cast<std::size_t>(editor.currentTextStyle())].Color;
}

void TrvActionFontColor::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    fontInfo.Color = Color();
}

TrvActionFontBackColor::TrvActionFontBackColor(QObject *owner)
    : TrvActionFontCustomColor(owner)
{
    MessageNumber = 186;
}

platform::TColor TrvActionFontBackColor::GetCurrentColor(RichEditor &editor)
{
    return editor.styles()
        .TextStyles[static_cast<std::size_t>(editor.currentTextStyle())]
        .BackColor;
}

void TrvActionFontBackColor::ApplyConversion(RichEditor &, TextStyle &fontInfo, int, int)
{
    // A link whose hover background equals its normal one keeps the two equal; a distinct hover
    // colour is left alone. The test must come before BackColor is assigned, or it would compare
    // against the new colour.
    if (fontInfo.Jump && fontInfo.HoverBackColor == fontInfo.BackColor)
        fontInfo.HoverBackColor = Color();
    fontInfo.BackColor = Color();
}

} // namespace office
