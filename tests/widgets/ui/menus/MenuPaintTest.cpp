/*
 * Tests the measuring and painting of owner-drawn menu entries. Helpers build a menu with a fixed
 * font, set the current item and pass it to MeasureMenuItem or DrawMenuItem, as both work on the
 * menu's data and not on an item argument. Results are checked as sizes, as calls noted by a
 * recording canvas, or as pixels of an image. The caption renderer and the caches for background
 * and banner are global; the menu helper restores the renderer, and the cache test compares paint
 * counters before and after.
 */
#include "ui/menus/MenuPaint.h"
#include "controls/paint/ImageList.h"
#include "support/CaseNames.h"
#include "support/RecordingCanvas.h"
#include "ui/menus/MenuHtml.h"
#include "ui/menus/OxMenus.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

using namespace widgets;
using platform::Rect;

namespace {

// The result is opaque, as are the pixels read from an RGB32 image, so the two can be compared
// directly.
QRgb rgbOf(platform::TColor color)
{
    return platform::toQColor(color).rgb();
}

// A popup menu with the standard look's fixed font and no caption renderer.
struct Menu
{
    // Turns the caption renderer off, so that captions are drawn as plain text. A test that wants
    // a renderer has to install it after creating this object; the destructor puts the old one
    // back either way.
    Menu()
        : saved(MenuHtmlClass())
    {
        SetMenuHtmlClass(nullptr);
        menu.setOptions(oxmCustomFont | oxmMultiLine);
        platform::Font font;
        font.setName("DejaVu Sans");
        font.setHeight(-11);
        menu.setFont(font);
    }
    ~Menu() { SetMenuHtmlClass(saved); }

    // Without a parent the item goes to the top level. The menu owns it in both cases.
    ToxMenuItem *add(const std::string &caption, TMenuItem *parent = nullptr)
    {
        auto item = std::make_unique<ToxMenuItem>();
        item->setCaption(caption);
        return static_cast<ToxMenuItem *>((parent ? parent : menu.Items())->Add(std::move(item)));
    }
    TMeasureItemStruct measure(TMenuItem *item)
    {
        // Has to be set before measuring, since the call is given only the menu's data.
        menu.Data().CurrentItem = item;
        TMeasureItemStruct m;
        platform::Canvas canvas;
        MeasureMenuItem(menu.Data(), canvas, m);
        return m;
    }
    // Draws the items below each other, each Height high, into a Width-wide image.
    QImage render(int width, int height, int selected = -1, std::uint64_t key = 77)
    {
        const int count = menu.Items()->Count();
        QImage image(width, height * count, QImage::Format_RGB32);
        // Black marks what the menu leaves unpainted; the separator test relies on it.
        image.fill(Qt::black);
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        // The key stands for one opening of the menu. It is set as the opened menu's key and also
        // handed to each draw call, and the caches for background and banner go by it.
        SetOpenedMenuKey(key);
        for (int i = 0; i < count; ++i) {
            TDrawItemStruct d;
            d.rcItem = Rect(0, i * height, width, (i + 1) * height);
            d.selected = i == selected;
            // Graying is not looked up by the drawing code's caller elsewhere in this helper; it
            // has to be passed along here, or a disabled item would be drawn as an enabled one.
            d.grayed = !menu.Items()->Items(i)->Enabled();
            d.menuKey = key;
            // The rectangle of the whole menu, not of the row: background and banner run across
            // the items, so each row shows only its part of them.
            d.menuRect = Rect(0, 0, width, height * count);
            menu.Data().CurrentItem = menu.Items()->Items(i);
            DrawMenuItem(menu.Data(), canvas, d);
        }
        return image;
    }

    std::shared_ptr<TAbstractMenuHtml> saved;
    ToxPopupMenu menu{nullptr};
};

} // namespace

