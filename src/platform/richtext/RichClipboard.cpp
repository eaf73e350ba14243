/*
 * Turns an editor's selection into clipboard data and brings clipboard data back in at the caret.
 * On the way out the selection becomes a document of its own, which is saved once for each format
 * asked for. On the way in CanPaste() looks at what the data offers, PasteFormat() decodes one
 * format, and PasteRichest() takes the first one present in a fixed order. Plain text and RTF go
 * through InsertAtCaret(), which replaces the selection within one edit step, with the editor's
 * current styles as their base. Pasted files are told apart by their bytes, not by their
 * extension.
 */
#include "platform/richtext/RichClipboard.h"

#include "platform/Logging.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/files/BoundedRead.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichHtml.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Cp1252.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>

#include <cstring>

namespace platform {

namespace {

std::string_view formatName(ClipFormat format)
{
    // There is no default branch, so a compiler can warn when a format is added without a name. A
    // number outside the enumeration gives an empty name.
    switch (format) {
    case ClipFormat::Native:
        return RichViewFormatName;
    case ClipFormat::Rtf:
        return RtfFormatName;
    case ClipFormat::Text:
        return TextFormatName;
    case ClipFormat::UnicodeText:
        return UnicodeTextFormatName;
    case ClipFormat::Bitmap:
        return BitmapFormatName;
    case ClipFormat::Metafile:
        return MetafileFormatName;
    case ClipFormat::Html:
        return HtmlFormatName;
    case ClipFormat::Files:
        return FileListFormatName;
    }
    return {};
}

std::string bytesOf(const QByteArray &data)
{
    // The size is passed along, so zero bytes inside the data, common in UTF-16 text, do not cut
    // it short.
    return std::string(data.constData(), std::size_t(data.size()));
}

} // namespace

ImportOptions EditorImportOptions(RichEditor &editor, int docFormat)
{
    ImportOptions options;
    options.unicodeMode = editor.RTFReadUnicode;
    options.resizePictures = true;
    // The handler holds the editor by reference, so the options must not outlive the editor. It is
    // set only when the editor has an event to call; the name the event fills in is dropped.
    if (editor.OnReadHyperlink)
        options.readHyperlink = [&editor,
                                 docFormat](const QString &target, int &styleNo, std::string &tag) {
            std::string name;
            editor.OnReadHyperlink(Cp1252::fromQString(target), {}, docFormat, styleNo, tag, name);
        };
    options.importPicture = editor.OnImportPicture;
    options.baseTextStyle = editor.currentTextStyle();
    options.baseParaStyle = editor.currentParaStyle();
    return options;
}

bool InsertAtCaret(RichEditor &editor, const std::function<bool(QTextCursor &)> &insert)
{
    if (editor.isReadOnly())
        return false;
    QTextCursor c = editor.textCursor();
    bool done = false;
    {
        // The inner scope closes the edit step before the editor gets its new cursor. The
        // selection is already gone when `insert` runs, so callers check their data before they
        // come here.
        const RichEditor::EditStep step(editor);
        c.removeSelectedText();
        done = insert(c);
    }
    editor.setTextCursor(c);
    return done;
}

namespace {

bool insertUnicode(RichEditor &editor, const QString &text)
{
    // InsertText() takes bytes, so each UTF-16 unit goes in low byte first: U+20AC becomes AC 20.
    // A character beyond U+FFFF stays two units, four bytes.
    std::string bytes;
    bytes.reserve(std::size_t(text.size()) * 2);
    for (const QChar c : text) {
        bytes.push_back(static_cast<char>(c.unicode() & 0xFF));
        bytes.push_back(static_cast<char>(c.unicode() >> 8));
    }
    return InsertAtCaret(editor, [&](QTextCursor &c) {
        InsertText(editor.richDocument(),
                   c,
                   bytes,
                   TextEncoding::Unicode,
                   editor.currentTextStyle(),
                   editor.currentParaStyle());
        return true;
    });
}

// A file that is not read goes in as a link to it, so the paste still says what was dropped.
bool insertFileLink(RichEditor &editor, const QString &path, const ImportOptions &options)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // Both values go into one arg() call, which fills the two places at once. With chained calls
    // the %20 of an encoded space in the address would itself be taken for a place to fill.
    const QString html = QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(),
                                  url.fileName().toHtmlEscaped());
    // Clipboard HTML is UTF-8, as the other programs put it there.
    return PasteHtml(editor, html.toUtf8().toStdString(), {}, options);
}

