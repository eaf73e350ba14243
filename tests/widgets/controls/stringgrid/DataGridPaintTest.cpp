// The typed grid's painting, rendered into images and onto a recording canvas: data cells by
// row mark, odd rows, display masks, titles and row codes on the gradient, the lines of a row,
// the second line with its marker and clip marker, the drag pictures and the sizing line.
#include "controls/grid/GridFontScaling.h"
#include "controls/stringgrid/InplaceEditors.h"
#include "controls/stringgrid/TDataGrid.h"
#include "support/CaseNames.h"
#include "support/RecordingCanvas.h"
#include "support/WidgetEvents.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace widgets;
using testsupport::namedBy;
using testsupport::RecordingCanvas;

namespace {

// Column numbers of the test grid. The first column holds the row's mark, which decides how the
// other cells of the row look.
enum Col { kCode = 0, kName = 1, kAmount = 2, kDate = 3, kKind = 4 };

QColor colorOf(platform::TColor color)
{
    return platform::toQColor(color);
}

// A shown typed grid with a text, a number, a date and a pick-list column, painted into an
// image through a recording canvas.
class PaintFixture : public ::testing::Test
{
protected:
    // Builds five columns with a format and a mask where needed, and shows the grid, since the
    // tests read geometry and pixels from its viewport.
    void SetUp() override
    {
        // A fixed resolution keeps font sizes and row heights the same on every machine.
        setGridScreenPixelsPerInchProvider([] { return 96; });
        grid.setColCount(5);
        grid.setRowCount(8);
        grid.setDefaultColWidth(60);
        grid.resize(420, 260);
        const char *names[] = {"", "NAME", "BETRAG", "DATUM", "ART"};
        for (int c = 0; c < 5; ++c)
            grid.Columns().GetColumn(c).SetFieldName(names[c]);
        grid.Columns().GetColumn(kAmount).setFormat(cfNumber);
        grid.Columns().GetColumn(kAmount).SetDisplayMask("#,##0.00");
        grid.Columns().GetColumn(kDate).setFormat(cfDate);
        grid.Columns().GetColumn(kDate).SetDisplayMask("yyyy-mm-dd");
        grid.Columns().GetColumn(kKind).setFormat(cfcombo);
        // A numeric mask on a pick-list column, so that a picked "2" can be shown as "2,00".
        grid.Columns().GetColumn(kKind).SetDisplayMask("0.00");
        ASSERT_TRUE(testsupport::showActive(&grid));
    }
    // The provider is set through a free function and is not tied to the grid, so it would stay in
    // force for later tests if it were not cleared here.
    void TearDown() override { setGridScreenPixelsPerInchProvider({}); }

    // Paints the client area; the image and the canvas keep what was drawn.
    RecordingCanvas &paint()
    {
        // Image, painter and canvas are made anew on each call, so pointers got from textAt() or
        // cellFill() before it are no longer valid.
        image = QImage(grid.viewport()->size(), QImage::Format_RGB32);
        // Black marks what the grid did not paint.
        image.fill(Qt::black);
        painter = std::make_unique<QPainter>(&image);
        canvas = std::make_unique<RecordingCanvas>(painter.get());
        grid.PaintTo(*canvas);
        // Ends the painting so that the pixels can be read and the next call can replace the
        // image. A QImage must not be replaced or destroyed while a painter is active on it.
        painter->end();
        return *canvas;
    }
    // Finds the first recorded text with these words whose rectangle starts inside the cell. Left
    // and top count as inside, right and bottom do not, so a text that starts on the border
    // belongs to one cell alone. Gives nullptr when there is none.
    const RecordingCanvas::Text *textAt(int col, int row, const std::string &text) const
    {
        const platform::Rect cell = grid.CellRect(col, row);
        for (const auto &t : canvas->texts)
            if (t.text == text && t.rect.Left >= cell.Left && t.rect.Left < cell.Right
                && t.rect.Top >= cell.Top && t.rect.Top < cell.Bottom)
                return &t;
        return nullptr;
    }
    // Returns the last fill that covers exactly this cell, since a later fill hides an earlier
    // one. Fills of larger or smaller areas are passed over, and nullptr means that the cell had
    // no fill of its own.
    const RecordingCanvas::Fill *cellFill(int col, int row) const
    {
        const platform::Rect cell = grid.CellRect(col, row);
        const RecordingCanvas::Fill *last = nullptr;
        for (const auto &f : canvas->fills)
            if (f.rect == cell)
                last = &f;
        return last;
    }
    QColor pixel(int x, int y) const { return image.pixelColor(x, y); }

