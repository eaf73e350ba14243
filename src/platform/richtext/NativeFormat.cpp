/*
 * Saves a rich text document as one binary byte string and rebuilds a document from it. Saving
 * walks the live document and appends a signature, a version, a mask of the sections that follow,
 * those sections in fixed order and then the items, with table cells nested recursively. Loading
 * has two stages: the bytes are first parsed into a plain tree that is checked against ranges and
 * budgets, and that tree is then replayed into the document, so a damaged file is found out before
 * any of its content reaches a document. Fields carry no names or tags, so every write must keep
 * the order and width of its matching read, and a field added later must be read only from its
 * version on.
 */
#include "platform/richtext/NativeFormat.h"

#include "platform/Logging.h"
#include "platform/files/Stream.h"
#include "platform/richtext/NativeCodec.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichTable.h"

#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <memory>
#include <optional>

namespace platform {

namespace {

using native::ByteReader;
using native::ByteWriter;
using native::FormatError;

// What the file holds, in the header's contents mask.
constexpr unsigned kHasTextStyles = 0x01;
// Covers the list styles too: both lists are written and read under this one bit.
constexpr unsigned kHasParaStyles = 0x02;
constexpr unsigned kHasLayout = 0x04;
constexpr unsigned kHasDocProperties = 0x08;
constexpr unsigned kHasBackground = 0x10;
// The page setup, headers and footers (version 4 on).
constexpr unsigned kHasPage = 0x20;
// The union of the six bits above (0x01 to 0x20). The reader refuses a mask with any bit outside
// it, so a new section has to be added here as well.
constexpr unsigned kAllContents = 0x3F;

// Bits of an item's flags byte. The writer sets the page break and list bits only together with
// this one, and buildItems ignores both on an item that does not begin a paragraph.
constexpr unsigned kBeginsParagraph = 0x1;
constexpr unsigned kPageBreak = 0x2;
constexpr unsigned kInList = 0x4;

// The least an item takes in the file: kind, paragraph style, flags, tag and one length.
constexpr std::size_t kMinItemBytes = 17;
// Decoded pixels of all pictures of one read (4 bytes each).
constexpr qint64 kPixelBudget = qint64{96} << 20;

// ---- writing -------------------------------------------------------------------------------

void writeGraphic(ByteWriter &w, const GraphicRef &ref, bool bodies)
{
    // A reference without a graphic is written as a bitmap without a body, so the reader finds the
    // same two fields in either case.
    const Graphic *g = ref.graphic.get();
    w.u8(static_cast<unsigned>(g ? g->kind() : GraphicKind::Bitmap));
    // Without a body the kind is still stored, and a picture item keeps its size and alignment, so
    // the layout survives a save that leaves out the picture data.
    const bool body = bodies && g && !g->bytes().isEmpty();
    w.flag(body);
    if (body)
        w.bytes(g->bytes());
}

// The order and widths here are mirrored by readTableProperties; a change in one without the other
// shifts everything that follows in the file.
void writeTableProperties(ByteWriter &w, const TableProperties &p)
{
    w.i32(p.BestWidth);
    w.i32(static_cast<std::int64_t>(p.Options));
    w.i32(static_cast<std::int64_t>(p.PrintOptions));
    native::writeColor(w, p.Color);
    // The reader refuses a count outside this range, which would make the whole file unreadable,
    // so it is clamped on the way out.
    w.i32(std::clamp(p.HeadingRowCount, 0, native::kMaxRows));
    w.i32(p.BorderWidth);
    native::writeColor(w, p.BorderColor);
    native::writeColor(w, p.BorderLightColor);
    w.u8(static_cast<unsigned>(p.BorderStyle));
    w.i32(p.BorderVSpacing);
    w.i32(p.BorderHSpacing);
    w.i32(p.CellBorderWidth);
    native::writeColor(w, p.CellBorderColor);
    native::writeColor(w, p.CellBorderLightColor);
    w.u8(static_cast<unsigned>(p.CellBorderStyle));
    w.i32(p.CellPadding);
    w.i32(p.CellVSpacing);
    w.i32(p.CellHSpacing);
    w.i32(p.VRuleWidth);
    native::writeColor(w, p.VRuleColor);
    w.i32(p.HRuleWidth);
    native::writeColor(w, p.HRuleColor);
    w.flag(p.VOutermostRule);
    w.flag(p.HOutermostRule);
}

void writeCellProperties(ByteWriter &w, const CellProperties &p)
{
    native::writeColor(w, p.Color);
    w.u8(static_cast<unsigned>(p.VAlign));
    native::writeSides(w, p.VisibleBorders);
    w.i32(p.BestWidth);
    // Width and colour alternate side by side, four pairs in all; files before version 3 lack
    // them.
    for (std::size_t side = 0; side < 4; ++side) {
        w.i32(p.SideWidths[side]);
        native::writeColor(w, p.SideColors[side]);
    }
}

// Writes the items of the document and its cells; a table the reader would refuse gives its
// cells' items to the enclosing part instead.
class PartWriter
{
public:
    // One writer serves the whole document, because the cell total it keeps has to span all
    // tables, nested ones included.
    PartWriter(const RichDocument &doc, ByteWriter &w, bool bodies)
        : m_doc(doc)
        , m_w(w)
        , m_bodies(bodies)
    {}

