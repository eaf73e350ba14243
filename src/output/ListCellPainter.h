#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QPaintDevice;
class QPainter;

namespace output {

// The glyphs of many cells, gathered and drawn in one call per font: the PDF writer opens a
// text object with its colour and font for every call, which costs as much as a cell's glyphs.
class GlyphBatch final
{
public:
    // Adds the run's glyphs at `origin`, which is taken in whole device pixels.
    void add(const QGlyphRun &run, const QPointF &origin);
    // Draws what was gathered in the painter's pen, and starts anew.
    void draw(QPainter &p);

private:
    struct Part
    {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Part> m_parts;
};

// Draws the texts of a list's cells in one font. A text is shaped once for its width and its
// glyphs alike, and a column's texts are kept as glyphs: a list repeats its towns, dates and
// names on every page, and shaping is most of its time.
class ListCellPainter final
{
public:
    ListCellPainter(const QFont &font, QPaintDevice *device);

    // Puts `text` (Windows-1252) into `batch` for the cell from `left` to `right` on
    // `baseline`, `padding` from its edges; alignment 1 right, 2 centre, else left. A text that
    // does not fit is cut with "...", unless it is to be shown `whole` (a head, an amount): the
    // layout gave those their room.
    void draw(GlyphBatch &batch,
              std::string_view text,
              double left,
              double right,
              double baseline,
              int alignment,
              double padding,
              bool whole);

private:
    struct Shaped
    {
        QList<QGlyphRun> runs;
        double advance = 0;
        double ascent = 0;
        // The text cut for the room it was last cut for.
        double cutRoom = -1;
        QList<QGlyphRun> cut;
    };
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const
        {
            return std::hash<std::string_view>{}(s);
        }
    };

    Shaped shape(std::string_view text) const;
    void cutFor(Shaped &shaped, double room) const;

    QFont m_font;
    QPaintDevice *m_device;
    Shaped m_ellipsis;
    std::unordered_map<std::string, Shaped, TextHash, std::equal_to<>> m_kept;
    qsizetype m_keptGlyphs = 0;
};

} // namespace output
