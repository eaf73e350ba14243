#pragma once

#include "shipping/OutputColumns.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace widgets {
class TI_CustomDBGrid;
}

namespace shipping {

class TGridTextLayoutMethode;

// What the CSV export writes between and around fields.
inline constexpr char CsvQuoteChar = '"';
inline constexpr char CsvSeparatorChar = ';';

// The field separator a separator setting names: "," or ";" themselves, "TAB" a tab
// character, anything else none.
std::string CsvSeparator(std::string_view setting);
// The field in double quotes with each inner double quote doubled.
std::string CsvQuoted(std::string_view text);
// The title of a column in the file: "/b" removed when the caption begins with it or holds
// " /b", then every "+" removed (letter case ignored).
std::string CsvTitleText(std::string_view caption);
// A cell as the file shows it: the currency sign and the second-currency caption removed
// where they follow an amount, each CR LF a blank.
std::string CsvCellText(std::string_view text);

// The whole file: the title line, then one line per record of the data set from its first
// (or up to the record at which `progress` cancels; `cancelled` tells). Windows-1252, every
// field quoted, ";" between fields, CR LF after every line. A cell whose text cannot be
// produced is an empty field, so the columns never shift. The data set's position and its
// controls are restored afterwards.
std::string CsvExportText(platform::DataSet &dataSet,
                          const std::vector<TOutputColumn> &columns,
                          TGridTextLayoutMethode *textLayout,
                          const std::vector<TGridExtraCallback> &extraCallbacks,
                          const TOutputProgress &progress,
                          bool &cancelled);

// Writes the rows of a grid as a CSV file for a spreadsheet; the whole export happens in the
// constructor. A file name without an existing folder asks with the save dialog; the file is
// written to a temporary file and renamed; failures are shown in the message box.
class TExportCSVTableClassA final
{
public:
    TExportCSVTableClassA(widgets::TI_CustomDBGrid &grid,
                          TGridTextLayoutMethode *textLayout,
                          const std::vector<TGridExtraCallback> &extraCallbacks,
                          bool openAfterwards,
                          const TOutputProgress &progress,
                          std::string fileName);
    // The same over a data set and the columns to output.
    TExportCSVTableClassA(platform::DataSet &dataSet,
                          const std::vector<TOutputColumn> &columns,
                          TGridTextLayoutMethode *textLayout,
                          const std::vector<TGridExtraCallback> &extraCallbacks,
                          bool openAfterwards,
                          const TOutputProgress &progress,
                          std::string fileName);

    // The file written, empty when none was.
    const std::string &WrittenFile() const { return m_written; }

private:
    void run(platform::DataSet &dataSet,
             const std::vector<TOutputColumn> &columns,
             TGridTextLayoutMethode *textLayout,
             const std::vector<TGridExtraCallback> &extraCallbacks,
             bool openAfterwards,
             const TOutputProgress &progress,
             std::string fileName);

    std::string m_written;
};

// The save dialog of the export ("CSV Dateien", "Text Dateien", extension csv); empty when
// cancelled.
std::string AskCsvFileName(const std::string &proposal);

} // namespace shipping
