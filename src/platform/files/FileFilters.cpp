/*
 * Takes the bar-separated filter text apart into pairs, rebuilds them as Qt name filters, and maps
 * between those filters and 1-based indexes. FilterExtension and ToQtNameFilters both build on
 * ParseFileFilter, so an index means the same pair in each; FileFilterCount counts bars by itself
 * and can come out one lower. NameFilterAt and FilterIndexOf work on the finished Qt list, where a
 * description is recovered by cutting off the last parenthesised group.
 */
#include "platform/files/FileFilters.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace platform {

namespace {

// Gives one part more than there are bars, so at least one. The parts are views into `text` and
// must not outlive it.
std::vector<std::string_view> SplitBars(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

std::vector<std::string> SplitMasks(std::string_view text)
{
    std::vector<std::string> masks;
    std::size_t start = 0;
    // The last mask ends at text.size(), which puts start one past it and ends the loop; an empty
    // text runs once and adds nothing.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view mask = text.substr(start, end - start);
        while (!mask.empty() && mask.front() == ' ')
            mask.remove_prefix(1);
        while (!mask.empty() && mask.back() == ' ')
            mask.remove_suffix(1);
        if (!mask.empty())
            masks.emplace_back(mask);
        start = end + 1;
    }
    if (masks.empty())
        masks.emplace_back("*");
    return masks;
}

} // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<FileFilter> result;
    if (filter.empty())
        return result;
    const std::vector<std::string_view> parts = SplitBars(filter);
    // An odd number of parts leaves the last description without masks: "A|*.a|B" gives two pairs,
    // the second with "*", while FileFilterCount gives (2 + 1) / 2 = 1.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        FileFilter f;
        f.description = std::string(parts[i]);
        f.masks = SplitMasks(i + 1 < parts.size() ? parts[i + 1] : std::string_view());
        result.push_back(std::move(f));
    }
    return result;
}

std::string FilterExtension(std::string_view filter, int filterIndex, std::string_view fallback)
{
    const std::vector<FileFilter> pairs = ParseFileFilter(filter);
    if (filterIndex < 1 || filterIndex > static_cast<int>(pairs.size()))
        return std::string(fallback);
    for (const std::string &mask : pairs[static_cast<std::size_t>(filterIndex - 1)].masks) {
        if (mask.size() < 3 || mask.compare(0, 2, "*.") != 0)
            continue;
        const std::string_view extension = std::string_view(mask).substr(2);
        // A further dot rules a mask out like a wildcard does: "*.tar.gz" is passed over and the
        // next mask tried.
        if (extension.find_first_of("*?.") == std::string_view::npos)
            return std::string(extension);
    }
    return std::string(fallback);
}

int FileFilterCount(std::string_view filter)
{
    if (filter.empty())
        return 0;
    const auto bars = std::count(filter.begin(), filter.end(), '|');
    return static_cast<int>((bars + 1) / 2);
}

QStringList ToQtNameFilters(std::string_view filter)
{
    QStringList result;
    for (const FileFilter &f : ParseFileFilter(filter)) {
        // Qt takes the last parenthesised group as the patterns, separated by blanks.
        QString masks;
        for (const std::string &mask : f.masks) {
            if (!masks.isEmpty())
                masks += QLatin1Char(' ');
            masks += Cp1252::toQString(mask);
        }
        QString description = Cp1252::toQString(f.description).trimmed();
        if (description.isEmpty())
            description = masks;
        // The masks are added even after a description that names them, as in "Text (*.rtf)
        // (*.rtf)"; NameFilterDescription cuts only the last group and so gets "Text (*.rtf)"
        // back.
        result.append(description + QStringLiteral(" (") + masks + QLatin1Char(')'));
    }
    return result;
}

QString NameFilterAt(const QStringList &nameFilters, int filterIndex)
{
    if (nameFilters.isEmpty())
        return {};
    if (filterIndex < 1 || filterIndex > nameFilters.size())
        filterIndex = 1;
    return nameFilters.at(filterIndex - 1);
}

int FilterIndexOf(const QStringList &nameFilters, const QString &nameFilter)
{
    if (const qsizetype at = nameFilters.indexOf(nameFilter); at >= 0)
        return static_cast<int>(at) + 1;
    // Reached only when no entry equals the whole text, so an exact match further down wins over
    // an earlier description match.
    for (qsizetype i = 0; i < nameFilters.size(); ++i)
        if (NameFilterDescription(nameFilters.at(i)) == nameFilter)
            return static_cast<int>(i) + 1;
    return 0;
}

QString NameFilterDescription(const QString &nameFilter)
{
    const QString trimmed = nameFilter.trimmed();
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !trimmed.endsWith(QLatin1Char(')')))
        return trimmed;
    return trimmed.left(open).trimmed();
}

} // namespace platform
