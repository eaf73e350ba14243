#pragma once

#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "platform/tables/DataSetField.h"
#include "platform/tables/MemTable.h"
#include "platform/tables/MemTableCsv.h"
#include "platform/text/FormatSettings.h"

#include <memory>
#include <string>

namespace gridtest {

// The fields of the result table: order number, company, amount, place.
inline std::vector<platform::FieldDef> resultFields()
{
    return {
        {"ID_ORDER", platform::FieldKind::String, 20},
        {"ADRESSFIRMA", platform::FieldKind::String, 40},
        {"BETRAG", platform::FieldKind::Float, 0},
        {"ADRESSORT", platform::FieldKind::String, 30},
    };
}

inline void loadResultRows(platform::MemTable &table, int rows);

// An in-memory result table like the shipping list's: order number, company, amount, place.
inline std::unique_ptr<platform::MemTable> makeResultTable(int rows)
{
    auto table = std::make_unique<platform::MemTable>(resultFields());
    loadResultRows(*table, rows);
    return table;
}

// Loads the rows of the result table into an open (or closed) table of resultFields().
inline void loadResultRows(platform::MemTable &table, int rows)
{
    table.open();
    // Loaded as one stream, which builds large tables quicker than posting row by row.
    std::string csv
        = "\"@@FILE "
          "VERSION@@\",\"3.10\",\r\n\"ID_ORDER\",\"ADRESSFIRMA\",\"BETRAG\",\"ADRESSORT\",\r\n";
    for (int i = 1; i <= rows; ++i) {
        const std::string n = platform::IntToStr(i);
        csv += "\"" + platform::IntToStr(1000 + i) + "\",\"Firma " + n + "\",\"0\",\"Ort " + n
               + "\",\r\n";
    }
    table.loadFromCsv(csv, platform::MemTableCsvFormat{});
    table.first();
}

// Customized columns with white Tahoma titles on the list's title colour.
inline void addResultColumns(widgets::TI_CustomDBGrid &grid)
{
    struct Def
    {
        const char *field;
        const char *title;
        int width;
    };
    const Def defs[] = {{"ID_ORDER", "Nummer", 64},
                        {"ADRESSFIRMA", "Firma", 90},
                        {"BETRAG", "Betrag", 60},
                        {"ADRESSORT", "Ort", 70}};
    grid.Columns().BeginUpdate();
    for (const Def &d : defs) {
        widgets::TColumn *column = grid.Columns().Add();
        column->setFieldName(d.field);
        column->Title().setCaption(d.title);
        column->Title().setColor(widgets::kTitleBlue);
        platform::Font font = column->Title().Font();
        font.setName("Tahoma");
        font.setColor(platform::clWhite);
        column->Title().setFont(font);
        column->SetWidth(d.width);
    }
    grid.Columns().EndUpdate();
}

// The result list's options: titles, lines, row select, flat look, complete lines.
constexpr widgets::TDBGridOptions kListOptions
    = widgets::dgTitles | widgets::dgColumnResize | widgets::dgColLines | widgets::dgRowLines
      | widgets::dgRowSelect | widgets::dgAlwaysShowSelection | widgets::dgConfirmDelete
      | widgets::dgCancelOnExit | widgets::dgFlatButtons | widgets::dgCompleteLines;

// The in-memory result table, counting how often it is repositioned (by number or bookmark).
class CountingTable final : public platform::MemTable
{
public:
    CountingTable()
        : MemTable(resultFields())
    {}
    int moves = 0;

protected:
    bool doSetRecNo(int recNo) override
    {
        ++moves;
        return MemTable::doSetRecNo(recNo);
    }
    bool doGotoBookmark(const platform::Bookmark &bookmark) override
    {
        ++moves;
        return MemTable::doGotoBookmark(bookmark);
    }
};

} // namespace gridtest
