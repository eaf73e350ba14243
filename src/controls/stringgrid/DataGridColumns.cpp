/*
 * Holds the columns of a data grid with their titles, and saves and loads their widths. A property
 * set by hand is marked by a bit in the column's m_assigned; without the bit the getter answers
 * with a default, for fonts and colour that of the grid. The collection and the grid follow each
 * other's column count, and the grid's m_syncLevel keeps one side's change from coming back as a
 * second one. While a column belongs to a grid, its width is read from the grid.
 */
#include "controls/stringgrid/DataGridColumns.h"

#include "controls/stringgrid/TDataGrid.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/Logging.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace widgets {

namespace DataGrid {

namespace {

// The default for a column without a grid. Being static, it can be handed out by reference.
const platform::Font &plainFont()
{
    static const platform::Font font;
    return font;
}

std::string trimmed(const std::string &text)
{
    // For " ab " the first hit is 1 and the last is 2, so 2 - 1 + 1 = 2 characters remain. A text
    // of blanks alone has no hit and gives an empty string.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

// ---- the title

TColumnTitle::TColumnTitle(TColumn &column)
    : m_column(column)
{
    // The default is copied before the handler is attached, so this first assignment does not mark
    // the font as set by hand.
    m_font.Assign(DefaultFont());
    m_font.OnChange = [this] {
        if (!m_syncing)
            m_column.m_assigned |= apTitleFont;
    };
}

// In a grid the title takes the grid's font, even where its column has a font of its own. The
// column's font is the default only without a grid.
const platform::Font &TColumnTitle::DefaultFont()
{
    if (TDataGrid *grid = m_column.Grid())
        return grid->Font();
    return m_column.GetFont();
}

// Copies just what was set by hand in the source. Properties the source leaves at their default
// keep their present value here instead of being reset.
void TColumnTitle::Assign(const TColumnTitle &source)
{
    const unsigned assigned = source.m_column.m_assigned;
    if (assigned & apTitleCaption)
        SetCaption(source.m_caption);
    if (assigned & apTitleAlignment)
        setAlignment(source.m_alignment);
    if (assigned & apTitleFont)
        setFont(source.m_font);
}

void TColumnTitle::SetCaption(const std::string &caption)
{
    m_caption = caption;
    m_column.m_assigned |= apTitleCaption;
    m_column.changed();
}

void TColumnTitle::RestoreDefaults()
{
    m_column.m_assigned &= ~(apTitleCaption | apTitleAlignment | apTitleFont);
    m_caption.clear();
    m_alignment = taLeftJustify;
    // With the bit cleared, this call brings the default font in at once instead of at the next
    // access.
    GetFont();
    m_column.changed();
}

std::string TColumnTitle::GetCaption() const
{
    return (m_column.m_assigned & apTitleCaption) ? m_caption : std::string();
}

TAlignment TColumnTitle::Alignment() const
{
    return (m_column.m_assigned & apTitleAlignment) ? m_alignment : taLeftJustify;
}

void TColumnTitle::setAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    m_column.m_assigned |= apTitleAlignment;
    m_column.changed();
}

// Refreshes an unassigned font from its default on access, so a changed grid font shows up without
// a notification. The caller may edit the returned font; the change handler then marks it as
// assigned.
platform::Font &TColumnTitle::GetFont()
{
    if (!(m_column.m_assigned & apTitleFont)) {
        const platform::Font &def = DefaultFont();
        if (&def != &m_font && !m_font.sameAs(def)) {
            // While the flag is set, the handler takes the assignment for a refresh and not for a
            // choice of the user. The old value is put back so that a nested refresh does not end
            // the outer one.
            const bool old = std::exchange(m_syncing, true);
            m_font.Assign(def);
            m_syncing = old;
        }
    }
    return m_font;
}

void TColumnTitle::setFont(const platform::Font &font)
{
    m_font.Assign(font); // marks the font assigned through the change handler
}

// ---- the column

TColumn::TColumn(TDataGridColumns *collection)
    : m_collection(collection)
{
    // As with the title, the font is copied before the handler exists, so a new column starts with
    // an unassigned font.
    m_font.Assign(DefaultFont());
    m_font.OnChange = [this] {
        if (!m_fontSyncing) {
            m_assigned |= apFont;
            changed();
        }
    };
}

TColumn::~TColumn() = default;

TDataGrid *TColumn::Grid() const
{
    return m_collection ? m_collection->Grid() : nullptr;
}

// Gives -1 for a column without a collection or not in its list; Width and SetWidth rely on that.
int TColumn::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TColumn::changed()
{
    if (m_collection)
        m_collection->Changed();
}

const platform::Font &TColumn::DefaultFont()
{
    if (TDataGrid *grid = Grid())
        return grid->Font();
    return plainFont();
}

void TColumn::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    m_assigned |= apAlignment;
    changed();
}

TAlignment TColumn::Alignment() const
{
    return (m_assigned & apAlignment) ? m_alignment : taLeftJustify;
}

void TColumn::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_assigned |= apReadOnly;
    changed();
}

