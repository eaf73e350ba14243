#pragma once

#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "support/RecordingCanvas.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

namespace testsupport {

// One line of text a grid painted, as laid out (after ellipses), with the data column and the
// grid row of the cell it lies in.
struct PaintedGridLine
{
    int dataColumn = -1;
    int row = -1;
    QString text;
    // The canvas ends a line that does not fit with "...".
    bool cut() const { return text.endsWith(QStringLiteral("...")); }
};

// Paints the grid's visible cells as the screen shows them and returns every line of text.
inline std::vector<PaintedGridLine> paintGridLines(widgets::TI_CustomDBGrid &grid)
{
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    RecordingCanvas canvas(&painter);
    grid.PaintTo(canvas);
    painter.end();
    int shown = 0; // a column that is on the screen, for the rows' places
    while (shown + 1 < grid.ColCount() && grid.CellRect(shown, 0).Width() <= 0)
        ++shown;
    std::vector<PaintedGridLine> lines;
    for (std::size_t i = 0; i < canvas.painted.size(); ++i) {
        const QPoint at = canvas.paintedAt[i];
        PaintedGridLine line;
        line.text = canvas.painted[i];
        for (int col = 0; col < grid.ColCount(); ++col) {
            const platform::Rect cell = grid.CellRect(col, 0);
            if (cell.Width() > 0 && at.x() >= cell.Left && at.x() < cell.Right)
                line.dataColumn = grid.GridToDataColumn(col);
        }
        for (int row = 0; row < grid.RowCount(); ++row) {
            const platform::Rect cell = grid.CellRect(shown, row);
            if (cell.Height() > 0 && at.y() >= cell.Top && at.y() < cell.Bottom)
                line.row = row;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace testsupport