    // Destruction runs from the bottom up: the canvas goes before the painter it draws with, and
    // the painter before its image.
    TDataGrid grid;
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<RecordingCanvas> canvas;
};

// ---- data cells and row codes by mark

struct MarkCase
{
    std::string name;
    std::string mark;
    // Row 2 gives an even row and row 3 an odd one; the background depends on it.
    int row;
    bool bold;
    // Colours are written with blue in the high byte, so 0xFF0000 is blue.
    platform::TColor textColor;
    platform::TColor background;
    std::string code; // the letter of the first column; "" none
    // Read only when a code letter is expected.
    int codeSize;
};

class DataGridMarkLook : public PaintFixture, public ::testing::WithParamInterface<MarkCase>
{
};

// Sets the mark in the first column and looks at the text and the fill of the name cell, then at
// the letter in the first column. With "a" in row 3, "Hello" is grey on the odd-row colour, and a
// navy "A" of size 8 stands in the first column.
TEST_P(DataGridMarkLook, FontColourBackgroundAndRowCode)
{
    const MarkCase &c = GetParam();
    grid.SetCellText(kCode, c.row, c.mark);
    grid.SetCellText(kName, c.row, "Hello");
    // Moves the current cell to row 6, so that the highlight does not cover the colours of rows 2
    // and 3.
    grid.GoToCell(0, kName, true, 6);
    paint();
    const auto *text = textAt(kName, c.row, "Hello");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->bold(), c.bold);
    EXPECT_EQ(text->color, c.textColor);
    const auto *fill = cellFill(kName, c.row);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->color, c.background);
    // Without a code, no single navy character may be drawn anywhere in the grid.
    if (c.code.empty()) {
        for (const auto &t : canvas->texts)
            EXPECT_FALSE(t.text.size() == 1 && t.color == TDataGrid::kNavy) << t.text;
        return;
    }
    const auto *code = textAt(kCode, c.row, c.code);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->color, TDataGrid::kNavy);
    EXPECT_EQ(code->fontName, "Tahoma");
    EXPECT_EQ(code->fontSize, c.codeSize);
}

// The marks change font and code but not the background: the cases in row 2 expect the window
// colour and those in row 3 the odd-row colour. "\x81" is the byte 129; it makes the text bold and
// blue but has no letter of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DataGridMarkLook,
    ::testing::Values(
        MarkCase{
            "unmarked even row", "", 2, false, platform::clWindowText, platform::clWindow, "", 0},
        MarkCase{"unmarked odd row", "", 3, false, platform::clWindowText, 0xEAFBFD, "", 0},
        MarkCase{"t bold red Z", "t", 2, true, platform::clRed, platform::clWindow, "Z", 8},
        MarkCase{"dash bold larger dash",
                 "-",
                 2,
                 true,
                 platform::clWindowText,
                 platform::clWindow,
                 "-",
                 12},
        MarkCase{"a grey A", "a", 3, false, 0x808080, 0xEAFBFD, "A", 8},
        MarkCase{"129 bold blue bracket", "\x81", 2, true, 0xFF0000, platform::clWindow, "", 0},
        MarkCase{"star S", "*", 2, false, platform::clWindowText, platform::clWindow, "S", 8},
        MarkCase{"d D", "d", 2, false, platform::clWindowText, platform::clWindow, "D", 8}),
    namedBy(&MarkCase::name));

// Rows 3 and 5 are both odd, and only row 3 is selected. Its highlight wins over the odd-row
// colour and over the red of the mark "t", while the bold style stays. Row 5 shows that the
// odd-row colour is otherwise in use.
TEST_F(PaintFixture, ASelectedCellOnAnOddRowKeepsTheHighlight)
{
    grid.setOptions(grid.Options() | TGridOption::goRowSelect);
    grid.SetCellText(kCode, 3, "t");
    grid.SetCellText(kName, 3, "Hello");
    grid.SetCellText(kName, 5, "Hello");
    grid.GoToCell(0, kName, true, 3);
    paint();
    ASSERT_NE(cellFill(kName, 3), nullptr);
    EXPECT_EQ(cellFill(kName, 3)->color, platform::clHighlight);
    const auto *selected = textAt(kName, 3, "Hello");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->color, platform::clHighlightText);
    EXPECT_TRUE(selected->bold()); // the mark's style stays
    ASSERT_NE(cellFill(kName, 5), nullptr);
    EXPECT_EQ(cellFill(kName, 5)->color, TDataGrid::kOddRowColor);
}