// Without a value of its own the column follows the grid and is read-only when goEditing is
// missing. A column without a grid is then writable.
bool TColumn::ReadOnly() const
{
    if (m_assigned & apReadOnly)
        return m_readOnly;
    const TDataGrid *grid = Grid();
    return grid && !grid->Options().contains(TGridOption::goEditing);
}

void TColumn::SetDisplayMask(const std::string &mask)
{
    m_displayMask = mask;
    changed();
}

std::unique_ptr<TColumnTitle> TColumn::CreateTitle()
{
    return std::make_unique<TColumnTitle>(*this);
}

TColumnTitle &TColumn::Title()
{
    if (!m_title)
        m_title = CreateTitle();
    return *m_title;
}

// Clears the marks and leaves the stored values, which the getters ignore from then on. Width,
// format, mask and field name are not touched. A title not yet created is at its defaults anyway
// and is not created for this.
void TColumn::RestoreDefaults()
{
    m_assigned &= ~(apColor | apFont | apAlignment | apReadOnly);
    GetFont();
    if (m_title)
        m_title->RestoreDefaults();
    changed();
}

void TColumn::setFormat(TColumnFormat format)
{
    m_format = format;
    // A new format discards the mask, so a caller who wants both must set the mask after the
    // format.
    m_displayMask.clear();
    changed();
}

platform::TColor TColumn::Color() const
{
    if (m_assigned & apColor)
        return m_color;
    const TDataGrid *grid = Grid();
    return grid ? grid->Color() : platform::clWindow;
}

void TColumn::setColor(platform::TColor color)
{
    m_color = color;
    m_assigned |= apColor;
    changed();
}

// Works like the title's GetFont: an unassigned font is brought up to date with its default under
// m_fontSyncing, so that the handler does not mark it.
platform::Font &TColumn::GetFont()
{
    if (!(m_assigned & apFont)) {
        const platform::Font &def = DefaultFont();
        if (&def != &m_font && !m_font.sameAs(def)) {
            const bool old = std::exchange(m_fontSyncing, true);
            m_font.Assign(def);
            m_fontSyncing = old;
        }
    }
    return m_font;
}

void TColumn::setFont(const platform::Font &font)
{
    m_font.Assign(font); // marks the font assigned through the change handler
}

std::vector<std::string> &TColumn::PickList()
{
    if (!m_pickList)
        m_pickList = std::make_unique<std::vector<std::string>>();
    return *m_pickList;
}

// The grid's width counts while there is a grid, and m_width only without one. A column the grid
// does not have yet answers 10, the least visible width.
int TColumn::Width() const
{
    const TDataGrid *grid = Grid();
    if (!grid)
        return m_width;
    const int index = Index();
    return index >= 0 && index < grid->ColCount() ? grid->ColWidths(index) : 10;
}

void TColumn::SetWidth(int width)
{
    // Widths from 0 to 9 become 10, while negative ones pass unchanged, because -1 stands for a
    // hidden column.
    if (width >= 0 && width < 10)
        width = 10;
    // Kept even when the grid has no such column yet; Add hands the stored width to the grid for a
    // new column.
    m_width = width;
    TDataGrid *grid = Grid();
    const int index = Index();
    if (grid && index >= 0 && index < grid->ColCount())
        grid->SetColumnWidth(index, width);
}

