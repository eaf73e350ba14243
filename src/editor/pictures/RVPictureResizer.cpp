/*
 * Makes pictures smaller in two ways: by recomputing the pixels of a picture on its way into a
 * document, and by changing only the display size of pictures already in an editor. The first way
 * runs from TRVPictureResizer::Assign through activeLimits to FitPicture, which stretches,
 * optionally sharpens and encodes again by way of short-lived working files. It depends on the
 * class registration and on a process-wide configuration guarded by a mutex. The second runs from
 * the dialog through ShrinkAllPictures to the recursive ShrinkPictures and uses neither. Failures
 * travel as exceptions up to Assign or ShrinkAllPictures, which log them.
 */
#include "editor/pictures/RVPictureResizer.h"

#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UserMode.h"
#include "editor/longtext/SetupDlg.h"
#include "platform/ClassRegistry.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SharedFile.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPicture>
#include <QTextTable>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace office {

using platform::picture::Bitmap32;
using platform::picture::PictureError;
namespace pic = platform::picture;

// ---- working files -------------------------------------------------------------------------

std::string WorkingFileTag()
{
    return "-" + std::to_string(::getpid()) + "-" + std::to_string(core::NewGuidNumber());
}

std::string
CreateWorkingFile(const std::string &folder, std::string_view stem, std::string_view ext)
{
    // The number is a hash, so a name may be taken already: draw again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The tag is drawn anew on each attempt, so a retry after a collision tries a different
        // name.
        std::string name = folder + std::string(stem) + WorkingFileTag() + std::string(ext);
        const int fd
            = ::open(platform::osPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            // The descriptor is closed but the empty file stays, which reserves the name;
            // writeWorkingFile later opens it by that name.
            return name;
        }
        // Another name does not help against a missing folder or a lack of rights, so only a
        // collision leads to a retry.
        if (errno != EEXIST)
            break;
    }
    throw PictureError("Die Arbeitsdatei kann in " + folder + " nicht angelegt werden ("
                       + platform::osErrorText(errno) + ").");
}

TWorkingFile::~TWorkingFile()
{
    // A file that is already gone counts as deleted. Other failures are only logged, because a
    // destructor must not throw.
    if (::unlink(platform::osPath(m_name).c_str()) != 0 && errno != ENOENT)
        qCWarning(lcOffice) << "working file not deleted:" << platform::Cp1252::toQString(m_name);
}

namespace {

// Writes the bytes into a working file this process created.
void writeWorkingFile(const std::string &name, const QByteArray &bytes)
{
    // Without O_CREAT the file must exist already, as CreateWorkingFile leaves it; O_TRUNC drops
    // older content, so a shorter second write leaves no tail of the first.
    const int fd = ::open(platform::osPath(name).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        // write may take only part of the bytes or be interrupted by a signal, so the loop goes on
        // from the count done so far. A return of 0 counts as failure, since it would otherwise
        // loop forever.
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // Kept before close, which may overwrite errno, so that the message names the error of the
    // open or write.
    const int savedErrno = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw PictureError("Die Arbeitsdatei " + name + " kann nicht geschrieben werden: "
                           + platform::osErrorText(savedErrno));
}

QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw PictureError("Die Grafik kann nicht als BMP geschrieben werden.");
    return bytes;
}

Bitmap32 loadBitmap(const std::string &fileName)
{
    return Bitmap32(pic::Graphic::FromFile(fileName).ToImage());
}

} // namespace

// ---- sharpening --------------------------------------------------------------------------

void TG32Sharper::SharpenFile(const std::string &fileName)
{
    // Source keeps the picture as loaded, while Work is the copy that Convolve changes and that
    // goes back into the file.
    Source = loadBitmap(fileName);
    Work = Source;
    Convolve(kSharpenKernel, kSharpenDivisor);
    writeWorkingFile(fileName, bmpBytes(Work.Image()));
}

