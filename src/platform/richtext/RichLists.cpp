/*
 * Numbers and paints the list markers of rich-text paragraphs and changes which list a paragraph
 * belongs to. A paragraph's ListMarker lives as a property of its block format; markers() walks
 * the document once, combines those properties with the style sheet's list styles into marker
 * texts, and paintMarkers() draws the texts to the left of each paragraph's first line. Counters
 * are not stored anywhere, so an edit needs no renumbering, but a kept result of markers() goes
 * stale with the next edit. The editing methods collect paragraphs with selectedBlocks() and pass
 * each one to setMarker() inside one EditStep; removeLists() first picks the new paragraph style
 * with leavingParaStyle().
 */
#include "platform/richtext/RichLists.h"

#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <map>

namespace platform {

namespace {

// Takes the largest value that still fits again and again. The subtractive pairs (900, 400, 90 and
// so on) have entries of their own, so 1994 runs through m, cm, xc and iv to "mcmxciv".
QString roman(int n, bool upper)
{
    // The order must stay descending: the loop never goes back to an earlier entry.
    static constexpr std::pair<int, const char *> digits[] = {{1000, "m"},
                                                              {900, "cm"},
                                                              {500, "d"},
                                                              {400, "cd"},
                                                              {100, "c"},
                                                              {90, "xc"},
                                                              {50, "l"},
                                                              {40, "xl"},
                                                              {10, "x"},
                                                              {9, "ix"},
                                                              {5, "v"},
                                                              {4, "iv"},
                                                              {1, "i"}};
    // Zero and negative numbers have no Roman form, and 4000 would need four m's, so these come
    // out as decimal digits.
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    QString out;
    for (const auto &[value, text] : digits)
        while (n >= value) {
            out += QLatin1String(text);
            n -= value;
        }
    return upper ? out.toUpper() : out;
}

// Counts a to z, then aa, ab and on, a base 26 without a zero digit, with letters built from the
// last to the first.
QString alpha(int n, bool upper)
{
    if (n <= 0)
        return QString::number(n);
    QString out;
    while (n > 0) {
        // Taking one off first maps 1..26 to 0..25. For 28: 27 % 26 = 1 gives "b", 27 / 26 = 1
        // leaves one more round, which gives "a", so the result is "ab". For 26 the single round
        // gives "z".
        --n;
        out.prepend(QChar(u'a' + n % 26));
        n /= 26;
    }
    return upper ? out.toUpper() : out;
}

// Kinds without letters or Roman digits fall to plain decimal. That includes a bullet level named
// by another level's format string.
QString counterText(ListKind kind, int n)
{
    switch (kind) {
    case ListKind::LowerAlpha:
        return alpha(n, false);
    case ListKind::UpperAlpha:
        return alpha(n, true);
    case ListKind::LowerRoman:
        return roman(n, false);
    case ListKind::UpperRoman:
        return roman(n, true);
    default:
        return QString::number(n);
    }
}

bool isSymbolFont(const std::string &name)
{
    return Cp1252::sameText(name, "Symbol") || Cp1252::sameText(name, "Wingdings");
}

// The marker text of a level: bullets as their character (the symbol fonts this system lacks
// as the Unicode bullet and small square), numbers by the format string's "%n:s" counters.
QString markerFor(const ListStyle &style, int level, const std::array<int, kMaxListLevels> &count)
{
    // The level must already be clamped to the style's levels, as markers() does; it is not
    // checked here.
    const ListLevel &l = style.Levels[static_cast<std::size_t>(level)];
    if (l.ListType == ListKind::Bullet || l.ListType == ListKind::Picture) {
        if (Cp1252::sameText(l.FontName, "Symbol"))
            return QString(QChar(0x2022));
        if (Cp1252::sameText(l.FontName, "Wingdings"))
            return QString(QChar(0x25AA));
        return Cp1252::toQString(l.FormatString);
    }
    const std::string &format = l.FormatString;
    // Without a format string the level shows its own counter and a full stop, such as "3.".
    if (format.empty())
        return counterText(l.ListType, count[static_cast<std::size_t>(level)]) + u'.';
    // With counters 2 and 3 on decimal levels 0 and 1, "%0:s.%1:s" becomes "2.3". A percent sign
    // that starts neither "%%" nor a complete counter is copied as it stands.
    QString out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += u'%';
            ++i;
            continue;
        }
        if (format[i] == '%' && i + 3 < format.size() && format[i + 1] >= '0'
            && format[i + 1] <= '8' && format[i + 2] == ':' && format[i + 3] == 's') {
            const int d = format[i + 1] - '0';
            // A counter may name a level the style does not have; it is then written as a decimal
            // number.
            const ListKind kind = d < static_cast<int>(style.Levels.size())
                                      ? style.Levels[static_cast<std::size_t>(d)].ListType
                                      : ListKind::Decimal;
            out += counterText(kind, count[static_cast<std::size_t>(d)]);
            // Skips the digit, the colon and the "s"; the loop's own step passes the percent sign.
            i += 3;
            continue;
        }
        // Cp1252 has one byte per character, so converting byte by byte cannot split a character.
        out += Cp1252::toQString(std::string_view(&format[i], 1));
    }
    return out;
}

