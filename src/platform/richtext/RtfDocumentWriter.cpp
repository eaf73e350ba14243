/*
 * Turns a QTextDocument, or the part of one that a cursor selects, into RTF, and works out how
 * wide a page's text is in twips. Frames are walked recursively down to blocks and runs, appending
 * RTF as they go, while font, colour and list indexes are handed out on first use. RTF wants those
 * tables ahead of the text that refers to them, so the body is finished before the file header is
 * assembled. Page headers and footers, kept as RTF on the root frame, are read back into documents
 * and take the same walk, so their font and colour indexes point into the same tables.
 */
#include "platform/richtext/RtfWriter.h"

#include "platform/Logging.h"
#include "platform/picture/MetafileRaster.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RtfReader.h"
#include "platform/text/Cp1252.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace platform {

namespace {

// All three are in twips, 1440 to the inch. The text width they give is 11906 - 2 * 1134 = 9638,
// which is both the initial m_pageTwips and what PageTextTwips returns for a document without a
// paper width.
constexpr int kA4Twips = 11906;
constexpr int kA4HeightTwips = 16838;
constexpr int kTwoCentimetres = 1134;

// Qt lengths are taken at 96 pixels to the inch, so one pixel is 1440 / 96 = 15 twips: a 10 pixel
// margin becomes 150. Halves round away from zero, and negative lengths such as a hanging indent
// stay negative.
int twips(qreal pixels)
{
    return int(std::lround(pixels * 15.0));
}

// No delimiter is added after the number, so the caller must follow it with a backslash, a brace,
// a space or a line end. A digit coming straight after it would be read as part of the value.
void appendNumber(std::string &out, const char *word, long long value)
{
    out += word;
    out += std::to_string(value);
}

// Text in RTF's escapes: cp1252 bytes above ASCII as \'xx, other characters as \uN with "?"
// for readers without Unicode.
void appendText(std::string &out, const QString &text)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // These three are RTF's own syntax. Unescaped, a brace in the text would open or close a
        // group and unbalance the whole file.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == 0xA0) {
            // The no-break space has its own control symbol and is caught here, before the cp1252
            // branch would write it as a byte.
            out += "\\~";
        } else if (u == QChar::ObjectReplacementCharacter || u < 0x20) {
            // Object characters stand for pictures and the like, which writeFragment handles by
            // their format. Control characters have no meaning as RTF text; the tab is already
            // handled above.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else if (const int byte = ch.isSurrogate() ? -1 : Cp1252::fromUnicode(u); byte >= 0) {
            out += "\\'";
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        } else {
            appendNumber(out, "\\u", static_cast<std::int16_t>(u));
            out += '?';
        }
    }
}

// Writes one document: the body first, collecting the fonts, colours and lists it uses, then
// the header with their tables in front of it.
class DocumentWriter final
{
public:
    DocumentWriter(const QTextDocument &document,
                   const QTextDocument &resources,
                   const RtfLinkHook &links,
                   int positionOffset)
        : m_document(&document)
        , m_resources(&resources)
        , m_links(links)
        , m_positionOffset(positionOffset)
    {}

    std::string write();

private:
    int fontIndex(const QTextCharFormat &f);
    int colorIndex(const QColor &c);
    int listIndex(const QTextList *list);
    std::string charProps(const QTextCharFormat &f);
    void writeFrame(const QTextFrame *frame, std::string &out, bool &first);
    void writeTable(const QTextTable *table, std::string &out);
    // Each column's width in twips as the table is laid out on the page.
    std::vector<int> columnTwips(const QTextTable *table) const;
    // A cell's borders (its own, else the table's) and shading, in front of its \cellx.
    std::string cellLook(const QTextTableCellFormat &cell, const QTextTableFormat &table);
    void writeBlock(const QTextBlock &block, std::string &out, bool inTable);
    void writeFragment(const QTextFragment &fragment, std::string &out);
    void writePicture(const QTextImageFormat &f, std::string &out);
    void writePictureItem(const QTextCharFormat &f, std::string &out);
    void writeImage(const QImage &image,
                    qreal width,
                    qreal height,
                    const QString &name,
                    const QByteArray &original,
                    std::string &out);
    // The page setup, headers and footers a read from RTF left on the root frame.
    std::string pageGroups();
    // The body of another document (a header or footer) with this document's tables.
    std::string writePart(const QTextDocument &part);
    // The opening of a HYPERLINK field up to its result text.
    std::string openLink(const QString &href, int position);

