#include "controls/grid/ColumnFitter.h"

#include <cmath>
#include <cstddef>

namespace widgets {

namespace {

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

} // namespace

ColumnFitter::Result ColumnFitter::Fit(const std::vector<int> &input,
                                       const std::vector<bool> &resizable,
                                       int clientWidth,
                                       int lineWidth,
                                       int resizedCol,
                                       bool rightSide,
                                       bool trimOverflow)
{
    const int count = static_cast<int>(input.size());
    const int r = (resizedCol >= 0 && resizedCol < count) ? resizedCol : -1;
    std::vector<int> w = input;
    std::vector<bool> flexible(input.size(), false);
    std::vector<bool> keep(input.size(), true);
    for (int i = 0; i < count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (w[u] < -10)
            w[u] = MinWidth; // -1 (a hidden column) stays
        const bool onSide = rightSide ? i > resizedCol : i < resizedCol;
        flexible[u] = onSide && u < resizable.size() && resizable[u];
    }
    const int lines = lineWidth * count;

    int avail = 0;
    int sum = 0;
    bool remainderGiven = false;
    for (;;) {
        avail = clientWidth - lines;
        for (int i = 0; i < count; ++i)
            if (!flexible[static_cast<std::size_t>(i)])
                avail -= w[static_cast<std::size_t>(i)];
        if (avail < 0 && r != -1) {
            // The fixed columns leave no room: the flexible ones shrink to the floor and the
            // sized column takes what remains, once.
            int others = 0;
            for (int i = 0; i < count; ++i) {
                const auto u = static_cast<std::size_t>(i);
                if (flexible[u])
                    w[u] = MinWidth;
                if (i != r)
                    others += w[u];
            }
            w[static_cast<std::size_t>(r)] = std::max(MinWidth, clientWidth - others - lines);
            keep[static_cast<std::size_t>(r)] = false;
            remainderGiven = true;
            break;
        }
        sum = 0;
        for (int i = 0; i < count; ++i)
            if (flexible[static_cast<std::size_t>(i)])
                sum += w[static_cast<std::size_t>(i)];
        if (sum <= 0 || sum == avail || std::abs(sum - avail) == 1)
            break;
        int space = avail;
        int total = sum;
        bool restart = false;
        for (int i = 0; i < count && !restart; ++i) {
            const auto u = static_cast<std::size_t>(i);
            if (!flexible[u])
                continue;
            const int old = w[u];
            const int now = mulDiv(old, space, total);
            space -= now;
            total -= old;
            if (now < MinWidth) {
                w[u] = MinWidth;
                flexible[u] = false;
                keep[u] = false;
                restart = true;
            } else {
                w[u] = now;
            }
        }
        if (!restart) {
            sum = avail;
            break;
        }
    }

    // The difference left (the one-pixel case, or flexible columns that could not take it)
    // goes to one column once: the sized one, else the last flexible one.
    if (!remainderGiven && sum > 0 && avail != sum) {
        int taker = r;
        if (taker == -1) {
            for (int i = count - 1; i >= 0; --i)
                if (flexible[static_cast<std::size_t>(i)]) {
                    taker = i;
                    break;
                }
        }
        if (taker != -1) {
            w[static_cast<std::size_t>(taker)] += avail - sum;
            keep[static_cast<std::size_t>(taker)] = false;
        }
    } else if (!remainderGiven && avail != sum && r != -1) {
        w[static_cast<std::size_t>(r)] += avail - sum;
        keep[static_cast<std::size_t>(r)] = false;
    }

    // Still too wide: the widest column that may change gives up the overflow, when it stays
    // above the floor.
    int positive = 0;
    for (int x : w)
        if (x > 0)
            positive += x;
    const int over = clientWidth - positive;
    if (trimOverflow && over < 0) {
        int widest = -1;
        for (int i = count - 1; i >= 0; --i) {
            const auto u = static_cast<std::size_t>(i);
            if ((flexible[u] || !keep[u])
                && (widest == -1 || w[u] > w[static_cast<std::size_t>(widest)]))
                widest = i;
        }
        if (widest != -1 && w[static_cast<std::size_t>(widest)] + over > MinWidth)
            w[static_cast<std::size_t>(widest)] += over;
    }

    Result result;
    result.widths = w;
    result.applied.resize(w.size());
    for (std::size_t u = 0; u < w.size(); ++u)
        result.applied[u] = flexible[u] || !keep[u] || w[u] != input[u];
    return result;
}

} // namespace widgets
