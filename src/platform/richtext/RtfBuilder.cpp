/*
 * Builds text, lists, pictures and tables in a QTextDocument through one moving cursor, from the
 * events of an RTF read. A paragraph's format is known at its end, so its text goes in first and
 * endBlock() formats the block afterwards; the next block stays pending until something needs it.
 * Content first settles a pending section break, then enters or leaves a table, then makes the
 * pending block. A row is laid out from the current row definition when its first content arrives,
 * and its cells are merged when it ends. finish() has to be the last call, as it closes what is
 * still open.
 */
#include "platform/richtext/RtfBuilder.h"

#include "platform/richtext/RtfReader.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace platform::rtf {

namespace {

// Qt lays documents out in pixels of 1/96 inch; RTF measures in twips, 1/1440 inch.
qreal twipsToPixels(int twips)
{
    // 720 twips, half an inch, become 48 pixels.
    return twips / 15.0;
}

qint64 listKey(int list, int level)
{
    // The level takes the low 8 bits and must stay within 0 to 255, or keys of different lists
    // would collide: list 3, level 2 gives 3 * 256 + 2 = 770.
    return (qint64(list) << 8) | level;
}

constexpr int maxColumns = 64;

} // namespace

// Text inserted into an existing document starts in a paragraph that is not the builder's own.
// `m_ownBlock` records that, so finish() does not reformat the target's paragraph when the input
// never ended one.
RtfBuilder::RtfBuilder(const QTextCursor &cursor, bool wholeDocument, int maxTableCells)
    : m_cursor(cursor)
    , m_wholeDocument(wholeDocument)
    , m_ownBlock(wholeDocument)
    , m_blockHasContent(m_cursor.positionInBlock() > 0)
    , m_cellsLeft(maxTableCells)
{}

void RtfBuilder::setFonts(const QHash<int, QString> *fonts, int defaultFont)
{
    // Just the pointer is kept, so the table must outlive its use here. Cached formats were
    // resolved with the old table and have to go.
    m_fonts = fonts;
    m_defaultFont = defaultFont;
    forgetFormats();
}

void RtfBuilder::setColors(const std::vector<QColor> *colors)
{
    m_colors = colors;
    forgetFormats();
}

void RtfBuilder::setListStyle(int key, int level, QTextListFormat::Style style)
{
    m_listStyles.insert(listKey(key, level), style);
}

bool RtfBuilder::knowsList(int key, int level) const
{
    // Key 0 means no list. A list whose style was not set beforehand counts as unknown, and its
    // paragraphs stay plain with their marker text kept.
    return key != 0 && m_listStyles.contains(listKey(key, level));
}

// Neighbouring runs often repeat a few states, so finished formats are kept and found by comparing
// the state.
QTextCharFormat RtfBuilder::charFormat(const CharState &chr)
{
    for (const auto &[state, format] : m_recentFormats)
        if (state == chr)
            return format;
    // Holds at most 16 formats; the one added first is dropped, however recently it was used.
    if (m_recentFormats.size() >= 16)
        m_recentFormats.erase(m_recentFormats.begin());
    m_recentFormats.emplace_back(chr, makeCharFormat(chr));
    return m_recentFormats.back().second;
}

