#include "output/ListCellPainter.h"

#include "output/ListLayout.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace output {

namespace {

// A column's first texts are kept: what a list repeats (towns, dates, names) is among them,
// and a column of numbers that never repeat keeps no more than this.
constexpr std::size_t KeptTexts = 4096;
// "..." in Windows-1252.
constexpr std::string_view Ellipsis = "\x85";

void drawRuns(QPainter &p, const QList<QGlyphRun> &runs, const QPointF &origin)
{
    for (const QGlyphRun &run : runs)
        p.drawGlyphRun(origin, run);
}

} // namespace

ListCellPainter::ListCellPainter(const QFont &font, QPaintDevice *device)
    : m_font(font)
    , m_device(device)
{
    m_ellipsis = shape(Ellipsis);
}

ListCellPainter::Shaped ListCellPainter::shape(std::string_view text) const
{
    QTextLayout layout(ListCellString(text), m_font, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped shaped;
    shaped.advance = line.naturalTextWidth();
    shaped.ascent = line.ascent();
    shaped.runs = line.glyphRuns();
    return shaped;
}

// The glyphs that end within the room left beside "...", and "..." after them.
void ListCellPainter::cutFor(Shaped &shaped, double room) const
{
    if (shaped.cutRoom == room)
        return;
    shaped.cutRoom = room;
    shaped.cut.clear();
    const double limit = room - m_ellipsis.advance;
    double end = 0;
    for (const QGlyphRun &run : shaped.runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
        QList<quint32> keptGlyphs;
        QList<QPointF> keptPositions;
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size() && i < advances.size();
             ++i) {
            const double right = positions[i].x() + advances[i].x();
            if (right > limit)
                continue;
            keptGlyphs.push_back(glyphs[i]);
            keptPositions.push_back(positions[i]);
            end = std::max(end, right);
        }
        if (keptGlyphs.isEmpty())
            continue;
        QGlyphRun kept = run;
        kept.setGlyphIndexes(keptGlyphs);
        kept.setPositions(keptPositions);
        shaped.cut.push_back(kept);
    }
    // "..." joins the last run of its font, so the cell stays one piece of text in the PDF.
    const QPointF shift(end, shaped.ascent - m_ellipsis.ascent);
    for (const QGlyphRun &run : m_ellipsis.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &position : positions)
            position += shift;
        if (!shaped.cut.isEmpty() && shaped.cut.back().rawFont() == run.rawFont()) {
            QGlyphRun &last = shaped.cut.back();
            last.setGlyphIndexes(last.glyphIndexes() + run.glyphIndexes());
            last.setPositions(last.positions() + positions);
        } else {
            QGlyphRun moved = run;
            moved.setPositions(positions);
            shaped.cut.push_back(moved);
        }
    }
}

void ListCellPainter::draw(QPainter &p,
                           std::string_view text,
                           double left,
                           double right,
                           double baseline,
                           int alignment,
                           double padding,
                           bool whole)
{
    if (text.empty())
        return;
    const double room = right - left - 2 * padding;
    if (room <= 0 && !whole)
        return;
    Shaped once;
    Shaped *shaped = &once;
    if (const auto kept = m_kept.find(text); kept != m_kept.end())
        shaped = &kept->second;
    else if (m_kept.size() < KeptTexts)
        shaped = &m_kept.emplace(std::string(text), shape(text)).first->second;
    else
        once = shape(text);

    if (shaped->advance > room && !whole) {
        cutFor(*shaped, room);
        drawRuns(p, shaped->cut, QPointF(left + padding, baseline - shaped->ascent));
        return;
    }
    double x = left + padding;
    if (alignment == 1)
        x = right - padding - shaped->advance;
    else if (alignment == 2)
        x = left + (right - left - shaped->advance) / 2;
    drawRuns(p, shaped->runs, QPointF(x, baseline - shaped->ascent));
}

} // namespace output
