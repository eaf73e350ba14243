/*
 * Turns a rich document into an HTML page and writes its pictures out as separate files. SaveHtml
 * runs write(), which builds the head and then hands the body to part(); that walks the items in
 * order and calls itself for the content of each table cell. The page text grows in one string
 * passed down by reference, while the picture list and the first sign of failure live in members
 * that write() resets at its start. A failed picture file is noted in m_error, which write()
 * checks at the end. SaveHtml stores the page only after its pictures are on disk.
 */
#include "platform/richtext/RichHtmlWriter.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/picture/MetafileRaster.h"
#include "platform/text/Cp1252.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTextTable>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// The page declares UTF-8, so its text is written in it.
std::string escape(const QString &text)
{
    std::string out;
    // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none is mistaken for one of these ASCII marks.
    for (const char c : text.toUtf8().toStdString()) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    // Lines inside a paragraph.
    std::string::size_type at = 0;
    // The line separator U+2028 in UTF-8. It is replaced after the escaping, or the brackets of
    // the <br> would be escaped too.
    const std::string separator = "\xE2\x80\xA8";
    while ((at = out.find(separator, at)) != std::string::npos) {
        out.replace(at, separator.size(), "<br>");
        // Steps over the four characters of "<br>": with a separator at index 1 the search goes on
        // at 5, the first character after the tag.
        at += 4;
    }
    return out;
}

// Goes through Unicode first, so that CP1252 bytes above 0x7F come out as UTF-8 like the rest of
// the page.
std::string escape(const std::string &cp1252)
{
    return escape(Cp1252::toQString(cp1252));
}

std::string color(TColor c)
{
    // Room for exactly '#', six hex digits and the closing null. Red 255, green 128, blue 0 gives
    // "#ff8000".
    char buffer[8];
    const std::uint32_t rgb = ColorToRGB(c);
    std::snprintf(
        buffer, sizeof buffer, "#%02x%02x%02x", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return buffer;
}

const char *alignment(ParaAlignment a)
{
    switch (a) {
    case ParaAlignment::Right:
        return "right";
    case ParaAlignment::Center:
        return "center";
    case ParaAlignment::Justify:
        return "justify";
    case ParaAlignment::Left:
        break;
    }
    return "left";
}

} // namespace

// Keeps a reference to the document, not a copy: the document must outlive the writer.
RichHtmlWriter::RichHtmlWriter(const RichDocument &document, HtmlFlavour flavour)
    : m_document(document)
    , m_flavour(flavour)
{}

std::string RichHtmlWriter::textLook(const TextStyle &s) const
{
    std::string css = "font-family:'" + escape(s.FontName) + "'; font-size:"
                      + std::to_string(s.Size) + "pt; color:" + color(s.Color) + ";";
    if (s.BackColor != clNone)
        css += " background-color:" + color(s.BackColor) + ";";
    if (s.Style & rvfsBoldBit)
        css += " font-weight:bold;";
    if (s.Style & rvfsItalicBit)
        css += " font-style:italic;";
    // Both lines go into one declaration, because a second text-decoration would replace the
    // first.
    if (s.Style & (rvfsUnderlineBit | rvfsStrikeOutBit))
        css += std::string(" text-decoration:") + (s.Style & rvfsUnderlineBit ? " underline" : "")
               + (s.Style & rvfsStrikeOutBit ? " line-through" : "") + ";";
    return css;
}

std::string RichHtmlWriter::paraLook(const ParaStyle &s) const
{
    std::string css = std::string("text-align:") + alignment(s.Alignment) + ";";
    if (s.LeftIndent)
        css += " margin-left:" + std::to_string(s.LeftIndent) + "px;";
    if (s.RightIndent)
        css += " margin-right:" + std::to_string(s.RightIndent) + "px;";
    if (s.FirstIndent)
        css += " text-indent:" + std::to_string(s.FirstIndent) + "px;";
    // Written even when zero, unlike the indents: browsers give paragraphs margins of their own,
    // which a missing value would leave in place.
    css += " margin-top:" + std::to_string(s.SpaceBefore)
           + "px; margin-bottom:" + std::to_string(s.SpaceAfter) + "px;";
    if (s.Background.Color != clNone)
        css += " background-color:" + color(s.Background.Color) + ";";
    return css;
}

void RichHtmlWriter::styleSheet(std::string &out) const
{
    const StyleSheet &sheet = m_document.styles();
    out += "<style type=\"text/css\">\n";
    // The class number is the style's index in the sheet; part() builds the same names, so both
    // must count alike.
    for (std::size_t i = 0; i < sheet.TextStyles.size(); ++i)
        out += ".rvts" + std::to_string(i) + " { " + textLook(sheet.TextStyles[i]) + " }\n";
    for (std::size_t i = 0; i < sheet.ParaStyles.size(); ++i)
        out += ".rvps" + std::to_string(i) + " { " + paraLook(sheet.ParaStyles[i]) + " }\n";
    out += "</style>\n";
}

