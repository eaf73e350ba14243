#pragma once

#include "platform/richtext/Graphic.h"
#include "platform/richtext/StyleSheet.h"

#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextList;
class QTextTable;

namespace platform {

class RichItemIndex;
class RichTextDocument;

// Item kinds as the editing commands number them; a text item's kind is its text style number.
constexpr int rvsBreak = -1; // a horizontal line
constexpr int rvsPicture = -3;
constexpr int rvsComponent = -5;   // a control; documents here never hold one
constexpr int rvsHotPicture = -10; // a picture that is a link
constexpr int rvsTable = -60;

// Vertical alignment of a picture in its line.
enum class PictureVAlign : std::uint8_t {
    Baseline = 0,
    Middle = 1,
    AbsTop = 2,
    AbsBottom = 3,
    AbsMiddle = 4
};

struct PictureInfo
{
    GraphicRef Graphic;
    int Width = 0; // display size in pixels; 0 = the graphic's own
    int Height = 0;
    PictureVAlign VAlign = PictureVAlign::Baseline;
    int Spacing = 0; // empty room round the picture

    bool operator==(const PictureInfo &) const = default;
};

// How a horizontal line is drawn.
enum class LineStyle : std::uint8_t { Line = 0, Rectangle = 1, ThreeD = 2, Dotted = 3, Dashed = 4 };

struct LineInfo
{
    TColor Color = clWindowText;
    int Width = 1;
    LineStyle Style = LineStyle::Line;
    bool operator==(const LineInfo &) const = default;
};

// A paragraph's place in a list.
struct ListMarker
{
    int ListNo = -1; // -1: no list
    int Level = 0;
    int StartFrom = 1;
    bool UseStartFrom = false;
    bool operator==(const ListMarker &) const = default;
};

enum class TableBorderStyle : std::uint8_t { Raised = 0, Lowered = 1, Color = 2 };

// A table's look, everything the insert-table command sets.
struct TableProperties
{
    int BestWidth = 0; // < 0: percent of the available width, 0: automatic, > 0: pixels
    unsigned Options = 0;
    unsigned PrintOptions = 0;
    TColor Color = clNone;
    int HeadingRowCount = 0;
    int BorderWidth = 1;
    TColor BorderColor = clWindowText;
    TColor BorderLightColor = clBtnHighlight;
    TableBorderStyle BorderStyle = TableBorderStyle::Raised;
    int BorderVSpacing = 2;
    int BorderHSpacing = 2;
    int CellBorderWidth = 1;
    TColor CellBorderColor = clWindowText;
    TColor CellBorderLightColor = clBtnHighlight;
    TableBorderStyle CellBorderStyle = TableBorderStyle::Raised;
    int CellPadding = 1;
    int CellVSpacing = 2;
    int CellHSpacing = 2;
    int VRuleWidth = 0;
    TColor VRuleColor = clWindowText;
    int HRuleWidth = 0;
    TColor HRuleColor = clWindowText;
    bool VOutermostRule = false;
    bool HOutermostRule = false;

    bool operator==(const TableProperties &) const = default;
};

enum class CellVAlign : std::uint8_t { Top = 0, Middle = 1, Bottom = 2, Default = 3 };

struct CellProperties
{
    TColor Color = clNone;
    CellVAlign VAlign = CellVAlign::Default;
    RVBooleanRect VisibleBorders;
    int BestWidth = 0;
    // A visible side's own line as documents of other programs give it (left, top, right,
    // bottom): its width in twips (-1: the table's cell border width) and colour (clNone: the
    // table's cell border colour).
    std::array<int, 4> SideWidths{-1, -1, -1, -1};
    std::array<TColor, 4> SideColors{clNone, clNone, clNone, clNone};
    bool operator==(const CellProperties &) const = default;
};

// A run of items: the document itself or one table cell, which is a document of its own.
struct DocumentPart
{
    QTextTable *table = nullptr; // none: the document
    int row = 0;
    int column = 0;

    bool isCell() const { return table != nullptr; }
};

// One item of a part, as the commands see it.
struct RichItem
{
    int StyleNo = 0; // the kind: a text style number, or rvsBreak ... rvsTable
    int ParaNo = 0;
    bool BeginsParagraph = false;
    bool PageBreakBefore = false; // only on an item that begins a paragraph
    ListMarker List;              // the paragraph's, on the item that begins it
    QString Text;                 // text items
    std::string Tag;
    std::string Name; // pictures, lines and tables
    PictureInfo Picture;
    LineInfo Line;
    QTextTable *Table = nullptr;
    // Where the item is in the underlying document; a table spans its frame.
    int Position = 0;
    int Length = 0;