TEST(MenuMeasure, VerticalBannerWidensTheFirstColumnOnly)
{
    Menu m;
    ToxMenuItem *a = m.add("Eins");
    ToxMenuItem *b = m.add("Zwei");
    ToxMenuItem *c = m.add("Drei");
    // The break starts a second column at b, which c joins, so only a is left in the first one.
    b->setBreak(mbBreak);
    const int plainA = m.measure(a).itemWidth;
    const int plainB = m.measure(b).itemWidth;
    const int plainC = m.measure(c).itemWidth;
    m.menu.setOptions(m.menu.Options() | oxmBanner);
    m.menu.Banner().setVertical(true);
    // 17 is the default banner width. The height must not change, as the banner stands beside the
    // items.
    EXPECT_EQ(m.measure(a).itemWidth, plainA + 17);
    EXPECT_EQ(m.measure(b).itemWidth, plainB);
    EXPECT_EQ(m.measure(c).itemWidth, plainC);
    EXPECT_EQ(m.measure(a).itemHeight, m.measure(c).itemHeight);
}

TEST(MenuMeasure, HorizontalBannerAddsToTheFirstItemAndEachColumnStart)
{
    Menu m;
    ToxMenuItem *a = m.add("Eins");
    ToxMenuItem *b = m.add("Zwei");
    ToxMenuItem *c = m.add("Drei");
    // Makes c the start of a second column, which needs the same space above it as the first.
    c->setBreak(mbBarBreak);
    const int plain = m.measure(b).itemHeight;
    const int plainWidth = m.measure(a).itemWidth;
    m.menu.setOptions(m.menu.Options() | oxmBanner);
    // The banner is horizontal by default, so its width of 20 is added to heights.
    m.menu.Banner().setWidth(20);
    EXPECT_EQ(m.measure(a).itemHeight, plain + 20);
    EXPECT_EQ(m.measure(b).itemHeight, plain);
    EXPECT_EQ(m.measure(c).itemHeight, plain + 20);
    EXPECT_EQ(m.measure(a).itemWidth, plainWidth);
}

TEST(MenuMeasure, SeparatorIsEightHighAndACheckMarkWide)
{
    Menu m;
    ToxMenuItem *a = m.add("Eins");
    ToxMenuItem *line = m.add("-");
    // The share that comes from the font of height 11, 27 pixels in all.
    const int fontWidth = 2 * 11 + 5;
    EXPECT_EQ(m.measure(line).itemHeight, 8);
    // With no checked item in the menu the room for the mark cancels out and 27 remains.
    EXPECT_EQ(m.measure(line).itemWidth, CheckMarkWidth() - CheckMarkWidth() + fontWidth);
    // One checked item is enough to widen the other entries too, here the separator.
    a->setChecked(true);
    EXPECT_EQ(m.measure(line).itemWidth, CheckMarkWidth() + fontWidth);
    m.menu.setOptions(m.menu.Options() | oxmBanner);
    m.menu.Banner().setVertical(false);
    // Put at the front, the separator becomes the first item and carries the horizontal banner: 8
    // + 17 = 25.
    m.menu.Items()->Insert(0, std::make_unique<ToxMenuItem>());
    m.menu.Items()->Items(0)->setCaption("-");
    EXPECT_EQ(m.measure(m.menu.Items()->Items(0)).itemHeight, 8 + 17);
}

TEST(MenuMeasure, Win97AddsTheHeightAndAlwaysDropsTheCheckMark)
{
    Menu m;
    ToxMenuItem *a = m.add("Eins");
    a->setChecked(true);
    platform::Canvas canvas;
    // The font has to match the menu's, or the text width measured here would differ from the one
    // used by the menu.
    canvas.font() = m.menu.Font();
    Rect r;
    // DT_CALCRECT draws nothing and only stores the extent of the text in r.
    canvas.DrawText("Eins", r, platform::DT_CALCRECT);
    const TMeasureItemStruct win95 = m.measure(a);
    EXPECT_EQ(win95.itemWidth, r.Right + 4 + 2 * 11 + 5); // a checked entry keeps the mark
    m.menu.setStyle(oxmWin97);
    const TMeasureItemStruct win97 = m.measure(a);
    EXPECT_EQ(win97.itemHeight, win95.itemHeight);
    // The Win97 style reserves a square as wide as the entry is high for the glyph, and takes off
    // the check mark's width although the item is checked.
    EXPECT_EQ(win97.itemWidth, r.Right + 4 + win97.itemHeight - CheckMarkWidth() + 2 * 11 + 5);
}

