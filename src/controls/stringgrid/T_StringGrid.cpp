/*
 * Stores a grid's texts and objects in one sparse list per written row and offers rows and columns
 * as string lists. Reads and writes through a view end in the grid's cell methods; a text write
 * runs the before hook, stores, repaints through RefreshCell and then runs the after hook. Column
 * -2 leads to the row's long text, which m_longTexts owns while the object slot of column 0 only
 * points at it. Two states hold back screen work: the updating flag gathers repaints into one, and
 * the edit lock keeps an editor's own write from refreshing that editor.
 */
#include "controls/stringgrid/T_StringGrid.h"

#include "platform/FlagScope.h"
#include "platform/Logging.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <algorithm>

namespace widgets {

namespace {

// Cp1252 bytes written as escapes (\xF6 is ö, \xFC is ü), so the bytes do not depend on the source
// file's encoding. A digit or a letter from a to f right behind such an escape would be read as
// part of it.
const char *const kViewInsertDelete = "Es k\xF6nnen keine Zeilen des 'Grids' gel\xF6scht oder "
                                      "eingef\xFCgt werden";

// Column-indexed lists of wide grids and row-indexed lists of long grids take large sections.
SparseQuantum quantumFor(int count, int limit)
{
    // The limit itself still counts as small: with 256 as limit, 256 rows give Small and 257 give
    // Large.
    return count > limit ? SparseQuantum::Large : SparseQuantum::Small;
}

} // namespace

// ---- the views

T_StringGridStrings::T_StringGridStrings(T_StringGrid *grid, int index)
    : m_grid(grid)
    , m_index(index)
{}

int T_StringGridStrings::Count() const
{
    if (m_index == 0)
        return 0;
    // Asked of the grid on each call, so a view follows a change of the grid's size.
    return m_index > 0 ? m_grid->ColCount() : m_grid->RowCount();
}

std::string T_StringGridStrings::Get(int index) const
{
    if (m_index == 0)
        return {};
    // Position 2 of the view coded 4 is column 2, row 3; position 2 of the view coded -6 is column
    // 5, row 2.
    return m_grid->GetCellText(cellCol(index), cellRow(index));
}

void T_StringGridStrings::Put(int index, const std::string &text)
{
    if (m_index != 0)
        m_grid->SetCellText(cellCol(index), cellRow(index), text);
}

TObject *T_StringGridStrings::GetObject(int index) const
{
    if (m_index == 0)
        return nullptr;
    return m_grid->GetCellObject(cellCol(index), cellRow(index));
}

void T_StringGridStrings::PutObject(int index, TObject *object)
{
    if (m_index != 0)
        m_grid->SetCellObject(cellCol(index), cellRow(index), object);
}

int T_StringGridStrings::Add(const std::string &text)
{
    // Only the text decides: a position with an object but no text counts as empty and keeps its
    // object.
    for (int i = 0; i < Count(); ++i) {
        if (Get(i).empty()) {
            Put(i, text);
            return i;
        }
    }
    return -1;
}

void T_StringGridStrings::Insert(int, const std::string &)
{
    throw EInvalidGridOperation(kViewInsertDelete);
}

void T_StringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(kViewInsertDelete);
}