// A blank name is replaced by a generated one; any other is stored untrimmed. The upper-case copy
// has to be renewed with each change of the name.
void TColumn::SetFieldName(const std::string &name)
{
    if (trimmed(name).empty())
        m_fieldName = "TColumn-" + platform::IntToStr(m_runningNumber);
    else
        m_fieldName = name;
    m_upperFieldName = platform::Cp1252::upper(m_fieldName);
}

std::string TColumn::DisplayName() const
{
    const std::string name = trimmed(m_fieldName);
    return name.empty() ? std::string("TColumn") : name;
}

void TColumn::SetCheckField(bool on)
{
    m_checkField = on;
    changed();
}

void TColumn::SetNumericDigits(int digits)
{
    m_numericDigits = digits;
    changed();
}

void TColumn::SetNumericKind(TEditDataType_ kind)
{
    m_numericKind = kind;
    changed();
}

void TColumn::SetNumericPrecision(int precision)
{
    m_numericPrecision = precision;
    changed();
}

void TColumn::SetButtonExists(bool on)
{
    m_buttonExists = on;
    changed();
}

void TColumn::SetIntern(bool on)
{
    m_intern = on;
    changed();
}

} // namespace DataGrid

// ---- the collection

TDataGridColumns::TDataGridColumns(TDataGrid *grid)
    : m_grid(grid)
{}

TDataGridColumns::~TDataGridColumns() = default;

std::unique_ptr<DataGrid::TColumn> TDataGridColumns::CreateColumn()
{
    return std::make_unique<DataGrid::TColumn>(this);
}

// Appends a column and lets the grid grow with it. The third column gets the running number 2 and
// the name "TColumn-3". The reference stays valid until the column is deleted, since the list
// holds pointers.
DataGrid::TColumn &TDataGridColumns::Add()
{
    m_items.push_back(CreateColumn());
    DataGrid::TColumn &column = *m_items.back();
    const int count = Count();
    column.m_runningNumber = count - 1;
    column.m_internalCol = count - 1;
    column.m_fieldName = "TColumn-" + platform::IntToStr(count);
    column.m_upperFieldName = platform::Cp1252::upper(column.m_fieldName);
    if (m_grid) {
        // A level above 0 means that the column count is already being matched, so the grid's
        // count is left alone.
        if (m_grid->m_syncLevel == 0) {
            // The grid follows the columns; its own notification must not add them back.
            ++m_grid->m_syncLevel;
            try {
                m_grid->setColCount(count);
            } catch (...) {
                // The level must come down on failure too; otherwise later additions and deletions
                // would no longer reach the grid.
                --m_grid->m_syncLevel;
                throw;
            }
            --m_grid->m_syncLevel;
        }
        // During a running match the grid may not have this column yet, and then its width cannot
        // be set.
        if (count - 1 < m_grid->ColCount())
            m_grid->SetColumnWidth(count - 1, column.m_width);
    }
    return column;
}

DataGrid::TColumn &TDataGridColumns::GetColumn(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    return *m_items[static_cast<std::size_t>(index)];
}

int TDataGridColumns::IndexOf(const DataGrid::TColumn *column) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == column)
            return static_cast<int>(i);
    return -1;
}

// Frees the column, so references to it end here. The grid loses one column as well, unless it is
// being destroyed or a count match is already running.
void TDataGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    m_items.erase(m_items.begin() + index);
    if (m_grid && m_grid->m_syncLevel == 0 && !m_grid->m_destroying) {
        ++m_grid->m_syncLevel;
        try {
            m_grid->setColCount(m_grid->ColCount() - 1);
        } catch (...) {
            --m_grid->m_syncLevel;
            throw;
        }
        --m_grid->m_syncLevel;
    }
}

// Positions outside the list are ignored here, where GetColumn and Delete throw.
void TDataGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto item = std::move(m_items[static_cast<std::size_t>(from)]);
    m_items.erase(m_items.begin() + from);
    // The target is the final index, as the column has already been taken out: moving 0 to 2 in A,
    // B, C leaves B, C and then gives B, C, A.
    m_items.insert(m_items.begin() + to, std::move(item));
}