TEST(MenuMeasure, ImagesSetTheHeightAndShortcutsTheWidth)
{
    Menu m;
    ToxMenuItem *a = m.add("Eins");
    const TMeasureItemStruct plain = m.measure(a);
    QImage glyph(24, 24, QImage::Format_RGB32);
    glyph.fill(Qt::black);
    // The bitmap is 24 x 24 on purpose: the sizes below show that its own size does not count.
    // Taking off the 4 pixels of margin gives the text height; a text 13 high would yield max(13,
    // 16) + 4 = 20.
    a->setBitmap(glyph);
    // without an image list the image size is 16 x 16
    EXPECT_EQ(m.measure(a).itemHeight, std::max(plain.itemHeight - 4, 16) + 4);
    EXPECT_EQ(m.measure(a).itemWidth, plain.itemWidth + 16);
    a->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The shortcut text needs room of its own, more than 20 pixels beyond the glyph's 16.
    EXPECT_GT(m.measure(a).itemWidth, plain.itemWidth + 16 + 20);
    EXPECT_EQ(ShortCutText(QKeySequence(Qt::CTRL | Qt::Key_C)), "Strg+C");
}

// The shortcut column is a program text: German key names, and a letter key beyond ASCII as
// its Windows-1252 byte, not as UTF-8 bytes.
TEST(MenuMeasure, ShortcutTextsAreGermanWindows1252)
{
    // In the Backspace text the "c" is written as \x63, because a hex escape takes in as many hex
    // digits as follow and "\xFCc" would be read as one value. FC, C4 and D6 are the Windows-1252
    // codes of ü, Ä and Ö. An empty key sequence gives an empty text.
    const struct
    {
        QKeySequence keys;
        std::string text;
    } cases[] = {
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), "Umsch+Entf"},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), "Alt+R\xFC\x63k"},
        {QKeySequence(Qt::CTRL | Qt::Key_Adiaeresis), "Strg+\xC4"},
        {QKeySequence(Qt::CTRL | Qt::Key_Odiaeresis), "Strg+\xD6"},
        {QKeySequence(Qt::ALT | Qt::Key_F4), "Alt+F4"},
        {QKeySequence(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toString().toStdString());
        EXPECT_EQ(ShortCutText(c.keys), c.text);
    }
}

TEST(MenuPaint, BannerIsGreyAndItsTextRunsUpwards)
{
    Menu m;
    ApplyStandardMenuLook(m.menu, "Text");
    m.menu.Banner().Font().setName("DejaVu Sans");
    // A solid background keeps gradient colours away from the pixel checked right of the banner.
    m.menu.Background().setStyle(oxmSolid);
    m.add("Eins");
    m.add("Zwei");
    m.add("Drei");
    const QImage image = m.render(150, 40);
    // Both limits start outside the image, so if no text is found textBottom stays at -1 and the
    // check below stops the test.
    int textTop = image.height();
    int textBottom = -1;
    int grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 17; ++x) {
            const QRgb p = image.pixel(x, y);
            // Exact grey is banner, a strong red part is the white text, and the smoothed pixels
            // in between count as neither.
            if (p == qRgb(0x80, 0x80, 0x80))
                ++grey;
            else if (qRed(p) > 0xC0) {
                textTop = std::min(textTop, y);
                textBottom = std::max(textBottom, y);
            }
        }
    // Three quarters of the 17 x 120 banner pixels, 1530 of 2040, leave room for the text.
    EXPECT_GT(grey, 17 * 120 * 3 / 4);
    EXPECT_NE(image.pixel(17, 60), qRgb(0x80, 0x80, 0x80)); // the banner ends at 17
    // "Text" starts 5 pixels above the bottom and runs up (turned text is taller than wide)
    ASSERT_GE(textBottom, 0);
    EXPECT_LE(textBottom, 120 - 5);
    EXPECT_GE(textBottom, 120 - 9);
    // Ruling out text that was not turned: its height in a font of 11 would stay below this.
    EXPECT_GT(textBottom - textTop, 14);
    // items of the first column start right of the banner: the background is the menu colour
    EXPECT_EQ(image.pixel(18, 1), rgbOf(platform::clYellow));
}

