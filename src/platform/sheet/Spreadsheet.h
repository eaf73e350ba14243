#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sheet {

// Raised when a file is no spreadsheet, is damaged or cannot be read; Windows-1252 text.
class SpreadsheetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class CellKind { Empty, Boolean, Number, Text };

// A cell's text, Windows-1252. A workbook's shared strings are held once and referenced by
// every cell that shows them (a small file may name one long text in a million cells).
class CellText
{
public:
    CellText() = default;
    CellText(std::string text) // NOLINT(google-explicit-constructor): a text is a cell text
        : m_text(std::make_shared<const std::string>(std::move(text)))
    {}
    explicit CellText(std::shared_ptr<const std::string> shared)
        : m_text(std::move(shared))
    {}

    const std::string &str() const { return m_text ? *m_text : none(); }
    operator const std::string &() const { return str(); } // NOLINT(google-explicit-constructor)
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    // True when both refer to the same stored text (a shared string).
    bool sharesWith(const CellText &other) const { return m_text && m_text == other.m_text; }

    friend bool operator==(const CellText &a, std::string_view b) { return a.str() == b; }
    friend std::ostream &operator<<(std::ostream &out, const CellText &t) { return out << t.str(); }

private:
    static const std::string &none()
    {
        static const std::string nothing;
        return nothing;
    }
    std::shared_ptr<const std::string> m_text;
};

struct Cell
{
    CellKind kind = CellKind::Empty;
    bool boolean = false;
    double number = 0.0;
    CellText text;

    // The cell as text: numbers by the process-wide number rules, Booleans "Wahr"/"Falsch".
    std::string AsText() const;
};

// One sheet: rows x columns of cells, kept sparse (a damaged or hostile file may name a far
// cell without every cell before it costing memory).
struct Sheet
{
    std::string name;
    int rows = 0;
    int columns = 0;
    std::map<std::pair<int, int>, Cell> cells; // by (row, column), both from 0

    // The cell, or an empty one.
    const Cell &At(int row, int column) const;
};

struct Workbook
{
    std::vector<Sheet> sheets; // in the workbook's order
};

// A workbook read is bounded: more cells than this, or more text, end the read with a
// SpreadsheetError; an XLS file larger than kMaxXlsBytes is not read.
inline constexpr long long kMaxCells = 500000;
inline constexpr long long kMaxTextBytes = 32LL << 20;
inline constexpr long long kMaxXlsBytes = 64LL << 20;

// Reads an XLS or XLSX file, recognised by its content.
Workbook ReadSpreadsheet(std::string_view fileName);
Workbook ReadXlsx(std::string_view fileName);
Workbook ReadXls(std::string_view fileName);

} // namespace platform::sheet