void T_StringGridStrings::Assign(const T_StringGridStrings &source)
{
    BeginUpdate();
    try {
        // With 5 positions in the source and 3 here, 3 are copied; in the opposite case the last 2
        // here keep their contents.
        const int n = std::min(source.Count(), Count());
        for (int i = 0; i < n; ++i) {
            Put(i, source.Get(i));
            PutObject(i, source.GetObject(i));
        }
    } catch (...) {
        // Without this a failed write would leave the grid in the updating state, and later writes
        // would no longer repaint.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void T_StringGridStrings::Clear()
{
    if (m_index == 0)
        return;
    // The object is freed while the slot still names it, and the slot is emptied before the text
    // is written, so the hooks that Put runs do not meet a pointer to a freed object. Objects that
    // are not long texts of this grid are only taken out of the slot.
    auto clearAt = [this](int i) {
        m_grid->FreeLongText(GetObject(i));
        PutObject(i, nullptr);
        Put(i, std::string());
    };
    if (m_index > 0) {
        for (int i = 0; i < Count(); ++i)
            clearAt(i);
    } else {
        for (int i = Count() - 1; i >= 0; --i)
            clearAt(i);
    }
}

void T_StringGridStrings::BeginUpdate()
{
    m_grid->setUpdating(true);
}

void T_StringGridStrings::EndUpdate()
{
    m_grid->setUpdating(false);
}

// ---- the grid

T_StringGrid::T_StringGrid(QWidget *parent)
    : T_DrawGrid(parent)
    , m_cells(quantumFor(RowCount(), 256))
    , m_rowViews(quantumFor(RowCount(), 256))
    , m_colViews(quantumFor(ColCount(), 512))
{
    // The list holds pointers, so growing past 100 entries does not move the objects that the cell
    // slots point at.
    m_longTexts.reserve(100);
}

T_StringGrid::~T_StringGrid()
{
    for (const auto &longText : m_longTexts) {
        // An exception leaving a destructor ends the program; catching per entry also lets the
        // remaining texts delete their temporary copies.
        try {
            longText->Data().DeleteTemp();
        } catch (...) {
            qCWarning(lcWidgets) << "Deleting the temporary copy of a long text of grid"
                                 << objectName() << "failed:" << platform::currentExceptionText();
        }
    }
    // Members die in reverse order of declaration, so without this the long texts would outlive
    // the cell lists and views.
    m_longTexts.clear();
}

std::string T_StringGrid::GetCellText(int col, int row) const
{
    if (col == -1)
        return {};
    if (col == -2) {
        // Reading creates nothing: a row without a long-text object gives an empty text.
        const TObject *object = GetCellObject(0, row);
        if (!object)
            return {};
        const auto *longText = dynamic_cast<const TLongTextObject2 *>(object);
        if (!longText)
            throw EInvalidCast();
        std::string text = longText->Text();
        // One closing line break is dropped: "a\r\n" reads as "a", and "a\r\n\r\n" as "a\r\n".
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.resize(text.size() - 2);
        return text;
    }
    const T_StringSparseList *cells = m_cells.Get(row);
    return cells ? cells->Get(col) : std::string();
}

void T_StringGrid::SetCellText(int col, int row, const std::string &value)
{
    if (col == -1)
        return;
    if (col == -2) {
        // The long text skips BeforeSetCell, but DoAfterCellWrite still runs, with column -2.
        setLongText(row, value);
        DoAfterCellWrite(col, row, std::string());
        return;
    }
    std::string text = value;
    if (!EventsOff())
        BeforeSetCell(col, row, text);
    // Stored before RefreshCell, since a refreshed editor has to find the new text.
    ensureRow(row).Put(col, text);
    ensureViews(col, row);
    RefreshCell(col, row);
    DoAfterCellWrite(col, row, std::string());
}

void T_StringGrid::setLongText(int row, const std::string &value)
{
    TLongTextObject2 &longText = GetLongTextObject(row);
    if (UseSecondLine())
        longText.setText(value);
    if (value.empty() || !UseSecondLine())
        setRowHeights(row, DefaultRowHeight());
    // The slot holds this object already; writing it again sends the cell in column 0 through
    // RefreshCell.
    SetCellObject(0, row, &longText);
}

TObject *T_StringGrid::GetCellObject(int col, int row) const
{
    const T_StringSparseList *cells = m_cells.Get(row);
    return cells ? cells->GetObject(col) : nullptr;
}

void T_StringGrid::SetCellObject(int col, int row, TObject *object)
{
    // Unlike a text write, this runs neither BeforeSetCell nor DoAfterCellWrite.
    ensureRow(row).PutObject(col, object);
    ensureViews(col, row);
    RefreshCell(col, row);
}

T_StringSparseList &T_StringGrid::ensureRow(int row)
{
    T_StringSparseList *cells = m_cells.Get(row);
    if (!cells) {
        auto created = std::make_unique<T_StringSparseList>(quantumFor(ColCount(), 512));
        // Taken before the move, which leaves created empty.
        cells = created.get();
        m_cells.Put(row, std::move(created));
    }
    return *cells;
}

void T_StringGrid::ensureViews(int col, int row)
{
    // Called only for their side effect: a written cell's column and row have their views from
    // then on.
    ColStrings(col);
    RowStrings(row);
}

const T_StringSparseList *T_StringGrid::RowCells(int row) const
{
    return row < 0 ? nullptr : m_cells.Get(row);
}

void T_StringGrid::ReleaseEmptyRowsFrom(int row)
{
    // Collected first and dropped afterwards, so the list does not change while ForAll walks it.
    std::vector<int> empty;
    m_cells.ForAll([row, &empty](int index, T_StringSparseList &cells) {
        if (index >= row && cells.Count() == 0)
            empty.push_back(index);
        return 0;
    });
    for (int index : empty)
        m_cells.Put(index, nullptr);
}

T_StringGridStrings &T_StringGrid::RowStrings(int row)
{
    T_StringGridStrings *view = m_rowViews.Get(row);
    if (!view) {
        // The shift by one keeps row 0 apart from the empty view's code 0: row 0 becomes 1.
        auto created = std::make_unique<T_StringGridStrings>(this, row + 1);
        view = created.get();
        m_rowViews.Put(row, std::move(created));
    }
    return *view;
}

T_StringGridStrings &T_StringGrid::ColStrings(int col)
{
    T_StringGridStrings *view = m_colViews.Get(col);
    if (!view) {
        // Column 0 becomes -1 and column 4 becomes -5, which cellCol turns back into 4.
        auto created = std::make_unique<T_StringGridStrings>(this, -(col + 1));
        view = created.get();
        m_colViews.Put(col, std::move(created));
    }
    return *view;
}

void T_StringGrid::RefreshCell(int col, int row)
{
    if (!Constructed())
        return;
    if (m_updating) {
        m_repaintPending = true;
        return;
    }
    if (Windowless())
        return; // never shown: nothing to repaint, no editor
    InvalidateCell(col, row);
    if (col == CurrentCol() && row == CurrentRow() && m_editUpdateLock == 0)
        RefreshActiveEditor();
}

void T_StringGrid::setUpdating(bool on)
{
    // A flag, not a count: the first switch-off ends the update, however many switch-ons came
    // before it.
    m_updating = on;
    if (!on && m_repaintPending) {
        m_repaintPending = false;
        InvalidateGrid();
    }
}

TLongTextObject2 &T_StringGrid::GetLongTextObject(int row)
{
    TObject *object = GetCellObject(0, row);
    if (object) {
        auto *longText = dynamic_cast<TLongTextObject2 *>(object);
        if (!longText)
            throw EInvalidCast();
        return *longText;
    }
    auto created = std::make_unique<TLongTextObject2>(this, L2DataClass);
    TLongTextObject2 &longText = *created;
    // The owner takes the object before the slot points at it.
    m_longTexts.push_back(std::move(created));
    SetCellObject(0, row, &longText);
    return longText;
}

// Finds the object by address alone, so one the grid does not hold is left untouched and gives
// false. The cell slot is not emptied here; the caller has to do that, as Clear does.
bool T_StringGrid::FreeLongText(TObject *object)
{
    if (!object)
        return false;
    const auto it = std::find_if(m_longTexts.begin(), m_longTexts.end(), [object](const auto &p) {
        return p.get() == object;
    });
    if (it == m_longTexts.end())
        return false;
    (*it)->Data().DeleteTemp();
    // Destroys the object, so DeleteTemp has to come first; if that raises, the entry stays.
    m_longTexts.erase(it);
    return true;
}

std::string T_StringGrid::GetEditText(std::uint8_t line, int col, int row)
{
    std::string value = GetCellText(line == 1 ? -2 : col, row);
    if (OnGetEditText)
        OnGetEditText(*this, col, row, value);
    return value;
}

bool T_StringGrid::SetEditText(std::uint8_t line, int col, int row, const std::string &value)
{
    bool equal = false;
    {
        // Held only in this block and released by the destructor even when the write raises.
        // OnSetEditText runs after the release, so a handler that writes to the current cell does
        // refresh the editor.
        ++m_editUpdateLock;
        struct Unlock
        {
            int &lock;
            ~Unlock() { --lock; }
        } unlock{m_editUpdateLock};
        const int target = line == 1 ? -2 : col;
        equal = GetCellText(target, row) == value;
        if (!equal)
            SetCellText(target, row, value);
    }
    if (OnSetEditText)
        OnSetEditText(*this, col, row, value);
    // True means the text was the same and no cell was written.
    return equal;
}

void T_StringGrid::ColumnMoved(int from, int to)
{
    // Each written row moves its own entry; rows without a list have nothing to move. The views
    // stay, as they name positions and not contents.
    m_cells.ForAll([from, to](int, T_StringSparseList &cells) {
        cells.Move(from, to);
        return 0;
    });
    InvalidateGrid();
    T_DrawGrid::ColumnMoved(from, to);
}

void T_StringGrid::RowMoved(int from, int to)
{
    // The row's list moves as a whole, so the long text in its column 0 goes along.
    m_cells.Move(from, to);
    InvalidateGrid();
    T_DrawGrid::RowMoved(from, to);
}

void T_StringGrid::DrawCell(
    platform::Canvas &canvas, int col, int row, const platform::Rect &rect, GridDrawState state)
{
    if (DefaultDrawing()) {
        PaintCellBackground(canvas, rect, state);
        canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, GetCellText(col, row));
    }
    platform::FlagScope done(m_cellBackgroundDone);
    T_DrawGrid::DrawCell(canvas, col, row, rect, state);
}

// ---- the long-text hooks

void T_StringGrid::OpenLongTextEditor()
{
    const int row = CurrentRow();
    if (row < 0 || row >= RowCount())
        return;
    // Creates the long-text object if the row has none, even when no editor is assigned.
    TLongTextObject2 &longText = GetLongTextObject(row);
    if (OnLongTextEdit) {
        OnLongTextEdit(longText.Data());
    } else if (LongTextEditorClass) {
        LongTextEditorClass(LongTextEditorContext, *this, row, longText, GridReadOnly(), 0);
        setFocus(Qt::OtherFocusReason);
    }
}

bool T_StringGrid::RowHasMark(int row)
{
    if (!LongTextMarker || row < 0 || row >= RowCount())
        return false;
    // Looks without creating, so painting adds no long texts, and another kind of object means no
    // mark instead of an exception.
    auto *longText = dynamic_cast<TLongTextObject2 *>(GetCellObject(0, row));
    return longText && longText->Data().HasData();
}

void T_StringGrid::PaintLongTextMark(platform::Canvas &canvas, const platform::Rect &rect)
{
    // True only with a marker assigned, which makes the dereference below valid.
    if (CurrentRowHasMark())
        LongTextMarker->Paint(canvas, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

int T_StringGrid::HitTestLongTextMark(int x, int y)
{
    if (!LongTextMarker)
        return -1;
    const GridCoord cell = MouseCoord(x, y);
    const int row = cell.Y;
    if (row < 0 || row >= RowCount())
        return -1;
    QRect mark = SecondLineRect(row, false);
    if (mark.isEmpty())
        return -1;
    mark.setWidth(LongTextMarker->Width());
    auto *longText = dynamic_cast<TLongTextObject2 *>(GetCellObject(0, row));
    if (!longText || !longText->Data().HasData() || !mark.contains(x, y))
        return -1;
    // Kept in screen coordinates for ShowLongTextPreview; a miss leaves the last rectangle as it
    // was.
    m_markScreenRect = QRect(viewport()->mapToGlobal(mark.topLeft()), mark.size());
    return row;
}

void T_StringGrid::ShowLongTextPreview()
{
    // Row 0 gets no preview, and a call made while one is being shown returns at once.
    if (InHover() || HoverRow() <= 0 || HoverRow() >= RowCount() || !LongTextPreviewClass)
        return;
    platform::FlagScope hover(m_inHover);
    try {
        // GetLongTextObject stands inside the try, so a foreign object in column 0 also ends as a
        // warning.
        LongTextPreviewClass(*this, m_markScreenRect, GetLongTextObject(HoverRow()));
    } catch (...) {
        qCWarning(lcWidgets) << "The long-text preview of row" << HoverRow()
                             << "failed:" << platform::currentExceptionText();
    }
}

QString T_StringGrid::AccessibleGridText(int col, int row)
{
    // Cell texts are Cp1252 bytes and have to be converted for Qt.
    return platform::Cp1252::toQString(GetCellText(col, row));
}

} // namespace widgets