TEST(MenuPaint, TooLongBannerTextEndsInEllipsis)
{
    testsupport::RecordingCanvas canvas;
    canvas.font().setName("DejaVu Sans");
    canvas.font().setHeight(-11);
    // Just one pixel more than the expected result, so that a start with one more character, the
    // blank after "Internes", no longer fits.
    const int maxWidth = canvas.TextWidth("Internes...") + 1;
    DrawText3D(canvas, Rect(0, 0, 100, 12), "Internes Feld bearbeiten", ox3Normal, 0, maxWidth);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "Internes...");
}

TEST(MenuPaint, EllipsisLoopStopsAtTheEmptyText)
{
    testsupport::RecordingCanvas canvas;
    // Two pixels are too few even for the dots. Shortening has to end when no characters are left,
    // and the dots are then drawn although they do not fit.
    DrawText3D(canvas, Rect(0, 0, 2, 12), "Internes Feld", ox3Normal, 0, 2);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "...");
}

TEST(MenuPaint, GradientBandsFollowTheFormula)
{
    for (const int width : {300, 97, 1000}) {
        QImage image(width, 4, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        TGradient gradient;
        // Only the start colour is set here; the end colour goes in as the last argument of
        // PaintBackground.
        gradient.setStartColor(0xFFFBF0);
        const platform::TColor end = 0x00FFFF;
        PaintBackground(canvas, Rect(0, 0, width, 4), oxmHorzGradient, gradient, QImage(), end);
        painter.end();
        const float step = static_cast<float>(width) / 128;
        // Bands are made up to one pixel wider than the step, so that truncated starts leave no
        // gaps. At width 300 the step is 2.34 and a band 3 pixels; at 97 the step is 0.76 and a
        // band 1 pixel.
        const int band = static_cast<int>(std::trunc(step + 1));
        const std::uint32_t s = 0xFFFBF0;
        // Entry i of the 128 colours. The last one stops just short of the end colour: blue runs
        // from 255 to 0, and for i = 127 it is 255 - trunc(253.008) = 2.
        const auto entry = [&](int i) {
            const auto channel = [&](int from, int to) {
                return from - static_cast<int>(std::trunc((from - to) / 128.0 * i));
            };
            return qRgb(channel(platform::GetRValue(s), 0xFF),
                        channel(platform::GetGValue(s), 0xFF),
                        channel(platform::GetBValue(s), 0x00));
        };
        // Every pixel shows the last band that covers it (entry i from Trunc(step x i)).
        for (int x = 0; x < width; ++x) {
            // Later bands paint over earlier ones, so the last match wins. At width 97 the entries
            // 0 and 1 both start at pixel 0, which therefore shows entry 1.
            int owner = -1;
            for (int i = 0; i < 128; ++i) {
                const int start = static_cast<int>(std::trunc(step * static_cast<float>(i)));
                if (start <= x && x < start + band)
                    owner = i;
            }
            ASSERT_GE(owner, 0) << x;
            ASSERT_EQ(image.pixel(x, 2), entry(owner)) << "width " << width << " x " << x;
        }
        // The last band reaches the right edge: at width 300 it starts at trunc(297.66) = 297 and
        // covers the pixels up to 299.
        EXPECT_EQ(image.pixel(width - 1, 0), rgbOf(gradient.GetColor(127)));
    }
}

TEST(MenuPaint, PictureStyleWithoutPictureShowsTheColour)
{
    // A null picture must not leave a hole: each picture style falls back to the plain colour,
    // which two opposite corners confirm against the black start.
    for (const ToxmBackStyle style : {oxmPictureClip, oxmPictureStretch, oxmPicturePattern}) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        TGradient gradient;
        PaintBackground(canvas, Rect(0, 0, 40, 20), style, gradient, QImage(), 0x0080FF);
        painter.end();
        EXPECT_EQ(image.pixel(0, 0), rgbOf(0x0080FF)) << style;
        EXPECT_EQ(image.pixel(39, 19), rgbOf(0x0080FF)) << style;
    }
}

