/*
 * Lays out a string with embedded slash commands for font style, size, colour, pictures, offsets
 * and line breaks, and either draws it or computes its extent. A FormattedTextRun walks the bytes
 * once: plain characters collect in a pending piece, and a command or line end first flushes that
 * piece, so it is output in the font it was collected with. The flush advances a pen position and
 * the line totals, from which the next line's top and the returned extent come. Commands change
 * the canvas font directly, and a guard object puts it back when the run is destroyed. The
 * remaining functions measure fonts, mostly on a temporary canvas.
 */
#include "controls/paint/FormattedText.h"

#include "controls/edits/EditTools.h"
#include "controls/paint/GlyphEffects.h"
#include "controls/paint/GlyphResources.h"
#include "controls/paint/ImageList.h"
#include "platform/text/FormatSettings.h"

#include <QPainter>

#include <climits>
#include <string>

namespace widgets {

using platform::Rect;

namespace {

// Right and bottom of the measuring box after the first line: "no limit", kept small enough
// that widths computed from it cannot overflow.
constexpr int kUnbounded = 0x3FFFFFFF;

// Puts the canvas font back however the drawing ends.
class FontRestorer final
{
public:
    explicit FontRestorer(platform::Canvas &canvas)
        : m_canvas(canvas)
        , m_kept(canvas.font())
    {}
    ~FontRestorer() { m_canvas.font().Assign(m_kept); }
    FontRestorer(const FontRestorer &) = delete;
    FontRestorer &operator=(const FontRestorer &) = delete;
    // The font from before the first command, to which "/f0" and "/s{0}" return.
    const platform::Font &kept() const { return m_kept; }

private:
    platform::Canvas &m_canvas;
    platform::Font m_kept;
};

// Good for one call of run(), since the totals and the pen position are set up only at
// construction. The text, canvas and image list are borrowed and must outlive the object.
class FormattedTextRun final
{
public:
    FormattedTextRun(platform::Canvas &canvas,
                     std::string_view text,
                     const Rect &rect,
                     bool draw,
                     unsigned format,
                     const ImageList *images)
        : m_canvas(canvas)
        , m_text(text)
        , m_rect(rect)
        , m_draw(draw)
        , m_format(format)
        , m_images(images)
        , m_restorer(canvas)
        , m_pos(rect)
    {}

    QPoint run();

private:
    void addChar(char c);
    void closePiece();
    void newLine();
    std::size_t interpret(std::size_t at);
    // Reads an argument at `at` ("{" or "," opens it); returns the text and the position after.
    std::pair<std::string, std::size_t> readArgument(std::size_t at) const;
    void setStyle(unsigned flag, bool on);
    std::size_t picture(char kind, std::size_t at);
    void offset(char kind, const std::string &arg);

    platform::Canvas &m_canvas;
    std::string_view m_text;
    Rect m_rect;
    bool m_draw;
    unsigned m_format;
    const ImageList *m_images;
    FontRestorer m_restorer;

