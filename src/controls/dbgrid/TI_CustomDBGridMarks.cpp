// Marked records, the saved view position and the drag picture of the data-aware grid.
#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "controls/grid/DragImageList.h"
#include "controls/paint/FormattedText.h"
#include "controls/paint/GlyphEffects.h"
#include "platform/tables/DataSet.h"
#include "ui/Logging.h"

#include <QPainter>

namespace widgets {

using platform::Rect;

// Without dgMultiSelect nothing happens, so marks set under dgMarker alone are kept.
void TI_CustomDBGrid::ClearSelection()
{
    if (m_options & dgMultiSelect) {
        m_bookmarks->Clear();
        m_selecting = false;
    }
}

// The cheap conditions come first: the bookmark list is asked about the current row only when
// marking is on, something is marked and the data link is active.
bool TI_CustomDBGrid::recordMarked()
{
    if (!(m_options & (dgMultiSelect | dgMarker)) || m_bookmarks->Count() == 0
        || !m_dataLink->Active())
        return false;
    return m_bookmarks->CurrentRowMarked();
}

// The state is stored even without an indicator column; only the redraw of the corner cell depends
// on it.
void TI_CustomDBGrid::setClipPopupOpen(bool open)
{
    m_clipPopupOpen = open;
    if (m_options & dgIndicator)
        InvalidateCell(0, 0);
}

// Remembers the current record and the one above it, so that RestoreViewPosition has a neighbour
// to fall back on if the current record is gone. An inactive data set returns before the reset and
// keeps the earlier position.
void TI_CustomDBGrid::SaveViewPosition()
{
    platform::DataSet *ds = DataSet();
    if (!ds || !ds->active())
        return;
    m_savedBookmark = {};
    m_savedAboveBookmark = {};
    m_savedRow = -1;
    m_savedAboveRow = -1;
    // Keeps the bound controls from following the short move up and back.
    platform::DataSet::DisabledControls quiet(*ds);
    ds->prior();
    // If prior() runs into the start there is no record above: m_savedAboveRow stays -1 and no
    // next() is needed to return.
    if (!ds->bof()) {
        m_savedAboveRow = Row();
        m_savedAboveBookmark = ds->bookmark();
        ds->next();
    }
    m_savedRow = Row();
    m_savedBookmark = ds->bookmark();
}

// An empty data set, where bof and eof hold together, makes each bookmark invalid. An exception
// counts as invalid too, so the caller goes on to its next choice.
bool TI_CustomDBGrid::savedPositionValid(const platform::Bookmark &bookmark)
{
    platform::DataSet *ds = DataSet();
    try {
        return bookmark.valid() && !(ds->eof() && ds->bof()) && ds->bookmarkValid(bookmark);
    } catch (...) {
        qCWarning(lcWidgets) << "Checking the saved position of grid" << objectName()
                             << "failed:" << platform::currentExceptionText();
        return false;
    }
}

void TI_CustomDBGrid::gotoSavedPosition(int row, const platform::Bookmark &bookmark)
{
    // Saved rows count the title rows while the data link counts records only: row 5 under one
    // title row becomes position 4.
    DataSet()->gotoBookmark(bookmark);
    // The record is shown at its saved screen row, as far as the records above and below allow.
    m_dataLink->ShowActiveAt(row - m_titleOffset);
}

// Tries the saved record, then the record above it at that record's own row, then the first
// record. In the last case target stays invalid and the scrolling below is skipped.
void TI_CustomDBGrid::RestoreViewPosition()
{
    platform::DataSet *ds = DataSet();
    if (!ds || !ds->active())
        return;
    int row = -1;
    platform::Bookmark target;
    {
        platform::DataSet::DisabledControls quiet(*ds);
        if (savedPositionValid(m_savedBookmark)) {
            row = m_savedRow;
            target = m_savedBookmark;
        } else if (m_savedAboveRow >= 0 && savedPositionValid(m_savedAboveBookmark)) {
            row = m_savedAboveRow;
            target = m_savedAboveBookmark;
        } else {
            ds->first();
        }
        if (target.valid())
            ds->gotoBookmark(target);
    }
    // Runs after the block has ended and the controls are enabled again, so the grid takes part
    // when the record is moved to its screen row.
    if (target.valid()) {
        gotoSavedPosition(row, target);
        DataChanged();
    }
}

bool TI_CustomDBGrid::CreateDragImage(int col, int row, DragImageList &images)
{
    if (row < m_titleOffset || m_columns->Count() == 0 || !m_dataLink->Active())
        return TI_CustomGrid::CreateDragImage(col, row, images);
    std::string text;
    if (OnGetDragText) {
        OnGetDragText(text);
    } else {
        // Declared outside the inner condition so that the record chosen by ShowRecordOfRow is
        // still held when CellText reads the first column.
        std::optional<platform::DataSet::DisplayRecord> shown;
        const int bufferRow = row - m_titleOffset;
        if (bufferRow < m_dataLink->RecordCount())
            ShowRecordOfRow(bufferRow, shown);
        text = CellText(*m_columns->Items(0));
    }
    platform::Font font = Font();
    font.setSize(10);
    font.setStyle(0);
    int width = 0;
    int height = 0;
    {
        // Text can only be measured with a paint device, so a one-pixel image serves as one. The
        // rectangle of 10000 keeps the text from wrapping.
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        platform::Canvas canvas(&painter);
        canvas.font().Assign(font);
        const QPoint size
            = DrawFormattedText(canvas, text, Rect(0, 0, 10000, 0), false, platform::DT_NOPREFIX);
        // Text measuring 100 by 14 gives a picture of 127 by 22; text 250 wide is held at 200 and
        // ends in an ellipsis when drawn.
        width = std::min(size.x() + 27, 200);
        height = std::max(size.y(), 22);
    }
    QImage picture(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        platform::Canvas canvas(&painter);
        canvas.brush().Color = FixedColor();
        // A new QImage has undefined pixels, so the whole area is filled before anything else is
        // drawn.
        canvas.FillRect(Rect(0, 0, width, height));
        Rect edge(0, 0, width, height);
        canvas.DrawEdge(edge, platform::BDR_RAISEDINNER, platform::BF_RECT);
        canvas.font().Assign(font);
        DrawFormattedText(canvas,
                          text,
                          Rect(5, 0, width - 5, height),
                          true,
                          platform::DT_NOPREFIX | platform::DT_VCENTER | platform::DT_SINGLELINE
                              | platform::DT_END_ELLIPSIS);
    }
    InvalidateGrid();
    images.setImage(picture);
    return true;
}

} // namespace widgets