// The table cell holding a paragraph (an invalid cell outside tables).
QTextTableCell cellOf(const QTextBlock &block)
{
    QTextTable *table = QTextCursor(block).currentTable();
    return table ? table->cellAt(block.position()) : QTextTableCell();
}

// The engine's comparison reads what an invalid cell leaves unset.
bool sameCell(const QTextTableCell &a, const QTextTableCell &b)
{
    // Two invalid cells count as the same place, which lets paragraphs outside all tables match
    // each other.
    return a.isValid() ? a == b : !b.isValid();
}

// The property alone is not enough: a marker with a negative ListNo also means no list.
bool inList(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    return f.hasProperty(richprops::List)
           && f.property(richprops::List).value<ListMarker>().ListNo >= 0;
}

// The ordinary paragraph (in no list) of the same text whose indents a paragraph leaving its
// list takes: the nearest one before the list, else the nearest one after it. Paragraphs of
// tables inside that text are passed over.
QTextBlock ordinaryParagraphNear(const QTextBlock &block)
{
    const QTextTableCell cell = cellOf(block);
    const auto ordinary
        = [&cell](const QTextBlock &b) { return !inList(b) && sameCell(cellOf(b), cell); };
    // The search stays within the paragraph's own cell, or runs over the whole document outside
    // tables. Paragraphs of tables met on the way have another cell and fail the test.
    const int first = cell.isValid() ? cell.firstPosition() : 0;
    for (QTextBlock b = block.previous(); b.isValid() && b.position() >= first; b = b.previous())
        if (ordinary(b))
            return b;
    const int last = cell.isValid() ? cell.lastPosition() : block.document()->characterCount();
    for (QTextBlock b = block.next(); b.isValid() && b.position() <= last; b = b.next())
        if (ordinary(b))
            return b;
    // An invalid block tells leavingParaStyle() that there is no model to copy.
    return {};
}

} // namespace

// Only a reference is kept, so the editor must outlive this object.
RichLists::RichLists(RichEditor &editor)
    : m_editor(editor)
{}

ListMarker RichLists::marker(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    if (!f.hasProperty(richprops::List))
        return {};
    return f.property(richprops::List).value<ListMarker>();
}

