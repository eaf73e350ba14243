#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// One extra address column: caption, bold, width, its value lines and the extra field it
// shows.
struct TColProp
{
    std::string Caption;
    bool Bold = false;
    int Width = 0;
    // Shared between the column and the copies GetColProp hands out.
    std::shared_ptr<std::vector<std::string>> Values = std::make_shared<std::vector<std::string>>();
    int FieldIndex = 0;
};

// The suite-wide set-up of extra address columns (settings record 752), with the flag, line
// list and mode that the address comparison of the sending services reads.
class TAdressExtraSetup final
{
public:
    bool Flag = false;
    std::vector<std::string> Lines;
    int Mode = 0;

    // Clears, then reads the text field (flag, lines and mode joined by "<br>") and the memo
    // (comma-separated column lines, or an older list of captions when the text is empty).
    // The default columns are added when none was read.
    void LoadFromSetup(std::string_view memo, std::string_view text);
    void Clear();
    int Count() const { return static_cast<int>(m_columns.size()); }
    // A copy of column `index` (its values shared); false for a bad index.
    bool GetColProp(int index, TColProp &prop) const;
    // Line `row` of the column's values; empty for a bad column, a row of 0 or below or one
    // beyond the values.
    std::string GetValue(int index, int row) const;
    // Empty caption width 0, "Name" 100 bold, "Telefon", "Fax", "Email" 60; only when there
    // are no columns.
    void AddDefaultColumns();

    bool HasValues() const { return m_hasValues; }
    int MaxValueLines() const { return m_maxValueLines; }

private:
    void readColumns(std::string_view memo);
    void readCaptionLines(const std::vector<std::string> &lines);
    void addColumn(TColProp column);

    std::vector<TColProp> m_columns;
    bool m_hasValues = false;
    int m_maxValueLines = 0;
};

TAdressExtraSetup &AdressExtraSetup();

} // namespace records
