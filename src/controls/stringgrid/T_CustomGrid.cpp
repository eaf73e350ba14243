/*
 * Puts the rules of an editable grid on top of the general grid widget: checked counts and sizes,
 * a current cell with an anchor, in-place editors, a second line under the cells and a vertical
 * bar counting from 0 to 127. MoveCurrentCell closes the editor before it moves the cell, and
 * GoToCell then opens one again through ShowActiveEditor. Derived grids supply the content by
 * overriding SelectEditor, GetEditText, SetEditText and the move hooks. The remembered editor
 * cell, not the current cell, decides where text is committed, so the two must be set and cleared
 * together with the active flag.
 */
#include "controls/stringgrid/T_CustomGrid.h"

#include "controls/grid/ColumnFitter.h"
#include "controls/stringgrid/InplaceEditors.h"
#include "platform/FlagScope.h"
#include "platform/desktop/PostedMessage.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace widgets {

// The literal is broken after \xDF because a hex escape swallows all hex digits that follow, and
// the next letter, e, is one. The umlauts are single Windows-1252 bytes.
const char *const kGridIndexOutOfRange = "Gitterindex au\xDF"
                                         "erhalb des zul\xE4"
                                         "ssigen Bereichs";
const char *const kTooManyDeleted = "Zu viele Zeilen oder Spalten gel\xF6scht";
const char *const kGridTooLarge = "Gitter zu gro\xDF f\xFCr Operation";
const char *const kFixedColsTooBig = "Die Anzahl fester Spalten mu\xDF kleiner sein als die "
                                     "Spaltenanzahl";
const char *const kFixedRowsTooBig = "Die Anzahl fester Zeilen mu\xDF kleiner sein als die "
                                     "Zeilenanzahl";

unsigned LibraryGridOptions(TGridOptions options)
{
    // Up to goHorzLine the bits agree; from goDrawFocusSelected on the library has the range
    // selection in between.
    const unsigned word = options.word();
    // A word of 0x1F keeps its low part 0x0F, and its bit 0x10 moves to 0x20, giving 0x2F; bit
    // 0x10 of the result stays clear for the range selection.
    return (word & 0x0Fu) | ((word & ~0x0Fu) << 1);
}

using platform::Rect;

T_CustomGrid::T_CustomGrid(QWidget *parent)
    : VclGridWidget(parent)
{
    RegisterAccessibleControls();
    setLibraryOptions(LibraryGridOptions(m_options));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScrollBars(ScrollStyle::Vertical);
    // Without thumb tracking the first row follows the thumb when it is let go.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        // Movements made while the bars are being updated are not the user's and must not scroll
        // the grid.
        if (!m_updatingScrollBars && !m_options.contains(TGridOption::goThumbTracking)) {
            applyThumb(verticalScrollBar()->sliderPosition());
            UpdateScrollRange();
        }
    });
    // The second line starts with a copy of the grid's font.
    m_secondFont.Assign(Font());
    resize(ColCount() * DefaultColWidth(), RowCount() * DefaultRowHeight());
    m_anchorCol = FixedCols();
    m_anchorRow = FixedRows();
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { ShowLongTextPreview(); });
    // Set last: until then no editor opens and the size, write and accessibility notices are held
    // back, so handlers do not meet a half-built grid.
    m_constructed = true;
}

T_CustomGrid::~T_CustomGrid()
{
    // The editors outlive this body as children; they must not call back into a grid that is
    // going away.
    m_activeEditor = nullptr;
    m_editorActive = false;
    // The back pointer is cleared before the delete, so an editor losing focus or changing while
    // it is destroyed finds no grid. Deleting a child also takes it off its parent's list, so the
    // viewport does not delete it a second time.
    auto release = [](auto *&editor) {
        if (editor) {
            editor->Grid = nullptr;
            delete editor;
            editor = nullptr;
        }
    };
    release(m_choiceEdit);
    release(m_gridEdit);
    release(m_comboEdit);
    release(m_floatEdit);
    release(m_secondEdit);
}

// Falls back from the name set for accessibility to the tool tip and then to the object name.
QString T_CustomGrid::AccessibleName() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    if (!toolTip().isEmpty())
        return toolTip();
    return objectName();
}

// ---- counts and sizes

void T_CustomGrid::CheckExtentCount(int count)
{
    if (count < 0)
        throw EInvalidGridOperation(kTooManyDeleted);
    // The limit itself is already refused; the largest count allowed is one below it.
    if (count >= kMaxExtentCount)
        throw EInvalidGridOperation(kGridTooLarge);
}

void T_CustomGrid::setColCount(int count)
{
    if (count == ColCount())
        return;
    // Smaller counts are raised to 2 rather than refused, which leaves room for a fixed column and
    // a scrolling one.
    count = std::max(count, 2);
    CheckExtentCount(count);
    const int oldCols = ColCount();
    const int oldRows = RowCount();
    // At least one scrolling column must remain: shrinking a grid with 3 fixed columns to 2 leaves
    // 1 fixed. The base setter is called directly, because this class's own would also move the
    // current cell and scroll.
    if (FixedCols() >= count)
        VclGridWidget::setFixedCols(count - 1);
    VclGridWidget::setColCount(count);
    // With row selection the anchor sits in the last column, so the selection spans the row at its
    // new width.
    if (m_options.contains(TGridOption::goRowSelect))
        m_anchorCol = ColCount() - 1;
    else
        m_anchorCol = std::min(m_anchorCol, ColCount() - 1);
    InvalidateGrid();
    // Told after the change with the old counts, so an override can compare them with the present
    // ones and adjust its own storage.
    SizeChanged(oldCols, oldRows);
    if (m_constructed)
        ReportAccessibleChanges(this);
}

