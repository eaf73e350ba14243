#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace records {
class TAdressExtraSetup;
}

namespace widgets {
class TDataGrid;
}

namespace office {

// The extra rows of an address (contact persons, numbers, mail addresses) as a typed grid whose
// columns follow the extra address column set-up: headless for reading, or laid over a grid
// that a form shows. Rows and columns count from 0; row 0 is the first record.
class TAdressDataGrid final
{
public:
    // Without a grid a headless one is made and owned; a given grid stays its owner's.
    explicit TAdressDataGrid(widgets::TDataGrid *grid = nullptr);
    TAdressDataGrid(widgets::TDataGrid *grid, records::TAdressExtraSetup &setup);
    ~TAdressDataGrid();
    TAdressDataGrid(const TAdressDataGrid &) = delete;
    TAdressDataGrid &operator=(const TAdressDataGrid &) = delete;

    // One grid column per extra column. A given grid also takes the set-up's widths, then the
    // widths file (when one is named), is fitted to its width, and lets columns be sized but
    // not rows be moved.
    void SetupColumns(const std::string &widthsFile = {});
    // One row per record of the extra data: comma-separated, or fields joined by "@|@".
    void LoadData(std::string_view extraData);

    std::string Cell(int column, int row) const;
    // The set-up's value line of the column.
    std::string ColumnValue(int column, int row) const;
    int ColCount() const;
    int RowCount() const;
    // The column's caption as the set-up gives it.
    std::string Caption(int column) const;

    widgets::TDataGrid &Grid() { return *m_grid; }
    bool OwnsGrid() const { return m_owned != nullptr; }

private:
    std::unique_ptr<widgets::TDataGrid> m_owned;
    widgets::TDataGrid *m_grid = nullptr;
    records::TAdressExtraSetup &m_setup;
    int m_colCount = 0;
    int m_rowCount = 0;
};

// The extra data in its comma-separated form: text that joins its fields by "@|@" is turned
// into quoted fields, any other text is returned as it is.
std::string AdressDataToCsv(std::string_view extraData);

// Whether a caption names a part of a person's name ("name", "vorname", "ansprech", ...).
bool IsNameColumnCaption(std::string_view caption);
// Whether a text names a fax or mail destination.
bool IsDestinationKind(std::string_view text);

// Hands every destination of the extra rows to AddEntry: the names of the row, a comma and the
// mail address or the telephone number converted word by word to its canonical form.
void ForEachAddressDestination(std::string_view extraData,
                               const std::function<void(const std::string &entry)> &addEntry,
                               records::TAdressExtraSetup &setup);
void ForEachAddressDestination(std::string_view extraData,
                               const std::function<void(const std::string &entry)> &addEntry);

// The short name by the set-up's mode: 1 the word after a name prefix ("van der", "Dr." ...),
// 2 the prefix and the last word, anything else the full name.
std::string SalutationShortName(std::string_view name, int mode);

// The salutation lines of the extra rows ("Sehr geehrter Herr Meier,"), each once. Lines is
// cleared first; without Lines the answer is whether any line would be made. Without
// salutation phrases nothing is made.
bool BuildSalutationLines(std::string_view extraData,
                          std::vector<std::string> *lines,
                          const std::vector<std::string> *salutations,
                          records::TAdressExtraSetup &setup);
bool BuildSalutationLines(std::string_view extraData,
                          std::vector<std::string> *lines,
                          const std::vector<std::string> *salutations);

} // namespace office
