/*
 * Tests how menu captions with HTML are stripped, drawn and measured. The first tables check the
 * plain text functions. The next tests follow a caption through DrawMenuItem and MeasureMenuItem,
 * where the menu's own event is asked first, then the installed renderer, and plain text is the
 * fallback. The last ones draw and measure directly on an image and judge the result by counting
 * pixels or comparing extents. The renderer is global state, so the tests that swap it restore the
 * old one through a scope object.
 */
#include "ui/menus/MenuHtml.h"
#include "support/CaseNames.h"
#include "support/RecordingCanvas.h"
#include "ui/menus/MenuPaint.h"
#include "ui/menus/OxMenus.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace widgets;

struct StripCase
{
    const char *name;
    const char *html;
    const char *text;
};

class StripHtml : public testing::TestWithParam<StripCase>
{
};

TEST_P(StripHtml, LeavesTheText)
{
    EXPECT_EQ(StripHtmlTags(GetParam().html), GetParam().text);
}

// The comment case contains a whole tag, so skipping has to go on to "-->"; stopping at the first
// ">" would leave " -->Text". A ">" between quotes does not end a tag, and a backslash before a
// quote keeps the attribute open, so the "z" in the link title goes as well. Entities are passed
// through undecoded.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    StripHtml,
    testing::Values(
        StripCase{"bold tags", "<b>Kopieren</b>", "Kopieren"},
        StripCase{"leading comment", "<!-- Hinweis <b> -->Text", "Text"},
        StripCase{"unclosed tag drops the rest", "Ein<font color=red Rest", "Ein"},
        StripCase{"gt inside a quoted attribute", "<font color=\"a>b\">Rot</font>", "Rot"},
        StripCase{"single quotes", "<font face='x>y'>Z</font>", "Z"},
        StripCase{"escaped quote in attribute", "<a title=\"x\\\"y>z\">Link</a>", "Link"},
        StripCase{"entities stay", "A &amp; B", "A &amp; B"},
        StripCase{"empty text", "", ""}),
    testsupport::namedBy(&StripCase::name));

struct AmpCase
{
    const char *name;
    const char *caption;
    const char *shown;
};

class CaptionAmpersand : public testing::TestWithParam<AmpCase>
{
};

TEST_P(CaptionAmpersand, Rule)
{
    // A copy, because the function edits the string in place.
    std::string text = GetParam().caption;
    RemoveCaptionAmpersands(text);
    EXPECT_EQ(text, GetParam().shown);
}

// The ampersands go together or stay together. In "&Kopieren & Co" the first one stands before a
// letter, so the second goes too and leaves two blanks. A lone ampersand before a blank or at the
// very end stays.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    CaptionAmpersand,
    testing::Values(AmpCase{"access key goes", "&Datei", "Datei"},
                    AmpCase{"all go after a letter", "&Kopieren & Co", "Kopieren  Co"},
                    AmpCase{"blank after keeps them", "A & B", "A & B"},
                    AmpCase{"last character keeps it", "AB&", "AB&"},
                    AmpCase{"none", "Datei", "Datei"}),
    testsupport::namedBy(&AmpCase::name));

namespace {

struct HtmlScope
{
    // The current renderer is saved in the initializer list, before the body replaces it. A null
    // renderer is allowed and means that there is none.
    explicit HtmlScope(std::shared_ptr<TAbstractMenuHtml> renderer)
        : saved(MenuHtmlClass())
    {
        SetMenuHtmlClass(std::move(renderer));
    }
    ~HtmlScope() { SetMenuHtmlClass(saved); }
    std::shared_ptr<TAbstractMenuHtml> saved;
};

// Records the calls and declines them, so the menu goes on with plain text.
class RecordingHtml final : public TAbstractMenuHtml
{
public:
    bool DrawCaption(TMenuItem *,
                     platform::Canvas &,
                     platform::Rect &rect,
                     const std::string &text,
                     bool selected) override
    {
        calls.push_back("draw " + text + (selected ? " selected" : ""));
        // Copied, since the rectangle belongs to the caller and is looked at only after the
        // drawing is over.
        drawRect = rect;
        // False means not handled; true would keep the menu from drawing the caption itself.
        return false;
    }
    bool MeasureCaption(TMenuItem *,
                        platform::Canvas &,
                        platform::Rect &,
                        const std::string &text,
                        int maxWidth) override
    {
        calls.push_back("measure " + text + " " + std::to_string(maxWidth));
        return false;
    }
    std::vector<std::string> calls;
    platform::Rect drawRect;
};

struct OneItem
{
    ToxPopupMenu menu{nullptr};
    ToxMenuItem *item;
    OneItem()
    {
        auto owned = std::make_unique<ToxMenuItem>();
        owned->setCaption("<b>Fett</b>");
        // The menu takes over the item, so the pointer kept here is valid only as long as the menu
        // lives.
        item = static_cast<ToxMenuItem *>(menu.Items()->Add(std::move(owned)));
        menu.setOptions(oxmCustomFont | oxmMultiLine);
        // Drawing and measuring get only the menu's data, so the item they work on has to be set
        // here first.
        menu.Data().CurrentItem = item;
    }
    void draw(platform::Canvas &canvas, bool selected = false)
    {
        TDrawItemStruct d;
        d.rcItem = platform::Rect(0, 0, 200, 22);
        d.selected = selected;
        d.grayed = !item->Enabled();
        d.menuKey = 1;
        d.menuRect = platform::Rect(0, 0, 200, 22);
        DrawMenuItem(menu.Data(), canvas, d);
    }
};

} // namespace

TEST(MenuHtml, WithoutRendererAndEventsCaptionsArePlainText)
{
    HtmlScope none(nullptr);
    OneItem one;
    testsupport::RecordingCanvas canvas;
    one.draw(canvas);
    EXPECT_EQ(canvas.joinedText(), "<b>Fett</b>");
}

