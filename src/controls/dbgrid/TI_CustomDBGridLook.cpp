// The read-only list look of the data-aware grid and its font scaling.
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "controls/grid/GridFontScaling.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/Logging.h"

namespace widgets {

namespace {

// The read-only list's fonts: 12 pixels high, plain, in the window text colour.
platform::Font listFont(const char *name)
{
    // The negative height follows the Windows font convention: it gives the character height,
    // without the internal leading that a positive value would include.
    platform::Font font;
    font.setCharset(0);
    font.setColor(platform::clWindowText);
    font.setHeight(-12);
    font.setName(name);
    font.setStyle(0);
    return font;
}

} // namespace

// Sets the list look in dependency order: the slide margin, the font increase and the first column
// width must be in place before setAdjustGrid, because the row height and the first column's width
// are computed from them there.
void TI_CustomDBGrid::ApplyReadOnlyGridStyle(TI_CustomDBGrid &grid,
                                             bool showTitles,
                                             const std::string &adjustGrid,
                                             TDrawSlideTextEvent onDrawSlideText,
                                             int firstColWidth,
                                             const std::string &mainField,
                                             const std::vector<std::string> *slideFields)
{
    grid.DataDraggingEnabled = false;
    grid.UseCustomizeDialog = true;
    grid.FirstCharUpperAdress = false;
    grid.AutoSearch = false;
    grid.setFont(listFont("Verdana"));
    // Replaces the whole option set, so it must come before ShowRecordNumbers, which adds
    // dgIndicator to whatever is set here.
    grid.setOptions((showTitles ? dgTitles : 0u) | dgColumnResize | dgRowSelect
                    | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit | dgFlatButtons
                    | dgCompleteLines | dgAutoSize);
    grid.SetHeaderGlyph(false);
    grid.setReadOnly(true);
    grid.setTitleFont(listFont(platform::DefaultFontName));
    grid.OnDrawSlideText = std::move(onDrawSlideText);
    grid.ShowRecordNumbers(true);
    grid.m_slideMargin = 5;
    grid.m_listLook = true;
    grid.m_slideFontIncrease = 1;
    grid.m_firstColumnWidth = firstColWidth;
    grid.setAdjustGrid(adjustGrid);
    if (firstColWidth != 0)
        grid.SetFirstColumn(firstColWidth, mainField);
    // A null pointer keeps the slide fields the grid already has, while an empty list clears them.
    if (slideFields)
        grid.m_slideFields = *slideFields;
}

void TI_CustomDBGrid::ShowRecordNumbers(bool on)
{
    m_recordNumbers = on;
    setOptions(on ? (m_options | dgIndicator) : (m_options & ~dgIndicator));
    InvalidateGrid();
}

void TI_CustomDBGrid::SetHeaderGlyph(bool on)
{
    m_headerGlyph = on;
    InvalidateGrid();
}

// The width is stored in any case, but the first column is fixed and the main field remembered
// only when a column exists and the width is positive. Call it after the columns are created.
void TI_CustomDBGrid::SetFirstColumn(int width, const std::string &mainField)
{
    m_firstColumnWidth = width;
    if (m_columns->Count() > 0 && width > 0) {
        m_columns->Items(0)->setResize(false);
        m_mainFieldName = mainField;
    }
}

// Caps the first column at the row height, so it is at most square: a stored width of 40 with rows
// of 24 gives 24, a stored width of 20 stays 20. Zero or a negative stored width leaves the column
// alone.
void TI_CustomDBGrid::ApplyFirstColumnWidth()
{
    if (m_firstColumnWidth <= 0 || m_columns->Count() < 1)
        return;
    TColumn *first = m_columns->Items(0);
    if (first->Width() != DefaultRowHeight())
        first->SetWidth(std::min(m_firstColumnWidth, DefaultRowHeight()));
}

// Field names are compared without regard to case, by the Cp1252 rules. With alsoMain the main
// field from SetFirstColumn counts as well, even if it is not in the slide list.
bool TI_CustomDBGrid::IsSlideColumn(TColumn &column, bool alsoMain)
{
    const std::string name = platform::Cp1252::upper(column.FieldName());
    for (const std::string &slide : m_slideFields)
        if (platform::Cp1252::upper(slide) == name)
            return true;
    return alsoMain && platform::Cp1252::sameText(column.FieldName(), m_mainFieldName);
}

// Shares the width among the visible columns after taking off the indicator, the marker and the
// column lines. With 500 pixels, both strips, four columns and lines of 1 pixel, 500 - 12 - 14 - 4
// = 470 gives 117 each; the remaining 2 pixels stay unused.
void TI_CustomDBGrid::SetEqualColumnWidths()
{
    std::vector<TColumn *> shown;
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->Items(i)->Visible())
            shown.push_back(m_columns->Items(i));
    const int n = static_cast<int>(shown.size());
    if (n == 0)
        return;
    int w = width();
    if (m_options & dgIndicator)
        w -= 12;
    if (m_options & dgMarker)
        w -= 14;
    if (m_options & dgColLines)
        w -= n * GridLineWidth();
    w /= n;
    m_columns->BeginUpdate();
    for (TColumn *column : shown)
        column->SetWidth(w);
    m_columns->EndUpdate();
}