TEST_F(PaintFixture, ACellWithTextIsFramedOnItsFirstLineAndAnEmptyOneIsNot)
{
    grid.SetCellText(kName, 2, "Hello");
    paint();
    const platform::Rect full = grid.CellRect(kName, 2);
    const platform::Rect empty = grid.CellRect(kAmount, 2);
    // One point on the top edge and one on the left edge of the cell. The empty cell is probed at
    // the same place on its top edge and has to show the plain background.
    EXPECT_EQ(pixel(full.Left + 10, full.Top), colorOf(TDataGrid::kCellFrameColor));
    EXPECT_EQ(pixel(full.Left, full.Top + 8), colorOf(TDataGrid::kCellFrameColor));
    EXPECT_EQ(pixel(empty.Left + 10, empty.Top), colorOf(platform::clWindow));
}

// Text drawing in the Windows manner takes "&" as the prefix of an underlined letter and swallows
// it. The check therefore looks at the strings that reached the painter, not at those handed to
// the canvas.
TEST_F(PaintFixture, AnAmpersandInACellIsShownAsItIs)
{
    grid.SetCellText(kName, 2, "M\xFCller & Co");
    paint();
    EXPECT_NE(std::find(canvas->painted.begin(),
                        canvas->painted.end(),
                        QStringLiteral("M\u00FCller & Co")),
              canvas->painted.end());
}

// ---- display masks

struct MaskCase
{
    std::string name;
    int col;
    std::string mark;
    std::string text;
    // The answer that the OnForceFormatThisCell handler gives.
    bool force;
    std::string shown;
};

class DataGridDisplayMask : public PaintFixture, public ::testing::WithParamInterface<MaskCase>
{
};

// Looks at three things: the text that DisplayText() works out, the same text in the painted cell,
// and the stored text, which the mask must not change.
TEST_P(DataGridDisplayMask, ShowsTheCellThroughItsColumnsMask)
{
    const MaskCase &c = GetParam();
    // Gives the same answer for whichever cell the grid asks about.
    grid.OnForceFormatThisCell = [&c](int, int, bool &force) { force = c.force; };
    grid.SetCellText(kCode, 2, c.mark);
    grid.SetCellText(c.col, 2, c.text);
    EXPECT_EQ(grid.DisplayText(c.col, 2), c.shown);
    paint();
    EXPECT_NE(textAt(c.col, 2, c.shown), nullptr) << "painted";
    // The stored text stays as it was.
    EXPECT_EQ(grid.GetCellText(c.col, 2), c.text);
}

// The mask is written with a comma for groups and a point for decimals, but the result has the
// German signs: "1234,5" is read as 1234.5 and shown as "1.234,50". A number that does not read
// turns into zero, while such a date stays as typed. Rows without a mark or marked "d" or "*" are
// formatted; those marked "a" or "t" are not, unless the handler forces it, so "7" under "t"
// becomes "7,00" only then.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DataGridDisplayMask,
    ::testing::Values(
        MaskCase{"number grouped", kAmount, "", "1234,5", false, "1.234,50"},
        MaskCase{"number that does not read is zero", kAmount, "", "abc", false, "0,00"},
        MaskCase{"row marked d", kAmount, "d", "7", false, "7,00"},
        MaskCase{"row marked star", kAmount, "*", "7", false, "7,00"},
        MaskCase{"row marked a stays", kAmount, "a", "7", false, "7"},
        MaskCase{"row marked t stays", kAmount, "t", "7", false, "7"},
        MaskCase{"row marked t forced", kAmount, "t", "7", true, "7,00"},
        MaskCase{"date", kDate, "", "03.04.2024", false, "2024-04-03"},
        MaskCase{"date that does not read stays", kDate, "", "morgen", false, "morgen"},
        MaskCase{"pick list as number", kKind, "", "2", false, "2,00"}),
    namedBy(&MaskCase::name));

// ---- titles, row codes and the lines of a row

