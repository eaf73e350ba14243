#include "platform/paint/Canvas.h"

#include "platform/Logging.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace platform {

namespace {

// Computes a * b / c rounded to the nearest integer; the product is formed in double, so it cannot
// overflow int. 8 points at 96 pixels per inch give 8 * 96 / 72 = 10.67, so 11. A zero divisor
// gives -1.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

// QFont and metrics per description; building them is the expensive part of text drawing,
// and a grid switches between a handful of fonts for every cell.
struct FontEntry
{
    QFont font;
    QFontMetrics metrics;
    QFontMetricsF exact; // advances unrounded, in whole 1/64 pixels
    // Pixels by which the marks on capital letters stand above the ascent. top() is negative above
    // the baseline: -13 with an ascent of 11 gives 2. Marks that fit give 0.
    int accentRise;
    // Word advances in 1/64 pixels: grid texts repeat their words from cell to cell and from
    // paint to paint, and wrapping asks for each word once per line it tries.
    QHash<QString, int> words;
    // Advance of one blank in 1/64 pixels. It is measured with `exact`, so it must stay declared
    // after it: members are initialised in the order of declaration.
    int blank;
    explicit FontEntry(const QFont &f)
        : font(f)
        , metrics(f)
        , exact(f)
        , accentRise(
              std::max(0,
                       -metrics.tightBoundingRect(QStringLiteral(u"\u00C4\u00D6\u00DC\u00C5")).top()
                           - metrics.ascent()))
        , blank(advance64(QStringLiteral(" ")))
    {}
    // Whole 1/64 pixels let many pieces be summed as integers without rounding each to a full
    // pixel: 5.5 pixels become 352.
    int advance64(const QString &text) const
    {
        return static_cast<int>(std::lround(exact.horizontalAdvance(text) * 64));
    }
    int wordAdvance64(const QString &word)
    {
        // Two blanks in a row enclose an empty word, which has no width.
        if (word.isEmpty())
            return 0;
        if (const auto known = words.constFind(word); known != words.constEnd())
            return *known;
        // A bound, not a working set: a grid of distinct texts must not grow it for ever.
        static constexpr qsizetype kKeptWords = 8192;
        // Drops everything at the limit; words still needed are simply measured again.
        if (words.size() >= kKeptWords)
            words.clear();
        const int advance = advance64(word);
        words.insert(word, advance);
        return advance;
    }
};

using FontKey = std::tuple<std::string, int, unsigned, FontQuality>;

// Colour and charset are not in the key because buildFont() does not use them, so fonts that
// differ only in colour share an entry. Entries are not removed, so the references entryFor()
// hands out stay valid.
std::map<FontKey, std::unique_ptr<FontEntry>> &fontCache()
{
    static std::map<FontKey, std::unique_ptr<FontEntry>> cache;
    return cache;
}

QFont buildFont(const std::string &family,
                int pixelSize,
                unsigned style,
                FontQuality quality = FontQuality::Default)
{
    QFont f(QString::fromStdString(substituteFontFamily(family)));
    // Qt does not accept a pixel size of zero or less.
    f.setPixelSize(std::max(1, pixelSize));
    f.setBold((style & fsBold) != 0);
    f.setItalic((style & fsItalic) != 0);
    f.setUnderline((style & fsUnderline) != 0);
    f.setStrikeOut((style & fsStrikeOut) != 0);
    f.setKerning(false); // pieces are measured one by one and must add up to the whole
    if (quality == FontQuality::NonAntialiased)
        f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The sign of the height picks its meaning. A negative one is the character height and is used
// directly: -11 gives 11 pixels.
int pixelSizeFor(const Font &font)
{
    const int h = font.Height();
    if (h < 0)
        return -h;
    if (h == 0)
        return 13; // the system's default character height
    // A positive height is the cell height (with internal leading).
    const QFont probe = buildFont(font.Name(), 100, font.Style());
    // Scales from a probe of 100 pixels: if its cell is 125 high, a wanted cell of 20 gives 20 *
    // 100 / 125 = 16. A probe without a height leaves h as it is.
    const int cell = QFontMetrics(probe).height();
    return std::max(1, cell > 0 ? static_cast<int>(std::lround(h * 100.0 / cell)) : h);
}

FontEntry &entryFor(const Font &font)
{
    const int px = pixelSizeFor(font);
    // Holds the resolved pixel size, so a positive and a negative height that come to the same
    // size share an entry.
    FontKey key(font.Name(),
                px,
                font.Style() & (fsBold | fsItalic | fsUnderline | fsStrikeOut),
                font.Quality());
    auto &cache = fontCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        installFontSubstitutions();
        it = cache
                 .emplace(key,
                          std::make_unique<FontEntry>(
                              buildFont(font.Name(), px, font.Style(), font.Quality())))
                 .first;
    }
    return *it->second;
}

QColor edgeColor(TColor c)
{
    return toQColor(c);
}

} // namespace

