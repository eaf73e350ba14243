#pragma once

#include "platform/paint/CanvasRect.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
class DataSetField;
} // namespace platform

namespace shipping {

// Grid kinds of the simple cell-text provider: which list the grid shows.
inline constexpr int GridKindNotes = 1;
inline constexpr int GridKindOrders = 2;
inline constexpr int GridKindOrderLines = 4;
inline constexpr int GridKindReminders = 5;
inline constexpr int GridKindTasks = 8;
inline constexpr int GridKindBookings = 9;

// Turns the display text of a grid cell into the text a printed list, a PDF list or a CSV file
// shows; the print dialog hands the caller's provider to the spooler and the CSV export.
class TGridTextLayoutMethode
{
public:
    TGridTextLayoutMethode() = default;
    // Removes the draw item of this provider's name from the draw manager.
    virtual ~TGridTextLayoutMethode();
    TGridTextLayoutMethode(const TGridTextLayoutMethode &) = delete;
    TGridTextLayoutMethode &operator=(const TGridTextLayoutMethode &) = delete;

    // `text` comes in as the field's display text (empty without a field) and goes out as the
    // output text.
    virtual void
    GetCellText(platform::DataSet *dataSet, platform::DataSetField *field, std::string &text)
        = 0;
    // Drawing hook of the provider family; nothing in this system overrides or calls it.
    virtual int DrawCell(const platform::Rect &rect, int column, int state);
    virtual void GetName(std::string &name) const;

    std::string Name;
};

// The provider by grid kind: the rules of FormatGridCellText over the data set given at
// construction, by the upper-cased field name.
class TSimpleGridTextLayoutMethode final : public TGridTextLayoutMethode
{
public:
    TSimpleGridTextLayoutMethode(platform::DataSet *dataSet, int kind);

    // The data set argument is not used: the rules read the provider's own data set.
    void GetCellText(platform::DataSet *dataSet,
                     platform::DataSetField *field,
                     std::string &text) override;

    platform::DataSet *DataSet = nullptr;
    int Kind = 0;

private:
    struct CachedName
    {
        const platform::DataSetField *field;
        std::string name;
        std::string upperName;
        int kind = -1; // the kind `keeps` was told for
        bool keeps = false;
    };
    std::vector<CachedName> m_names;
    const std::string m_noName;
};

// The output text of a cell by the rules of the grid kind; `dataSet` is positioned on the row
// and gives the other fields a rule reads. Kinds 0, 3, 6 and 7 change nothing. With
// `forceCurrency` the row's currency flag is not read: `secondCurrency` then chooses the second
// currency (the value converted), else the currency sign. `cut` shortens note lines.
void FormatGridCellText(platform::DataSet *dataSet,
                        platform::DataSetField *field,
                        std::string &text,
                        int kind,
                        bool forceCurrency,
                        bool secondCurrency,
                        bool cut);

// True when the rules of the grid kind leave every text of a column of that upper-cased name
// as it is, whatever the row: a provider then skips them for the column.
bool KindKeepsText(int kind, std::string_view upperName);
// "," and the amount mask of the currency setup with `manyDecimals`, else two decimals.
std::string AmountMask(bool manyDecimals);
// Name occurs in "INFO1-INFO2-...-INFO10" (an empty name does not).
bool IsInfoField(std::string_view name);
// The first ten lines of the memo "GZS": with `firstLineOnly` the first ("Keine" when there is
// none), else each non-empty line followed by CR LF; with `cut` every line is its first 400
// characters followed by "..".
std::string NotesText(platform::DataSet &dataSet, bool firstLineOnly, bool cut);
// The dunning level texts 0 to 9 and the booking direction texts 0 to 7.
const char *DunningLevelText(int level);
const char *BookingDirectionText(int direction);

// One item of the draw manager: its name first.
struct TDrawItem
{
    std::string Name;
};

// The per-process list of draw items of the providers; a provider that goes removes its item.
class TDrawManager final
{
public:
    void Add(std::unique_ptr<TDrawItem> item);
    // Removes and frees the first item of exactly that name; false when there is none.
    bool Remove(std::string_view name);
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<std::unique_ptr<TDrawItem>> m_items;
};

// Created on first use, freed at the end of the program.
TDrawManager &DrawManager();

} // namespace shipping
