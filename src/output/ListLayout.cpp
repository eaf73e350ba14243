#include "output/ListLayout.h"

#include "platform/text/Cp1252.h"

#include <QFontMetricsF>
#include <QPaintDevice>

#include <algorithm>
#include <array>
#include <numeric>

namespace output {

namespace {

using platform::Cp1252;

// A list without a font in its layout lines is set in the suite's usual list font.
constexpr const char *DefaultFontName = "Arial";
// The grid's widths are screen pixels at 96 dots per inch for its 8-point font; on paper they
// grow with the job font, so a column holds on paper what it showed on the screen.
constexpr double PointsPerGridPixel = 72.0 / 96.0;
constexpr double GridFontPoints = 8.0;
constexpr double CellPaddingPt = 2.0;
// Sizes found by proportion are taken this much smaller, so that what was measured at the job
// font still fits when measured again at the size found.
constexpr double SizeMargin = 0.995;
// Below this the list is not set smaller, whatever it holds.
constexpr double MinListPointSize = 4.0;
// The share of the room the grid's proportions give them that text columns keep before the
// heads are set smaller.
constexpr double TextColumnShare = 0.75;

// The advance of each character an amount is made of, so that every amount of a long list is
// measured without shaping it.
class AmountWidths final
{
public:
    explicit AmountWidths(const QFontMetricsF &fm)
    {
        for (const char c : std::string_view("0123456789.,-"))
            m_advance[static_cast<unsigned char>(c)] = fm.horizontalAdvance(QLatin1Char(c));
    }
    double operator()(std::string_view amount) const
    {
        double sum = 0;
        for (const char c : amount)
            sum += m_advance[static_cast<unsigned char>(c)];
        return sum;
    }

private:
    std::array<double, 256> m_advance{};
};

// Column widths for a page `width` wide: the wishes when they fit; else the wishes scaled
// down together, but none below its need (those are held at their need and the others share
// what is left). `scale` is what the others keep of their wishes: 1 when all fit, 0 when the
// needs alone are too wide (the widths are then the needs).
struct Fit
{
    std::vector<double> widths;
    double scale = 1;
};

Fit fitWidths(const std::vector<double> &wish, const std::vector<double> &need, double width)
{
    const std::size_t n = wish.size();
    Fit fit;
    fit.widths.resize(n);
    double wanted = 0;
    for (std::size_t c = 0; c < n; ++c)
        wanted += std::max(wish[c], need[c]);
    if (wanted <= width) {
        for (std::size_t c = 0; c < n; ++c)
            fit.widths[c] = std::max(wish[c], need[c]);
        return fit;
    }
    std::vector<bool> held(n, false);
    for (;;) {
        double heldWidth = 0;
        double freeWish = 0;
        for (std::size_t c = 0; c < n; ++c) {
            if (held[c])
                heldWidth += need[c];
            else
                freeWish += wish[c];
        }
        fit.scale = freeWish > 0 ? std::max(0.0, width - heldWidth) / freeWish : 0.0;
        bool more = false;
        for (std::size_t c = 0; c < n; ++c) {
            if (!held[c] && wish[c] * fit.scale < need[c]) {
                held[c] = true;
                more = true;
            }
        }
        if (!more) {
            for (std::size_t c = 0; c < n; ++c)
                fit.widths[c] = held[c] ? need[c] : wish[c] * fit.scale;
            return fit;
        }
    }
}

double sum(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

} // namespace

QString ListCellString(std::string_view text)
{
    QString s = Cp1252::toQString(text);
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

ListLayout LayOutList(const ListJob &job, QPaintDevice &device, double width)
{
    const double pxPerPt = device.logicalDpiX() / 72.0;
    const double size = job.fontSize;
    ListLayout layout;
    layout.body = QFont(job.fontName.empty() ? QString::fromLatin1(DefaultFontName)
                                             : Cp1252::toQString(job.fontName));
    layout.body.setPointSizeF(size);
    layout.body.setBold(job.bold);
    layout.body.setItalic(job.italic);
    layout.head = layout.body;
    layout.head.setBold(true);
    layout.head.setItalic(false);

    const std::size_t n = job.columns.size();
    std::vector<QString> heads;
    for (const ListColumn &c : job.columns)
        heads.push_back(ListCellString(c.head));
    // The widest amount of each column, by the job font.
    std::vector<std::string_view> widest(n);
    {
        const AmountWidths advance(QFontMetricsF(layout.body, &device));
        std::vector<double> most(n, 0.0);
        for (std::size_t r = 0; r < job.rows.size(); ++r) {
            const std::vector<std::string_view> cells = job.cells(r);
            for (std::size_t c = 0; c < n && c < cells.size(); ++c) {
                if (!IsAmountText(cells[c]))
                    continue;
                if (const double w = advance(cells[c]); w > most[c]) {
                    most[c] = w;
                    widest[c] = cells[c];
                }
            }
        }
    }
    // Heads and amounts measured in the fonts as they are now.
    std::vector<double> headWidth(n), amountWidth(n);
    const auto measure = [&] {
        const QFontMetricsF headFm(layout.head, &device);
        const QFontMetricsF bodyFm(layout.body, &device);
        for (std::size_t c = 0; c < n; ++c) {
            headWidth[c] = headFm.horizontalAdvance(heads[c]);
            amountWidth[c]
                = widest[c].empty() ? 0.0 : bodyFm.horizontalAdvance(Cp1252::toQString(widest[c]));
        }
    };
    measure();

    // Fifteen columns never lose more than half the page to their padding.
    layout.padding = std::min(CellPaddingPt * pxPerPt, width / (4.0 * std::max<std::size_t>(n, 1)));
    const double padding = 2 * layout.padding;
    std::vector<double> wish(n);
    const double gridScale = PointsPerGridPixel * pxPerPt * std::max(1.0, size / GridFontPoints);
    for (std::size_t c = 0; c < n; ++c)
        wish[c] = job.columns[c].width * gridScale;
    // What heads and amounts need with the heads at `headScale` and the amounts at
    // `bodyScale` of their present size.
    const auto needs = [&](double headScale, double bodyScale) {
        std::vector<double> need(n);
        for (std::size_t c = 0; c < n; ++c)
            need[c] = std::max(headWidth[c] * headScale, amountWidth[c] * bodyScale) + padding;
        return need;
    };
    // Heads stay in the job font while the text columns keep most of the room the grid's
    // proportions give them; else they are set smaller, so the rows stay readable.
    const double proportional = std::min(1.0, width / std::max(sum(wish), 1.0));
    const auto headsFit = [&](double headScale) {
        const std::vector<double> need = needs(headScale, 1);
        return sum(need) <= width
               && fitWidths(wish, need, width).scale >= TextColumnShare * proportional;
    };
    if (!headsFit(1)) {
        const double minHead = std::min(MinHeadPointSize, size) / size;
        double headScale = minHead;
        double bodyScale = 1;
        if (headsFit(minHead)) {
            // The largest head size that fits: the text columns' room shrinks as it grows.
            double low = minHead;
            double high = 1;
            for (int i = 0; i < 40; ++i) {
                const double mid = (low + high) / 2;
                (headsFit(mid) ? low : high) = mid;
            }
            headScale = low * SizeMargin;
        } else if (sum(needs(minHead, 1)) > width) {
            // The whole list set smaller until heads and amounts fit; the heads stay at
            // their least until the rows come down to it.
            const auto fits = [&](double scale) {
                return sum(needs(std::min(minHead, scale), scale)) <= width;
            };
            double low = 0;
            double high = 1;
            for (int i = 0; i < 40; ++i) {
                const double mid = (low + high) / 2;
                (fits(mid) ? low : high) = mid;
            }
            // An absurd amount (hundreds of digits) does not make the list unreadably small
            // for all of its rows: it is drawn whole over its neighbours' edges instead.
            bodyScale = std::max(low * SizeMargin, MinListPointSize / size);
            headScale = std::min(minHead, bodyScale);
        }
        layout.head.setPointSizeF(size * headScale);
        layout.body.setPointSizeF(size * bodyScale);
        measure();
    }

    const Fit fit = fitWidths(wish, needs(1, 1), width);
    layout.edges = {0.0};
    for (const double w : fit.widths)
        layout.edges.push_back(layout.edges.back() + w);
    return layout;
}

} // namespace output
