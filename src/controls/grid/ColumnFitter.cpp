#include "controls/grid/ColumnFitter.h"

#include <algorithm>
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

// Raises the floors of the flexible columns whose texts Pick chooses to those texts, the
// narrowest first, as far as Avail goes.
template<typename Pick>
void makeTextsWhole(const std::vector<ColumnFitter::Need> &needs,
                    const std::vector<bool> &flexible,
                    int avail,
                    std::vector<int> &floors,
                    Pick pick)
{
    long long used = 0;
    std::vector<std::size_t> order;
    for (std::size_t u = 0; u < flexible.size(); ++u)
        if (flexible[u]) {
            used += floors[u];
            if (u < needs.size() && pick(needs[u]) && needs[u].text > floors[u])
                order.push_back(u);
        }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return needs[a].text < needs[b].text;
    });
    for (std::size_t u : order) {
        const int extra = needs[u].text - floors[u];
        if (used + extra <= avail) {
            floors[u] = needs[u].text;
            used += extra;
        }
    }
}

// Raises the floors to the titles, held to the largest common cap that fits Avail; true when
// every title is whole.
bool makeTitlesWhole(const std::vector<ColumnFitter::Need> &needs,
                     const std::vector<bool> &flexible,
                     int avail,
                     std::vector<int> &floors)
{
    const std::size_t count = flexible.size();
    auto title = [&](std::size_t u) { return u < needs.size() ? needs[u].title : 0; };
    auto titleFloor
        = [&](std::size_t u, int cap) { return std::max(floors[u], std::min(cap, title(u))); };
    auto total = [&](int cap) {
        long long sum = 0;
        for (std::size_t u = 0; u < count; ++u)
            if (flexible[u])
                sum += titleFloor(u, cap);
        return sum;
    };
    int widest = ColumnFitter::MinWidth;
    for (std::size_t u = 0; u < count; ++u)
        if (flexible[u])
            widest = std::max(widest, title(u));
    int cap = widest;
    if (total(cap) > avail) {
        // The largest cap that fits; at MinWidth every floor stays as it is.
        int low = ColumnFitter::MinWidth;
        int high = widest;
        while (low < high) {
            const int mid = low + (high - low + 1) / 2;
            if (total(mid) <= avail)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }
    for (std::size_t u = 0; u < count; ++u)
        if (flexible[u])
            floors[u] = titleFloor(u, cap);
    return cap == widest;
}

// The floors of the flexible columns within Avail, by priority: the texts of the columns that
// show figures (numbers, dates, amounts: cut, they are wrong, not short), the narrowest first,
// as far as the room goes; then every title whole (held to a common cap when they do not fit
// together); then the other texts, the narrowest first, unless the titles are cut already
// (long names lose the least by an ellipsis).
std::vector<int> flexibleFloors(const std::vector<ColumnFitter::Need> &needs,
                                const std::vector<bool> &flexible,
                                int avail)
{
    std::vector<int> floors(flexible.size(), ColumnFitter::MinWidth);
    makeTextsWhole(
        needs, flexible, avail, floors, [](const ColumnFitter::Need &n) { return n.figures; });
    if (makeTitlesWhole(needs, flexible, avail, floors))
        makeTextsWhole(
            needs, flexible, avail, floors, [](const ColumnFitter::Need &n) { return !n.figures; });
    return floors;
}

} // namespace

ColumnFitter::Result ColumnFitter::Fit(const std::vector<int> &input,
                                       const std::vector<bool> &resizable,
                                       int clientWidth,
                                       int lineWidth,
                                       int resizedCol,
                                       bool rightSide,
                                       bool trimOverflow,
                                       const std::vector<Need> &needs)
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
    std::vector<int> floors(input.size(), MinWidth);
    // Needs serve a pass over all columns; a sizing by the user is fitted as it is.
    const bool withNeeds = !needs.empty() && r == -1;
    if (withNeeds) {
        int room = clientWidth - lines;
        for (int i = 0; i < count; ++i)
            if (!flexible[static_cast<std::size_t>(i)])
                room -= w[static_cast<std::size_t>(i)];
        floors = flexibleFloors(needs, flexible, room);
    }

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
        if (sum <= 0)
            break;
        if (sum == avail || std::abs(sum - avail) == 1) {
            // The widths fill the room already; a column under its minimum still takes it.
            bool raised = false;
            for (int i = 0; i < count && withNeeds; ++i) {
                const auto u = static_cast<std::size_t>(i);
                if (flexible[u] && w[u] < floors[u]) {
                    w[u] = floors[u];
                    flexible[u] = false;
                    keep[u] = false;
                    raised = true;
                }
            }
            if (!raised)
                break;
            continue;
        }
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
            if (now < floors[u]) {
                w[u] = floors[u];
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
        if (withNeeds) {
            // The others share the rest in their own proportion, not in that of a pass that
            // stopped half way.
            for (std::size_t u = 0; u < w.size(); ++u)
                if (flexible[u])
                    w[u] = input[u];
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