// With the sharpening kernel the weights add up to 16 - 8 = 8, the divisor, so areas of one colour
// keep their value while differences grow. A centre of 100 among neighbours of 90 gives (1600 -
// 720) / 8 = 110.
void TG32Sharper::Convolve(const std::array<int, 9> &kernel, std::int16_t divisor)
{
    const int width = Work.Width();
    const int height = Work.Height();
    if (width < 3 || height < 3 || divisor == 0)
        return;
    // Every output pixel reads the values before sharpening.
    const Bitmap32 copy = Work;
    // The loops leave out the outermost rows and columns, whose neighbourhood would reach outside
    // the bitmap; those pixels keep their old value and alpha.
    for (int y = 1; y < height - 1; ++y) {
        const std::uint32_t *rows[3]
            = {copy.ScanLine(y - 1), copy.ScanLine(y), copy.ScanLine(y + 1)};
        std::uint32_t *out = Work.ScanLine(y);
        for (int x = 1; x < width - 1; ++x) {
            int sum[3] = {0, 0, 0};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t p = rows[r][x - 1 + c];
                    const int k = kernel[std::size_t(3 * r + c)];
                    sum[0] += k * int((p >> 16) & 0xFF);
                    sum[1] += k * int((p >> 8) & 0xFF);
                    sum[2] += k * int(p & 0xFF);
                }
            // Starts with full alpha; the three channels are then put in at bits 16, 8 and 0, the
            // order in which they were summed.
            std::uint32_t result = 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch) {
                // C++ division truncates toward zero.
                const int v = std::clamp(sum[ch] / divisor, 0, 255);
                result |= std::uint32_t(v) << (16 - 8 * ch);
            }
            out[x] = result;
        }
    }
}

// ---- fitting -----------------------------------------------------------------------------

QSize FittedSize(int width, int height, int maxWidth, int maxHeight)
{
    // The larger ratio decides which side touches the box; the other side is divided by the same
    // ratio. 600 x 451 into 300 x 300 has ratios 2 and about 1.5, so the width becomes 300 and the
    // height 225.5, truncated to 225. 80 x 35 into 100 x 100 is enlarged by the ratio 0.8 to 100 x
    // 43.75, rounded to 44. Both limits must be above 0, which FitPicture checks before it calls.
    const double rw = double(width) / maxWidth;
    const double rh = double(height) / maxHeight;
    const bool heightBound = rw <= rh;
    const bool exceeds = rw > 1.0 || rh > 1.0;
    auto shrink = [exceeds](double v) { return exceeds ? int(v) : int(std::lround(v)); };
    int w = 0;
    int h = 0;
    if (heightBound) {
        h = maxHeight;
        w = shrink(width / rh);
    } else {
        w = maxWidth;
        h = shrink(height / rw);
    }
    // A very flat or narrow picture could come out with a side of 0: 1000 x 1 into 100 x 100 gives
    // a height of 0.1, raised here to 1.
    return {std::max(1, w), std::max(1, h)};
}

bool FitPicture(pic::Graphic &picture, int maxWidth, int maxHeight, bool asJpeg, bool sharpen)
{
    const QImage image = picture.ToImage();
    // Also keeps FittedSize from dividing by zero.
    if (image.width() == 0 || image.height() == 0 || maxWidth <= 0 || maxHeight <= 0)
        return false;
    const QSize size = FittedSize(image.width(), image.height(), maxWidth, maxHeight);
    // The stretch reads 32-bit pixels with or without alpha as they are: a photograph is not
    // copied into a bitmap of its size first.
    Bitmap32 target(pic::Stretch(image, size.width(), size.height(), pic::ResampleFilter::Lanczos));

    const std::string folder = core::PluginsTempFolder();
    if (sharpen) {
        // The sharper works on a file, so the stretched bitmap is written out, sharpened in place
        // and read back. The reading has to happen inside this block, because the working file is
        // deleted at its end.
        const TWorkingFile work(folder, "SHARPEN", ".BMP");
        writeWorkingFile(work.Name(), bmpBytes(target.Image()));
        TG32Sharper sharper;
        sharper.SharpenFile(work.Name());
        target = loadBitmap(work.Name());
    }
    if (asJpeg) {
        const TWorkingFile result(folder, "00000G32", ".JPG");
        writeWorkingFile(result.Name(), pic::EncodeJpeg(target.Image(), 100));
        // The caller's picture is replaced only in this last step of either branch, so an
        // exception before it leaves the picture as it was.
        picture = pic::Graphic::FromFile(result.Name());
    } else {
        const TWorkingFile result(folder, "00000G32", ".BMP");
        writeWorkingFile(result.Name(), bmpBytes(target.Image()));
        picture = pic::Graphic::FromFile(result.Name());
    }
    return sharpen;
}

