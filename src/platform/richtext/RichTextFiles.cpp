/*
 * Turns byte strings into the content of a RichDocument and back, for plain text, RTF and a format
 * detected from the bytes. Text is decoded, split into lines and written through an ItemWriter.
 * RTF is first parsed into a QTextDocument of its own and then imported, so a refused input is
 * turned away before the import writes anything. Both paths do their writing while a BulkEdit is
 * alive, which groups the changes into one edit block. Saving as text walks the items recursively
 * through table cells, and the RTF save hands the engine's document to the writer.
 */
#include "platform/richtext/RichTextFiles.h"

#include "platform/Logging.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Cp1252.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace platform {

namespace {

// A byte left over at the end of UTF-16 input is dropped: 41 00 42 gives room for 3 / 2 = 1
// character, and the loop stops before the unpaired 42.
QString decode(std::string_view bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Ansi)
        return Cp1252::toQString(bytes);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE)
        bytes.remove_prefix(2);
    // May stay uninitialized because the loop below writes size / 2 characters, exactly as many as
    // are allocated here.
    QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    // The casts to unsigned char matter: where char is signed, a low byte from 0x80 up would be
    // sign-extended and set the bits of the high byte too.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(static_cast<unsigned char>(bytes[i])
                                                | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// Returns at least one line, and an empty line between two breaks is kept: "a\r\n\r\nb" gives "a",
// "", "b", while "a\n" gives just "a" and empty text gives one empty line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Skips the LF of a CR LF pair, which would otherwise count as a second break and add
            // an empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.append(line);
            line.clear();
        } else if (c == u'\t' || c.unicode() >= 0x20) {
            line.append(c);
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines.append(line);
    return lines;
}

// With `continueFirst` the first line is added without beginning a paragraph, so it joins the text
// at the writer's position; the later lines begin one in either case.
void writeLines(RichDocument &document,
                ItemWriter &writer,
                const QStringList &lines,
                int styleNo,
                int paraNo,
                bool continueFirst)
{
    const StyleSheet &sheet = document.styles();
    // Both numbers are checked against the style sheet before the loop, so callers may pass
    // numbers taken from outside.
    styleNo = sheet.validTextStyle(styleNo);
    paraNo = sheet.validParaStyle(paraNo);
    for (qsizetype i = 0; i < lines.size(); ++i)
        writer.addText(lines[i], styleNo, paraNo, i > 0 || !continueFirst);
}

// Appends to `out` and calls itself for table cells. `first` belongs to one call, so a cell's text
// starts without a line break. A table of two rows and two columns comes out as "a TAB b CR LF c
// TAB d".
void partText(const RichDocument &document, const DocumentPart &part, int lineWidth, QString &out)
{
    bool first = true;
    for (const RichItem &item : document.items(part)) {
        if (item.BeginsParagraph && !first)
            out += QStringLiteral("\r\n");
        first = false;
        if (item.isText()) {
            QString text = item.Text;
            text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
            out += text;
        } else if (item.StyleNo == rvsBreak) {
            out += QString(qMax(0, lineWidth), u'-');
        } else if (item.StyleNo == rvsTable && item.Table) {
            for (int r = 0; r < item.Table->rows(); ++r) {
                if (r > 0)
                    out += QStringLiteral("\r\n");
                for (int c = 0; c < item.Table->columns(); ++c) {
                    if (c > 0)
                        out += u'\t';
                    // A position covered by a merged cell adds no text but has already got its
                    // TAB, so the columns after it keep their place in the row.
                    if (document.isMainCell(item.Table, r, c))
                        partText(document, DocumentPart{item.Table, r, c}, lineWidth, out);
                }
            }
        }
    }
}

// Keeps the engine from laying the document out after every item: an open edit block
// defers the layout to its end. A whole new content is laid out as the engine lays out a
// document set at once: the first lines at once, the rest in steps from the event loop (and
// wherever a position is asked for before), so a long document opens without waiting for
// the layout of its last page. Without a page size the engine lays nothing out; giving the
// page size back at the end starts that layout.
class BulkEdit final
{
public:
    // Part leaves the page size alone, so the existing layout stays in use; Whole takes it away
    // for the time of the edit.
    enum class Content : std::uint8_t { Part, Whole };

    BulkEdit(RichDocument &document, Content content)
        : m_cursor(&document.textDocument())
        , m_whole(content == Content::Whole)
        , m_pageSize(document.textDocument().pageSize())
    {
        // The initializers have already saved the old size at this point; it has to be read before
        // this call overwrites it.
        if (m_whole)
            document.textDocument().setPageSize(QSizeF(0, 0));
        m_cursor.beginEditBlock();
    }
    ~BulkEdit()
    {
        // The block is closed before the page size returns, so the layout that starts then sees
        // the finished content.
        m_cursor.endEditBlock();
        if (m_whole)
            m_cursor.document()->setPageSize(m_pageSize);
    }
    // A copy would end the same edit block a second time and set the page size twice.
    BulkEdit(const BulkEdit &) = delete;
    BulkEdit &operator=(const BulkEdit &) = delete;

private:
    QTextCursor m_cursor;
    bool m_whole;
    QSizeF m_pageSize;
};