TEST_F(PaintFixture, TitlesOnTheGradientInTheirFontAndAlignmentWithAGreyFrame)
{
    DataGrid::TColumnTitle &title = grid.Columns().GetColumn(kAmount).Title();
    title.SetCaption("Betrag");
    title.setAlignment(taRightJustify);
    // A copy of the title's font; the bold style reaches the title only through setFont().
    platform::Font bold = title.GetFont();
    bold.setStyle(platform::fsBold);
    title.setFont(bold);
    // This column gets no caption, so its title has to fall back on the text of the cell in row 0.
    grid.SetCellText(kName, 0, "Name aus der Zelle");
    paint();
    const auto *caption = textAt(kAmount, 0, "Betrag");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->bold());
    EXPECT_TRUE(caption->format & platform::DT_RIGHT);
    EXPECT_NE(textAt(kName, 0, "Name aus der Zelle"), nullptr) << "no caption: the cell text";
    const platform::Rect cell = grid.CellRect(kAmount, 0);
    // The frame is probed on the first and the last pixel column. Right lies just outside the
    // cell, hence the - 1.
    EXPECT_EQ(pixel(cell.Left, cell.Top + 5), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(pixel(cell.Right - 1, cell.Top + 5), QColor(0x80, 0x80, 0x80));
    // White at the top going to silver at the bottom.
    const QColor top = pixel(cell.Left + 3, cell.Top + 1);
    // Both points lie inside the grey frame, so only the gradient is compared.
    const QColor bottom = pixel(cell.Left + 3, cell.Bottom - 2);
    EXPECT_GT(top.lightness(), bottom.lightness());
    EXPECT_GT(bottom.lightness(), 150);
    // The first column of a data row has the same gradient.
    const platform::Rect code = grid.CellRect(kCode, 2);
    EXPECT_GT(pixel(code.Left + 3, code.Top + 1).lightness(),
              pixel(code.Left + 3, code.Bottom - 2).lightness());
}

// A pixel expected in the row that carries a flag and not in the row without it.
struct FlagCase
{
    std::string name;
    // Text of the first cell. Each case starts with "*", which is also the whole text in the row
    // used for comparison, so the two rows differ only by what follows it.
    std::string first;
    int col; // the cell the pixel lies in
    // A value of -5 gives Right - 5, which is the fifth pixel from the right edge, still inside
    // the cell.
    int dx;  // from the cell's left (negative: from its right)
    int dy;
    QColor color;
};

class DataGridRowFlags : public PaintFixture, public ::testing::WithParamInterface<FlagCase>
{
};

// Row 2 carries the flags and row 4 the bare mark. The same offset is probed in both, so a colour
// painted in every row would fail the check.
TEST_P(DataGridRowFlags, PaintTheRowsCodeCellAndLines)
{
    const FlagCase &c = GetParam();
    // The last column ends within the arrow zone at the right edge.
    grid.setColWidths(kKind, grid.viewport()->width() - grid.CellRect(kKind, 0).Left - 10);
    grid.SetCellText(kCode, 2, c.first);
    grid.SetCellText(kCode, 4, "*");
    paint();
    for (int row : {2, 4}) {
        const platform::Rect cell = grid.CellRect(c.col, row);
        const int x = c.dx >= 0 ? cell.Left + c.dx : cell.Right + c.dx;
        if (row == 2)
            EXPECT_EQ(pixel(x, cell.Top + c.dy), c.color);
        else
            EXPECT_NE(pixel(x, cell.Top + c.dy), c.color) << "a row without the flag";
    }
}

// "*hxj" has both h and j and expects yellow, so j wins over h. The p flag is probed in three
// places: the line on a data cell, the arrowhead in the last column, and the line across the code
// cell, which is looked for lower down at 8 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DataGridRowFlags,
    ::testing::Values(
        FlagCase{"h fills the code green", "*h", kCode, 2, 2, QColor(0, 255, 0)},
        FlagCase{"j fills the code yellow", "*hxj", kCode, 2, 2, QColor(255, 255, 0)},
        FlagCase{"p red line on a data cell", "*xp", kName, 5, 2, QColor(255, 0, 0)},
        FlagCase{"g green line on a data cell", "*xg", kAmount, 5, 2, QColor(0, 255, 0)},
        FlagCase{"p arrowhead near the right edge", "*xp", kKind, -5, 1, QColor(255, 0, 0)},
        FlagCase{"p line across the code", "*xp", kCode, 1, 8, QColor(255, 0, 0)}),
    namedBy(&FlagCase::name));

// ---- the second line

