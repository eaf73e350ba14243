/*
 * Makes JPEG and 16-bit PNG test pictures in memory by feeding libjpeg or zlib one row at a time,
 * so only the compressed bytes are held whole. The PNG is assembled by hand as signature, IHDR,
 * one IDAT and IEND. Png16 and FlatPng16 share that path and differ in how a row is filled and
 * whether it is made again for each y.
 */
#include "support/LargePictures.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace testsupport {

namespace {

// PNG stores its integers with the highest byte first: 1920 (0x780) becomes 00 00 07 80.
void appendBigEndian(QByteArray &bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    // The length counts the data alone, while the CRC covers type and data, so those two are
    // joined before the sum.
    appendBigEndian(png, std::uint32_t(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png += typed;
    appendBigEndian(
        png,
        std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

} // namespace

QByteArray FlatJpeg(int width, int height, QRgb color)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows this buffer; `out` and `size` are final only after
    // jpeg_finish_compress, and freeing it is left to this function.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and would reset the quality, so this call stands
    // between the two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (std::size_t x = 0; x < std::size_t(width); ++x) {
        row[x * 3] = static_cast<unsigned char>(qRed(color));
        row[x * 3 + 1] = static_cast<unsigned char>(qGreen(color));
        row[x * 3 + 2] = static_cast<unsigned char>(qBlue(color));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

namespace {

// The PNG of `height` rows, each made by `fill` into a row of 6 bytes a pixel.
QByteArray png16Rows(int width,
                     int height,
                     const std::function<void(int y, unsigned char *pixels)> &fill,
                     bool sameRows)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    header.append(char(16)); // bits a channel
    header.append(char(2));  // RGB
    header.append(3, char(0));
    appendChunk(png, "IHDR", header);

    z_stream z{};
    deflateInit(&z, 1);
    std::vector<unsigned char> row(1 + std::size_t(width) * 6); // filter byte "none" first
    std::vector<unsigned char> out(1 << 16);
    QByteArray data;
    for (int y = 0; y < height; ++y) {
        // deflate only reads the row, so with `sameRows` the first filling serves every y.
        if (y == 0 || !sameRows)
            fill(y, &row[1]);
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // The output may need more than one 65536-byte buffer. Before the last row it is enough
        // that the input is used up, since zlib keeps the rest for later calls; the last row must
        // go on to Z_STREAM_END or the stream would be cut short.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            status = deflate(&z, flush);
            data.append(reinterpret_cast<const char *>(out.data()),
                        qsizetype(out.size() - z.avail_out));
        } while (z.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    return png;
}

// Writes 6 bytes, the high byte of each channel first: 0x1234 becomes 0x12, 0x34.
void put(unsigned char *at, Rgb16 p)
{
    for (std::size_t c = 0; c < 3; ++c) {
        at[c * 2] = static_cast<unsigned char>(p[c] >> 8);
        at[c * 2 + 1] = static_cast<unsigned char>(p[c] & 0xFF);
    }
}

} // namespace

QByteArray Png16(int width, int height, const std::function<Rgb16(int x, int y)> &pixel)
{
    return png16Rows(
        width,
        height,
        [&](int y, unsigned char *pixels) {
            for (int x = 0; x < width; ++x)
                put(pixels + std::size_t(x) * 6, pixel(x, y));
        },
        false);
}

QByteArray FlatPng16(int width, int height, Rgb16 color)
{
    return png16Rows(
        width,
        height,
        [&](int, unsigned char *pixels) {
            for (int x = 0; x < width; ++x)
                put(pixels + std::size_t(x) * 6, color);
        },
        true);
}

} // namespace testsupport