    void part(const DocumentPart &part, int depth)
    {
        // The count is known once flattened tables have given their items.
        const std::size_t countAt = m_w.out().size();
        // Holds the place of the count. A part whose only item is a refused 2 x 3 table with one
        // item per cell ends up with 6 items, not 1. The offset stays valid while nested parts are
        // written, since the output only grows at its end and patching keeps its length.
        m_w.i32(0);
        const std::int64_t count = items(part, depth, false);
        m_w.patchI32(countAt, count);
    }

private:
    // Writes the part's items at `depth` (the part's own); returns how many were written.
    std::int64_t items(const DocumentPart &part, int depth, bool beginFirst)
    {
        const std::vector<RichItem> list = m_doc.items(part);
        std::int64_t count = 0;
        for (const RichItem &item : list) {
            // Only the first item written is forced to begin a paragraph, which keeps a flattened
            // cell's text apart from the previous cell's. If that first item is itself a flattened
            // table, its own cells force their paragraphs.
            const bool begins = beginFirst && count == 0;
            // The order of the conditions matters: fits() also adds the table's cells to the
            // running total, so it must run once per table and not for other items.
            if (item.StyleNo == rvsTable && !fits(item.Table, depth + 1)) {
                if (!m_flattenedWarned)
                    qCWarning(lcPlatform) << "Tables nested too deep or beyond the cells of a "
                                             "native file are saved as their cells' text";
                m_flattenedWarned = true;
                // The depth stays that of the enclosing part, as no table is opened. Tables inside
                // the refused one are therefore judged again at the level it would have had, and a
                // small one inside a table with too many cells can still be kept.
                count += flattened(item.Table, depth);
                continue;
            }
            this->item(item, depth, begins);
            ++count;
        }
        return count;
    }

    // Applies the reader's own test with the same running total, so that a saved file is not
    // refused on reading. The cells are added before the table's contents are visited, as
    // readTable does, which makes both sides reach the same total at each nested table. A refused
    // table adds nothing.
    bool fits(QTextTable *t, int depth)
    {
        if (!native::tableFits(depth, m_cells, t->rows(), t->columns()))
            return false;
        // Widened before multiplying, so the product cannot overflow an int.
        m_cells += qint64(t->rows()) * t->columns();
        return true;
    }

    // The cells' items of a table, row by row, each cell beginning a paragraph.
    std::int64_t flattened(QTextTable *t, int depth)
    {
        // Positions covered by a merged cell are skipped, otherwise the merged cell's text would
        // be written once for each position it spans.
        std::int64_t count = 0;
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c)
                if (m_doc.isMainCell(t, r, c))
                    count += items(DocumentPart{t, r, c}, depth, true);
        return count;
    }

    // Writes one item: a head common to all kinds, then the fields of its kind. readItem reads the
    // same order back.
    void item(const RichItem &item, int depth, bool forceBegin)
    {
        ByteWriter &w = m_w;
        w.i32(item.StyleNo);
        w.i32(item.ParaNo);
        // Lines and tables always stand in paragraphs of their own.
        const bool begins = forceBegin || item.BeginsParagraph || item.StyleNo == rvsBreak
                            || item.StyleNo == rvsTable;
        // List fields belong to the paragraph, so a later item of the same paragraph does not
        // repeat them. A negative ListNo means no list.
        const bool inList = begins && item.List.ListNo >= 0;
        w.u8((begins ? kBeginsParagraph : 0) | (begins && item.PageBreakBefore ? kPageBreak : 0)
             | (inList ? kInList : 0));
        w.bytes(item.Tag);
        if (inList) {
            w.i32(item.List.ListNo);
            w.i32(item.List.Level);
            w.i32(item.List.StartFrom);
            w.flag(item.List.UseStartFrom);
        }
        // Text ends here and has no name field. The reader recognises text by a style number of
        // zero or more, since that number doubles as the item's kind.
        if (item.isText()) {
            w.text(item.Text);
            return;
        }
        w.bytes(item.Name);
        if (item.StyleNo == rvsBreak) {
            native::writeColor(w, item.Line.Color);
            w.i32(item.Line.Width);
            w.u8(static_cast<unsigned>(item.Line.Style));
        } else if (item.isPicture()) {
            writeGraphic(w, item.Picture.Graphic, m_bodies);
            w.i32(item.Picture.Width);
            w.i32(item.Picture.Height);
            w.u8(static_cast<unsigned>(item.Picture.VAlign));
            w.i32(item.Picture.Spacing);
        } else if (item.StyleNo == rvsTable) {
            QTextTable *t = item.Table;
            writeTableProperties(w, m_doc.tableProperties(t));
            w.i32(t->rows());
            w.i32(t->columns());
            native::writeColumnWidths(w, t->format().columnWidthConstraints(), t->columns());
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    // Each grid position takes a flag byte, and only main cells have more after
                    // it. A 2 x 2 table with its top row merged gives the flags 1, 0, 1, 1, with a
                    // cell's data after each 1.
                    const bool main = m_doc.isMainCell(t, r, c);
                    w.flag(main);
                    if (!main)
                        continue;
                    const auto [rowSpan, colSpan] = m_doc.cellSpan(t, r, c);
                    w.i32(rowSpan);
                    w.i32(colSpan);
                    writeCellProperties(w, m_doc.cellProperties(t, r, c));
                    // Recursion: a cell is a part with its own item count, one level deeper than
                    // the part that holds the table.
                    part(DocumentPart{t, r, c}, depth + 1);
                }
        }
    }