class MarkRecorder final : public TLongTextMarker
{
public:
    // Writes into the test's own vector, because the grid takes ownership of the marker.
    explicit MarkRecorder(std::vector<platform::Rect> &calls)
        : m_calls(calls)
    {}
    // This width comes back below as the 12 pixels by which the text moves to the right.
    int Width() const override { return 12; }
    // This height comes back below in the height of a row that has a document but no text.
    int Height() const override { return 30; }
    // Notes the rectangle it was given and fills it with lime, so a test can check both the call
    // and the pixels.
    void Paint(platform::Canvas &canvas, int left, int top, int right, int bottom) override
    {
        m_calls.emplace_back(left, top, right, bottom);
        canvas.brush().Color = platform::clLime;
        canvas.FillRect(platform::Rect(left, top, right, bottom));
    }

private:
    std::vector<platform::Rect> &m_calls;
};

class DocumentData final : public TCustomL2Data
{
public:
    // Says yes without holding anything, which is enough for a row to count as having a document.
    bool HasData() override { return true; }
};

class SecondLinePaint : public PaintFixture
{
protected:
    // The base set-up has to run first: it creates the columns that the second line is stretched
    // across, here from the name to the pick-list column.
    void SetUp() override
    {
        PaintFixture::SetUp();
        grid.setUseSecondLine(true);
        grid.setLeftStartSecond(kName);
        grid.setRightEndSecond(kKind);
        // The limit for the row height that the clipping test runs into.
        grid.setMaxSecondHeight(60);
    }
    QRect second(int row) const { return grid.SecondLineRect(row, false); }
};

// Row 1 gets twelve lines and is held at the maximum of 60 pixels; row 3 gets one line and keeps
// its natural height. Only the cut row may show the clip marker.
TEST_F(SecondLinePaint, ALongTextIsCutAtTheMaximumHeightWithTheClipMarker)
{
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "Zeile " + std::to_string(i) + "\r\n";
    // Column -2 addresses the text of the second line.
    grid.SetCellText(-2, 1, longText);
    grid.SetCellText(-2, 3, "Kurz");
    paint();
    EXPECT_EQ(grid.RowHeights(1), 60);
    EXPECT_TRUE(grid.SecondLineClipped(1));
    EXPECT_FALSE(grid.SecondLineClipped(3));
    const int line = QFontMetrics(grid.SecondFont().toQFont()).height();
    // One line of the second font, the normal row height and 10 pixels of space, give or take 2
    // for rounding.
    EXPECT_NEAR(grid.RowHeights(3), line + grid.DefaultRowHeight() + 10, 2);
    // A painting with the heights in place changes none of them.
    const int heights[] = {grid.RowHeights(1), grid.RowHeights(3)};
    paint();
    EXPECT_EQ(grid.RowHeights(1), heights[0]);
    EXPECT_EQ(grid.RowHeights(3), heights[1]);

    const QRect rect = second(1);
    // The marker sits 28 pixels above the lower end of the row: with a height of 60 it starts 32
    // pixels below the top of the rectangle.
    const int frameTop = rect.top() + grid.RowHeights(1) - 28;
    // An ASSERT because the first picture is read next. Its count also shows that row 3 has no
    // marker.
    ASSERT_EQ(canvas->pictures.size(), 1u) << "one clip marker";
    EXPECT_EQ(canvas->pictures[0].at, QPoint(rect.left(), frameTop));
    EXPECT_EQ(canvas->pictures[0].size, grid.ClipGlyph().size());
    EXPECT_EQ(pixel(rect.left() + 19, frameTop + 7), colorOf(TDataGrid::kNavy));
    // The text starts 2 pixels in and stops at the row's bottom.
    bool first = false;
    // painted and paintedAt run in parallel, so one index gives a string and the place where it
    // was drawn.
    for (std::size_t i = 0; i < canvas->painted.size(); ++i) {
        if (canvas->painted[i] == QStringLiteral("Zeile 0")) {
            first = true;
            EXPECT_EQ(canvas->paintedAt[i].x(), rect.left() + 2);
        }
    }
    EXPECT_TRUE(first);
    const QRect next = second(2);
    EXPECT_NE(pixel(rect.left() + 30, next.top() - 3), QColor(0, 0, 0)) << "text cut";
}