namespace {

// Set once the metric-compatible Tahoma is registered; the mapping then keeps the name.
bool g_tahomaRegistered = false;

// fonts-wine's bold Tahoma has the bold advances over regular-weight outlines, so bold text
// drew thin, only spaced wider (the grid's bold rows of unpaid invoices looked regular). A
// weight below bold and no bold style bits make Qt embolden the outlines itself while the
// advances stay those of the bold face. False for data that is no sfnt or not bold.
bool markBoldForEmboldening(QByteArray &font)
{
    const auto size = static_cast<std::size_t>(font.size());
    const auto u16 = [&](std::size_t at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto u32 = [&](std::size_t at) { return qFromBigEndian<quint32>(font.constData() + at); };
    if (size < 12)
        return false;
    const std::size_t tables = u16(4);
    // Each table record takes 16 bytes after the 12 byte header, so 10 tables need 172 bytes.
    // Shorter data is turned down before a record is read.
    if (12 + tables * 16 > size)
        return false;
    std::size_t os2 = 0;
    std::size_t head = 0;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + i * 16;
        const std::size_t offset = u32(record + 8);
        const std::size_t length = u32(record + 12);
        // Subtracts instead of adding offset and length, so no sum can wrap. One table reaching
        // past the data rejects the font.
        if (offset > size || length > size - offset)
            return false;
        // The least lengths cover the fields changed below: two bytes at 62 need 64, and two bytes
        // at 44 need 46.
        if (font.mid(static_cast<qsizetype>(record), 4) == "OS/2" && length >= 64)
            os2 = offset;
        else if (font.mid(static_cast<qsizetype>(record), 4) == "head" && length >= 46)
            head = offset;
    }
    // An offset of 0 means the table was not found. This is the last check before the first
    // change, so false leaves the data untouched.
    if (os2 == 0 || head == 0 || u16(os2 + 4) < 700)
        return false;
    constexpr quint16 SemiBold = 600;
    constexpr quint16 FsBold = 0x20;
    constexpr quint16 MacBold = 0x1;
    qToBigEndian<quint16>(SemiBold, font.data() + os2 + 4);
    // Clears only the bold bit; the other style bits, such as italic, stay.
    qToBigEndian<quint16>(u16(os2 + 62) & ~FsBold, font.data() + os2 + 62);
    qToBigEndian<quint16>(u16(head + 44) & ~MacBold, font.data() + head + 44);
    return true;
}

} // namespace

bool registerTahomaFiles(const std::string &folder)
{
    // Only the Tahoma files: the folder's other fonts (Courier, MS Sans Serif, System) would
    // take the place of the fonts the mapping chose for those names.
    const QDir dir(Cp1252::toQString(folder));
    const QStringList files = dir.entryList(
        {QStringLiteral("tahoma*.ttf"), QStringLiteral("Tahoma*.ttf")}, QDir::Files, QDir::Name);
    bool tahoma = false;
    for (const QString &file : files) {
        QFile input(dir.filePath(file));
        QByteArray data;
        if (input.open(QIODevice::ReadOnly))
            data = input.readAll();
        // Changed data is registered from memory, since the file on disk stays as it is. A file
        // that could not be read leaves `data` empty, which is turned down, and Qt gets the path
        // instead.
        const int id = markBoldForEmboldening(data)
                           ? QFontDatabase::addApplicationFontFromData(data)
                           : QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) {
            qCWarning(lcPlatform) << "Font file could not be registered, skipped:"
                                  << dir.filePath(file);
            continue;
        }
        // One file that really brings the family is enough; the file name alone does not count.
        if (QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Tahoma"),
                                                                Qt::CaseInsensitive))
            tahoma = true;
    }
    return tahoma;
}

