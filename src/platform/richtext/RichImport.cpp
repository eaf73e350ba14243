#include "platform/richtext/RichImport.h"

#include "platform/Logging.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfReader.h"
#include "platform/text/Cp1252.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace platform {

namespace {

bool needsUnicode(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && (c.isSurrogate() || Cp1252::fromUnicode(c.unicode()) < 0))
            return true;
    return false;
}

// A colour of the source, or the base style's own value when it looks the same (so a run in
// the window text colour stays in clWindowText rather than turning into black).
TColor colorOf(const QBrush &brush, TColor base)
{
    if (brush.style() == Qt::NoBrush)
        return base;
    if (base != clNone && toQColor(base) == brush.color())
        return base;
    return fromQColor(brush.color());
}

ListKind listKind(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
        return ListKind::Decimal;
    case QTextListFormat::ListLowerAlpha:
        return ListKind::LowerAlpha;
    case QTextListFormat::ListUpperAlpha:
        return ListKind::UpperAlpha;
    case QTextListFormat::ListLowerRoman:
        return ListKind::LowerRoman;
    case QTextListFormat::ListUpperRoman:
        return ListKind::UpperRoman;
    default:
        return ListKind::Bullet;
    }
}

ListLevel makeLevel(ListKind kind, int level)
{
    ListLevel l;
    l.ListType = kind;
    l.LeftIndent = 24 + 48 * level;
    l.MarkerIndent = 48 * level;
    if (kind == ListKind::Bullet) {
        l.FormatString = "\xB7";
        l.FontName = "Symbol";
    } else {
        l.FormatString = "%" + std::to_string(level) + ":s.";
    }
    return l;
}

class Importer
{
public:
    Importer(RichDocument &target, const QTextDocument &source, const ImportOptions &options)
        : m_target(target)
        , m_source(source)
        , m_options(options)
    {
        StyleSheet &sheet = m_target.styles();
        m_baseText
            = options.baseText
                  ? *options.baseText
                  : sheet.TextStyles[std::size_t(sheet.validTextStyle(options.baseTextStyle))];
        m_basePara = sheet.ParaStyles[std::size_t(sheet.validParaStyle(options.baseParaStyle))];
        collectLists();
    }

    void frame(ItemWriter &writer, QTextFrame::iterator it, bool continueFirst)
    {
        bool afterTable = false;
        for (; !it.atEnd(); ++it) {
            const bool isTable = qobject_cast<QTextTable *>(it.currentFrame()) != nullptr;
            if (!it.currentFrame() && isTablePlaceholder(it, afterTable)) {
                afterTable = false;
                continue;
            }
            afterTable = isTable;
            if (QTextFrame *f = it.currentFrame()) {
                if (auto *t = qobject_cast<QTextTable *>(f))
                    table(writer, t);
                else
                    frame(writer, f->begin(), continueFirst); // a frame's content inline
            } else {
                block(writer, it.currentBlock(), continueFirst);
            }
            continueFirst = false;
        }
    }

private:
    // The engine keeps an empty paragraph before and after every table; it is no content.
    static bool isTablePlaceholder(QTextFrame::iterator it, bool afterTable)
    {
        const QTextBlock b = it.currentBlock();
        if (b.length() != 1 || b.textList())
            return false;
        if (afterTable)
            return true;
        ++it;
        return !it.atEnd() && qobject_cast<QTextTable *>(it.currentFrame()) != nullptr;
    }