// Row heights are worked out while painting. The editor is opened in row 5 first and row 2 grows
// afterwards, so the painting itself has to move the editor.
TEST_F(SecondLinePaint, AShownEditorFollowsItsCellWhenARowAboveGrows)
{
    grid.setFocus();
    grid.GoToCell(0, kName, true, 5);
    ASSERT_TRUE(grid.EditorActive());
    grid.SetCellText(-2, 2, "Langtext\r\nmit zwei Zeilen");
    paint();
    // If the row had not grown, the cell would not have moved and the last check would prove
    // nothing.
    ASSERT_GT(grid.RowHeights(2), grid.DefaultRowHeight());
    const platform::Rect cell = grid.CellRect(kName, 5);
    EXPECT_EQ(grid.ActiveEditor()->geometry().topLeft(), QPoint(cell.Left, cell.Top));
}

// The text has 800 characters and must be handed to the canvas with 500.
TEST_F(SecondLinePaint, AtMostFiveHundredCharactersAreDrawn)
{
    grid.setMaxSecondHeight(100);
    grid.SetCellText(-2, 1, std::string(800, 'x'));
    paint();
    bool found = false;
    for (const auto &t : canvas->texts) {
        // Picks out the entries made up of "x" alone. Empty ones have to be left out first,
        // because the search gives npos for them too.
        if (!t.text.empty() && t.text.find_first_not_of('x') == std::string::npos) {
            found = true;
            EXPECT_EQ(t.text.size(), 500u);
        }
    }
    EXPECT_TRUE(found);
}

// Rows 2 and 4 both have a document, but only row 4 has text. This shows the height that the
// marker alone asks for, and the shift of the text beside it.
TEST_F(SecondLinePaint, TheMarkerOfARowWithADocumentComesFirstAndTheTextRightOfIt)
{
    std::vector<platform::Rect> calls;
    grid.LongTextMarker = std::make_unique<MarkRecorder>(calls);
    // Has to be set before GetLongTextObject(), which is called here only to give the row its
    // object.
    grid.L2DataClass = [] { return std::make_unique<DocumentData>(); };
    grid.GetLongTextObject(2);
    grid.GetLongTextObject(4);
    grid.SetCellText(-2, 4, "Mit Dokument");
    paint();
    // Without text the row is as high as the marker and a first line.
    EXPECT_EQ(grid.RowHeights(2), 30 + grid.DefaultRowHeight());
    // One call for each of the two rows with a document, and none for the others.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0],
              platform::Rect(
                  second(2).left(), second(2).top(), second(2).left() + 12, second(2).top() + 30));
    const auto it
        = std::find(canvas->painted.begin(), canvas->painted.end(), QStringLiteral("Mit Dokument"));
    // The iterator is turned into an index below, so it has to point at a real entry.
    ASSERT_NE(it, canvas->painted.end());
    // The usual 2 pixels of space plus the marker's width of 12, so the text starts 14 pixels in.
    EXPECT_EQ(canvas->paintedAt[std::size_t(it - canvas->painted.begin())].x(),
              second(4).left() + 2 + 12);
}

TEST_F(SecondLinePaint, TheMemoPaintsTheMarkOfItsRowAtItsLeftEdge)
{
    std::vector<platform::Rect> calls;
    grid.LongTextMarker = std::make_unique<MarkRecorder>(calls);
    grid.L2DataClass = [] { return std::make_unique<DocumentData>(); };
    grid.GetLongTextObject(2);
    grid.GoToCell(0, kName, true, 2);
    grid.EnterSecondLine(false);
    // Lets waiting events, paint events among them, run before the calls are cleared.
    QApplication::processEvents();
    auto *memo = qobject_cast<TI_InplaceSecondEdit *>(grid.ActiveEditor());
    ASSERT_NE(memo, nullptr);
    // Drops the calls made while the grid and the memo were coming up, so that what follows stems
    // from the grab.
    calls.clear();
    const QImage shot = memo->viewport()->grab().toImage();
    ASSERT_FALSE(calls.empty());
    // In the memo the mark runs over the full height of the viewport, not just the 30 pixels it
    // reports.
    EXPECT_EQ(calls.back(), platform::Rect(0, 0, 12, memo->viewport()->height()));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 255, 0));
    // The text rectangle keeps the mark's room at the left and 20 pixels more at the right.
    const QTextFrameFormat format = memo->document()->rootFrame()->frameFormat();
    // The margins come to 14 pixels at the left and 22 at the right.
    EXPECT_EQ(format.leftMargin(), 2 + 12);
    EXPECT_EQ(format.rightMargin(), 2 + 20);
}