// Returns false only when the file could not be written. An item with no graphic, or one that
// cannot be drawn, is left out and returns true, so the page goes on.
bool RichHtmlWriter::picture(const RichItem &item, std::string &out)
{
    const Graphic *g = item.Picture.Graphic.graphic.get();
    if (!g)
        return true;
    QByteArray bytes = g->bytes();
    QByteArray kind;
    // The format is read from the bytes, and a recognised picture is written as it is, without
    // encoding it again. A metafile leaves `kind` empty and so takes the PNG path.
    if (g->kind() == GraphicKind::Bitmap) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        kind = QImageReader::imageFormat(&buffer);
    }
    if (kind.isEmpty()) {
        // A metafile or bytes no browser reads: the picture as PNG.
        QImage image = g->kind() == GraphicKind::Bitmap ? g->image() : QImage();
        if (g->kind() == GraphicKind::Metafile && g->isValid()) {
            image = picture::RasterizeMetafile(g->picture(),
                                               g->picture().boundingRect(),
                                               QImage::Format_ARGB32_Premultiplied,
                                               Qt::transparent);
        }
        if (image.isNull())
            return true;
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        kind = "png";
    }
    // Counts the files written so far, so a picture left out makes no gap in the numbers. With the
    // prefix "out/img" a first JPEG becomes "out/img1.jpg" and a PNG after it "out/img2.png".
    const std::string file = m_prefix + std::to_string(m_files.size() + 1) + "."
                             + (kind == "jpeg" ? std::string("jpg") : kind.toStdString());
    // osPath gives the file system's UTF-8 name.
    const QString osFile = QString::fromStdString(osPath(file));
    QDir().mkpath(QFileInfo(osFile).absolutePath());
    if (!writeFileAtomic(file, std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        m_error = "the picture file \"" + file + "\" could not be written: " + std::strerror(errno);
        return false;
    }
    // Added only after the write succeeded; this also moves the next picture's number on.
    m_files.push_back(file);
    const QString relative
        = QDir(QString::fromStdString(osPath(m_htmlFolder))).relativeFilePath(osFile);
    // Width and height fall back to the graphic's own size separately, each when the item gives no
    // positive value.
    const int width = item.Picture.Width > 0 ? item.Picture.Width : g->size().width();
    const int height = item.Picture.Height > 0 ? item.Picture.Height : g->size().height();
    std::string img = "<img src=\"" + escape(relative) + "\" width=\"" + std::to_string(width)
                      + "\" height=\"" + std::to_string(height) + "\" alt=\"\">";
    if (item.StyleNo == rvsHotPicture && !item.Tag.empty())
        img = "<a href=\"" + escape(item.Tag) + "\">" + img + "</a>";
    out += img;
    return true;
}