    const RichDocument &m_doc;
    ByteWriter &m_w;
    const bool m_bodies;
    // Cells of all tables written so far, at any depth.
    qint64 m_cells = 0;
    // Keeps the log to one warning per save, however many tables are flattened.
    bool m_flattenedWarned = false;
};

// ---- reading -------------------------------------------------------------------------------

struct FileTable;

// One parsed item, before anything is built. StyleNo decides which of the other fields were read;
// the rest keep their defaults.
struct FileItem
{
    // Zero or more is a text style number and marks a text item; a negative value is one of the
    // rvs item kinds.
    int StyleNo = 0;
    int ParaNo = 0;
    bool BeginsParagraph = false;
    bool PageBreakBefore = false;
    ListMarker List;
    std::string Tag;
    std::string Name;
    QString Text;
    LineInfo Line;
    PictureInfo Picture;
    // Held by pointer because the types are recursive (item, table, cell, item) and FileTable is
    // still incomplete here. It makes items movable but not copyable.
    std::unique_ptr<FileTable> Table;
};

// A main cell of a parsed table. Positions covered by a merge have no entry, so row and column are
// stored rather than derived from the index.
struct FileCell
{
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColSpan = 1;
    CellProperties Properties;
    std::vector<FileItem> Items;
};

struct FileTable
{
    TableProperties Properties;
    int Rows = 0;
    int Columns = 0;
    // Empty when the table leaves all its columns to the layout, or when the file predates version
    // 4.
    QList<QTextLength> ColumnWidths;
    // Files before version 4 kept the widths only as the cells' best widths.
    bool WidthsFromCells = false;
    // In row order, with fewer than Rows * Columns entries once cells are merged.
    std::vector<FileCell> Cells;
};

// The whole parsed file. Contents tells which sections were present; a field whose bit is missing
// holds a default and not a value of the file, so test the bit before using it.
struct FileContent
{
    unsigned Contents = 0;
    StyleSheet Styles;
    RVRect Margins;
    TColor Color = clNone;
    GraphicRef BackgroundBitmap;
    int BackgroundStyle = 0;
    std::vector<std::string> DocProperties;
    native::PageRecord Page;
    std::vector<FileItem> Items;
};

// Parses one file from start to end. Position, version and budgets are state of that single pass,
// so an instance is good for one read() call. Bad input ends the pass with a FormatError.
class FileReader
{
public:
    explicit FileReader(std::string_view bytes)
        : m_r(bytes)
    {}

