/*
 * Keeps a grid column's and its title's attributes, where a bit in the column's m_assigned decides
 * whether a getter returns the member or asks the grid or field for a default. Setters store the
 * value, set the bit and report through Changed() to the collection. The title has no flags of its
 * own and writes into its column's. Columns with m_stored off are tied to their data set field:
 * some setters write to the field instead, and binding another field resets them. Fonts are real
 * copies, brought up to date when read, with m_syncing keeping that copying from counting as an
 * assignment.
 */
#include "controls/dbgrid/DBGridColumn.h"

#include "controls/dbgrid/DBGridColumns.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "controls/paint/FormattedText.h"
#include "platform/FlagScope.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DataSetField.h"

namespace widgets {

using platform::Rect;

// ---- TColumnTitle ----------------------------------------------------------------------

TColumnTitle::TColumnTitle(TColumn &column)
    : m_column(column)
{
    // The handler is attached only after this first copy, so that taking over the default font
    // does not set apTitleFont.
    m_font.Assign(DefaultFont());
    m_color = DefaultColor();
    m_font.OnChange = [this] {
        if (!m_syncing)
            fontChanged();
    };
}

void TColumnTitle::fontChanged()
{
    m_column.m_assigned |= apTitleFont;
    m_column.Changed(true);
}

std::string TColumnTitle::DefaultCaption() const
{
    // The field's display label comes first; an unbound column shows its field name.
    if (platform::DataSetField *field = m_column.Field())
        return field->displayLabel();
    return m_column.FieldName();
}

platform::TColor TColumnTitle::DefaultColor() const
{
    if (TI_CustomDBGrid *grid = m_column.Grid())
        return grid->FixedColor();
    return platform::clBtnFace;
}

const platform::Font &TColumnTitle::DefaultFont() const
{
    // Without a grid the title follows the column's own font, which is why TColumn sets up its
    // font before it creates the title.
    if (TI_CustomDBGrid *grid = m_column.Grid())
        return grid->TitleFont();
    return m_column.Font();
}

std::string TColumnTitle::Caption() const
{
    // The flag decides, not the text: an assigned empty caption stays empty and does not fall back
    // to the default.
    return (m_column.m_assigned & apTitleCaption) ? m_caption : DefaultCaption();
}

void TColumnTitle::setCaption(std::string_view caption)
{
    TI_CustomDBGrid *grid = m_column.Grid();
    if (m_column.IsStored()) {
        // The same text counts as no change only if it was assigned before. Assigning the text
        // that the default happens to show still pins it, so a later change of the field's label
        // no longer reaches this title.
        if ((m_column.m_assigned & apTitleCaption) && caption == m_caption)
            return;
        m_caption = std::string(caption);
        m_column.m_assigned |= apTitleCaption;
        // A default column keeps no caption of its own: in the branch below the text becomes the
        // field's display label, from which DefaultCaption() reads it back.
        m_column.Changed();
    } else if (grid && grid->DataLink().Active() && m_column.Field()) {
        m_column.Field()->setDisplayLabel(std::string(caption));
    }
    // A new caption changes title heights and widths at once.
    if (grid)
        grid->LayoutChanged();
}

platform::TColor TColumnTitle::Color() const
{
    return (m_column.m_assigned & apTitleColor) ? m_color : DefaultColor();
}

void TColumnTitle::setColor(platform::TColor color)
{
    if ((m_column.m_assigned & apTitleColor) && color == m_color)
        return;
    m_color = color;
    m_column.m_assigned |= apTitleColor;
    m_column.Changed();
}

TAlignment TColumnTitle::Alignment() const
{
    return (m_column.m_assigned & apTitleAlignment) ? m_alignment : DefaultAlignment();
}

void TColumnTitle::setAlignment(TAlignment alignment)
{
    if ((m_column.m_assigned & apTitleAlignment) && alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_column.m_assigned |= apTitleAlignment;
    m_column.Changed();
}

platform::Font &TColumnTitle::Font()
{
    const platform::Font &def = DefaultFont();
    // Covers both branches below, so that neither the copy nor the height change runs
    // fontChanged(). The scope ends on return, so a change the caller makes through the returned
    // reference does mark the font as assigned.
    platform::FlagScope syncing(m_syncing);
    if (!(m_column.m_assigned & apTitleFont)) {
        if (!m_font.sameAs(def))
            m_font.Assign(def);
    } else if (m_font.Height() != def.Height()) {
        // An assigned title font keeps name, style and colour but follows the grid's size.
        m_font.setHeight(def.Height());
    }
    return m_font;
}

void TColumnTitle::setFont(const platform::Font &font)
{
    m_font.Assign(font); // marks apTitleFont through the change handler
}

void TColumnTitle::Assign(const TColumnTitle &source)
{
    // Copies only what the source has assigned and leaves the other attributes of this title
    // alone. For an exact copy this title must be reset first, as TColumn::Assign does.
    const TColumnValues flags = source.m_column.m_assigned;
    if (flags & apTitleAlignment)
        setAlignment(source.m_alignment);
    if (flags & apTitleColor)
        setColor(source.m_color);
    if (flags & apTitleCaption)
        setCaption(source.m_caption);
    if (flags & apTitleFont)
        setFont(source.m_font);
}

void TColumnTitle::RestoreDefaults()
{
    // Read before the flags are cleared: only a title that had its own font needs all columns
    // updated.
    const bool hadFont = m_column.m_assigned & apTitleFont;
    m_column.m_assigned &= static_cast<TColumnValues>(
        ~(apTitleColor | apTitleCaption | apTitleAlignment | apTitleFont));
    m_caption.clear();
    // Must follow the clearing of apTitleFont; with the flag still set, Font() would adjust the
    // height only and keep the old name, style and colour.
    Font();
    m_column.Changed(hadFont);
}

// ---- TColumn ---------------------------------------------------------------------------

TColumn::TColumn(TDBGridColumns *collection)
    : m_collection(collection)
{
    // Inside the collection's BeginUpdate the layout waits for its EndUpdate.
    TI_CustomDBGrid *grid = collection && collection->updating() ? nullptr : Grid();
    if (grid)
        grid->BeginLayout();
    m_font.Assign(DefaultFont());
    m_font.OnChange = [this] {
        if (!m_syncing)
            fontChanged();
    };
    m_title = CreateTitle();
    if (grid)
        grid->EndLayout();
}

TColumn::~TColumn() = default;

std::unique_ptr<TColumnTitle> TColumn::CreateTitle()
{
    return std::make_unique<TColumnTitle>(*this);
}

TI_CustomDBGrid *TColumn::Grid() const
{
    return m_collection ? m_collection->Grid() : nullptr;
}

int TColumn::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TColumn::SetIndex(int value)
{
    if (!m_collection)
        return;
    // The field move and the column move share one layout bracket, so the grid does not lay out
    // between them with fields and columns in different orders.
    TI_CustomDBGrid *grid = Grid();
    if (grid)
        grid->BeginLayout();
    // A default column stands where its field stands in the data set, so the field moves
    // first, to the place of the column that will stand at the new index; otherwise the next
    // layout puts the column back.
    TColumn *target
        = value >= 0 && value < m_collection->Count() ? m_collection->Items(value) : nullptr;
    // Only a default column moves its field, and only if both columns are bound to the same data
    // set. With A, B, C bound to fields 0, 1, 2, moving A to index 2 first puts its field at
    // position 2, where C's field stood. An index out of range gives no target and leaves the
    // fields alone.
    if (grid && !IsStored() && grid->DataLink().Active() && m_field && target && target->m_field
        && &target->m_field->dataSet() == &m_field->dataSet()) {
        platform::DataSet &ds = m_field->dataSet();
        ds.moveField(*m_field, ds.fieldPosition(*target->m_field));
    }
    m_collection->Move(Index(), value);
    if (grid)
        grid->EndLayout();
}

std::string TColumn::GetDisplayName() const
{
    return m_fieldName.empty() ? std::string("TColumn") : m_fieldName;
}

void TColumn::Changed(bool allColumns)
{
    // A null column tells the collection that all columns are affected.
    if (m_collection)
        m_collection->Update(allColumns ? nullptr : this);
}

void TColumn::fontChanged()
{
    m_assigned |= apFont;
    // A title without its own font may follow this one (when there is no grid), so it is refreshed
    // now. The title does not exist yet while the constructor runs.
    if (m_title && !(m_assigned & apTitleFont))
        m_title->Font();
    Changed();
}

platform::DataSetField *TColumn::Field()
{
    // Binds at the first read. If the data set lacks the field, SetField() sees null for null and
    // returns at once, so the name is kept and the next read looks again.
    if (!m_field && !m_fieldName.empty()) {
        TI_CustomDBGrid *grid = Grid();
        platform::DataSet *ds = grid ? grid->DataSet() : nullptr;
        if (ds && ds->active())
            SetField(ds->findField(m_fieldName));
    }
    return m_field;
}

void TColumn::SetField(platform::DataSetField *field)
{
    if (field == m_field)
        return;
    // The name takes the field's own spelling. A stored column that loses its field keeps the name
    // and can be bound again by Field(); a default column forgets the name and drops its assigned
    // values, since those belonged to the former field.
    m_field = field;
    if (field)
        m_fieldName = field->fieldName();
    if (!m_stored) {
        if (!field)
            m_fieldName.clear();
        RestoreDefaults();
    }
    Changed();
}

void TColumn::setFieldName(std::string_view name)
{
    platform::DataSetField *field = nullptr;
    TI_CustomDBGrid *grid = Grid();
    if (!name.empty() && grid && grid->DataSet())
        field = grid->DataSet()->findField(name);
    m_fieldName = std::string(name);
    // Cleared so that SetField() does not stop at its equality test when the name leads to the
    // same field again. If no field is found it does stop there, which keeps the new name even on
    // a default column; the Changed() below then reports it.
    m_field = nullptr;
    SetField(field);
    Changed();
}

bool TColumn::hasActiveLinkField()
{
    TI_CustomDBGrid *grid = Grid();
    return grid && grid->DataLink().Active() && Field();
}

platform::TColor TColumn::DefaultColor() const
{
    if (TI_CustomDBGrid *grid = Grid())
        return grid->Color();
    return platform::clWindow;
}

platform::TColor TColumn::Color() const
{
    return (m_assigned & apColor) ? m_color : DefaultColor();
}

void TColumn::setColor(platform::TColor color)
{
    if ((m_assigned & apColor) && color == m_color)
        return;
    m_color = color;
    m_assigned |= apColor;
    Changed();
}

const platform::Font &TColumn::DefaultFont() const
{
    // Without a grid the column's font is its own default, so callers must expect a reference to
    // m_font itself.
    if (TI_CustomDBGrid *grid = Grid())
        return grid->Font();
    return m_font;
}

platform::Font &TColumn::Font()
{
    if (!(m_assigned & apFont)) {
        const platform::Font &def = DefaultFont();
        // The address test skips the copy when the default is this very font. The guard below
        // keeps the copy from setting apFont, which would cut the column off from later changes of
        // the grid's font.
        if (&def != &m_font && !m_font.sameAs(def)) {
            platform::FlagScope syncing(m_syncing);
            m_font.Assign(def);
        }
    }
    return m_font;
}

void TColumn::setFont(const platform::Font &font)
{
    m_font.Assign(font); // marks apFont through the change handler
}

TAlignment TColumn::Alignment() const
{
    return (m_assigned & apAlignment) ? m_alignment : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment alignment)
{
    // A default column's alignment belongs to its field, which the grid never reads.
    if (!m_stored && hasActiveLinkField())
        return;
    if ((m_assigned & apAlignment) && alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_assigned |= apAlignment;
    Changed();
}

bool TColumn::DefaultReadOnly()
{
    TI_CustomDBGrid *grid = Grid();
    return (grid && grid->ReadOnly()) || (Field() && Field()->readOnly());
}

bool TColumn::ReadOnly()
{
    // An assigned value wins in both directions: false makes the column writable here even if the
    // grid or the field is read-only.
    return (m_assigned & apReadOnly) ? m_readOnly : DefaultReadOnly();
}

void TColumn::SetReadOnly(bool readOnly)
{
    // A bound default column passes the setting to its field and sets no flag; DefaultReadOnly()
    // reads it back from there.
    if (!m_stored && hasActiveLinkField()) {
        Field()->setReadOnly(readOnly);
        return;
    }
    if ((m_assigned & apReadOnly) && readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    m_assigned |= apReadOnly;
    Changed();
}

int TColumn::ImeMode() const
{
    return m_imeMode;
}

void TColumn::SetImeMode(int mode)
{
    // Mode 0 on a column without an assigned mode is not recorded, so it does not count as
    // assigned. Once a mode has been assigned, 0 is stored like any other.
    if ((m_assigned & apImeMode) || mode != 0) {
        m_imeMode = mode;
        m_assigned |= apImeMode;
    }
    Changed();
}

std::string TColumn::ImeName() const
{
    return m_imeName;
}

void TColumn::SetImeName(std::string_view name)
{
    if ((m_assigned & apImeName) || !name.empty()) {
        m_imeName = std::string(name);
        m_assigned |= apImeName;
    }
    Changed();
}

int TColumn::DefaultWidth()
{
    TI_CustomDBGrid *grid = Grid();
    if (!grid)
        return 64;
    platform::DataSetField *field = Field();
    if (!field)
        return grid->DefaultColumnWidth();
    platform::Canvas canvas;
    canvas.font().Assign(Font());
    // Room for displayWidth() digits plus 4 pixels: with a 7 pixel "0" and a display width of 10
    // this gives 74. A negative display width counts as 0.
    int width = canvas.TextWidth("0") * std::max(0, field->displayWidth()) + 4;
    if (grid->Options() & dgTitles) {
        canvas.font().Assign(m_title->Font());
        // The caption is measured as it wraps within 500 pixels. A 90 pixel caption needs 98 with
        // its margin, or 109 with the index mark, and so beats the 74 pixels of the data.
        const QPoint extent = DrawFormattedText(canvas,
                                                m_title->Caption(),
                                                Rect(0, 0, 500, 0),
                                                false,
                                                platform::DT_NOPREFIX | platform::DT_WORDBREAK);
        int title = extent.x() + 8;
        if ((grid->Options() & dgTitleClicked) && m_indexed)
            title += 11;
        if (grid->Images() && m_itemIndex != -1)
            title += grid->Images()->Width() + 2;
        width = std::max(width, title);
    }
    return width;
}

int TColumn::Width()
{
    if (Showing())
        return (m_assigned & apWidth) ? m_width : DefaultWidth();
    TI_CustomDBGrid *grid = Grid();
    // Neither value is a real width, and SetWidth() refuses to store either.
    return (!grid || (grid->Options() & dgColLines)) ? -1 : 0;
}

int TColumn::FitBaseWidth()
{
    return Showing() && m_fitBase > 0 ? m_fitBase : Width();
}

void TColumn::SetWidth(int width)
{
    TI_CustomDBGrid *grid = Grid();
    if (!m_stored && grid) {
        platform::DataSetField *field = Field();
        // A hidden column's -1 or 0 must not wipe out the field's display width.
        if (field && grid->UpdateFields() && width > 0) {
            platform::Canvas canvas;
            canvas.font().Assign(Font());
            const int average = canvas.metrics().averageCharWidth();
            // Turns pixels back into characters, undoing the 4 extra pixels of DefaultWidth() and
            // rounding: for width 74 and an average of 7, (74 + 3 - 3) / 7 gives 10.
            if (average > 0)
                field->setDisplayWidth((width + average / 2 - 3) / average);
        }
        // Here the width comes from the field, so nothing is stored on the column.
        if (grid->LayoutFromDataset() && !(m_assigned & apWidth))
            return;
    }
    // A width equal to the default is not assigned, so the column goes on following its font,
    // field and title. Once assigned, even the default value is stored.
    if (((m_assigned & apWidth) || width != DefaultWidth()) && width != -1 && width != 0) {
        m_width = width;
        m_assigned |= apWidth;
    }
    // Widths stored by auto-fit are left out, as scaling from an already rounded width would let
    // the error grow with each resize of the grid.
    if (width > 0 && !(grid && grid->StoringFittedWidths()))
        m_fitBase = width;
    Changed();
}

bool TColumn::Visible() const
{
    return m_visible;
}

void TColumn::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Reads the width under the new visibility. Hiding passes -1 or 0, which is not stored, so an
    // assigned width is still there when the column is shown again.
    SetWidth(Width());
}

void TColumn::setExpanded(bool expanded)
{
    m_expanded = expanded;
}

bool TColumn::Showing() const
{
    return m_visible;
}

std::vector<std::string> &TColumn::PickList()
{
    // Reading creates an empty list, so use hasPickList() to ask whether there are entries; it
    // treats an empty list as none.
    if (!m_pickList)
        m_pickList.emplace();
    return *m_pickList;
}

void TColumn::setPickList(const std::vector<std::string> *lines)
{
    if (!lines)
        m_pickList.reset();
    else
        m_pickList = *lines;
}

void TColumn::setButtonStyle(TColumnButtonStyle style)
{
    if (style == m_buttonStyle)
        return;
    m_buttonStyle = style;
    Changed();
}

void TColumn::setIndexStyle(TColumnIndexStyle style)
{
    if (style == m_indexStyle)
        return;
    m_indexStyle = style;
    Changed();
}

void TColumn::setIndexed(bool indexed)
{
    if (indexed == m_indexed)
        return;
    m_indexed = indexed;
    Changed();
}

void TColumn::setItemIndex(int index)
{
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    Changed();
}

void TColumn::setDisplayFormat(std::string_view format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = std::string(format);
    Changed();
}

void TColumn::setWordBreak(bool wordBreak)
{
    if (wordBreak == m_wordBreak)
        return;
    m_wordBreak = wordBreak;
    Changed();
}

void TColumn::Assign(const TColumn &source)
{
    // Without this test the reset below would wipe the source before it is copied.
    if (&source == this)
        return;
    // Holds back the collection's updates until the matching EndUpdate() at the end, since many of
    // the setters below report a change.
    if (m_collection)
        m_collection->BeginUpdate();
    RestoreDefaults();
    // Has to come before the attributes: on a default column, binding the field runs
    // RestoreDefaults(), which would drop flags set earlier.
    setFieldName(source.m_fieldName);
    const TColumnValues flags = source.m_assigned;
    if (flags & apColor)
        setColor(source.m_color);
    if (flags & apWidth) {
        // Set directly, because SetWidth() could change the field's display width and would take
        // the fitted width as the new base for auto-fit.
        m_width = source.m_width;
        m_fitBase = source.m_fitBase;
        m_assigned |= apWidth;
    }
    if (flags & apFont)
        setFont(source.m_font);
    if (flags & apImeMode)
        SetImeMode(source.m_imeMode);
    if (flags & apImeName)
        SetImeName(source.m_imeName);
    if (flags & apAlignment)
        SetAlignment(source.m_alignment);
    if (flags & apReadOnly)
        SetReadOnly(source.m_readOnly);
    m_title->Assign(*source.m_title);
    m_dropDownRows = source.m_dropDownRows;
    setButtonStyle(source.m_buttonStyle);
    m_pickList = source.m_pickList;
    m_popupMenu = source.m_popupMenu;
    // Also past its setter, which would run SetWidth(); the single Changed() below reports these
    // plain copies.
    m_visible = source.m_visible;
    m_expanded = source.m_expanded;
    m_itemIndex = source.m_itemIndex;
    m_indexed = source.m_indexed;
    m_indexStyle = source.m_indexStyle;
    m_displayFormat = source.m_displayFormat;
    m_tag = source.m_tag;
    m_resize = source.m_resize;
    m_comment = source.m_comment;
    m_wordBreak = source.m_wordBreak;
    Changed();
    if (m_collection)
        m_collection->EndUpdate();
}

void TColumn::RestoreDefaults()
{
    const bool hadFont = m_assigned & apFont;
    if (m_title)
        m_title->RestoreDefaults();
    // Clearing the flags is enough for colour, width, alignment and read-only, whose getters
    // ignore the members without them. The font is a copy, so Font() has to fetch the default
    // again, and only after the flag is gone.
    m_assigned = 0;
    Font();
    m_pickList.reset();
    m_buttonStyle = cbsAuto;
    Changed(hadFont);
}

} // namespace widgets