    // Characters collected since the last flush, all in the same font; must be flushed before the
    // font or the pen position changes.
    std::string m_piece;
    // Off between "/{" and "/}", where other slashes are plain text.
    bool m_commands = true;
    // True until the line has been given a height by text or by a tall enough picture.
    bool m_lineStart = true;
    int m_lineHeight = 0;
    int m_lineWidth = 0;
    int m_totalHeight = 0;
    int m_maxWidth = 0;
    // Left and Top are where the next piece goes; Right and Bottom are the limits of the box.
    Rect m_pos;
};

QPoint FormattedTextRun::run()
{
    const std::size_t n = m_text.size();
    std::size_t p = 0;
    while (p < n) {
        const char c = m_text[p];
        if (c == '\n') {
            newLine();
            ++p;
        } else if (c == '\r') {
            if (!m_lineStart)
                newLine();
            ++p;
        } else if (c == '/' && p + 1 < n && m_text[p + 1] == '{') {
            closePiece();
            m_commands = false;
            p += 2;
        } else if (c == '/' && p + 1 < n && m_text[p + 1] == '}') {
            closePiece();
            m_commands = true;
            p += 2;
        } else if (c == '/' && p + 1 < n && m_commands) {
            // Flushing here covers every command, so interpret() can change the font at once. A
            // slash that is the last character never gets here and is printed.
            closePiece();
            p = interpret(p + 1);
        } else {
            addChar(c);
            ++p;
        }
    }
    closePiece();
    // The last line has no line break to add its height.
    m_totalHeight += m_lineHeight;
    // x is a right edge, including the left of the box, while y is a plain height without its top.
    return QPoint(m_rect.Left + std::max(m_maxWidth, m_lineWidth), m_totalHeight);
}

void FormattedTextRun::addChar(char c)
{
    if (m_lineStart) {
        // Added, not assigned, so that a vertical offset given before the first character still
        // counts: "/oh{4}" and text 16 high make a line of 20. A larger font later in the line
        // does not raise this value.
        m_lineHeight += m_canvas.TextHeight("Wg");
        m_lineStart = false;
    }
    m_piece += c;
}

void FormattedTextRun::closePiece()
{
    if (m_piece.empty())
        return;
    if (!m_draw) {
        Rect r = m_pos;
        if (m_format & platform::DT_WORDBREAK) {
            m_canvas.DrawText(m_piece, r, platform::DT_CALCRECT | platform::DT_WORDBREAK);
            // The wrapped piece may span several lines, so its whole height replaces the height of
            // one text line.
            m_lineHeight = r.Height();
        } else {
            m_canvas.DrawText(m_piece, r, platform::DT_CALCRECT | platform::DT_SINGLELINE);
        }
        m_pos.Left += r.Width();
        m_lineWidth += r.Width();
    } else if (m_pos.Left < m_rect.Right) {
        Rect r = m_pos;
        // DT_CALCRECT only computes the extent, into r, which gives the advance; the drawing uses
        // a fresh copy of the box. Once the pen is at the right edge, pieces are dropped and the
        // width stops growing.
        m_canvas.DrawText(m_piece, r, m_format | platform::DT_CALCRECT);
        Rect target = m_pos;
        m_canvas.DrawText(m_piece, target, m_format);
        m_pos.Left += r.Width();
        m_lineWidth += r.Width();
    }
    m_piece.clear();
}

void FormattedTextRun::newLine()
{
    // Must come first, because the flush still uses the old pen position and adds to the width
    // taken over below.
    closePiece();
    m_lineStart = true;
    m_totalHeight += m_lineHeight;
    m_maxWidth = std::max(m_maxWidth, m_lineWidth);
    // The top is derived from the summed heights, so offsets within a line do not carry over by
    // themselves: with a top of 10 and two lines of 16, the third starts at 42.
    m_pos = Rect(m_rect.Left,
                 m_rect.Top + m_totalHeight,
                 m_draw ? m_rect.Right : kUnbounded,
                 m_draw ? m_rect.Bottom : kUnbounded);
    m_lineHeight = 0;
    m_lineWidth = 0;
}

std::pair<std::string, std::size_t> FormattedTextRun::readArgument(std::size_t at) const
{
    if (at >= m_text.size() || (m_text[at] != '{' && m_text[at] != ','))
        return {std::string(), at};
    std::size_t i = at + 1;
    std::string arg;
    // A closing brace is consumed but a comma is left in place, so a second call can start on it.
    // For "{ab,30}" at 0 the first call returns "ab" and 3, the second "30" and 7. Without a
    // terminator the argument runs to the end of the text.
    while (i < m_text.size() && m_text[i] != '}' && m_text[i] != ',')
        arg += m_text[i++];
    if (i < m_text.size() && m_text[i] == '}')
        ++i;
    return {arg, i};
}

void FormattedTextRun::setStyle(unsigned flag, bool on)
{
    platform::Font &font = m_canvas.font();
    font.setStyle(on ? (font.Style() | flag) : (font.Style() & ~flag));
}

// Takes the position of the letter after the slash and returns the position where plain reading
// resumes. run() guarantees that the letter exists.
std::size_t FormattedTextRun::interpret(std::size_t at)
{
    const std::size_t n = m_text.size();
    const char code = m_text[at];
    const char next = at + 1 < n ? m_text[at + 1] : '\0';
    platform::Font &font = m_canvas.font();
    switch (code) {
    case 'b':
    case 'u':
        // A zero right after the letter is part of the command, so "/b0" ends bold and text meant
        // to follow "/b" cannot begin with 0.
        setStyle(code == 'b' ? platform::fsBold : platform::fsUnderline, next != '0');
        return next == '0' ? at + 2 : at + 1;
    case 'i':
        if (next == '0') {
            setStyle(platform::fsItalic, false);
            return at + 2;
        }
        // These letters may also be ordinary text after "/i"; picture() decides by whether an
        // argument follows. "/ihello" turns italic on and prints "hello".
        if (next == 'd' || next == 'h' || next == 'm' || next == 'n' || next == 'p' || next == 's')
            return picture(next, at + 1);
        setStyle(platform::fsItalic, true);
        return at + 1;
    case 's':
        if (next == '0') {
            setStyle(platform::fsStrikeOut, false);
            return at + 2;
        }
        if (next == '{') {
            auto [arg, after] = readArgument(at + 1);
            // A sign makes the size relative to the current one, so "/s{-2}" takes size 10 to 8.
            // An argument starting with 0 restores the kept height, and other integers are
            // absolute sizes.
            if (!arg.empty() && (arg[0] == '+' || arg[0] == '-'))
                font.setSize(font.Size() + static_cast<int>(platform::StrToIntDef(arg, 0)));
            else if (!arg.empty() && arg[0] == '0')
                font.setHeight(m_restorer.kept().Height());
            else
                font.setSize(IsIntegerText(arg) ? static_cast<int>(platform::StrToIntDef(arg, 0))
                                                : 0);
            return after;
        }
        setStyle(platform::fsStrikeOut, true);
        return at + 1;
    case 'c': {
        auto [arg, after] = readArgument(at + 1);
        // Text that is not a colour leaves the font colour alone, but the argument is consumed all
        // the same.
        if (auto color = platform::StringToColor(arg))
            font.setColor(*color);
        return after;
    }
    case 'f': {
        if (next == '0') {
            font.setName(m_restorer.kept().Name());
            return at + 2;
        }
        auto [arg, after] = readArgument(at + 1);
        font.setName(arg);
        return after;
    }
    case 'l': {
        auto [arg, after] = readArgument(at + 1);
        if (auto color = platform::StringToColor(arg)) {
            m_canvas.pen().Color = *color;
            m_canvas.MoveTo(m_pos.Left, m_pos.Top);
            m_canvas.LineTo(std::min(m_pos.Right, SHRT_MAX), m_pos.Top);
        }
        return after;
    }
    case 'o':
        if (next == 'w' || next == 'W' || next == 'h' || next == 'H') {
            auto [arg, after] = readArgument(at + 2);
            offset(next, arg);
            return after;
        }
        break; // printed as it stands
    case '#':
        newLine();
        return at + 1;
    default:
        break;
    }
    // An unknown command is printed with its slash. This also consumes the second slash of "//b",
    // which therefore prints unchanged instead of turning bold on.
    addChar('/');
    addChar(code);
    return at + 1;
}

void FormattedTextRun::offset(char kind, const std::string &arg)
{
    int amount = 0;
    if (IsIntegerText(arg)) {
        amount = static_cast<int>(platform::StrToIntDef(arg, 0));
    } else {
        // An argument that is not a number stands for its own extent in the current font, so
        // "/ow{abc}" skips the width of "abc".
        Rect r(0, 0, kUnbounded, kUnbounded);
        m_canvas.DrawText(arg, r, platform::DT_CALCRECT | platform::DT_SINGLELINE);
        amount = (kind == 'w' || kind == 'W') ? r.Width() : r.Height();
    }
    switch (kind) {
    case 'w':
        m_pos.Left += amount;
        m_lineWidth += amount;
        break;
    case 'W':
        m_pos.Left -= amount;
        m_lineWidth -= amount;
        break;
    case 'h':
        m_pos.Top += amount;
        // The line height changes along with the pen, so the lines below shift by the same amount.
        m_lineHeight += amount;
        break;
    default:
        m_pos.Top -= amount;
        m_lineHeight -= amount;
        break;
    }
}

std::size_t FormattedTextRun::picture(char kind, std::size_t at)
{
    // `at` is the position of the picture letter.
    const std::size_t n = m_text.size();
    if (at + 1 >= n || (m_text[at + 1] != '{' && m_text[at + 1] != ',')) {
        setStyle(platform::fsItalic, true);
        return at; // the letter is printed as text
    }
    auto [name, after] = readArgument(at + 1);
    int level = 50;
    // Only this kind takes a second argument, the blend level; "/id{name,30}" blends at 30, and a
    // missing or non-numeric level gives 50.
    if (kind == 'd' && after < n && m_text[after] == ',') {
        auto [second, end] = readArgument(after);
        level = static_cast<int>(platform::StrToIntDef(second, 50));
        after = end;
    }

    // This is the shared image itself, not a copy, so each picture command overwrites what the
    // previous one left there.
    QImage &glyph = GlyphBitmap();
    QImage source;
    // With an image list, a name starting with a digit is an index into it; otherwise the name is
    // looked up as a glyph resource.
    if (m_images && !name.empty() && name[0] >= '0' && name[0] <= '9')
        source = m_images->Image(static_cast<int>(platform::StrToIntDef(name, 0)));
    else
        source = LoadGlyphResource(name);
    const QColor background = platform::toQColor(m_canvas.brush().Color);
    // When no picture is found, the shared image keeps its earlier size and is only filled with
    // the background, so the pen still advances by that width.
    if (!source.isNull())
        glyph = QImage(source.size(), QImage::Format_RGB32);
    else if (glyph.isNull())
        glyph = QImage(0, 0, QImage::Format_RGB32);
    glyph.fill(background);
    // The inner scope ends the painter before the effects below work on the same image.
    // Transparent parts of the source show the brush colour filled in above.
    if (!source.isNull()) {
        QPainter p(&glyph);
        p.drawImage(0, 0, source);
    }
    switch (kind) {
    case 'h':
        ApplyGlyphEffect(glyph, glyph, TGlyphEffect::Hatched, platform::clWhite);
        break;
    case 'n':
        ApplyGlyphEffect(glyph, glyph, TGlyphEffect::Negative, platform::clWhite);
        break;
    case 's':
        ApplyGlyphEffect(glyph, glyph, TGlyphEffect::Selected, platform::clWhite);
        break;
    case 'd':
        // The top left pixel supplies the colour to blend with, so an empty image has to be
        // skipped.
        if (!glyph.isNull() && glyph.width() > 0 && glyph.height() > 0)
            BlendBitmap(glyph, glyph, platform::fromQColor(QColor(glyph.pixel(0, 0))), level);
        break;
    default:
        break;
    }
    const int w = glyph.width();
    // Only this kind can raise the line. Clearing the flag keeps later text from adding its own
    // height: a picture 24 high followed by text 16 high gives 24, not 40.
    if (kind == 'p' && glyph.height() > m_lineHeight) {
        m_lineHeight = glyph.height();
        m_lineStart = false;
    }
    if (m_draw && m_pos.Left < m_pos.Right && w > 0)
        DrawBitmapAt(m_canvas,
                     glyph,
                     Rect(m_pos.Left, m_pos.Top, m_pos.Left + w, m_pos.Top + glyph.height()),
                     false,
                     true);
    // The advance does not depend on drawing, so measuring yields the same width.
    m_pos.Left += w;
    m_lineWidth += w;
    return after;
}

} // namespace

QPoint DrawFormattedText(platform::Canvas &canvas,
                         std::string_view text,
                         const Rect &rect,
                         bool draw,
                         unsigned format,
                         const ImageList *images)
{
    if (text.empty())
        return QPoint(rect.Left, 0);
    FormattedTextRun run(canvas, text, rect, draw, format, images);
    return run.run();
}

QPoint DrawFormattedText(platform::Canvas &canvas,
                         const char *text,
                         const Rect &rect,
                         bool draw,
                         unsigned format,
                         const ImageList *images)
{
    // A null pointer gives x 0, whereas an empty string gives the left edge of the box.
    if (!text)
        return QPoint(0, 0);
    return DrawFormattedText(canvas, std::string_view(text), rect, draw, format, images);
}

// One image for the whole program, created on first use; callers get a reference, and its content
// lasts only until the next picture command.
QImage &GlyphBitmap()
{
    static QImage bitmap;
    return bitmap;
}

int GetFontMaxCharWidth(const platform::Font &font)
{
    platform::Canvas canvas;
    canvas.font().Assign(font);
    return canvas.metrics().maxWidth();
}

int GetFontHeight(const platform::Font &font)
{
    platform::Canvas canvas;
    canvas.font().Assign(font);
    return canvas.metrics().height();
}

// With a canvas, its current font is measured and the font argument is ignored; the argument
// counts only when the canvas is null.
int GetTextHeight(const platform::Font &font, std::string_view text, platform::Canvas *canvas)
{
    if (canvas)
        return canvas->TextHeight(text);
    platform::Canvas screen;
    screen.font().Assign(font);
    return screen.TextHeight(text);
}

} // namespace widgets