// The content decides, in this order: a picture Qt recognises, the own format, RTF, then text.
// Text comes last because it takes whatever the other checks turn down.
bool insertFile(RichEditor &editor, const QString &path)
{
    QByteArray bytes;
    QString error;
    switch (ReadRegularFile(path, kMaxInputFileBytes, bytes, &error)) {
    case BoundedRead::Read:
        break;
    case BoundedRead::NotRegular:
    case BoundedRead::TooLarge:
        qCWarning(lcPlatform) << "A pasted file is inserted as a link, not read:" << path << error;
        return insertFileLink(editor, path, EditorImportOptions(editor, rvlfHTML));
    case BoundedRead::Failed:
        qCWarning(lcPlatform) << "A pasted file could not be read:" << path << error;
        return false;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!QImageReader::imageFormat(&buffer).isEmpty()) {
        return editor.insertPicture(Cp1252::fromQString(QUrl::fromLocalFile(path).fileName()),
                                    Graphic::fromBytes(GraphicKind::Bitmap, bytes),
                                    PictureVAlign::Baseline);
    }
    const std::string data = bytesOf(bytes);
    if (IsNativeFormat(data))
        return editor.insertNative(data);
    const ImportOptions options = EditorImportOptions(editor, rvlfRTF);
    if (IsRtfText(data))
        return InsertAtCaret(editor, [&](QTextCursor &c) {
            return InsertRtf(editor.richDocument(), c, data, options);
        });
    return InsertAtCaret(editor, [&](QTextCursor &c) {
        InsertText(editor.richDocument(),
                   c,
                   data,
                   IsUnicodeText(data) ? TextEncoding::Unicode : TextEncoding::Ansi,
                   options.baseTextStyle,
                   options.baseParaStyle);
        return true;
    });
}

} // namespace

QString ClipMimeType(ClipFormat format)
{
    return QString::fromStdString(ClipboardMimeType(formatName(format)));
}

QByteArray PackNativeBlock(std::string_view native)
{
    // A block of 300 bytes, 0x12C, starts with 2C 01 00 00. Shifting gives this order whatever the
    // processor's own byte order is.
    QByteArray block(4, '\0');
    const auto length = static_cast<std::uint32_t>(native.size());
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    block.append(native.data(), qsizetype(native.size()));
    return block;
}

std::string UnpackNativeBlock(const QByteArray &block)
{
    if (block.size() < 4)
        return {};
    std::uint32_t raw = 0;
    for (int i = 0; i < 4; ++i)
        raw |= std::uint32_t(static_cast<unsigned char>(block[i])) << (8 * i);
    // Reading the number as signed is what shows a negative length: FF FF FF FF is -1 and gives
    // nothing. A length of 100 in a block of 10 bytes gives the 6 bytes after the number.
    std::int32_t length = 0;
    std::memcpy(&length, &raw, sizeof length);
    const auto present = std::size_t(block.size() - 4);
    const std::size_t take = length < 0 ? 0 : std::min(std::size_t(length), present);
    return std::string(block.constData() + 4, take);
}

