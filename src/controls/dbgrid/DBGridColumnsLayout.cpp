// The layout files of a column collection: the ".COL" column stream and the ".COX" grid
// settings, loaded, applied and saved.
#include "controls/dbgrid/ColumnLayoutFiles.h"
#include "controls/dbgrid/ColumnsWrapper.h"
#include "controls/dbgrid/DBGridColumns.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "core/FileAccess.h"
#include "core/TextUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/SharedFile.h"
#include "platform/files/Stream.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/Logging.h"

#include <optional>
#include <string>
#include <vector>

namespace widgets {

namespace {

// True only when the query succeeds, so a path that cannot be examined counts as missing.
bool exists(const std::string &path)
{
    platform::FileInfo info;
    return platform::statPath(path, info) == platform::FileError::None;
}

// The whole layout file, or nothing when it is refused (ReadSettingsFile logs why).
std::optional<std::string> readLayoutFile(const std::string &path)
{
    std::string bytes;
    if (platform::ReadSettingsFile(path, bytes) != platform::BoundedRead::Read)
        return std::nullopt;
    return bytes;
}

std::string readRest(platform::Stream &stream)
{
    std::string bytes;
    char buffer[8192];
    for (;;) {
        // A short read does not end the loop; only zero or a negative result does. A read error
        // therefore looks like the end, and the bytes gathered so far are returned.
        const std::int64_t n = stream.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// "1" switches a setting on; anything else (another number, no number) off.
bool lineIsOne(const std::string &line)
{
    return platform::StrToIntDef(line, 0) == 1;
}

// Switches the grid's redrawing off for a scope.
class RedrawOff final
{
public:
    // The earlier state is kept, so that a scope inside another one does not switch redrawing on
    // too soon.
    explicit RedrawOff(QWidget &widget)
        : m_widget(widget)
        , m_was(widget.updatesEnabled())
    {
        m_widget.setUpdatesEnabled(false);
    }
    // Runs on an exception too, so the grid cannot be left with redrawing switched off by this
    // scope.
    ~RedrawOff()
    {
        m_widget.setUpdatesEnabled(m_was);
        m_widget.update();
    }
    RedrawOff(const RedrawOff &) = delete;
    RedrawOff &operator=(const RedrawOff &) = delete;

private:
    QWidget &m_widget;
    bool m_was;
};

// Lines count by position: column lines, row lines, the field to select, auto-size. The options
// are read afresh before each change, so that whatever the grid altered in setOptions or
// setSelectedField is not overwritten with an older copy.
void applySettings(TI_CustomDBGrid &grid, const std::string &text)
{
    std::vector<std::string> lines = core::TextToLines(text);
    // Missing lines become empty ones, which count as off. An empty file thus switches all three
    // options off and leaves the selection alone.
    lines.resize(std::max<std::size_t>(lines.size(), 4));
    TDBGridOptions options = grid.Options();
    // A grid that draws slide text gets no column lines, whatever the file says.
    if (lineIsOne(lines[0]) && !grid.OnDrawSlideText)
        options |= dgColLines;
    else
        options &= ~dgColLines;
    grid.setOptions(options);
    options = grid.Options();
    if (lineIsOne(lines[1]))
        options |= dgRowLines;
    else
        options &= ~dgRowLines;
    grid.setOptions(options);
    if (!lines[2].empty()) {
        TDBGridColumns &columns = grid.Columns();
        for (int i = 0; i < columns.Count(); ++i) {
            platform::DataSetField *field = columns.Items(i)->Field();
            if (field && field->fieldName() == lines[2]) {
                grid.setSelectedField(field);
                break;
            }
        }
    }
    options = grid.Options();
    if (lineIsOne(lines[3]))
        options |= dgAutoSize;
    else
        options &= ~dgAutoSize;
    grid.setOptions(options);
}

} // namespace

void TDBGridColumns::LoadUserLayout(bool force)
{
    TI_CustomDBGrid *grid = m_grid;
    if (!grid || (LayoutLoaded && !force))
        return;
    {
        RedrawOff redraw(*grid);
        // Set before anything is read, so a load that fails is not repeated by the next unforced
        // call, and a nested unforced call returns at once.
        LayoutLoaded = true;
        const std::string name = ColumnsFileName(*grid, true);
        const std::string settings = ColumnsSettingsFileName(name);
        const std::optional<std::string> text
            = exists(settings) ? readLayoutFile(settings) : std::nullopt;
        if (text) {
            try {
                applySettings(*grid, *text);
            } catch (...) {
                // Unreadable settings are ignored; what was applied before stays.
                qCWarning(lcWidgets)
                    << "Reading the column settings" << platform::Cp1252::toQString(settings)
                    << "failed:" << platform::currentExceptionText();
            }
        }
        if (exists(name)) {
            // A layout that cannot be opened or read (another program holds it, no permission,
            // a pipe or a device under its name, too large) is not known to be damaged: the
            // default columns serve this time and the file is kept. Only one whose content
            // fails to load is dropped.
            std::optional<platform::MemoryStream> bytes;
            if (std::optional<std::string> read = readLayoutFile(name)) {
                bytes.emplace();
                bytes->setBytes(std::move(*read));
            }
            if (bytes && !LoadFromStream(*bytes))
                platform::removeFile(name);
        }
    }
    // Reached also when neither file exists or a load failed. The scope above has ended by now, so
    // redrawing is back in its earlier state.
    grid->SyncRowCount();
    grid->SyncScrollBar();
    grid->InvalidateGrid();
}

// Reads the stream into a second, silent collection and carries its values over to the columns
// already here. Three brackets hold the grid still meanwhile: auto-fit, layout and update.
// Exceptions inside are caught and turned into false, so the closing calls below are reached on
// failure as well.
bool TDBGridColumns::LoadFromStream(platform::Stream &stream)
{
    TI_CustomDBGrid *grid = m_grid;
    if (!grid)
        return false;
    // Auto-size is off while the stored widths go in, and returns at the end only if it was on
    // before.
    const bool autoSize = grid->Options() & dgAutoSize;
    if (autoSize)
        grid->setOptions(grid->Options() & ~dgAutoSize);
    grid->BeginAutoFit();
    grid->BeginLayout();
    BeginUpdate();
    bool result = false;
    {
        // The buffer for swapping two columns; it belongs to no collection.
        TColumn temp(nullptr);
        std::unique_ptr<TDBGridColumns> stored = grid->CreateColumns();
        // The stored columns never tell the grid anything; they go before the update ends.
        stored->BeginUpdate();
        try {
            // Field names match exactly as stored, also where the data set would bind another case.
            std::vector<std::string> names;
            std::size_t dropped = 0;
            const platform::Component component
                = platform::ComponentStream::read(readRest(stream), kMaxLayoutColumns, dropped);
            if (dropped > 0)
                qCWarning(lcWidgets) << "A column layout for grid" << grid->objectName() << "holds"
                                     << kMaxLayoutColumns + dropped << "columns; only the first"
                                     << kMaxLayoutColumns << "are read";
            // The loop below needs one name per stored column, in the same order, since it uses
            // the same index for both.
            TColumnsWrapper_::Read(component, *stored, &names);
            // Each stored column i is looked up by name, takes its values at the place j where it
            // was found, and is then swapped to place i. With A B C here and C, A in the stream, i
            // = 0 finds C at 2 and gives C B A; i = 1 finds A at 2 and gives C A B.
            for (int i = 0; i < stored->Count(); ++i) {
                TColumn &from = *stored->Items(i);
                const int count = Count();
                int j = 0;
                const std::string &name = names[static_cast<std::size_t>(i)];
                while (j < count && Items(j)->FieldName() != name)
                    ++j;
                // A stored column without a counterpart here is skipped; no column is created for
                // it.
                if (j == count)
                    continue;
                TColumn &column = *Items(j);
                column.SetWidth(from.Width());
                column.setVisible(from.Visible());
                column.SetAlignment(from.Alignment());
                column.Title().setAlignment(from.Title().Alignment());
                // The swap goes through Assign, so the column objects keep their places in m_items
                // and only their contents change. The test against Count() matters when the stream
                // holds more columns than the grid.
                if (j != i && i < Count()) {
                    temp.Assign(*Items(j));
                    Items(j)->Assign(*Items(i));
                    Items(i)->Assign(temp);
                }
            }
            // Has to come after the loop, whose stored visibility could otherwise show a slide
            // field again. These names are compared with sameText, not exactly as above.
            if (grid->OnDrawSlideText) {
                for (int i = 0; i < Count(); ++i)
                    for (const std::string &slide : grid->SlideFields())
                        if (platform::Cp1252::sameText(Items(i)->FieldName(), slide))
                            Items(i)->setVisible(false);
            }
            grid->ApplyFirstColumnWidth();
            result = true;
        } catch (...) {
            qCWarning(lcWidgets) << "Reading a column layout for grid" << grid->objectName()
                                 << "failed:" << platform::currentExceptionText();
            result = false;
        }
    }
    // The brackets close in the reverse order of their opening; stored is already destroyed here.
    EndUpdate();
    grid->EndLayout();
    grid->EndAutoFit();
    if (autoSize)
        grid->setOptions(grid->Options() | dgAutoSize);
    grid->ApplyScrollBarStyles();
    return result;
}

void TDBGridColumns::SaveToStream(platform::Stream &stream)
{
    stream.writeBuffer(platform::ComponentStream::write(TColumnsWrapper_::Write(*this)));
}

void TDBGridColumns::SaveToFile(std::string_view fileName)
{
    // The whole stream is built in memory first, so an exception while the columns are written
    // leaves the file untouched.
    platform::MemoryStream bytes;
    SaveToStream(bytes);
    if (!platform::writeFileAtomic(fileName, bytes.bytes()))
        throw core::EFCreateError("Datei " + std::string(fileName) + " kann nicht erstellt werden");
}

} // namespace widgets