// Both refusals come before the BulkEdit is made, so on false this function has changed nothing in
// the document; `error` may be null.
bool importRtf(RichDocument &document,
               ItemWriter &writer,
               BulkEdit::Content content,
               std::string_view rtf,
               const ImportOptions &options,
               std::string *error)
{
    if (!IsRtfText(rtf)) {
        if (error)
            *error = "die Daten sind kein RTF";
        return false;
    }
    // Stays false when the reader does not report the end of the RTF. Such input is refused only
    // if the options say so, otherwise what was read of it is imported.
    bool closed = false;
    const std::unique_ptr<QTextDocument> source = ReadRtfDocument(rtf, RtfReadLimits(), &closed);
    if (!closed && options.refuseIncomplete) {
        if (error)
            *error = "die Datei ist unvollst\xE4ndig";
        // Hex \xE4 is the one-byte Windows-1252 code of the a umlaut, not UTF-8, and the n after
        // it ends the escape.
        return false;
    }
    ImportOptions rtfOptions = options;
    rtfOptions.picturesInSource = true;
    // Lives to the end of the function, so the page properties set below fall into the same edit
    // block as the content.
    const BulkEdit bulk(document, content);
    ImportDocument(document, writer, *source, rtfOptions);
    if (content == BulkEdit::Content::Whole) {
        // What the document does not show but a save writes back.
        const QTextFrameFormat from = source->rootFrame()->frameFormat();
        // Starts from the document's own format and overwrites just the listed properties the
        // source has; the others keep their values.
        QTextFrameFormat root = document.textDocument().rootFrame()->frameFormat();
        for (const int property : kRtfPageProperties)
            if (from.hasProperty(property))
                root.setProperty(property, from.property(property));
        document.textDocument().rootFrame()->setFrameFormat(root);
    }
    return true;
}

} // namespace

// Example without a mark: 48 00 69 00 has 2 pairs, 2 zero high bytes and no zero low byte; 2 * 4
// >= 2 * 3 and 0 * 10 < 2, so it counts as UTF-16. Empty input does not.
bool IsUnicodeText(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return true;
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    std::size_t zeroHigh = 0;
    std::size_t zeroLow = 0;
    const std::size_t pairs = bytes.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        zeroLow += bytes[2 * i] == '\0';
        zeroHigh += bytes[2 * i + 1] == '\0';
    }
    // Latin text in UTF-16 has a zero high byte in nearly every character; text in a
    // single-byte code page has no zero bytes at all.
    return zeroHigh * 4 >= pairs * 3 && zeroLow * 10 < pairs;
}

void LoadText(
    RichDocument &document, std::string_view bytes, TextEncoding encoding, int styleNo, int paraNo)
{
    document.clear();
    // Declared before the writer, so the writer is destroyed first and the edit block closes after
    // it. The page size it saves is the one in force after clear().
    const BulkEdit bulk(document, BulkEdit::Content::Whole);
    ItemWriter writer(document, DocumentPart{});
    writeLines(document, writer, splitLines(decode(bytes, encoding)), styleNo, paraNo, false);
}

// Inserting "x\ny" puts x into the paragraph at the cursor and begins a new one with y; "x\n"
// inserts just x, since a last break makes no line.
void InsertText(RichDocument &document,
                const QTextCursor &at,
                std::string_view bytes,
                TextEncoding encoding,
                int styleNo,
                int paraNo)
{
    const BulkEdit bulk(document, BulkEdit::Content::Part);
    ItemWriter writer(document, at);
    writeLines(document, writer, splitLines(decode(bytes, encoding)), styleNo, paraNo, true);
}

std::string SaveText(const RichDocument &document, TextEncoding encoding, int lineWidth)
{
    QString text;
    partText(document, DocumentPart{}, lineWidth, text);
    if (encoding == TextEncoding::Ansi)
        return Cp1252::fromQString(text);
    std::string out = "\xFF\xFE";
    out.reserve(2 + std::size_t(text.size()) * 2);
    // Writes the low byte first, as the mark FF FE announces. A character outside the 16-bit range
    // is two units in a QString and goes out as those two.
    for (const QChar c : text) {
        out.push_back(static_cast<char>(c.unicode() & 0xFF));
        out.push_back(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

bool LoadRtf(RichDocument &document,
             std::string_view rtf,
             const ImportOptions &options,
             std::string *error)
{
    // Cleared before the bytes are looked at, which is why a failed load leaves an empty document
    // and not the old content.
    document.clear();
    ItemWriter writer(document, DocumentPart{});
    ImportOptions load = options;
    // Overrides the caller's choice: after clear() there is no paragraph to continue.
    load.continueParagraph = false;
    return importRtf(document, writer, BulkEdit::Content::Whole, rtf, load, error);
}

bool InsertRtf(RichDocument &document,
               const QTextCursor &at,
               std::string_view rtf,
               const ImportOptions &options,
               std::string *error)
{
    ItemWriter writer(document, at);
    ImportOptions insert = options;
    insert.continueParagraph = true;
    return importRtf(document, writer, BulkEdit::Content::Part, rtf, insert, error);
}

std::string SaveRtf(const RichDocument &document)
{
    return WriteRtf(document.textDocument());
}

// The tests go from the most specific to plain text, which accepts whatever is left, so Failed can
// come only from bytes recognized as native or RTF. `options` affect RTF alone, and the two style
// numbers plain text alone.
LoadedFormat LoadAnyFormat(RichDocument &document,
                           std::string_view bytes,
                           int styleNo,
                           int paraNo,
                           const ImportOptions &options,
                           std::string *error)
{
    if (IsNativeFormat(bytes))
        return LoadNative(document, bytes, kAllNativeOptions, error) ? LoadedFormat::Native
                                                                     : LoadedFormat::Failed;
    if (IsRtfText(bytes))
        return LoadRtf(document, bytes, options, error) ? LoadedFormat::Rtf : LoadedFormat::Failed;
    LoadText(document,
             bytes,
             IsUnicodeText(bytes) ? TextEncoding::Unicode : TextEncoding::Ansi,
             styleNo,
             paraNo);
    return LoadedFormat::Text;
}

} // namespace platform
