#pragma once

#include "controls/dbgrid/DBGridCellColours.h"
#include "controls/dbgrid/DBGridColumn.h"
#include "controls/edits/EditTools.h"
#include "controls/grid/VclGridWidget.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/DataSet.h"

#include <QPoint>

#include <string>

namespace widgets {

class ImageList;

// A column's title as the painter draws it.
struct DBGridTitleLook
{
    std::string caption;
    TAlignment alignment = taLeftJustify;
    const platform::Font *font = nullptr;
    platform::TColor color = platform::clBtnFace;
    int imageIndex = -1; // the picture of the grid's title images; -1 none
    bool indexed = false;
    TColumnIndexStyle indexStyle = idxNone;
};

// A column's record cells as the painter draws them.
struct DBGridCellLook
{
    const platform::Font *font = nullptr;
    platform::TColor color = platform::clWindow;
    TAlignment alignment = taLeftJustify;
    bool wordBreak = false;
};

// What the painter reads of the grid and its columns. The grid answers from its own state;
// tests answer from plain values, so the drawing can be checked without a widget.
class DBGridPaintSource
{
public:
    virtual ~DBGridPaintSource() = default;
    // The indicator, marker and index-arrow glyphs.
    virtual const ImageList &paintGlyphs() const = 0;
    // The pictures of the titles; none when the titles have none.
    virtual const ImageList *titleImages() const = 0;
    virtual platform::TColor fixedColour() const = 0;
    // The title of a data column; false when there is no such column.
    virtual bool titleLook(int dataColumn, DBGridTitleLook &look) const = 0;
    // The record cells of a data column; a fixed column's cells take its title's look.
    virtual DBGridCellLook cellLook(int dataColumn, bool fixedColumn) const = 0;
    virtual bool rightToLeft() const = 0;
};

// Draws the cells of the data-aware grid onto a canvas: titles with their picture and index
// arrow, record cells with the selection colours and the focus frame, and the indicator
// column. What to draw comes from the source and from the caller's per-cell state; the data
// set is already on the cell's record when a record cell is drawn.
class DBGridPainter final
{
public:
    // The events of a record cell, in the order the grid gives them.
    class CellEvents
    {
    public:
        virtual ~CellEvents() = default;
        // Before the text is written: colours and text may change; true when the cell was
        // drawn here and needs no text.
        virtual bool beforeText(platform::Canvas &canvas,
                                const platform::Rect &rect,
                                std::string &text,
                                GridDrawState state,
                                bool selected,
                                bool focused)
            = 0;
        // After the default drawing, also when it is off.
        virtual void
        afterCell(platform::Canvas &canvas, const platform::Rect &rect, GridDrawState state)
            = 0;
    };

    // A record cell: its column, the cell's colour decision and how the grid shows the focus.
    struct RecordCell
    {
        int dataColumn = 0;
        bool fixedColumn = false;
        DBGridCellColours::Cell colours;
        bool defaultDrawing = true;
        // The focused cell gets a frame (the grid shows cells, not whole rows, and is not
        // locked for an update).
        bool cellFocusFrame = false;
    };

    // The indicator cell of a record row.
    struct Indicator
    {
        bool active = false; // the row of the current record
        bool marked = false; // a marked record of a multi-selecting grid
        platform::DataSetState state = platform::DataSetState::Browse;
    };

    // The record number shown in place of the indicator.
    struct RecordNumber
    {
        int row = 0;         // the grid row
        int titleRows = 0;   // rows before the first record row
        int rowCount = 0;    // rows of the grid
        int recNo = 0;       // the record's number in the data set
        int recordCount = 0; // records of the data set
        bool wholeNumber = false;
    };

    explicit DBGridPainter(const DBGridPaintSource &source)
        : m_source(source)
    {}

    // Draws (draw true) or only measures a column's title; extent gets the width the picture,
    // caption and index arrow need and the caption's height.
    void drawTitleCell(platform::Canvas &canvas,
                       int dataColumn,
                       const platform::Rect &rect,
                       bool draw,
                       bool fill,
                       bool pressed,
                       QPoint &extent) const;
    // Draws a record cell whose record the data set shows; text is the cell's text.
    void drawRecordCell(platform::Canvas &canvas,
                        const RecordCell &cell,
                        const platform::Rect &rect,
                        GridDrawState state,
                        std::string text,
                        CellEvents &events) const;
    // Draws the indicator glyph of a record row; false when the row shows none.
    bool drawIndicator(platform::Canvas &canvas,
                       const Indicator &indicator,
                       const platform::Rect &rect,
                       int inset) const;
    void drawRecordNumber(platform::Canvas &canvas,
                          const RecordNumber &number,
                          const platform::Rect &rect) const;
    // The glyph of the indicator's title cell (the column chooser), moved down while open.
    void drawIndicatorTitle(platform::Canvas &canvas, const platform::Rect &rect, int shift) const;
    // The title of the marker column and the check of a marked record.
    void drawMarkerTitle(platform::Canvas &canvas, const platform::Rect &rect) const;
    void drawMarkerCheck(platform::Canvas &canvas, const platform::Rect &rect) const;

    // Fills the cell and writes its text, two pixels in at the left and top.
    static void writeText(platform::Canvas &canvas,
                          const platform::Rect &rect,
                          int dx,
                          int dy,
                          std::string_view text,
                          TAlignment alignment,
                          bool rightToLeft);

    static constexpr int kIndexArrowRoom = 11; // the index arrow and its gap after the caption

private:
    const DBGridPaintSource &m_source;
};

} // namespace widgets
