/*
 * Turns a clipboard HTML block into editor content by way of a temporary document, the view.
 * Parsing converts the header's byte offsets into character bounds; the import puts a mark
 * character at both bounds, lets Qt read the HTML, converts the result into the view's items, then
 * finds and removes the marks to learn where the fragment landed. Pasting ties this together: it
 * cuts the view down to the fragment and inserts it into the editor in the native format. The view
 * must be given the editor's styles before the import, which takes its base text style from them.
 */
#include "platform/richtext/RichHtml.h"

#include "platform/Logging.h"
#include "platform/files/BoundedRead.h"
#include "platform/paint/Canvas.h"
#include "platform/richtext/HtmlLimits.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <charconv>
#include <optional>

namespace platform {

namespace {

// Private-use characters that mark the fragment in the HTML while Qt reads it.
constexpr char16_t kFragmentStart = 0xE000;
constexpr char16_t kFragmentEnd = 0xE001;

// Finds the first line that begins with the key and has something after it, and reads its number.
// "StartHTML:0000000105" gives 105, and "-1" is read as a negative number. Characters after the
// digits are ignored. If that line holds no number or one too large, the result is empty and later
// lines are not tried.
std::optional<long long> headerNumber(std::string_view header, std::string_view key)
{
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = header.size();
        const std::string_view line = header.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key) {
            std::string_view value = line.substr(key.size());
            // from_chars does not skip leading blanks, so they are taken off first.
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            long long number = 0;
            const auto [ptr, ec]
                = std::from_chars(value.data(), value.data() + value.size(), number);
            if (ec != std::errc() || ptr == value.data())
                return std::nullopt;
            return number;
        }
        at = end + 1;
    }
    return std::nullopt;
}

QString headerText(std::string_view header, std::string_view key)
{
    // Unlike headerNumber, this accepts the key at any place in the header. The value runs to the
    // end of the line and is trimmed.
    const std::size_t at = header.find(key);
    if (at == std::string_view::npos)
        return {};
    std::size_t end = header.find_first_of("\r\n", at);
    if (end == std::string_view::npos)
        end = header.size();
    const std::string_view value = header.substr(at + key.size(), end - at - key.size());
    return QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
}

QString resolve(const QString &location, const QString &basePath)
{
    // A colon covers both URL schemes and drive letters. Such locations, and those starting with a
    // slash or backslash, are returned unchanged.
    if (basePath.isEmpty() || location.isEmpty() || location.contains(QLatin1String(":"))
        || location.startsWith(u'/') || location.startsWith(u'\\'))
        return location;
    QString base = basePath;
    if (!base.endsWith(u'/'))
        base += u'/';
    // With base "/tmp/page", the location "img/../a.png" becomes "/tmp/page/a.png".
    return QDir::cleanPath(base + location);
}

// The item of the document's own part that holds a position; the last one when none does.
int itemAt(const std::vector<RichItem> &items, int position)
{
    // Returns the first item whose end lies beyond the position, which relies on the items being
    // in document order. An item of length 0 is treated as one position long so that it can be
    // hit. With items at 0 (length 5) and 5 (length 1), position 5 gives index 1.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (position < items[i].Position + std::max(items[i].Length, 1))
            return int(i);
    return int(items.size()) - 1;
}

// The document Qt's HTML reader fills. Qt's own loader would read any file a link or picture
// names, whole (a device never ends, a pipe never answers): pictures come through the
// import's picture handler instead, and a style sheet only from a regular file of bounded size.
class SourceDocument final : public QTextDocument
{
public:
    explicit SourceDocument(QString basePath)
        : m_basePath(std::move(basePath))
    {}

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        // An empty result tells Qt that the resource is not available, and reading the HTML goes
        // on without it.
        if (type != QTextDocument::StyleSheetResource)
            return {};
        const QString location = name.isLocalFile() ? name.toLocalFile() : name.toString();
        // Names that are neither local files nor relative, such as web addresses, are refused, so
        // reading the HTML fetches no style sheet over the network.
        if (!name.isLocalFile() && !name.isRelative())
            return {};
        QByteArray bytes;
        QString error;
        if (ReadRegularFile(resolve(location, m_basePath), kMaxStyleSheetBytes, bytes, &error)
            != BoundedRead::Read) {
            qCWarning(lcPlatform) << "A style sheet of imported HTML was not read:" << location
                                  << error;
            return {};
        }
        return QString::fromUtf8(bytes);
    }

private:
    // 1 << 20 is 1,048,576 bytes, or 1 MiB.
    static constexpr qint64 kMaxStyleSheetBytes = qint64{1} << 20;
    QString m_basePath;
};