    FileContent read()
    {
        FileContent f;
        m_r.expect(std::string_view(native::kSignature, sizeof native::kSignature),
                   "native signature");
        // Must be known before the rest, because the page bit, line styles, cell side borders and
        // column widths all depend on it.
        m_version = m_r.i32();
        if (m_version < 1 || m_version > native::kVersion)
            m_r.fail("version " + std::to_string(m_version) + " is not known");
        f.Contents = static_cast<unsigned>(m_r.i32());
        // A file that claims a version before 4 and still sets the page bit is refused, as that
        // section did not exist then.
        if ((f.Contents & ~kAllContents) || (m_version < 4 && (f.Contents & kHasPage)))
            m_r.fail("unknown contents");
        if (f.Contents & kHasTextStyles) {
            f.Styles.DefCodePage = m_r.i32();
            f.Styles.SpacesInTab = m_r.ranged(0, 100, "spaces in a tab");
            f.Styles.HoverColor = native::readColor(m_r);
            f.Styles.CheckpointColor = native::readColor(m_r);
            // Drops whatever a new StyleSheet starts with, so that the file's numbers index the
            // file's own styles and the check for an empty list below sees only those.
            f.Styles.TextStyles.clear();
            // 60 is the least number of bytes taken for one style. With 6000 bytes left a count
            // above 100 is refused, which keeps the reserve below from following a forged count.
            const std::size_t n = m_r.count(60, "text styles");
            f.Styles.TextStyles.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                f.Styles.TextStyles.push_back(native::readTextStyle(m_r));
            // Number 0 is the fallback for unknown style numbers in StyleMap, so a sheet has to
            // hold at least one style. The same goes for paragraph styles; list styles may be
            // missing.
            if (f.Styles.TextStyles.empty())
                m_r.fail("a style sheet without text styles");
        }
        if (f.Contents & kHasParaStyles) {
            f.Styles.ParaStyles.clear();
            const std::size_t n = m_r.count(90, "paragraph styles");
            f.Styles.ParaStyles.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                f.Styles.ParaStyles.push_back(native::readParaStyle(m_r));
            if (f.Styles.ParaStyles.empty())
                m_r.fail("a style sheet without paragraph styles");
            const std::size_t lists = m_r.count(7, "list styles");
            f.Styles.ListStyles.reserve(lists);
            for (std::size_t i = 0; i < lists; ++i)
                f.Styles.ListStyles.push_back(native::readListStyle(m_r));
        }
        if (f.Contents & kHasLayout)
            f.Margins = native::readRect(m_r);
        if (f.Contents & kHasBackground) {
            f.Color = native::readColor(m_r);
            f.BackgroundStyle = m_r.ranged(0, 100, "a background style");
            if (m_r.flag())
                f.BackgroundBitmap = readGraphic();
        }
        if (f.Contents & kHasDocProperties) {
            const std::size_t n = m_r.count(4, "document properties");
            f.DocProperties.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                f.DocProperties.push_back(m_r.string());
        }
        if (f.Contents & kHasPage)
            f.Page = native::readPage(m_r);
        f.Items = readPart(0);
        // The items are the last section, so anything left over means that the counts and the
        // contents disagree.
        if (m_r.remaining() != 0)
            m_r.fail("bytes follow the document");
        return f;
    }

private:
    // Reads a picture's kind and its optional body. Without a body the empty bytes still go to the
    // graphic, so its kind is kept.
    GraphicRef readGraphic()
    {
        const auto kind = m_r.enumeration<GraphicKind>(2, "picture kind");
        QByteArray body;
        if (m_r.flag()) {
            const std::string_view b = m_r.bytes();
            // Copied, because the view points into the caller's buffer, which need not outlive the
            // parsed content.
            body = QByteArray(b.data(), static_cast<qsizetype>(b.size()));
        }
        return GraphicRef{Graphic::fromBytes(kind, std::move(body), &m_pixels)};
    }

    std::vector<FileItem> readPart(int depth)
    {
        std::vector<FileItem> items;
        // With 100 bytes left at most 5 items are accepted: 5 * 17 is 85, while 6 * 17 is 102.
        const std::size_t n = m_r.count(kMinItemBytes, "items");
        items.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            items.push_back(readItem(depth));
        return items;
    }

    // The depth is that of the part the item stands in: 0 for the document, and for a cell the
    // level of its table.
    FileItem readItem(int depth)
    {
        FileItem item;
        item.StyleNo = m_r.i32();
        // Refuses negative numbers only. There is no upper check against the styles, as the file
        // may have been saved without them.
        item.ParaNo = m_r.ranged(0, INT32_MAX, "a paragraph style");
        const unsigned flags = m_r.u8();
        if (flags & ~(kBeginsParagraph | kPageBreak | kInList))
            m_r.fail("unknown item flags");
        item.BeginsParagraph = flags & kBeginsParagraph;
        item.PageBreakBefore = flags & kPageBreak;
        item.Tag = m_r.string();
        if (flags & kInList) {
            item.List.ListNo = m_r.ranged(0, INT32_MAX, "a list style");
            // Levels count from 0, so the highest accepted one is kMaxListLevels - 1.
            item.List.Level = m_r.ranged(0, int(kMaxListLevels) - 1, "a list level");
            item.List.StartFrom = m_r.i32();
            item.List.UseStartFrom = m_r.flag();
        }
        if (item.StyleNo >= 0) {
            item.Text = m_r.text();
            return item;
        }
        item.Name = m_r.string();
        switch (item.StyleNo) {
        case rvsBreak:
            item.Line.Color = native::readColor(m_r);
            item.Line.Width = m_r.ranged(0, 1000, "a line width");
            // Version 1 has no such byte; the line then keeps the default style.
            if (m_version >= 2)
                item.Line.Style = m_r.enumeration<LineStyle>(5, "line style");
            break;
        case rvsPicture:
        case rvsHotPicture:
            item.Picture.Graphic = readGraphic();
            item.Picture.Width = m_r.ranged(0, 100000, "a picture width");
            item.Picture.Height = m_r.ranged(0, 100000, "a picture height");
            item.Picture.VAlign = m_r.enumeration<PictureVAlign>(5, "picture alignment");
            item.Picture.Spacing = m_r.ranged(0, 10000, "a picture spacing");
            break;
        case rvsTable:
            // Tested before descending, which also bounds the recursion of readItem, readTable and
            // readPart. A table in a part at kMaxDepth - 1 becomes level kMaxDepth, the deepest
            // one read.
            if (depth >= native::kMaxDepth)
                m_r.fail("tables nested too deep");
            item.Table = readTable(depth + 1);
            break;
        default:
            m_r.fail("unknown item kind " + std::to_string(item.StyleNo));
        }
        // The writer sets the flag for both kinds in all cases, and buildItems adds them as
        // paragraphs of their own without passing the flag on.
        if (!item.BeginsParagraph && (item.StyleNo == rvsBreak || item.StyleNo == rvsTable))
            m_r.fail("a line or table inside a paragraph");
        return item;
    }

