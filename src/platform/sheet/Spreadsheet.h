#pragma once

#include <map>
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

struct Cell
{
    CellKind kind = CellKind::Empty;
    bool boolean = false;
    double number = 0.0;
    std::string text; // Windows-1252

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

// Reads an XLS or XLSX file, recognised by its content.
Workbook ReadSpreadsheet(std::string_view fileName);
Workbook ReadXlsx(std::string_view fileName);
Workbook ReadXls(std::string_view fileName);

} // namespace platform::sheet
