/*
 * Measures and draws menu entries: banner, background, selection, check mark, glyph, caption,
 * shortcut and sub-menu arrow. MeasureMenuItem and DrawMenuItem take the entry from
 * data.CurrentItem, resolve its look with effectiveOf, and share the helpers that decide on
 * images, checks and text, so the room measured follows what is drawn. Banner and background are
 * painted once for the whole menu into images in one shared PaintState, keyed by menuKey, and
 * copied to the canvas piece by piece. Measuring must start at entry 0 and go on in order, since
 * firstColumnPassed carries over between calls.
 */
#include "ui/menus/MenuPaint.h"

#include "controls/paint/ImageList.h"
#include "ui/menus/MenuHtml.h"
#include "ui/menus/OxMenus.h"

#include <QPainter>

namespace widgets {

using platform::Rect;
using platform::TColor;

namespace {

// One painted image and the menuKey it was painted for. There is a single slot per kind, so
// painting another menu replaces it. Key 0 marks a slot as stale.
struct CacheBits
{
    QImage bitmap;
    std::uint64_t key = 0;
};

// Shared by all menus, and kept between calls by state().
struct PaintState
{
    CacheBits background;
    CacheBits banner;
    MenuCacheState stats;
    // Set while measuring once the first column has ended; entry 0 clears it again.
    bool firstColumnPassed = false;
    // Key of a menu that was opened but not yet painted, or 0 when none is waiting.
    std::uint64_t openedMenu = 0;
};

PaintState &state()
{
    static PaintState s;
    return s;
}

// The settings an item is drawn with: its parent item's drop-down look, else the menu's.
struct Effective
{
    // Both pointers refer to objects of the menu or the parent item, so an Effective must not
    // outlive them.
    ToxBanner *banner;
    ToxMenuBack *background;
    TColor color;
    T3DEffect font3D;
    platform::Font font;
};

// Starts from the menu's settings, then lets the parent item replace banner, background and
// colour, and the entry itself replace text effect and font. A parent that is missing or of
// another class leaves the menu's values in place.
Effective effectiveOf(ToxMenuData &data, TMenuItem *item)
{
    TCustomOxMenu &menu = *data.Owner;
    Effective e{&menu.Banner(), &menu.Background(), menu.Color(), menu.Font3D(), menu.Font()};
    if (auto *parent = dynamic_cast<ToxMenuItem *>(item->Parent())) {
        e.banner = &parent->SubMenuBanner();
        e.background = &parent->SubMenuBackground();
        e.color = parent->SubMenuColor();
    }
    if (auto *own = dynamic_cast<ToxMenuItem *>(item)) {
        e.font3D = own->Font3D();
        e.font = own->Font();
    }
    // This comes last so that it also overrides the entry's own font.
    if (!menu.hasOption(oxmCustomFont))
        e.font = SystemMenuFont();
    return e;
}

// The result may lie outside the image list; hasGlyph and DrawGlyph check the range.
int imageIndexOf(ToxMenuData &data, TMenuItem *item)
{
    return data.Owner->hasOption(oxmUseTagAsImageIndex) ? item->Tag : item->ImageIndex();
}

// Without an image list the cell is 16 x 16, and DrawGlyph scales an entry's own bitmap to it.
QSize imageSize(ToxMenuData &data)
{
    if (const ImageList *images = data.Owner->Images())
        return {images->Width(), images->Height()};
    return {16, 16};
}

// Mirrors the choice in DrawGlyph: a valid list index comes first, and an index such as -1 falls
// back to the entry's bitmap.
bool hasGlyph(ToxMenuData &data, TMenuItem *item)
{
    const ImageList *images = data.Owner->Images();
    const int index = imageIndexOf(data, item);
    if (images && index >= 0 && index < images->Count())
        return true;
    return !item->Bitmap().isNull();
}

// Answers for the whole group of siblings, so entries without a glyph still reserve the column and
// the captions line up. An image list alone is enough, whatever the indexes are.
bool menuHasImages(ToxMenuData &data, TMenuItem *item)
{
    if (data.Owner->Images())
        return true;
    if (TMenuItem *parent = item->Parent())
        for (int i = 0; i < parent->Count(); ++i)
            if (!parent->Items(i)->Bitmap().isNull())
                return true;
    return false;
}

// Also a question about the group: one visible checked entry gives all its siblings a check
// column.
bool someEntryChecked(TMenuItem *item)
{
    if (TMenuItem *parent = item->Parent())
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Items(i)->Visible() && parent->Items(i)->Checked())
                return true;
    return false;
}

// True for a direct child of the root item, which has no parent of its own, when that root belongs
// to a ToxMenu.
bool isMenuBarItem(TMenuItem *item)
{
    TMenuItem *parent = item->Parent();
    return parent && !parent->Parent() && dynamic_cast<ToxMenu *>(parent->GetParentMenu());
}

// Measuring and drawing both ask here, so a shortcut is drawn just where room was counted for it.
bool showsShortCut(TMenuItem *item)
{
    return item->Count() == 0 && !item->ShortCut().isEmpty() && !isMenuBarItem(item);
}

std::string itemText(ToxMenuData &data, TMenuItem *item)
{
    std::string text = item->Caption();
    // "Save||now" becomes "Save", a line break, then "now". The search resumes where it replaced;
    // the inserted text holds no bar, so the loop ends.
    if (data.Owner->hasOption(oxmMultiLine))
        for (std::size_t at = text.find("||"); at != std::string::npos; at = text.find("||", at))
            text.replace(at, 2, "\r\n");
    return text;
}

// The part of the line height beyond the font's nominal height, whose sign is dropped: ascent 13,
// descent 3 and Height -13 give 3. It is never negative.
int internalLeading(platform::Canvas &canvas)
{
    const QFontMetrics &fm = canvas.metrics();
    return std::max(0, fm.ascent() + fm.descent() - std::abs(canvas.font().Height()));
}

// The caption hook: the menu's event, else the installed renderer.
bool measureCaptionHook(ToxMenuData &data,
                        TMenuItem *item,
                        platform::Canvas &canvas,
                        Rect &rect,
                        const std::string &text)
{
    // The event's answer is final: false from it does not pass the caption on to the renderer. On
    // true, MeasureMenuItem takes the text size from rect.
    TCustomOxMenu &menu = *data.Owner;
    if (menu.OnMeasureCaption)
        return menu.OnMeasureCaption(item, canvas, rect, text, 200);
    if (const auto &renderer = MenuHtmlClass())
        return renderer->MeasureCaption(item, canvas, rect, text, 200);
    return false;
}

bool drawCaptionHook(ToxMenuData &data,
                     TMenuItem *item,
                     platform::Canvas &canvas,
                     Rect &rect,
                     const std::string &text,
                     bool selected)
{
    // Same order as for measuring. On false, DrawMenuItem draws the caption itself.
    TCustomOxMenu &menu = *data.Owner;
    if (menu.OnDrawCaption)
        return menu.OnDrawCaption(item, canvas, rect, text, selected);
    if (const auto &renderer = MenuHtmlClass())
        return renderer->DrawCaption(item, canvas, rect, text, selected);
    return false;
}

// Allocates in device pixels, so text stays sharp on scaled screens: 100 x 40 at ratio 1.5 gives
// 150 x 60. The minimum of 1 avoids a null image, which cannot be painted on. The pixels start
// undefined, so the caller must cover the whole area.
QImage makeCache(platform::Canvas &canvas, const Rect &rect)
{
    qreal ratio = 1.0;
    if (QPainter *painter = canvas.painter(); painter && painter->device())
        ratio = painter->device()->devicePixelRatioF();
    QImage image(QSize(std::max(1, rect.Width()), std::max(1, rect.Height())) * ratio,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

// Compares in logical pixels with rounding: a width of 101 at ratio 1.5 is stored as 152 pixels,
// which comes back as 101.33 and still matches 101.
bool cacheFits(const CacheBits &cache, std::uint64_t key, const Rect &rect)
{
    return cache.key == key && !cache.bitmap.isNull()
           && cache.bitmap.deviceIndependentSize().toSize() == QSize(rect.Width(), rect.Height());
}

// The target is in logical pixels but the source is in the image's own: at ratio 2 an area at
// 10,20 of 100 x 20 is read from 20,40 as 200 x 40. The same area serves both, so cache and canvas
// must share their origin.
void copyFromCache(platform::Canvas &canvas, const QImage &cache, const Rect &area)
{
    QPainter *painter = canvas.painter();
    if (!painter || area.IsEmpty())
        return;
    const qreal ratio = cache.devicePixelRatio();
    painter->drawImage(
        area.toQRect(),
        cache,
        QRectF(area.Left * ratio, area.Top * ratio, area.Width() * ratio, area.Height() * ratio));
}

void drawBanner(ToxMenuData &data, platform::Canvas &canvas, TDrawItemStruct &draw, Effective &e)
{
    ToxBanner &b = *e.banner;
    TMenuItem *item = data.CurrentItem;
    std::string text = b.Caption();
    // The caption falls back from the banner to the menu data and then to the parent item, but not
    // to the root item, which is the one without a parent.
    if (text.empty())
        text = data.Caption;
    if (text.empty() && item->Parent() && item->Parent()->Parent())
        text = item->Parent()->Caption();
    const Rect &m = draw.menuRect;
    Rect bannerRect;
    if (b.Vertical()) {
        bannerRect = Rect(0, 0, b.Width(), m.Bottom);
        // Only an entry touching the left edge lies under the banner; entries of later columns
        // stay put. The change reaches DrawMenuItem through draw, so everything drawn afterwards
        // keeps clear of the strip.
        if (draw.rcItem.Left == 0)
            draw.rcItem.Left = b.Width();
    } else {
        bannerRect = Rect(0, 0, m.Right, b.Width());
        if (draw.rcItem.Top == 0)
            draw.rcItem.Top = b.Width();
    }
    CacheBits &cache = state().banner;
    // Only key and size decide. A new caption, font or colour alone does not cause a repaint; the
    // key has to change or ClearMenuCacheKeys has to run.
    if (!cacheFits(cache, draw.menuKey, bannerRect)) {
        cache.key = draw.menuKey;
        cache.bitmap = makeCache(canvas, bannerRect);
        ++state().stats.bannerPaints;
        // The painter lives only in this block, so it has finished with the bitmap before the copy
        // below reads it.
        QPainter painter(&cache.bitmap);
        platform::Canvas bits(&painter);
        PaintBackground(bits, bannerRect, b.Style(), b.GradientObject(), b.Picture(), b.Color());
        bits.brush().Style = platform::BrushStyle::Clear;
        bits.font() = b.Font();
        // An empty caption is measured as "W" to get a usable line height.
        const int textHeight = bits.TextHeight(text.empty() ? std::string("W") : text);
        if (b.Vertical()) {
            const int length = bannerRect.Height() - 5;
            // Whole pixels, as the turned text starts on one.
            const int left = (b.Width() - textHeight) / 2;
            painter.save();
            // The origin moves near the bottom and the turn makes x run upwards. With a menu 205
            // high, a banner 17 wide and text 13 high, the text starts at 2,200 and climbs towards
            // the top.
            painter.translate(QPoint(left, length));
            painter.rotate(-90);
            DrawText3D(bits,
                       Rect(0, 0, length, textHeight),
                       text,
                       b.Font3D(),
                       platform::DT_NOCLIP | platform::DT_SINGLELINE | platform::DT_NOPREFIX,
                       length);
            painter.restore();
        } else {
            const int length = bannerRect.Width() - 5;
            // Centred across the strip; the 5 pixels keep the text off the left edge, as they keep
            // turned text off the bottom.
            const int top = (b.Width() - textHeight) / 2;
            DrawText3D(bits,
                       Rect(5, top, 5 + length, top + textHeight),
                       text,
                       b.Font3D(),
                       platform::DT_NOCLIP | platform::DT_SINGLELINE | platform::DT_NOPREFIX,
                       length);
        }
    }
    copyFromCache(canvas, cache.bitmap, bannerRect);
    canvas.font() = SystemMenuFont();
}

void drawMenuBackground(ToxMenuData &data,
                        platform::Canvas &canvas,
                        const Rect &area,
                        const TDrawItemStruct &draw,
                        Effective &e)
{
    // The whole menu is painted at once and each entry copies its own part, so a gradient or
    // picture runs on unbroken from entry to entry. The bitmap is addressed in menu coordinates,
    // which needs menuRect to start at 0,0.
    CacheBits &cache = state().background;
    const Rect &m = draw.menuRect;
    if (!cacheFits(cache, draw.menuKey, m)) {
        cache.key = draw.menuKey;
        cache.bitmap = makeCache(canvas, m);
        ++state().stats.backgroundPaints;
        QPainter painter(&cache.bitmap);
        platform::Canvas bits(&painter);
        PaintBackground(bits,
                        m,
                        e.background->Style(),
                        e.background->GradientObject(),
                        e.background->Picture(),
                        e.color);
    }
    (void)data;
    // The intersection keeps the source rectangle inside the cached image.
    copyFromCache(canvas, cache.bitmap, area.Intersected(m));
}

} // namespace

// ---- module state --------------------------------------------------------------------

const MenuCacheState &MenuCaches()
{
    // The keys are brought up to date only by this call, while the paint counters change as
    // painting goes on, also through a reference obtained earlier.
    PaintState &s = state();
    s.stats.backgroundKey = s.background.key;
    s.stats.bannerKey = s.banner.key;
    return s.stats;
}

// With key 0 the next draw under a nonzero menuKey repaints both images, even at the same size.
// The bitmaps themselves stay allocated until then.
void ClearMenuCacheKeys()
{
    state().background.key = 0;
    state().banner.key = 0;
}

// Works once: the first entry drawn with this key and with oxmBackground on paints the whole menu
// area and resets the key to 0.
void SetOpenedMenuKey(std::uint64_t key)
{
    state().openedMenu = key;
}

void DrawCheckMark(
    ToxMenuData &data, platform::Canvas &canvas, int x, int y, TMenuItem *item, bool selected)
{
    // An unchecked entry leaves the canvas untouched, so callers need not test first. A drawn mark
    // leaves the brush Clear.
    if (!item->Checked())
        return;
    const QImage &mark = item->RadioItem() ? RadioBulletBitmap() : CheckMarkBitmap();
    if (!item->Enabled()) {
        // The highlight goes first, one pixel down and right, and the shadow copy on top of it,
        // which gives the embossed look. A selected entry in the oxmWin95 style gets the shadow
        // copy alone.
        if (!(selected && data.Style == oxmWin95))
            PaintDarkPixels(canvas, x + 1, y + 1, mark, platform::clBtnHighlight);
        PaintDarkPixels(canvas, x, y, mark, platform::clBtnShadow);
    } else {
        // The mark follows the font colour, so the caller has to set that before the call.
        PaintDarkPixels(canvas, x, y, mark, canvas.font().Color());
    }
    canvas.brush().Style = platform::BrushStyle::Clear;
}

void DrawGlyph(
    ToxMenuData &data, platform::Canvas &canvas, int x, int y, TMenuItem *item, bool selected)
{
    const ImageList *images = data.Owner->Images();
    const int index = imageIndexOf(data, item);
    const bool fromList = images && index >= 0 && index < images->Count();
    const QSize size = imageSize(data);
    QImage glyph;
    // A valid list index wins over the entry's own bitmap; the bitmap is stretched to the cell
    // without keeping its proportions.
    if (fromList)
        glyph = images->Image(index);
    else if (!item->Bitmap().isNull())
        glyph = item->Bitmap().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (glyph.isNull())
        return;
    if (item->Enabled()) {
        canvas.Draw(x, y, glyph);
        return;
    }
    if (fromList) {
        // A list's glyph goes grey as its mask: every opaque pixel is dark.
        QImage mask(glyph.size(), QImage::Format_RGB32);
        // This format gives plain alpha values. Alpha 128 and above counts as opaque; a glyph
        // without an alpha channel reads as 255 throughout and becomes dark all over.
        const QImage argb = glyph.convertToFormat(QImage::Format_ARGB32);
        for (int py = 0; py < argb.height(); ++py)
            for (int px = 0; px < argb.width(); ++px)
                mask.setPixel(px,
                              py,
                              qAlpha(argb.pixel(px, py)) >= 128 ? qRgb(0, 0, 0)
                                                                : qRgb(255, 255, 255));
        glyph = mask;
    }
    // The last argument is false only for a selected entry in the oxmWin95 style, the same case in
    // which DrawCheckMark leaves out its highlight.
    DrawDisabledGlyph(canvas, x, y, glyph, !(selected && data.Style == oxmWin95));
}

// ---- measuring -----------------------------------------------------------------------

void MeasureMenuItem(ToxMenuData &data, platform::Canvas &canvas, TMeasureItemStruct &measure)
{
    // Adds up the size of one entry from text, image cell, banner and margins. The canvas font is
    // changed on the way and put back at the end.
    TMenuItem *item = data.CurrentItem;
    TCustomOxMenu &menu = *data.Owner;
    Effective e = effectiveOf(data, item);
    PaintState &s = state();
    int w = 0;
    int h = 0;
    if (menu.hasOption(oxmBanner) && e.banner->Enabled()) {
        if (item->MenuIndex() == 0)
            s.firstColumnPassed = false;
        // A vertical banner widens the first column only. If entries 0 to 2 have no break and
        // entry 3 starts a column, 0 to 2 get the banner's width added, while entry 3 and those
        // after it do not.
        if (menu.Banner().Vertical() && !s.firstColumnPassed && item->Break() == mbNone)
            w = e.banner->Width();
        else
            s.firstColumnPassed = true;
        // A banner at the top takes its height from the entry at the head of each column.
        if (!e.banner->Vertical() && (item->MenuIndex() == 0 || item->Break() != mbNone))
            h = e.banner->Width();
    }
    const platform::Font savedFont = canvas.font();
    canvas.font() = e.font;
    std::string text = itemText(data, item);
    // The shortcut joins the text so that its width is counted. A measuring hook therefore
    // receives it too, whereas the drawing hook gets the caption alone.
    if (showsShortCut(item))
        text += "\t" + ShortCutText(item->ShortCut());
    // Must come before the text is measured, as bold text is usually wider.
    if (item->Default())
        canvas.font().setStyle(canvas.font().Style() | platform::fsBold);
    Rect r;
    // A separator skips the hooks and is measured as plain text.
    if (item->IsLine() || !measureCaptionHook(data, item, canvas, r, text))
        canvas.DrawText(text, r, platform::DT_CALCRECT | platform::DT_EXPANDTABS);
    const int fontHeight = std::abs(canvas.font().Height());
    // Keeps an entry with little or no text at least one full line high.
    const int textH = std::max(r.Bottom, fontHeight + internalLeading(canvas));
    const int check = CheckMarkWidth();
    if (item->IsLine()) {
        measure.itemHeight = h + 8;
        // Starting from the check-mark width lets the subtraction below end at 0 for a separator
        // rather than below it.
        measure.itemWidth = check;
    } else if (menuHasImages(data, item)) {
        const QSize image = imageSize(data);
        measure.itemHeight = std::max(textH, image.height()) + h + 4;
        measure.itemWidth = image.width() + r.Right + w + 4;
    } else {
        measure.itemHeight = textH + h + 4;
        measure.itemWidth = r.Right + w + 4;
        // Room for the square cell at the left: an entry 20 high becomes 20 wider.
        if (data.Style == oxmWin97)
            measure.itemWidth += measure.itemHeight;
    }
    // The check-mark width stays in only when the group has a visible checked entry and the style
    // is not oxmWin97, whose marks share the glyph cell.
    if (!someEntryChecked(item) || data.Style == oxmWin97)
        measure.itemWidth -= check;
    // Side room in proportion to the font: a height of 13 adds 26 pixels, besides the fixed 5.
    if (!text.empty())
        measure.itemWidth += 2 * fontHeight;
    measure.itemWidth += 5;
    canvas.font() = savedFont;
}

// ---- drawing -------------------------------------------------------------------------

void DrawMenuItem(ToxMenuData &data, platform::Canvas &canvas, TDrawItemStruct &draw)
{
    // Draws from back to front: banner, background, selection, then marks and text. The canvas
    // font and brush are restored on both ways out.
    TMenuItem *item = data.CurrentItem;
    TCustomOxMenu &menu = *data.Owner;
    Effective e = effectiveOf(data, item);
    const platform::Font savedFont = canvas.font();
    const platform::Brush savedBrush = canvas.brush();
    // A reference, not a copy: as banner, check mark and glyph cell take their room, rc.Left moves
    // right in draw itself, and the caption starts at what is left.
    Rect &rc = draw.rcItem;

    // Has to run first, since it may move rc clear of the banner strip.
    if (menu.hasOption(oxmBanner) && e.banner->Enabled())
        drawBanner(data, canvas, draw, e);
    if (menu.hasOption(oxmBackground)) {
        if (state().openedMenu != 0 && state().openedMenu == draw.menuKey) {
            // The first entry drawn after opening covers the whole menu at once.
            state().openedMenu = 0;
            Rect whole = draw.menuRect;
            // The banner is already on the canvas, so its strip is left out of the area to cover.
            if (menu.hasOption(oxmBanner) && e.banner->Enabled()) {
                if (e.banner->Vertical())
                    whole.Left = e.banner->Width();
                else
                    whole.Top = e.banner->Width();
            }
            drawMenuBackground(data, canvas, whole, draw, e);
        } else {
            drawMenuBackground(data, canvas, rc, draw, e);
        }
    }
    if (item->IsLine()) {
        // A shadow line above a highlight line looks engraved: for a top of 40 and a height of 8
        // they lie at 43 and 44.
        const int y = rc.Top + rc.Height() / 2;
        canvas.pen().Color = platform::clBtnShadow;
        canvas.MoveTo(rc.Left, y - 1);
        canvas.LineTo(rc.Right, y - 1);
        canvas.pen().Color = platform::clBtnHighlight;
        canvas.MoveTo(rc.Left, y);
        canvas.LineTo(rc.Right, y);
        canvas.font() = savedFont;
        canvas.brush() = savedBrush;
        return;
    }
    if (menu.hasOption(oxmCustomFont))
        canvas.font() = e.font;
    else
        canvas.font() = SystemMenuFont();
    const int fontHeight = std::abs(canvas.font().Height());
    // The glyph cell starts as a square of one text line plus 4: font height 13 and leading 3 give
    // 20. Images may enlarge it, so a 24-pixel image makes it 28.
    const int box = fontHeight + internalLeading(canvas) + 4;
    Rect g(rc.Left, rc.Top, rc.Left + box, rc.Top + box);
    const bool images = menuHasImages(data, item);
    const QSize image = imageSize(data);
    if (images) {
        g.Bottom = rc.Top + std::max(image.height() + 4, box);
        g.Right = rc.Left + std::max(image.width() + 4, box);
    }
    const bool glyph = hasGlyph(data, item);
    // The selection bar starts beside the cell, which gets its own frame further down. The cell
    // was computed from the old rc.Left, so this must not move above it.
    if (data.Style == oxmWin97 && (glyph || item->Checked()))
        rc.Left = g.Right + 1;

    if (draw.selected && data.SelectionStyle == oxmNormSel) {
        canvas.brush().Color = platform::clHighlight;
        canvas.brush().Style = platform::BrushStyle::Solid;
        canvas.font().setColor(platform::clHighlightText);
        canvas.FillRect(rc);
    } else {
        canvas.brush().Color = platform::clMenu;
        canvas.brush().Style = platform::BrushStyle::Solid;
        // With oxmCustomFont the font keeps its own colour.
        if (!menu.hasOption(oxmCustomFont))
            canvas.font().setColor(platform::clMenuText);
        // A fill here would cover the background painted above.
        if (!menu.hasOption(oxmBackground))
            canvas.FillRect(rc);
        if (draw.selected) {
            // Both frames use the same two colours, swapped to look raised or sunken; oxmNoSel
            // draws nothing.
            if (data.SelectionStyle == oxmRaisedSel)
                DrawFrame3D(canvas, rc, platform::clBtnHighlight, platform::clBtnShadow, -1);
            else if (data.SelectionStyle == oxmInsetSel)
                DrawFrame3D(canvas, rc, platform::clBtnShadow, platform::clBtnHighlight, -1);
        }
    }
    // Text and marks are drawn over what is there, without a filled box behind them.
    canvas.brush().Style = platform::BrushStyle::Clear;

    if (data.Style == oxmWin95 && someEntryChecked(item)) {
        DrawCheckMark(data,
                      canvas,
                      rc.Left,
                      rc.Top + (rc.Height() - CheckMarkHeight()) / 2,
                      item,
                      draw.selected);
        // The column is taken even when this entry is unchecked, so captions in the group line up.
        // The glyph cell moves by the same amount.
        rc.Left += CheckMarkWidth();
        g = g.Offset(CheckMarkWidth(), 0);
    }
    // The cell is reserved even for an entry without a glyph. For the oxmWin97 entries already
    // moved above, this sets the same value again.
    if ((data.Style == oxmWin95 && images) || data.Style == oxmWin97)
        rc.Left = g.Right + 1;

    const std::string text = itemText(data, item);
    if (item->Default())
        canvas.font().setStyle(canvas.font().Style() | platform::fsBold);
    Rect t;
    // Only the height is used, to centre the text: a row at 20 that is 30 high with text 16 high
    // gives y = 27. The shortcut shares this y.
    canvas.DrawText(text, t, platform::DT_CALCRECT | platform::DT_EXPANDTABS);
    T3DEffect effect = e.font3D;
    // A greyed entry overrides its own effect, and a selected one takes the flat form.
    if (draw.grayed)
        effect = draw.selected ? ox3Flat : ox3Disabled;

    // A hook may alter the brush, so its style is put back before drawing goes on.
    const platform::BrushStyle brushStyle = canvas.brush().Style;
    Rect captionRect(rc.Left + 4, rc.Top + 2, rc.Right, rc.Bottom);
    const bool handled = drawCaptionHook(data, item, canvas, captionRect, text, draw.selected);
    canvas.brush().Style = brushStyle;
    const int y = rc.Top + (rc.Height() - t.Bottom) / 2;
    if (!handled) {
        const int x = rc.Left + 4;
        // The one-pixel rectangle is only an anchor: with DT_NOCLIP the text runs on past it.
        DrawText3D(canvas,
                   Rect(x, y, x + 1, y + 1),
                   text,
                   effect,
                   platform::DT_NOCLIP | platform::DT_EXPANDTABS,
                   0);
    }
    if (showsShortCut(item)) {
        const std::string shortcut = ShortCutText(item->ShortCut());
        // Aligned to the right edge with a check-mark width kept free: right edge 200, text 40 and
        // mark 13 give x = 143. It is drawn whether or not a hook handled the caption.
        const int x = rc.Right - canvas.TextWidth(shortcut) - CheckMarkWidth() - 4;
        DrawText3D(canvas,
                   Rect(x, y, x + 1, y + 1),
                   shortcut,
                   effect,
                   platform::DT_NOCLIP | platform::DT_NOPREFIX,
                   0);
    }

    if (data.Style == oxmWin97) {
        canvas.font().setColor(platform::clMenuText);
        canvas.brush().Color = platform::clMenu;
        canvas.brush().Style = platform::BrushStyle::Solid;
        // The fills above began to the right of this cell, so it needs its own.
        if (!menu.hasOption(oxmBackground) && (glyph || item->Checked()))
            canvas.FillRect(g);
        canvas.brush().Style = platform::BrushStyle::Clear;
        // Centres a mark in the cell: 13 pixels in a cell of 20 start at 3, or at 4 when the shift
        // of a sunken cell is added.
        const auto centred = [&](int w, int h, int shift) {
            return QPoint(g.Left + (g.Width() - w) / 2 + shift,
                          g.Top + (g.Height() - h) / 2 + shift);
        };
        // The frames work on a copy, so g keeps its bounds for centring.
        Rect frame = g;
        if (glyph || item->Checked()) {
            const bool sunken = item->Checked();
            // A checked entry looks sunken and a selected unchecked one raised. The pattern fills
            // a checked cell only while it is not selected.
            if (draw.selected || sunken) {
                if (sunken)
                    DrawFrame3D(canvas, frame, platform::clBtnShadow, platform::clBtnHighlight, 1);
                else
                    DrawFrame3D(canvas, frame, platform::clBtnHighlight, platform::clBtnShadow, 1);
                if (sunken && !draw.selected)
                    DrawCheckedPattern(canvas, frame);
            } else if (!menu.hasOption(oxmBackground)) {
                canvas.brush().Color = platform::clMenu;
                canvas.brush().Style = platform::BrushStyle::Solid;
                canvas.FrameRect(g);
                canvas.brush().Style = platform::BrushStyle::Clear;
            }
            const int shift = sunken ? 1 : 0;
            // A glyph takes the place of the check mark, so for such an entry only the sunken cell
            // shows that it is checked.
            if (glyph) {
                const QPoint at = centred(image.width(), image.height(), shift);
                DrawGlyph(data, canvas, at.x(), at.y(), item, draw.selected);
            } else {
                const QPoint at = centred(CheckMarkWidth(), CheckMarkHeight(), shift);
                DrawCheckMark(data, canvas, at.x(), at.y(), item, draw.selected);
            }
        }
    } else if (data.Style == oxmWin95 && glyph) {
        // In this style the check mark has its own column, so a checked entry can show both mark
        // and glyph.
        DrawGlyph(data,
                  canvas,
                  g.Left + 1,
                  g.Top + (g.Height() - image.height()) / 2,
                  item,
                  draw.selected);
    }
    if (item->Count() > 0) {
        // The system draws the sub-menu arrow after the item in the check-mark column at the
        // right; here the menu draws it itself.
        const int x = draw.rcItem.Right - CheckMarkWidth() / 2 - 2;
        const int y = draw.rcItem.Top + draw.rcItem.Height() / 2;
        const TColor colour = draw.grayed ? TColor(platform::clBtnShadow) : canvas.font().Color();
        canvas.pen().Color = colour;
        canvas.brush().Color = colour;
        canvas.brush().Style = platform::BrushStyle::Solid;
        // A small triangle pointing right: with a right edge of 200 and a 13-pixel mark, its base
        // is at 192 and its tip at 195.
        canvas.Polygon({{x, y - 3}, {x + 3, y}, {x, y + 3}});
    }
    canvas.font() = savedFont;
    canvas.brush() = savedBrush;
}

} // namespace widgets