    std::unique_ptr<FileTable> readTable(int depth)
    {
        auto t = std::make_unique<FileTable>();
        t->Properties = readTableProperties();
        t->Rows = m_r.ranged(1, native::kMaxRows, "a row count");
        t->Columns = m_r.ranged(1, native::kMaxColumns, "a column count");
        // Computed in 64 bits, before any memory is taken for the grid.
        const qint64 cells = qint64(t->Rows) * t->Columns;
        // Every cell takes at least its flag byte.
        if (cells > qint64(m_r.remaining())
            || !native::tableFits(depth, m_cells, t->Rows, t->Columns))
            m_r.fail("a table larger than the file allows");
        // Added before the cells are read, so nested tables count on top of this one.
        m_cells += cells;
        if (m_version >= 4)
            t->ColumnWidths = native::readColumnWidths(m_r, t->Columns);
        else
            t->WidthsFromCells = true;
        // One entry per grid position, row by row: 1 where an earlier merged cell reaches. It is
        // filled as the cells are read, so each position is checked against all merges before it.
        std::vector<char> covered(static_cast<std::size_t>(cells), 0);
        for (int r = 0; r < t->Rows; ++r)
            for (int c = 0; c < t->Columns; ++c) {
                const bool main = m_r.flag();
                const bool isCovered
                    = covered[std::size_t(r) * std::size_t(t->Columns) + std::size_t(c)];
                // A covered position must not be a main cell, and a free one must be. When the
                // first cell of a 2 x 2 table spans two columns, the grid becomes 0, 1, 0, 0, and
                // the flag at row 0, column 1 has to be 0.
                if (main == isCovered)
                    m_r.fail("table cells that do not fit their merges");
                if (!main)
                    continue;
                FileCell cell;
                cell.Row = r;
                cell.Column = c;
                // The span may reach the last row but not pass it: at row 1 of 3 at most 2.
                // Together with the column limit this keeps the loop below inside the grid.
                cell.RowSpan = m_r.ranged(1, t->Rows - r, "a row span");
                cell.ColSpan = m_r.ranged(1, t->Columns - c, "a column span");
                for (int rr = r; rr < r + cell.RowSpan; ++rr)
                    for (int cc = c; cc < c + cell.ColSpan; ++cc) {
                        char &slot
                            = covered[std::size_t(rr) * std::size_t(t->Columns) + std::size_t(cc)];
                        // Catches a merge that runs into an earlier one. If the cell at row 0,
                        // column 1 spans two rows, a cell at row 1, column 0 spanning two columns
                        // meets its mark at row 1, column 1.
                        if (slot)
                            m_r.fail("merged cells that overlap");
                        // The main cell's own position stays 0, as the mark stands for covered
                        // positions only.
                        slot = (rr != r || cc != c) ? 1 : 0;
                    }
                cell.Properties = readCellProperties();
                // The cell's part takes this table's level, so a table inside it is read as depth
                // + 1.
                cell.Items = readPart(depth);
                t->Cells.push_back(std::move(cell));
            }
        return t;
    }

    TableProperties readTableProperties()
    {
        TableProperties p;
        p.BestWidth = m_r.ranged(-100, 100000, "a table width");
        p.Options = static_cast<unsigned>(m_r.ranged(0, 0xFFFF, "table options"));
        p.PrintOptions = static_cast<unsigned>(m_r.ranged(0, 0xFF, "table print options"));
        p.Color = native::readColor(m_r);
        // Checked against the format's limit and not this table's row count, which comes later in
        // the file.
        p.HeadingRowCount = m_r.ranged(0, native::kMaxRows, "heading rows");
        p.BorderWidth = m_r.ranged(0, 1000, "a border width");
        p.BorderColor = native::readColor(m_r);
        p.BorderLightColor = native::readColor(m_r);
        p.BorderStyle = m_r.enumeration<TableBorderStyle>(3, "table border style");
        p.BorderVSpacing = m_r.ranged(-1000, 1000, "a border spacing");
        p.BorderHSpacing = m_r.ranged(-1000, 1000, "a border spacing");
        p.CellBorderWidth = m_r.ranged(0, 1000, "a cell border width");
        p.CellBorderColor = native::readColor(m_r);
        p.CellBorderLightColor = native::readColor(m_r);
        p.CellBorderStyle = m_r.enumeration<TableBorderStyle>(3, "cell border style");
        p.CellPadding = m_r.ranged(0, 1000, "a cell padding");
        p.CellVSpacing = m_r.ranged(-1000, 1000, "a cell spacing");
        p.CellHSpacing = m_r.ranged(-1000, 1000, "a cell spacing");
        p.VRuleWidth = m_r.ranged(0, 1000, "a rule width");
        p.VRuleColor = native::readColor(m_r);
        p.HRuleWidth = m_r.ranged(0, 1000, "a rule width");
        p.HRuleColor = native::readColor(m_r);
        p.VOutermostRule = m_r.flag();
        p.HOutermostRule = m_r.flag();
        return p;
    }

