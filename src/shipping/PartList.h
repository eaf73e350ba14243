#pragma once

#include "shipping/GridDataSource.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {
class TDataGrid;
}

namespace shipping {

// Field indexes of a part-list line.
enum TPartListField {
    plUnUsed,
    plStueck,
    plEinheit,
    plBezeichnung1,
    plSeriennummer,
    plArtikelnummer,
    plEinzelbetrag,
    plIDArtikel,
    plSummeBetrag,
    plPos,
    plSecond,
    plIntern,
    PartListFieldCount
};

// The names of the twelve fields, in index order.
extern const std::array<const char *, PartListFieldCount> PartListFieldNames;

// One part of a set: twelve texts.
struct TPartListLine
{
    std::array<std::string, PartListFieldCount> Fields;
};

// The lines part of a part-list text as written: every line ended by CR LF, fields separated
// by ";", a non-empty field escaped and quoted.
std::string WritePartListLines(const std::vector<TPartListLine> &lines);
// The lines of a lines part; a text of 100,000 characters or more gives none.
std::vector<TPartListLine> ReadPartListLines(std::string_view text);

// The part list of a document line: its options and lines, read from and written to the
// part-list text, and the row source that prints it below its line.
class TGetDataGridDataPartList : public TGetDataGridData
{
    Q_OBJECT

public:
    Q_INVOKABLE TGetDataGridDataPartList();

    void SetText(const std::string &text);
    void GetText(std::string &text);
    void GetValue(const std::string &name, int index, std::string &text) const;
    bool IsEmpty() const { return m_lines.empty(); }
    // Quantity times unit price over all lines.
    double Sum() const;
    // Sets the unit prices so that quantity times unit price sums up to `total`.
    void DistributePrice(bool reread, double total);
    void ReadOptions(const std::string &text);
    void SetTextEx(const std::string &text,
                   bool secondCurrency,
                   bool gross,
                   double taxRate,
                   const QVariant &extra1,
                   const QVariant &extra2);

    void GetRowKey(int row, std::string &text) override;
    bool IsPartList() override;
    void GetCellText(int col, int row, const std::string &fieldName, std::string &text) override;
    void GetLongText(int row, std::string &text) override;
    int GetLongTextInfo(int row) override;
    void Create(widgets::T_StringGrid *grid,
                const std::string &text,
                bool secondCurrency,
                bool gross,
                double taxRate,
                const QVariant &extra1,
                const QVariant &extra2) override;
    // The part list of one row of a typed data grid, prepared for printing.
    void
    CreateForRow(widgets::T_StringGrid *grid, int row, bool secondCurrency, bool gross) override;
    void GetExtraText(const std::string &text, std::string &result) override;

    bool PrintOption() const { return m_print; }
    bool AddPricesOption() const { return m_addPrices; }
    std::vector<TPartListLine> &Lines() { return m_lines; }
    int LinesPartLength() const { return m_linesLength; }

private:
    std::string optionsPart() const;
    void setLines(std::vector<TPartListLine> lines);
    double number(std::size_t line, TPartListField field) const;
    void setNumber(std::size_t line, TPartListField field, double value);

    std::vector<TPartListLine> m_lines;
    bool m_print = false;
    bool m_addPrices = false;
    std::string m_text;
    int m_linesLength = 0;
};

// The index of a field name (exact case), -1 for an unknown one.
int PartListFieldIndex(std::string_view name);

} // namespace shipping