    // The document being written: the main one, or for a while its header or footer.
    const QTextDocument *m_document;
    // Where writePicture looks up images by name. For a selection this is the source document and
    // not the temporary copy; for a header or footer it is that part itself.
    const QTextDocument *m_resources;
    // Set while writePart runs, to keep openLink from calling the link hook.
    bool m_inPart = false;
    // The position in this vector is the number written after \f, and likewise for the colours and
    // lists below, which count from 1. Entries may only be appended: reordering or removing one
    // would break references already in the text.
    std::vector<QString> m_fonts;
    std::vector<QColor> m_colors;
    std::vector<const QTextList *> m_lists;
    // The character properties in force at the current point of the output, as charProps wrote
    // them. Empty means unknown, so the next plain run writes its own.
    std::string m_lastProps;
    // Held by reference, so the hook must outlive the writer. Both public functions use the writer
    // within one expression, which ensures that.
    const RtfLinkHook &m_links;
    // The source position of the written document's start (a selection's start).
    int m_positionOffset = 0;
    // The source position of the run or picture being written, set by writeFragment and passed to
    // the link hook by openLink.
    int m_position = 0;
    // The main document's page text width, for its header and footer too.
    int m_pageTwips = kA4Twips - 2 * kTwoCentimetres;
};

// Only the first family of a format counts. A run without one takes the default font of the
// document being written, which inside a header or footer is the part's own.
int DocumentWriter::fontIndex(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? m_document->defaultFont().family() : families[0];
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == family)
            return int(i);
    m_fonts.push_back(family);
    return int(m_fonts.size()) - 1;
}

// Index 0 is the empty first entry that write() puts in the colour table, the reader's automatic
// colour, so real colours start at 1. Comparing by rgb() ignores alpha, which the table cannot
// hold: colours that differ only in alpha share an entry.
int DocumentWriter::colorIndex(const QColor &c)
{
    const QRgb rgb = c.rgb();
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i].rgb() == rgb)
            return int(i) + 1;
    m_colors.push_back(c);
    return int(m_colors.size());
}

// Lists are told apart by object and not by format, so two lists that look alike keep separate
// numbers and each counts for itself. The result serves as the \ls value and, in write(), as the
// matching \listid.
int DocumentWriter::listIndex(const QTextList *list)
{
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        if (m_lists[i] == list)
            return int(i) + 1;
    m_lists.push_back(list);
    return int(m_lists.size());
}

