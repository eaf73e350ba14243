#pragma once

#include "controls/edits/EditTools.h"
#include "platform/paint/Canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QMenu>
#include <QPointer>

namespace platform {
class DataSetField;
}

namespace widgets {

class TColumn;
class TDBGridColumns;
class TI_CustomDBGrid;

enum TColumnButtonStyle : std::uint8_t { cbsAuto, cbsEllipsis, cbsNone };
enum TColumnIndexStyle : std::uint8_t { idxNone, idxAscending, idxDescending };

// The assigned-value flags of a column (and its title), bits in this order.
enum TColumnValue : std::uint16_t {
    apColor = 1u << 0,
    apWidth = 1u << 1,
    apFont = 1u << 2,
    apAlignment = 1u << 3,
    apReadOnly = 1u << 4,
    apTitleColor = 1u << 5,
    apTitleCaption = 1u << 6,
    apTitleAlignment = 1u << 7,
    apTitleFont = 1u << 8,
    apImeMode = 1u << 9,
    apImeName = 1u << 10,
};
using TColumnValues = std::uint16_t;

// The title of a grid column: caption, colour, font and alignment, each assigned or taken
// from the grid (title font, fixed colour) and the field (display label).
class TColumnTitle
{
public:
    explicit TColumnTitle(TColumn &column);
    virtual ~TColumnTitle() = default;
    TColumnTitle(const TColumnTitle &) = delete;
    TColumnTitle &operator=(const TColumnTitle &) = delete;

    TColumn &Column() const { return m_column; }

    std::string Caption() const;
    void setCaption(std::string_view caption);
    platform::TColor Color() const;
    void setColor(platform::TColor color);
    TAlignment Alignment() const;
    void setAlignment(TAlignment alignment);
    // The title font; an assigned one keeps its name, style and colour but follows the grid's
    // title-font size.
    platform::Font &Font();
    void setFont(const platform::Font &font);

    virtual void Assign(const TColumnTitle &source);
    virtual void RestoreDefaults();

    TAlignment DefaultAlignment() const { return taLeftJustify; }
    platform::TColor DefaultColor() const;
    const platform::Font &DefaultFont() const;
    std::string DefaultCaption() const;

private:
    void fontChanged();

    TColumn &m_column;
    std::string m_caption;
    platform::TColor m_color = platform::clBtnFace;
    platform::Font m_font;
    TAlignment m_alignment = taLeftJustify;
    bool m_syncing = false;
};

// One column of the data-aware grid: a field bound by name and the column's look, every
// attribute either assigned on the column (and remembered in AssignedValues) or derived at
// each read from the grid or the field, so that grid changes reach unassigned columns
// without copying.
class TColumn
{
public:
    explicit TColumn(TDBGridColumns *collection);
    virtual ~TColumn();
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;

    TDBGridColumns *Collection() const { return m_collection; }
    TI_CustomDBGrid *Grid() const;
    int Index() const;
    // Moves the column (with its child columns) to another position.
    virtual void SetIndex(int value);
    std::string GetDisplayName() const;

    // The bound field: looked up by FieldName at the first read while the grid's data set is
    // open; none when the data set lacks the field.
    platform::DataSetField *Field();
    virtual void SetField(platform::DataSetField *field);
    const std::string &FieldName() const { return m_fieldName; }
    void setFieldName(std::string_view name);

    platform::TColor Color() const;
    void setColor(platform::TColor color);
    platform::Font &Font();
    void setFont(const platform::Font &font);
    TAlignment Alignment() const;
    virtual void SetAlignment(TAlignment alignment);
    bool ReadOnly();
    virtual void SetReadOnly(bool readOnly);
    int ImeMode() const;
    virtual void SetImeMode(int mode);
    std::string ImeName() const;
    virtual void SetImeName(std::string_view name);