// Makes one pass in document order and keeps a set of counters for each list style. Bullet
// paragraphs advance their level's counter too, although their text does not show it. Paragraphs
// whose list number has no style, or whose style has no levels, get no entry.
std::vector<std::pair<QTextBlock, QString>> RichLists::markers(const RichDocument &document)
{
    std::vector<std::pair<QTextBlock, QString>> out;
    const StyleSheet &styles = document.styles();
    if (styles.ListStyles.empty())
        return out; // no paragraph can be in a list
    struct Counters
    {
        std::array<int, kMaxListLevels> count{};
        std::array<bool, kMaxListLevels> started{};
    };
    // A list style counts through the whole document: other paragraphs between its
    // paragraphs do not start it again.
    std::map<int, Counters> lists;
    for (QTextBlock b = document.textDocument().begin(); b.isValid(); b = b.next()) {
        const ListMarker m = marker(b);
        if (m.ListNo < 0 || m.ListNo >= static_cast<int>(styles.ListStyles.size()))
            continue;
        const ListStyle &style = styles.ListStyles[static_cast<std::size_t>(m.ListNo)];
        if (style.Levels.empty())
            continue;
        // A level deeper than the style has is shown as its deepest one: level 7 in a style of
        // three levels counts as level 2.
        const int level = std::clamp(m.Level, 0, static_cast<int>(style.Levels.size()) - 1);
        const auto l = static_cast<std::size_t>(level);
        // The first paragraph of a list style creates its counters here, all zero and not started.
        Counters &c = lists[m.ListNo];
        // An explicit start wins over everything else, even in the middle of a list: with
        // StartFrom 5 this paragraph shows 5 and the next one at the level 6. Otherwise the
        // level's first paragraph takes the style's start value and later ones add one.
        if (m.UseStartFrom)
            c.count[l] = m.StartFrom;
        else if (!c.started[l])
            c.count[l] = style.Levels[l].StartFrom;
        else
            ++c.count[l];
        c.started[l] = true;
        // A paragraph restarts the deeper levels that carry rvloLevelReset: after 1, 1.1, 1.2 and
        // 2 the next sub-item is 2.1. Deeper levels without the option go on counting to 2.3.
        for (std::size_t d = l + 1; d < style.Levels.size(); ++d)
            if (style.Levels[d].Options & rvloLevelReset)
                c.started[d] = false;
        // Counters of levels above that never started show their start value.
        std::array<int, kMaxListLevels> shown = c.count;
        // Only the copy is filled in. The real counter stays not started, so the level's first own
        // paragraph still shows the start value and not the one after it.
        for (std::size_t d = 0; d < style.Levels.size(); ++d)
            if (!c.started[d])
                shown[d] = style.Levels[d].StartFrom;
        out.emplace_back(b, markerFor(style, level, shown));
    }
    return out;
}

// Walks the whole document for the markers on each call; for repeated painting of an unchanged
// document, compute them once and use the overload below.
void RichLists::paintMarkers(QPainter &painter, const RichDocument &document, const QRectF &area)
{
    paintMarkers(painter, document, markers(document), area);
}

void RichLists::paintMarkers(QPainter &painter,
                             const RichDocument &document,
                             const std::vector<std::pair<QTextBlock, QString>> &markers,
                             const QRectF &area)
{
    const QTextDocument &doc = document.textDocument();
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const StyleSheet &styles = document.styles();
    for (const auto &[block, text] : markers) {
        const QTextLayout *lay = block.layout();
        // A block without laid-out lines has no first line to align the marker with.
        if (!lay || lay->lineCount() == 0 || text.isEmpty())
            continue;
        const QRectF bounds = layout->blockBoundingRect(block);
        const QTextLine line = lay->lineAt(0);
        // On pages the engine moves a line that would cross a page down without moving its
        // block's rectangle: the line says where the marker goes.
        if (!QRectF(
                 bounds.left() + line.x(), bounds.top() + line.y(), bounds.width(), line.height())
                 .intersects(area))
            continue;
        // The list number is used as an index without a check. The pairs must therefore come from
        // markers() on this same document with its styles unchanged, since markers() leaves out
        // paragraphs without a usable style.
        const ListMarker m = marker(block);
        // The same clamp as in markers(), so the font and colour come from the level that gave the
        // text.
        const ListLevel &level
            = styles.ListStyles[static_cast<std::size_t>(m.ListNo)].Levels[static_cast<std::size_t>(
                std::clamp(m.Level,
                           0,
                           static_cast<int>(
                               styles.ListStyles[static_cast<std::size_t>(m.ListNo)].Levels.size())
                               - 1))];
        // Starts from the paragraph's own font. For the symbol fonts the family stays, because
        // markerFor() has put Unicode characters in place of their glyphs; a level without a font
        // size keeps the paragraph's size.
        QFont font = block.charFormat().font();
        if (!isSymbolFont(level.FontName))
            font.setFamily(Cp1252::toQString(level.FontName));
        if (level.FontSize > 0)
            font.setPointSize(level.FontSize);
        // A painter scaled from layout pixels to a finer device (a printer) takes the size in
        // layout pixels, as the text engine's glyphs do; points would be the device's.
        const QPaintDevice *device = painter.device();
        const qreal layoutDpi = QFontMetricsF(font).fontDpi();
        // A 12-point font at 96 layout dots per inch becomes 12 * 96 / 72 = 16 pixels. A font
        // already set in pixels reports a point size of -1 and is left alone.
        if (device != nullptr && device->logicalDpiY() != qRound(layoutDpi)
            && font.pointSizeF() > 0)
            font.setPixelSize(qMax(1, qRound(font.pointSizeF() * layoutDpi / 72)));
        const QFontMetricsF metrics(font, device);
        // The bounding rectangle's corner is where the block's line positions count from.
        const QPointF origin = bounds.topLeft();
        // The first line's own offset counts, so the marker follows the paragraph's first-line
        // indent and shares the baseline of its text.
        const qreal textX = origin.x() + line.x();
        const qreal baseline = origin.y() + line.y() + line.ascent();
        const qreal width = metrics.horizontalAdvance(text);
        painter.save();
        painter.setFont(font);
        painter.setPen(toQColor(level.FontColor));
        // Right-aligns the marker, one space before the text: with text at x 40, a marker 14 wide
        // and a space of 4 it starts at 22. Longer numbers thus grow to the left and never into
        // the text.
        painter.drawText(QPointF(textX - width - metrics.horizontalAdvance(u' '), baseline), text);
        painter.restore();
    }
}