void T_CustomGrid::setRowCount(int count)
{
    SetRowCount(count);
}

// Follows the same steps as setColCount: raise to 2, check, give up fixed rows if needed, then
// change, mend the anchor and report the old counts.
void T_CustomGrid::SetRowCount(int value)
{
    if (value == RowCount())
        return;
    value = std::max(value, 2);
    CheckExtentCount(value);
    const int oldCols = ColCount();
    const int oldRows = RowCount();
    if (FixedRows() >= value)
        VclGridWidget::setFixedRows(value - 1);
    VclGridWidget::setRowCount(value);
    m_anchorRow = std::min(m_anchorRow, RowCount() - 1);
    SizeChanged(oldCols, oldRows);
    // The event is also raised by RowHeightsChanged, so its handlers hear of new counts as well as
    // new heights.
    if (m_constructed && OnUserHeigth)
        OnUserHeigth(*this);
    if (m_constructed)
        ReportAccessibleChanges(this);
}

void T_CustomGrid::SizeChanged(int, int) {}

// Out of range counts throw here, whereas the count setters adjust. A valid call resets the
// anchor, the current cell and the scroll position to the first scrolling cell, since the old ones
// might now lie in the fixed part.
void T_CustomGrid::setFixedCols(int count)
{
    if (count < 0)
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    if (count >= ColCount())
        throw EInvalidGridOperation(kFixedColsTooBig);
    VclGridWidget::setFixedCols(count);
    m_anchorCol = FixedCols();
    core().MoveCurrent(FixedCols(), FixedRows());
    setLeftCol(FixedCols());
    InvalidateGrid();
}

void T_CustomGrid::setFixedRows(int count)
{
    if (count < 0)
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    if (count >= RowCount())
        throw EInvalidGridOperation(kFixedRowsTooBig);
    VclGridWidget::setFixedRows(count);
    m_anchorRow = FixedRows();
    core().MoveCurrent(FixedCols(), FixedRows());
    setTopRow(FixedRows());
    InvalidateGrid();
}

void T_CustomGrid::setDefaultColWidth(int width)
{
    // A new default withdraws the individual widths, so SizeProperties stops writing the ColWidths
    // list.
    m_colWidthsSet = false;
    VclGridWidget::setDefaultColWidth(width);
}

void T_CustomGrid::setDefaultRowHeight(int height)
{
    m_rowHeightsSet = false;
    VclGridWidget::setDefaultRowHeight(height);
}

void T_CustomGrid::setColWidths(int col, int width)
{
    SetColumnWidth(col, width);
}

// Checks the index but not the width: -1 passes through and marks a column that FitColumnsToWidth
// leaves alone.
void T_CustomGrid::SetColumnWidth(int index, int value)
{
    if (index < 0 || index >= ColCount())
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    m_colWidthsSet = true;
    VclGridWidget::setColWidths(index, value);
}

void T_CustomGrid::setRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount())
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    // Heights are brought into range silently, so a row cannot be made lower than the default
    // through this method.
    if (height < DefaultRowHeight())
        height = DefaultRowHeight();
    if (height > kMaxRowHeight)
        height = kMaxRowHeight;
    m_rowHeightsSet = true;
    VclGridWidget::setRowHeights(row, height);
}

// Rotates the heights between the two rows. Moving row 0 to 2 turns 17, 34, 50 into 34, 50, 17.
// The core is written directly, which passes by the clamping and the flag of setRowHeights.
void T_CustomGrid::MoveRowExtent(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= RowCount() || to >= RowCount())
        return;
    const int height = RowHeights(from);
    const int step = from < to ? 1 : -1;
    for (int i = from; i != to; i += step)
        core().setRowHeight(i, RowHeights(i + step));
    core().setRowHeight(to, height);
}

void T_CustomGrid::setSecondLine(bool on)
{
    if (on == m_secondLine)
        return;
    m_secondLine = on;
    // With a default height of 17 the rows become 34 high, and 17 again when the line is switched
    // off. Individual heights are lost either way.
    const int height = std::min((on ? 2 : 1) * DefaultRowHeight(), kMaxRowHeight);
    // Starts at 1, so row 0 keeps its height. The core is written directly and RowHeightsChanged
    // is called once after the loop instead of for each row.
    for (int row = 1; row < RowCount(); ++row)
        core().setRowHeight(row, height);
    m_rowHeightsSet = true;
    RowHeightsChanged();
}

void T_CustomGrid::RowHeightsChanged()
{
    if (m_constructed && OnUserHeigth)
        OnUserHeigth(*this);
    VclGridWidget::RowHeightsChanged();
    // Rows above the editor's may have grown: it moves along with its cell.
    if (m_editorActive && m_activeEditor && !m_hidingEditor)
        followEditorCell();
}