TEST(MenuPaint, SeparatorIsTwoLines)
{
    Menu m;
    m.add("-");
    const QImage image = m.render(60, 8);
    EXPECT_EQ(image.pixel(30, 3), rgbOf(platform::clBtnShadow));
    EXPECT_EQ(image.pixel(30, 4), rgbOf(platform::clBtnHighlight));
    // The rows next to the lines keep the image's black, so with these options a separator paints
    // no background.
    EXPECT_EQ(image.pixel(30, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(30, 5), qRgb(0, 0, 0));
}

TEST(MenuPaint, SelectedItemInHighlightColours)
{
    Menu m;
    m.add("Eins");
    m.menu.Font().setColor(platform::clBlack);
    testsupport::RecordingCanvas canvas;
    TDrawItemStruct d;
    d.rcItem = Rect(0, 0, 100, 20);
    d.selected = true;
    d.menuKey = 3;
    d.menuRect = d.rcItem;
    m.menu.Data().CurrentItem = m.menu.Items()->Items(0);
    DrawMenuItem(m.menu.Data(), canvas, d);
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(canvas.fills.empty());
    // The last fill counts, as a later one would cover the highlight.
    EXPECT_EQ(canvas.fills.back().color, platform::clHighlight);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].color, platform::clHighlightText);
}

struct EffectCase
{
    const char *name;
    T3DEffect effect;
    platform::TColor textColor;
    // expected passes: colour and offset
    std::vector<std::pair<platform::TColor, int>> passes;
};

class Text3DEffects : public testing::TestWithParam<EffectCase>
{
};

TEST_P(Text3DEffects, PassesAndOffsets)
{
    const EffectCase &c = GetParam();
    testsupport::RecordingCanvas canvas;
    canvas.font().setColor(c.textColor);
    // The rectangle is a single pixel, which is enough because only the offsets of the passes are
    // compared. Each pass moves left and top by the same amount.
    DrawText3D(canvas, Rect(10, 10, 11, 11), "Wort", c.effect, platform::DT_NOCLIP, 0);
    ASSERT_EQ(canvas.texts.size(), c.passes.size());
    for (std::size_t i = 0; i < c.passes.size(); ++i) {
        EXPECT_EQ(canvas.texts[i].color, c.passes[i].first) << i;
        EXPECT_EQ(canvas.texts[i].rect.Left, 10 + c.passes[i].second) << i;
        EXPECT_EQ(canvas.texts[i].rect.Top, 10 + c.passes[i].second) << i;
    }
    // The passes change the font colour, so it has to be put back for whatever is drawn next.
    EXPECT_EQ(canvas.font().Color(), c.textColor);
}

namespace {
constexpr platform::TColor C = 0x112233;
constexpr platform::TColor Hi = platform::clBtnHighlight;
constexpr platform::TColor Sh = platform::clBtnShadow;
} // namespace

// The text itself comes last, so it lies over its edges. "Raised" at 10 draws a highlight pass at
// 9 and the text at 10. When the text already has the highlight colour, such an edge would not
// show, so a shadow pass on the opposite side, at 11, takes its place. "Flat" draws once in the
// shadow colour instead of the text colour, and "none" draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    Text3DEffects,
    testing::Values(EffectCase{"normal", ox3Normal, C, {{C, 0}}},
                    EffectCase{"flat", ox3Flat, C, {{Sh, 0}}},
                    EffectCase{"raised", ox3Raised, C, {{Hi, -1}, {C, 0}}},
                    EffectCase{"raised on highlight text", ox3Raised, Hi, {{Sh, 1}, {Hi, 0}}},
                    EffectCase{"inset", ox3Inset, C, {{Hi, 1}, {C, 0}}},
                    EffectCase{"inset on highlight text", ox3Inset, Hi, {{Sh, -1}, {Hi, 0}}},
                    EffectCase{"ridged", ox3Ridged, C, {{Sh, 1}, {Hi, -1}, {C, 0}}},
                    EffectCase{"grooved", ox3Grooved, C, {{Hi, 1}, {Sh, -1}, {C, 0}}},
                    EffectCase{"shadow", ox3Shadow, C, {{Sh, 2}, {C, 0}}},
                    EffectCase{"none", ox3None, C, {}},
                    EffectCase{"disabled", ox3Disabled, C, {{Hi, 1}, {Sh, 0}}}),
    testsupport::namedBy(&EffectCase::name));