    CellProperties readCellProperties()
    {
        CellProperties p;
        p.Color = native::readColor(m_r);
        p.VAlign = m_r.enumeration<CellVAlign>(4, "cell alignment");
        p.VisibleBorders = native::readSides(m_r);
        p.BestWidth = m_r.ranged(-100, 100000, "a cell width");
        // Cells of older files keep the default side widths and colours.
        if (m_version >= 3)
            for (std::size_t side = 0; side < 4; ++side) {
                p.SideWidths[side] = m_r.ranged(-1, 1000, "a cell border width");
                p.SideColors[side] = native::readColor(m_r);
            }
        return p;
    }

    ByteReader m_r;
    // Replaced in read() by the file's version before anything depends on it.
    int m_version = native::kVersion;
    // Running total over all tables of the file, the counterpart of the total in PartWriter.
    qint64 m_cells = 0;
    // One budget for the background and all item pictures: 96 * 2^20 is 100663296 pixels, or 384
    // MiB at 4 bytes each.
    qint64 m_pixels = kPixelBudget;
};

// ---- building ------------------------------------------------------------------------------

// Style numbers of the file as the document numbers them.
struct StyleMap
{
    std::vector<int> text;
    std::vector<int> para;
    std::vector<int> list;

    // An empty list means the numbers stay as they are, which is the case when the file's styles
    // replaced the document's or the file brought none. Otherwise the list is indexed by file
    // number: with {0, 3, 5}, 1 becomes 3, while 7 or -1 gives the fallback.
    static int map(const std::vector<int> &numbers, int n, int fallback)
    {
        if (numbers.empty())
            return n;
        return n >= 0 && std::size_t(n) < numbers.size() ? numbers[std::size_t(n)] : fallback;
    }
};

// Replays parsed items through the writer in file order and calls itself for each table cell that
// has items. It relies on the checks of FileReader and makes none of its own on spans or kinds.
void buildItems(RichDocument &doc,
                ItemWriter &w,
                const std::vector<FileItem> &items,
                const StyleMap &map)
{
    for (const FileItem &item : items) {
        const int paraNo = StyleMap::map(map.para, item.ParaNo, 0);
        switch (item.StyleNo) {
        case rvsBreak:
            w.addLine(item.Line, paraNo, item.Tag, item.Name);
            break;
        case rvsPicture:
        case rvsHotPicture:
            w.addPicture(item.Picture,
                         paraNo,
                         item.BeginsParagraph,
                         item.StyleNo == rvsHotPicture,
                         item.Tag,
                         item.Name);
            break;
        case rvsTable: {
            const FileTable &t = *item.Table;
            QTextTable *table
                = w.addTable(t.Rows, t.Columns, t.Properties, paraNo, item.Tag, item.Name);
            // Merged while the cells are still empty, so Qt has no contents to join and each cell
            // is then filled in its final shape.
            for (const FileCell &cell : t.Cells)
                if (cell.RowSpan > 1 || cell.ColSpan > 1)
                    table->mergeCells(cell.Row, cell.Column, cell.RowSpan, cell.ColSpan);
            // Cells as they come from the engine have the default properties and no items;
            // leaving them alone keeps large tables quick. The properties go in after the
            // items: the engine keeps a cell's look in the format of its first paragraph,
            // which an empty cell's paragraph sets anew.
            for (const FileCell &cell : t.Cells) {
                if (cell.Items.empty())
                    continue;
                // Each cell gets a writer of its own, so the outer writer's place in the enclosing
                // part is not disturbed.
                ItemWriter cellWriter(doc, DocumentPart{table, cell.Row, cell.Column});
                buildItems(doc, cellWriter, cell.Items, map);
            }
            for (const FileCell &cell : t.Cells)
                if (!(cell.Properties == CellProperties()))
                    doc.setCellProperties(table, cell.Row, cell.Column, cell.Properties);
            // Has to follow the cell properties, since the widths of these files exist only as the
            // cells' best widths set just above.
            if (t.WidthsFromCells) {
                RichTable::applyColumnWidths(doc, table);
            } else if (!t.ColumnWidths.isEmpty()) {
                // Changes a copy of the current format, so the table properties given to addTable
                // stay in place.
                QTextTableFormat f = table->format();
                f.setColumnWidthConstraints(t.ColumnWidths);
                table->setFormat(f);
            }
            break;
        }
        // Only text arrives here, as readItem refuses unknown negative kinds.
        default:
            w.addText(item.Text,
                      StyleMap::map(map.text, item.StyleNo, 0),
                      paraNo,
                      item.BeginsParagraph,
                      item.Tag);
            break;
        }
        // Page break and list act on the paragraph the item has just begun, so they can only be
        // set after the item was added.
        if (item.BeginsParagraph) {
            if (item.PageBreakBefore)
                w.setPageBreakBefore(true);
            if (item.List.ListNo >= 0) {
                ListMarker marker = item.List;
                // An unknown list maps to -1 and leaves the paragraph without a list, where an
                // unknown text or paragraph style falls back to style 0.
                marker.ListNo = StyleMap::map(map.list, marker.ListNo, -1);
                if (marker.ListNo >= 0)
                    w.setList(marker);
            }
        }
    }
}