// The open paragraph and lists are local to each call, so a table cell starts with none and closes
// its own before its </td>.
void RichHtmlWriter::part(const DocumentPart &part, std::string &out)
{
    const StyleSheet &sheet = m_document.styles();
    bool open = false;
    // The kinds of the lists open, by level.
    std::vector<bool> lists;
    const auto closeLists = [&](std::size_t keep) {
        while (lists.size() > keep) {
            out += lists.back() ? "</ol>\n" : "</ul>\n";
            lists.pop_back();
        }
    };
    // Picks the end tag by whether a list is open, so it must run before closeLists() changes
    // that.
    const auto closeParagraph = [&] {
        if (open)
            out += lists.empty() ? "</p>\n" : "</li>\n";
        open = false;
    };
    for (const RichItem &item : m_document.items(part)) {
        if (item.BeginsParagraph) {
            closeParagraph();
            const int listNo = sheet.validListStyle(item.List.ListNo);
            if (listNo < 0 || item.StyleNo == rvsTable) {
                closeLists(0);
            } else {
                const ListStyle &list = sheet.ListStyles[std::size_t(listNo)];
                const auto level = std::size_t(std::max(0, item.List.Level));
                // Closes only the lists deeper than this item. Going from level 2 back to level 0
                // keeps one list and closes two.
                closeLists(level + 1);
                // Opens each level still missing: a first item at level 2 opens three lists.
                // Levels past the last one the style defines take that last one's kind.
                while (lists.size() <= level) {
                    const std::size_t at = std::min(lists.size(), list.Levels.size() - 1);
                    const bool ordered = list.Levels[at].ListType != ListKind::Bullet
                                         && list.Levels[at].ListType != ListKind::Picture
                                         && list.Levels[at].ListType != ListKind::ImageList;
                    out += ordered ? "<ol>\n" : "<ul>\n";
                    lists.push_back(ordered);
                }
            }
            // Tables and rules are blocks of their own, which HTML does not allow inside a <p>.
            if (item.StyleNo != rvsTable && item.StyleNo != rvsBreak) {
                const ParaStyle &p
                    = sheet.ParaStyles[std::size_t(sheet.validParaStyle(item.ParaNo))];
                std::string attributes;
                if (m_flavour == HtmlFlavour::StyleSheet)
                    attributes = " class=\"rvps" + std::to_string(item.ParaNo) + "\"";
                else
                    attributes = std::string(" align=\"") + alignment(p.Alignment) + "\"";
                if (item.PageBreakBefore)
                    attributes += " style=\"page-break-before:always\"";
                out += (lists.empty() ? "<p" : "<li") + attributes + ">";
                open = true;
            }
        }
        if (item.isText()) {
            const int styleNo = sheet.validTextStyle(item.StyleNo);
            const TextStyle &s = sheet.TextStyles[std::size_t(styleNo)];
            // A browser gives an empty paragraph no height; the blank keeps the line.
            std::string text = item.Text.isEmpty() ? std::string("&nbsp;") : escape(item.Text);
            std::string run;
            if (m_flavour == HtmlFlavour::StyleSheet) {
                run = "<span class=\"rvts" + std::to_string(styleNo) + "\">" + text + "</span>";
            } else {
                // Each tag wraps the ones before it, so bold underlined text becomes
                // <u><b>text</b></u>.
                if (s.Style & rvfsBoldBit)
                    text = "<b>" + text + "</b>";
                if (s.Style & rvfsItalicBit)
                    text = "<i>" + text + "</i>";
                if (s.Style & rvfsUnderlineBit)
                    text = "<u>" + text + "</u>";
                if (s.Style & rvfsStrikeOutBit)
                    text = "<s>" + text + "</s>";
                run = "<font face=\"" + escape(s.FontName) + "\" color=\"" + color(s.Color)
                      + "\" style=\"font-size:" + std::to_string(s.Size) + "pt\">" + text
                      + "</font>";
            }
            if (s.Jump && !item.Tag.empty())
                run = "<a href=\"" + escape(item.Tag) + "\">" + run + "</a>";
            out += run;
        } else if (item.isPicture()) {
            // Leaves this level only; m_error stays set, so write() still fails when this was a
            // table cell.
            if (!picture(item, out))
                return;
        } else if (item.StyleNo == rvsBreak) {
            closeParagraph();
            out += "<hr size=\"" + std::to_string(item.Line.Width) + "\" color=\""
                   + color(item.Line.Color) + "\">\n";
        } else if (item.StyleNo == rvsTable && item.Table) {
            closeParagraph();
            QTextTable *t = item.Table;
            const TableProperties tp = m_document.tableProperties(t);
            out += "<table border=\"" + std::to_string(tp.BorderWidth) + "\" cellpadding=\""
                   + std::to_string(tp.CellPadding) + "\" cellspacing=\""
                   + std::to_string(tp.CellHSpacing) + "\">\n";
            for (int r = 0; r < t->rows(); ++r) {
                out += "<tr>\n";
                for (int c = 0; c < t->columns(); ++c) {
                    // Places covered by a merged cell get no <td>; the main cell's spans account
                    // for them.
                    if (!m_document.isMainCell(t, r, c))
                        continue;
                    const auto [rows, columns] = m_document.cellSpan(t, r, c);
                    out += "<td";
                    if (rows > 1)
                        out += " rowspan=\"" + std::to_string(rows) + "\"";
                    if (columns > 1)
                        out += " colspan=\"" + std::to_string(columns) + "\"";
                    out += ">";
                    // The parameter `part` hides the method of that name, hence `this->`.
                    this->part(DocumentPart{t, r, c}, out);
                    out += "</td>\n";
                }
                out += "</tr>\n";
            }
            out += "</table>\n";
        }
    }
    closeParagraph();
    closeLists(0);
}

bool RichHtmlWriter::write(const std::string &title,
                           const std::string &htmlFolder,
                           const std::string &picturePrefix,
                           std::string &html,
                           std::string *error)
{
    // Numbering starts again at 1, so a second write with the same prefix replaces files of the
    // same name.
    m_files.clear();
    m_error.clear();
    m_htmlFolder = htmlFolder.empty() ? std::string(".") : htmlFolder;
    m_prefix = picturePrefix;
    html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + escape(title)
           + "</title>\n";
    if (m_flavour == HtmlFlavour::StyleSheet)
        styleSheet(html);
    html += "</head>\n<body";
    if (m_document.Color != clNone)
        html += " bgcolor=\"" + color(m_document.Color) + "\"";
    html += ">\n";
    part(DocumentPart{}, html);
    html += "</body>\n</html>\n";
    // On failure `html` still holds the page text built so far; callers must go by the result.
    if (!m_error.empty()) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

bool SaveHtml(const RichDocument &document,
              const std::string &fileName,
              const std::string &title,
              const std::string &picturePrefix,
              HtmlFlavour flavour,
              std::string *error)
{
    // The slash stays in the folder: "out/Brief.html" gives "out/", and a bare "Brief.html" gives
    // ".".
    const std::string::size_type slash = fileName.rfind('/');
    const std::string folder
        = slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
    RichHtmlWriter writer(document, flavour);
    std::string html;
    if (!writer.write(title, folder, picturePrefix, html, error))
        return false;
    // Reached only when the pictures were written, so a picture failure leaves an existing page as
    // it was, though pictures already written remain.
    if (!writeFileAtomic(fileName, html)) {
        if (error)
            *error = "\"" + fileName + "\" could not be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace platform