void TDataGridColumns::Clear()
{
    // Deletes from the end, so no remaining column changes its index on the way.
    while (Count() > 0)
        Delete(Count() - 1);
}

void TDataGridColumns::Changed()
{
    if (m_grid)
        m_grid->InvalidateCol(m_grid->CurrentCol());
}

// Writes lines such as "Name=80", each closed by a carriage return and line feed. A failure is
// logged and not passed on to the caller.
void TDataGridColumns::SaveWidthsToStream(platform::Stream &stream)
{
    try {
        // One line per field name: a later column of the same name (in any case) replaces
        // the value of the earlier line.
        std::vector<std::pair<std::string, int>> lines;
        for (int i = 0; i < Count(); ++i) {
            DataGrid::TColumn &column = GetColumn(i);
            const std::string key = platform::Cp1252::upper(column.FieldName());
            auto it = std::find_if(lines.begin(), lines.end(), [&key](const auto &line) {
                return platform::Cp1252::upper(line.first) == key;
            });
            if (it != lines.end())
                it->second = column.Width();
            else
                lines.emplace_back(column.FieldName(), column.Width());
        }
        std::string text;
        for (const auto &[name, width] : lines)
            text += name + "=" + platform::IntToStr(width) + "\r\n";
        // The text is complete before the first byte is written, so a failure while collecting the
        // widths leaves the stream unchanged.
        stream.writeBuffer(text);
    } catch (...) {
        qCWarning(lcWidgets) << "Writing the column widths of grid"
                             << (m_grid ? m_grid->objectName() : QString())
                             << "failed:" << platform::currentExceptionText();
    }
}

namespace {

// The width of a line's value: 20 when it is no number.
int widthValue(const std::string &text)
{
    const auto value = platform::TryStrToInt(text);
    // The number is checked against the range of int before it is narrowed, so "99999999999" gives
    // 20 just as "abc" does.
    if (!value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max())
        return 20;
    return static_cast<int>(*value);
}

} // namespace

// Reads the whole stream from its start, splits it into names and widths, and applies them to the
// columns found by name. With keepHidden a column hidden now stays hidden. Errors are logged;
// widths set before the error remain.
void TDataGridColumns::LoadWidthsFromStream(platform::Stream &stream, bool keepHidden)
{
    if (!m_grid)
        return;
    m_grid->BeginUpdate();
    try {
        stream.setPosition(0);
        std::string bytes;
        char buffer[4096];
        for (;;) {
            const std::int64_t n = stream.read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        stream.setPosition(0);
        // Name and value of every line, as a string list holds them; a name's value is the
        // one of its first line.
        std::vector<std::string> names;
        std::unordered_map<std::string, std::string> firstValue;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = bytes.size();
            const std::string line = bytes.substr(start, end - start);
            // The first equals sign separates name and value; a line without one is skipped.
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) {
                names.push_back(line.substr(0, eq));
                // emplace leaves an existing entry alone, which keeps the first value. After
                // "A=50" and "a=70" both lines set the width 50.
                firstValue.emplace(platform::Cp1252::upper(names.back()), line.substr(eq + 1));
            }
            start = end + 1;
            // A carriage return followed by a line feed is one line end, so both are stepped over
            // together.
            if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size()
                && bytes[start] == '\n')
                ++start;
        }
        for (const std::string &name : names) {
            const int index = m_grid->IndexOfField(name);
            if (index <= 0)
                continue;
            DataGrid::TColumn &column = GetColumn(index);
            if (keepHidden && column.Width() == -1)
                continue;
            int width = widthValue(firstValue[platform::Cp1252::upper(name)]);
            // -1 is let through to hide the column; other values below 10 are raised, so 5 and -7
            // both become 10.
            if (width < 10 && width != -1)
                width = 10;
            column.SetWidth(width);
        }
    } catch (...) {
        qCWarning(lcWidgets) << "Reading the column widths of grid" << m_grid->objectName()
                             << "failed:" << platform::currentExceptionText();
    }
    // Reached after a failure too, since the handler above does not rethrow, and so BeginUpdate
    // gets its counterpart.
    m_grid->EndUpdate(false);
}

} // namespace widgets
