/*
 * Turns the texts of list cells into glyphs, cuts those that are too wide and collects them for
 * drawing. ListCellPainter shapes a text once, keeps the result within a fixed budget and adds its
 * glyphs, placed in the cell, to a GlyphBatch. Nothing reaches the QPainter until
 * GlyphBatch::draw, which issues one run per font.
 */
#include "output/ListCellPainter.h"

#include "output/ListLayout.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace output {

namespace {

// A column's first texts are kept, up to this many glyphs (about a megabyte, with a cut copy):
// what a list repeats (towns, dates, names) is among them, and a column of long texts that
// never repeat keeps no more than this.
constexpr qsizetype KeptGlyphs = 1 << 16;
// "..." in Windows-1252.
constexpr std::string_view Ellipsis = "\x85";

void addRuns(GlyphBatch &batch, const QList<QGlyphRun> &runs, const QPointF &origin)
{
    for (const QGlyphRun &run : runs)
        batch.add(run, origin);
}

} // namespace

void GlyphBatch::add(const QGlyphRun &run, const QPointF &origin)
{
    const QRawFont font = run.rawFont();
    auto part = std::find_if(
        m_parts.begin(), m_parts.end(), [&](const Part &p) { return p.font == font; });
    if (part == m_parts.end())
        part = m_parts.insert(m_parts.end(), Part{font, {}, {}});
    // Rounding the origin keeps glyphs whole that shape has already rounded: 12 in a cell at 100.4
    // becomes 112.
    const QPointF whole(std::round(origin.x()), std::round(origin.y()));
    part->glyphs += run.glyphIndexes();
    // Positions become absolute here, so runs from different cells can share one part. They must
    // stay in step with the glyph indexes appended above.
    for (const QPointF &position : run.positions())
        part->positions.push_back(position + whole);
}

void GlyphBatch::draw(QPainter &p)
{
    for (const Part &part : m_parts) {
        QGlyphRun run;
        run.setRawFont(part.font);
        run.setGlyphIndexes(part.glyphs);
        run.setPositions(part.positions);
        // The origin is zero because the positions already contain their cell's place.
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    // Leaves the batch empty for the next use; without it the same glyphs would be drawn again.
    m_parts.clear();
}

ListCellPainter::ListCellPainter(const QFont &font, QPaintDevice *device)
    : m_font(font)
    , m_device(device)
{
    // Shaped in the body, since shape needs the font and the device to be set.
    m_ellipsis = shape(Ellipsis);
}

ListCellPainter::Shaped ListCellPainter::shape(std::string_view text) const
{
    QTextLayout layout(ListCellString(text), m_font, m_device);
    QTextOption option;
    // Without wrapping, the single line created below holds the whole text, however wide it is.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped shaped;
    shaped.advance = line.naturalTextWidth();
    shaped.ascent = line.ascent();
    shaped.runs = line.glyphRuns();
    // Whole device pixels (1/600 inch on paper): the PDF writes each glyph's place as a
    // number, and a whole one is a third of the text to write and compress.
    for (QGlyphRun &run : shaped.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &position : positions)
            position = QPointF(std::round(position.x()), std::round(position.y()));
        run.setPositions(positions);
    }
    return shaped;
}

// The glyphs that end within the room left beside "...", and "..." after them.
void ListCellPainter::cutFor(Shaped &shaped, double room) const
{
    // Cells of the same width ask for the same room again and again, so the last cut is kept with
    // its text and redone only when the room changes.
    if (shaped.cutRoom == room)
        return;
    shaped.cutRoom = room;
    shaped.cut.clear();
    // With a room of 300 and "..." 30 wide the limit is 270: a glyph at 240 with advance 25 ends
    // at 265 and stays, the next would end at 290 and goes. A negative limit drops glyphs until
    // only "..." is left.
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
            // Goes on instead of stopping, because glyphs of right-to-left text need not come in
            // order of their place.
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
    // The shift starts "..." at the right edge of the kept glyphs and brings it to their baseline:
    // with ascents of 50 and 40 it moves down by 10.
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

void ListCellPainter::draw(GlyphBatch &batch,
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
    // Padding counts on both sides: a cell from 100 to 400 with padding 10 has room for 280.
    const double room = right - left - 2 * padding;
    if (room <= 0 && !whole)
        return;
    Shaped once;
    Shaped *shaped = &once;
    // The text alone is the key, which holds because font and device stay the same for the
    // painter's lifetime.
    if (const auto kept = m_kept.find(text); kept != m_kept.end()) {
        shaped = &kept->second;
    } else {
        once = shape(text);
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : once.runs)
            glyphs += run.glyphIndexes().size();
        // A text over the budget is shaped anew each time, but a shorter one may still be kept:
        // with 65530 glyphs held, 10 more are refused and 6 more fit.
        if (m_keptGlyphs + glyphs <= KeptGlyphs) {
            m_keptGlyphs += glyphs;
            shaped = &m_kept.emplace(std::string(text), std::move(once)).first->second;
        }
    }

    // A cut text starts at the left padding whatever the alignment, as it fills the room anyway.
    if (shaped->advance > room && !whole) {
        cutFor(*shaped, room);
        addRuns(batch, shaped->cut, QPointF(left + padding, baseline - shaped->ascent));
        return;
    }
    double x = left + padding;
    // For a cell from 100 to 400, padding 10 and a text 80 wide, x is 110 on the left, 310 on the
    // right and 210 centred. Centring ignores the padding, and a wider text drawn whole may start
    // left of the cell.
    if (alignment == 1)
        x = right - padding - shaped->advance;
    else if (alignment == 2)
        x = left + (right - left - shaped->advance) / 2;
    addRuns(batch, shaped->runs, QPointF(x, baseline - shaped->ascent));
}

} // namespace output
