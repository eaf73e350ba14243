#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class QPaintDevice;
class QPainter;

namespace output {

// Draws the texts of a list's cells in one font. A text is shaped once for its width and its
// glyphs alike, and a column's texts are kept as glyphs: a list repeats its towns, dates and
// names on every page, and shaping is most of its time.
class ListCellPainter final
{
public:
    ListCellPainter(const QFont &font, QPaintDevice *device);

    // Draws `text` (Windows-1252) in the cell from `left` to `right` on `baseline`, `padding`
    // from its edges; alignment 1 right, 2 centre, else left. A text that does not fit is cut
    // with "...", unless it is to be shown `whole` (a head, an amount): the layout gave those
    // their room.
    void draw(QPainter &p,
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
};

} // namespace output