// ---- the resizer ---------------------------------------------------------------------------

namespace {

struct ResizerConfig
{
    // Guards all the fields below; the functions take it for each access, since the configuration
    // belongs to the whole process.
    std::mutex mutex;
    std::string keyPrefix;
    int defaultWidth = 0;
    int defaultHeight = 0;
    bool suspended = false;
};

ResizerConfig &config()
{
    // Created on first use, which the language makes thread-safe, so it is ready even for a call
    // made during static initialisation.
    static ResizerConfig c;
    return c;
}

} // namespace

QImage GraphicPixels(const platform::Graphic &graphic)
{
    if (graphic.kind() != platform::GraphicKind::Metafile)
        return graphic.image();
    QImage image(graphic.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before the drawing, which need not cover
    // all of it.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The bounding rectangle of a drawing need not start at 0,0. One starting at (10, 20) is moved
    // by (-10, -20), so that its corner meets the corner of the image.
    painter.drawPicture(-graphic.picture().boundingRect().topLeft(), graphic.picture());
    return image;
}

void ConfigurePictureResizer(std::string_view keyPrefix, int defaultWidth, int defaultHeight)
{
    ResizerConfig &c = config();
    std::lock_guard lock(c.mutex);
    c.keyPrefix = std::string(keyPrefix);
    c.defaultWidth = defaultWidth;
    c.defaultHeight = defaultHeight;
}

void SetResizerSuspended(bool value)
{
    ResizerConfig &c = config();
    std::lock_guard lock(c.mutex);
    // A switch separate from the registration: the class stays registered, but activeLimits gives
    // nothing, so Assign leaves pictures alone and ShrinkBox is invalid.
    c.suspended = value;
}

bool ResizerSuspended()
{
    ResizerConfig &c = config();
    std::lock_guard lock(c.mutex);
    return c.suspended;
}

namespace {

// The key prefix and the limits pictures are shrunk to; nothing while suspended or with a
// limit of 0.
std::optional<std::pair<std::string, TPictureLimits>> activeLimits()
{
    std::string prefix;
    int defaultWidth = 0;
    int defaultHeight = 0;
    {
        ResizerConfig &c = config();
        std::lock_guard lock(c.mutex);
        if (c.suspended)
            return std::nullopt;
        // The replacement is stored in the configuration and stays until the next
        // ConfigurePictureResizer. Only 0 is replaced; a negative default is passed on as it is.
        if (c.defaultWidth == 0)
            c.defaultWidth = 300;
        if (c.defaultHeight == 0)
            c.defaultHeight = 300;
        // Copied out under the lock, so that the settings are read below without holding it.
        prefix = c.keyPrefix;
        defaultWidth = c.defaultWidth;
        defaultHeight = c.defaultHeight;
    }
    const TPictureLimits limits = ReadPictureLimits(prefix, defaultWidth, defaultHeight);
    if (limits.X <= 0 || limits.Y <= 0)
        return std::nullopt;
    return std::make_pair(std::move(prefix), limits);
}

} // namespace

QSize TRVPictureResizer::ShrinkBox()
{
    const auto active = activeLimits();
    return active ? QSize(active->second.X, active->second.Y) : QSize();
}

void TRVPictureResizer::Assign(std::shared_ptr<const platform::Graphic> &graphic)
{
    if (!graphic || !graphic->isValid())
        return;
    const auto active = activeLimits();
    if (!active)
        return;
    const auto &[prefix, limits] = *active;
    const QSize size = graphic->size();
    // Only a picture below both limits is left alone. With limits of 300 x 300, one of 300 x 100
    // still goes through FitPicture: it keeps its size but is encoded again, and sharpened if that
    // is switched on. Since one side reaches its limit here, FitPicture never enlarges on this
    // path.
    if (size.width() < limits.X && size.height() < limits.Y)
        return;
    try {
        // The working copy reads the same bytes (a drawing stays one until it is fitted).
        pic::Graphic picture = pic::Graphic::FromBytes(graphic->bytes());
        FitPicture(picture, limits.X, limits.Y, false, ReadPictureSharpen(prefix));
        if (graphic->kind() == platform::GraphicKind::Metafile) {
            const QImage fitted = picture.ToImage();
            QPicture drawing;
            // Fixes the size of the new drawing to that of the fitted pixels.
            drawing.setBoundingRect(fitted.rect());
            {
                // The inner block ends the painter, and with it the recording, before the drawing
                // is handed on.
                QPainter painter(&drawing);
                painter.drawImage(0, 0, fitted);
            }
            // The caller's pointer is turned to a new object; the old graphic is const and may be
            // shared, so other holders keep it unchanged.
            graphic = platform::Graphic::fromPicture(drawing);
        } else {
            graphic = platform::Graphic::fromBytes(platform::GraphicKind::Bitmap, picture.Bytes());
        }
    } catch (const std::exception &e) {
        // The picture goes in as it came rather than not at all.
        qCWarning(lcOffice) << "picture not shrunk:" << platform::Cp1252::toQString(e.what());
    }
}

void RegisterPictureResizer()
{
    platform::ClassRegistry::registerClass<TRVPictureResizer>(platform::kPictureResizerClass);
}

void UnregisterPictureResizer()
{
    platform::ClassRegistry::unregisterClass(platform::kPictureResizerClass);
}

QSize PictureResizerBox()
{
    // The registration is checked first, because ShrinkBox itself looks only at the suspension and
    // the limits.
    return PictureResizerRegistered() ? TRVPictureResizer::ShrinkBox() : QSize();
}

bool PictureResizerRegistered()
{
    return platform::ClassRegistry::isRegistered(platform::kPictureResizerClass);
}

TPictureResizerPause::TPictureResizerPause()
    : m_wasRegistered(PictureResizerRegistered())
{
    // The earlier state is recorded in the initialiser, before this call changes it. With nested
    // pauses the inner one finds the class unregistered and leaves it so; only the outer one
    // registers it again.
    UnregisterPictureResizer();
}

TPictureResizerPause::~TPictureResizerPause()
{
    if (m_wasRegistered)
        RegisterPictureResizer();
}

// ---- shrink-all ----------------------------------------------------------------------------

namespace {

int entryValue(const std::string &text, int low, int high)
{
    const std::string trimmed = core::Trim(text);
    char *end = nullptr;
    errno = 0;
    const long v = trimmed.empty() ? 0 : std::strtol(trimmed.c_str(), &end, 10);
    const bool number = !trimmed.empty() && end && *end == '\0' && errno == 0;
    // Text that is not wholly a number counts as 100: an empty entry, "12abc", or a value too
    // large for long. Numbers are held in the range, so with 50..1000 "5000" gives 1000 and "-5"
    // gives 50. The inner clamp makes the long fit into an int before the conversion.
    return std::clamp(number ? int(std::clamp<long>(v, -100000, 100000)) : 100, low, high);
}

} // namespace

void ShrinkAllPicturesDialog(platform::RichEditor &editor,
                             std::string_view keyPrefix,
                             int defaultWidth,
                             int defaultHeight)
{
    if (editor.isReadOnly()) {
        QApplication::beep();
        return;
    }
    const std::string prefix(keyPrefix);
    // Stored values are held to the same ranges as typed ones, so the box never opens with a limit
    // it would not accept.
    const int w = std::clamp(
        int(core::UserModeReadInteger(prefix + "w", defaultWidth, {}, true)), 50, 1000);
    const int h = std::clamp(
        int(core::UserModeReadInteger(prefix + "h", defaultHeight, {}, true)), 50, 2000);
    // Each entry is a caption and its starting value, parted by a line break; after OK the same
    // strings are read back as the typed values.
    std::vector<std::string> entries{"Breite:\r\n" + std::to_string(w),
                                     "H\xF6he:\r\n" + std::to_string(h)};
    // The literal is split after \xDF and \xFC because a hex escape takes in all the hex digits
    // that follow, and the next letters, e and b, are such digits.
    const std::string text
        = "<b>Diese Funktion verringert die Gr\xF6\xDF"
          "e aller Bilder.<br></b> Wenn Sie diesen Text in einen Auftrag einf\xFCgen, sollten "
          "enthaltene Bilder eine gewisse H\xF6he nicht \xFC"
          "berschreiten. Bei zu gro\xDF"
          "en Bildern kann der Ausdruck optisch unsauber werden, oder es wird gar nichts "
          "gedruckt.<br><FONT color=\"#FF0000\">Empfohlene Werte: 50..400.</FONT><br>Neue "
          "Breite und H\xF6he eingeben: ";
    if (!widgets::ShowMultiInputBox(entries, text))
        return;
    const int newW = entryValue(entries.at(0), 50, 1000);
    const int newH = entryValue(entries.at(1), 50, 2000);
    ShrinkAllPictures(editor, newW, newH);
    // The limits are stored as used, after clamping, and also when the shrinking stopped early,
    // since ShrinkAllPictures catches the standard exceptions.
    core::UserModeWriteInteger(prefix + "w", newW);
    core::UserModeWriteInteger(prefix + "h", newH);
}

void ShrinkAllPictures(platform::RichEditor &editor, int maxWidth, int maxHeight)
{
    editor.suspendRedraw();
    try {
        // The empty part is where the walk starts; table cells are reached from there by
        // recursion. Catching here lets the calls below run after a failure too, as redrawing
        // would otherwise stay suspended. Pictures changed before the failure keep their new size.
        ShrinkPictures(editor, {}, maxWidth, maxHeight);
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "shrinking the pictures stopped:"
                            << platform::Cp1252::toQString(e.what());
    }
    editor.reportChange();
    editor.resumeRedraw();
    RelayoutEditor(editor);
}

void RelayoutEditor(platform::RichEditor &editor)
{
    QTextDocument &document = editor.richDocument().textDocument();
    document.markContentsDirty(0, document.characterCount());
}

void ShrinkPictures(platform::RichEditor &editor,
                    const platform::DocumentPart &part,
                    int maxWidth,
                    int maxHeight)
{
    if (maxWidth <= 0 || maxHeight <= 0)
        return;
    platform::RichDocument &document = editor.richDocument();
    // The list is taken once and its index i also addresses the picture in setPictureSize, so the
    // walk must not add or remove items.
    const std::vector<platform::RichItem> items = document.items(part);
    for (int i = 0; i < int(items.size()); ++i) {
        const platform::RichItem &item = items[std::size_t(i)];
        if (item.isPicture()) {
            const auto &graphic = item.Picture.Graphic.graphic;
            const QSize own = graphic ? graphic->size() : QSize();
            // A stored display size of 0 stands for the picture's own size. Each side is resolved
            // by itself; if one is still 0, there is nothing to scale.
            const int w = item.Picture.Width != 0 ? item.Picture.Width : own.width();
            const int h = item.Picture.Height != 0 ? item.Picture.Height : own.height();
            if (w == 0 || h == 0)
                continue;
            const double rw = double(w) / maxWidth;
            const double rh = double(h) / maxHeight;
            // Pictures within both limits are skipped, so this walk never enlarges and makes no
            // undo step for them.
            if (rw <= 1.0 && rh <= 1.0)
                continue;
            // A side of 0 would mean the picture's own size.
            const QSize size = rw > rh ? QSize(maxWidth, std::max(1, int(h / rw)))
                                       : QSize(std::max(1, int(w / rh)), maxHeight);
            editor.beginUndoGroup(0);
            editor.setUndoGroupMode(true);
            editor.setPictureSize(part, i, size.width(), size.height());
            editor.setUndoGroupMode(false);
        } else if (item.StyleNo == platform::rvsTable && item.Table) {
            // Only main cells are entered, so the positions covered by a merged cell are not
            // walked as cells of their own. Tables inside cells are handled by the same recursion.
            for (int r = 0; r < item.Table->rows(); ++r)
                for (int c = 0; c < item.Table->columns(); ++c)
                    if (document.isMainCell(item.Table, r, c))
                        ShrinkPictures(editor, {item.Table, r, c}, maxWidth, maxHeight);
        }
    }
}

} // namespace office