// Moves the open editor without going through PlaceEditor, so focus, caret and visibility stay as
// they are. If the cell is out of view, the editor is left where it was.
void T_CustomGrid::followEditorCell()
{
    const Rect cell = CellRect(CurrentCol(), CurrentRow());
    if (cell.IsEmpty())
        return;
    // QRect's corner points lie inside the rectangle, hence the one taken off right and bottom.
    QRect rect(QPoint(cell.Left, cell.Top), QPoint(cell.Right - 1, cell.Bottom - 1));
    if (m_editorOnSecondLine) {
        const QRect second = SecondLineRect(CurrentRow(), true);
        if (!second.isEmpty())
            rect = second;
    } else {
        rect.setHeight(DefaultRowHeight());
    }
    // Skipped when nothing moved, to spare the editor a needless layout.
    if (m_activeEditor->geometry() != rect)
        m_activeEditor->setGeometry(rect);
}

void T_CustomGrid::ColWidthsChanged()
{
    VclGridWidget::ColWidthsChanged();
}

void T_CustomGrid::setOptions(TGridOptions options)
{
    if (options == m_options)
        return;
    // A selected row and a permanently shown editor exclude each other; row selection wins.
    if (options.contains(TGridOption::goRowSelect))
        options -= TGridOption::goAlwaysShowEditor;
    m_options = options;
    setLibraryOptions(LibraryGridOptions(options));
    if (!m_editorActive) {
        if (options.contains(TGridOption::goAlwaysShowEditor))
            ShowActiveEditor();
        else
            HideActiveEditor();
    }
    // Row selection parks the current cell in the first scrolling column. The last argument keeps
    // the view from scrolling to it.
    if (options.contains(TGridOption::goRowSelect))
        MoveCurrentCell(m_currentLine, FixedCols(), CurrentRow(), true, false);
    InvalidateGrid();
}