QTextCharFormat RtfBuilder::makeCharFormat(const CharState &chr) const
{
    QTextCharFormat f;
    f.setFontWeight(chr.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chr.italic);
    f.setFontUnderline(chr.underline);
    f.setFontStrikeOut(chr.strike);
    // A negative font number means that none was chosen. If the table lacks the font or has an
    // empty name for it, no family is set.
    const int font = chr.font >= 0 ? chr.font : m_defaultFont;
    if (m_fonts) {
        const auto it = m_fonts->constFind(font);
        if (it != m_fonts->constEnd() && !it->isEmpty())
            f.setFontFamilies(QStringList{*it});
    }
    // 24 half-points are 12 points.
    f.setFontPointSize(chr.halfPoints / 2.0);
    // Index 0 and numbers outside the table give an invalid color, and the callers then leave the
    // property unset.
    const auto color = [this](int index) {
        return m_colors && index > 0 && index < int(m_colors->size()) ? (*m_colors)[index]
                                                                      : QColor();
    };
    if (const QColor c = color(chr.foreground); c.isValid())
        f.setForeground(c);
    if (const QColor c = color(chr.background); c.isValid())
        f.setBackground(c);
    if (chr.vertical == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (chr.vertical == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!chr.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(chr.href);
    }
    if (chr.pageField != 0)
        f.setProperty(kRtfPageField, chr.pageField);
    return f;
}

QTextBlockFormat RtfBuilder::blockFormat(const ParState &par) const
{
    QTextBlockFormat f;
    f.setAlignment(par.alignment);
    f.setLeftMargin(twipsToPixels(par.left));
    f.setRightMargin(twipsToPixels(par.right));
    f.setTextIndent(twipsToPixels(par.first));
    f.setTopMargin(twipsToPixels(par.before));
    f.setBottomMargin(twipsToPixels(par.after));
    return f;
}

void RtfBuilder::ensureBlock()
{
    if (!m_blockPending)
        return;
    m_blockPending = false;
    // The empty block format keeps the new paragraph from inheriting the last one's margins or
    // page break; the character format is carried over.
    m_cursor.insertBlock(QTextBlockFormat(), m_cursor.charFormat());
    m_ownBlock = true;
    m_blockHasContent = false;
}

// The order of the three calls matters: a section break may end the table, entering a table moves
// the cursor, and a pending block must exist before text goes in.
void RtfBuilder::text(const QString &text, const CharState &chr, const ParState &par)
{
    applyPendingSection(par);
    enterTableIfNeeded(par);
    ensureBlock();
    // The marker's position can be taken only now, because the calls above may have moved the
    // cursor into another block or cell.
    if (m_listTextStart == -2)
        m_listTextStart = m_cursor.position();
    m_cursor.insertText(text, charFormat(chr));
    m_blockHasContent = true;
    // Kept for closing this paragraph later, when a table or the end of the input does so instead
    // of a paragraph mark.
    m_lastPar = par;
}

void RtfBuilder::lineBreak(const CharState &chr, const ParState &par)
{
    text(QString(QChar::LineSeparator), chr, par);
}

void RtfBuilder::picture(const QImage &image,
                         QByteArrayView data,
                         QSizeF size,
                         const CharState &chr,
                         const ParState &par)
{
    applyPendingSection(par);
    enterTableIfNeeded(par);
    ensureBlock();
    QTextDocument *document = m_cursor.document();
    // Named by content, so a picture read twice is stored once; a fixed seed keeps the name
    // the same in every run of the program.
    const QString name = QStringLiteral("rtfpicture:%1-%2")
                             .arg(qHashBits(data.data(), std::size_t(data.size()), 0), 0, 16)
                             .arg(data.size());
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    // Merged, not assigned, so that the format keeps the image type it was constructed with while
    // taking font and color from the text.
    f.merge(charFormat(chr));
    f.setName(name);
    // The bytes are copied, as `data` is just a view of the caller's memory.
    f.setProperty(kRtfPictureBytes, data.toByteArray());
    f.setWidth(size.width());
    f.setHeight(size.height());
    m_cursor.insertImage(f);
    m_blockHasContent = true;
}

void RtfBuilder::paragraph(const ParState &par)
{
    applyPendingSection(par);
    enterTableIfNeeded(par);
    // Makes the pending block even when no text came, so two paragraph marks in a row give an
    // empty paragraph.
    ensureBlock();
    endBlock(par, true);
}

void RtfBuilder::pageBreak(const ParState &par)
{
    // This break also serves a section that is waiting; otherwise the next content would begin yet
    // another page.
    m_sectionPending = false;
    enterTableIfNeeded(par);
    // A paragraph with content is closed first; an empty one takes the break itself, so no empty
    // paragraph is left before it.
    if (m_blockHasContent && !m_blockPending)
        endBlock(par, true);
    ensureBlock();
    QTextBlockFormat f = m_cursor.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(f);
    // endBlock() replaces the whole block format and would lose the policy set above, so it is
    // remembered here.
    m_pageBreakBlock = true;
}

// The break waits for the next content. That leaves time for setSectionBreak(), and a section that
// ends with the input adds no empty page.
void RtfBuilder::sectionEnds()
{
    m_sectionPending = true;
    // A section begins a new page unless it says otherwise.
    m_sectionNewPage = true;
}

// Has to come after sectionEnds(), which sets the value back to a new page.
void RtfBuilder::setSectionBreak(bool newPage)
{
    m_sectionNewPage = newPage;
}

void RtfBuilder::applyPendingSection(const ParState &par)
{
    if (!m_sectionPending)
        return;
    // Cleared even when no break follows: inside a table the break is dropped, not postponed until
    // after it.
    m_sectionPending = false;
    if (m_sectionNewPage && !par.inTable)
        pageBreak(par);
}

// Formats the block at the cursor and resets the state of one paragraph. `startNext` asks for
// another block later; the last paragraph of a cell passes false, so the cell does not end with an
// empty one.
void RtfBuilder::endBlock(const ParState &par, bool startNext)
{
    QTextBlockFormat f = blockFormat(par);
    if (m_pageBreakBlock || (par.pageBreakBefore && !par.inTable))
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(f);
    if (knowsList(par.list, par.level)) {
        // The list draws its own marker, so the one written out in the text is removed, or the
        // paragraph would show both.
        if (m_listTextStart >= 0 && m_listTextEnd > m_listTextStart) {
            QTextCursor listText(m_cursor);
            listText.setPosition(m_listTextStart);
            listText.setPosition(m_listTextEnd, QTextCursor::KeepAnchor);
            listText.removeSelectedText();
        }
        const qint64 key = listKey(par.list, par.level);
        // The first paragraph with a key creates the list and later ones join it, even with other
        // text in between, so the numbering goes on.
        if (QTextList *list = m_lists.value(key)) {
            list->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(m_listStyles.value(key));
            lf.setIndent(par.level + 1);
            m_lists.insert(key, m_cursor.createList(lf));
        }
    }
    m_listTextStart = m_listTextEnd = -1;
    m_pageBreakBlock = false;
    m_blockPending = startNext;
}

void RtfBuilder::listTextBegins()
{
    // -2 means begun but without a position yet, -1 means no marker. If no text comes before
    // listTextEnds(), the end stays -1 and endBlock() removes nothing.
    m_listTextStart = -2;
    m_listTextEnd = -1;
}

void RtfBuilder::listTextEnds()
{
    if (m_listTextStart >= 0)
        m_listTextEnd = m_cursor.position();
}

void RtfBuilder::setRowDefinition(const std::vector<CellDef> &cells)
{
    // Takes effect when the next row is laid out; a row already open keeps its cells.
    m_rowDef = cells;
}

// Brings the cursor to where `par` belongs: out of the table when the paragraph is not in one or
// the budget is used up, into a new table, or into a new row once the last has ended. Within an
// open row it changes nothing.
void RtfBuilder::enterTableIfNeeded(const ParState &par)
{
    // A missing definition still gives one column, and more than 64 cells are cut to 64.
    const int wanted = std::clamp(int(m_rowDef.size()), 1, maxColumns);
    // A new table or row needs room in the read's cell budget; an open row has it.
    const int needed = m_table ? m_table->columns() : wanted;
    const bool room = (m_table && !m_rowDone) || m_cellsLeft >= needed;
    if (!par.inTable || !room) {
        if (m_table)
            leaveTable();
        return;
    }
    if (!m_table) {
        // The text before the table is closed with its own paragraph state, since `par` already
        // describes the first cell.
        if (m_blockHasContent && !m_blockPending)
            endBlock(m_lastPar, true);
        // At the end of the ended paragraph the table takes the place of the next one.
        m_blockPending = false;
        m_edges.clear();
        int left = 0;
        for (int c = 0; c < wanted && c < int(m_rowDef.size()); ++c) {
            // Forces the edges to rise, so no column has zero or negative width: right edges 100
            // and 50 become 100 and 101.
            left = std::max(m_rowDef[c].right, left + 1);
            m_edges.push_back(left);
        }
        const int columns = wanted;
        m_cellsLeft -= columns;
        // moveToCell() sets the flag for the cells; leaveTable() puts this value back for the
        // paragraph after the table.
        m_ownBlockBeforeTable = m_ownBlock;
        // RTF draws only the borders its cells ask for, one line between two cells.
        QTextTableFormat f;
        f.setBorder(0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        f.setCellSpacing(0);
        f.setBorderCollapse(true);
        f.setProperty(kRtfTable, true);
        m_table = m_cursor.insertTable(1, columns, f);
        m_tableRows = 1;
        m_edgesChanged = !m_edges.empty();
        m_row = 0;
        m_rowDone = false;
        // Holds for each column the row where a vertical merge began, or -1 for none.
        m_vmergeStart.assign(columns, -1);
        layOutRow();
    } else if (m_rowDone) {
        // Without other limits the table grows from 1 row to 2, 4 and 8, so the passes over it
        // stay few compared with its rows.
        if (m_row + 1 >= m_tableRows) {
            // The engine re-indexes all of a table's cells after its rows change: rows made
            // one at a time would cost a pass over the table each. They are made in batches
            // as large as the rows so far, within the cell budget and the rows the input can
            // still end; the unused ones go when the table ends (the engine's removal of a row
            // also costs a pass over the table).
            int batch = std::clamp(m_tableRows, 1, std::max(1, m_cellsLeft / needed));
            if (m_rowsAhead)
                batch = std::clamp(m_rowsAhead(), 1, batch);
            m_table->appendRows(batch);
            m_tableRows += batch;
        }
        // The budget is charged as a row is entered, not when its batch is made, so spare rows
        // cost nothing.
        m_cellsLeft -= needed;
        ++m_row;
        m_rowDone = false;
        layOutRow();
    }
}

// Returns the column whose right edge is `right`, adding one if needed. With edges 1000 and 3000,
// 1005 finds column 0; 2000 splits column 1, leaving edges 1000, 2000, 3000, and returns 1.
// `m_edges` must not be empty, which layOutRow() sees to.
int RtfBuilder::placeEdge(int right)
{
    // Edges this close are one edge: writers round the same width differently.
    constexpr int tolerance = 10;
    const auto at = std::lower_bound(m_edges.begin(), m_edges.end(), right - tolerance);
    const int k = int(at - m_edges.begin());
    if (at != m_edges.end() && *at <= right + tolerance)
        return k;
    const int rows = m_row + 1;
    // Widening the rows before costs the engine a pass over the table for each of them; the
    // read's share of such work is bounded, beyond it the edge joins the nearest column.
    const qint64 work = qint64(m_row) * rows * qint64(m_table->columns());
    if (int(m_edges.size()) >= maxColumns || m_cellsLeft < rows || work > m_splitWorkLeft)
        return std::min(k, int(m_edges.size()) - 1);
    // One cell for each row read so far, the current one included; spare rows of a batch are not
    // counted.
    m_cellsLeft -= rows;
    m_splitWorkLeft -= work;
    m_edgesChanged = true;
    if (k == int(m_edges.size())) {
        // Wider than the rows before: they get an empty cell there.
        m_table->appendColumns(1);
        m_edges.push_back(right);
        m_vmergeStart.push_back(-1);
        return k;
    }
    // Column k is split at the new edge: the cells of the rows read so far that end with it
    // are widened over its right part, cells reaching across it the engine widens itself.
    m_table->insertColumns(k + 1, 1);
    m_edges.insert(m_edges.begin() + k, right);
    // The new right part has no vertical merge of its own, and the entries after it move along
    // with their columns.
    m_vmergeStart.insert(m_vmergeStart.begin() + k + 1, -1);
    for (int r = 0; r < m_row; ++r) {
        const QTextTableCell cell = m_table->cellAt(r, k);
        // Skips a cell that began in a row above, as it was widened there over its full height,
        // and a cell that does not end in column k.
        if (cell.row() != r || cell.column() + cell.columnSpan() - 1 != k)
            continue;
        m_table->mergeCells(r, cell.column(), cell.rowSpan(), cell.columnSpan() + 1);
    }
    return k;
}

// Gives each cell of the definition its first column and span. With edges 1000, 2000, 3000 and a
// row ending its cells at 2000 and 3000, the cells become (0, 2) and (2, 1). The spans are just
// recorded here; row() merges them.
void RtfBuilder::layOutRow()
{
    m_rowCells.clear();
    m_cellIndex = 0;
    if (m_rowDef.empty() || m_edges.empty()) {
        // No cell edges to go by: one cell a column, as many columns as the budget allows.
        const int wanted = std::clamp(int(m_rowDef.size()), 1, maxColumns);
        // New columns are paid for in the rows before as well: going from 1 to 3 columns in the
        // second row costs 2 * 2 = 4 cells.
        const int extra = (wanted - m_table->columns()) * (m_row + 1);
        if (wanted > m_table->columns() && extra <= m_cellsLeft) {
            m_cellsLeft -= extra;
            m_table->appendColumns(wanted - m_table->columns());
            m_vmergeStart.resize(std::size_t(wanted), -1);
        }
        // If the columns were refused, the surplus cells share the last one.
        for (int c = 0; c < wanted; ++c)
            m_rowCells.emplace_back(std::min(c, m_table->columns() - 1), 1);
    } else {
        int left = 0;
        int next = 0;
        for (std::size_t c = 0; c < m_rowDef.size() && c < std::size_t(maxColumns); ++c) {
            left = std::max(m_rowDef[c].right, left + 1);
            const int last = placeEdge(left);
            if (next >= m_table->columns() || last < next) {
                // No column left for it: its text joins the cell before.
                m_rowCells.emplace_back(m_rowCells.empty() ? 0 : m_rowCells.back().first, 0);
                continue;
            }
            m_rowCells.emplace_back(next, last - next + 1);
            applyCellLook(next, m_rowDef[c]);
            next = last + 1;
        }
    }
    // `m_rowCells` has at least one entry here, since both branches add one for the first cell.
    moveToCell(m_row, m_rowCells.front().first);
}

void RtfBuilder::applyCellLook(int column, const CellDef &def)
{
    // A negative width means the side was not asked for; width 0 counts as asked for.
    const bool bordered
        = std::any_of(def.border.begin(), def.border.end(), [](int w) { return w >= 0; });
    if (!bordered && def.shading <= 0)
        return;
    const auto color = [this](int index) {
        return m_colors && index > 0 && index < int(m_colors->size()) ? (*m_colors)[index]
                                                                      : QColor();
    };
    QTextTableCell cell = m_table->cellAt(m_row, column);
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    struct Side
    {
        QTextFormat::Property width, style, brush;
    };
    // Entry i goes with `def.border[i]` and `def.borderColor[i]`, so the order left, top, right,
    // bottom must match there.
    static constexpr Side sides[] = {
        {QTextFormat::TableCellLeftBorder,
         QTextFormat::TableCellLeftBorderStyle,
         QTextFormat::TableCellLeftBorderBrush},
        {QTextFormat::TableCellTopBorder,
         QTextFormat::TableCellTopBorderStyle,
         QTextFormat::TableCellTopBorderBrush},
        {QTextFormat::TableCellRightBorder,
         QTextFormat::TableCellRightBorderStyle,
         QTextFormat::TableCellRightBorderBrush},
        {QTextFormat::TableCellBottomBorder,
         QTextFormat::TableCellBottomBorderStyle,
         QTextFormat::TableCellBottomBorderBrush},
    };
    for (std::size_t i = 0; i < 4 && bordered; ++i) {
        const int twips = def.border[i];
        // Once one side has a border, the others are set to none explicitly.
        f.setProperty(sides[i].width, twips >= 0 ? twipsToPixels(twips) : 0.0);
        f.setProperty(sides[i].style,
                      int(twips >= 0 ? QTextFrameFormat::BorderStyle_Solid
                                     : QTextFrameFormat::BorderStyle_None));
        const QColor c = color(def.borderColor[i]);
        f.setProperty(sides[i].brush, QBrush(c.isValid() ? c : QColor(Qt::black)));
    }
    if (const QColor c = color(def.shading); c.isValid())
        f.setBackground(c);
    cell.setFormat(f);
}

void RtfBuilder::applyColumnWidths()
{
    // Widths need one edge for each column; a table laid out without edges is left to the engine's
    // own widths.
    if (!m_edgesChanged || m_edges.size() != std::size_t(m_table->columns()))
        return;
    m_edgesChanged = false;
    QList<QTextLength> widths;
    int left = 0;
    for (const int right : m_edges) {
        // Edges are distances from the left, widths their differences: 1500 and 4500 twips give
        // columns of 100 and 200 pixels.
        widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(right - left)));
        left = right;
    }
    QTextTableFormat f = m_table->format();
    f.setColumnWidthConstraints(widths);
    m_table->setFormat(f);
}