namespace {

// Pixels of the colour inside the glyph box of the first item.
int colourPixels(const QImage &image, const QRect &box, platform::TColor colour)
{
    int n = 0;
    // The loops include bottom() and right(), because QRect returns the last pixel inside and not
    // the one after it.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.pixel(x, y) == rgbOf(colour) ? 1 : 0;
    return n;
}

} // namespace

TEST(MenuPaint, GrayedItemIsDisabledTextWithAnEmbossedGlyphFlatWhileSelected)
{
    Menu m;
    ToxMenuItem *item = m.add("Aus");
    // A black 8 x 8 square on white, the simplest shape whose embossed edges can be counted: two
    // edges share a corner, which makes 8 + 8 - 1 = 15 pixels.
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            glyph.setPixel(x, y, qRgb(0, 0, 0));
    item->setBitmap(glyph);
    item->setEnabled(false);

    const QRect box(0, 0, 22, 22);
    const QImage normal = m.render(120, 22);
    // an 8 x 8 square: its top and left edges in shadow, bottom and right edges in highlight
    EXPECT_EQ(colourPixels(normal, box, platform::clBtnShadow), 15);
    EXPECT_EQ(colourPixels(normal, box, platform::clBtnHighlight), 15); // embossed
    EXPECT_EQ(colourPixels(normal, box, platform::clBlack), 0);

    // A selected entry drops the highlight edge and keeps only the shadow.
    const QImage selected = m.render(120, 22, 0);
    EXPECT_EQ(colourPixels(selected, box, platform::clBtnShadow), 15);
    EXPECT_EQ(colourPixels(selected, box, platform::clBtnHighlight), 0); // flat

    testsupport::RecordingCanvas canvas;
    TDrawItemStruct d;
    d.rcItem = Rect(0, 0, 120, 22);
    d.grayed = true;
    d.menuKey = 5;
    d.menuRect = d.rcItem;
    m.menu.Data().CurrentItem = item;
    DrawMenuItem(m.menu.Data(), canvas, d);
    // The disabled text needs two passes, a highlight one shifted by a pixel and the shadow one
    // over it.
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].color, platform::clBtnHighlight);
    EXPECT_EQ(canvas.texts[1].color, platform::clBtnShadow);
    EXPECT_EQ(canvas.texts[0].rect.Left, canvas.texts[1].rect.Left + 1);
}

TEST(MenuPaint, CheckMarkIsPaintedInTheFontColour)
{
    Menu m;
    ToxMenuItem *item = m.add("An");
    item->setChecked(true);
    m.menu.Font().setColor(0x0000FF);
    const QImage image = m.render(120, 22);
    // Limited to the width of the mark, because the caption is drawn in the same colour.
    const QRect box(0, 0, CheckMarkWidth(), 22);
    EXPECT_GT(colourPixels(image, box, 0x0000FF), 10);
    item->setRadioItem(true);
    const QImage radio = m.render(120, 22);
    EXPECT_GT(colourPixels(radio, box, 0x0000FF), 10);
    // A different pixel count shows that a radio item gets another mark and not just the check
    // mark again.
    EXPECT_NE(colourPixels(radio, box, 0x0000FF), colourPixels(image, box, 0x0000FF));
}

TEST(MenuPaint, HtmlCaptionThroughTheRendererIsBoldAndColoured)
{
    Menu m;
    // Has to follow the creation of the menu helper, whose constructor removes the renderer. Its
    // destructor later restores the earlier one.
    SetMenuHtmlClass(std::make_shared<TMenuHtml>());
    m.menu.Font().setColor(platform::clBlack);
    m.add("<b>Fett</b> <font color=\"#0000FF\">blau</font>");
    ToxMenuItem *off = m.add("<b>Aus</b>");
    off->setEnabled(false);
    const QImage image = m.render(200, 22);
    int blue = 0;
    int black = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = image.pixel(x, y);
            blue += qBlue(p) > 200 && qRed(p) < 80 ? 1 : 0;
            black += qGray(p) < 50 ? 1 : 0;
        }
    EXPECT_GT(blue, 10);
    EXPECT_GT(black, 20);
    int dark = 0;
    int grey = 0;
    // Rows 22 to 43 are the disabled item. The image starts out black, so a dark count of 0 also
    // means that the item has painted its whole row.
    for (int y = 22; y < 44; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = image.pixel(x, y);
            dark += qGray(p) < 50 ? 1 : 0;
            grey += (qRed(p) == qGreen(p) && qRed(p) >= 0x80 && qRed(p) < 0xB0) ? 1 : 0;
        }
    EXPECT_EQ(dark, 0);
    EXPECT_GT(grey, 10);
}