void T_CustomGrid::setBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    setFrameShape(style == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

// ---- the current cell

void T_CustomGrid::setCurrentCol(int col)
{
    // Setting the same column does nothing; a real change goes through GoToCell and so also opens
    // the editor and raises OnClick, even when code sets it.
    if (col != CurrentCol())
        GoToCell(0, col, true, CurrentRow());
}

void T_CustomGrid::setCurrentRow(int row)
{
    if (row != CurrentRow())
        GoToCell(0, CurrentCol(), true, row);
}

// Two parties can refuse the move: OnBeforeRowChange, which ends the call at once, and SelectCell.
// The first is asked before the range check, so its handler may see a row outside the grid.
void T_CustomGrid::MoveCurrentCell(std::uint8_t line, int col, int row, bool moveAnchor, bool show)
{
    const int oldRow = CurrentRow();
    if (OnBeforeRowChange && !OnBeforeRowChange(*this, oldRow, row))
        return;
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    if (SelectCell(line, col, row)) {
        const int oldCol = CurrentCol();
        const int oldLeft = LeftCol();
        const int oldTop = TopRow();
        const bool rowSelect = m_options.contains(TGridOption::goRowSelect);
        if (rowSelect)
            col = FixedCols();
        m_currentLine = line;
        // Closed before the move, so that the text is committed and the edit event raised while
        // the old cell is still the current one.
        HideActiveEditor();
        if (show) {
            core().MoveCurrent(col, row);
        } else {
            // Moved without scrolling it into view.
            const int left = LeftCol();
            const int top = TopRow();
            core().MoveCurrent(col, row);
            core().setLeftCol(left);
            core().setTopRow(top);
        }
        if (moveAnchor) {
            // The anchor marks the far end of the selection: the last column for whole rows,
            // otherwise the current cell itself.
            m_anchorCol = rowSelect ? ColCount() - 1 : CurrentCol();
            m_anchorRow = CurrentRow();
        }
        // After scrolling, TopLeftChanged takes care of the display; otherwise repainting the old
        // and the new cell, or their rows, is enough.
        if (oldLeft != LeftCol() || oldTop != TopRow()) {
            TopLeftChanged();
        } else if (rowSelect) {
            InvalidateRow(oldRow);
            InvalidateRow(CurrentRow());
        } else {
            InvalidateCell(oldCol, oldRow);
            InvalidateCell(CurrentCol(), CurrentRow());
        }
        // The second line spans the row, so the cell alone would not cover it.
        if (line == 1)
            InvalidateRow(CurrentRow());
        ReportAccessibleChanges(this);
    }
    // Raised even if SelectCell refused the move or the row stayed the same; handlers have to
    // compare the two rows.
    if (OnRowChange)
        OnRowChange(*this, oldRow, CurrentRow());
}

// A refused move does not stop the rest: the editor opens on the cell that is still current and
// OnClick is raised.
void T_CustomGrid::GoToCell(std::uint8_t line, int col, bool moveAnchor, int row)
{
    MoveCurrentCell(line, col, row, moveAnchor, true);
    ShowActiveEditor();
    if (OnClick)
        OnClick(*this);
}

bool T_CustomGrid::SelectCell(int col, int row)
{
    return SelectCell(m_currentLine, col, row);
}

// ---- the editor

void T_CustomGrid::setEditorActive(bool on)
{
    if (on)
        ShowActiveEditor();
    else
        HideActiveEditor();
}

void T_CustomGrid::ShowActiveEditor()
{
    if (!CanShowEditor())
        return;
    // The old editor is closed first because SelectEditor may fill the same widget for the new
    // cell, and the old text would be lost.
    if (m_activeEditor && m_editorActive)
        HideActiveEditor();
    QWidget *editor = nullptr;
    bool accepted = false;
    SelectEditor(m_secondLineWanted, editor, accepted);
    if (!editor || !accepted)
        return;
    m_activeEditor = editor;
    m_editorActive = true;
    // From here on this pair tells CommitEditorText where the text belongs, even if the current
    // cell changes.
    m_editorCol = CurrentCol();
    m_editorRow = CurrentRow();
    m_editorOnSecondLine = m_secondLineWanted;
    // A cell out of view gives an empty rectangle, for which PlaceEditor hides the widget.
    const Rect cell = CellRect(CurrentCol(), CurrentRow());
    PlaceEditor(editor,
                m_secondLineWanted,
                CurrentRow(),
                true,
                QRect(QPoint(cell.Left, cell.Top), QPoint(cell.Right - 1, cell.Bottom - 1)));
}

bool T_CustomGrid::HideActiveEditor()
{
    // The second condition stops re-entry: committing and moving the focus can lead back here.
    if (!m_activeEditor || m_hidingEditor)
        return true;
    // While this flag is set, EditorFocusLost and EditorTextChanged return at once, so closing
    // does not commit twice.
    platform::FlagScope hiding(m_hidingEditor);
    QWidget *editor = m_activeEditor;
    if (m_editorActive) {
        const bool equal = CommitEditorText();
        // The grid takes the focus before the editor is hidden; otherwise Qt would hand it to some
        // other widget.
        if (editor->hasFocus())
            setFocus(Qt::OtherFocusReason);
        // Cleared before the event, so its handlers find the editor closed; the remembered cell is
        // still valid for the call.
        m_editorActive = false;
        DoAfterCellEdit(m_editorCol, m_editorRow, equal, std::string());
    }
    editor->hide();
    editor->setGeometry(-1000, editor->y(), editor->width(), 0);
    // Handlers may have removed rows in the meantime, so the row is checked again.
    if (m_editorRow >= 0 && m_editorRow < RowCount())
        InvalidateRow(m_editorRow);
    m_editorCol = -1;
    m_editorRow = -1;
    m_editorOnSecondLine = false;
    return true;
}

// The result reaches DoAfterCellEdit as its "equal" argument, so the paths that write nothing
// return true.
bool T_CustomGrid::CommitEditorText()
{
    if (!m_activeEditor || m_editorCol < 0 || m_editorRow < 0)
        return true;
    std::string text;
    if (auto *number = qobject_cast<TI_InplaceFloatEdit *>(m_activeEditor)) {
        // A number shown through the display mask is stored as a number: the formatted text
        // would no longer read as one.
        const std::optional<std::string> cell
            = number->CellText(GetEditText(0, m_editorCol, m_editorRow));
        // No value from the number editor means the cell keeps what it has.
        if (!cell)
            return true;
        text = *cell;
    } else if (auto *memo = qobject_cast<TI_InplaceSecondEdit *>(m_activeEditor)) {
        text = memo->Text();
    } else if (auto *edit = qobject_cast<TI_CustomEdit *>(m_activeEditor)) {
        text = edit->Text();
    } else {
        return true;
    }
    return SetEditText(m_editorOnSecondLine ? 1 : 0, m_editorCol, m_editorRow, text);
}

void T_CustomGrid::PlaceEditor(QWidget *editor, bool onSecondLine, int row, bool redraw, QRect rect)
{
    if (!editor)
        return;
    // The editor is hidden but stays active, so its text is still committed when it is closed.
    if (rect.isEmpty()) {
        editor->hide();
        return;
    }
    if (onSecondLine) {
        // The whole row's second line, with room for the memo's scroll bar.
        const QRect second = SecondLineRect(row, true);
        if (!second.isEmpty())
            rect = second;
    } else {
        rect.setHeight(DefaultRowHeight());
    }
    editor->update();
    m_editorOnSecondLine = onSecondLine;
    // Has to be read before show(), which makes the widget visible.
    const bool wasVisible = editor->isVisible();
    editor->setGeometry(rect);
    editor->show();
    if (editor == m_secondEdit) {
        // The text starts right of the long-text mark.
        m_secondEdit->SetMarkWidth(LongTextMarkWidth());
    } else if (auto *edit = qobject_cast<TI_CustomEdit *>(editor)) {
        // The text rectangle leaves the editor's button free.
        edit->UpdateEditRect();
        edit->CaretToEnd();
    }
    if (redraw || !wasVisible)
        editor->update();
    // Focus goes to the editor if the grid has it, or if its window is active and no widget has
    // it. An editor opened by code thus does not pull the focus out of another field.
    if (hasFocus() || (window() && window()->isActiveWindow() && !QApplication::focusWidget()))
        editor->setFocus(Qt::OtherFocusReason);
}

// Forgetting the cell first makes CommitEditorText return without writing, so the text in the open
// editor is dropped and not saved to the cell.
void T_CustomGrid::RefreshActiveEditor()
{
    m_editorCol = -1;
    m_editorRow = -1;
    m_editorOnSecondLine = false;
    ShowActiveEditor();
}

void T_CustomGrid::ShowEditorWithChar(const QString &ch)
{
    if (m_editorActive)
        return;
    ShowActiveEditor();
    // The character is posted rather than sent, so it arrives after the editor is set up and the
    // current event is done. One UTF-16 unit is passed on.
    if (m_editorActive && m_activeEditor && !ch.isEmpty())
        platform::postMessage(m_activeEditor, kWmChar, ch.at(0).unicode());
}

TI_InplaceChoiceEdit &T_CustomGrid::InplaceChoiceEdit()
{
    // Each kind of editor is made on first use and then kept for all cells. Its parent is the
    // viewport, so the cell rectangles apply to it without conversion.
    if (!m_choiceEdit)
        m_choiceEdit = new TI_InplaceChoiceEdit(this, viewport());
    return *m_choiceEdit;
}

TI_InplaceGridEdit &T_CustomGrid::InplaceGridEdit()
{
    if (!m_gridEdit)
        m_gridEdit = new TI_InplaceGridEdit(this, viewport());
    return *m_gridEdit;
}

TI_InplaceComboEdit &T_CustomGrid::InplaceComboEdit()
{
    if (!m_comboEdit)
        m_comboEdit = new TI_InplaceComboEdit(this, viewport());
    return *m_comboEdit;
}

TI_InplaceFloatEdit &T_CustomGrid::InplaceFloatEdit()
{
    if (!m_floatEdit)
        m_floatEdit = new TI_InplaceFloatEdit(this, viewport());
    return *m_floatEdit;
}

// Until the second line is first edited this widget does not exist, which is why other methods
// test the pointer first.
TI_InplaceSecondEdit &T_CustomGrid::InplaceSecondEdit()
{
    if (!m_secondEdit)
        m_secondEdit = new TI_InplaceSecondEdit(this, viewport());
    return *m_secondEdit;
}

void T_CustomGrid::EditorCommand(int id, QWidget *editor)
{
    // A choice from an editor that is no longer the active one is ignored. The text is stored
    // while the editor stays open.
    if (id == kCmdChoiceAccepted && editor && editor == m_activeEditor && m_editorActive) {
        CommitEditorText();
        if (OnAfterCellInput)
            OnAfterCellInput(*this);
    }
}

void T_CustomGrid::EditorTextChanged(QWidget *editor)
{
    if (!editor || editor != m_activeEditor || !m_editorActive || m_hidingEditor)
        return;
    // Text is stored with each change and not just on closing, so handlers of OnAfterCellInput
    // already find the new value in the cell.
    CommitEditorText();
    if (OnAfterCellInput)
        OnAfterCellInput(*this);
    // Emptying the long text leaves the second line. Passing false keeps the row's height, so the
    // rows below do not jump while typing.
    if (m_secondLineWanted && editor == m_secondEdit && m_secondEdit->Text().empty())
        LeaveSecondLine(false);
}

void T_CustomGrid::EditorKeyEvent(int &key, Qt::KeyboardModifiers modifiers)
{
    if (OnKeyDown)
        OnKeyDown(*this, key, modifiers);
}

// The key is passed by reference and 0 means it has been dealt with. Escape first cancels a
// running move, then OnKeyDown gets its turn, and what is left goes to the grid's own keys.
void T_CustomGrid::EditorKeyToGrid(int &key, Qt::KeyboardModifiers modifiers)
{
    if (m_moveKind != 0 && key == Qt::Key_Escape) {
        CancelMove();
        key = 0;
        return;
    }
    EditorKeyEvent(key, modifiers);
    if (key != 0)
        HandleGridKey(key, modifiers);
}

bool T_CustomGrid::EditorKeyPress(std::string &ch)
{
    if (OnKeyPress)
        OnKeyPress(*this, ch);
    // A handler swallows the character by emptying the string or putting '\0' first.
    return !ch.empty() && ch[0] != '\0';
}

void T_CustomGrid::EditorKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (OnKeyUp)
        OnKeyUp(*this, key, modifiers);
}

