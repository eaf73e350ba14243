/*
 * Resizes, fills and transforms 32-bit images in memory. A stretch either picks the nearest source
 * pixels or turns a filter kernel into integer weights per axis, then filters horizontally into an
 * intermediate buffer and vertically from there into the target. Stretched images come out opaque,
 * whatever alpha the source had. The bitmap methods apply this to the one image they hold, and the
 * size set beforehand decides the size of a stretch.
 */
#include "platform/picture/Bitmap32.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace platform::picture {

namespace {

// Pixels a bitmap may hold: beyond this a size is refused instead of asking for gigabytes.
constexpr qint64 MaxPixels = qint64(1) << 28;

QImage allocate(int width, int height)
{
    // Multiplied in 64 bits, so that 100000 x 100000 is refused instead of wrapping around. The
    // largest square allowed is 16384 x 16384, which takes 1 GiB at four bytes per pixel.
    if (width <= 0 || height <= 0 || qint64(width) * height > MaxPixels)
        throw PictureError("Die Bildgr\xF6\xDF"
                           "e "
                           + std::to_string(width) + " x " + std::to_string(height)
                           + " kann nicht angelegt werden.");
    // The pixels of a new QImage are undefined; whoever gets it has to write them before reading.
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw PictureError("F\xFC"
                           "r ein Bild von "
                           + std::to_string(width) + " x " + std::to_string(height)
                           + " Punkten fehlt der Speicher.");
    return image;
}

double sinc(double x)
{
    // The limit at 0, where the formula below would divide zero by zero.
    if (x == 0.0)
        return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

// A filter curve: the weight by distance from the centre, and the distance up to which source
// pixels are looked at, both in source pixels before any widening. The curves need no exact sum,
// since tapsFor() normalises them. Their lambdas must capture nothing to fit the plain function
// pointer.
struct Kernel
{
    double radius;
    double (*weight)(double);
};

Kernel kernelOf(ResampleFilter filter)
{
    switch (filter) {
    case ResampleFilter::Linear:
        return {1.0, [](double x) { return std::max(0.0, 1.0 - std::abs(x)); }};
    case ResampleFilter::Spline:
        // The cubic B-spline.
        return {2.0, [](double x) {
                    x = std::abs(x);
                    // Both pieces give 1/6 at distance 1, so the curve has no jump. The centre
                    // gets 4/6, so even a stretch to the same size softens the picture.
                    if (x < 1.0)
                        return (3.0 * x * x * x - 6.0 * x * x + 4.0) / 6.0;
                    if (x < 2.0)
                        return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
                    return 0.0;
                }};
    case ResampleFilter::Lanczos:
        // Negative between distances 1 and 2, which sharpens edges and lets sums leave the range
        // 0..255.
        return {3.0, [](double x) { return std::abs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }};
    case ResampleFilter::Mitchell:
        // Mitchell-Netravali with B = C = 1/3.
        return {2.0, [](double x) {
                    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
                    x = std::abs(x);
                    // Gives 8/9 at the centre and 1/18 at distance 1, where the second piece takes
                    // over with the same value.
                    if (x < 1.0)
                        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x
                                + (6 - 2 * B))
                               / 6.0;
                    if (x < 2.0)
                        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x
                                + (-12 * B - 48 * C) * x + (8 * B + 24 * C))
                               / 6.0;
                    return 0.0;
                }};
    case ResampleFilter::Nearest:
        break;
    }
    return {0.5, [](double) { return 1.0; }};
}

// The source pixels each target pixel of one axis takes, with fixed-point weights that add up
// to 1 << 14.
struct Taps
{
    std::vector<int> first; // first source index per target pixel
    std::vector<int> count;
    std::vector<std::int32_t> weights; // count[i] weights per target pixel, back to back
    // Where the run of a target pixel starts in weights; the runs differ in length, as they are
    // cut at the image edges.
    std::vector<int> offset;
};

constexpr int WeightBits = 14;