void RtfBuilder::moveToCell(int row, int column)
{
    m_cursor = m_table->cellAt(row, column).firstCursorPosition();
    // A cell comes with a paragraph of its own, so a pending block would add an empty one in front
    // of its text.
    m_blockPending = false;
    m_ownBlock = true;
    m_blockHasContent = false;
}

void RtfBuilder::leaveTable()
{
    // Drops the unused rows of the last batch before the table's end position is read: with 8 rows
    // made and `m_row` 4, the 3 rows from index 5 go.
    if (m_tableRows > m_row + 1)
        m_table->removeRows(m_row + 1, m_tableRows - m_row - 1);
    applyColumnWidths();
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
    m_blockPending = false;
    m_ownBlock = m_ownBlockBeforeTable;
    // A block's length includes its separator, so more than 1 means that text already stands after
    // the table, as when inserting before existing text.
    m_blockHasContent = m_cursor.block().length() > 1;
}

void RtfBuilder::cell(const ParState &par)
{
    ParState inCell = par;
    // The end of a cell belongs to a table even if the paragraph state does not say so.
    inCell.inTable = true;
    applyPendingSection(par);
    enterTableIfNeeded(inCell);
    if (!m_table) {
        // Out of cells: the cell's text stays a paragraph of its own.
        inCell.inTable = false;
        paragraph(inCell);
        return;
    }
    ensureBlock();
    endBlock(inCell, false);
    const int from
        = m_rowCells[std::size_t(std::min(m_cellIndex, int(m_rowCells.size()) - 1))].first;
    // After the last defined cell the cursor stays, so the text of surplus cells goes on in that
    // cell.
    if (m_cellIndex + 1 < int(m_rowCells.size())) {
        ++m_cellIndex;
        const int to = m_rowCells[std::size_t(m_cellIndex)].first;
        if (to != from)
            moveToCell(m_row, to);
    }
}