    // Width in pixels: the assigned or default width of a showing column; a hidden column
    // reads -1 (with column lines or without a grid) or 0.
    int Width();
    // The width auto-fit scales from: the last width assigned other than by auto-fit.
    int FitBaseWidth();
    virtual void SetWidth(int width);
    int DefaultWidth();
    int FocusWidth() const { return m_focusWidth; }
    virtual void SetFocusWidth(int width) { m_focusWidth = width; }

    TColumnTitle &Title() { return *m_title; }
    void setTitle(const TColumnTitle &title) { m_title->Assign(title); }

    bool Visible() const;
    void setVisible(bool visible);
    bool Expanded() const { return false; } // no object fields in the suite's tables
    void setExpanded(bool expanded);
    bool Showing() const;
    TColumn *ParentColumn() const { return nullptr; }
    int Depth() const { return 0; }

    std::vector<std::string> &PickList();
    bool hasPickList() const { return m_pickList.has_value() && !m_pickList->empty(); }
    void setPickList(const std::vector<std::string> *lines);
    QMenu *PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    std::uint32_t DropDownRows() const { return m_dropDownRows; }
    void setDropDownRows(std::uint32_t rows) { m_dropDownRows = rows; }
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(TColumnButtonStyle style);
    TColumnIndexStyle IndexStyle() const { return m_indexStyle; }
    void setIndexStyle(TColumnIndexStyle style);
    bool Indexed() const { return m_indexed; }
    void setIndexed(bool indexed);
    int ItemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);
    const std::string &DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(std::string_view format);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool Resize() const { return m_resize; }
    void setResize(bool resize) { m_resize = resize; }
    const std::string &Comment() const { return m_comment; }
    void setComment(std::string_view comment) { m_comment = std::string(comment); }
    bool WordBreak() const { return m_wordBreak; }
    void setWordBreak(bool wordBreak);

    TColumnValues AssignedValues() const { return m_assigned; }
    bool IsStored() const { return m_stored; }
    void setStored(bool stored) { m_stored = stored; }

    virtual void Assign(const TColumn &source);
    virtual void RestoreDefaults();

    // The grid's defaults this column follows.
    platform::TColor DefaultColor() const;
    const platform::Font &DefaultFont() const;
    bool DefaultReadOnly();

protected:
    virtual std::unique_ptr<TColumnTitle> CreateTitle();
    // Tells the collection about a change of this column (or of all columns).
    void Changed(bool allColumns = false);

private:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class TI_CustomDBGrid; // binds fields and keeps fitted widths during its layout
    void fontChanged();
    bool hasActiveLinkField();

    TDBGridColumns *m_collection;
    platform::DataSetField *m_field = nullptr;
    std::string m_fieldName;
    platform::TColor m_color = 0;
    int m_width = 0;
    // The width assigned by code, a layout or the user, from which auto-fit scales to any
    // client width (the fitted width in m_width is rounded and clamped); 0 none.
    int m_fitBase = 0;
    int m_focusWidth = 0;
    std::unique_ptr<TColumnTitle> m_title;
    platform::Font m_font;
    int m_imeMode = 0;
    std::string m_imeName;
    std::optional<std::vector<std::string>> m_pickList;
    QPointer<QMenu> m_popupMenu; // forgotten when the menu is freed first
    std::uint32_t m_dropDownRows = 7;
    TColumnButtonStyle m_buttonStyle = cbsAuto;
    TAlignment m_alignment = taLeftJustify;
    bool m_readOnly = false;
    TColumnValues m_assigned = 0;
    bool m_visible = true;
    bool m_expanded = true;
    bool m_stored = true;
    TColumnIndexStyle m_indexStyle = idxNone;
    bool m_indexed = false;
    int m_itemIndex = -1;
    std::string m_displayFormat;
    int m_tag = 0;
    bool m_resize = true;
    std::string m_comment;
    bool m_wordBreak = false;
    bool m_syncing = false;
};

} // namespace widgets