void T_CustomGrid::EditorWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    GridMouseWheel(delta, modifiers, pt);
}

void T_CustomGrid::EditorFocusLost(QWidget *editor)
{
    if (m_hidingEditor || editor != m_activeEditor)
        return;
    QWidget *to = QApplication::focusWidget();
    // Focus passing to the grid itself keeps the editor open; a move to any other widget closes
    // it, unless goAlwaysShowEditor is set.
    if (to == this || to == editor)
        return;
    if (!m_options.contains(TGridOption::goAlwaysShowEditor))
        HideActiveEditor();
}

void T_CustomGrid::EnterSecondLine(bool openEditor)
{
    if (!m_useSecondLine || CurrentRow() < FixedRows())
        return;
    // A read-only grid still lets the user enter the second line; just the request for the
    // long-text editor is refused.
    if (openEditor && m_gridReadOnly)
        return;
    HideActiveEditor();
    // Room for one line of the second line's font below the cells.
    const int textHeight
        = QFontMetrics(m_secondFont.toQFont()).boundingRect(QStringLiteral("9")).height();
    // A "9" that is 10 high and a default height of 17 ask for 10 + 5 + 17 = 32. The row is
    // enlarged if it is lower and not shrunk if it is higher.
    const int wanted = textHeight + 5 + DefaultRowHeight();
    if (RowHeights(CurrentRow()) < wanted)
        setRowHeights(CurrentRow(), wanted);
    // LeaveSecondLine returns to this column.
    m_savedCol = CurrentCol();
    // Set after the old editor is closed and before the new one opens, since ShowActiveEditor
    // passes the flag to SelectEditor.
    m_secondLineWanted = true;
    m_currentLine = 1;
    InvalidateRow(CurrentRow());
    ShowActiveEditor();
    if (openEditor && m_editorActive && m_activeEditor == m_secondEdit)
        OpenLongTextEditor();
}