    bool isText() const { return StyleNo >= 0; }
    bool isPicture() const { return StyleNo == rvsPicture || StyleNo == rvsHotPicture; }
};

// A caret place: an item of a part and an offset in it. Text items count offsets in
// characters from 0 to the length; other items have offset 0 (before) or 1 (after).
struct ItemPosition
{
    DocumentPart part;
    int item = -1; // -1: the part has no item
    int offset = 0;
};

// New style numbers by old number, one list per kind; -1: the style is deleted.
struct StyleRenumbering
{
    std::vector<int> Text;
    std::vector<int> Para;
    std::vector<int> List;
};

// A rich-text document: a style sheet, the content in a QTextDocument whose formats carry the
// style numbers, tags and item properties, and the item view computed from it. The visible
// formatting of text and paragraphs is always derived from the style records, so setting a
// number is enough to restyle.
class RichDocument final
{
public:
    RichDocument();
    ~RichDocument();
    RichDocument(const RichDocument &) = delete;
    RichDocument &operator=(const RichDocument &) = delete;

    QTextDocument &textDocument();
    const QTextDocument &textDocument() const;
    StyleSheet &styles() { return m_styles; }
    const StyleSheet &styles() const { return m_styles; }
    // Replaces the sheet; the formats of the content are derived again.
    void setStyles(StyleSheet styles);
    // To be called when a style of the sheet changed in place.
    void restyle();

    // Keeps the styles the renumbering gives a number, under that number, and renumbers the
    // references to them: the numbers in the content's formats (table cells' included) and the
    // text styles' `NextStyleNo`. A reference to a deleted style falls back to style 0 (no
    // list, no next style). The undo history is forgotten, as its steps hold the old numbers.
    void renumberStyles(const StyleRenumbering &numbers);

    // Empties the content (the style sheet, layout and properties stay).
    void clear();
    // Empties content, layout, background and properties, and gives a fresh style sheet.
    void reset();
    // A copy of content, styles, margins, background and properties, laid out on its own.
    std::unique_ptr<RichDocument> copy() const;

    // Margins in pixels, on the document's root frame.
    RVRect margins() const;
    void setMargins(const RVRect &margins);
    // The background colour (clNone: the editor's) and picture with its placing.
    TColor Color = clNone;
    GraphicRef BackgroundBitmap;
    int BackgroundStyle = 0;
    void setColor(TColor color);
    std::vector<std::string> DocProperties;

    // The items of a part in order; tables once each, their cells as parts of their own.
    std::vector<RichItem> items(const DocumentPart &part = {}) const;
    // Items first to last of a part (as far as the part has them). In the document's own part
    // only the paragraphs holding them are read; a cell is read whole.
    std::vector<RichItem> items(const DocumentPart &part, int first, int last) const;
    std::optional<RichItem> item(const DocumentPart &part, int itemNo) const;
    int itemCount(const DocumentPart &part = {}) const;
    // The innermost cell holding a document position and the item there; a position in no item
    // (a place holder in front of a table) has item -1.
    ItemPosition itemPositionAt(int position) const;
    // The document position of an item place; -1 when the place does not exist.
    int charCountAt(const ItemPosition &at) const;
    // The number of items of the paragraph holding a document position.
    int paragraphItemCount(int position) const;
    // The cells holding a document position, outermost first.
    std::vector<DocumentPart> cellsAt(int position) const;
    // The number of a table among the items of the part that holds it; -1 when it is none of
    // them.
    int tableItemNo(const DocumentPart &holder, const QTextTable *table) const;
    // Whether a table is among items first to last of the part.
    bool hasTableAmong(const DocumentPart &part, int first, int last) const;
    // How many paragraphs the item walks have read in this document so far: what the cost of
    // finding items grows with.
    std::uint64_t walkedParagraphs() const { return m_walkedParagraphs; }

    // Table access; cells covered by a merge have no part of their own.
    TableProperties tableProperties(const QTextTable *table) const;
    void setTableProperties(QTextTable *table, const TableProperties &properties);
    // The picture drawn tiled behind a table's cells (nullptr: none).
    std::shared_ptr<const Graphic> tableBackground(const QTextTable *table) const;
    void setTableBackground(QTextTable *table, std::shared_ptr<const Graphic> graphic);
    CellProperties cellProperties(const QTextTable *table, int row, int column) const;
    void
    setCellProperties(QTextTable *table, int row, int column, const CellProperties &properties);
    // True when (row, column) is the top-left cell of its (possibly merged) cell; the spans.
    bool isMainCell(const QTextTable *table, int row, int column) const;
    std::pair<int, int> cellSpan(const QTextTable *table, int row, int column) const;