// Takes a Windows-1252 name and gives UTF-8, which buildFont() needs for fromStdString(). The
// answer for the first two names depends on whether the Tahoma files are registered yet.
std::string substituteFontFamily(std::string_view family)
{
    if (Cp1252::sameText(family, DefaultFontName) || Cp1252::sameText(family, "MS Sans Serif"))
        return g_tahomaRegistered ? DefaultFontName : "DejaVu Sans";
    if (Cp1252::sameText(family, "Verdana"))
        return "DejaVu Sans";
    if (Cp1252::sameText(family, "Arial"))
        return "Liberation Sans";
    return Cp1252::toUtf8(family);
}

void installFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The forms are sized in pixels for Tahoma; fonts-wine puts a metric-compatible one
    // outside fontconfig's folders. Without it the wider DejaVu Sans stands in.
    g_tahomaRegistered = registerTahomaFiles(kWineFontFolder);
    // Runs after the registration because substituteFontFamily() reads its result. Names that map
    // to themselves get no entry. The entries serve QFonts made by name without buildFont().
    for (const char *name : {DefaultFontName, "Verdana", "MS Sans Serif", "Arial"}) {
        const std::string target = substituteFontFamily(name);
        if (!Cp1252::sameText(target, name))
            QFont::insertSubstitution(QString::fromLatin1(name), QString::fromStdString(target));
    }
}

// ---- Font ----------------------------------------------------------------------------

Font::Font() = default;

// Copies the attributes but neither OnChange nor m_revision, so a change to the copy does not call
// the source's handler.
Font::Font(const Font &other)
    : m_name(other.m_name)
    , m_height(other.m_height)
    , m_pixelsPerInch(other.m_pixelsPerInch)
    , m_style(other.m_style)
    , m_color(other.m_color)
    , m_charset(other.m_charset)
    , m_quality(other.m_quality)
{}

Font &Font::operator=(const Font &other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

// Like the setters below for height, style, colour, charset and quality, it calls OnChange only
// when the value differs.
void Font::setName(std::string_view name)
{
    if (m_name == name)
        return;
    m_name = std::string(name);
    changed();
}

void Font::setHeight(int height)
{
    if (m_height == height)
        return;
    m_height = height;
    changed();
}

// A height of -11 at 96 pixels per inch gives 11 * 72 / 96 = 8.25, so 8 points. A positive cell
// height comes out as a negative size.
int Font::Size() const
{
    return -mulDiv(m_height, 72, m_pixelsPerInch);
}

// Stores a negative height: 8 points at 96 pixels per inch become -11. A later setPixelsPerInch()
// does not convert it again.
void Font::setSize(int points)
{
    setHeight(-mulDiv(points, m_pixelsPerInch, 72));
}

// Reports no change, because only the conversion between points and height uses the value. Zero
// and less are ignored, since Size() divides by it.
void Font::setPixelsPerInch(int ppi)
{
    if (ppi > 0)
        m_pixelsPerInch = ppi;
}

void Font::setStyle(unsigned style)
{
    if (m_style == style)
        return;
    m_style = style;
    changed();
}

void Font::setColor(TColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    changed();
}

void Font::setCharset(int charset)
{
    if (m_charset == charset)
        return;
    m_charset = charset;
    changed();
}

void Font::setQuality(FontQuality quality)
{
    if (m_quality == quality)
        return;
    m_quality = quality;
    changed();
}

// Reports one change for all attributes together, even when none differs. The font keeps its own
// handler.
void Font::Assign(const Font &other)
{
    m_name = other.m_name;
    m_height = other.m_height;
    m_pixelsPerInch = other.m_pixelsPerInch;
    m_style = other.m_style;
    m_color = other.m_color;
    m_charset = other.m_charset;
    m_quality = other.m_quality;
    changed();
}

// Pixels per inch are not compared: the height alone fixes the size drawn.
bool Font::sameAs(const Font &other) const
{
    return Cp1252::sameText(m_name, other.m_name) && m_height == other.m_height
           && m_style == other.m_style && m_color == other.m_color && m_charset == other.m_charset
           && m_quality == other.m_quality;
}

void Font::changed()
{
    // Counted before the call, so the handler already sees the new revision.
    ++m_revision;
    if (OnChange)
        OnChange();
}

// The QFont carries no colour; applyFont() sets that as the painter's pen.
QFont Font::toQFont() const
{
    return entryFor(*this).font;
}

// ---- Canvas --------------------------------------------------------------------------

Canvas::Canvas() = default;

Canvas::Canvas(QPainter *painter)
    : m_painter(painter)
{}

Canvas::~Canvas() = default;

const QFontMetrics &Canvas::metrics()
{
    return entryFor(m_font).metrics;
}

// Adds up cached words and blanks: "ab  cd" is ab, blank, an empty word, blank, cd. The sum fits
// the whole text because buildFont() turns kerning off. After a trailing blank the last word is
// empty and adds 0.
int Canvas::TextAdvance64(const QString &text)
{
    FontEntry &entry = entryFor(m_font);
    int total = 0;
    qsizetype start = 0;
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0;
         blank = text.indexOf(QLatin1Char(' '), start)) {
        total += entry.wordAdvance64(text.sliced(start, blank - start)) + entry.blank;
        start = blank + 1;
    }
    return total + entry.wordAdvance64(text.sliced(start));
}