TEST(MenuCaches, OneMenuShownTwicePaintsTheBackgroundOnce)
{
    Menu m;
    ApplyStandardMenuLook(m.menu, "Text");
    m.add("Eins");
    m.add("Zwei");
    // Applying the look and adding items may leave the flag set; it is cleared so that only the
    // menu key decides whether the caches are reused.
    m.menu.Data().setModified(false);
    // A copy of the counters. They go on counting across tests, so only the differences are
    // compared.
    const MenuCacheState before = MenuCaches();
    m.render(120, 20, -1, 1001);
    m.render(120, 20, -1, 1001);
    // Two showings of two items each make four draw calls, yet background and banner are painted
    // just once.
    EXPECT_EQ(MenuCaches().backgroundPaints, before.backgroundPaints + 1);
    EXPECT_EQ(MenuCaches().bannerPaints, before.bannerPaints + 1);
    EXPECT_EQ(MenuCaches().backgroundKey, 1001u);

    m.render(120, 20, -1, 1002);
    m.render(120, 20, -1, 1001);
    m.render(120, 20, -1, 1002);
    // There is room for one menu key only. The keys 1002, 1001 and 1002 each push out the one
    // before, which makes three more paints on top of the first.
    EXPECT_EQ(MenuCaches().backgroundPaints, before.backgroundPaints + 4);
    EXPECT_EQ(MenuCaches().bannerPaints, before.bannerPaints + 4);

    m.menu.setColor(0x00FF00);
    // A change to the look resets the keys to 0. The next showing therefore paints again although
    // its key 1002 was the last one used.
    EXPECT_EQ(MenuCaches().backgroundKey, 0u);
    EXPECT_EQ(MenuCaches().bannerKey, 0u);
    const QImage image = m.render(120, 20, -1, 1002);
    EXPECT_EQ(MenuCaches().backgroundPaints, before.backgroundPaints + 5);
    // the gradient now runs to the new colour
    const QRgb last = image.pixel(119, 39);
    EXPECT_TRUE(qRed(last) < 10 && qGreen(last) > 245 && qBlue(last) < 10) << std::hex << last;
}

TEST(MenuPaint, GlyphComesFromTheImageListByTagOrIndexAndGoesWithTheList)
{
    Menu m;
    ToxMenuItem *item = m.add("Bild");
    // Held by a pointer so that the list can be destroyed while the menu is still in use.
    auto images = std::make_unique<ImageList>(16, 16);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    images->Add(red);
    images->Add(blue);
    m.menu.setImages(images.get());
    const QRect box(1, 2, 16, 16); // G.Left + 1, centred in the 20-pixel glyph box
    const auto count = [&](const QImage &image, QRgb colour) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    item->setImageIndex(1);
    // 256 is 16 x 16, the full glyph at exactly the expected place.
    EXPECT_EQ(count(m.render(120, 22), qRgb(0, 0, 255)), 256);
    // The image index stays at 1, so a red glyph proves that the option makes the tag count
    // instead.
    item->Tag = 0;
    m.menu.setOptions(m.menu.Options() | oxmUseTagAsImageIndex);
    EXPECT_EQ(count(m.render(120, 22), qRgb(255, 0, 0)), 256);
    // The menu does not own the list and has to forget it when it goes; otherwise the next drawing
    // would use a dead pointer.
    images.reset();
    EXPECT_EQ(m.menu.Images(), nullptr);
    const QImage without = m.render(120, 22);
    EXPECT_EQ(count(without, qRgb(255, 0, 0)), 0);
}