// The string starts with \plain, which resets all character properties, so it describes a run
// completely whatever came before it. That lets writeFragment compare two such strings to decide
// whether anything changed.
std::string DocumentWriter::charProps(const QTextCharFormat &f)
{
    std::string p = "\\plain";
    appendNumber(p, "\\f", fontIndex(f));
    const qreal size
        = f.fontPointSize() > 0 ? f.fontPointSize() : m_document->defaultFont().pointSizeF();
    // \fs counts half points, so 10.5 pt becomes \fs21 without loss.
    appendNumber(p, "\\fs", std::lround(size * 2));
    if (f.fontWeight() >= QFont::Bold)
        p += "\\b";
    if (f.fontItalic())
        p += "\\i";
    if (f.fontUnderline())
        p += "\\ul";
    if (f.fontStrikeOut())
        p += "\\strike";
    if (f.foreground().style() != Qt::NoBrush)
        appendNumber(p, "\\cf", colorIndex(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush)
        appendNumber(p, "\\highlight", colorIndex(f.background().color()));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p += "\\sub";
    // The space ends the last control word and is swallowed by the reader. Without it, text
    // starting with a letter or digit would run into that word.
    p += ' ';
    return p;
}

void DocumentWriter::writePicture(const QTextImageFormat &f, std::string &out)
{
    const QVariant resource = m_resources->resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image = resource.value<QImage>();
    // The resource may be stored as either type. If neither gives an image, writeImage gets a null
    // one and leaves the picture out with a warning.
    if (image.isNull())
        image = resource.value<QPixmap>().toImage();
    writeImage(
        image, f.width(), f.height(), f.name(), f.property(kRtfPictureBytes).toByteArray(), out);
}

void DocumentWriter::writePictureItem(const QTextCharFormat &f, std::string &out)
{
    const auto info = f.property(richprops::Picture).value<PictureInfo>();
    const Graphic *g = info.Graphic.graphic.get();
    QImage image;
    if (g && g->isValid() && g->kind() == GraphicKind::Metafile) {
        // RTF readers take PNG everywhere; a drawing goes as its picture at its own size.
        image = picture::RasterizeMetafile(g->picture(),
                                           g->picture().boundingRect(),
                                           QImage::Format_ARGB32_Premultiplied,
                                           Qt::transparent);
    } else if (g && g->isValid()) {
        image = g->image();
    }
    // Only a bitmap's bytes can be reused as they came. A metafile has been drawn into a new image
    // above, so the empty array makes writeImage encode that.
    const QByteArray original = g && g->kind() == GraphicKind::Bitmap ? g->bytes() : QByteArray();
    const QString name = f.stringProperty(richprops::Name);
    const QString href
        = f.boolProperty(richprops::Hot) ? f.stringProperty(richprops::Tag) : QString();
    if (href.isEmpty()) {
        writeImage(image, info.Width, info.Height, name, original, out);
        return;
    }
    const int position = m_position;
    out += openLink(href, position);
    writeImage(image, info.Width, info.Height, name, original, out);
    // Closes the three groups openLink leaves open: the inner result group, \fldrslt and \field.
    out += "}}}";
}

// The hook may change the target and add switches to go after the quoted address. Three groups are
// still open on return, so each caller has to append "}}}" after the result, or the rest of the
// document would become part of the link.
std::string DocumentWriter::openLink(const QString &href, int position)
{
    QString target = href;
    QString extras;
    // The hook knows positions of the document, not of its header or footer.
    if (m_links && !m_inPart)
        m_links(position, target, extras);
    // The address stands between quotes in the field instruction, so a quote inside it would end
    // it early. The replacement comes after the hook so that it covers the hook's target too.
    target.replace(u'"', QLatin1String("%22"));
    std::string out = "{\\field{\\*\\fldinst{HYPERLINK \"";
    appendText(out, target);
    out += '"';
    if (!extras.isEmpty()) {
        out += ' ';
        appendText(out, extras);
    }
    out += "}}{\\fldrslt{";
    return out;
}

void DocumentWriter::writeImage(const QImage &image,
                                qreal width,
                                qreal height,
                                const QString &name,
                                const QByteArray &original,
                                std::string &out)
{
    // The bytes the picture came as, when they still are that picture: no encoding, no loss.
    QByteArray png = original;
    QByteArray kind;
    // The reader identifies the format from the content. Bytes whose pixel size differs from the
    // image are not the picture shown any more, and leave `kind` empty.
    if (!png.isEmpty() && !image.isNull()) {
        QBuffer bytes(&png);
        bytes.open(QIODevice::ReadOnly);
        QImageReader reader(&bytes);
        if (reader.size() == image.size())
            kind = reader.format();
    }
    // RTF can embed PNG and JPEG as they are. Other formats, such as BMP, and bytes that failed
    // the check above are encoded anew as PNG.
    if (kind != "png" && kind != "jpeg") {
        png.clear();
        kind = "png";
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "PNG")) {
            qCWarning(lcPlatform) << "A picture without image data was left out of the RTF:"
                                  << name;
            // Nothing of the picture has been appended yet, so leaving here keeps the braces
            // balanced.
            return;
        }
    }
    // A missing size falls back to the pixel size. \picw and \pich give the pixels of the data,
    // the goal words the size to show it at in twips: 200 pixels wide becomes \picwgoal3000.
    width = width > 0 ? width : image.width();
    height = height > 0 ? height : image.height();
    out += kind == "jpeg" ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    appendNumber(out, "\\picw", image.width());
    appendNumber(out, "\\pich", image.height());
    appendNumber(out, "\\picwgoal", twips(width));
    appendNumber(out, "\\pichgoal", twips(height));
    out += "\r\n";
    const QByteArray hex = png.toHex();
    // Lines of 128 hex digits hold 64 bytes each. Readers skip line ends between the digits, so
    // the breaks only keep lines short.
    for (qsizetype at = 0; at < hex.size(); at += 128) {
        out.append(hex.constData() + at, std::size_t(std::min<qsizetype>(128, hex.size() - at)));
        out += "\r\n";
    }
    out += '}';
}