// Removes a fragment mark; a paragraph that held only the mark (Qt gives text between block
// elements one of its own) goes with it. True when it did.
bool removeMark(QTextDocument &doc, int position)
{
    QTextCursor c(&doc);
    c.setPosition(position);
    const QTextBlock block = c.block();
    // A block's length includes its closing separator, so 2 means one character, the mark, and the
    // separator.
    const bool alone = block.length() == 2;
    if (alone && block.previous().isValid()) {
        // Takes the separator before the mark together with the mark. The mark's own separator
        // stays and now ends the previous paragraph.
        c.setPosition(position - 1);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
    } else if (alone && block.next().isValid()) {
        // The first paragraph has no separator before it, so the mark goes with the one after it.
        c.setPosition(position + 2, QTextCursor::KeepAnchor);
    } else {
        // The mark stands beside other text, or in the document's sole paragraph, which has to
        // stay. Just the one character is removed.
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        return false;
    }
    c.removeSelectedText();
    return true;
}

} // namespace

bool ParseClipboardHtml(std::string_view block, ClipboardHtml &out, std::string *error)
{
    // Clears results of an earlier call, so the fragment bounds are -1 unless the end of the
    // function is reached.
    out = ClipboardHtml();
    // Windows programs end the block with a zero.
    if (const std::size_t zero = block.find('\0'); zero != std::string_view::npos)
        block = block.substr(0, zero);
    if (block.substr(0, 8) != "Version:") {
        out.html = QString::fromUtf8(block.data(), qsizetype(block.size()));
        return true;
    }
    // The header is taken to end at the first '<'. Without one, find returns npos and the minimum
    // makes the whole block the header.
    const std::size_t headerEnd = std::min(block.find('<'), block.size());
    const std::string_view header = block.substr(0, headerEnd);
    const auto startHtml = headerNumber(header, "StartHTML:");
    const auto endHtml = headerNumber(header, "EndHTML:");
    const auto startFragment = headerNumber(header, "StartFragment:");
    const auto endFragment = headerNumber(header, "EndFragment:");
    if (!startFragment || !endFragment) {
        if (error)
            *error = "the HTML header names no fragment";
        return false;
    }
    const auto size = static_cast<long long>(block.size());
    const auto clamp = [size](long long v) { return std::clamp(v, 0LL, size); };
    // A document without context has -1 for its bounds: the fragment is the document.
    long long sh = startHtml && *startHtml >= 0 ? clamp(*startHtml) : clamp(*startFragment);
    // A missing or negative EndHTML falls back to the fragment's end, as StartHTML does to its
    // start.
    long long eh = endHtml && *endHtml >= 0 ? clamp(*endHtml) : clamp(*endFragment);
    long long sf = clamp(*startFragment);
    long long ef = clamp(*endFragment);
    // A StartHTML that points into the header would put header lines into the HTML. With the
    // header ending at 105, StartHTML 0 and StartFragment 140, the start is moved to 105.
    if (sh < static_cast<long long>(headerEnd) && sf >= static_cast<long long>(headerEnd))
        sh = static_cast<long long>(headerEnd);
    // The bounds must satisfy sh <= sf <= ef <= eh; otherwise a part below would have a negative
    // length.
    if (sf > ef || sh > sf || ef > eh) {
        if (error)
            *error = "the offsets of the HTML header do not nest";
        return false;
    }
    // The offsets count UTF-8 bytes while QString counts UTF-16 units: "é" is two bytes but one
    // unit. Converting the three parts separately and noting the string's size between them gives
    // the fragment's bounds in characters.
    const auto part = [&](long long from, long long to) {
        return QString::fromUtf8(block.data() + from, qsizetype(to - from));
    };
    out.html = part(sh, sf);
    out.fragmentStart = out.html.size();
    out.html += part(sf, ef);
    out.fragmentEnd = out.html.size();
    out.html += part(ef, eh);
    out.sourceUrl = headerText(header, "SourceURL:");
    return true;
}

void PrepareImportView(const RichDocument &editor, RichDocument &view)
{
    view.reset();
    view.setStyles(editor.styles());
}