int Canvas::AccentRise()
{
    return entryFor(m_font).accentRise;
}

int Canvas::LineHeight()
{
    return metrics().height();
}

int Canvas::TextWidth(std::string_view text)
{
    return metrics().horizontalAdvance(Cp1252::toQString(text));
}

// Always the height of one line, whatever the text, also when it is empty.
int Canvas::TextHeight(std::string_view)
{
    return metrics().height();
}

QSize Canvas::TextExtent(std::string_view text)
{
    return QSize(TextWidth(text), TextHeight(text));
}

void Canvas::applyFont()
{
    if (!m_painter)
        return;
    const FontEntry &entry = entryFor(m_font);
    if (m_painter->font() != entry.font)
        m_painter->setFont(entry.font);
    // Replaces the painter's pen, so a method that draws lines afterwards has to call applyPen()
    // first.
    m_painter->setPen(toQColor(m_font.Color()));
}

void Canvas::applyPen()
{
    if (!m_painter)
        return;
    if (m_pen.Style == PenStyle::Clear) {
        m_painter->setPen(Qt::NoPen);
    } else {
        QPen pen(toQColor(m_pen.Color));
        // Width 0 is Qt's cosmetic pen, one pixel wide however the painter is scaled.
        pen.setWidth(m_pen.Width <= 1 ? 0 : m_pen.Width);
        pen.setStyle(m_pen.Style == PenStyle::Dash  ? Qt::DashLine
                     : m_pen.Style == PenStyle::Dot ? Qt::DotLine
                                                    : Qt::SolidLine);
        m_painter->setPen(pen);
    }
    // The mode stays on the painter, so each caller sets SourceOver again after drawing; later
    // fills and text would otherwise be combined with what lies under them.
    switch (m_pen.Mode) {
    case PenMode::Copy:
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    case PenMode::Not:
        m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case PenMode::Xor:
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case PenMode::NotXor:
        m_painter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    }
    m_painter->setRenderHint(QPainter::Antialiasing, false);
}

void Canvas::applyBrush()
{
    if (!m_painter)
        return;
    if (m_brush.Style == BrushStyle::Clear)
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(toQColor(m_brush.Color));
}

void Canvas::TextOut(int x, int y, std::string_view text)
{
    const QString line = Cp1252::toQString(text);
    const QFontMetrics &fm = metrics();
    const int width = fm.horizontalAdvance(line);
    if (m_painter && m_brush.Style == BrushStyle::Solid)
        m_painter->fillRect(QRect(x, y, width, fm.height()), toQColor(m_brush.Color));
    paintTextLine(x, y, line, nullptr);
    // Moves on even without a painter, so a following LineTo() starts at the right end of the
    // text, at its top.
    m_penPos = QPoint(x + width, y);
}

