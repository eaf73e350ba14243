/*
 * Measures encoded pictures by their headers and decodes JPEG and PNG bytes straight to a wanted
 * size. DecodeReduced refuses a target beyond the caps, runs the container check, measures the
 * source and then takes one of two paths: QImageReader's scaled read for JPEG, or libpng for PNG.
 * When shrinking, the PNG path adds source rows into per-column sums and writes a target row once
 * its last source row is in. A failed decode yields a null image.
 */
#include "platform/picture/ReducedDecode.h"

#include "platform/Logging.h"
#include "platform/picture/PictureCheck.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <png.h>

namespace platform::picture {

namespace {

bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1A\n");
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

bool targetWithinCaps(QSize target)
{
    // Both tests come to 32 Mi pixels with the present constants; the second follows the
    // allocation limit should that change alone.
    return !target.isEmpty() && pixelsOf(target) <= kMaxPicturePixels
           && pixelsOf(target) * 4 <= (qint64{kPictureAllocationLimitMiB} << 20);
}

// The bytes libpng reads, and where it stands in them.
struct PngSource
{
    const unsigned char *data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    // `at` never passes `size`, so the subtraction cannot wrap. png_error does not return, so the
    // copy below is not reached on a short read.
    if (count > source->size - source->at)
        png_error(png, "the PNG data ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void onPngError(png_structp png, png_const_charp message)
{
    qCWarning(lcPlatform) << "PNG not decoded:" << message;
    // libpng requires its error handler not to return; this lands at the setjmp in decodePng.
    png_longjmp(png, 1);
}

// Without a handler libpng prints its warnings to stderr; this one drops them.
void onPngWarning(png_structp, png_const_charp) {}

// The working memory of one PNG decode; it lives outside the function that may longjmp, so
// no destructor is skipped.
struct PngWork
{
    std::vector<unsigned char> row;
    std::vector<std::uint64_t> sums;    // premultiplied R, G, B and A per target column
    std::vector<std::uint32_t> columns; // source columns per target column
    QImage image;
};

// Sums one RGBA row into the target columns' sums, premultiplied by alpha so that transparent
// pixels add no colour.
void addRow(PngWork &w, int sourceWidth, int targetWidth)
{
    const unsigned char *p = w.row.data();
    for (int x = 0; x < sourceWidth; ++x, p += 4) {
        // Shrinking 10 pixels to 4 puts 3, 2, 3 and 2 of them in the columns. The product is taken
        // in 64 bits because two sides near 65535 overflow an int.
        const std::size_t column = std::size_t(qint64(x) * targetWidth / sourceWidth);
        std::uint64_t *s = &w.sums[column * 4];
        const unsigned a = p[3];
        s[0] += unsigned(p[0]) * a;
        s[1] += unsigned(p[1]) * a;
        s[2] += unsigned(p[2]) * a;
        // The factor 255 puts alpha on the same scale as the colours, so flushRow can divide all
        // four sums by one count.
        s[3] += a * 255u;
    }
}

void flushRow(PngWork &w, int targetY, unsigned rows)
{
    auto *out = w.image.scanLine(targetY);
    const int width = w.image.width();
    for (int x = 0; x < width; ++x) {
        std::uint64_t *s = &w.sums[std::size_t(x) * 4];
        // The most the box could sum to, divided by 255. An opaque red pixel beside a transparent
        // one sums to 65025 over a count of 510, which rounds to 128 for both red and alpha. The
        // count is not zero because the target is no larger than the source.
        const std::uint64_t count = std::uint64_t(w.columns[std::size_t(x)]) * rows * 255u;
        for (int c = 0; c < 4; ++c) {
            out[x * 4 + c] = static_cast<uchar>((s[c] + count / 2) / count);
            // Cleared for the next target row, which adds into the same sums.
            s[c] = 0;
        }
    }
}

bool decodePng(const QByteArray &bytes, QSize target, PngWork &w)
{
    PngSource source{
        reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()), 0};
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Errors in the libpng calls below come back here. `png` and `info` are set before this point
    // and not changed until they are destroyed, so they are still valid after a jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Interlaced rows come in passes over the whole picture: only a decode at full size
    // has somewhere to put them.
    if (width <= 0 || height <= 0 || width > kMaxReducedSourceSide || height > kMaxReducedSourceSide
        || pixelsOf({width, height}) > kMaxReducedSourcePixels
        || (interlaced && target != QSize(width, height))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // These requests must come between png_read_info and png_read_update_info. Together they turn
    // palette, grey, 16-bit and alpha-less pictures into eight-bit RGBA.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row buffers below hold four bytes a pixel, so any other row size would overrun or
    // misread them.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (target == QSize(width, height)) {
        // libpng delivers colours not multiplied by alpha, hence this format; the averaged branch
        // holds premultiplied sums and takes the premultiplied one.
        w.image = QImage(target, QImage::Format_RGBA8888);
        if (w.image.isNull()) {
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        // An interlaced picture takes seven passes, each adding pixels to the rows left by the one
        // before, so the rows must persist between passes.
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y)
                png_read_row(png, w.image.scanLine(y), nullptr);
    } else {
        w.image = QImage(target, QImage::Format_RGBA8888_Premultiplied);
        w.row.assign(std::size_t(width) * 4, 0);
        w.sums.assign(std::size_t(target.width()) * 4, 0);
        w.columns.assign(std::size_t(target.width()), 0);
        if (w.image.isNull()) {
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        // Must use the same mapping as addRow, or the sums would be divided by the wrong number of
        // pixels.
        for (int x = 0; x < width; ++x)
            ++w.columns[std::size_t(qint64(x) * target.width() / width)];
        int targetY = 0;
        unsigned rows = 0;
        for (int y = 0; y < height; ++y) {
            const int toY = int(qint64(y) * target.height() / height);
            // A target no taller than the source means toY rises by one at most and skips no row.
            // Five rows shrunk to two give 3 and then 2 source rows.
            if (toY != targetY) {
                flushRow(w, targetY, rows);
                targetY = toY;
                rows = 0;
            }
            png_read_row(png, w.row.data(), nullptr);
            addRow(w, width, target.width());
            ++rows;
        }
        // The last target row has no successor to trigger its flush in the loop.
        flushRow(w, targetY, rows);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

PictureExtent MeasurePicture(const QByteArray &bytes)
{
    PictureExtent extent;
    QByteArray copy = bytes; // shares the data; the buffer wants a non-const array
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    extent.size = reader.size();
    if (!extent.size.isValid())
        return extent;
    // Qt reads a 16-bit PNG at 16 bits a channel, eight bytes a pixel.
    const bool sixteenBit = isPng(bytes) && bytes.size() > 24 && quint8(bytes[24]) == 16;
    // The depth test above reads byte 24, which follows the 8-byte signature, 8 bytes of chunk
    // length and type, and 8 of width and height. A 1000 x 1000 picture counts 8,000,000 bytes at
    // 16 bits, otherwise 4,000,000.
    extent.decodedBytes = pixelsOf(extent.size) * (sixteenBit ? 8 : 4);
    return extent;
}

bool WithinDecoderCaps(const PictureExtent &extent)
{
    // The byte test can fail where the pixel test passes: 20 Mi pixels at eight bytes need 160 MiB
    // against a limit of 128.
    return extent.size.isValid() && pixelsOf(extent.size) <= kMaxPicturePixels
           && extent.decodedBytes <= (qint64{kPictureAllocationLimitMiB} << 20);
}

QImage DecodeReduced(const QByteArray &bytes, QSize target)
{
    if (!targetWithinCaps(target)
        || !CheckPictureBytes(bytes, kMaxReducedSourcePixels)) // also installs the limit
        return {};
    const QSize size = MeasurePicture(bytes).size;
    // Enlarging is refused because the averaging in decodePng needs at least one source pixel for
    // each target pixel.
    if (!size.isValid() || target.width() > size.width() || target.height() > size.height())
        return {};
    if (isJpeg(bytes)) {
        if (size.width() > kMaxReducedSourceSide || size.height() > kMaxReducedSourceSide
            || pixelsOf(size) > kMaxReducedSourcePixels)
            return {};
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        // The reader lets libjpeg decode at a fraction of the size and scales the rest; what
        // it allocates stays under the process-wide limit.
        reader.setScaledSize(target);
        QImage image;
        // An image of another size counts as a failure, so a caller gets exactly `target` or
        // nothing.
        if (!reader.read(&image) || image.size() != target) {
            qCWarning(lcPlatform) << "JPEG not decoded at" << target << ":" << reader.errorString();
            return {};
        }
        return image;
    }
    if (isPng(bytes)) {
        PngWork work;
        if (!decodePng(bytes, target, work))
            return {};
        return std::move(work.image);
    }
    return {};
}

} // namespace platform::picture
