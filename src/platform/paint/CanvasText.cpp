// The system's DrawText on the canvas: line splitting, word breaks, prefixes, ellipses,
// alignment and clipping, computed from the font's metrics so that measuring and drawing agree.
#include "platform/paint/Canvas.h"

#include "platform/text/Cp1252.h"

#include <QPainter>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

namespace {

const QString kEllipsis = QStringLiteral("...");

QString stripPrefixes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i; // "&&" gives one "&", "&x" gives x
        }
        out += text[i];
    }
    return out;
}

// Widths of whole lines from the canvas's word advances (each word shaped once per font),
// and of cut parts, which are measured as they are.
class LineWidths final
{
public:
    LineWidths(Canvas &canvas, const QFontMetrics &fm)
        : m_canvas(canvas)
        , m_fm(fm)
    {}
    int operator()(const QString &line) const { return rounded(advance64(line)); }
    int advance64(const QString &line) const { return m_canvas.TextAdvance64(line); }
    // As the metrics round a width: half a pixel up.
    static int rounded(int advance64) { return (advance64 + 32) >> 6; }
    // A probe of a part that is asked for once.
    int probe(const QString &part) const { return m_fm.horizontalAdvance(part); }

private:
    Canvas &m_canvas;
    const QFontMetrics &m_fm;
};

// Splits at CR LF, LF CR, CR and LF; a break at the very end starts no further line.
std::vector<QString> splitParagraphs(const QString &text)
{
    std::vector<QString> lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (i + 1 < text.size()
                && (text[i + 1] == QLatin1Char('\r') || text[i + 1] == QLatin1Char('\n'))
                && text[i + 1] != c)
                ++i;
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty() || lines.empty())
        lines.push_back(current);
    return lines;
}

// Tab stops every eight blanks, expanded to blanks so that measuring and drawing agree.
QString expandTabStops(const QFontMetrics &fm, const QString &line)
{
    if (!line.contains(QLatin1Char('\t')))
        return line;
    const int tabWidth = 8 * fm.horizontalAdvance(QLatin1Char(' '));
    QString expanded;
    for (QChar c : line) {
        if (c == QLatin1Char('\t') && tabWidth > 0) {
            const int next = (fm.horizontalAdvance(expanded) / tabWidth + 1) * tabWidth;
            do
                expanded += QLatin1Char(' ');
            while (fm.horizontalAdvance(expanded) < next);
        } else {
            expanded += c;
        }
    }
    return expanded;
}

// Whether the lines so far are all that the box can show.
using EnoughLines = std::function<bool(const std::vector<QString> &lines)>;

// Greedy word wrapping at blanks; with breakWords a word wider than the box is cut where it
// no longer fits (as edit controls do), else it stands alone on its line. True when it stopped
// because `enough` said so.
bool wrapParagraph(LineWidths &widths,
                   const QString &paragraph,
                   int width,
                   bool breakWords,
                   std::vector<QString> &out,
                   const EnoughLines &enough)
{
    const QStringList words = paragraph.split(QLatin1Char(' '));
    const int blank = widths.advance64(QStringLiteral(" "));
    QString current;
    int currentAdvance = 0; // of `current`, in 1/64 pixels
    bool started = false;
    for (const QString &word : words) {
        const int wordAdvance = widths.advance64(word);
        if (!started) {
            current = word;
            currentAdvance = wordAdvance;
            started = true;
        } else {
            const int candidate = currentAdvance + blank + wordAdvance;
            if (LineWidths::rounded(candidate) <= width) {
                current += QLatin1Char(' ');
                current += word;
                currentAdvance = candidate;
            } else {
                out.push_back(current);
                if (enough(out))
                    return true;
                current = word;
                currentAdvance = wordAdvance;
            }
        }
        while (breakWords && current.size() > 1 && LineWidths::rounded(currentAdvance) > width) {
            // The longest head (at least one character, short of the whole) that fits, found
            // by halving: a head is never narrower than a shorter one.
            qsizetype fit = 1;
            qsizetype hi = current.size() - 1;
            while (fit < hi) {
                const qsizetype mid = (fit + hi + 1) / 2;
                if (widths.probe(current.left(mid)) <= width)
                    fit = mid;
                else
                    hi = mid - 1;
            }
            out.push_back(current.left(fit));
            if (enough(out))
                return true;
            current = current.mid(fit);
            currentAdvance = widths.advance64(current);
        }
    }
    out.push_back(current);
    return enough(out);
}