void T_CustomGrid::LeaveSecondLine(bool byKey)
{
    if (!m_secondLineWanted)
        return;
    const bool empty = !m_secondEdit || m_secondEdit->Text().empty();
    HideActiveEditor();
    // The row gives its space back when the user leaves an empty second line by key.
    if (byKey && empty && CurrentRow() >= 0 && CurrentRow() < RowCount())
        setRowHeights(CurrentRow(), DefaultRowHeight());
    // Cleared between closing and reopening, so that the last call selects an editor for the first
    // line.
    m_secondLineWanted = false;
    m_currentLine = 0;
    // Columns may have been removed or fixed since, so the saved one is brought into the scrolling
    // range.
    const int col = std::clamp(m_savedCol, FixedCols(), ColCount() - 1);
    if (col != CurrentCol())
        MoveCurrentCell(0, col, CurrentRow(), true, true);
    InvalidateRow(CurrentRow());
    ShowActiveEditor();
}

QRect T_CustomGrid::SecondLineRect(int row, bool forEditor) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const int leftCol = std::clamp(m_leftStartSecond, 0, ColCount() - 1);
    const int rightCol = std::clamp(m_rightEndSecond, leftCol, ColCount() - 1);
    const Rect first = CellRect(leftCol, row);
    const Rect last = CellRect(rightCol, row);
    if (first.IsEmpty() && last.IsEmpty())
        return {};
    // If the first column is scrolled out, the strip starts at the viewport's left edge; if the
    // last is, it runs to the right edge.
    const int left = first.IsEmpty() ? 0 : first.Left - 1;
    int right = last.IsEmpty() ? viewport()->width() : last.Right + 1;
    if (forEditor)
        right += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const Rect cell = first.IsEmpty() ? last : first;
    // For a cell from 40 to 90 and a default height of 17, the strip covers the pixel rows 58 to
    // 89.
    return QRect(QPoint(left, cell.Top + DefaultRowHeight() + 1),
                 QPoint(right - 1, cell.Bottom - 1));
}

void T_CustomGrid::OpenLongTextEditor() {}

int T_CustomGrid::HitTestLongTextMark(int, int)
{
    // No mark is ever hit in this base version, so ArmLongTextHover starts no timer until a
    // derived grid overrides the test.
    return -1;
}

void T_CustomGrid::ShowLongTextPreview() {}

bool T_CustomGrid::ArmLongTextHover(QWidget *control, int x, int y, int hoverTime)
{
    if (m_inHover || !control)
        return false;
    m_hoverRow = HitTestLongTextMark(x, y);
    // Row 0 counts as no hit, just like -1; a pending preview is then cancelled.
    if (m_hoverRow <= 0) {
        m_hoverTimer.stop();
        return false;
    }
    // Starting a running timer begins its time anew, so repeated calls put the preview off.
    m_hoverTimer.start(hoverTime);
    return true;
}

bool T_CustomGrid::CanShowEditor()
{
    // Needs a created window, so a grid not yet shown gets no editor; during column fitting none
    // opens either, as its place would be outdated at once.
    return m_constructed && !m_fitting && !m_windowless && testAttribute(Qt::WA_WState_Created);
}

// ---- the virtual operations' base behaviour

void T_CustomGrid::DrawColumnDragImage(platform::Canvas &, int, const Rect &) {}

void T_CustomGrid::DrawRowDragImage(platform::Canvas &, int, const Rect &) {}

void T_CustomGrid::BeforeSetCell(int, int, std::string &) {}

void T_CustomGrid::SetGridReadOnly(bool value)
{
    m_gridReadOnly = value;
    // The options change directly: the setter would show or hide the editor and move the cell.
    if (value) {
        HideActiveEditor();
        m_options -= TGridOption::goColMoving;
        m_options -= TGridOption::goRowMoving;
        m_options -= TGridOption::goColSizing;
        m_options -= TGridOption::goRowSizing;
    } else {
        // Leaving read-only mode gives back row moving alone; column moving and the sizing options
        // stay as they are.
        m_options = m_options | TGridOption::goRowMoving;
    }
    setLibraryOptions(LibraryGridOptions(m_options));
}

QSize T_CustomGrid::minimumSizeHint() const
{
    const QSize base = VclGridWidget::minimumSizeHint();
    int width = 0;
    // Adds up the fixed columns and the first scrolling one; hidden columns with a negative width
    // count as 0.
    for (int i = 0; i <= FixedCols() && i < ColCount(); ++i)
        width += std::max(0, ColWidths(i));
    width -= std::max(0, ColCount() - FixedCols() - 1);
    return QSize(std::max(0, width), base.height());
}

