// The grid's painter without a widget: titles with their index arrow, record cells in the
// selection colours with the focus frame, and the indicator column, checked in pixels and in
// what the canvas was asked to draw.
#include "controls/dbgrid/DBGridPainter.h"
#include "controls/paint/ImageList.h"
#include "support/CaseNames.h"
#include "support/RecordingCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::Rect;
using platform::TColor;
using testsupport::RecordingCanvas;
using widgets::DBGridCellColours;
using widgets::DBGridCellLook;
using widgets::DBGridPainter;
using widgets::DBGridPaintSource;
using widgets::DBGridTitleLook;
using widgets::ImageList;

namespace {

// The indicator test walks these indices one by one, so an extra or wrong glyph is noticed as well
// as a missing one.
constexpr int kGlyphCount = 11;

// Each glyph a solid square of its own colour, none of them grey, so that a found pixel
// tells which glyph was drawn.
QRgb glyphColour(int index)
{
    // Red stays at 250 and green grows by 20 per index, up to 200 for index 10, so the channels
    // fit in a byte and no two glyphs match. Glyph 7 is (250, 140, 0).
    return qRgb(250, 20 * index, 0);
}

// The grid as the painter sees it: one data column (0) with plain values.
class PlainSource final : public DBGridPaintSource
{
public:
    // The font pointers of title and cell are left to the getters, which fill them in on request.
    // A test may therefore change title or cell after construction and before drawing.
    PlainSource()
        : glyphs(10, 10)
    {
        for (int i = 0; i < kGlyphCount; ++i) {
            QImage square(10, 10, QImage::Format_RGB32);
            square.fill(glyphColour(i));
            glyphs.Add(square);
        }
        font.setName(platform::DefaultFontName);
        font.setSize(9);
        font.setColor(platform::clWindowText);
        title.caption = "Firma";
        title.color = platform::clBtnFace;
        cell.color = platform::clWindow;
    }

    const ImageList &paintGlyphs() const override { return glyphs; }
    const ImageList *titleImages() const override { return nullptr; }
    TColor fixedColour() const override { return platform::clBtnFace; }
    // Only column 0 exists here. Another index returns false and leaves look untouched, which is
    // how a test reaches the painter's path for a missing column.
    bool titleLook(int dataColumn, DBGridTitleLook &look) const override
    {
        if (dataColumn != 0)
            return false;
        // The copy comes first and the font pointer second, since the assignment would overwrite
        // it. The pointer leads to this object's own font, so the source has to outlive the looks
        // it hands out.
        look = title;
        look.font = &font;
        return true;
    }
    // Both arguments are ignored, so a selection colour seen on the canvas must come from the
    // painter and not from here.
    DBGridCellLook cellLook(int, bool) const override
    {
        DBGridCellLook look = cell;
        look.font = &font;
        return look;
    }
    bool rightToLeft() const override { return false; }

    ImageList glyphs;
    platform::Font font;
    DBGridTitleLook title;
    DBGridCellLook cell;
};

// A canvas that records and paints into an image of the cell's surroundings.
struct Picture
{
    Picture()
        : image(200, 40, QImage::Format_RGB32)
    {
        // The white background goes in before the painter is opened on the image; later it shows
        // where painting stopped.
        image.fill(Qt::white);
        painter.emplace(&image);
        canvas.emplace(&*painter);
    }
    // Ends the painting; the image is complete afterwards.
    void finish()
    {
        // The canvas goes first because it was given the painter's address. Resetting it also
        // discards its recorded texts and fills, so a test must read those before calling
        // finish().
        canvas.reset();
        painter.reset();
    }
    // The area covered by a glyph's colour; empty when it was not drawn.
    QRect glyphArea(int index) const
    {
        // Starts as a null rectangle and is united with one matching pixel at a time, so the
        // result is a bounding box. A 10 by 10 glyph at (2, 24) gives QRect(2, 24, 10, 10).
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == glyphColour(index))
                    area |= QRect(x, y, 1, 1);
        return area;
    }
    // The alpha byte is cut off to match rgbOf(). glyphArea() can compare unmasked, because qRgb()
    // and an RGB32 image both give an alpha of 0xFF.
    QRgb pixel(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    QImage image;
    std::optional<QPainter> painter;
    std::optional<RecordingCanvas> canvas;
};

// A TColor keeps red in its lowest byte while QRgb keeps blue there, so a mask alone would swap
// them: 0x00E0F0 has to become 0xF0E000.
QRgb rgbOf(TColor colour)
{
    return platform::toQColor(colour).rgb() & 0xFFFFFF;
}

// ---- titles

struct TitleCase
{
    const char *name;
    widgets::TAlignment alignment;
    widgets::TColumnIndexStyle indexStyle;
    int arrowGlyph;
};

class DBGridPainterTitleTest : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(DBGridPainterTitleTest, ArrowFollowsTheCaptionWhereverItSits)
{
    const TitleCase &c = GetParam();
    PlainSource source;
    source.title.alignment = c.alignment;
    source.title.indexed = true;
    source.title.indexStyle = c.indexStyle;
    const DBGridPainter painter(source);
    Picture picture;
    const Rect rect(10, 0, 160, 20);
    QPoint extent;
    painter.drawTitleCell(*picture.canvas, 0, rect, true, true, false, extent);
    // No font was assigned to the canvas beforehand, so the width is asked after drawing and
    // relies on the font the title left there.
    const int width = picture.canvas->TextWidth("Firma");
    ASSERT_EQ(picture.canvas->painted.size(), 1u);
    EXPECT_EQ(picture.canvas->painted[0], QStringLiteral("Firma"));
    const int captionLeft = picture.canvas->paintedAt[0].x();
    picture.finish();