QString elide(LineWidths &widths, const QString &line, int width)
{
    if (widths(line) <= width)
        return line;
    // The longest head that still fits with the three dots.
    qsizetype lo = 0;
    qsizetype hi = line.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (widths.probe(line.left(mid) + kEllipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return line.left(lo) + kEllipsis;
}

} // namespace

int Canvas::DrawText(std::string_view text, Rect &rect, unsigned format)
{
    const QFontMetrics &fm = metrics();
    const bool expandTabs = format & DT_EXPANDTABS;
    QString all = Cp1252::toQString(text);
    if (!(format & DT_NOPREFIX))
        all = stripPrefixes(all);
    const int lineHeight = fm.height();
    const int width = rect.Width();
    LineWidths widths(*this, fm);

    // The lines the box shows below each other (0: all). Past them an edit control shows
    // nothing, and an end ellipsis joins the rest to the last line shown, of which only the
    // head that fits stays: the wrapping ends once that line is wider than the box, since
    // longer text never gets narrower. (Long texts in narrow grid cells wrap to many lines.)
    const bool limited = !(format & (DT_SINGLELINE | DT_CALCRECT))
                         && (format & (DT_EDITCONTROL | DT_END_ELLIPSIS)) && lineHeight > 0;
    const std::size_t shown
        = limited ? static_cast<std::size_t>(std::max(1, rect.Height() / lineHeight)) : 0;
    const EnoughLines enough = [&](const std::vector<QString> &sofar) {
        if (!limited || sofar.size() < shown)
            return false;
        if (!(format & DT_END_ELLIPSIS))
            return true;
        if (sofar.size() == shown)
            return false;
        QString last = sofar[shown - 1];
        for (std::size_t i = shown; i < sofar.size(); ++i)
            last += QLatin1Char(' ') + sofar[i];
        return widths(last) > width;
    };

    std::vector<QString> lines;
    if (format & DT_SINGLELINE) {
        all.remove(QLatin1Char('\r'));
        all.remove(QLatin1Char('\n'));
        lines.push_back(expandTabs ? expandTabStops(fm, all) : all);
    } else {
        for (QString paragraph : splitParagraphs(all)) {
            if (expandTabs)
                paragraph = expandTabStops(fm, paragraph);
            if (format & DT_WORDBREAK) {
                if (wrapParagraph(widths, paragraph, width, format & DT_EDITCONTROL, lines, enough))
                    break;
            } else {
                lines.push_back(paragraph);
                if (enough(lines))
                    break;
            }
        }
    }

    if (format & DT_CALCRECT) {
        int maxWidth = 0;
        for (const QString &line : lines)
            maxWidth = std::max(maxWidth, widths(line));
        rect.Right = rect.Left + maxWidth;
        rect.Bottom = rect.Top + lineHeight * static_cast<int>(lines.size());
        return lineHeight * static_cast<int>(lines.size());
    }

    // Lines that do not fit below each other: an edit control shows no partial last line,
    // and an end ellipsis goes at the end of the last line shown.
    if (!(format & DT_SINGLELINE) && (format & (DT_EDITCONTROL | DT_END_ELLIPSIS))
        && lineHeight > 0) {
        const std::size_t fit = static_cast<std::size_t>(std::max(1, rect.Height() / lineHeight));
        if (fit < lines.size()) {
            if (format & DT_END_ELLIPSIS) {
                QString rest = lines[fit - 1];
                for (std::size_t i = fit; i < lines.size(); ++i)
                    rest += QLatin1Char(' ') + lines[i];
                lines[fit - 1] = rest;
            }
            lines.resize(fit);
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (QString &line : lines)
            line = elide(widths, line, width);
    }

    const int total = lineHeight * static_cast<int>(lines.size());
    int y = rect.Top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.Top + (rect.Height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect.Bottom - lineHeight;
    }
    // The clip keeps the text inside the rectangle, but not below the accents of its first
    // line: the line box of some fonts ends under the dots of "Ä", which the line still owns.
    Rect clipRect = rect;
    clipRect.Top -= AccentRise();
    const Rect *clip = (format & DT_NOCLIP) ? nullptr : &clipRect;
    for (const QString &line : lines) {
        int x = rect.Left;
        if (format & DT_CENTER)
            x = rect.Left + (width - widths(line)) / 2;
        else if (format & DT_RIGHT)
            x = rect.Right - widths(line);
        paintTextLine(x, y, line, clip);
        y += lineHeight;
    }
    return total;
}

} // namespace platform