    // Qt keeps one list per level; the levels that follow a first-level list belong to it,
    // as one list style with a level each.
    void collectLists()
    {
        int current = -1;
        std::map<int, std::vector<ListKind>> kinds;
        for (QTextBlock b = m_source.begin(); b.isValid(); b = b.next()) {
            const QTextList *list = b.textList();
            if (!list || m_listOf.count(list))
                continue;
            const int level = qBound(0, list->format().indent() - 1, int(kMaxListLevels) - 1);
            if (level == 0 || current < 0)
                current = int(kinds.size());
            m_listOf[list] = {current, level};
            auto &levels = kinds[current];
            if (int(levels.size()) <= level)
                levels.resize(std::size_t(level) + 1, ListKind::Bullet);
            levels[std::size_t(level)] = listKind(list->format().style());
        }
        for (const auto &[group, levels] : kinds) {
            ListStyle style;
            for (std::size_t i = 0; i < levels.size(); ++i)
                style.Levels.push_back(makeLevel(levels[i], int(i)));
            m_listStyles[group] = m_target.styles().findOrAddListStyle(style);
        }
        if (kinds.empty())
            return;
        // The target's own lists of those styles: an inserted list must not count on from them.
        for (QTextBlock b = m_target.textDocument().begin(); b.isValid(); b = b.next()) {
            const QTextBlockFormat f = b.blockFormat();
            if (f.hasProperty(richprops::List))
                m_listStylesUsed.insert(f.property(richprops::List).value<ListMarker>().ListNo);
        }
    }

    int paraStyle(const QTextBlockFormat &f)
    {
        ParaStyle s = m_basePara;
        if (f.hasProperty(QTextFormat::BlockAlignment)) {
            const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
            s.Alignment = a & Qt::AlignRight     ? ParaAlignment::Right
                          : a & Qt::AlignHCenter ? ParaAlignment::Center
                          : a & Qt::AlignJustify ? ParaAlignment::Justify
                                                 : ParaAlignment::Left;
        }
        if (f.hasProperty(QTextFormat::BlockLeftMargin))
            s.LeftIndent = int(std::lround(f.leftMargin()));
        if (f.hasProperty(QTextFormat::BlockRightMargin))
            s.RightIndent = int(std::lround(f.rightMargin()));
        if (f.hasProperty(QTextFormat::TextIndent))
            s.FirstIndent = int(std::lround(f.textIndent()));
        if (f.hasProperty(QTextFormat::BlockTopMargin))
            s.SpaceBefore = int(std::lround(f.topMargin()));
        if (f.hasProperty(QTextFormat::BlockBottomMargin))
            s.SpaceAfter = int(std::lround(f.bottomMargin()));
        if (f.hasProperty(QTextFormat::BackgroundBrush))
            s.Background.Color = colorOf(f.background(), m_basePara.Background.Color);
        return m_target.styles().findOrAddParaStyle(s, m_options.baseParaStyle);
    }

