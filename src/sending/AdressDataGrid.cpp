/*
 * Reads the extra rows of an address from text into a grid and derives destination entries and
 * salutation lines from them. ForEachAddressDestination and BuildSalutationLines each build a
 * headless TAdressDataGrid, call SetupColumns, which names the grid columns after record fields,
 * and then LoadData, which needs those names to place the fields. The set-up is held by reference
 * and supplies captions, value lines, the choice of name columns and the salutation mode, so it
 * must outlive the grid. The helpers read the loaded rows back through Cell, which answers a
 * position outside the data with empty text.
 */
#include "sending/AdressDataGrid.h"

#include "controls/stringgrid/TDataGrid.h"
#include "core/CsvReader.h"
#include "core/FileAccess.h"
#include "core/Telephone.h"
#include "core/TextEscapes.h"
#include "core/TextUtils.h"
#include "platform/files/Stream.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExtraSetup.h"
#include "sending/Logging.h"
#include "ui/Monitors.h"

#include <algorithm>
#include <array>

namespace office {

namespace {

constexpr int kIndicatorWidth = 15;
constexpr int kAnsiCharset = 0;

// Words that mark a column holding part of a person's name.
constexpr std::array<std::string_view, 10> kNameKeywords = {"name",
                                                            "nachname",
                                                            "lastname",
                                                            "vname",
                                                            "vorname",
                                                            "firstname",
                                                            "ansprech",
                                                            "contact",
                                                            "anrede",
                                                            "title"};

// Name prefixes and the index of the word the short name of mode 1 takes after them, in the
// order they are tested ("van der" before "van", so the longer one wins).
struct NamePrefix
{
    std::string_view text;
    std::size_t wordIndex;
};
constexpr std::array<NamePrefix, 7> kNamePrefixes = {{{"van der", 2},
                                                      {"van de", 2},
                                                      {"von", 1},
                                                      {"van", 1},
                                                      {"Dr.", 1},
                                                      {"Professor", 1},
                                                      {"Prof.", 1}}};

// An empty part counts as not contained, whereas find would report it at position 0. An empty
// salutation phrase therefore never marks a name as already holding one.
bool contains(std::string_view text, std::string_view part)
{
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// A salutation line ends in a comma that the caller adds; dropping the commas of the name and the
// phrase first leaves exactly one.
std::string withoutCommas(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ',')
            result += c;
    return result;
}

std::string singleBlanks(std::string text)
{
    std::size_t pos = 0;
    // pos stays where it is after an erase, so longer runs shrink fully: with three blanks between
    // "a" and "b" the search hits position 1 twice and one blank is left.
    while ((pos = text.find("  ", pos)) != std::string::npos)
        text.erase(pos, 1);
    return text;
}

// Empty words are kept: two blanks in a row give an empty word between them, and empty text gives
// one empty word, so the result has at least one element.
std::vector<std::string> splitAtBlanks(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    // The bound includes text.size(), so text ending in a blank still yields its last, empty word.
    // For "a b" start takes the values 0 and 2 and the loop ends at 4.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// An empty part in the middle still adds its blank, so "A", "" and "B" are joined with two blanks;
// whoever compares the result has to squeeze them.
std::string joinTrimmed(const std::vector<std::string> &parts)
{
    std::string joined;
    for (const std::string &part : parts) {
        if (!joined.empty())
            joined += ' ';
        joined += part;
    }
    return core::Trim(joined);
}

} // namespace

std::string AdressDataToCsv(std::string_view extraData)
{
    // A single "@|@" anywhere makes the whole text count as the joined form.
    if (extraData.find("@|@") == std::string_view::npos)
        return std::string(extraData);
    // Quotes in the data are doubled before the later steps add their own, which must stay single.
    // Inside a record a@|@b then becomes a","b, and a line end closes one field and opens the
    // first of the next record, so commas within a field do not split it.
    std::string text = "\"" + core::ReplaceAll(std::string(extraData), "\"", "\"\"");
    text = core::ReplaceAll(std::move(text), "\r\n", "\"\r\n\"");
    return core::ReplaceAll(std::move(text), "@|@", "\",\"");
}

// The keywords are looked for anywhere in the lower-cased caption, so they must be written in
// lower case themselves; "Vorname 2" counts as a name column.
bool IsNameColumnCaption(std::string_view caption)
{
    const std::string lower = platform::Cp1252::lower(caption);
    return std::any_of(kNameKeywords.begin(), kNameKeywords.end(), [&](std::string_view word) {
        return contains(lower, word);
    });
}

bool IsDestinationKind(std::string_view text)
{
    const std::string lower = platform::Cp1252::lower(text);
    return contains(lower, "fax") || contains(lower, "mail");
}

TAdressDataGrid::TAdressDataGrid(widgets::TDataGrid *grid)
    : TAdressDataGrid(grid, records::AdressExtraSetup())
{}

// The set-up is not copied. m_grid is the pointer the methods work through; m_owned is filled only
// when no grid is given, which is how SetupColumns tells a headless grid from a shown one.
TAdressDataGrid::TAdressDataGrid(widgets::TDataGrid *grid, records::TAdressExtraSetup &setup)
    : m_grid(grid)
    , m_setup(setup)
{
    if (!m_grid) {
        m_owned = widgets::TDataGrid::CreateHeadless();
        m_grid = m_owned.get();
    }
}

// Defined here because the header only forward-declares TDataGrid, and deleting it through the
// unique_ptr needs the full type.
TAdressDataGrid::~TAdressDataGrid() = default;

void TAdressDataGrid::SetupColumns(const std::string &widthsFile)
{
    m_setup.AddDefaultColumns();
    const bool given = !m_owned;
    if (given)
        m_grid->BeginUpdate();
    // BeginUpdate needs its EndUpdate even when a step throws, else a shown grid would be left
    // inside the update.
    try {
        m_colCount = m_setup.Count();
        // The grid gets at least two columns even if the set-up has fewer; m_colCount keeps the
        // set-up's own count, which the loops and ColCount use.
        m_grid->setColCount(std::max(m_colCount, 2));
        // The test avoids a division by zero for an empty set-up. Otherwise the columns start with
        // equal parts: 600 pixels over 4 columns give 150.
        const int share = m_colCount > 0 ? m_grid->width() / m_colCount : 0;
        for (int i = 0; i < m_colCount; ++i) {
            records::TColProp prop;
            m_setup.GetColProp(i, prop);
            auto &column = m_grid->Columns().GetColumn(i);
            platform::Font font;
            font.setName(platform::DefaultFontName);
            font.setSize(widgets::DpiFontSize(8));
            font.setColor(platform::clBlack);
            font.setCharset(kAnsiCharset);
            font.setStyle(prop.Bold ? platform::fsBold : 0u);
            column.setFont(font);
            column.Title().setFont(font);
            if (i == 0) {
                column.Title().SetCaption({});
                column.SetWidth(kIndicatorWidth);
                // LoadData looks up names from "1" upwards, so the name "0" keeps record fields
                // out of the indicator column.
                column.SetFieldName("0");
            } else {
                column.Title().SetCaption(prop.Caption);
                column.SetWidth(share);
                // FieldIndex counts record fields from 1: a column with index 3 shows the third
                // field, wherever the column itself stands.
                column.SetFieldName(std::to_string(prop.FieldIndex));
            }
            column.PickList() = *prop.Values;
            column.SetLimitToList(true);
            column.SetNumericKind(widgets::deInteger);
            column.SetNumericDigits(2);
            column.SetNumericPrecision(2);
            column.SetButtonExists(false);
            column.SetIntern(false);
            column.SetStreaming(false);
        }
        // Each width step overrides the one before: the equal share, then the set-up's widths,
        // then the file's. The fit has to come last because it works on the result.
        if (given) {
            // The indicator column keeps its width; the others take the set-up's.
            for (int i = 1; i < m_colCount; ++i) {
                records::TColProp prop;
                m_setup.GetColProp(i, prop);
                m_grid->Columns().GetColumn(i).SetWidth(prop.Width);
            }
            if (!widthsFile.empty()) {
                core::EnsureFileFolder(widthsFile);
                // While no widths file exists, the set-up's widths stay in force.
                if (core::FileExists(widthsFile)) {
                    std::string bytes;
                    core::LoadStreamFromFileRetry(bytes, widthsFile);
                    platform::MemoryStream stream(std::move(bytes));
                    m_grid->Columns().LoadWidthsFromStream(stream, false);
                }
            }
            m_grid->FitColumnsToWidth(-1, true);
            widgets::TGridOptions options = m_grid->Options();
            options -= widgets::TGridOption::goRowMoving;
            options += widgets::TGridOption::goColSizing;
            m_grid->setOptions(options);
        }
    } catch (...) {
        if (given)
            m_grid->EndUpdate(true);
        throw;
    }
    if (given)
        m_grid->EndUpdate(true);
}

// Replaces the rows and leaves the columns alone, so it can be called again with other data once
// SetupColumns has run.
void TAdressDataGrid::LoadData(std::string_view extraData)
{
    m_grid->ClearRows();
    m_rowCount = 0;
    const std::string csv = AdressDataToCsv(extraData);
    // Field j belongs to the column named j + 1; looked up once, not per record.
    std::vector<int> columnOfField;
    core::TCSVReader reader(csv, ',');
    const int fixed = m_grid->FixedRows();
    for (reader.First(); !reader.Eof(); reader.Next()) {
        const int fields = reader.FieldCount();
        // Grows whenever a record has more fields than those before it, so a short first record
        // does not cut off later ones. The vector's size is the index of the next field, and one
        // more is its name.
        while (static_cast<int>(columnOfField.size()) < fields)
            columnOfField.push_back(m_grid->IndexOfField(std::to_string(columnOfField.size() + 1)));
        // Records lie below the fixed rows: with one fixed row the first record goes to grid row
        // 1. Cell adds the same offset when reading.
        const int row = fixed + m_rowCount;
        if (row >= m_grid->RowCount())
            m_grid->setRowCount(row + 1);
        for (int j = 0; j < fields; ++j) {
            const int col = columnOfField[static_cast<std::size_t>(j)];
            // A negative index means that no column shows this field; it is skipped and the fields
            // after it are still placed.
            if (col < 0)
                continue;
            m_grid->SetCellText(col, row, core::UnescapeControlChars(reader.GetField(j)));
        }
        ++m_rowCount;
    }
}

// row counts records, so the fixed rows are out of reach, and rows the grid may have beyond the
// loaded records read as empty.
std::string TAdressDataGrid::Cell(int column, int row) const
{
    if (column < 0 || column >= m_grid->ColCount() || row < 0 || row >= m_rowCount)
        return {};
    return m_grid->GetCellText(column, m_grid->FixedRows() + row);
}

std::string TAdressDataGrid::ColumnValue(int column, int row) const
{
    return m_setup.GetValue(column, row);
}

int TAdressDataGrid::ColCount() const
{
    return m_colCount;
}

int TAdressDataGrid::RowCount() const
{
    return m_rowCount;
}

// A column unknown to the set-up has an empty caption, which matches neither the name keywords nor
// the destination words.
std::string TAdressDataGrid::Caption(int column) const
{
    records::TColProp prop;
    if (!m_setup.GetColProp(column, prop))
        return {};
    return prop.Caption;
}

namespace {

// The destination of one cell: a mail address as it is, a telephone number word by word in
// canonical form; empty when the cell holds neither.
std::string cellDestination(const std::string &value)
{
    if (value.find('@') != std::string::npos)
        return value;
    // The cell as a whole decides whether there is a number at all; the words are converted only
    // after that.
    if (core::CanonicalPhoneNumber(value, 0).empty())
        return {};
    std::vector<std::string> words = splitAtBlanks(value);
    for (std::string &word : words) {
        std::string canonical = core::CanonicalPhoneNumber(word, 0);
        // A word that gives no number of its own stays as written.
        if (!canonical.empty())
            word = std::move(canonical);
    }
    return joinTrimmed(words);
}

// The name is put together from the other name columns, starting at 1 to pass over the indicator
// column. The destination's own column is left out, so that its value does not appear a second
// time as a name.
void addCellDestination(const TAdressDataGrid &grid,
                        int col,
                        int row,
                        const std::function<void(const std::string &entry)> &addEntry)
{
    const std::string destination = cellDestination(grid.Cell(col, row));
    if (destination.empty())
        return;
    std::vector<std::string> names;
    for (int c = 1; c < grid.ColCount(); ++c)
        if (c != col && IsNameColumnCaption(grid.Caption(c)))
            names.push_back(grid.Cell(c, row));
    std::string name = joinTrimmed(names);
    // "Herr" and "Meier" become "Herr Meier," before the destination. A name that already holds a
    // comma gets no second one, and without a name Trim leaves the destination alone.
    if (!name.empty() && name.find(',') == std::string::npos)
        name += ',';
    addEntry(core::Trim(name + " " + destination));
}

// The columns whose cells make up a row's name: the listed captions in list order, else every
// name column in column order.
std::vector<int> nameColumns(const TAdressDataGrid &grid, const records::TAdressExtraSetup &setup)
{
    std::vector<int> columns;
    if (setup.Lines.empty()) {
        for (int c = 1; c < grid.ColCount(); ++c)
            if (IsNameColumnCaption(grid.Caption(c)))
                columns.push_back(c);
        return columns;
    }
    // Each caption takes the first column that matches. One without a match adds nothing, and one
    // listed twice adds its column twice.
    for (const std::string &caption : setup.Lines) {
        for (int c = 1; c < grid.ColCount(); ++c) {
            if (platform::Cp1252::compareText(grid.Caption(c), caption) == 0) {
                columns.push_back(c);
                break;
            }
        }
    }
    return columns;
}

// The result is empty when the cells hold no text or nothing but a removed "Hr." or "Fr.";
// BuildSalutationLines passes over such rows.
std::string rowName(const TAdressDataGrid &grid, const std::vector<int> &columns, int row)
{
    std::vector<std::string> parts;
    parts.reserve(columns.size());
    for (int c : columns)
        parts.push_back(grid.Cell(c, row));
    std::string name = joinTrimmed(parts);
    core::ReplaceAllText(name, "hr.", "");
    core::ReplaceAllText(name, "fr.", "");
    // Trimmed again, so "Hr. Meier" does not leave a blank before the name.
    return withoutCommas(core::Trim(name));
}

} // namespace

void ForEachAddressDestination(std::string_view extraData,
                               const std::function<void(const std::string &entry)> &addEntry,
                               records::TAdressExtraSetup &setup)
{
    TAdressDataGrid grid(nullptr, setup);
    grid.SetupColumns();
    grid.LoadData(extraData);
    // With value lines in the set-up, line r of a column gives the kind of record r's cell, so one
    // column can mix kinds. The captions then play no part in finding destinations.
    if (setup.HasValues()) {
        for (int c = 0; c < grid.ColCount(); ++c)
            for (int r = 0; r < grid.RowCount(); ++r)
                if (IsDestinationKind(grid.ColumnValue(c, r)))
                    addCellDestination(grid, c, r, addEntry);
        return;
    }
    // Here the caption decides for the whole column. Entries come column by column: the records of
    // one matching column are all handed over before the next column starts.
    for (int c = 0; c < grid.ColCount(); ++c) {
        if (!IsDestinationKind(grid.Caption(c)))
            continue;
        for (int r = 0; r < grid.RowCount(); ++r)
            addCellDestination(grid, c, r, addEntry);
    }
}

void ForEachAddressDestination(std::string_view extraData,
                               const std::function<void(const std::string &entry)> &addEntry)
{
    ForEachAddressDestination(extraData, addEntry, records::AdressExtraSetup());
}

// "Dr. Eva Meier" gives "Dr. Eva" in mode 1 and "Dr. Meier" in mode 2; "Eva Meier", having no
// prefix, gives "Eva" and "Meier".
std::string SalutationShortName(std::string_view name, int mode)
{
    if (mode != 1 && mode != 2)
        return std::string(name);
    // An extra blank would make an empty word and shift the word index, so runs are squeezed
    // before splitting.
    const std::string single = singleBlanks(std::string(name));
    const std::vector<std::string> words = splitAtBlanks(single);
    const NamePrefix *prefix = nullptr;
    for (const NamePrefix &p : kNamePrefixes) {
        if (contains(single, std::string(p.text) + " ")
            || contains(single, " " + std::string(p.text))) {
            prefix = &p;
            // The first hit must end the search: "van der Berg" also contains "van ", whose index
            // 1 would give "van der", while the entry "van der" with index 2 gives "van der Berg".
            break;
        }
    }
    std::string word;
    if (mode == 1) {
        const std::size_t index = prefix ? prefix->wordIndex : 0;
        // With too few words word stays empty, and the prefix alone is returned.
        if (index < words.size())
            word = words[index];
    } else if (!words.empty()) {
        word = words.back();
    }
    if (!prefix)
        return word;
    return core::Trim(std::string(prefix->text) + " " + word);
}

bool BuildSalutationLines(std::string_view extraData,
                          std::vector<std::string> *lines,
                          const std::vector<std::string> *salutations,
                          records::TAdressExtraSetup &setup)
{
    // Cleared ahead of the null test, so a call without phrases leaves no lines from an earlier
    // call behind.
    if (lines)
        lines->clear();
    if (!salutations)
        return false;
    TAdressDataGrid grid(nullptr, setup);
    grid.SetupColumns();
    grid.LoadData(extraData);
    const std::vector<int> columns = nameColumns(grid, setup);
    // The phrases as the test inside a name compares them.
    std::vector<std::string> phrases;
    for (const std::string &phrase : *salutations)
        phrases.push_back(singleBlanks(withoutCommas(phrase)));
    bool produced = false;
    // produced is set for duplicates and without lines too, so the result tells whether any line
    // came up. Duplicates are found by their full text, and the order of first appearance is kept.
    const auto add = [&](std::string line) {
        produced = true;
        if (lines && std::find(lines->begin(), lines->end(), line) == lines->end())
            lines->push_back(std::move(line));
    };
    for (int r = 0; r < grid.RowCount(); ++r) {
        const std::string name = rowName(grid, columns, r);
        if (name.empty())
            continue;
        // With Flag set the phrases are not used: the line is the full name and a comma.
        if (setup.Flag) {
            add(name + ",");
        } else {
            // Blanks are squeezed for the comparison only; the line itself is made from name as it
            // is.
            const std::string compared = singleBlanks(name);
            const bool hasPhrase
                = std::any_of(phrases.begin(), phrases.end(), [&](const std::string &phrase) {
                      return contains(compared, phrase);
                  });
            // "Sehr geehrter Herr" and "Hans Meier" give "Sehr geehrter Herr Meier," in mode 2. If
            // the name already holds a phrase, each pass offers the same line and add keeps one.
            for (const std::string &phrase : *salutations) {
                if (hasPhrase)
                    add(name + ",");
                else
                    add(withoutCommas(phrase) + " " + SalutationShortName(name, setup.Mode) + ",");
            }
        }
        // Without lines only yes or no is asked, so the first row that yields a line settles it.
        if (produced && !lines)
            return true;
    }
    return produced;
}

bool BuildSalutationLines(std::string_view extraData,
                          std::vector<std::string> *lines,
                          const std::vector<std::string> *salutations)
{
    return BuildSalutationLines(extraData, lines, salutations, records::AdressExtraSetup());
}

} // namespace office