void DocumentWriter::writeFragment(const QTextFragment &fragment, std::string &out)
{
    const QTextCharFormat f = fragment.charFormat();
    m_position = fragment.position() + m_positionOffset;
    if (f.isImageFormat()) {
        // Neighbouring characters of equal format form one fragment, so the same picture twice in
        // a row arrives here once with length 2 and has to be written twice.
        for (int i = 0; i < fragment.length(); ++i)
            writePicture(f.toImageFormat(), out);
        return;
    }
    if (f.objectType() == richprops::PictureObject) {
        // The position moves along with the pictures, so that the link hook is asked about each
        // one's own place in the document.
        for (int i = 0; i < fragment.length(); ++i, ++m_position)
            writePictureItem(f, out);
        return;
    }
    // RTF has no plain horizontal line; the line is left out rather than written as a
    // stray object character.
    if (f.objectType() == richprops::LineObject)
        return;
    const std::string props = charProps(f);
    if (const int field = f.intProperty(kRtfPageField); field != 0) {
        // The number stays a field, so every page of the letter shows its own.
        out += field == 2 ? "{\\field{\\*\\fldinst NUMPAGES }{\\fldrslt "
                          : "{\\field{\\*\\fldinst PAGE }{\\fldrslt ";
        // Properties written inside a group end with it, so neither fields nor links touch
        // m_lastProps: the text after the closing brace is back in the format that was in force
        // before.
        out += props;
        appendText(out, fragment.text());
        out += "}}";
        return;
    }
    const QString href = f.isAnchor() ? f.anchorHref() : QString();
    if (!href.isEmpty()) {
        out += openLink(href, m_position) + props;
        appendText(out, fragment.text());
        out += "}}}";
        return;
    }
    // Runs in the format already in force need no control words. This holds across paragraphs too,
    // because \pard resets paragraph properties only.
    if (props != m_lastProps) {
        out += props;
        m_lastProps = props;
    }
    appendText(out, fragment.text());
}

