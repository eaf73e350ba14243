#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {
class DataSet;
class DataSetField;
} // namespace platform

namespace widgets {
class TI_CustomDBGrid;
}

namespace shipping {

class TGridTextLayoutMethode;

// What the list outputs (print, PDF, CSV) take from one column of the grid: its field, its
// title, its width in pixels (0 or less: not shown) and its alignments (0 left, 1 right,
// 2 centre).
struct TOutputColumn
{
    std::string FieldName;
    platform::DataSetField *Field = nullptr; // looked up by FieldName when not given
    std::string Caption;
    int Width = 0;
    int TitleAlignment = 0;
    int Alignment = 0;
};

// A callback of the caller that adds columns: Mode 1 gives its titles, Mode 0 the current
// row's values, both as comma text; the first one also gives a printed row's second line.
using TGridExtraCallback
    = std::function<void(platform::DataSet *dataSet, int mode, std::string &text)>;
// Called after each row; setting `cancel` stops the walk.
using TOutputProgress = std::function<void(bool &cancel)>;

// Every column of the grid in collection order, hidden ones too (their width is 0 or less):
// each output keeps the columns it shows.
std::vector<TOutputColumn> OutputColumnsOf(widgets::TI_CustomDBGrid &grid);
// The data set the grid shows; nullptr without one.
platform::DataSet *GridDataSet(const widgets::TI_CustomDBGrid &grid);

// The cell text of a row: the field's display text when the column names a field, else
// empty; then the provider may replace it. Raises the data set's error when the field cannot
// be read.
std::string OutputCellText(platform::DataSet &dataSet,
                           const TOutputColumn &column,
                           TGridTextLayoutMethode *textLayout);

// The items of a comma text: separated by commas (and blanks outside quotes), an item in
// double quotes may hold both, a doubled quote inside it is one.
std::vector<std::string> CommaTextItems(const std::string &text);

} // namespace shipping
