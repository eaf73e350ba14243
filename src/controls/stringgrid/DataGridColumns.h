#pragma once

#include "controls/dbgrid/DBGridColumn.h"
#include "controls/edits/EditTools.h"
#include "platform/files/Stream.h"
#include "platform/paint/Canvas.h"

#include <QMenu>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace widgets {

class TDataGrid;
class TDataGridColumns;

enum TColumnFormat : std::uint8_t { cfString, cfNumber, cfDate, cfdblocate, cfcombo, cfcheck };

// The typed grid's columns and titles; the data-aware grid has classes of the same names.
namespace DataGrid {

// What was assigned explicitly on a column or its title (the rest follows the defaults).
enum TAssignedProp : unsigned {
    apColor = 1u << 0,
    apFont = 1u << 1,
    apAlignment = 1u << 2,
    apReadOnly = 1u << 3,
    apTitleCaption = 1u << 4,
    apTitleAlignment = 1u << 5,
    apTitleFont = 1u << 6,
};

class TColumn;

// A column's title: caption, alignment and font, each assigned or following its default.
class TColumnTitle
{
public:
    explicit TColumnTitle(TColumn &column);
    virtual ~TColumnTitle() = default;
    TColumnTitle(const TColumnTitle &) = delete;
    TColumnTitle &operator=(const TColumnTitle &) = delete;

    virtual void Assign(const TColumnTitle &source);
    virtual void SetCaption(const std::string &caption);
    virtual void RestoreDefaults();

    std::string GetCaption() const;
    TAlignment Alignment() const;
    void setAlignment(TAlignment alignment);
    // The font as drawn: the assigned one, else a copy kept equal to the default.
    platform::Font &GetFont();
    void setFont(const platform::Font &font);

private:
    const platform::Font &DefaultFont();

    TColumn &m_column;
    std::string m_caption;
    TAlignment m_alignment = taLeftJustify;
    platform::Font m_font;
    bool m_syncing = false;
};

// One typed column: found by its field name, with a title, font, width, format and numeric
// settings. Colour, font, alignment and read-only follow the grid until assigned.
class TColumn
{
public:
    explicit TColumn(TDataGridColumns *collection);
    virtual ~TColumn();
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;

    virtual void SetAlignment(TAlignment alignment);
    virtual void SetReadOnly(bool readOnly);
    virtual void SetDisplayMask(const std::string &mask);
    virtual std::unique_ptr<TColumnTitle> CreateTitle();
    virtual void RestoreDefaults();

    TDataGridColumns *Collection() const { return m_collection; }
    TDataGrid *Grid() const;
    int Index() const;
    unsigned AssignedProps() const { return m_assigned; }
    int RunningNumber() const { return m_runningNumber; }
    int InternalCol() const { return m_internalCol; }

    const std::string &EditMask() const { return m_editMask; }
    void setEditMask(const std::string &mask) { m_editMask = mask; }
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }
    bool LimitToList() const { return m_limitToList; }
    void SetLimitToList(bool on) { m_limitToList = on; }
    TAlignment Alignment() const;
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(TColumnButtonStyle style) { m_buttonStyle = style; }
    TColumnFormat Format() const { return m_format; }
    void setFormat(TColumnFormat format);
    platform::TColor Color() const;
    void setColor(platform::TColor color);
    unsigned DropDownRows() const { return m_dropDownRows; }
    void setDropDownRows(unsigned rows) { m_dropDownRows = rows; }
    platform::Font &GetFont();
    void setFont(const platform::Font &font);
    std::vector<std::string> &PickList();
    QMenu *PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    bool ReadOnly() const;
    TColumnTitle &Title();
    const std::string &DisplayMask() const { return m_displayMask; }
    int Width() const;
    void SetWidth(int width);
    const std::string &FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string &name);
    // The field name upper-cased as IndexOfField compares it, kept with the name.
    const std::string &UpperFieldName() const { return m_upperFieldName; }
    // The trimmed field name, or the class name when that is empty.
    std::string DisplayName() const;
    bool CheckField() const { return m_checkField; }
    void SetCheckField(bool on);
    int NumericDigits() const { return m_numericDigits; }
    void SetNumericDigits(int digits);
    TEditDataType_ NumericKind() const { return m_numericKind; }
    void SetNumericKind(TEditDataType_ kind);
    int NumericPrecision() const { return m_numericPrecision; }
    void SetNumericPrecision(int precision);
    bool ButtonExists() const { return m_buttonExists; }
    void SetButtonExists(bool on);
    bool Intern() const { return m_intern; }
    void SetIntern(bool on);
    bool Streaming() const { return m_streaming; }
    void SetStreaming(bool on) { m_streaming = on; }

private:
    friend class TColumnTitle;
    friend class ::widgets::TDataGridColumns;
    const platform::Font &DefaultFont();
    void changed();

    TDataGridColumns *m_collection;
    unsigned m_assigned = 0;
    int m_runningNumber = 0;
    int m_internalCol = 0;
    std::string m_editMask;
    int m_maxLength = 0;
    bool m_limitToList = true;
    TAlignment m_alignment = taLeftJustify;
    TColumnButtonStyle m_buttonStyle = cbsAuto;
    TColumnFormat m_format = cfString;
    platform::TColor m_color = platform::clWindow;
    unsigned m_dropDownRows = 7;
    platform::Font m_font;
    bool m_fontSyncing = false;
    std::unique_ptr<std::vector<std::string>> m_pickList;
    QPointer<QMenu> m_popupMenu;
    bool m_readOnly = false;
    std::unique_ptr<TColumnTitle> m_title;
    std::string m_displayMask;
    int m_width = 10;
    std::string m_fieldName;
    std::string m_upperFieldName;
    bool m_checkField = false;
    int m_numericDigits = 2;
    TEditDataType_ m_numericKind = deCurrency;
    int m_numericPrecision = 2;
    bool m_buttonExists = true;
    bool m_intern = false;
    bool m_streaming = false;
};

} // namespace DataGrid

// The typed grid's column collection; its count follows the grid's column count.
class TDataGridColumns
{
public:
    explicit TDataGridColumns(TDataGrid *grid);
    virtual ~TDataGridColumns();
    TDataGridColumns(const TDataGridColumns &) = delete;
    TDataGridColumns &operator=(const TDataGridColumns &) = delete;

    TDataGrid *Grid() const { return m_grid; }
    bool Ready() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }
    int Count() const { return static_cast<int>(m_items.size()); }
    // A new column at the end, named "TColumn-" with the count after adding it.
    DataGrid::TColumn &Add();
    DataGrid::TColumn &GetColumn(int index);
    int IndexOf(const DataGrid::TColumn *column) const;
    void Delete(int index);
    void Move(int from, int to);
    void Clear();

    // Width lines "FieldName=Width" with CR LF, in the grid's code page; errors are logged and
    // swallowed, since a width file only remembers a look.
    void SaveWidthsToStream(platform::Stream &stream);
    // Reads width lines back; the first column's width is never set from them.
    void LoadWidthsFromStream(platform::Stream &stream, bool keepHidden);

    // A column changed: the grid redraws its current column.
    void Changed();

protected:
    virtual std::unique_ptr<DataGrid::TColumn> CreateColumn();

private:
    TDataGrid *m_grid;
    bool m_ready = false;
    std::vector<std::unique_ptr<DataGrid::TColumn>> m_items;
};

} // namespace widgets