void DocumentWriter::writeBlock(const QTextBlock &block, std::string &out, bool inTable)
{
    const QTextBlockFormat f = block.blockFormat();
    // \pard drops all paragraph properties of the paragraph before, including \intbl, which must
    // therefore be repeated for each paragraph in a cell. After the reset only values that differ
    // from RTF's defaults need writing: left alignment and zero lengths are left out.
    out += inTable ? "\\pard\\intbl" : "\\pard";
    // As office programs write it: a property of the paragraph, not a break character.
    if (!inTable && (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        out += "\\pagebb";
    const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        out += "\\qc";
    else if (align & Qt::AlignRight)
        out += "\\qr";
    else if (align & Qt::AlignJustify)
        out += "\\qj";
    const std::pair<const char *, qreal> lengths[] = {{"\\li", f.leftMargin()},
                                                      {"\\ri", f.rightMargin()},
                                                      {"\\fi", f.textIndent()},
                                                      {"\\sb", f.topMargin()},
                                                      {"\\sa", f.bottomMargin()}};
    for (const auto &[word, pixels] : lengths)
        if (twips(pixels) != 0)
            appendNumber(out, word, twips(pixels));
    const QTextList *list = block.textList();
    if (list) {
        appendNumber(out, "\\ls", listIndex(list));
        // Qt counts a list's indent from 1, RTF its levels from 0 to 8: indent 1 gives \ilvl0 and
        // indent 12 is held at \ilvl8, the last of the nine levels that write() defines.
        appendNumber(out, "\\ilvl", std::clamp(list->format().indent() - 1, 0, 8));
    }
    out += ' ';
    if (list) {
        // For readers without the list table.
        out += "{\\listtext ";
        const QString item = list->format().style() == QTextListFormat::ListDisc
                                 ? QString(QChar(0x2022))
                                 : list->itemText(block);
        appendText(out, item);
        out += "\\tab}";
    }
    for (auto it = block.begin(); !it.atEnd(); ++it)
        writeFragment(it.fragment(), out);
}

std::string DocumentWriter::cellLook(const QTextTableCellFormat &cell,
                                     const QTextTableFormat &table)
{
    struct Side
    {
        const char *word;
        QTextFormat::Property width, style, brush;
    };
    static constexpr Side sides[] = {
        {"\\clbrdrt",
         QTextFormat::TableCellTopBorder,
         QTextFormat::TableCellTopBorderStyle,
         QTextFormat::TableCellTopBorderBrush},
        {"\\clbrdrl",
         QTextFormat::TableCellLeftBorder,
         QTextFormat::TableCellLeftBorderStyle,
         QTextFormat::TableCellLeftBorderBrush},
        {"\\clbrdrb",
         QTextFormat::TableCellBottomBorder,
         QTextFormat::TableCellBottomBorderStyle,
         QTextFormat::TableCellBottomBorderBrush},
        {"\\clbrdrr",
         QTextFormat::TableCellRightBorder,
         QTextFormat::TableCellRightBorderStyle,
         QTextFormat::TableCellRightBorderBrush},
    };
    // Decides once for the table whether a cell side without a width of its own gets a line at
    // all.
    const bool tableLines
        = table.border() > 0 && table.borderStyle() != QTextFrameFormat::BorderStyle_None;
    std::string out;
    for (const Side &side : sides) {
        qreal width = 0;
        QBrush brush;
        // A width set on the cell wins even when it is 0 or its style is none, so a cell can
        // switch off one side of the table's border.
        if (cell.hasProperty(side.width)) {
            const bool none = cell.hasProperty(side.style)
                              && cell.intProperty(side.style) == QTextFrameFormat::BorderStyle_None;
            width = none ? 0 : cell.doubleProperty(side.width);
            brush = cell.brushProperty(side.brush);
        } else if (tableLines) {
            // The engine draws the table's border round every cell that has none of its own.
            width = table.border();
            brush = table.borderBrush();
        }
        // 255 is the most \brdrw takes. A 1 pixel line gives 15, a 20 pixel one 300 and so 255; a
        // width of 0 writes no border word for that side.
        const int w = std::clamp(twips(width), 0, 255);
        if (w == 0)
            continue;
        out += side.word;
        appendNumber(out, "\\brdrs\\brdrw", w);
        if (brush.style() != Qt::NoBrush)
            appendNumber(out, "\\brdrcf", colorIndex(brush.color()));
    }
    if (cell.hasProperty(QTextFormat::BackgroundBrush) && cell.background().style() != Qt::NoBrush)
        appendNumber(out, "\\clcbpat", colorIndex(cell.background().color()));
    return out;
}

// Gives one width per grid column, each at least 1, since the \cellx edges that writeTable adds up
// from them must keep rising. On 9638 twips of text, a 50% table is 4819 wide; with one fixed
// column of 100 pixels (1500) and one open column, the latter gets 3319.
std::vector<int> DocumentWriter::columnTwips(const QTextTable *table) const
{
    const QTextTableFormat format = table->format();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    const int columns = table->columns();
    const int available = m_pageTwips;
    const QTextLength width = format.width();
    // -1 marks a table of automatic width, which is never scaled below; its percentages and open
    // columns go by the page's text width instead.
    int tableTwips = -1;
    if (width.type() == QTextLength::PercentageLength)
        tableTwips = int(std::lround(available * std::clamp(width.rawValue(), 1.0, 100.0) / 100));
    else if (width.type() == QTextLength::FixedLength)
        tableTwips = std::max(1, twips(width.rawValue()));
    // Columns of a fixed width keep it, a percentage is of the table; the others share what
    // remains of the table (of the line, in a table of automatic width).
    std::vector<int> out(std::size_t(columns), 0);
    int fixed = 0;
    int open = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength w = c < constraints.size() ? constraints[c] : QTextLength();
        if (w.type() == QTextLength::FixedLength)
            out[std::size_t(c)] = std::max(1, twips(w.rawValue()));
        else if (w.type() == QTextLength::PercentageLength)
            out[std::size_t(c)] = std::max(
                1,
                int(std::lround((tableTwips > 0 ? tableTwips : available) * w.rawValue() / 100)));
        else
            ++open;
        fixed += out[std::size_t(c)];
    }
    if (open > 0) {
        const int rest = (tableTwips > 0 ? tableTwips : available) - fixed;
        // Zero can only mean an open column here, as the fixed and percentage ones were raised to
        // at least 1. When those already use up the table, `rest` may be negative, and 144 twips
        // (a tenth of an inch) keeps the open columns visible.
        for (int &w : out)
            if (w == 0)
                w = std::max(rest / open, 144);
    }
    // A table of its own width is laid out at that width: its columns keep their proportions.
    const long long sum = std::accumulate(out.begin(), out.end(), 0LL);
    // Fixed columns of 1500 and 3000 in a table of 9000 twips become 3000 and 6000.
    if (tableTwips > 0 && sum > 0 && sum != tableTwips)
        for (int &w : out)
            w = std::max(1, int(std::lround(double(w) * tableTwips / double(sum))));
    return out;
}

// RTF has no table object, only rows in sequence: \trowd with the definition of each cell, then
// the cells' contents, then \row. Every row therefore repeats the full definition, and goes over
// the grid twice.
void DocumentWriter::writeTable(const QTextTable *table, std::string &out)
{
    const std::vector<int> widths = columnTwips(table);
    for (int r = 0; r < table->rows(); ++r) {
        out += "\\trowd\\trgaph108";
        int right = 0;
        for (int c = 0; c < table->columns(); ++c) {
            // For a grid place covered by a span, cellAt returns the spanning cell, whose row()
            // and column() are those of its top left corner. A cell at column 1 spanning two
            // columns thus gives \clmgf at c = 1 and \clmrg at c = 2; rows work the same way.
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() == c && cell.columnSpan() > 1)
                out += "\\clmgf";
            else if (cell.column() < c)
                out += "\\clmrg";
            if (cell.row() == r && cell.rowSpan() > 1)
                out += "\\clvmgf";
            else if (cell.row() < r)
                out += "\\clvmrg";
            out += cellLook(cell.format().toTableCellFormat(), table->format());
            right += widths[std::size_t(c)];
            // \cellx is the cell's right edge counted from the start of the row, not its width,
            // and it closes the cell's definition. Merge, border and shading words must come
            // before it.
            appendNumber(out, "\\cellx", right);
        }
        out += "\r\n";
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // Covered places still need an empty cell, since readers pair each \cell with a
                // \cellx by counting. Without it the later contents would slip one column to the
                // left.
                out += "\\pard\\intbl\\cell ";
                continue;
            }
            bool first = true;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (!it.currentBlock().isValid())
                    continue;
                if (!first)
                    out += "\\par\r\n";
                first = false;
                writeBlock(it.currentBlock(), out, true);
            }
            out += "\\cell\r\n";
        }
        out += "\\row\r\n";
    }
}