    // The formats the style records give, with their numbers (and a tag) on them.
    QTextCharFormat textFormat(int styleNo, const std::string &tag = {});
    QTextBlockFormat paraFormat(int paraNo, bool pageBreakBefore, const ListMarker &list);

    // The block's list, made visible; a list style that does not exist leaves the block plain.
    void applyList(const QTextBlock &block, const ListMarker &marker);

    // Whether an edit block is open: the engine holds its change signals back meanwhile, so
    // what is kept up to date by them may be out of date.
    bool editBlockOpen() const;

private:
    void attach(std::unique_ptr<RichTextDocument> document);

    mutable std::uint64_t m_walkedParagraphs = 0;
    // The document's own part's item numbers; made with the document, which it outlives.
    std::unique_ptr<RichItemIndex> m_index;
    std::unique_ptr<RichTextDocument> m_document;
    StyleSheet m_styles;
    // Formats made from the style records, by style number; emptied on restyle.
    std::vector<QTextCharFormat> m_textFormats;
    std::vector<QTextBlockFormat> m_paraFormats;
    std::map<std::pair<int, int>, QPointer<QTextList>> m_lists;
};

// How the engine places a picture of the alignment in its line.
QTextCharFormat::VerticalAlignment pictureAlignment(PictureVAlign valign);
// The format of a picture item's character.
QTextCharFormat pictureFormat(const PictureInfo &picture,
                              bool hot,
                              const std::string &tag = {},
                              const std::string &name = {});

// Makes a paragraph's or a table's format begin a new page, or no longer.
void setPageBreakBefore(QTextFormat &format, bool on);

// Adds items at a cursor position of a document, as the loader and the building code do: an
// item that begins a paragraph opens a new one (or takes over the empty place holder the
// engine keeps before and after tables), other items go into the current paragraph.
class ItemWriter final
{
public:
    // At the end of a part.
    ItemWriter(RichDocument &document, const DocumentPart &part);
    // At a cursor position; text after it follows the last item written.
    ItemWriter(RichDocument &document, const QTextCursor &at);

    void addText(const QString &text,
                 int styleNo,
                 int paraNo,
                 bool beginsParagraph,
                 const std::string &tag = {});
    void addPicture(const PictureInfo &picture,
                    int paraNo,
                    bool beginsParagraph,
                    bool hot = false,
                    const std::string &tag = {},
                    const std::string &name = {});
    void addLine(const LineInfo &line,
                 int paraNo,
                 const std::string &tag = {},
                 const std::string &name = {});
    // A table in a paragraph of its own.
    QTextTable *addTable(int rows,
                         int columns,
                         const TableProperties &properties,
                         int paraNo,
                         const std::string &tag = {},
                         const std::string &name = {});
    // The paragraph (or table) the last item went into.
    void setPageBreakBefore(bool on);
    void setList(const ListMarker &marker);

    int position() const { return m_cursor.position(); }

private:
    void beginItem(bool beginsParagraph, int paraNo);
    void insertObject(const QTextCharFormat &format);

    RichDocument &m_document;
    QTextCursor m_cursor;
    bool m_started = false;
    // The table just written: a page break then belongs to it.
    QTextTable *m_lastTable = nullptr;
};

// The user properties and object types of the formats that carry the items' data.
namespace richprops {
constexpr int StyleNo = QTextFormat::UserProperty + 1;
constexpr int Tag = QTextFormat::UserProperty + 2;
constexpr int Name = QTextFormat::UserProperty + 3;
constexpr int ParaNo = QTextFormat::UserProperty + 4;
constexpr int PageBreak = QTextFormat::UserProperty + 5;
constexpr int ItemBlock = QTextFormat::UserProperty + 6;
constexpr int List = QTextFormat::UserProperty + 7;
constexpr int Picture = QTextFormat::UserProperty + 8;
constexpr int Hot = QTextFormat::UserProperty + 9;
constexpr int Line = QTextFormat::UserProperty + 10;
constexpr int Table = QTextFormat::UserProperty + 11;
constexpr int Cell = QTextFormat::UserProperty + 12;
// On a list format: the engine's list style the level stands for.
constexpr int ListEngineStyle = QTextFormat::UserProperty + 13;
// On a table format: its background picture (a GraphicRef).
constexpr int TableBackground = QTextFormat::UserProperty + 14;
constexpr int PictureObject = QTextFormat::UserObject + 1;
constexpr int LineObject = QTextFormat::UserObject + 2;
} // namespace richprops

} // namespace platform

Q_DECLARE_METATYPE(platform::PictureInfo)
Q_DECLARE_METATYPE(platform::LineInfo)
Q_DECLARE_METATYPE(platform::ListMarker)
Q_DECLARE_METATYPE(platform::TableProperties)
Q_DECLARE_METATYPE(platform::CellProperties)
