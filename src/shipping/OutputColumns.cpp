/*
 * Turns the grid's columns into plain records and supplies the text that the outputs write.
 * OutputColumnsOf copies the layout, and OutputCellText later uses one such record for each cell
 * of the data set's current row. CommaTextItems stands apart and splits a comma text into its
 * items.
 */
#include "shipping/OutputColumns.h"

#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "platform/tables/DataSet.h"
#include "shipping/GridTextLayout.h"

namespace shipping {

std::vector<TOutputColumn> OutputColumnsOf(widgets::TI_CustomDBGrid &grid)
{
    std::vector<TOutputColumn> columns;
    widgets::TDBGridColumns &collection = grid.Columns();
    for (int i = 0; i < collection.Count(); ++i) {
        widgets::TColumn &column = *collection.Items(i);
        TOutputColumn out;
        out.FieldName = column.FieldName();
        out.Field = column.Field();
        out.Caption = column.Title().Caption();
        out.Width = column.Width();
        out.TitleAlignment = column.Title().Alignment();
        out.Alignment = column.Alignment();
        columns.push_back(std::move(out));
    }
    return columns;
}

platform::DataSet *GridDataSet(const widgets::TI_CustomDBGrid &grid)
{
    return grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
}

std::string OutputCellText(platform::DataSet &dataSet,
                           const TOutputColumn &column,
                           TGridTextLayoutMethode *textLayout)
{
    std::string text;
    platform::DataSetField *field = column.Field;
    if (!field && !column.FieldName.empty())
        field = &dataSet.fieldByName(column.FieldName);
    if (field)
        text = field->displayText();
    // A column without a field or a field name passes null and an empty text on, so the provider
    // can still fill the cell.
    if (textLayout)
        textLayout->GetCellText(&dataSet, field, text);
    return text;
}

// A blank separates items as well as a comma does: the text a, "b, ""c""" d gives three items,
// namely a, then b, "c" as one, then d.
std::vector<std::string> CommaTextItems(const std::string &text)
{
    std::vector<std::string> items;
    // The cast keeps letters above 127, negative where char is signed, from counting as blanks.
    const auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && !blank(text[i]) && text[i] != ',')
                item += text[i++];
        }
        // Empty items count too: a,,b gives three.
        items.push_back(std::move(item));
        while (i < n && blank(text[i]))
            ++i;
        if (i < n && text[i] == ',') {
            // A comma as the very last character adds an empty item: "a," gives two items, while
            // "a, " with a blank after the comma gives one.
            if (i + 1 == n)
                items.emplace_back();
            ++i;
            while (i < n && blank(text[i]))
                ++i;
        }
    }
    return items;
}

} // namespace shipping
