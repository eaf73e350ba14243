// The read-only list look of the data-aware grid and its font scaling.
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "platform/Canvas.h"
#include "platform/Cp1252.h"
#include "platform/FormatSettings.h"
#include "ui/Logging.h"

#include <QGuiApplication>
#include <QScreen>

#include <charconv>
#include <cmath>

namespace widgets {

namespace {

std::function<int()> &ppiProvider()
{
    static std::function<int()> provider;
    return provider;
}

// The read-only list's fonts: 12 pixels high, plain, in the window text colour.
platform::Font listFont(const char *name)
{
    platform::Font font;
    font.setCharset(0);
    font.setColor(platform::clWindowText);
    font.setHeight(-12);
    font.setName(name);
    font.setStyle(0);
    return font;
}

// The factor of an AdjustGrid text; "1.5" and "1,5" both read as one and a half.
std::optional<double> readFactor(std::string text)
{
    for (char &c : text)
        if (c == ',')
            c = '.';
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()
        || !std::isfinite(value)) // "nan" and "inf" are no factor
        return std::nullopt;
    return value;
}

} // namespace

void TI_CustomDBGrid::setScreenPixelsPerInchProvider(std::function<int()> provider)
{
    ppiProvider() = std::move(provider);
}

int TI_CustomDBGrid::ScreenPixelsPerInch()
{
    if (ppiProvider())
        return ppiProvider()();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return 96;
}

int TI_CustomDBGrid::DpiSize(int size) const
{
    const int ppi = ScreenPixelsPerInch();
    if (ppi <= 0)
        return size;
    return std::max(size, static_cast<int>(std::floor(size / (ppi / 96.0))));
}

int TI_CustomDBGrid::ScaledSize(int size, double factor) const
{
    return std::max(size, static_cast<int>(std::floor(factor * DpiSize(size))));
}

int TI_CustomDBGrid::RowHeightFor(const platform::Font &font, int size)
{
    platform::Canvas canvas;
    canvas.font().Assign(font);
    canvas.font().setSize(size);
    return static_cast<int>(std::ceil(1.6 * canvas.TextHeight("Wg")));
}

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

void TI_CustomDBGrid::SetFirstColumn(int width, const std::string &mainField)
{
    m_firstColumnWidth = width;
    if (m_columns->Count() > 0 && width > 0) {
        m_columns->Items(0)->setResize(false);
        m_mainFieldName = mainField;
    }
}

void TI_CustomDBGrid::ApplyFirstColumnWidth()
{
    if (m_firstColumnWidth <= 0 || m_columns->Count() < 1)
        return;
    TColumn *first = m_columns->Items(0);
    if (first->Width() != DefaultRowHeight())
        first->SetWidth(std::min(m_firstColumnWidth, DefaultRowHeight()));
}

bool TI_CustomDBGrid::IsSlideColumn(TColumn &column, bool alsoMain)
{
    const std::string name = platform::Cp1252::upper(column.FieldName());
    for (const std::string &slide : m_slideFields)
        if (platform::Cp1252::upper(slide) == name)
            return true;
    return alsoMain && platform::Cp1252::sameText(column.FieldName(), m_mainFieldName);
}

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
    m_adjustGrid = text;
    try {
        const std::size_t blank = text.find(' ');
        const auto size = platform::TryStrToInt(text.substr(0, blank));
        if (!size || blank == std::string::npos)
            return;
        std::string rest = text.substr(blank + 1);
        rest = rest.substr(0, rest.find(' '));
        const auto factor = readFactor(rest);
        if (!factor)
            return;
        const int n = static_cast<int>(*size);
        const int scaled = ScaledSize(n, *factor);
        m_titleFont.setSize(scaled);
        BeginLayout();
        for (int i = 0; i < m_columns->Count(); ++i) {
            TColumn *column = m_columns->Items(i);
            if (i == 0) {
                m_options |= dgUserRowHeight;
                setDefaultRowHeight(RowHeightFor(column->Font(), n));
            }
            column->Title().Font().setSize(scaled);
            column->Font().setSize(scaled);
        }
        EndLayout();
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
    if (!m_adjustGrid.empty())
        setAdjustGrid(m_adjustGrid);
}

void TI_CustomDBGrid::setDefaultRowHeight(int height)
{
    if (m_slideFontIncrease != 0 && m_columns && m_columns->Count() > 0) {
        m_slideRowHeight = height;
        platform::Canvas canvas;
        canvas.font().Assign(m_columns->Items(0)->Font());
        canvas.font().setSize(canvas.font().Size() + m_slideFontIncrease);
        height += canvas.TextHeight("Wg") + 2 * m_slideMargin;
    }
    const int title = RowCount() > 0 ? RowHeights(0) : height;
    TI_CustomGrid::setDefaultRowHeight(height);
    // The base resets every row; the titles keep their measured height.
    if (m_titleOffset > 0 && RowCount() > 0)
        core().setRowHeight(0, title);
    if (m_constructed && !m_inRunLayout)
        MeasureTitleHeights();
}

} // namespace widgets