HtmlFragment ImportHtml(RichDocument &view,
                        const ClipboardHtml &html,
                        const QString &basePath,
                        ImportOptions options)
{
    QString marked = html.html;
    // The default bounds of -1 fail this test, and so do bounds that are reversed or beyond the
    // text.
    const bool hasFragment = html.fragmentStart >= 0 && html.fragmentEnd >= html.fragmentStart
                             && html.fragmentEnd <= marked.size();
    if (hasFragment) {
        // The end mark goes in first. Inserting the start mark first would move the end position
        // by one.
        marked.insert(html.fragmentEnd, QChar(kFragmentEnd));
        marked.insert(html.fragmentStart, QChar(kFragmentStart));
    }
    SourceDocument source(basePath);
    source.setDefaultFont(QFont(QString::fromLatin1(DefaultFontName), 10));
    source.setHtml(LimitHtmlNesting(marked));

    // A copy of the chosen style with its font name and size set to the same default the source
    // document uses; the style in the view's sheet is not altered.
    TextStyle base
        = view.styles()
              .TextStyles[std::size_t(view.styles().validTextStyle(options.baseTextStyle))];
    base.FontName = DefaultFontName;
    base.Size = 10;
    options.baseText = base;
    options.picturesInSource = false;
    options.continueParagraph = false;
    options.rowEnd = kHtmlRowEnd;
    options.cellEnd = kHtmlCellEnd;
    // The original handler is copied before it is replaced, because the wrapper calls it. Going
    // through options.importPicture instead would make the wrapper call itself. `options` was
    // passed by value, so the caller's handler stays as it was.
    const PictureImportHandler import = options.importPicture;
    options.importPicture = [&](const QString &location,
                                int width,
                                int height,
                                std::shared_ptr<const Graphic> &graphic,
                                bool &invalid) {
        if (import)
            import(resolve(location, basePath), width, height, graphic, invalid);
    };
    view.clear();
    // The view only carries the HTML into an editor in the own format: without a page size
    // the engine lays nothing out, which would cost more than the reading (a table's cells
    // are laid out twice).
    view.textDocument().setPageSize(QSizeF(0, 0));
    {
        QTextCursor batch(&view.textDocument());
        batch.beginEditBlock();
        ItemWriter writer(view, DocumentPart{});
        ImportDocument(view, writer, source, options);
        batch.endEditBlock();
    }

    HtmlFragment fragment;
    if (!hasFragment)
        return fragment;
    QTextDocument &doc = view.textDocument();
    const QTextCursor startMark = doc.find(QString(QChar(kFragmentStart)));
    const QTextCursor endMark = doc.find(QString(QChar(kFragmentEnd)));
    // The last position in the document, used as the fragment's end if the end mark did not
    // survive the reading.
    int end = doc.characterCount() - 1;
    if (!endMark.isNull()) {
        const int p = endMark.selectionStart();
        // The end mark is handled first, while the start mark's removal cannot yet shift it. If
        // its paragraph went too, the separator before it is gone and the end moves back by one: a
        // mark at 12 gives 11.
        end = removeMark(doc, p) ? std::max(0, p - 1) : p;
    }
    int start = 0;
    if (!startMark.isNull()) {
        const int p = startMark.selectionStart();
        const bool wholeBlock = removeMark(doc, p);
        start = p;
        // Removing the start mark shifts the end by one, or by two if a separator went with it.
        // With the mark at 4 and the end at 10, the end becomes 9 or 8. The start stays 4 in both
        // cases, since the text after the mark, or the next paragraph, moves up to that position.
        end = std::max(start, end - (wholeBlock ? 2 : 1));
    }
    const std::vector<RichItem> items = view.items();
    if (items.empty())
        return fragment;
    fragment.found = true;
    fragment.start = start;
    fragment.end = std::max(start, end);
    fragment.firstItem = itemAt(items, start);
    // `end` is exclusive, so the last item is looked up one position before it. For an empty
    // fragment the start is used, which makes both items the same.
    fragment.lastItem = itemAt(items, std::max(start, end - 1));
    return fragment;
}

void ConvertToUnicode(RichDocument &view)
{
    for (TextStyle &style : view.styles().TextStyles)
        style.Unicode = true;
}

bool PasteHtml(RichEditor &editor,
               std::string_view block,
               const QString &basePath,
               const ImportOptions &options)
{
    ClipboardHtml html;
    std::string error;
    if (!ParseClipboardHtml(block, html, &error)) {
        qCWarning(lcPlatform) << "Clipboard HTML not pasted:" << error.c_str();
        return false;
    }
    RichDocument view;
    PrepareImportView(editor.richDocument(), view);
    ImportOptions viewOptions = options;
    // A picture handler given in the options takes precedence over the editor's own.
    if (!viewOptions.importPicture && editor.OnImportPicture)
        viewOptions.importPicture = editor.OnImportPicture;
    const HtmlFragment fragment = ImportHtml(view, html, basePath, viewOptions);
    if (viewOptions.unicodeMode == UnicodeReadMode::UnicodeOnly)
        ConvertToUnicode(view);
    if (fragment.found) {
        // Only the copied part goes into the editor.
        QTextCursor cut(&view.textDocument());
        // The tail is cut before the head, because cutting the head first would make fragment.end
        // wrong. With bounds 4 and 9, everything from 9 on goes, then 0 to 4, leaving five
        // characters.
        cut.setPosition(fragment.end);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        cut.setPosition(0);
        cut.setPosition(fragment.start, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    // Checked before insertNative is called, so an empty result leaves the editor, including its
    // selection, untouched.
    if (view.items().empty())
        return false;
    return editor.insertNative(SaveNative(view));
}

} // namespace platform