std::unique_ptr<QMimeData>
CopySelection(const RichDocument &document, const QTextCursor &selection, unsigned options)
{
    auto data = std::make_unique<QMimeData>();
    // Without a selection the caller gets an object that holds no format, not a null pointer.
    if (!selection.hasSelection())
        return data;
    // The selection as a document of its own, with the editor's styles.
    RichDocument part;
    // The styles go in before the text, because the fragment's formats refer to them by number and
    // the savers below are given nothing but `part`.
    part.setStyles(document.styles());
    QTextCursor(&part.textDocument()).insertFragment(QTextDocumentFragment(selection));
    // Text is added on its own option or when none of the four is set, so another option alone
    // offers no text.
    const bool anyAuto
        = options & (rvoAutoCopyText | rvoAutoCopyRVF | rvoAutoCopyImage | rvoAutoCopyRTF);
    if (options & rvoAutoCopyRVF) {
        data->setData(ClipMimeType(ClipFormat::Native), PackNativeBlock(SaveNative(part)));
    }
    if (options & rvoAutoCopyRTF) {
        const std::string rtf = SaveRtf(part);
        data->setData(ClipMimeType(ClipFormat::Rtf), QByteArray(rtf.data(), qsizetype(rtf.size())));
    }
    if (options & rvoAutoCopyImage) {
        // The picture is offered only when it is the sole item. A metafile goes out as its stored
        // bytes, any other picture as a decoded image.
        const std::vector<RichItem> items = part.items();
        if (items.size() == 1 && items[0].isPicture() && items[0].Picture.Graphic.graphic) {
            const Graphic &g = *items[0].Picture.Graphic.graphic;
            if (g.kind() == GraphicKind::Metafile)
                data->setData(ClipMimeType(ClipFormat::Metafile), g.bytes());
            else if (g.isValid())
                data->setImageData(g.image());
        }
    }
    if ((options & rvoAutoCopyText) || !anyAuto) {
        // The first two bytes are taken for the byte order mark and left out: 6 bytes give 6 / 2 -
        // 1 = 2 characters, read from offsets 2 and 4. SaveText() has to deliver at least that
        // mark.
        const std::string unicode = SaveText(part, TextEncoding::Unicode);
        QString text(qsizetype(unicode.size() / 2 - 1), Qt::Uninitialized);
        for (std::size_t i = 2; i + 1 < unicode.size(); i += 2)
            text[qsizetype(i / 2 - 1)]
                = QChar(char16_t(static_cast<unsigned char>(unicode[i])
                                 | static_cast<unsigned char>(unicode[i + 1]) << 8));
        data->setText(text);
        const std::string ansi = SaveText(part, TextEncoding::Ansi);
        data->setData(ClipMimeType(ClipFormat::Text),
                      QByteArray(ansi.data(), qsizetype(ansi.size())));
    }
    return data;
}

bool CanPaste(const QMimeData &data, ClipFormat format)
{
    // Qt offers a file list as text too (its addresses); that is no text the user copied,
    // and it would win over the files.
    const bool text = data.hasFormat(ClipMimeType(ClipFormat::UnicodeText))
                      || data.hasFormat(QStringLiteral("text/plain;charset=utf-8"));
    switch (format) {
    case ClipFormat::UnicodeText:
        return text;
    case ClipFormat::Text:
        // Unicode text is enough here, since PasteFormat() converts it when the data has no
        // Windows-1252 text.
        return data.hasFormat(ClipMimeType(ClipFormat::Text)) || text;
    case ClipFormat::Bitmap:
        return data.hasImage();
    case ClipFormat::Files:
        for (const QUrl &url : data.urls())
            if (url.isLocalFile())
                return true;
        return false;
    case ClipFormat::Html:
        return data.hasHtml() && !data.data(ClipMimeType(ClipFormat::Html)).isEmpty();
    // The remaining formats are judged by their presence alone; whether their bytes can be read
    // shows only on pasting.
    default:
        return data.hasFormat(ClipMimeType(format));
    }
}

