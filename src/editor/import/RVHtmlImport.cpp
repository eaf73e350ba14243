/*
 * Supplies the pictures named by imported content and pastes HTML into an editor.
 * TPictureImportScope gives an editor a handler and opens the picture cache for one command; the
 * handler calls ImportPicture, which downloads web addresses and reads other locations as files.
 * Failures on either way end in a framed sign instead of an error for the caller. The cache is a
 * single shared object, so imports with a cache do not nest.
 */
#include "editor/import/RVHtmlImport.h"

#include "editor/commands/RVAControlPanel.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/SharedFile.h"
#include "platform/picture/Graphic.h"
#include "platform/picture/TIPicture.h"
#include "platform/richtext/Graphic.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichHtml.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <cstdio>
#include <map>

namespace office {

using platform::Graphic;
using platform::GraphicKind;

namespace {

// Lives from BeginPictureImport to EndPictureImport. The command is held weakly, so one destroyed
// during the import reads as null.
struct PictureCache
{
    QPointer<QObject> command;
    // By location, without regard to case.
    std::map<QString, std::shared_ptr<const Graphic>> pictures;
};

// Returns a reference so that the begin and end calls can replace or drop the object; an empty
// pointer means that no import is active.
std::unique_ptr<PictureCache> &cache()
{
    static std::unique_ptr<PictureCache> c;
    return c;
}

void fireDownload(QObject *command, const std::string &text)
{
    if (TRVAEvents *events = RVA_Events())
        events->DoDownload(command, text);
}

// A picture file as a document's graphic; PictureError when it is none.
std::shared_ptr<const Graphic> loadPictureFile(const std::string &fileName)
{
    const QByteArray bytes = platform::picture::ReadPictureFile(fileName);
    // "QPIC" opens a stored QPicture, which is handled as a metafile; other content has to prove
    // itself as a bitmap in the validity check below.
    const GraphicKind kind = bytes.startsWith("QPIC") ? GraphicKind::Metafile : GraphicKind::Bitmap;
    std::shared_ptr<const Graphic> graphic = Graphic::fromBytes(kind, bytes);
    if (!graphic || !graphic->isValid())
        throw platform::picture::PictureError("Die Daten sind keine lesbare Grafik.");
    return graphic;
}

std::shared_ptr<const Graphic> webPicture(const QString &location)
{
    // The key is the location as the content names it, not the address it is fetched from, so two
    // forwarding addresses with the same destination are fetched separately.
    const QString key = location.toLower();
    PictureCache *c = cache().get();
    if (c) {
        const auto found = c->pictures.find(key);
        if (found != c->pictures.end())
            return found->second;
    }
    QObject *command = c ? c->command.data() : nullptr;
    const std::string address = platform::Cp1252::fromQString(PictureFetchAddress(location));
    std::shared_ptr<const Graphic> graphic;
    fireDownload(command, address);
    {
        TOnHTTPDownloadA progress(command);
        std::string fileName;
        DownloadPicture(address, &progress, fileName);
        if (!fileName.empty()) {
            // Caught here rather than in ImportPicture so that the downloaded file is removed and
            // the closing event is fired for unreadable data too. The graphic then stays null and
            // is not cached, so the next mention tries again.
            try {
                graphic = loadPictureFile(fileName);
            } catch (const std::exception &e) {
                qCWarning(lcOffice)
                    << "A downloaded picture is no picture:" << location << e.what();
            }
            std::remove(platform::osPath(fileName).c_str());
        }
    }
    // The closing event carries no command and the original location, unlike the opening one,
    // which has the command and the fetch address.
    fireDownload(nullptr, platform::Cp1252::fromQString(location));
    // A later command (or a drop without a cache) fetches again.
    if (graphic && cache())
        cache()->pictures[key] = graphic;
    return graphic;
}

// The file a local location names: "%20" are blanks, the file-URL prefixes go (the path keeps
// its root) and backslashes are the system's separator.
std::string localPath(const QString &location)
{
    QString path = location;
    path.replace(QLatin1String("%20"), QLatin1String(" "));
    path.replace(QLatin1String("file:\\\\\\"), QLatin1String("/"), Qt::CaseInsensitive);
    path.replace(QLatin1String("file://"), QString(), Qt::CaseInsensitive);
    path.replace(u'\\', u'/');
    return platform::Cp1252::fromQString(path);
}

std::shared_ptr<const Graphic> localPicture(const QString &location)
{
    const std::string path = localPath(location);
    // Only a regular file of bounded size: a FIFO or a device would never end the read.
    platform::FileInfo info;
    if (platform::statPath(path, info) != platform::FileError::None || !info.regular
        || info.size > platform::kMaxInputFileBytes)
        throw platform::picture::PictureError("Keine lesbare Grafikdatei: " + path);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts only after the last slash: in "/a.b/pic" the dot is at 2 and the slash at 4, so
    // the file has no extension.
    const bool hasExtension
        = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExtension)
        return loadPictureFile(path);
    // Without an extension: through the content-detecting picture at its natural size.
    platform::picture::TIPicture picture;
    picture.LoadFromFile(path);
    // HIMETRIC units are hundredths of a millimetre, so a width of 2540 is one inch and gives 96
    // pixels.
    const int w = platform::picture::HimetricToPixels(picture.HimetricWidth(), 96);
    const int h = platform::picture::HimetricToPixels(picture.HimetricHeight(), 96);
    if (picture.Empty() || w <= 0 || h <= 0)
        throw platform::picture::PictureError("Keine lesbare Grafikdatei: " + path);
    QImage bitmap(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the white ground also shows through transparent parts of
    // the picture.
    bitmap.fill(Qt::white);
    {
        // The block ends the painter before the image is handed on.
        QPainter painter(&bitmap);
        picture.Draw(painter, QRect(0, 0, w, h));
    }
    return Graphic::fromImage(bitmap);
}

std::shared_ptr<const Graphic> invalidPicture(const QImage &sign, int width, int height)
{
    // Without a full target size the bare sign is returned, unframed.
    if (width <= 0 || height <= 0)
        return Graphic::fromImage(sign);
    QImage framed(width, height, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    // The sign is drawn unscaled, one pixel in to leave room for the frame; what exceeds the frame
    // is cut off.
    painter.drawImage(1, 1, sign);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::white);
    // Whitens the outermost pixels of the sign itself: one 16 pixels wide covers columns 1 to 16,
    // and this rectangle draws over 1 and 16.
    painter.drawRect(1, 1, sign.width() - 1, sign.height() - 1);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel pen draws at x and at x + width, hence the minus 1: for a width of 100 the grey
    // lines lie in columns 0 and 99. Drawn last, the frame stays on top of the sign.
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.end();
    return Graphic::fromImage(framed);
}

} // namespace

QString PictureFetchAddress(const QString &location)
{
    const qsizetype q = location.indexOf(u'?');
    if (q < 0)
        return location;
    const QString query = location.mid(q + 1);
    qsizetype at = -1;
    for (const char *scheme : {"http://", "https://"}) {
        const qsizetype i = query.indexOf(QLatin1String(scheme), 0, Qt::CaseInsensitive);
        if (i >= 0 && (at < 0 || i < at))
            at = i;
    }
    return at < 0 ? location : query.mid(at);
}

void TOnHTTPDownloadA::Download(const std::string &text)
{
    fireDownload(m_command, text);
}

void BeginPictureImport(QObject *command)
{
    // A cache still present is discarded together with its pictures.
    cache() = std::make_unique<PictureCache>();
    cache()->command = command;
}

void EndPictureImport()
{
    cache().reset();
}

bool PictureImportActive()
{
    return cache() != nullptr;
}

void ImportPicture(const QImage &invalidSign,
                   const QString &location,
                   int width,
                   int height,
                   std::shared_ptr<const Graphic> &graphic,
                   bool &invalid)
{
    // `graphic` is set afresh, but `invalid` is only ever set to true, so the caller must
    // initialise it.
    graphic.reset();
    const QString lower = location.toLower();
    const bool web
        = lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
    try {
        // A failed web picture goes to the sign: read as a path, a web address could only name
        // an unrelated local file.
        graphic = web ? webPicture(location) : localPicture(location);
        // Works on this call's pointer after webPicture has stored its own, so the cache keeps the
        // picture from before the resizer, which runs again for each use. An exception from it
        // also leads to the sign.
        if (graphic)
            platform::applyPictureResizer(graphic);
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "A picture of imported content is replaced by the invalid sign:"
                            << location << e.what();
        graphic.reset();
    }
    // Reached in two ways: a failed download returns null without throwing, while an unreadable
    // local file throws and is reset above.
    if (!graphic) {
        invalid = true;
        graphic = invalidPicture(invalidSign, width, height);
    }
}

platform::RichEditor::ImportPictureHandler PictureImportFor(platform::RichEditor &editor)
{
    // The sign is copied into the handler, which therefore keeps no reference to the editor; a
    // sign changed later in the style sheet is not picked up.
    return [sign = editor.styles().InvalidPicture](const QString &location,
                                                   int width,
                                                   int height,
                                                   std::shared_ptr<const Graphic> &graphic,
                                                   bool &invalid) {
        ImportPicture(sign, location, width, height, graphic, invalid);
    };
}

TPictureImportScope::TPictureImportScope(platform::RichEditor &editor, QObject *command)
    : m_editor(&editor)
{
    // This also covers a nested scope on the same editor: it sees the outer handler, installs
    // nothing, and so leaves the outer handler and cache alone when it ends.
    if (editor.OnImportPicture)
        return;
    BeginPictureImport(command);
    editor.OnImportPicture = PictureImportFor(editor);
    m_installed = true;
}

TPictureImportScope::~TPictureImportScope()
{
    if (!m_installed)
        return;
    // The editor may have been destroyed within the scope; the cache has to be ended even then.
    if (m_editor)
        m_editor->OnImportPicture = nullptr;
    EndPictureImport();
}

void PasteHTML(platform::RichEditor &editor, const std::optional<std::string_view> &htmlText)
{
    TRvHtmlImporter *importer = RVA_Settings().RVHTMLImporter;
    if (!importer)
        return;
    try {
        std::string block;
        // Text that is given but empty still counts as given and does not fall back to the
        // clipboard.
        if (htmlText) {
            block = std::string(*htmlText);
        } else {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            if (!data)
                return;
            // When the clipboard has no HTML form, data() yields an empty array and the block
            // stays empty.
            block = data->data(platform::ClipMimeType(platform::ClipFormat::Html)).toStdString();
        }
        platform::PasteHtml(editor,
                            block,
                            importer->BasePath,
                            platform::EditorImportOptions(editor, platform::rvlfHTML));
    } catch (...) {
        // A failed paste inserts nothing and says nothing.
        qCWarning(lcOffice) << "HTML paste failed:" << platform::currentExceptionText();
    }
}

} // namespace office