TEST(MenuHtml, TheMenusEventComesBeforeTheRendererAndMeasuringPassesMaxWidth200)
{
    auto renderer = std::make_shared<RecordingHtml>();
    HtmlScope scope(renderer);
    OneItem one;
    testsupport::RecordingCanvas canvas;
    // Drawn as selected, to show that the flag reaches the renderer.
    one.draw(canvas, true);
    TMeasureItemStruct m;
    MeasureMenuItem(one.menu.Data(), canvas, m);
    ASSERT_EQ(renderer->calls.size(), 2u);
    EXPECT_EQ(renderer->calls[0], "draw <b>Fett</b> selected");
    EXPECT_EQ(renderer->calls[1], "measure <b>Fett</b> 200");
    EXPECT_EQ(renderer->drawRect.Left, 4); // moved 4 right, 2 down
    EXPECT_EQ(renderer->drawRect.Top, 2);

    std::vector<std::string> events;
    // The handler returns true, which ends the search: neither the renderer nor the plain text
    // drawing gets a turn.
    one.menu.OnDrawCaption
        = [&](TMenuItem *, platform::Canvas &, platform::Rect &, const std::string &, bool) {
              events.emplace_back("draw");
              return true;
          };
    one.menu.OnMeasureCaption =
        [&](TMenuItem *, platform::Canvas &, platform::Rect &r, const std::string &, int maxWidth) {
            events.push_back("measure " + std::to_string(maxWidth));
            // The size the handler leaves in the rectangle is taken as the extent of the caption.
            r.Right = 77;
            r.Bottom = 5;
            return true;
        };
    testsupport::RecordingCanvas second;
    one.draw(second);
    MeasureMenuItem(one.menu.Data(), second, m);
    EXPECT_EQ(events, (std::vector<std::string>{"draw", "measure 200"}));
    EXPECT_EQ(renderer->calls.size(), 2u); // the renderer was not asked again
    EXPECT_EQ(second.joinedText(), "");    // the event drew the caption
    // 77 wide; no check mark in the menu; 2 x 11 around the text and 5
    EXPECT_EQ(m.itemWidth, 77 + 4 - CheckMarkWidth() + 2 * 11 + 5);
}

namespace {

int countPixels(const QImage &image, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Draws one caption in black on white, so that dark pixels can only come from the text.
// EXPECT_TRUE is used because the ASSERT macros return without a value and do not compile in a
// function that returns an image.
QImage render(const std::string &html, bool enabled, bool selected = false)
{
    QImage image(200, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    platform::Canvas canvas(&painter);
    canvas.font().setName("DejaVu Sans");
    canvas.font().setHeight(-14);
    canvas.font().setColor(platform::clBlack);
    platform::Rect r(0, 0, 200, 30);
    EXPECT_TRUE(DrawHtmlCaption(canvas, enabled, html, r, selected, 0));
    return image;
}

} // namespace

TEST(MenuHtml, BoldRunAndFontColourAreDrawn)
{
    const QImage plain = render("Wort", true);
    const QImage bold = render("<b>Wort</b>", true);
    const auto dark = [](QRgb p) { return qGray(p) < 100; };
    // Bold must give over a quarter more dark pixels than plain text; multiplying before dividing
    // keeps the integer rounding small.
    EXPECT_GT(countPixels(bold, dark), countPixels(plain, dark) * 5 / 4);

    const QImage red = render("<font color=\"#FF0000\">Rot</font>", true);
    // The limits take only strong red and leave out the pale edge pixels of smoothed glyphs.
    EXPECT_GT(countPixels(red, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60; }), 10);
    // selected: the caption keeps the text colour
    const QImage selected = render("<font color=\"#FF0000\">Rot</font>", true, true);
    EXPECT_EQ(countPixels(selected, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60; }), 0);
}

TEST(MenuHtml, DisabledCaptionIsGreyButKeepsItsOwnColours)
{
    const QImage grey = render("Grau <font color=\"#0000FF\">Blau</font>", false);
    EXPECT_EQ(
        countPixels(grey, [](QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; }),
        0); // no black text
    EXPECT_GT(
        countPixels(
            grey, [](QRgb p) { return qRed(p) == qGreen(p) && qRed(p) < 0xA0 && qRed(p) > 0x60; }),
        5);
    EXPECT_GT(countPixels(grey, [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; }), 5);
}

TEST(MenuHtml, MeasureReportsExtentAndKeepsAmpersands)
{
    // The image only gives the painter a device. Its 10 x 10 pixels do not limit the extents,
    // which are expected to be larger.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::Canvas canvas(&painter);
    canvas.font().setHeight(-12);
    platform::Rect one;
    MeasureHtmlCaption(canvas, true, "Zeile", one, 0);
    platform::Rect two;
    MeasureHtmlCaption(canvas, true, "Zeile\r\nZeile", two, 0);
    EXPECT_GT(one.Right, 10);
    // Two equal lines are as wide as one: the width is that of the widest line, not the sum.
    EXPECT_EQ(two.Right, one.Right);
    // One pixel of rounding is allowed for the doubled height.
    EXPECT_GE(two.Bottom, 2 * one.Bottom - 1);
    platform::Rect withAmp;
    MeasureHtmlCaption(canvas, true, "&Zeile", withAmp, 0);
    // The ampersand is measured as a visible character, so callers that want it gone have to
    // remove it beforehand.
    EXPECT_GT(withAmp.Right, one.Right);
    platform::Rect bold;
    MeasureHtmlCaption(canvas, true, "<b>Zeile</b>", bold, 0);
    EXPECT_GT(bold.Right, one.Right);
}