TEST(MenuPaint, Win97CheckedEntryIsSunkenWithTheCheckedPattern)
{
    Menu m;
    m.menu.setStyle(oxmWin97);
    ToxMenuItem *item = m.add("An");
    item->setChecked(true);
    m.menu.Font().setColor(platform::clBlack);
    const QImage image = m.render(120, 22);
    // the glyph box: shadow on its top-left edge, highlight on its bottom-right edge
    EXPECT_EQ(image.pixel(0, 5), rgbOf(platform::clBtnShadow));
    EXPECT_EQ(image.pixel(5, 0), rgbOf(platform::clBtnShadow));
    // 11 + 4 = 15 is the smallest the box can be, so the loops from 1 to 13 stay inside it and
    // skip the top-left edge.
    const int box = 11 + 4; // |height| + internal leading + 4, at least
    int white = 0;
    int face = 0;
    for (int y = 1; y < box - 1; ++y)
        for (int x = 1; x < box - 1; ++x) {
            white += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
            face += image.pixel(x, y) == rgbOf(platform::clBtnFace) ? 1 : 0;
        }
    EXPECT_GT(white, 10); // the checked pattern's dots
    EXPECT_GT(face, 10);
}

TEST(MenuPaint, DisabledListGlyphIsGreyedByItsMask)
{
    Menu m;
    ToxMenuItem *item = m.add("Aus");
    // Declared after the menu and so destroyed before it, which works because the menu forgets a
    // list that goes.
    ImageList images(16, 16);
    QImage square(16, 16, QImage::Format_RGB32);
    square.fill(Qt::white);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            square.setPixel(x, y, qRgb(255, 255, 0)); // light, yet opaque
    // White is given as the transparent colour, so the mask covers just the square. The yellow is
    // too light to be told from the background by brightness, and 15 edge pixels show that the
    // mask is what counts.
    images.Add(square, platform::clWhite);
    m.menu.setImages(&images);
    item->setImageIndex(0);
    item->setEnabled(false);
    const QImage image = m.render(120, 22);
    const QRect box(0, 0, 22, 22);
    EXPECT_EQ(colourPixels(image, box, platform::clBtnShadow), 15);
    EXPECT_EQ(colourPixels(image, box, platform::clBtnHighlight), 15);
    EXPECT_EQ(colourPixels(image, box, 0x00FFFF), 0); // none of its own colour
}

TEST(MenuPaint, BannerTextTooLongEndsInEllipsisRunningUpwards)
{
    Menu m;
    ApplyStandardMenuLook(m.menu, "Internes Feld bearbeiten");
    m.menu.Banner().Font().setName("DejaVu Sans");
    m.menu.Background().setStyle(oxmSolid);
    m.add("Eins");
    m.add("Zwei");
    // Two items of 25 pixels; less the 5 at the bottom, 45 are left for the text.
    const int height = 2 * 25;
    const QImage image = m.render(150, 25);

    // What the banner must show: the longest start of the caption that fits with "..." into
    // the height less 5, turned upwards from 5 pixels above the bottom, white on $808080.
    QImage expected(17, height, QImage::Format_RGB32);
    expected.fill(qRgb(0x80, 0x80, 0x80));
    {
        QPainter painter(&expected);
        platform::Canvas canvas(&painter);
        canvas.font() = m.menu.Banner().Font();
        std::string text = "Internes Feld bearbeiten";
        while (!text.empty() && canvas.TextWidth(text + "...") > height - 5)
            text.pop_back();
        // Makes sure that the caption really was shortened, since a full text would not test the
        // dots.
        ASSERT_LT(text.size(), 10u);
        const int textHeight = canvas.TextHeight(text);
        // The origin goes to the lower end of the text, centred across the 17 pixels. After the
        // turn by -90 degrees the text's x axis points up the image and its height runs to the
        // right.
        painter.translate((17 - textHeight) / 2, height - 5);
        painter.rotate(-90);
        painter.setFont(canvas.font().toQFont());
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 200, textHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QString::fromLatin1((text + "...").c_str()));
    }
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 17; ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    // At most 3 of the 17 x 50 = 850 pixels may differ.
    EXPECT_LE(differing, 3); // rounding of the turned glyphs at most
    EXPECT_NE(image.pixel(17, 10), qRgb(0x80, 0x80, 0x80));
}
