/*
 * Turns RTF bytes into Qt document content and flattens a document to plain text. Both reading
 * entry points go through one routine, which checks the header, lets a parser drive a builder that
 * works on the cursor, and logs any damage as a single warning. A whole-document read also stores
 * page setup, headers and footers as properties on the root frame. The plain-text path walks the
 * frame tree recursively, collects lines, and encodes them once at the end.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/Logging.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfParser.h"
#include "platform/text/Cp1252.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// The position after "{\rtf", or npos when the bytes do not begin an RTF group.
std::size_t rtfStart(std::string_view rtf)
{
    // Blanks, CR and LF before the brace are tolerated. The loop stops at the size at the latest,
    // so substr stays in range, and empty or all-blank input simply fails the comparison.
    std::size_t at = 0;
    while (at < rtf.size() && (rtf[at] == ' ' || rtf[at] == '\r' || rtf[at] == '\n'))
        ++at;
    if (rtf.substr(at, 5) != "{\\rtf")
        return std::string_view::npos;
    // Steps past the opening brace only, so parsing begins at the backslash: for "\r\n{\rtf1" the
    // brace is at 2 and the result is 3.
    return at + 1;
}

bool readInto(QTextCursor &cursor,
              std::string_view rtf,
              const RtfReadLimits &limits,
              bool wholeDocument,
              bool *closed = nullptr)
{
    // Set before the header check, so that input rejected there also reports an unclosed group.
    if (closed)
        *closed = false;
    const std::size_t start = rtfStart(rtf);
    if (start == std::string_view::npos) {
        qCWarning(lcPlatform) << "Text without an RTF header was not read as RTF";
        return false;
    }
    // Opened only after the header check, so a rejected read leaves the selection in place. From
    // here on there is no early return, which keeps this paired with endEditBlock.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    rtf::RtfBuilder builder(cursor, wholeDocument, limits.maxTableCells);
    rtf::Parser parser(rtf.substr(start), builder, limits);
    parser.run();
    if (closed)
        *closed = !parser.truncated;
    // Must follow run(), since the final paragraph's state is known only once parsing has ended.
    builder.finish(parser.finalParagraph());
    if (wholeDocument) {
        QTextFrameFormat root = cursor.document()->rootFrame()->frameFormat();
        // A negative entry means the value was not given. A section value of 0 or more replaces
        // the document's: a left margin of 1440 with a section margin of 1800 gives 1800, while a
        // section value of -1 keeps 1440.
        std::array<int, 8> page = parser.pageSetup;
        // The first section's own paper and margins are those of its pages: office programs
        // that keep headers inside the margins give the document's margins without them.
        for (std::size_t i = 0; i < parser.sectionPageSetup.size(); ++i)
            if (parser.sectionPageSetup[i] >= 0)
                page[i] = parser.sectionPageSetup[i];
        if (std::any_of(page.begin(), page.end(), [](int v) { return v >= 0; })) {
            QVariantList setup;
            for (const int v : page)
                setup.append(v);
            // The header's and footer's distances only where the RTF gave them.
            if (page[6] < 0 && page[7] < 0)
                setup.resize(6);
            root.setProperty(kRtfPageSetup, setup);
        }
        // Entries pair with kRtfPageParts by index, so both must keep the same order and the
        // parser must not have more parts than that array.
        for (std::size_t i = 0; i < parser.pageParts.size(); ++i)
            if (!parser.pageParts[i].empty())
                root.setProperty(kRtfPageParts[i], QByteArray::fromStdString(parser.pageParts[i]));
        if (parser.titlePage)
            root.setProperty(kRtfTitlePage, true);
        // frameFormat() returned a copy, so the properties reach the document only through this
        // call.
        cursor.document()->rootFrame()->setFrameFormat(root);
    }
    cursor.endEditBlock();
    // Damage is only logged; the result is still true, because false is kept for input without a
    // header.
    QStringList damage;
    if (parser.truncated)
        damage << QStringLiteral("it ends before its last group closes");
    if (parser.tooDeep)
        damage << QStringLiteral("groups nested deeper than %1 were left out").arg(limits.maxDepth);
    if (parser.droppedPicture)
        damage << QStringLiteral("a picture that is too large or does not decode was left out");
    if (parser.badEscape)
        damage << QStringLiteral("a \\' escape without two hex digits was left out");
    if (!damage.isEmpty())
        qCWarning(lcPlatform).noquote()
            << "Damaged RTF read as far as possible:" << damage.join("; ");
    return true;
}

void appendBlock(const QTextBlock &block, QString &line)
{
    for (const QChar ch : block.text()) {
        if (ch == QChar::LineSeparator)
            line += QLatin1String("\r\n");
        else if (ch != QChar::ObjectReplacementCharacter)
            line += ch;
    }
}

void appendFrame(const QTextFrame *frame, QStringList &lines)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        // A document that begins with a table has an empty paragraph before it; no line.
        if (it.currentBlock().isValid() && it.currentBlock().length() == 1 && lines.isEmpty()
            && frame == frame->document()->rootFrame()) {
            auto next = it;
            ++next;
            if (!next.atEnd() && qobject_cast<QTextTable *>(next.currentFrame()))
                continue;
        }
        // Tables are tested before other child frames, as a QTextTable is itself a frame and would
        // otherwise be flattened paragraph by paragraph.
        if (const QTextTable *table = qobject_cast<QTextTable *>(it.currentFrame())) {
            for (int r = 0; r < table->rows(); ++r) {
                QString line;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // The tab comes before the merged-cell check so that later columns keep their
                    // place: with the first two of three columns merged, the row reads "A", tab,
                    // tab, "C".
                    if (c > 0)
                        line += u'\t';
                    // A merged cell's text stands once, in its first row and column.
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    QStringList inCell;
                    for (auto b = cell.begin(); !b.atEnd(); ++b) {
                        if (b.currentBlock().isValid()) {
                            QString text;
                            appendBlock(b.currentBlock(), text);
                            inCell << text;
                        }
                    }
                    line += inCell.join(QLatin1String("\r\n"));
                }
                lines << line;
            }
        } else if (it.currentFrame()) {
            appendFrame(it.currentFrame(), lines);
        } else {
            QString line;
            appendBlock(it.currentBlock(), line);
            lines << line;
        }
    }
}

} // namespace

bool ReadRtfIntoCursor(QTextCursor &cursor, std::string_view rtf, const RtfReadLimits &limits)
{
    return readInto(cursor, rtf, limits, false);
}

std::unique_ptr<QTextDocument>
ReadRtfDocument(std::string_view rtf, const RtfReadLimits &limits, bool *closed)
{
    // Its lists take long lists' paragraphs in linear time, as the editor's document does.
    std::unique_ptr<QTextDocument> document = std::make_unique<RichTextDocument>();
    // A new document has nothing to undo; recording every run would only cost time.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    readInto(cursor, rtf, limits, true, closed);
    // Turned on only after the read, so the loaded content is no undo step but later edits are.
    document->setUndoRedoEnabled(true);
    return document;
}

std::string DocumentToPlainText(const QTextDocument &document)
{
    QStringList lines;
    appendFrame(document.rootFrame(), lines);
    // CR LF goes between lines only, so the last paragraph gets none after it.
    return Cp1252::fromQString(lines.join(QLatin1String("\r\n")));
}

std::string RtfToPlainText(std::string_view rtf)
{
    return DocumentToPlainText(*ReadRtfDocument(rtf));
}

} // namespace platform