// Turns the reader's exceptions into an empty result: the detail goes to the log, the reason for
// the user to `error`, if given. On success `error` is not touched.
std::optional<FileContent> parse(std::string_view bytes, std::string *error)
{
    try {
        return FileReader(bytes).read();
    } catch (const FormatError &e) {
        qCWarning(lcPlatform) << "A native document could not be read:" << e.detail().c_str();
        if (error)
            *error = e.what();
    }
    return std::nullopt;
}

} // namespace

// Builds the file in memory. The options select the sections; the items have no bit in the mask
// and are written in any case.
std::string SaveNative(const RichDocument &document, unsigned options)
{
    std::string out;
    ByteWriter w(out);
    out.append(native::kSignature, sizeof native::kSignature);
    w.i32(native::kVersion);
    // The page goes with the document's properties, as its paper and margins are the
    // document's, not the editor's.
    const native::PageRecord page
        = native::pageOf(document.textDocument().rootFrame()->frameFormat());
    // The mask is fixed before anything is written, and the sections below test the mask and not
    // the options, so what is announced and what follows cannot differ. An empty page gets no bit
    // even when properties are saved.
    const unsigned contents = (options & rvfoSaveTextStyles ? kHasTextStyles : 0)
                              | (options & rvfoSaveParaStyles ? kHasParaStyles : 0)
                              | (options & rvfoSaveLayout ? kHasLayout : 0)
                              | (options & rvfoSaveDocProperties ? kHasDocProperties : 0)
                              | (options & rvfoSaveBack ? kHasBackground : 0)
                              | ((options & rvfoSaveDocProperties) && !page.empty() ? kHasPage : 0);
    w.i32(contents);
    const StyleSheet &styles = document.styles();
    if (contents & kHasTextStyles) {
        w.i32(styles.DefCodePage);
        w.i32(styles.SpacesInTab);
        native::writeColor(w, styles.HoverColor);
        native::writeColor(w, styles.CheckpointColor);
        w.i32(static_cast<std::int64_t>(styles.TextStyles.size()));
        for (const TextStyle &s : styles.TextStyles)
            native::writeTextStyle(w, s);
    }
    if (contents & kHasParaStyles) {
        w.i32(static_cast<std::int64_t>(styles.ParaStyles.size()));
        for (const ParaStyle &s : styles.ParaStyles)
            native::writeParaStyle(w, s);
        w.i32(static_cast<std::int64_t>(styles.ListStyles.size()));
        for (const ListStyle &s : styles.ListStyles)
            native::writeListStyle(w, s);
    }
    if (contents & kHasLayout)
        native::writeRect(w, document.margins());
    if (contents & kHasBackground) {
        native::writeColor(w, document.Color);
        w.i32(document.BackgroundStyle);
        // Tells whether a bitmap exists at all; a second flag inside writeGraphic tells whether
        // its body follows.
        w.flag(document.BackgroundBitmap.graphic != nullptr);
        if (document.BackgroundBitmap.graphic)
            writeGraphic(w, document.BackgroundBitmap, options & rvfoSavePicturesBody);
    }
    if (contents & kHasDocProperties) {
        w.i32(static_cast<std::int64_t>(document.DocProperties.size()));
        for (const std::string &p : document.DocProperties)
            w.bytes(p);
    }
    if (contents & kHasPage)
        native::writePage(w, page);
    PartWriter(document, w, options & rvfoSavePicturesBody).part(DocumentPart(), 0);
    return out;
}

void SaveNative(const RichDocument &document, Stream &stream, unsigned options)
{
    // The file is complete before the stream is touched, so a failure while building it writes
    // nothing.
    stream.writeBuffer(SaveNative(document, options));
}