    // The caption's box starts two pixels in and ends two before the edge; centred and
    // right-aligned captions leave the arrow its room at the right.
    const int boxLeft = rect.Left + 2;
    // The 11 is the glyph's 10 pixels plus a gap of one. The box runs from 12 to 158 for a
    // left-aligned caption and from 12 to 147 otherwise. A caption 30 wide then starts at 12, at
    // 64 when centred ((12 + 147 - 30) / 2, rounded down), or at 117 when right-aligned.
    const int boxRight = rect.Right - 2 - (c.alignment == widgets::taLeftJustify ? 0 : 11);
    const int expectedLeft = c.alignment == widgets::taLeftJustify ? boxLeft
                             : c.alignment == widgets::taCenter ? (boxLeft + boxRight - width) / 2
                                                                : boxRight - width;
    EXPECT_EQ(captionLeft, expectedLeft);
    // The arrow begins one pixel after the caption and is centred in height: (20 - 10) / 2 = 5. A
    // right-aligned caption at 117, 30 wide, puts it at 148 to 157, just inside the margin at 158.
    EXPECT_EQ(picture.glyphArea(c.arrowGlyph), QRect(captionLeft + width + 1, 5, 10, 10));
    const int otherArrow = c.arrowGlyph == 7 ? 8 : 7;
    EXPECT_TRUE(picture.glyphArea(otherArrow).isEmpty());
    // The extent is what the content needs, not the rectangle's width: the caption, two margins of
    // two pixels and 11 for the arrow.
    EXPECT_EQ(extent.x(), width + 4 + 11);
    EXPECT_EQ(picture.pixel(rect.Left, 1), rgbOf(platform::clBtnFace));
    // One pixel left of the rectangle is still white, so the fill kept to its bounds on this side.
    EXPECT_EQ(picture.pixel(rect.Left - 1, 1), qRgb(255, 255, 255) & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(
    Titles,
    DBGridPainterTitleTest,
    ::testing::Values(
        TitleCase{"centred caption ascending", widgets::taCenter, widgets::idxAscending, 7},
        TitleCase{"right caption descending", widgets::taRightJustify, widgets::idxDescending, 8},
        TitleCase{"left caption ascending", widgets::taLeftJustify, widgets::idxAscending, 7}),
    testsupport::namedBy(&TitleCase::name));

TEST(DBGridPainterTitle, NarrowTitleDrawsNoArrowButMeasuringCountsItsRoom)
{
    PlainSource source;
    source.title.indexed = true;
    source.title.indexStyle = widgets::idxAscending;
    const DBGridPainter painter(source);
    Picture picture;
    // Nothing has been drawn yet, so the font must be set by hand; otherwise the width would be
    // measured in whatever font the canvas starts with.
    picture.canvas->font().Assign(source.font);
    const int width = picture.canvas->TextWidth("Firma");
    // After the caption and its margins four pixels are left, but the arrow needs 11, so it has to
    // be dropped.
    const Rect narrow(0, 0, width + 8, 20);
    QPoint drawn;
    painter.drawTitleCell(*picture.canvas, 0, narrow, true, true, false, drawn);
    QPoint measured;
    painter.drawTitleCell(*picture.canvas, 0, narrow, false, true, false, measured);
    EXPECT_EQ(picture.canvas->fills.size(), 1u); // measuring paints nothing
    picture.finish();
    EXPECT_TRUE(picture.glyphArea(7).isEmpty());
    // A drawn title without room counts two pixels in place of the arrow's 11, while measuring
    // reports what the full title would need. For a caption of 30 that is 36 against 45.
    EXPECT_EQ(drawn.x(), width + 4 + 2);
    EXPECT_EQ(measured.x(), width + 4 + 11);
}

TEST(DBGridPainterTitle, MissingColumnFillsWithTheFixedColour)
{
    PlainSource source;
    const DBGridPainter painter(source);
    Picture picture;
    QPoint extent;
    // The source returns false for column 3, so there is no caption or colour to use; the painter
    // falls back on fixedColour() and reports the whole cell as the extent.
    painter.drawTitleCell(*picture.canvas, 3, Rect(0, 0, 50, 20), true, true, false, extent);
    EXPECT_TRUE(picture.canvas->painted.empty());
    picture.finish();
    EXPECT_EQ(extent, QPoint(50, 20));
    EXPECT_EQ(picture.pixel(25, 10), rgbOf(platform::clBtnFace));
}

// ---- record cells

// The grid's events: counted, and as the case wants them.
class Events final : public DBGridPainter::CellEvents
{
public:
    // Returning true tells the painter to draw no text of its own. The text comes by reference, so
    // a handler can also replace it and let the painter go on.
    bool beforeText(platform::Canvas &,
                    const Rect &,
                    std::string &text,
                    widgets::GridDrawState state,
                    bool selected,
                    bool) override
    {
        ++before;
        beforeState = state;
        beforeSelected = selected;
        if (rewrite)
            text = *rewrite;
        return drawsItself;
    }
    void afterCell(platform::Canvas &, const Rect &, widgets::GridDrawState state) override
    {
        ++after;
        afterState = state;
    }

    // Unset means that the text is left alone, which an empty string could not express.
    std::optional<std::string> rewrite;
    bool drawsItself = false;
    int before = 0;
    int after = 0;
    widgets::GridDrawState beforeState = 0;
    widgets::GridDrawState afterState = 0;
    bool beforeSelected = false;
};

// The colours and cellFocusFrame are set on the cell; brush, font and focusFrame are what the
// painting must show for them.
struct RecordCase
{
    const char *name;
    DBGridCellColours::Cell colours;
    bool cellFocusFrame;
    TColor brush;
    TColor font;
    bool focusFrame;
};

// Callers pass the flags by position, so swapping two still compiles and silently turns one case
// into another. Only the disabled case gives the last one.
DBGridCellColours::Cell cellOf(bool highlightRow,
                               bool activeRow,
                               bool highlighted,
                               bool focused,
                               bool alwaysShowSelection,
                               bool enabled = true)
{
    DBGridCellColours::Cell cell;
    cell.highlightRow = highlightRow;
    cell.activeRow = activeRow;
    cell.highlighted = highlighted;
    cell.focused = focused;
    cell.alwaysShowSelection = alwaysShowSelection;
    cell.enabled = enabled;
    return cell;
}

class DBGridPainterRecordTest : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(DBGridPainterRecordTest, CellTakesItsColoursAndFocusFrame)
{
    const RecordCase &c = GetParam();
    PlainSource source;
    source.cell.color = 0x00E0F0; // a column colour of its own, not the window's
    const DBGridPainter painter(source);
    Picture picture;
    DBGridPainter::RecordCell cell;
    cell.colours = c.colours;
    cell.cellFocusFrame = c.cellFocusFrame;
    Events events;
    const Rect rect(20, 10, 120, 28);
    // The text is a byte string with \xFC as one byte, and the canvas must receive it unchanged.
    // The escape ends at the l, which is no hex digit.
    painter.drawRecordCell(*picture.canvas, cell, rect, 0, "M\xFCller", events);
    ASSERT_FALSE(picture.canvas->fills.empty());
    // The last fill counts, since it would cover an earlier one beneath it. Both sides go through
    // ColorToRGB() because system colours such as clHighlight are symbolic until resolved.
    EXPECT_EQ(platform::ColorToRGB(picture.canvas->fills.back().color),
              platform::ColorToRGB(c.brush));
    ASSERT_EQ(picture.canvas->texts.size(), 1u);
    EXPECT_EQ(picture.canvas->texts[0].text, "M\xFCller");
    EXPECT_EQ(platform::ColorToRGB(picture.canvas->texts[0].color), platform::ColorToRGB(c.font));
    EXPECT_EQ(picture.canvas->texts[0].rect.Left, rect.Left + 2);
    EXPECT_EQ(picture.canvas->texts[0].rect.Top, rect.Top + 2);
    EXPECT_EQ(events.before, 1);
    EXPECT_EQ(events.after, 1);
    picture.finish();
    // The focus frame inverts the corner pixel; without it the corner keeps the cell's brush.
    const QRgb corner = picture.pixel(rect.Left, rect.Top);
    // Inverting flips the bits of the three colour bytes, so a brush of 0x3399FF would read
    // 0xCC6600. The mask removes the alpha bits that the inversion sets.
    if (c.focusFrame)
        EXPECT_EQ(corner, ~rgbOf(c.brush) & 0xFFFFFF);
    else
        EXPECT_EQ(corner, rgbOf(c.brush));
    EXPECT_EQ(picture.pixel(rect.Right - 2, rect.Bottom - 3), rgbOf(c.brush));
}

// highlightRow together with activeRow selects a whole row, highlighted a single cell. Without
// focus, alwaysShowSelection keeps the selection visible in kUnfocusedSelection with the ordinary
// text colour. The frame is expected once, where the cell is highlighted and focused and
// cellFocusFrame is set. Disabling the grid changes the text colour but not the brush.
INSTANTIATE_TEST_SUITE_P(Records,
                         DBGridPainterRecordTest,
                         ::testing::Values(RecordCase{"current row focused",
                                                      cellOf(true, true, false, true, false),
                                                      false,
                                                      platform::clHighlight,
                                                      platform::clHighlightText,
                                                      false},
                                           RecordCase{"current row unfocused keeps its text colour",
                                                      cellOf(true, true, false, false, true),
                                                      false,
                                                      DBGridCellColours::kUnfocusedSelection,
                                                      platform::clWindowText,
                                                      false},
                                           RecordCase{"another row keeps the column colours",
                                                      cellOf(true, false, false, true, false),
                                                      false,
                                                      0x00E0F0,
                                                      platform::clWindowText,
                                                      false},
                                           RecordCase{"focused cell gets the focus frame",
                                                      cellOf(false, false, true, true, false),
                                                      true,
                                                      platform::clHighlight,
                                                      platform::clHighlightText,
                                                      true},
                                           RecordCase{"selected cell without focus gets no frame",
                                                      cellOf(false, false, true, false, true),
                                                      true,
                                                      DBGridCellColours::kUnfocusedSelection,
                                                      platform::clWindowText,
                                                      false},
                                           RecordCase{"disabled grid greys the text",
                                                      cellOf(true, true, false, true, false, false),
                                                      false,
                                                      platform::clHighlight,
                                                      platform::clGrayText,
                                                      false}),
                         testsupport::namedBy(&RecordCase::name));

TEST(DBGridPainterRecord, EventsSeeTheSelectionMayRewriteTheTextOrDrawTheCell)
{
    PlainSource source;
    const DBGridPainter painter(source);
    DBGridPainter::RecordCell cell;
    cell.colours = cellOf(true, true, false, true, false);

    Events rewriting;
    rewriting.rewrite = "12,50 \x80";
    // No painter is attached, so this canvas only records, which is enough for checks on texts and
    // fills.
    RecordingCanvas first;
    // The caller passes only gdFocused. The painter adds gdSelected from the row's flags, and both
    // events must see the combined state.
    painter.drawRecordCell(first, cell, Rect(0, 0, 80, 18), widgets::gdFocused, "12.5", rewriting);
    ASSERT_EQ(first.texts.size(), 1u);
    EXPECT_EQ(first.texts[0].text, "12,50 \x80");
    EXPECT_TRUE(rewriting.beforeSelected);
    EXPECT_EQ(rewriting.beforeState, widgets::gdFocused | widgets::gdSelected);
    EXPECT_EQ(rewriting.afterState, widgets::gdFocused | widgets::gdSelected);

    Events drawing;
    drawing.drawsItself = true;
    RecordingCanvas second;
    painter.drawRecordCell(second, cell, Rect(0, 0, 80, 18), 0, "12.5", drawing);
    EXPECT_TRUE(second.texts.empty());
    EXPECT_EQ(drawing.after, 1);

    // Without default drawing only the closing event runs.
    cell.defaultDrawing = false;
    Events bare;
    RecordingCanvas third;
    painter.drawRecordCell(third, cell, Rect(0, 0, 80, 18), 0, "12.5", bare);
    EXPECT_TRUE(third.texts.empty());
    // Not even the background is painted, so a handler that runs without default drawing has the
    // whole cell to fill.
    EXPECT_TRUE(third.fills.empty());
    EXPECT_EQ(bare.before, 0);
    EXPECT_EQ(bare.after, 1);
}

// ---- the indicator column

struct IndicatorCase
{
    const char *name;
    bool active;
    bool marked;
    platform::DataSetState state;
    int glyph; // -1: none
};

class DBGridPainterIndicatorTest : public ::testing::TestWithParam<IndicatorCase>
{
};

TEST_P(DBGridPainterIndicatorTest, RowShowsItsGlyphAtTheRight)
{
    const IndicatorCase &c = GetParam();
    PlainSource source;
    const DBGridPainter painter(source);
    Picture picture;
    DBGridPainter::Indicator indicator;
    indicator.active = c.active;
    indicator.marked = c.marked;
    indicator.state = c.state;
    const Rect rect(1, 20, 13, 38);
    const bool drawn = painter.drawIndicator(*picture.canvas, indicator, rect, 1);
    picture.finish();
    EXPECT_EQ(drawn, c.glyph >= 0);
    for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
        // The rectangle spans x 1 to 13 and y 20 to 38, so the glyph belongs at x 13 - 10 - 1 = 2
        // and y 20 + (18 - 10) / 2 = 24. The other indices must leave no pixel.
        if (glyph == c.glyph)
            EXPECT_EQ(picture.glyphArea(glyph), QRect(rect.Right - 10 - 1, 24, 10, 10));
        else
            EXPECT_TRUE(picture.glyphArea(glyph).isEmpty()) << "glyph " << glyph;
    }
}

// The current row follows the data set's state, and editing takes precedence over a mark: the
// marked current record shows 4 while browsing but 1 while edited. The last case shows that a row
// which is neither current nor marked draws nothing, even during an edit.
INSTANTIATE_TEST_SUITE_P(
    Indicators,
    DBGridPainterIndicatorTest,
    ::testing::Values(
        IndicatorCase{"current record", true, false, platform::DataSetState::Browse, 0},
        IndicatorCase{"current record edited", true, false, platform::DataSetState::Edit, 1},
        IndicatorCase{"current record inserted", true, false, platform::DataSetState::Insert, 2},
        IndicatorCase{"marked record", false, true, platform::DataSetState::Browse, 3},
        IndicatorCase{"marked current record", true, true, platform::DataSetState::Browse, 4},
        IndicatorCase{"marked current record edited", true, true, platform::DataSetState::Edit, 1},
        IndicatorCase{
            "other record while editing", false, false, platform::DataSetState::Edit, -1}),
    testsupport::namedBy(&IndicatorCase::name));

struct NumberCase
{
    const char *name;
    DBGridPainter::RecordNumber number;
    const char *text;
    bool red;
};

class DBGridPainterRecordNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(DBGridPainterRecordNumberTest, NumberShowsRecordsBeyondTheView)
{
    const NumberCase &c = GetParam();
    PlainSource source;
    const DBGridPainter painter(source);
    RecordingCanvas canvas;
    painter.drawRecordNumber(canvas, c.number, Rect(0, 20, 12, 38));
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, c.text);
    EXPECT_EQ(canvas.texts[0].color, c.red ? platform::clRed : platform::clBlack);
    EXPECT_EQ(canvas.texts[0].fontSize, 8);
}

// The first value is the grid row, the fourth the record's number. Row 1 with record 42 has
// records above it, hence the plus sign over the number; row 10, the last of 11 counting the
// title, has records below and carries the sign underneath. Digits are cut from the left: 151
// leaves 51, and 17 leaves 7 where the 20 records are all in view. The large look keeps 1234
// whole.
INSTANTIATE_TEST_SUITE_P(
    Numbers,
    DBGridPainterRecordNumberTest,
    ::testing::Values(
        NumberCase{
            "all records in view show the last digit", {3, 1, 21, 17, 20, false}, "7", false},
        NumberCase{"first row with records above", {1, 1, 11, 42, 100, false}, "+\r\n42", true},
        NumberCase{"last row with records below", {10, 1, 11, 151, 1000, false}, "51\r\n+", true},
        NumberCase{"first record on the first row", {1, 1, 11, 1, 100, false}, "1", false},
        NumberCase{
            "large look shows the whole number", {5, 1, 11, 1234, 5000, true}, "1234", false}),
    testsupport::namedBy(&NumberCase::name));

} // namespace