// Example: 4 pixels to 2 with the linear kernel gives stretch 2 and radius 2. Target pixel 0 has
// its centre at 1.0 and takes source pixels 0 to 3 with weights 0.75, 0.75, 0.25 and 0. Divided by
// their sum 1.75 and scaled they round to 7022, 7022, 2341 and 0, one more than 16384, so the
// first becomes 7021.
Taps tapsFor(int sourceSize, int targetSize, const Kernel &kernel)
{
    Taps taps;
    taps.first.resize(std::size_t(targetSize));
    taps.count.resize(std::size_t(targetSize));
    taps.offset.resize(std::size_t(targetSize));
    const double scale = double(targetSize) / sourceSize;
    // Reducing widens the kernel over the source, so every source pixel counts.
    const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = kernel.radius * stretch;
    std::vector<double> w;
    for (int i = 0; i < targetSize; ++i) {
        // Pixels are measured at their middles; without the halves the picture would shift against
        // the source.
        const double center = (i + 0.5) / scale;
        // Pixels beyond the edge are dropped, and dividing by the remaining sum keeps the borders
        // from darkening. The range is not empty, since the centre lies inside the source.
        const int lo = std::max(0, int(std::floor(center - radius)));
        const int hi = std::min(sourceSize - 1, int(std::ceil(center + radius)));
        w.clear();
        double sum = 0.0;
        for (int s = lo; s <= hi; ++s) {
            const double v = kernel.weight((s + 0.5 - center) / stretch);
            w.push_back(v);
            sum += v;
        }
        taps.first[std::size_t(i)] = lo;
        taps.count[std::size_t(i)] = int(w.size());
        taps.offset[std::size_t(i)] = int(taps.weights.size());
        // Integer weights that sum exactly to one: the rounding rest goes to the largest.
        std::int32_t total = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < w.size(); ++k) {
            const auto q
                = std::int32_t(std::lround(sum != 0.0 ? w[k] / sum * (1 << WeightBits) : 0.0));
            taps.weights.push_back(q);
            total += q;
            if (w[k] > w[largest])
                largest = k;
        }
        // With an exact sum an even area keeps its value: 200 * 16384 >> 14 is 200 again. The
        // largest weight is distorted least by the correction.
        taps.weights[std::size_t(taps.offset[std::size_t(i)]) + largest]
            += (1 << WeightBits) - total;
    }
    return taps;
}

std::uint8_t clampChannel(std::int64_t value)
{
    // Round the fixed-point value; negative lobes can overshoot either way.
    const std::int64_t v = (value + (1 << (WeightBits - 1))) >> WeightBits;
    // Without the clamp the cast would wrap: 260 would turn into 4.
    return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255));
}

// Takes the source pixel under the middle of each target pixel: from 4 columns to 2, columns 1 and
// 3. The columns are worked out once and reused for all rows.
QImage nearest(const QImage &source, QImage target)
{
    std::vector<int> xs(std::size_t(target.width()));
    for (int x = 0; x < target.width(); ++x)
        xs[std::size_t(x)]
            = std::min(source.width() - 1, int((x + 0.5) * source.width() / target.width()));
    for (int y = 0; y < target.height(); ++y) {
        const int sy
            = std::min(source.height() - 1, int((y + 0.5) * source.height() / target.height()));
        const auto *in = reinterpret_cast<const std::uint32_t *>(source.constScanLine(sy));
        auto *out = reinterpret_cast<std::uint32_t *>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x)
            out[x] = in[xs[std::size_t(x)]] | 0xFF000000u;
    }
    return target;
}

} // namespace