bool PasteFormat(RichEditor &editor, const QMimeData &data, ClipFormat format)
{
    if (!CanPaste(data, format) || editor.isReadOnly())
        return false;
    // The options record the current styles now, before InsertAtCaret() removes the selection and
    // the style at the caret can change.
    const ImportOptions options
        = EditorImportOptions(editor, format == ClipFormat::Html ? rvlfHTML : rvlfRTF);
    switch (format) {
    case ClipFormat::Native:
        return editor.insertNative(UnpackNativeBlock(data.data(ClipMimeType(format))));
    case ClipFormat::Rtf: {
        const std::string rtf = bytesOf(data.data(ClipMimeType(format)));
        // Tested ahead of InsertAtCaret(), which removes the selection before the insertion can
        // report a failure.
        if (!IsRtfText(rtf))
            return false;
        return InsertAtCaret(editor, [&](QTextCursor &c) {
            return InsertRtf(editor.richDocument(), c, rtf, options);
        });
    }
    case ClipFormat::Text: {
        // Text as Windows-1252: what the code page lacks is lost, as in an ANSI program.
        const std::string text = data.hasFormat(ClipMimeType(format))
                                     ? bytesOf(data.data(ClipMimeType(format)))
                                     : Cp1252::fromQString(data.text());
        return InsertAtCaret(editor, [&](QTextCursor &c) {
            InsertText(editor.richDocument(),
                       c,
                       text,
                       TextEncoding::Ansi,
                       options.baseTextStyle,
                       options.baseParaStyle);
            return true;
        });
    }
    case ClipFormat::UnicodeText:
        return insertUnicode(editor, data.text());
    case ClipFormat::Bitmap: {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (image.isNull())
            return false;
        return editor.insertPicture({}, Graphic::fromImage(image), PictureVAlign::Baseline);
    }
    case ClipFormat::Metafile: {
        auto graphic = Graphic::fromBytes(GraphicKind::Metafile, data.data(ClipMimeType(format)));
        if (!graphic->isValid())
            return false;
        return editor.insertPicture({}, std::move(graphic), PictureVAlign::Baseline);
    }
    case ClipFormat::Html: {
        // Only data that starts with FF FE is converted. The mark is skipped and an odd last byte
        // dropped, so 7 bytes give (7 - 2) / 2 = 2 characters.
        QByteArray html = data.data(ClipMimeType(format));
        // Some programs here put UTF-16 HTML on the clipboard.
        if (html.startsWith("\xFF\xFE"))
            html = QString::fromUtf16(reinterpret_cast<const char16_t *>(html.constData() + 2),
                                      (html.size() - 2) / 2)
                       .toUtf8();
        return PasteHtml(editor, bytesOf(html), {}, options);
    }
    case ClipFormat::Files: {
        // insertFile() stands to the left of the || below, so a file already inserted does not
        // keep the next one from being tried. One success is enough for true.
        bool any = false;
        for (const QUrl &url : data.urls())
            if (url.isLocalFile())
                any = insertFile(editor, url.toLocalFile()) || any;
        return any;
    }
    }
    return false;
}

bool PasteRichest(RichEditor &editor, const QMimeData &data)
{
    static constexpr ClipFormat order[] = {ClipFormat::Native,
                                           ClipFormat::Rtf,
                                           ClipFormat::UnicodeText,
                                           ClipFormat::Text,
                                           ClipFormat::Bitmap,
                                           ClipFormat::Metafile,
                                           ClipFormat::Files,
                                           ClipFormat::Html};
    // The first format present decides: if its data cannot be read, the result is false and no
    // other is tried. Text is reached only when the data has Windows-1252 text alone, as
    // UnicodeText comes first.
    for (const ClipFormat format : order)
        if (CanPaste(data, format))
            return PasteFormat(editor, data, format);
    return false;
}

bool CanPasteAny(const QMimeData &data)
{
    // Counts on Native being the lowest number and Files the highest, with no gap between; a
    // format numbered outside that range would not be asked about.
    for (int f = int(ClipFormat::Native); f <= int(ClipFormat::Files); ++f)
        if (CanPaste(data, ClipFormat(f)))
            return true;
    return false;
}

} // namespace platform
