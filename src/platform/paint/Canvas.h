#pragma once

#include "platform/paint/CanvasColors.h"
#include "platform/paint/CanvasRect.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace platform {

// DrawText flags, with the values of the Windows API, so stored format words keep meaning.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;

// DrawEdge edges and flags (Windows values).
constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_SUNKENOUTER = 0x2;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x1;
constexpr unsigned BF_TOP = 0x2;
constexpr unsigned BF_RIGHT = 0x4;
constexpr unsigned BF_BOTTOM = 0x8;
constexpr unsigned BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr unsigned BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr unsigned BF_MIDDLE = 0x800;
constexpr unsigned BF_SOFT = 0x1000;
constexpr unsigned BF_ADJUST = 0x2000;
constexpr unsigned BF_FLAT = 0x4000;
constexpr unsigned BF_MONO = 0x8000;

// Font styles (a small set).
constexpr unsigned fsBold = 0x1;
constexpr unsigned fsItalic = 0x2;
constexpr unsigned fsUnderline = 0x4;
constexpr unsigned fsStrikeOut = 0x8;

// The suite's default font: the canvas, the forms and the grid titles start with it.
inline constexpr const char *DefaultFontName = "Tahoma";

// Where Debian's fonts-wine keeps its Tahoma, outside fontconfig's folders.
inline constexpr const char *kWineFontFolder = "/usr/share/wine/fonts/";

// The family that stands in for a Windows font on this system: Tahoma and MS Sans Serif are
// drawn with the registered Tahoma of fonts-wine (DejaVu Sans without it), Verdana with DejaVu
// Sans, Arial with Liberation Sans; other names stay. The one place of the mapping.
std::string substituteFontFamily(std::string_view family);
// Registers the fonts of fonts-wine and the same mapping with Qt, so QFonts made elsewhere with
// these names agree. Once per process, after the QApplication exists.
void installFontSubstitutions();
// Registers the Tahoma files of a folder with Qt; true when one of them holds a Tahoma.
bool registerTahomaFiles(const std::string &folder);

// How glyph edges are drawn: smoothed as the desktop does it, or hard (small white text on a
// coloured drag image stays crisp).
enum class FontQuality { Default, NonAntialiased };

// A font description as the suite's drawing code handles it: a name, a height in pixels
// (negative: character height, as the suite stores it), a style set and a colour; a change
// handler lets owners notice edits (a grid column marks its font as assigned).
class Font final
{
public:
    Font();
    Font(const Font &other);
    Font &operator=(const Font &other); // copies the description, keeps the change handler

    const std::string &Name() const { return m_name; }
    void setName(std::string_view name);
    int Height() const { return m_height; }
    void setHeight(int height);
    // Points at PixelsPerInch: -MulDiv(Height, 72, PixelsPerInch).
    int Size() const;
    void setSize(int points);
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void setPixelsPerInch(int ppi);
    unsigned Style() const { return m_style; }
    void setStyle(unsigned style);
    bool hasStyle(unsigned flag) const { return (m_style & flag) != 0; }
    TColor Color() const { return m_color; }
    void setColor(TColor color);
    int Charset() const { return m_charset; }
    void setCharset(int charset);
    FontQuality Quality() const { return m_quality; }
    void setQuality(FontQuality quality);

    // Copies name, height, style, colour, character set and quality; one change notification.
    void Assign(const Font &other);
    // The same description (the handle test of the suite compares by value here).
    bool sameAs(const Font &other) const;
    // Bumped by every change; drawing code caches on it.
    std::uint64_t revision() const { return m_revision; }

    std::function<void()> OnChange;

    QFont toQFont() const;

private:
    void changed();

    std::string m_name = DefaultFontName;
    int m_height = -11;
    int m_pixelsPerInch = 96;
    unsigned m_style = 0;
    TColor m_color = clWindowText;
    int m_charset = 1;
    FontQuality m_quality = FontQuality::Default;
    std::uint64_t m_revision = 0;
};