void T_CustomGrid::FitColumnsToWidth(int column, bool after)
{
    HideActiveEditor();
    if (m_fitting || m_windowless)
        return;
    {
        // The flag keeps a nested fit and the editor out while widths change. Its scope must end
        // before ShowActiveEditor below, which would otherwise refuse to open.
        platform::FlagScope fitting(m_fitting);
        const int count = ColCount();
        std::vector<int> widths(static_cast<std::size_t>(count));
        std::vector<bool> adjustable(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            widths[static_cast<std::size_t>(i)] = ColWidths(i);
            // With one fixed column, columns from 2 on may be adjusted; the first scrolling column
            // and hidden ones (-1) keep their width.
            adjustable[static_cast<std::size_t>(i)] = i > FixedCols() && ColWidths(i) != -1;
        }
        // Room for the vertical bar is kept even while none shows, so that its coming does not
        // push the last column out.
        int client = viewport()->width();
        if (!verticalScrollBar()->isVisible())
            client -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const bool lines = m_options.contains(TGridOption::goFixedVertLine)
                           || m_options.contains(TGridOption::goVertLine);
        const ColumnFitter::Result fit = ColumnFitter::Fit(
            widths, adjustable, client, lines ? GridLineWidth() : 0, column, after, false);
        for (int i = 0; i < count; ++i) {
            const auto u = static_cast<std::size_t>(i);
            // Unchanged widths are not written again, which would mark them as set individually
            // for no reason.
            if (fit.applied[u] && fit.widths[u] != ColWidths(i))
                SetColumnWidth(i, fit.widths[u]);
        }
    }
    ColWidthsChanged();
    ShowActiveEditor();
}

void T_CustomGrid::SelectEditor(bool, QWidget *&editor, bool &accepted)
{
    editor = nullptr;
    accepted = false;
}

void T_CustomGrid::DoAfterCellEdit(int col, int row, bool equal, const std::string &fieldName)
{
    if (OnAfterCellEdit)
        OnAfterCellEdit(*this, col, row, fieldName, equal);
}

void T_CustomGrid::DoAfterCellWrite(int col, int row, const std::string &fieldName)
{
    // Writes made during construction or with events off stay silent.
    if (m_eventsOff || !m_constructed)
        return;
    if (OnAfterCellWrite)
        OnAfterCellWrite(*this, col, row, fieldName);
}

SizingHit T_CustomGrid::HitTestSizing(int x, int y)
{
    return core().SizingAt(x, y);
}

bool T_CustomGrid::SelectCell(std::uint8_t, int, int)
{
    // The base accepts each cell; an override returns false to refuse a move.
    return true;
}

void T_CustomGrid::DeleteColumn(int col)
{
    if (col < 0 || col >= ColCount())
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    const int last = ColCount() - 1;
    // The column is first carried to the end, with ColumnMoved letting a derived grid carry its
    // data along, and then cut off by the lower count. The others close up in order.
    if (col != last) {
        core().MoveColumn(col, last);
        ColumnMoved(col, last);
    }
    setColCount(ColCount() - 1);
}

void T_CustomGrid::DeleteRow(int row)
{
    if (row < 0 || row >= RowCount())
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    const int last = RowCount() - 1;
    if (row != last) {
        // Moves just the heights; RowMoved is where derived grids move the contents. Deleting row
        // 2 of 5 brings rows 3 and 4 up to 2 and 3 and then cuts off row 4.
        MoveRowExtent(row, last);
        RowMoved(row, last);
    }
    SetRowCount(RowCount() - 1);
}

std::string T_CustomGrid::GetEditText(std::uint8_t, int, int)
{
    return {};
}

bool T_CustomGrid::SetEditText(std::uint8_t, int, int, const std::string &)
{
    return false;
}

std::string T_CustomGrid::GetEditMask(int, int)
{
    return {};
}

void T_CustomGrid::RowMoved(int, int) {}

// ---- stream properties

std::vector<platform::ComponentProperty> T_CustomGrid::SizeProperties() const
{
    std::vector<platform::ComponentProperty> result;
    // A list is written only if sizes were set individually, and then for all columns, so that its
    // positions match the column numbers.
    if (m_colWidthsSet) {
        std::vector<platform::ComponentValue> values;
        for (int col = 0; col < ColCount(); ++col)
            values.push_back(platform::ComponentValue::integer(ColWidths(col)));
        result.push_back({"ColWidths", platform::ComponentValue::list(std::move(values))});
    }
    if (m_rowHeightsSet) {
        std::vector<platform::ComponentValue> values;
        for (int row = 0; row < RowCount(); ++row)
            values.push_back(platform::ComponentValue::integer(RowHeights(row)));
        result.push_back({"RowHeights", platform::ComponentValue::list(std::move(values))});
    }
    return result;
}