// `first` is true while no paragraph is open that a \par would have to end. It is passed by
// reference so that a nested frame carries on where its parent stands: \par goes between
// paragraphs, and none follows the last one.
void DocumentWriter::writeFrame(const QTextFrame *frame, std::string &out, bool &first)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const auto *table = qobject_cast<const QTextTable *>(it.currentFrame())) {
            if (!first)
                out += "\\par\r\n";
            writeTable(table, out);
            // \row has already ended the table's last paragraph, so a \par here would add an empty
            // line below the table.
            first = true;
        } else if (it.currentFrame()) {
            writeFrame(it.currentFrame(), out, first);
        } else {
            if (!first)
                out += "\\par\r\n";
            writeBlock(it.currentBlock(), out, false);
            first = false;
        }
    }
}

std::string DocumentWriter::writePart(const QTextDocument &part)
{
    const QTextDocument *document = m_document;
    const QTextDocument *resources = m_resources;
    // Default font and images now come from the part, while the index tables and m_pageTwips stay
    // those of the main document.
    m_document = m_resources = &part;
    m_inPart = true;
    m_lastProps.clear();
    std::string out;
    bool first = true;
    writeFrame(part.rootFrame(), out, first);
    m_document = document;
    m_resources = resources;
    m_inPart = false;
    // The part goes into a group of its own, whose formats end with it. The next run written must
    // state its properties even if they equal the part's last ones.
    m_lastProps.clear();
    return out;
}