enum class BrushStyle { Solid, Clear };

// Fill colour and style of a canvas.
struct Brush
{
    TColor Color = clWhite;
    BrushStyle Style = BrushStyle::Solid;
};

enum class PenStyle { Solid, Dash, Dot, Clear };
enum class PenMode { Copy, Not, Xor, NotXor };

// Line colour, width, style and raster mode of a canvas.
struct Pen
{
    TColor Color = clBlack;
    int Width = 1;
    PenStyle Style = PenStyle::Solid;
    PenMode Mode = PenMode::Copy;
};

// A drawing surface in the manner of the suite's canvas: Font, Brush and Pen are state that
// event handlers change between calls, and the primitives (TextOut, DrawText with its flags,
// FillRect, DrawEdge...) read them. Without a painter the canvas only measures, like a
// screen device context. Coordinates are pixels with exclusive right and bottom edges.
class Canvas
{
public:
    Canvas();
    explicit Canvas(QPainter *painter);
    virtual ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    Font &font() { return m_font; }
    const Font &font() const { return m_font; }
    Brush &brush() { return m_brush; }
    const Brush &brush() const { return m_brush; }
    Pen &pen() { return m_pen; }
    const Pen &pen() const { return m_pen; }
    QPainter *painter() const { return m_painter; }
    void setPainter(QPainter *painter) { m_painter = painter; }

    // Text. TextOut paints the text's background in the brush colour unless the brush is
    // clear; DrawText never paints a background.
    virtual void TextOut(int x, int y, std::string_view text);
    virtual void TextRect(const Rect &rect, int x, int y, std::string_view text);
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);
    QSize TextExtent(std::string_view text);
    // The system's DrawText: lines, word breaks, alignment, ellipses, prefixes, clipping;
    // with DT_CALCRECT only Rect's right and bottom are set to the text's extent. Returns
    // the height of the text.
    virtual int DrawText(std::string_view text, Rect &rect, unsigned format);

    // Shapes.
    virtual void FillRect(const Rect &rect);
    virtual void FrameRect(const Rect &rect);
    virtual void Rectangle(const Rect &rect);
    void MoveTo(int x, int y) { m_penPos = QPoint(x, y); }
    virtual void LineTo(int x, int y);
    QPoint PenPos() const { return m_penPos; }
    virtual void Polyline(const std::vector<QPoint> &points);
    virtual void Polygon(const std::vector<QPoint> &points);
    virtual void DrawFocusRect(const Rect &rect);
    // Windows' DrawEdge; with BF_ADJUST the rectangle shrinks by the drawn edges.
    virtual void DrawEdge(Rect &rect, unsigned edge, unsigned flags);

    // Pictures: at their own size, or stretched into a rectangle; transparent pictures use
    // their alpha channel.
    virtual void Draw(int x, int y, const QImage &image);
    virtual void StretchDraw(const Rect &rect, const QImage &image);

    // Metrics of the current font.
    const QFontMetrics &metrics();
    // The height of "Wg", the suite's measure of a text line.
    int LineHeight();
    // The width of a one-line text in 1/64 pixels as the font's advances add up before
    // rounding (kerning is off, so a line is the sum of its words and blanks): wrapping and
    // eliding measure each word once. Rounded half up, it is the metrics' width.
    int TextAdvance64(const QString &text);
    // How far the current font's capital accents (the dots of "Ä") reach above its ascent:
    // some fonts put them outside the line box that the ascent and descent make.
    int AccentRise();

protected:
    // Paints one prepared line of text with its top-left corner at (x, y).
    virtual void paintTextLine(int x, int y, const QString &line, const Rect *clip);
    void applyFont();
    void applyPen();
    void applyBrush();

private:
    QPainter *m_painter = nullptr;
    Font m_font;
    Brush m_brush;
    Pen m_pen;
    QPoint m_penPos;
};

} // namespace platform