bool T_CustomGrid::ReadSizeProperty(const platform::ComponentProperty &property)
{
    const bool widths = property.name == "ColWidths";
    // False tells the caller that the property is not one of the two handled here.
    if (!widths && property.name != "RowHeights")
        return false;
    if (property.value.type() != platform::ComponentValueType::List)
        throw platform::ComponentStreamError("Ung\xFCltiger Eigenschaftswert");
    const auto &values = property.value.listValues();
    // Values go by position, so the counts must have been set before: a list longer than the grid
    // runs into the index check and throws.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto value = values[i].toInteger();
        if (!value)
            throw platform::ComponentStreamError("Ung\xFCltiger Eigenschaftswert");
        // Limited before the cast, so a huge stored number cannot overflow int. Row heights are
        // then raised to the default by setRowHeights.
        const int size = static_cast<int>(std::clamp<std::int64_t>(*value, -1, 1 << 20));
        if (widths)
            SetColumnWidth(static_cast<int>(i), size);
        else
            setRowHeights(static_cast<int>(i), size);
    }
    return true;
}

// ---- scrolling: the vertical bar only, its thumb from 0 to 127

void T_CustomGrid::UpdateHorizontalScrollBar()
{
    if (!m_windowless)
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int T_CustomGrid::thumbRange() const
{
    // The number of rows the top can travel, 0 when all rows fit.
    return std::max(0, core().MaxTopLeft().Y - FixedRows());
}

void T_CustomGrid::UpdateVerticalScrollBar()
{
    if (m_windowless)
        return;
    const int range = thumbRange();
    setVerticalScrollBarPolicy(range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, 127);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // With a range of 50 and the top 10 rows down, the thumb stands at 10 * 127 / 50 = 25. A range
    // of 0 is caught before the division.
    const int position = range > 0 ? (TopRow() - FixedRows()) * 127 / range : 0;
    bar->setValue(position);
}

void T_CustomGrid::applyThumb(int position)
{
    const int range = thumbRange();
    // The inverse of the thumb's position, where adding 63 rounds to the nearest row: 25 * 50 + 63
    // = 1313, divided by 127 gives 10 again. With more than 127 rows to travel, several rows share
    // a position, so dragging skips some.
    setTopRow(FixedRows() + (std::clamp(position, 0, 127) * range + 63) / 127);
}

void T_CustomGrid::VerticalScrollAction(int action, int position)
{
    // Closed before the rows move, which stores the text and avoids an editor floating over
    // another cell.
    HideActiveEditor();
    // Rows of no height are passed over by the steps.
    auto step = [this](int from, int direction) {
        int row = from + direction;
        // Stops at the last row or above the first scrolling one, so the search ends even if all
        // rows between have no height.
        while (row >= FixedRows() && row < RowCount() - 1 && RowHeights(row) <= 0)
            row += direction;
        return row;
    };
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        setTopRow(step(TopRow(), 1));
        break;
    case QAbstractSlider::SliderSingleStepSub:
        setTopRow(step(TopRow(), -1));
        break;
    case QAbstractSlider::SliderPageStepAdd:
        // At least one row per page, so that paging still moves when a single tall row fills the
        // view.
        setTopRow(TopRow() + std::max(1, VisibleRowCount()));
        break;
    case QAbstractSlider::SliderPageStepSub:
        setTopRow(TopRow() - std::max(1, VisibleRowCount()));
        break;
    case QAbstractSlider::SliderToMinimum:
        setTopRow(FixedRows());
        break;
    case QAbstractSlider::SliderToMaximum:
        setTopRow(RowCount());
        break;
    case QAbstractSlider::SliderMove:
        if (m_options.contains(TGridOption::goThumbTracking))
            applyThumb(position);
        else
            return; // taken when the thumb is let go
        break;
    default:
        break;
    }
    UpdateScrollRange();
}

// ---- painting

void T_CustomGrid::DrawSizingLine(platform::Canvas &canvas, bool column, int pos)
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    canvas.pen().Color = kSizingLineColor;
    canvas.pen().Style = platform::PenStyle::Dot;
    canvas.pen().Width = 1;
    if (column) {
        canvas.MoveTo(pos, 0);
        canvas.LineTo(pos, height);
    } else {
        canvas.MoveTo(0, pos);
        canvas.LineTo(width, pos);
    }
    // Set back to solid so that later drawing on the same canvas does not come out dotted.
    canvas.pen().Style = platform::PenStyle::Solid;
}

void T_CustomGrid::PaintCellBackground(platform::Canvas &canvas,
                                       const Rect &rect,
                                       GridDrawState state)
{
    // Fixed cells are not highlighted, and the focused cell is so just with goDrawFocusSelected or
    // goRowSelect.
    const bool highlighted
        = (state & gdSelected) && !(state & gdFixed)
          && (!(state & gdFocused) || m_options.contains(TGridOption::goDrawFocusSelected)
              || m_options.contains(TGridOption::goRowSelect));
    // Assigned afresh for each cell; otherwise the highlight's text colour would carry over to the
    // next one.
    canvas.font().Assign(Font());
    canvas.brush().Style = platform::BrushStyle::Solid;
    if (state & gdFixed) {
        canvas.brush().Color = FixedColor();
    } else if (highlighted) {
        canvas.brush().Color = platform::clHighlight;
        canvas.font().setColor(platform::clHighlightText);
    } else {
        canvas.brush().Color = Color();
    }
    canvas.FillRect(rect);
}

} // namespace widgets