// The result has one entry per list style; a paragraph naming a style that does not exist marks
// nothing.
std::vector<bool> RichLists::usedListStyles(const RichDocument &document)
{
    std::vector<bool> used(document.styles().ListStyles.size(), false);
    for (QTextBlock b = document.textDocument().begin(); b.isValid(); b = b.next()) {
        const ListMarker m = marker(b);
        if (m.ListNo >= 0 && m.ListNo < static_cast<int>(used.size()))
            used[static_cast<std::size_t>(m.ListNo)] = true;
    }
    return used;
}

// Turns the selection into position ranges, one per cell for a cell selection and a single one
// otherwise, then lists the blocks each range touches.
std::vector<QTextBlock> RichLists::selectedBlocks(bool recursive) const
{
    std::vector<QTextBlock> blocks;
    const QTextCursor cursor = m_editor.textCursor();
    // Null when the cursor stands outside tables.
    const QTextTable *own = cursor.currentTable();
    std::vector<std::pair<int, int>> ranges;
    if (cursor.hasComplexSelection() && own) {
        int top = 0;
        int rows = 0;
        int left = 0;
        int columns = 0;
        cursor.selectedTableCells(&top, &rows, &left, &columns);
        for (int r = top; r < top + rows; ++r)
            for (int c = left; c < left + columns; ++c) {
                const QTextTableCell cell = own->cellAt(r, c);
                // cellAt() returns a merged cell for every grid position it covers; taking it only
                // at its own row and column lists its paragraphs once.
                if (cell.row() == r && cell.column() == c)
                    ranges.emplace_back(cell.firstPosition(), cell.lastPosition());
            }
    } else {
        // Without a selection both ends are the caret, which gives the caret's paragraph.
        ranges.emplace_back(cursor.selectionStart(), cursor.selectionEnd());
    }
    const QTextDocument &doc = m_editor.richDocument().textDocument();
    // The end is inclusive: a paragraph that begins exactly where the selection ends is taken too.
    for (const auto &[from, to] : ranges)
        for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
            // With the cursor outside tables own is null, so paragraphs inside tables are skipped.
            // A cell selection has named its cells already and is not filtered.
            if (!recursive && !cursor.hasComplexSelection() && QTextCursor(b).currentTable() != own)
                continue;
            blocks.push_back(b);
        }
    return blocks;
}

// Rebuilds the block format from the paragraph style instead of patching it. Only the style
// number, the page break and the marker passed here go into the new format.
void RichLists::setMarker(const QTextBlock &block, const ListMarker &marker, int paraNo)
{
    RichDocument &doc = m_editor.richDocument();
    // Read before the block leaves its QTextList, because the removal changes the block's format.
    const QTextBlockFormat old = block.blockFormat();
    if (QTextList *list = block.textList())
        list->remove(block);
    QTextCursor c(block);
    c.setBlockFormat(doc.paraFormat(paraNo >= 0 ? paraNo : old.intProperty(richprops::ParaNo),
                                    old.boolProperty(richprops::PageBreak),
                                    marker));
    // Comes last, since setBlockFormat() replaces the whole format and would undo list membership
    // set earlier.
    if (marker.ListNo >= 0)
        doc.applyList(block, marker);
}