QImage Stretch(const QImage &sourceImage, int width, int height, ResampleFilter filter)
{
    QImage target = allocate(width, height);
    // An empty source has no pixels to weigh and gives an opaque black picture of the size asked
    // for.
    if (sourceImage.isNull()) {
        target.fill(0xFF000000u);
        return target;
    }
    // The two formats share one layout of four bytes per pixel, and the alpha byte is not used
    // below, so neither needs converting.
    const QImage source = sourceImage.format() == QImage::Format_ARGB32
                                  || sourceImage.format() == QImage::Format_RGB32
                              ? sourceImage
                              : sourceImage.convertToFormat(QImage::Format_ARGB32);
    if (filter == ResampleFilter::Nearest)
        return nearest(source, std::move(target));

    const Kernel kernel = kernelOf(filter);
    const Taps across = tapsFor(source.width(), width, kernel);
    const Taps down = tapsFor(source.height(), height, kernel);
    // Horizontal pass into 16-bit-per-channel rows of fixed-point sums, kept in 32 bits so
    // negative lobes survive until the vertical pass.
    const std::size_t rowInts = std::size_t(width) * 3;
    // Holds all source rows at the target width, 12 bytes per pixel: 1000 columns from 3000 rows
    // take 36 MB.
    std::vector<std::int32_t> rows(rowInts * std::size_t(source.height()));
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = source.constScanLine(y);
        std::int32_t *out = rows.data() + rowInts * std::size_t(y);
        for (int x = 0; x < width; ++x) {
            const std::int32_t *w = across.weights.data() + across.offset[std::size_t(x)];
            const std::uint8_t *p = in + std::size_t(across.first[std::size_t(x)]) * 4;
            // 32 bits are enough here: a full channel sums to 255 * 16384, about 4.2 million.
            std::int32_t b = 0, g = 0, r = 0;
            for (int k = 0, n = across.count[std::size_t(x)]; k < n; ++k, p += 4) {
                b += w[k] * p[0];
                g += w[k] * p[1];
                r += w[k] * p[2];
            }
            // Keep 8 fractional bits of the row value.
            out[0] = b >> (WeightBits - 8);
            out[1] = g >> (WeightBits - 8);
            out[2] = r >> (WeightBits - 8);
            out += 3;
        }
    }
    // 64 bits, because a full row value of 65280 times 16384 already fills half the 32-bit range,
    // before any overshoot.
    std::vector<std::int64_t> sums(rowInts);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const std::int32_t *w = down.weights.data() + down.offset[std::size_t(y)];
        for (int k = 0, n = down.count[std::size_t(y)]; k < n; ++k) {
            const std::int32_t *row
                = rows.data() + rowInts * std::size_t(down.first[std::size_t(y)] + k);
            const std::int64_t wk = w[k];
            for (std::size_t i = 0; i < rowInts; ++i)
                sums[i] += wk * row[i];
        }
        auto *out = reinterpret_cast<std::uint32_t *>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::int64_t *s = sums.data() + std::size_t(x) * 3;
            // Row values carry 8 fractional bits.
            const auto b = clampChannel(s[0] >> 8);
            const auto g = clampChannel(s[1] >> 8);
            const auto r = clampChannel(s[2] >> 8);
            out[x] = 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
        }
    }
    return target;
}

Bitmap32::Bitmap32(const QImage &image)
    : m_image(image.convertToFormat(QImage::Format_ARGB32))
{}

void Bitmap32::SetSize(int width, int height)
{
    // If the allocation throws, the old image stays. Otherwise its content is gone and the new
    // pixels are undefined until filled.
    m_image = allocate(width, height);
}

void Bitmap32::Clear(std::uint32_t color)
{
    m_image.fill(color);
}

void Bitmap32::StretchFrom(const Bitmap32 &source, ResampleFilter filter)
{
    // The result is complete before it is assigned, so the source may be this same bitmap, and a
    // failure leaves the old picture.
    m_image = Stretch(source.m_image, Width(), Height(), filter);
}

void Bitmap32::DrawTransformed(const Bitmap32 &source,
                               const QTransform &transform,
                               std::uint32_t background)
{
    // Filled first: the parts that the transformed source does not cover keep this colour, and it
    // shows through where the source is transparent.
    m_image.fill(background);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps source coordinates to this bitmap, so the image is drawn at its own origin and the
    // transform alone places it.
    painter.setTransform(transform);
    painter.drawImage(0, 0, source.m_image);
}

} // namespace platform::picture