// Merges wait until the row's end, when the texts of its cells are in place. The merge flags come
// from `cells`, the columns from what layOutRow() recorded.
void RtfBuilder::row(const std::vector<CellDef> &cells)
{
    if (!m_table || m_rowDone)
        return;
    const int count = std::min(int(cells.size()), int(m_rowCells.size()));
    for (int i = 0; i < count; ++i) {
        const auto [column, span] = m_rowCells[std::size_t(i)];
        if (span == 0)
            continue;
        int covered = span;
        if (cells[std::size_t(i)].mergeFirst) {
            // Extends the cell to the end of the last following cell marked as its continuation:
            // with three one-column cells, the first two merged, `covered` is 1 + 1 - 0 = 2.
            for (int j = i + 1; j < count && cells[std::size_t(j)].mergeNext; ++j)
                if (m_rowCells[std::size_t(j)].second > 0)
                    covered = m_rowCells[std::size_t(j)].first + m_rowCells[std::size_t(j)].second
                              - column;
        }
        if (covered > 1)
            m_table->mergeCells(m_row, column, 1, covered);
        if (cells[std::size_t(i)].vmergeFirst) {
            m_vmergeStart[std::size_t(column)] = m_row;
        } else if (cells[std::size_t(i)].vmergeNext && m_vmergeStart[std::size_t(column)] >= 0) {
            const int top = m_vmergeStart[std::size_t(column)];
            // Repeated for each continuing row, so the merged cell grows: begun in row 2, it
            // covers 4 - 2 + 1 = 3 rows at row 4.
            m_table->mergeCells(top, column, m_row - top + 1, covered);
        } else {
            m_vmergeStart[std::size_t(column)] = -1;
        }
    }
    // The next content in a table begins a new row; until then the table stays open for it.
    m_rowDone = true;
}

void RtfBuilder::finish(const ParState &par)
{
    if (m_table)
        leaveTable();
    if (m_blockPending) {
        // Inserted text that ends with \par splits the target's paragraph; a whole document
        // gets no empty paragraph after its last \par.
        if (!m_wholeDocument)
            ensureBlock();
        return;
    }
    // Closes a last paragraph that had no mark of its own, with the state of its text if it has
    // any. An inserted paragraph left empty keeps the format it has, unless a page break belongs
    // to it.
    if (m_ownBlock && (m_blockHasContent || m_pageBreakBlock || m_wholeDocument))
        endBlock(m_blockHasContent ? m_lastPar : par, false);
}

} // namespace platform::rtf