// Combines the paragraph's own style with the three indents of the nearest ordinary paragraph.
// Without such a paragraph, or with equal indents, the own style number is returned and no style
// is looked up or added.
int RichLists::leavingParaStyle(const QTextBlock &block)
{
    StyleSheet &styles = m_editor.styles();
    const int own = styles.validParaStyle(block.blockFormat().intProperty(richprops::ParaNo));
    const QTextBlock ordinary = ordinaryParagraphNear(block);
    if (!ordinary.isValid())
        return own;
    const ParaStyle &model = styles.ParaStyles[static_cast<std::size_t>(
        styles.validParaStyle(ordinary.blockFormat().intProperty(richprops::ParaNo)))];
    // A copy, because other paragraphs may share the style and changing it in place would change
    // their indents too.
    ParaStyle style = styles.ParaStyles[static_cast<std::size_t>(own)];
    if (style.LeftIndent == model.LeftIndent && style.RightIndent == model.RightIndent
        && style.FirstIndent == model.FirstIndent)
        return own;
    style.LeftIndent = model.LeftIndent;
    style.RightIndent = model.RightIndent;
    style.FirstIndent = model.FirstIndent;
    return styles.findOrAddParaStyle(style, own);
}

bool RichLists::applyListStyle(
    int listNo, int level, int startFrom, bool useStartFrom, bool recursive)
{
    const StyleSheet &styles = m_editor.richDocument().styles();
    // Everything is checked before the EditStep opens, so a refused call leaves the document
    // untouched.
    if (m_editor.isReadOnly() || listNo < 0 || listNo >= static_cast<int>(styles.ListStyles.size())
        || styles.ListStyles[static_cast<std::size_t>(listNo)].Levels.empty())
        return false;
    const int levels
        = static_cast<int>(styles.ListStyles[static_cast<std::size_t>(listNo)].Levels.size());
    // The blocks are gathered before the first change, so the edits cannot alter what counts as
    // selected.
    const std::vector<QTextBlock> blocks = selectedBlocks(recursive);
    if (blocks.empty())
        return false;
    const RichEditor::EditStep step(m_editor);
    bool first = true;
    for (const QTextBlock &b : blocks) {
        const ListMarker old = marker(b);
        ListMarker m;
        m.ListNo = listNo;
        // A paragraph that keeps its level is still limited to the new style: old level 4 in a
        // style of three levels becomes 2.
        m.Level = std::clamp(level >= 0 ? level : std::max(0, old.Level), 0, levels - 1);
        m.StartFrom = startFrom;
        // Only the first paragraph forces the number. With the flag on all of them, each would
        // show startFrom instead of counting on from it.
        m.UseStartFrom = first && useStartFrom;
        setMarker(b, m);
        first = false;
    }
    m_editor.viewport()->update();
    return true;
}

bool RichLists::removeLists(bool recursive)
{
    if (m_editor.isReadOnly())
        return false;
    bool changed = false;
    const RichEditor::EditStep step(m_editor);
    // In document order, so a paragraph after one that left the list takes that one's indents.
    for (const QTextBlock &b : selectedBlocks(recursive))
        if (marker(b).ListNo >= 0) {
            // The style is worked out while the paragraph is still in its list; setMarker() runs
            // after that and makes it an ordinary paragraph that the next one can take as its
            // model.
            setMarker(b, ListMarker{}, leavingParaStyle(b));
            changed = true;
        }
    m_editor.viewport()->update();
    // False when no selected paragraph was in a list.
    return changed;
}

// Works on paragraphs in tables inside the selection too. Each paragraph moves by itself, so those
// already at the end of the range stay while others still move.
bool RichLists::changeListLevels(int delta)
{
    if (m_editor.isReadOnly() || delta == 0)
        return false;
    const StyleSheet &styles = m_editor.richDocument().styles();
    bool changed = false;
    const RichEditor::EditStep step(m_editor);
    for (const QTextBlock &b : selectedBlocks(true)) {
        ListMarker m = marker(b);
        if (m.ListNo < 0 || m.ListNo >= static_cast<int>(styles.ListStyles.size()))
            continue;
        const int levels
            = static_cast<int>(styles.ListStyles[static_cast<std::size_t>(m.ListNo)].Levels.size());
        // The inner max keeps the clamp's upper bound from falling below zero for a style without
        // levels. Level 0 with delta -1 stays 0 and is skipped below, so it does not count as a
        // change.
        const int level = std::clamp(m.Level + delta, 0, std::max(0, levels - 1));
        if (level == m.Level)
            continue;
        m.Level = level;
        // A forced start number belonged to the old level; on the new one the paragraph follows
        // that level's count.
        m.UseStartFrom = false;
        setMarker(b, m);
        changed = true;
    }
    m_editor.viewport()->update();
    return changed;
}

} // namespace platform
