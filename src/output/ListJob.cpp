/*
 * Turns a spooled list job into a checked ListJob for layout and painting. ReadListJob takes the
 * plain fields through ReadJobHead, then header, footer, font and columns from the same record,
 * and after that walks the detail lines, reading as many cells per line as there are columns.
 * Small readers turn absent or null fields into defaults, while damage to texts, widths or size
 * raises JobFailed. Each row is kept as one joined string, which ListJob::cells splits again on
 * demand.
 */
#include "output/ListJob.h"

#include "core/TextUtils.h"
#include "platform/paint/CanvasColors.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace output {

namespace {

std::string text(const platform::DataSet &ds, std::string_view name)
{
    const platform::DataSetField *f = ds.findField(name);
    return f != nullptr && !f->isNull() ? f->asString() : std::string();
}

std::string bytes(const platform::DataSet &ds, std::string_view name)
{
    const platform::DataSetField *f = ds.findField(name);
    return f != nullptr && !f->isNull() ? f->asBytes() : std::string();
}

// An absent or null field and a value that does not convert all give the fallback; a caller cannot
// tell these cases apart.
std::int64_t integer(const platform::DataSet &ds, std::string_view name, std::int64_t fallback = 0)
{
    const platform::DataSetField *f = ds.findField(name);
    if (f == nullptr || f->isNull())
        return fallback;
    try {
        return f->asInteger();
    } catch (...) {
        return fallback;
    }
}

bool boolean(const platform::DataSet &ds, std::string_view name)
{
    const platform::DataSetField *f = ds.findField(name);
    return f != nullptr && !f->isNull() && f->asBoolean();
}

// Strips one pair of quotes, and only when both ends have one; the size test keeps a lone quote
// from counting as both ends.
std::string unquoted(std::string value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// The spooler writes an empty cell as a lone CR, so that the output programs see a value.
std::string cellText(std::string value)
{
    if (value == "\r")
        value.clear();
    // A separator inside a cell would split it in two later and shift every cell after it one
    // column to the right.
    std::replace(value.begin(), value.end(), ListJob::CellSeparator, ' ');
    return value;
}

// Lines are picked by index, so blank lines in between are kept as empty entries. A last line
// without a line feed still counts, while a closing line feed adds no entry: "a\r\n\r\nb" gives
// "a", "" and "b".
std::vector<std::string> lines(const std::string &textBlock)
{
    std::vector<std::string> result;
    std::string line;
    for (const char c : textBlock) {
        if (c == '\n') {
            result.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    if (!line.empty())
        result.push_back(line);
    return result;
}

// Tests only the opening mark after leading white space; rfind with position 0 can match nowhere
// but at the start, so it works as a prefix test.
bool looksLikeRtf(std::string_view value)
{
    const std::size_t start = value.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && value.substr(start).rfind("{\\rtf", 0) == 0;
}

void readFont(ListJob &job, const std::string &layoutLines)
{
    const std::vector<std::string> l = lines(layoutLines);
    // Indexes count from zero; a block with too few lines yields empty strings, which end in the
    // defaults below.
    const auto line = [&](std::size_t i) { return i < l.size() ? l[i] : std::string(); };
    job.fontName = core::Trim(line(6));
    const std::string size = core::Trim(line(19));
    try {
        job.fontSize = size.empty() ? 10 : std::stoi(size);
    } catch (...) {
        job.fontSize = 10;
    }
    // A size no one can read is a layout line gone wrong, not a wish.
    if (job.fontSize < 4 || job.fontSize > 72)
        job.fontSize = 10;
    job.fontColor = platform::StringToColor(core::Trim(line(20))).value_or(0);
    const std::string style = platform::Cp1252::lower(line(21));
    job.bold = style.find("fsbold") != std::string::npos;
    job.italic = style.find("fsitalic") != std::string::npos;
}

// Columns the grid leaves left-aligned (its default) whose cells are all amounts are set on
// their right edge, heads included, so the amounts' decimals stand one under the other.
void alignAmountColumns(ListJob &job)
{
    const std::size_t count = job.columns.size();
    std::vector<bool> any(count, false);
    // A column counts as amounts until one non-empty cell says otherwise; `any` records that there
    // was a non-empty cell at all, so a column of blanks keeps its alignment.
    std::vector<bool> all(count, true);
    for (std::size_t r = 0; r < job.rows.size(); ++r) {
        const std::vector<std::string_view> cells = job.cells(r);
        for (std::size_t c = 0; c < count && c < cells.size(); ++c) {
            if (!all[c] || cells[c].empty())
                continue;
            any[c] = true;
            all[c] = IsAmountText(cells[c]);
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        ListColumn &column = job.columns[c];
        if (column.dataAlignment != 0 || !any[c] || !all[c])
            continue;
        column.dataAlignment = 1;
        if (column.headAlignment == 0)
            column.headAlignment = 1;
    }
}

} // namespace

// The sign goes first, so positions count from what is left. In "1.234,50" the comma is at 5 and
// the point at 1 passes; "1,234.50" fails at the point behind its comma. A text without a comma,
// such as "1234", or ending in its first one is refused.
bool IsAmountText(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma + 1 == text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (!(digit || (c == '.' && i < comma) || i == comma))
            return false;
    }
    return true;
}

// The views point into the row's string and hold only as long as it is unchanged. There is always
// one cell more than separators, so an empty row gives one empty cell; a row index out of range
// throws.
std::vector<std::string_view> ListJob::cells(std::size_t row) const
{
    std::vector<std::string_view> result;
    std::string_view rest = rows.at(row);
    for (;;) {
        const std::size_t cut = rest.find(CellSeparator);
        result.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return result;
}

ListJob ReadJobHead(platform::DataSet &spool)
{
    ListJob job;
    job.id = integer(spool, "ID");
    job.prio = static_cast<int>(integer(spool, "PRIO"));
    job.printName = text(spool, "PrintName");
    job.orderId = integer(spool, "ID_ORDER");
    job.printerName = text(spool, "PRINTERNAME");
    job.tray = unquoted(text(spool, "PRINTERBIN1"));
    job.duplex = static_cast<int>(integer(spool, "RTPID"));
    job.copies = static_cast<int>(integer(spool, "COPIES", 1));
    job.landscape = boolean(spool, "LANDSCAPE");
    job.mailType = text(spool, "MAILTYPE");
    job.x5 = text(spool, "X5");
    job.subPath = text(spool, "SubPath");
    job.protection = text(spool, "X6");
    return job;
}

ListJob ReadListJob(platform::DataSet &spool, platform::DbTable &det)
{
    ListJob job = ReadJobHead(spool);
    if (job.copies < 1 || job.copies > 999)
        job.copies = 1;
    if (boolean(spool, "Header"))
        job.headerRtf = bytes(spool, "HTEXT");
    if (boolean(spool, "Footer"))
        job.footerRtf = bytes(spool, "FTEXT");
    if (!job.headerRtf.empty() && !looksLikeRtf(job.headerRtf))
        throw JobFailed("Der Kopftext der Liste ist kein RTF-Text.");
    if (!job.footerRtf.empty() && !looksLikeRtf(job.footerRtf))
        throw JobFailed("Der Fu\xDFtext der Liste ist kein RTF-Text.");
    job.leftStartSecond = static_cast<int>(integer(spool, "LeftStartSecond"));
    job.rightEndSecond = static_cast<int>(integer(spool, "RightEndSecond"));
    readFont(job, bytes(spool, "DATAGRIDDATA"));

    for (int n = 1; n <= 15; ++n) {
        const std::string number = std::to_string(n);
        const std::int64_t width = integer(spool, "hw" + number);
        // The first width of 0, which a missing field gives too, ends the columns; later ones are
        // not looked at.
        if (width == 0)
            break;
        // Checked while still 64 bits wide, so the cast to int below cannot cut a huge value down
        // to a plausible one.
        if (width < 0 || width > MaxColumnWidth)
            throw JobFailed("Die Spaltenbreite " + std::to_string(width) + " der Spalte " + number
                            + " ist ung\xFCltig.");
        job.columns.push_back(ListColumn{text(spool, "h" + number),
                                         static_cast<int>(width),
                                         static_cast<int>(integer(spool, "aligh" + number)),
                                         static_cast<int>(integer(spool, "aligd" + number))});
    }
    if (job.columns.empty())
        throw JobFailed("Die Liste hat keine Spalten.");

    // The spooler writes the lines from the last grid row to the first: ascending ids give
    // the rows backwards. The walk goes forwards and the list is turned round at the end,
    // since a window read backwards on a filtered index costs the whole job each time.
    det.setIndexName("ID");
    det.setFilter("idmain=" + std::to_string(job.id));
    det.setFiltered(true);
    std::size_t total = 0;
    const std::size_t count = job.columns.size();
    // Looked up once and read again for each record of the walk. A column without its field keeps
    // a null pointer here and gives empty cells.
    std::vector<const platform::DataSetField *> cellFields;
    for (std::size_t i = 0; i < count; ++i)
        cellFields.push_back(det.findField("d" + std::to_string(i + 1)));
    const platform::DataSetField *secondField = det.findField("ds");
    const auto fieldText = [](const platform::DataSetField *f, bool raw) {
        if (f == nullptr || f->isNull())
            return std::string();
        return raw ? f->asBytes() : f->asString();
    };
    for (det.first(); !det.eof(); det.next()) {
        std::string row;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                row.push_back(ListJob::CellSeparator);
            row += cellText(fieldText(cellFields[i], false));
        }
        std::string second = cellText(fieldText(secondField, true));
        // The sum includes the separators and is tested before the row is stored, so the row text
        // held never passes 33554432 bytes.
        total += row.size() + second.size();
        if (total > MaxJobTextBytes)
            throw JobFailed("Die Liste ist zu gro\xDF: mehr als "
                            + std::to_string(MaxJobTextBytes >> 20) + " MB Text.");
        job.rows.push_back(std::move(row));
        job.secondLines.push_back(std::move(second));
    }
    // Both lists are turned alike, since a row and its second line belong together by index alone.
    std::reverse(job.rows.begin(), job.rows.end());
    std::reverse(job.secondLines.begin(), job.secondLines.end());
    det.setFiltered(false);
    if (job.rows.empty())
        throw JobFailed("Die Liste hat keine Zeilen.");
    alignAmountColumns(job);
    return job;
}

} // namespace output