// Fills the whole rectangle, not just the area behind the text, and leaves the pen position alone.
void Canvas::TextRect(const Rect &rect, int x, int y, std::string_view text)
{
    if (m_painter && m_brush.Style == BrushStyle::Solid)
        m_painter->fillRect(rect.toQRect(), toQColor(m_brush.Color));
    paintTextLine(x, y, Cp1252::toQString(text), &rect);
}

void Canvas::paintTextLine(int x, int y, const QString &line, const Rect *clip)
{
    if (!m_painter || line.isEmpty())
        return;
    // Done before save(), so font and pen stay set and restore() takes back only the clip.
    applyFont();
    const QFontMetrics &fm = metrics();
    if (clip) {
        m_painter->save();
        // Intersecting keeps a clip the painter already has in force.
        m_painter->setClipRect(clip->toQRect(), Qt::IntersectClip);
    }
    // drawText() wants the baseline, while y is the top of the line: y 10 with an ascent of 11
    // gives 21.
    m_painter->drawText(QPoint(x, y + fm.ascent()), line);
    if (clip)
        m_painter->restore();
}

void Canvas::FillRect(const Rect &rect)
{
    if (!m_painter || m_brush.Style == BrushStyle::Clear || rect.IsEmpty())
        return;
    m_painter->fillRect(rect.toQRect(), toQColor(m_brush.Color));
}

// Uses the brush colour and not the pen, whatever the brush style. The - 1 at the bottom and right
// keeps the frame inside the rectangle.
void Canvas::FrameRect(const Rect &rect)
{
    if (!m_painter || rect.IsEmpty())
        return;
    const QColor c = toQColor(m_brush.Color);
    m_painter->fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), c);
    m_painter->fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), c);
    m_painter->fillRect(QRect(rect.Left, rect.Top, 1, rect.Height()), c);
    m_painter->fillRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), c);
}