std::string DocumentWriter::pageGroups()
{
    const QTextFrameFormat root = m_document->rootFrame()->frameFormat();
    std::string out;
    QVariantList setup = root.property(kRtfPageSetup).toList();
    // Without a paper of its own the document is laid out on A4 with 2 cm margins (its tables'
    // widths are parts of that text width): other readers are told so, or they take their own
    // defaults and the tables no longer fit.
    if (setup.isEmpty() || setup[0].toInt() < 0) {
        // Only the first six entries, paper and margins, are replaced; header and footer distances
        // that follow them are kept. The same test in PageTextTwips yields the A4 text width, and
        // the two have to agree for the table widths to fit.
        setup.resize(std::max<qsizetype>(setup.size(), 6));
        const int page[] = {kA4Twips,
                            kA4HeightTwips,
                            kTwoCentimetres,
                            kTwoCentimetres,
                            kTwoCentimetres,
                            kTwoCentimetres};
        for (std::size_t i = 0; i < std::size(page); ++i)
            setup[qsizetype(i)] = page[i];
    }
    // The order is that of the entries in the kRtfPageSetup list, and a negative entry means that
    // the value was not given. PageTextTwips reads the same list by index: 0 is the paper width, 2
    // and 3 the left and right margins.
    static const char *const words[] = {"\\paperw",
                                        "\\paperh",
                                        "\\margl",
                                        "\\margr",
                                        "\\margt",
                                        "\\margb",
                                        "\\headery",
                                        "\\footery"};
    for (qsizetype i = 0; i < setup.size() && i < 8; ++i)
        if (const int twips = setup[i].toInt(); twips >= 0)
            appendNumber(out, words[i], twips);
    // Readers take the orientation from this word, not from the paper's sides.
    if (setup.size() >= 2 && setup[0].toInt() > setup[1].toInt() && setup[1].toInt() > 0)
        out += "\\landscape";
    if (root.boolProperty(kRtfTitlePage))
        out += "\\titlepg";
    if (!out.empty())
        out += "\r\n";
    const std::pair<int, const char *> parts[] = {{kRtfHeader, "{\\header "},
                                                  {kRtfFooter, "{\\footer "},
                                                  {kRtfFirstHeader, "{\\headerf "},
                                                  {kRtfFirstFooter, "{\\footerf "}};
    for (const auto &[property, word] : parts) {
        const QByteArray rtf = root.property(property).toByteArray();
        if (rtf.isEmpty())
            continue;
        // The stored RTF refers to its own font and colour tables by number. Reading it and
        // writing it again renumbers those references for this file, which pasting the bytes in
        // would not do.
        const auto part
            = ReadRtfDocument(std::string_view(rtf.constData(), std::size_t(rtf.size())));
        out += word + writePart(*part) + "}\r\n";
    }
    return out;
}