// ---- drag pictures

struct DragCase
{
    std::string name;
    std::string pos;
    std::string description;
    std::string shown;
};

class DataGridRowDragPicture : public ::testing::TestWithParam<DragCase>
{
};

// Uses a grid without a window and a canvas without a painter, since only the recorded text
// counts. The two cells are recognised by the field names of their columns, "Pos." and
// "Bezeichnung1", which stand at 1 and 3 here.
TEST_P(DataGridRowDragPicture, ShowsPositionAndDescriptionOrMoving)
{
    const DragCase &c = GetParam();
    auto grid = TDataGrid::CreateHeadless();
    grid->setColCount(4);
    grid->Columns().GetColumn(1).SetFieldName("Pos.");
    grid->Columns().GetColumn(3).SetFieldName("Bezeichnung1");
    grid->SetCellText(1, 1, c.pos);
    grid->SetCellText(3, 1, c.description);
    RecordingCanvas canvas;
    grid->DrawRowDragImage(canvas, 1, platform::Rect(0, 0, 250, 17));
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, c.shown);
}

// The text starts with four blanks. The position is put behind "Pos.", and a description is
// trimmed first, so "  Mutter  " becomes "Mutter". One made of blanks counts as empty, and with no
// position either the picture says "Verschieben..".
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DataGridRowDragPicture,
    ::testing::Values(DragCase{"both", "3", "Schraube M4", "    Pos.3 Schraube M4"},
                      DragCase{"position only", "3", "", "    Pos.3"},
                      DragCase{"description trimmed", "", "  Mutter  ", "    Mutter"},
                      DragCase{"neither", "", "", "    Verschieben.."},
                      DragCase{"blanks only", "", "   ", "    Verschieben.."}),
    namedBy(&DragCase::name));

// The picture takes caption, bold style and alignment from the title, and its first fill has to be
// the grid's fixed colour.
TEST_F(PaintFixture, TheColumnPictureShowsTheTitleInItsFontOnTheFixedColour)
{
    DataGrid::TColumnTitle &title = grid.Columns().GetColumn(kAmount).Title();
    title.SetCaption("Betrag");
    title.setAlignment(taCenter);
    platform::Font bold = title.GetFont();
    bold.setStyle(platform::fsBold);
    title.setFont(bold);
    RecordingCanvas recording;
    grid.DrawColumnDragImage(recording, kAmount, platform::Rect(0, 0, 60, 17));
    ASSERT_FALSE(recording.fills.empty());
    EXPECT_EQ(recording.fills[0].color, grid.FixedColor());
    ASSERT_EQ(recording.texts.size(), 1u);
    EXPECT_EQ(recording.texts[0].text, "Betrag");
    EXPECT_TRUE(recording.texts[0].bold());
    EXPECT_TRUE(recording.texts[0].format & platform::DT_CENTER);
}

// ---- the sizing line

TEST_F(PaintFixture, SizingAColumnShowsADottedNavyLineAtThePointer)
{
    const platform::Rect title = grid.CellRect(kName, 0);
    // Sizing starts when the button goes down on the border between two titles, so the point lies
    // on the right edge of the name title.
    const QPoint border(title.Right, title.Top + 5);
    testsupport::mouseEvent(grid.viewport(), QEvent::MouseButtonPress, border);
    testsupport::mouseEvent(grid.viewport(), QEvent::MouseMove, border + QPoint(23, 0));
    // Read while the button is still down, as is the painting that follows; the release ends the
    // sizing.
    const int x = grid.SizingPos();
    paint();
    testsupport::mouseEvent(grid.viewport(), QEvent::MouseButtonRelease, border + QPoint(23, 0));
    // Counts the pixels along the column of the line. Both navy and other pixels have to make up
    // more than a quarter of the height, which a solid line or a missing one would not meet.
    int navy = 0;
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        (pixel(x, y) == colorOf(T_CustomGrid::kSizingLineColor) ? navy : other)++;
    EXPECT_GT(navy, image.height() / 4);
    EXPECT_GT(other, image.height() / 4) << "dotted, not solid";
    // Painted again at the same x after the release, where no pixel of the line's colour may be
    // left.
    paint();
    int after = 0;
    for (int y = 0; y < image.height(); ++y)
        after += pixel(x, y) == colorOf(T_CustomGrid::kSizingLineColor);
    EXPECT_EQ(after, 0) << "gone with the release";
}

} // namespace
