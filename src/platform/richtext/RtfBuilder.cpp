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
    return twips / 15.0;
}

qint64 listKey(int list, int level)
{
    return (qint64(list) << 8) | level;
}

constexpr int maxColumns = 64;

} // namespace

RtfBuilder::RtfBuilder(const QTextCursor &cursor, bool wholeDocument, int maxTableCells)
    : m_cursor(cursor)
    , m_wholeDocument(wholeDocument)
    , m_ownBlock(wholeDocument)
    , m_blockHasContent(m_cursor.positionInBlock() > 0)
    , m_cellsLeft(maxTableCells)
{}

void RtfBuilder::setFonts(const QHash<int, QString> *fonts, int defaultFont)
{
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
    return key != 0 && m_listStyles.contains(listKey(key, level));
}

QTextCharFormat RtfBuilder::charFormat(const CharState &chr)
{
    for (const auto &[state, format] : m_recentFormats)
        if (state == chr)
            return format;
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
    const int font = chr.font >= 0 ? chr.font : m_defaultFont;
    if (m_fonts) {
        const auto it = m_fonts->constFind(font);
        if (it != m_fonts->constEnd() && !it->isEmpty())
            f.setFontFamilies(QStringList{*it});
    }
    f.setFontPointSize(chr.halfPoints / 2.0);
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
    m_cursor.insertBlock(QTextBlockFormat(), m_cursor.charFormat());
    m_ownBlock = true;
    m_blockHasContent = false;
}

void RtfBuilder::text(const QString &text, const CharState &chr, const ParState &par)
{
    enterTableIfNeeded(par);
    ensureBlock();
    if (m_listTextStart == -2)
        m_listTextStart = m_cursor.position();
    m_cursor.insertText(text, charFormat(chr));
    m_blockHasContent = true;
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
    f.merge(charFormat(chr));
    f.setName(name);
    f.setProperty(kRtfPictureBytes, data.toByteArray());
    f.setWidth(size.width());
    f.setHeight(size.height());
    m_cursor.insertImage(f);
    m_blockHasContent = true;
}

void RtfBuilder::paragraph(const ParState &par)
{
    enterTableIfNeeded(par);
    ensureBlock();
    endBlock(par, true);
}

void RtfBuilder::pageBreak(const ParState &par)
{
    enterTableIfNeeded(par);
    if (m_blockHasContent && !m_blockPending)
        endBlock(par, true);
    ensureBlock();
    QTextBlockFormat f = m_cursor.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(f);
    m_pageBreakBlock = true;
}

void RtfBuilder::endBlock(const ParState &par, bool startNext)
{
    QTextBlockFormat f = blockFormat(par);
    if (m_pageBreakBlock)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(f);
    if (knowsList(par.list, par.level)) {
        if (m_listTextStart >= 0 && m_listTextEnd > m_listTextStart) {
            QTextCursor listText(m_cursor);
            listText.setPosition(m_listTextStart);
            listText.setPosition(m_listTextEnd, QTextCursor::KeepAnchor);
            listText.removeSelectedText();
        }
        const qint64 key = listKey(par.list, par.level);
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
    m_rowDef = cells;
}

void RtfBuilder::enterTableIfNeeded(const ParState &par)
{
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
        if (m_blockHasContent && !m_blockPending)
            endBlock(m_lastPar, true);
        // At the end of the ended paragraph the table takes the place of the next one.
        m_blockPending = false;
        const int columns = wanted;
        m_cellsLeft -= columns;
        QTextTableFormat f;
        if (!m_rowDef.empty()) {
            QList<QTextLength> widths;
            int left = 0;
            for (int c = 0; c < columns; ++c) {
                const int width = std::max(1, m_rowDef[c].right - left);
                widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(width)));
                left = m_rowDef[c].right;
            }
            f.setColumnWidthConstraints(widths);
        }
        m_ownBlockBeforeTable = m_ownBlock;
        m_table = m_cursor.insertTable(1, columns, f);
        m_row = 0;
        m_column = 0;
        m_rowDone = false;
        m_vmergeStart.assign(columns, -1);
        moveToCell(0, 0);
    } else if (m_rowDone) {
        m_table->appendRows(1);
        m_cellsLeft -= m_table->columns();
        const int extra = (wanted - m_table->columns()) * m_table->rows();
        if (wanted > m_table->columns() && extra <= m_cellsLeft) {
            m_cellsLeft -= extra;
            m_table->appendColumns(wanted - m_table->columns());
            m_vmergeStart.resize(wanted, -1);
        }
        ++m_row;
        m_column = 0;
        m_rowDone = false;
        moveToCell(m_row, 0);
    }
}

void RtfBuilder::moveToCell(int row, int column)
{
    m_cursor = m_table->cellAt(row, column).firstCursorPosition();
    m_blockPending = false;
    m_ownBlock = true;
    m_blockHasContent = false;
}

void RtfBuilder::leaveTable()
{
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
    m_blockPending = false;
    m_ownBlock = m_ownBlockBeforeTable;
    m_blockHasContent = m_cursor.block().length() > 1;
}

void RtfBuilder::cell(const ParState &par)
{
    ParState inCell = par;
    inCell.inTable = true;
    enterTableIfNeeded(inCell);
    if (!m_table) {
        // Out of cells: the cell's text stays a paragraph of its own.
        inCell.inTable = false;
        paragraph(inCell);
        return;
    }
    ensureBlock();
    endBlock(inCell, false);
    if (m_column + 1 < m_table->columns())
        moveToCell(m_row, ++m_column);
}

void RtfBuilder::row(const std::vector<CellDef> &cells)
{
    if (!m_table || m_rowDone)
        return;
    const int columns = std::min(int(cells.size()), m_table->columns());
    for (int c = 0; c < columns; ++c) {
        if (cells[c].mergeFirst) {
            int span = 1;
            while (c + span < columns && cells[c + span].mergeNext)
                ++span;
            if (span > 1)
                m_table->mergeCells(m_row, c, 1, span);
        }
        if (cells[c].vmergeFirst) {
            m_vmergeStart[c] = m_row;
        } else if (cells[c].vmergeNext && m_vmergeStart[c] >= 0) {
            m_table->mergeCells(m_vmergeStart[c], c, m_row - m_vmergeStart[c] + 1, 1);
        } else {
            m_vmergeStart[c] = -1;
        }
    }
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
    if (m_ownBlock && (m_blockHasContent || m_pageBreakBlock || m_wholeDocument))
        endBlock(m_blockHasContent ? m_lastPar : par, false);
}

} // namespace platform::rtf