std::string DocumentWriter::write()
{
    // Puts the document's default font at index 0, which the \deff0 in the file header names,
    // before any text can claim that place.
    fontIndex(QTextCharFormat());
    // Must precede pageGroups, as tables in headers and footers are measured against it too.
    m_pageTwips = PageTextTwips(*m_document);
    std::string body = pageGroups();
    bool first = true;
    writeFrame(m_document->rootFrame(), body, first);

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        appendNumber(out, "{\\f", long(i));
        out += "\\fnil\\fcharset0 ";
        appendText(out, m_fonts[i]);
        out += ";}";
    }
    // The lone semicolon is entry 0, the automatic colour, and the reason why colorIndex counts
    // from 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor &c : m_colors) {
        appendNumber(out, "\\red", c.red());
        appendNumber(out, "\\green", c.green());
        appendNumber(out, "\\blue", c.blue());
        out += ';';
    }
    out += "}\r\n";
    if (!m_lists.empty()) {
        // Paragraphs name an override with \ls, and the override names the list with \listid. Both
        // tables are filled in one pass with the same number, i + 1, so they cannot drift apart.
        std::string overrides = "{\\*\\listoverridetable";
        out += "{\\*\\listtable";
        for (std::size_t i = 0; i < m_lists.size(); ++i) {
            const QTextListFormat format = m_lists[i]->format();
            const auto style
                = format.hasProperty(richprops::ListEngineStyle)
                      ? QTextListFormat::Style(format.intProperty(richprops::ListEngineStyle))
                      : format.style();
            // These are RTF's number format codes. Every style without a numbering of its own here
            // becomes 23, a bullet.
            const int nfc = style == QTextListFormat::ListDecimal      ? 0
                            : style == QTextListFormat::ListUpperRoman ? 1
                            : style == QTextListFormat::ListLowerRoman ? 2
                            : style == QTextListFormat::ListUpperAlpha ? 3
                            : style == QTextListFormat::ListLowerAlpha ? 4
                                                                       : 23;
            out += "{\\list";
            // A Qt list has a single format, so all nine levels get the same kind; a paragraph
            // picks its level with \ilvl, and the levels differ in placeholder and indent.
            for (int level = 0; level < 9; ++level) {
                appendNumber(out, "{\\listlevel\\levelnfc", nfc);
                out += "\\levelstartat1";
                if (nfc == 23) {
                    out += "{\\leveltext\\'01\\'95;}{\\levelnumbers;}";
                } else {
                    // The first byte is the length of the text: two characters, the placeholder
                    // for this level's number and a full stop. \levelnumbers says that the
                    // placeholder is the first of them. Levels stay within 0 to 8, so the single
                    // digit always completes a two-digit hex byte.
                    out += "{\\leveltext\\'02\\'0" + std::to_string(level) + ".;}";
                    out += "{\\levelnumbers\\'01;}";
                }
                // Each level is indented by another half inch, from 720 twips at level 0 to 6480
                // at level 8, with the number hanging 360 to the left.
                appendNumber(out, "\\fi-360\\li", 720LL * (level + 1));
                out += '}';
            }
            appendNumber(out, "\\listid", long(i) + 1);
            out += "}";
            appendNumber(overrides, "{\\listoverride\\listid", long(i) + 1);
            appendNumber(overrides, "\\listoverridecount0\\ls", long(i) + 1);
            overrides += '}';
        }
        out += "}\r\n" + overrides + "}\r\n";
    }
    out += body;
    out += "}\r\n";
    return out;
}

} // namespace

int PageTextTwips(const QTextDocument &document)
{
    // The page the document was read with, else the one the program prints on: A4 with
    // 2 cm margins. RTF's own defaults stand for what the page setup leaves out.
    const QVariantList setup = document.rootFrame()->frameFormat().property(kRtfPageSetup).toList();
    // An entry counts as given when it exists and is not negative, so a margin of 0 is respected.
    const auto given = [&setup](int i, int otherwise) {
        const int v = i < setup.size() ? setup[i].toInt() : -1;
        return v >= 0 ? v : otherwise;
    };
    if (setup.isEmpty() || given(0, -1) < 0)
        return kA4Twips - 2 * kTwoCentimetres;
    // With a paper width of 12240 and no margins given this is 12240 - 1800 - 1800 = 8640. The
    // floor of one inch keeps wide margins on narrow paper from giving table columns a zero or
    // negative width.
    return std::max(1440, given(0, 12240) - given(2, 1800) - given(3, 1800));
}

std::string WriteRtf(const QTextDocument &document, const RtfLinkHook &links)
{
    return DocumentWriter(document, document, links, 0).write();
}

std::string WriteRtfSelection(const QTextCursor &cursor, const RtfLinkHook &links)
{
    QTextDocument selection;
    // Runs without a font or size of their own resolve against the default font, so the copy needs
    // the source's or they would change their look.
    if (const QTextDocument *source = cursor.document())
        selection.setDefaultFont(source->defaultFont());
    QTextCursor(&selection).insertFragment(cursor.selection());
    // Position 0 of the copy is the selection's start in the source. Passing that start as the
    // offset gives the link hook positions of the source document.
    return DocumentWriter(selection,
                          cursor.document() ? *cursor.document() : selection,
                          links,
                          cursor.selectionStart())
        .write();
}

} // namespace platform