void TI_CustomDBGrid::setAdjustGrid(const std::string &text)
{
    // Stored before parsing, so the getter's text survives a failed parse and setGlobalFontName
    // can apply it again.
    m_adjustGrid = text;
    try {
        const auto value = ParseAdjustGrid(text);
        if (!value)
            return;
        const int n = value->size;
        const int scaled = GridScaledSize(n, value->factor);
        m_titleFont.setSize(scaled);
        BeginLayout();
        for (int i = 0; i < m_columns->Count(); ++i) {
            TColumn *column = m_columns->Items(i);
            if (i == 0) {
                // Only the first column decides the row height. It is measured with the unscaled
                // size n, and before this column's own font gets the scaled size below.
                m_options |= dgUserRowHeight;
                setDefaultRowHeight(GridRowHeightFor(column->Font(), n));
            }
            column->Title().Font().setSize(scaled);
            column->Font().setSize(scaled);
        }
        EndLayout();
        // Must follow the row height change, since the first column is capped at that height.
        ApplyFirstColumnWidth();
    } catch (...) {
        // A text that cannot be applied is kept without effect.
        qCWarning(lcWidgets) << "Applying the size text" << platform::Cp1252::toQString(text)
                             << "to grid" << objectName()
                             << "failed:" << platform::currentExceptionText();
    }
}

void TI_CustomDBGrid::setGlobalFontName(const std::string &name)
{
    if (name == m_globalFontName)
        return;
    m_globalFontName = name;
    m_titleFont.setName(name);
    BeginLayout();
    for (int i = 0; i < m_columns->Count(); ++i) {
        m_columns->Items(i)->Title().Font().setName(name);
        m_columns->Items(i)->Font().setName(name);
    }
    EndLayout();
    // The row height is measured from the first column's font, so a new font name needs the size
    // text applied again.
    if (!m_adjustGrid.empty())
        setAdjustGrid(m_adjustGrid);
}

// Expects the height of the plain line alone and adds the slide line itself; passing the already
// enlarged height would add that line a second time.
void TI_CustomDBGrid::setDefaultRowHeight(int height)
{
    if (m_slideFontIncrease != 0 && m_columns && m_columns->Count() > 0) {
        // Keeps the plain height before it grows. For a height of 20, slide text 15 high and a
        // margin of 5, this stays 20 while the row becomes 20 + 15 + 2 * 5 = 45.
        m_slideRowHeight = height;
        platform::Canvas canvas;
        canvas.font().Assign(m_columns->Items(0)->Font());
        canvas.font().setSize(canvas.font().Size() + m_slideFontIncrease);
        height += canvas.TextHeight("Wg") + 2 * m_slideMargin;
    }
    // Read before the base call, which overwrites it.
    const int title = RowCount() > 0 ? RowHeights(0) : height;
    TI_CustomGrid::setDefaultRowHeight(height);
    // The base resets every row; the titles keep their measured height.
    if (m_titleOffset > 0 && RowCount() > 0)
        core().setRowHeight(0, title);
    if (m_constructed && !m_inRunLayout)
        MeasureTitleHeights();
}

} // namespace widgets
