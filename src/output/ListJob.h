#pragma once

#include "platform/tables/DbTable.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace output {

// A job that cannot be output (damaged, or its printer or folder refuses it); the text says
// why, in German, for the user, with what the user can do about it and, from the printing
// system, its own words.
class JobFailed final : public std::runtime_error
{
public:
    // What the user checks before giving the list out again.
    enum class Remedy { None, Printer, PdfFolder };
    explicit JobFailed(const std::string &reason,
                       Remedy remedy = Remedy::None,
                       std::string detail = {})
        : std::runtime_error(reason)
        , m_remedy(remedy)
        , m_detail(std::move(detail))
    {}
    Remedy remedy() const { return m_remedy; }
    // The printing system's reason as it gave it; empty when there is none.
    const std::string &detail() const { return m_detail; }

private:
    Remedy m_remedy;
    std::string m_detail;
};

// Bounds of what one list job may hold before it counts as damaged, so a broken or hostile
// job never takes the machine's memory.
inline constexpr std::size_t MaxJobTextBytes = std::size_t{32} << 20;
inline constexpr int MaxColumnWidth = 20000;

// One column of a list job: its head, width in screen pixels and alignments (0 left, 1 right,
// 2 centre).
struct ListColumn
{
    std::string head;
    int width = 0;
    int headAlignment = 0;
    int dataAlignment = 0;
};

// Everything a list job asks for, read from its SPOOL record and DET lines; the rows in grid
// order.
struct ListJob
{
    std::int64_t id = 0;
    int prio = 0;
    std::string printName;
    std::int64_t orderId = 0;
    std::string printerName;
    // The tray without the quotes it is stored in.
    std::string tray;
    int duplex = 0;
    int copies = 1;
    bool landscape = false;
    std::string mailType;
    std::string x5;
    std::string subPath;
    std::string protection;
    std::string headerRtf;
    std::string footerRtf;
    int leftStartSecond = 0;
    int rightEndSecond = 0;
    std::vector<ListColumn> columns;
    // The job font from the layout lines 6, 19, 20 and 21.
    std::string fontName;
    int fontSize = 10;
    std::int32_t fontColor = 0;
    bool bold = false;
    bool italic = false;
    // One entry per row: the cells joined by CellSeparator; the second line beside it.
    std::vector<std::string> rows;
    std::vector<std::string> secondLines;
    static constexpr char CellSeparator = '\x1f';

    // The cells of a row.
    std::vector<std::string_view> cells(std::size_t row) const;
};

// An amount as the grid shows it: digits with "." between thousands, "," and decimals, maybe
// signed ("1.234,50", ",50", "-12,00"). A list never cuts one: a cut amount reads as another.
bool IsAmountText(std::string_view text);

// The plain job fields of the current record of `spool` (everything but the rows and the
// checks), for deciding what to do with it.
ListJob ReadJobHead(platform::DataSet &spool);
// The whole job `id`: its head from the current record of `spool` and its lines from `det`,
// checked. Raises JobFailed with the reason when it cannot be output.
ListJob ReadListJob(platform::DataSet &spool, platform::DbTable &det);

} // namespace output
