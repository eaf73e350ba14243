// Clipboard and drop data from other programs: the same bytes offered as each format the
// editor pastes (its own block, RTF, text, Unicode text, metafile, HTML, a file list), pasted
// one after another into one editor. The file list names a file holding the bytes and every line
// of them that is an absolute path, as a file manager's list would.
#include "FuzzSupport.h"

#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichEditor.h"

#include <QMimeData>
#include <QUrl>

namespace {

QList<QUrl> fileList(const std::uint8_t *data, std::size_t size)
{
    QList<QUrl> urls{
        QUrl::fromLocalFile(QString::fromStdString(fuzz::WriteScratchFile("pasted", data, size)))};
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray path = line.trimmed();
        if (path.startsWith('/'))
            urls.append(QUrl::fromLocalFile(QString::fromUtf8(path)));
    }
    return urls;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using platform::ClipFormat;
    fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::RichEditor editor;
    for (const ClipFormat format : {ClipFormat::Native,
                                    ClipFormat::Rtf,
                                    ClipFormat::Text,
                                    ClipFormat::UnicodeText,
                                    ClipFormat::Metafile,
                                    ClipFormat::Html,
                                    ClipFormat::Files}) {
        QMimeData mime;
        if (format == ClipFormat::UnicodeText)
            mime.setText(QString::fromUtf8(bytes));
        else if (format == ClipFormat::Files)
            mime.setUrls(fileList(data, size));
        else
            mime.setData(platform::ClipMimeType(format), bytes);
        (void)platform::PasteFormat(editor, mime, format);
    }
    return 0;
}