// Replaces the whole document. A file that cannot be read leaves it empty, not as it was.
bool LoadNative(RichDocument &document,
                std::string_view bytes,
                unsigned options,
                std::string *error)
{
    std::optional<FileContent> file = parse(bytes, error);
    QTextDocument &text = document.textDocument();
    const bool undo = text.isUndoRedoEnabled();
    // Loading is no step to undo: switching this off drops Qt's undo history and keeps the rebuild
    // from being recorded. Both ways out below restore the caller's setting.
    text.setUndoRedoEnabled(false);
    document.clear();
    if (!file) {
        text.setUndoRedoEnabled(undo);
        return false;
    }
    // Styles are taken whenever the file has them, whatever the options say, because the item
    // numbers refer to them. They must be in place before the items are built.
    if (file->Contents & (kHasTextStyles | kHasParaStyles)) {
        // Starts from the document's current styles, so a file with only one of the two kinds
        // leaves the other as it is.
        StyleSheet styles = document.styles();
        if (file->Contents & kHasTextStyles) {
            styles.TextStyles = std::move(file->Styles.TextStyles);
            styles.DefCodePage = file->Styles.DefCodePage;
            styles.SpacesInTab = file->Styles.SpacesInTab;
            styles.HoverColor = file->Styles.HoverColor;
            styles.CheckpointColor = file->Styles.CheckpointColor;
        }
        if (file->Contents & kHasParaStyles) {
            styles.ParaStyles = std::move(file->Styles.ParaStyles);
            styles.ListStyles = std::move(file->Styles.ListStyles);
        }
        document.setStyles(std::move(styles));
    }
    // As with the sections below, both must agree: the file has to hold the section and the caller
    // has to ask for it.
    if ((file->Contents & kHasLayout) && (options & rvfoLoadLayout))
        document.setMargins(file->Margins);
    if ((file->Contents & kHasBackground) && (options & rvfoLoadBack)) {
        document.setColor(file->Color);
        document.BackgroundBitmap = file->BackgroundBitmap;
        document.BackgroundStyle = file->BackgroundStyle;
    }
    if ((file->Contents & kHasDocProperties) && (options & rvfoLoadDocProperties))
        document.DocProperties = std::move(file->DocProperties);
    // The page follows the option for document properties, just as in saving.
    if ((file->Contents & kHasPage) && (options & rvfoLoadDocProperties)) {
        QTextFrameFormat root = text.rootFrame()->frameFormat();
        native::setPage(root, file->Page);
        text.rootFrame()->setFrameFormat(root);
    }
    {
        QTextCursor block(&text);
        block.beginEditBlock();
        ItemWriter w(document, DocumentPart());
        // The empty map keeps the numbers unchanged, since the file's own styles are now the
        // document's.
        buildItems(document, w, file->Items, StyleMap());
        block.endEditBlock();
    }
    text.setUndoRedoEnabled(undo);
    return true;
}

bool LoadNative(RichDocument &document, Stream &stream, unsigned options, std::string *error)
{
    std::string bytes;
    try {
        // Reads the stream from its beginning, wherever its position was.
        stream.setPosition(0);
        bytes.resize(static_cast<std::size_t>(stream.size()));
        stream.readBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    } catch (const StreamError &e) {
        qCWarning(lcPlatform) << "A native document could not be read from its stream:"
                              << exceptionText(e);
        if (error)
            *error = e.what();
        // Matches the outcome of a damaged file: an unreadable stream also leaves an empty
        // document.
        document.clear();
        return false;
    }
    return LoadNative(document, bytes, options, error);
}

// Adds a file's items at a cursor and keeps the rest of the document. Margins, background,
// properties and page of the file are ignored. A file that cannot be read changes nothing.
bool InsertNative(RichDocument &document,
                  const QTextCursor &at,
                  std::string_view bytes,
                  std::string *error,
                  const std::function<void()> &read)
{
    std::optional<FileContent> file = parse(bytes, error);
    if (!file)
        return false;
    // Called once the file has proved readable and before the first change, so a caller can
    // prepare here without having to take it back on a bad file.
    if (read)
        read();
    StyleSheet &styles = document.styles();
    StyleMap map;
    if (file->Contents & kHasTextStyles) {
        // Merging changes the document's style sheet in place and returns, for each style of the
        // file, its number there; the items are translated through that list.
        map.text = styles.mergeTextStyles(file->Styles.TextStyles);
    }
    if (file->Contents & kHasParaStyles) {
        map.para = styles.mergeParaStyles(file->Styles.ParaStyles);
        map.list = styles.mergeListStyles(file->Styles.ListStyles);
    }
    // Lets inserted text or a picture continue the paragraph at the cursor. Clearing the flag also
    // drops that first item's page break and list, as buildItems applies them only to an item that
    // begins a paragraph. Tables and lines keep the flag, as they need a paragraph of their own.
    if (!file->Items.empty() && file->Items.front().StyleNo != rvsTable
        && file->Items.front().StyleNo != rvsBreak)
        file->Items.front().BeginsParagraph = false;
    QTextCursor edit(at);
    // Groups the whole insertion into a single undo step.
    edit.beginEditBlock();
    ItemWriter w(document, at);
    buildItems(document, w, file->Items, map);
    edit.endEditBlock();
    return true;
}

// Looks at the signature only, so a file it accepts can still fail to load, for instance over its
// version. Input shorter than the signature compares unequal and gives false.
bool IsNativeFormat(std::string_view bytes)
{
    return bytes.substr(0, sizeof native::kSignature)
           == std::string_view(native::kSignature, sizeof native::kSignature);
}

} // namespace platform