void Canvas::Rectangle(const Rect &rect)
{
    if (!m_painter || rect.IsEmpty())
        return;
    // Filled before applyPen(), so the pen's mode touches only the outline.
    if (m_brush.Style == BrushStyle::Solid)
        m_painter->fillRect(rect.toQRect(), toQColor(m_brush.Color));
    if (m_pen.Style != PenStyle::Clear) {
        applyPen();
        m_painter->setBrush(Qt::NoBrush);
        // A one pixel outline covers one column and row more than the size passed: 9 for a width
        // of 10 covers columns 0 to 9.
        m_painter->drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void Canvas::LineTo(int x, int y)
{
    const QPoint from = m_penPos;
    // Set before the early return, so the position moves even when nothing is drawn.
    m_penPos = QPoint(x, y);
    if (!m_painter || m_pen.Style == PenStyle::Clear || from == m_penPos)
        return;
    // The end point itself is not drawn, as the system's lines do.
    auto sign = [](int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    // Goes back one pixel on each axis that moves: a line from (0,0) to (10,0) ends at (9,0).
    const QPoint last(x - sign(x - from.x()), y - sign(y - from.y()));
    applyPen();
    m_painter->drawLine(from, last);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Each segment leaves its end pixel to the next one, so an Xor pen does not invert the joints
// twice. The last point stays undrawn.
void Canvas::Polyline(const std::vector<QPoint> &points)
{
    if (points.empty())
        return;
    MoveTo(points.front().x(), points.front().y());
    for (std::size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x(), points[i].y());
}

void Canvas::Polygon(const std::vector<QPoint> &points)
{
    if (!m_painter || points.size() < 2)
        return;
    applyPen();
    applyBrush();
    // Closes the outline from the last point to the first. Fill and outline are one call, so the
    // pen's mode applies to both, unlike in Rectangle().
    m_painter->drawPolygon(points.data(), static_cast<int>(points.size()), Qt::WindingFill);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::DrawFocusRect(const Rect &rect)
{
    if (!m_painter || rect.IsEmpty())
        return;
    // A dotted frame that inverts what lies under it, so drawing it twice removes it.
    m_painter->save();
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Takes every second pixel: Left 0 and Right 10 give columns 0, 2, 4, 6 and 8.
    for (int x = rect.Left; x < rect.Right; x += 2) {
        m_painter->fillRect(QRect(x, rect.Top, 1, 1), Qt::white);
        m_painter->fillRect(QRect(x, rect.Bottom - 1, 1, 1), Qt::white);
    }
    // Starts two below the top because the top row has already inverted the corner, and a second
    // time would erase it. Stopping before Bottom - 1 spares the bottom row in the same way.
    for (int y = rect.Top + 2; y < rect.Bottom - 1; y += 2) {
        m_painter->fillRect(QRect(rect.Left, y, 1, 1), Qt::white);
        m_painter->fillRect(QRect(rect.Right - 1, y, 1, 1), Qt::white);
    }
    m_painter->restore();
}

// Draws up to two rings, each one pixel wide, on the sides named in `flags`, and can fill what is
// left. `rect` changes only with BF_ADJUST: 0, 0, 20, 20 with both rings on four sides becomes 2,
// 2, 18, 18.
void Canvas::DrawEdge(Rect &rect, unsigned edge, unsigned flags)
{
    // Outer ring first, then the inner one; top-left and bottom-right colours per kind.
    struct Ring
    {
        TColor topLeft;
        TColor bottomRight;
    };
    std::vector<Ring> rings;
    const bool mono = flags & BF_MONO;
    const bool flat = flags & BF_FLAT;
    const bool soft = flags & BF_SOFT;
    // Mono goes before flat, and flat before raised or sunken. When both outer bits are set,
    // raised wins.
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        if (mono)
            rings.push_back({clWindowFrame, clWindowFrame});
        else if (flat)
            rings.push_back({clBtnShadow, clBtnShadow});
        else if (edge & BDR_RAISEDOUTER)
            rings.push_back({soft ? clBtnHighlight : cl3DLight, cl3DDkShadow});
        else
            rings.push_back({clBtnShadow, clBtnHighlight});
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        if (mono || flat)
            rings.push_back({clBtnFace, clBtnFace});
        else if (edge & BDR_RAISEDINNER)
            rings.push_back({soft ? cl3DLight : clBtnHighlight, clBtnShadow});
        else
            rings.push_back({cl3DDkShadow, cl3DLight});
    }
    Rect r = rect;
    for (const Ring &ring : rings) {
        if (r.IsEmpty())
            break;
        if (m_painter) {
            const QColor tl = edgeColor(ring.topLeft);
            const QColor br = edgeColor(ring.bottomRight);
            // Top and left are painted first, so bottom and right take the corners they share.
            if (flags & BF_TOP)
                m_painter->fillRect(QRect(r.Left, r.Top, r.Width(), 1), tl);
            if (flags & BF_LEFT)
                m_painter->fillRect(QRect(r.Left, r.Top, 1, r.Height()), tl);
            if (flags & BF_BOTTOM)
                m_painter->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), br);
            if (flags & BF_RIGHT)
                m_painter->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), br);
        }
        // Shrinks only on the sides asked for, so the next ring lies directly inside. This also
        // runs without a painter, which lets BF_ADJUST serve for measuring.
        if (flags & BF_LEFT)
            ++r.Left;
        if (flags & BF_TOP)
            ++r.Top;
        if (flags & BF_RIGHT)
            --r.Right;
        if (flags & BF_BOTTOM)
            --r.Bottom;
    }
    if ((flags & BF_MIDDLE) && m_painter && !r.IsEmpty())
        m_painter->fillRect(r.toQRect(), toQColor(mono ? clWindow : clBtnFace));
    if (flags & BF_ADJUST)
        rect = r;
}

void Canvas::Draw(int x, int y, const QImage &image)
{
    if (m_painter && !image.isNull())
        m_painter->drawImage(QPoint(x, y), image);
}

// Scales the image to fill the rectangle, whatever its proportions; Draw() only places its top
// left corner.
void Canvas::StretchDraw(const Rect &rect, const QImage &image)
{
    if (m_painter && !image.isNull() && !rect.IsEmpty())
        m_painter->drawImage(rect.toQRect(), image);
}

} // namespace platform