    TextStyle textStyle(const QTextCharFormat &f, bool unicode)
    {
        TextStyle s = m_baseText;
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.front().isEmpty())
            s.FontName = Cp1252::fromQString(families.front());
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            s.Size = int(std::lround(f.fontPointSize()));
        else if (f.hasProperty(QTextFormat::FontPixelSize)
                 && f.intProperty(QTextFormat::FontPixelSize) > 0)
            s.Size = int(std::lround(f.intProperty(QTextFormat::FontPixelSize)
                                     * 0.75)); // at 96 pixels per inch
        else if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
            // HTML's relative sizes (small ... xx-large, the headings) as the engine scales them.
            static constexpr double scale[] = {0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
            const int step = qBound(-1, f.intProperty(QTextFormat::FontSizeAdjustment), 4);
            s.Size = int(std::lround(s.Size * scale[step + 1]));
        }
        const auto bit = [&s](bool on, unsigned b) { s.Style = on ? s.Style | b : s.Style & ~b; };
        if (f.hasProperty(QTextFormat::FontWeight))
            bit(f.fontWeight() >= QFont::DemiBold, rvfsBoldBit);
        if (f.hasProperty(QTextFormat::FontItalic))
            bit(f.fontItalic(), rvfsItalicBit);
        if (f.hasProperty(QTextFormat::TextUnderlineStyle)
            || f.hasProperty(QTextFormat::FontUnderline))
            bit(f.fontUnderline(), rvfsUnderlineBit);
        if (f.hasProperty(QTextFormat::FontStrikeOut))
            bit(f.fontStrikeOut(), rvfsStrikeOutBit);
        s.Color = colorOf(f.foreground(), m_baseText.Color);
        s.BackColor = colorOf(f.background(), m_baseText.BackColor);
        if (m_options.unicodeMode == UnicodeReadMode::UnicodeOnly || unicode)
            s.Unicode = true;
        return s;
    }

    // The style of a run; the source shares one format among its runs of one look, so the
    // search of the sheet is done once per format.
    int styleOf(int formatIndex, const QTextCharFormat &f, const QString &text, bool link)
    {
        const bool unicode = needsUnicode(text);
        const auto key = std::make_pair(formatIndex, unicode);
        if (const auto it = m_textCache.find(key); it != m_textCache.end())
            return it->second;
        // Every link has a format of its own for its target; their looks repeat.
        QTextCharFormat look = f;
        if (link)
            look.clearProperty(QTextFormat::AnchorHref);
        for (const auto &[format, mark, number] : m_linkLooks)
            if (mark == unicode && format == look) {
                m_textCache.emplace(key, number);
                return number;
            }
        TextStyle style = textStyle(f, unicode);
        if (link)
            style.Jump = true;
        const int styleNo = m_target.styles().findOrAddTextStyle(style, m_options.baseTextStyle);
        m_textCache.emplace(key, styleNo);
        if (link)
            m_linkLooks.emplace_back(look, unicode, styleNo);
        return styleNo;
    }

    int paraOf(const QTextBlock &b)
    {
        const int index = b.blockFormatIndex();
        if (const auto it = m_paraCache.find(index); it != m_paraCache.end())
            return it->second;
        const int paraNo = paraStyle(b.blockFormat());
        m_paraCache.emplace(index, paraNo);
        return paraNo;
    }

    // A paragraph of the source that holds flattened table rows, as it is written: rows end
    // their line, and a long paragraph ends at a row end.
    struct Rows
    {
        qsizetype length = 0;    // characters of the paragraph written
        bool lineText = false;   // the line has content
        bool ended = false;      // a line with content ended: a break before what follows
        bool skipBlanks = false; // the blanks that begin a row
        bool seen = false;       // the paragraph has row ends
        bool cellEnded = false;  // a cell with content ended: a blank or a paragraph end
    };
    enum class Break : std::uint8_t { None, Blank, Line, Paragraph };

    // What goes before content that follows a row or a cell end.
    Break breakBefore(Rows &rows)
    {
        const bool cellEnded = std::exchange(rows.cellEnded, false);
        if (!std::exchange(rows.ended, false)) {
            if (!cellEnded)
                return Break::None;
            // A row of many cells is cut between cells as long tables are between rows.
            if (rows.length >= kFlattenedParagraphLength) {
                rows.length = 0;
                return Break::Paragraph;
            }
            ++rows.length;
            return Break::Blank;
        }
        if (rows.length >= kFlattenedParagraphLength) {
            rows.length = 0;
            return Break::Paragraph;
        }
        ++rows.length;
        if (m_rowLines < m_options.maxRowLines) {
            ++m_rowLines;
            return Break::Line;
        }
        if (!std::exchange(m_rowLinesWarned, true))
            qCWarning(lcPlatform) << "Rows of flattened tables past" << m_options.maxRowLines
                                  << "lines run on in their paragraph";
        return Break::Blank;
    }

    static QChar breakCharacter(Break b)
    {
        return b == Break::Line ? QChar(QChar::LineSeparator) : QChar(u' ');
    }

    // Turns the source's row ends in `text` into line breaks and paragraph ends;
    // `write(piece, beginsParagraph)` takes each piece. `last`: the text ends the paragraph.
    template<class Write>
    void splitRows(const QString &text, bool last, Rows &rows, const Write &write)
    {
        QString piece;
        piece.reserve(text.size() + 1);
        bool begins = false;
        for (const QChar c : text) {
            if (c == m_options.rowEnd || (m_options.cellEnd && c == m_options.cellEnd)) {
                // The blank the source puts after a row's or a cell's last word.
                for (; piece.endsWith(u' '); --rows.length)
                    piece.chop(1);
                if (c == m_options.rowEnd) {
                    rows.ended = rows.ended || rows.lineText;
                    rows.lineText = false;
                } else {
                    rows.cellEnded = rows.lineText;
                }
                rows.skipBlanks = true;
                rows.seen = true;
                continue;
            }
            if (rows.skipBlanks && c == u' ')
                continue;
            rows.skipBlanks = false;
            switch (const Break before = breakBefore(rows)) {
            case Break::None:
                break;
            case Break::Blank:
            case Break::Line:
                piece += breakCharacter(before);
                break;
            case Break::Paragraph:
                if (!piece.isEmpty())
                    write(piece, begins);
                piece.clear();
                begins = true;
                break;
            }
            piece += c;
            ++rows.length;
            rows.lineText = rows.lineText || !c.isSpace();
        }
        // The blanks the source leaves after the last row.
        for (; last && rows.seen && piece.endsWith(u' '); --rows.length)
            piece.chop(1);
        if (!piece.isEmpty())
            write(piece, begins);
    }

    void block(ItemWriter &writer, const QTextBlock &b, bool continueFirst)
    {
        const QTextBlockFormat bf = b.blockFormat();
        const int paraNo = paraOf(b);
        bool first = true;
        Rows rows;
        const auto begins
            = [&](bool newParagraph) { return (first && !continueFirst) || newParagraph; };
        const auto started = [&] {
            if (!first)
                return;
            first = false;
            if (continueFirst)
                return;
            if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                writer.setPageBreakBefore(true);
            if (const QTextList *list = b.textList()) {
                const auto [group, level] = m_listOf[list];
                ListMarker marker{m_listStyles[group], level};
                // A list of its own counts from its start, also where an equal list style
                // stands for an earlier list.
                if (m_groupsBegun.insert(group).second
                    && !m_listStylesUsed.insert(marker.ListNo).second)
                    marker.UseStartFrom = true;
                writer.setList(marker);
            }
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.isImageFormat()) {
                for (int i = 0; i < fragment.length(); ++i) {
                    const Break before = breakBefore(rows);
                    if (before == Break::Line || before == Break::Blank)
                        writer.addText(QString(breakCharacter(before)),
                                       styleOf(b.charFormatIndex(), b.charFormat(), {}, false),
                                       paraNo,
                                       false);
                    if (picture(writer,
                                cf.toImageFormat(),
                                paraNo,
                                begins(before == Break::Paragraph))) {
                        started();
                        ++rows.length;
                        rows.lineText = true;
                        rows.skipBlanks = false;
                    } else if (before == Break::Paragraph) {
                        // Not written: what follows ends the paragraph instead.
                        rows.ended = true;
                        rows.length = kFlattenedParagraphLength;
                    }
                }
                continue;
            }
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            std::string tag;
            const bool link = cf.isAnchor() && !cf.anchorHref().isEmpty();
            int styleNo = styleOf(fragment.charFormatIndex(), cf, text, link);
            if (link) {
                tag = Cp1252::fromQString(cf.anchorHref());
                if (m_options.readHyperlink)
                    m_options.readHyperlink(cf.anchorHref(), styleNo, tag);
                styleNo = m_target.styles().validTextStyle(styleNo);
            }
            const auto write = [&](const QString &piece, bool newParagraph) {
                writer.addText(piece, styleNo, paraNo, begins(newParagraph), tag);
                started();
            };
            QTextBlock::iterator after = it;
            const bool last = (++after).atEnd();
            if (!m_options.rowEnd) {
                write(text, false);
            } else if (rows.ended || rows.cellEnded || rows.skipBlanks || (last && rows.seen)
                       || text.contains(QChar(m_options.rowEnd))
                       || (m_options.cellEnd && text.contains(QChar(m_options.cellEnd)))) {
                splitRows(text, last, rows, write);
            } else {
                write(text, false);
                rows.length += text.size();
                rows.lineText = rows.lineText || !text.trimmed().isEmpty();
            }
        }
        if (first) {
            const int styleNo = styleOf(b.charFormatIndex(), b.charFormat(), {}, false);
            writer.addText({}, styleNo, paraNo, begins(false));
            started();
        }
    }

    bool picture(ItemWriter &writer, const QTextImageFormat &f, int paraNo, bool begins)
    {
        const int width = f.hasProperty(QTextFormat::ImageWidth) ? int(std::lround(f.width())) : 0;
        const int height
            = f.hasProperty(QTextFormat::ImageHeight) ? int(std::lround(f.height())) : 0;
        PictureInfo info;
        if (m_options.picturesInSource) {
            const QVariant resource
                = m_source.resource(QTextDocument::ImageResource, QUrl(f.name()));
            QImage image = resource.value<QImage>();
            if (image.isNull())
                image = resource.value<QPixmap>().toImage();
            if (image.isNull()) {
                qCWarning(lcPlatform)
                    << "A picture of the imported content has no data:" << f.name();
                return false;
            }
            const QByteArray bytes = f.property(kRtfPictureBytes).toByteArray();
            info.Graphic.graphic
                = bytes.isEmpty() ? Graphic::fromImage(image) : Graphic::fromDecoded(bytes, image);
            if (m_options.resizePictures)
                applyPictureResizer(info.Graphic.graphic);
            if (QSize(width, height) != image.size()) {
                info.Width = width;
                info.Height = height;
            }
        } else {
            std::shared_ptr<const Graphic> graphic;
            bool invalid = false;
            if (m_options.importPicture)
                m_options.importPicture(f.name(), width, height, graphic, invalid);
            if (!graphic) {
                qCWarning(lcPlatform)
                    << "A picture of the imported content was not found:" << f.name();
                return false;
            }
            info.Graphic.graphic = std::move(graphic);
            info.Width = width;
            info.Height = height;
        }
        const bool hot = f.isAnchor() && !f.anchorHref().isEmpty();
        std::string tag = hot ? Cp1252::fromQString(f.anchorHref()) : std::string();
        if (hot && m_options.readHyperlink) {
            int styleNo = 0;
            m_options.readHyperlink(f.anchorHref(), styleNo, tag);
        }
        writer.addPicture(info, paraNo, begins, hot, tag);
        return true;
    }

    // A cell of the source table with its place and spans in the source's grid, asked of the
    // engine once: each answer searches the table's cells.
    struct SourceCell
    {
        QTextTableCell cell;
        QTextTableCellFormat format;
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
    };

    void table(ItemWriter &writer, QTextTable *source)
    {
        const int rows = source->rows();
        const int columns = source->columns();
        if (rows <= 0 || columns <= 0)
            return;
        // A span names as many rows and columns as it likes, and the engine widens the table
        // to it: only the rows and columns where a cell begins are real.
        std::vector<int> rowAt(std::size_t(rows) + 1, 0);
        std::vector<int> columnAt(std::size_t(columns) + 1, 0);
        std::vector<char> realRow(std::size_t(rows), 0);
        std::vector<char> realColumn(std::size_t(columns), 0);
        std::vector<SourceCell> cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // A cell begins where it is not its neighbour's above or to the left (a merged
                // cell is a rectangle); asking the cell its row and column would search the
                // table's cells each time.
                const QTextTableCell cell = source->cellAt(r, c);
                if (!cell.isValid() || (r > 0 && source->cellAt(r - 1, c) == cell)
                    || (c > 0 && source->cellAt(r, c - 1) == cell))
                    continue;
                realRow[std::size_t(r)] = 1;
                realColumn[std::size_t(c)] = 1;
                const QTextTableCellFormat format = cell.format().toTableCellFormat();
                cells.push_back(
                    {cell, format, r, c, format.tableCellRowSpan(), format.tableCellColumnSpan()});
            }
        for (int r = 0; r < rows; ++r)
            rowAt[std::size_t(r) + 1] = rowAt[std::size_t(r)] + realRow[std::size_t(r)];
        for (int c = 0; c < columns; ++c)
            columnAt[std::size_t(c) + 1] = columnAt[std::size_t(c)] + realColumn[std::size_t(c)];
        const int realRows = rowAt.back();
        const int realColumns = columnAt.back();
        // Deeper than the own format nests, or beyond its cells, the engine's layout would
        // double its work per level: the cells' content goes into the enclosing paragraph.
        if (m_tableDepth >= native::kMaxDepth
            || m_cells + qint64(realRows) * realColumns > native::kMaxCells) {
            if (!m_flattenedWarned)
                qCWarning(lcPlatform) << "Imported tables nested too deep or too large are "
                                         "flattened into their enclosing text";
            m_flattenedWarned = true;
            for (const SourceCell &cell : cells)
                frame(writer, cell.cell.begin(), false);
            return;
        }
        m_cells += qint64(realRows) * realColumns;
        const CellLooks looks = cellLooks(source, cells);
        QTextTable *table = writer.addTable(realRows, realColumns, looks.table, m_paraOfTables());
        if (source->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            writer.setPageBreakBefore(true);
        const auto place = [&](const SourceCell &cell) {
            const int r = rowAt[std::size_t(cell.row)];
            const int c = columnAt[std::size_t(cell.column)];
            const int lastRow = std::min(rows, cell.row + cell.rowSpan);
            const int lastColumn = std::min(columns, cell.column + cell.columnSpan);
            return std::tuple{r,
                              c,
                              std::max(1, rowAt[std::size_t(lastRow)] - r),
                              std::max(1, columnAt[std::size_t(lastColumn)] - c)};
        };
        for (const SourceCell &cell : cells) {
            const auto [r, c, rowSpan, columnSpan] = place(cell);
            if (rowSpan > 1 || columnSpan > 1)
                table->mergeCells(r, c, rowSpan, columnSpan);
        }
        ++m_tableDepth;
        for (const SourceCell &cell : cells) {
            const auto [r, c, rowSpan, columnSpan] = place(cell);
            // The cell is still empty: its first position is its end, and cheaper to find.
            ItemWriter cellWriter(m_target, table->cellAt(r, c).firstCursorPosition());
            frame(cellWriter, cell.cell.begin(), false);
        }
        --m_tableDepth;
        // After the content: the engine keeps a cell's look in the format of its first
        // paragraph, which writing an empty cell's paragraph sets anew.
        applyCellLooks(cells, table, realWidths(source, realColumn), looks.bordered, place);
    }

    static constexpr QTextFormat::Property kSideWidths[] = {QTextFormat::TableCellLeftBorder,
                                                            QTextFormat::TableCellTopBorder,
                                                            QTextFormat::TableCellRightBorder,
                                                            QTextFormat::TableCellBottomBorder};
    static constexpr QTextFormat::Property kSideBrushes[]
        = {QTextFormat::TableCellLeftBorderBrush,
           QTextFormat::TableCellTopBorderBrush,
           QTextFormat::TableCellRightBorderBrush,
           QTextFormat::TableCellBottomBorderBrush};

    struct CellLooks
    {
        TableProperties table;
        bool bordered = false;
    };

    // A table read from RTF has the lines its cells have and none of its own: one cell border
    // width and colour for the table (the widest and the first), as the table's look holds them;
    // the cells keep each side's own.
    static CellLooks cellLooks(const QTextTable *source, const std::vector<SourceCell> &cells)
    {
        CellLooks looks;
        if (!source->format().boolProperty(kRtfTable))
            return looks;
        looks.table.BorderWidth = 0;
        looks.table.CellHSpacing = looks.table.CellVSpacing = 0;
        looks.table.BorderHSpacing = looks.table.BorderVSpacing = 0;
        qreal widest = 0;
        for (const SourceCell &cell : cells) {
            const QTextTableCellFormat &f = cell.format;
            for (std::size_t side = 0; side < 4; ++side) {
                const qreal width = f.doubleProperty(kSideWidths[side]);
                if (width <= 0)
                    continue;
                if (!looks.bordered)
                    looks.table.CellBorderColor
                        = fromQColor(f.brushProperty(kSideBrushes[side]).color());
                looks.bordered = true;
                widest = std::max(widest, width);
            }
        }
        looks.table.CellBorderWidth = looks.bordered ? std::max(1, int(std::lround(widest))) : 0;
        return looks;
    }

    // The source's column widths for the columns kept (where a cell begins); a dropped column's
    // fixed width goes to the kept column before it, so the table keeps its width.
    static QList<QTextLength> realWidths(const QTextTable *source,
                                         const std::vector<char> &realColumn)
    {
        const QList<QTextLength> widths = source->format().columnWidthConstraints();
        if (widths.size() != source->columns())
            return {};
        QList<QTextLength> kept;
        for (int c = 0; c < widths.size(); ++c) {
            if (realColumn[std::size_t(c)] || kept.isEmpty()) {
                kept.append(widths[c]);
                continue;
            }
            QTextLength &last = kept.last();
            if (last.type() == QTextLength::FixedLength
                && widths[c].type() == QTextLength::FixedLength)
                last
                    = QTextLength(QTextLength::FixedLength, last.rawValue() + widths[c].rawValue());
        }
        return kept;
    }

    // The cells' borders and shading, and the column widths as the best widths of the first
    // cell of each column that has the column to itself (where the table commands take them).
    // `place` gives a source cell's row, column and spans in the table built.
    template<class Place>
    void applyCellLooks(const std::vector<SourceCell> &sourceCells,
                        QTextTable *table,
                        const QList<QTextLength> &widths,
                        bool bordered,
                        const Place &place)
    {
        const int columns = table->columns();
        std::vector<bool> widthSet(std::size_t(columns), false);
        for (const SourceCell &cell : sourceCells) {
            const auto [r, c, rowSpan, columnSpan] = place(cell);
            CellProperties p = m_target.cellProperties(table, r, c);
            bool changed = bordered;
            const QTextTableCellFormat &f = cell.format;
            if (bordered) {
                p.VisibleBorders.Left = f.doubleProperty(kSideWidths[0]) > 0;
                p.VisibleBorders.Top = f.doubleProperty(kSideWidths[1]) > 0;
                p.VisibleBorders.Right = f.doubleProperty(kSideWidths[2]) > 0;
                p.VisibleBorders.Bottom = f.doubleProperty(kSideWidths[3]) > 0;
                // Each side keeps its own width and colour: a thick red frame round a total
                // stands beside thin black lines.
                for (std::size_t side = 0; side < 4; ++side) {
                    const qreal width = f.doubleProperty(kSideWidths[side]);
                    if (width <= 0)
                        continue;
                    p.SideWidths[side] = std::max(1, int(std::lround(width * 15)));
                    const QBrush brush = f.brushProperty(kSideBrushes[side]);
                    if (brush.style() != Qt::NoBrush)
                        p.SideColors[side] = fromQColor(brush.color());
                }
            }
            if (f.hasProperty(QTextFormat::BackgroundBrush)
                && f.background().style() != Qt::NoBrush) {
                p.Color = fromQColor(f.background().color());
                changed = true;
            }
            if (c < widths.size() && columnSpan == 1 && !widthSet[std::size_t(c)]
                && widths[c].type() == QTextLength::FixedLength) {
                p.BestWidth = qMax(1, int(std::lround(widths[c].rawValue())));
                widthSet[std::size_t(c)] = true;
                changed = true;
            }
            if (changed)
                m_target.setCellProperties(table, r, c, p);
        }
        if (widths.size() == columns) {
            QTextTableFormat f = table->format();
            f.setColumnWidthConstraints(widths);
            table->setFormat(f);
        }
    }

    int m_paraOfTables() const { return m_options.baseParaStyle; }

    RichDocument &m_target;
    const QTextDocument &m_source;
    const ImportOptions &m_options;
    TextStyle m_baseText;
    ParaStyle m_basePara;
    std::map<const QTextList *, std::pair<int, int>> m_listOf;
    std::map<int, int> m_listStyles;
    // The list groups whose first paragraph was written, and the list styles in use.
    std::set<int> m_groupsBegun;
    std::set<int> m_listStylesUsed;
    std::map<std::pair<int, bool>, int> m_textCache;
    std::map<int, int> m_paraCache;
    std::vector<std::tuple<QTextCharFormat, bool, int>> m_linkLooks;
    // Tables enclosing the one being read, and the cells of the tables made so far.
    int m_tableDepth = 0;
    qint64 m_cells = 0;
    bool m_flattenedWarned = false;
    // Lines the row ends of flattened tables made.
    int m_rowLines = 0;
    bool m_rowLinesWarned = false;
};

} // namespace

void ImportDocument(RichDocument &target,
                    ItemWriter &writer,
                    const QTextDocument &source,
                    const ImportOptions &options)
{
    Importer importer(target, source, options);
    importer.frame(writer, source.rootFrame()->begin(), options.continueParagraph);
}

} // namespace platform
