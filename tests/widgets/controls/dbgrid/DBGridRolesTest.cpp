// The grid's roles that work without a widget: what a key does, how the rows' records are put
// on while drawing, and the kept picture at the device's pixel ratio.
#include "GridFixture.h"
#include "controls/dbgrid/DBGridCellColours.h"
#include "controls/dbgrid/DBGridKeyMap.h"
#include "controls/dbgrid/DBGridMouseMap.h"
#include "controls/dbgrid/DBGridPicture.h"
#include "controls/dbgrid/DBGridRowWindow.h"
#include "support/CaseNames.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using widgets::DBGridKeyMap;
using widgets::DBGridPicture;
using widgets::DBGridRowWindow;
using Command = DBGridKeyMap::Command;

namespace {

// One row of the key table: a key press, the three flags of the context it happens in, and the
// command expected for it. The table fills it by position, so the order of the fields is the order
// of the values there. The three flags stand next to each other with the same type, so swapping
// two of them would still compile and quietly change what the cases mean.
struct KeyCase
{
    // Goes through testsupport::namedBy into the name of the generated test, which GoogleTest
    // needs to be unique within the suite.
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool rowSelect;
    bool singleColumn;
    bool mayInsert;
    Command command;
};

class DBGridKeyMapTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(DBGridKeyMapTest, KeyGivesItsCommand)
{
    const KeyCase &c = GetParam();
    // A fresh context per case, so a flag set by one case cannot reach the next.
    DBGridKeyMap::Context context;
    context.rowSelect = c.rowSelect;
    context.singleColumn = c.singleColumn;
    context.mayInsert = c.mayInsert;
    EXPECT_EQ(DBGridKeyMap::commandFor(c.key, c.modifiers, context), c.command);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// Neighbouring cases differ in one flag to show what decides. Home gives FirstColumn with no flag
// set, but FirstRecord once rowSelect or singleColumn is true. Ctrl+Left gives FirstColumn even
// with rowSelect, where plain Left gives PriorRow. Consumed and None are different results: Insert
// without mayInsert is still taken by the grid and does nothing, while None leaves the key to
// others. Ctrl+Delete is expected to delete with mayInsert false, so that flag governs inserting
// and not deleting.
INSTANTIATE_TEST_SUITE_P(
    Keys,
    DBGridKeyMapTest,
    ::testing::Values(
        KeyCase{"home in cells goes to the first column",
                Qt::Key_Home,
                kNone,
                false,
                false,
                false,
                Command::FirstColumn},
        KeyCase{"home with whole rows goes to the first record",
                Qt::Key_Home,
                kNone,
                true,
                false,
                false,
                Command::FirstRecord},
        KeyCase{"home with one column goes to the first record",
                Qt::Key_Home,
                kNone,
                false,
                true,
                false,
                Command::FirstRecord},
        KeyCase{"end in cells goes to the last column",
                Qt::Key_End,
                kNone,
                false,
                false,
                false,
                Command::LastColumn},
        KeyCase{"ctrl end always goes to the last record",
                Qt::Key_End,
                kCtrl,
                false,
                false,
                false,
                Command::LastRecord},
        KeyCase{"ctrl up goes to the first row in view",
                Qt::Key_Up,
                kCtrl,
                false,
                false,
                false,
                Command::FirstRowInView},
        KeyCase{"ctrl page down goes to the last row in view",
                Qt::Key_PageDown,
                kCtrl,
                false,
                false,
                false,
                Command::LastRowInView},
        KeyCase{"left in cells goes one column back",
                Qt::Key_Left,
                kNone,
                false,
                false,
                false,
                Command::PriorColumn},
        KeyCase{"left with whole rows goes one record back",
                Qt::Key_Left,
                kNone,
                true,
                false,
                false,
                Command::PriorRow},
        KeyCase{"right with whole rows goes one record on",
                Qt::Key_Right,
                kNone,
                true,
                false,
                false,
                Command::NextRow},
        KeyCase{"ctrl left goes to the first column",
                Qt::Key_Left,
                kCtrl,
                true,
                false,
                false,
                Command::FirstColumn},
        KeyCase{"tab goes forward", Qt::Key_Tab, kNone, false, false, false, Command::TabForward},
        KeyCase{"shift tab goes back",
                Qt::Key_Backtab,
                kShift,
                false,
                false,
                false,
                Command::TabBackward},
        KeyCase{"alt tab is not the grid's", Qt::Key_Tab, kAlt, false, false, false, Command::None},
        KeyCase{
            "ctrl tab is not the grid's", Qt::Key_Tab, kCtrl, false, false, false, Command::None},
        KeyCase{"insert on an editable grid inserts",
                Qt::Key_Insert,
                kNone,
                false,
                false,
                true,
                Command::InsertRecord},
        KeyCase{"insert on a read only grid is swallowed",
                Qt::Key_Insert,
                kNone,
                false,
                false,
                false,
                Command::Consumed},
        KeyCase{"ctrl delete deletes",
                Qt::Key_Delete,
                kCtrl,
                false,
                false,
                false,
                Command::DeleteRecords},
        KeyCase{"delete alone is not the grid's",
                Qt::Key_Delete,
                kNone,
                false,
                false,
                true,
                Command::None},
        KeyCase{"escape cancels", Qt::Key_Escape, kNone, false, false, false, Command::Cancel},
        KeyCase{"a letter is not a command", Qt::Key_A, kNone, false, false, true, Command::None}),
    testsupport::namedBy(&KeyCase::name));

// The second argument says whether the layout runs right to left. With it true, Left is read as
// Right and the reverse; Home keeps its meaning, and with it false Left stays Left.
TEST(DBGridKeyMap, RightToLeftSwapsOnlyLeftAndRight)
{
    EXPECT_EQ(DBGridKeyMap::logicalKey(Qt::Key_Left, true), Qt::Key_Right);
    EXPECT_EQ(DBGridKeyMap::logicalKey(Qt::Key_Right, true), Qt::Key_Left);
    EXPECT_EQ(DBGridKeyMap::logicalKey(Qt::Key_Home, true), Qt::Key_Home);
    EXPECT_EQ(DBGridKeyMap::logicalKey(Qt::Key_Left, false), Qt::Key_Left);
}

// The last argument says whether the grid's tabs are on. Ctrl+Tab is refused even then, which
// agrees with the key table, where it gives None. Return is refused because the question is about
// the Tab keys.
TEST(DBGridKeyMap, TheGridTakesTabBeforeTheFormOnlyWithTabsOn)
{
    EXPECT_TRUE(DBGridKeyMap::takesTab(Qt::Key_Tab, kNone, true));
    EXPECT_TRUE(DBGridKeyMap::takesTab(Qt::Key_Backtab, kShift, true));
    EXPECT_FALSE(DBGridKeyMap::takesTab(Qt::Key_Tab, kNone, false));
    EXPECT_FALSE(DBGridKeyMap::takesTab(Qt::Key_Tab, kCtrl, true));
    EXPECT_FALSE(DBGridKeyMap::takesTab(Qt::Key_Return, kNone, true));
}

// Reads the field from whatever record the data set shows at the moment. The tests compare it with
// "Firma N" to see the displayed record itself, besides the number that recNo() gives.
std::string company(platform::DataSet &ds)
{
    return ds.fieldByName("ADRESSFIRMA").asString();
}

// Rows 0..9 show records 41..50, the current record 44 sits in row 3.
class DBGridRowWindowTest : public ::testing::Test
{
protected:
    // With 50 records loaded, rows 0..9 end exactly at the last one. The counter is cleared after
    // setRecNo, so the positioning done here is not charged to the paint under test.
    void SetUp() override
    {
        gridtest::loadResultRows(table, 50);
        table.setRecNo(44);
        table.moves = 0;
    }
    gridtest::CountingTable table;
    // Declared after the table, so it is destroyed before it.
    DBGridRowWindow window;
    // The record number of row 0, then the row of the current record. The two must agree with
    // SetUp: 41 + 3 = 44, the record set there. Any other row follows the same sum, so row 7 is
    // record 48.
    const DBGridRowWindow::Rows rows{41, 3};
};

// Each cell of a row asks for its record: during a paint a row costs one repositioning (the
// current row its return), and the data set is back on its record when the paint ends.
TEST_F(DBGridRowWindowTest, APaintPositionsOncePerRowAndGoesBackOnce)
{
    {
        // Lives as long as the inner block. Its end closes the paint and puts the data set back,
        // which is why the checks for that stand after the closing brace.
        const DBGridRowWindow::Paint paint(window, &table);
        for (int row = 0; row < 10; ++row) {
            for (int cell = 0; cell < 4; ++cell) {
                // Filled by show() when a cell has to restore the record by itself. During a paint
                // it stays empty, since the return is left to the end of the paint.
                std::optional<platform::DataSet::DisplayRecord> single;
                // An assertion and not an expectation: if the row cannot be shown, the text read
                // below would belong to some other record.
                ASSERT_TRUE(window.show(table, rows, row, single));
                EXPECT_FALSE(single.has_value());
                EXPECT_EQ(company(table), "Firma " + std::to_string(41 + row));
            }
        }
        // Forty calls of show() may cost ten moves at most: one for each of the nine rows that are
        // not current, and one to come back to record 44 for row 3. A move per cell would exceed
        // this at once.
        EXPECT_LE(table.moves, 10);
        // Past the last record there is nothing to show.
        std::optional<platform::DataSet::DisplayRecord> single;
        // Row 10 would be record 41 + 10 = 51 of 50, so show() has to return false. The check runs
        // while the paint is still open.
        EXPECT_FALSE(window.show(table, rows, 10, single));
    }
    // The paint has ended with the block above, so the window must no longer report one, and both
    // the record number and the field text must be those of record 44 again.
    EXPECT_FALSE(window.painting());
    EXPECT_EQ(table.recNo(), 44);
    EXPECT_EQ(company(table), "Firma 44");
}

// Outside a paint (a hint, a drag image) a cell positions for itself and goes back at once.
TEST_F(DBGridRowWindowTest, OutsideAPaintEachCellGoesBackWhenDone)
{
    {
        // Its scope is the point of the test: the data set stays on record 48 while this object
        // lives and returns to 44 when the block destroys it. A caller must therefore keep it
        // until the cell is drawn.
        std::optional<platform::DataSet::DisplayRecord> single;
        ASSERT_TRUE(window.show(table, rows, 7, single));
        EXPECT_TRUE(single.has_value());
        EXPECT_EQ(company(table), "Firma 48");
    }
    EXPECT_EQ(company(table), "Firma 44");
    std::optional<platform::DataSet::DisplayRecord> current;
    // Row 3 already is the current record, so show() succeeds without positioning and hands out
    // nothing to restore.
    EXPECT_TRUE(window.show(table, rows, 3, current));
    EXPECT_FALSE(current.has_value());
    EXPECT_EQ(table.recNo(), 44);
}

// The kept picture, drawn with a horizontal line per logical row.
QImage stripes(DBGridPicture &picture, qreal ratio)
{
    // Must come before image() is painted on, because it gives the picture its size and ratio. The
    // size is logical: 40 x 100 at ratio 2 makes 80 x 200 device pixels.
    picture.prepare(QSize(40, 100), ratio);
    QPainter painter(&picture.image());
    // Ten stripes, four logical pixels high and ten apart. The blue part is y + 100, from 100 to
    // 190, so a stripe can be recognised by its colour after it has moved: the one drawn at 30 has
    // blue 130.
    for (int y = 0; y < 100; y += 10)
        painter.fillRect(QRect(0, y, 40, 4), QColor(0, 0, y + 100));
    // Ends the painting before the image is read, so that no painter is still active on it.
    painter.end();
    // A deep copy, which stays as drawn when the picture is scrolled or prepared again later.
    return picture.image().copy();
}

// The parameter is the device pixel ratio. Sizes and distances in these tests are logical and are
// multiplied by it where pixels are read.
class DBGridPictureTest : public ::testing::TestWithParam<qreal>
{
};

// A scroll by pixels moves the rows' pixels by the same logical distance at any ratio, and
// leaves the area outside alone.
TEST_P(DBGridPictureTest, AScrollMovesTheRowsByLogicalPixels)
{
    const qreal ratio = GetParam();
    DBGridPicture picture;
    const QImage before = stripes(picture, ratio);
    // Confirms that the picture is really held in device pixels, for example 60 wide at ratio 1.5.
    // The sampling below would otherwise read the wrong places.
    ASSERT_EQ(before.width(), qRound(40 * ratio));
    picture.scroll(QRect(0, 20, 40, 80), -30); // the rows of 20..99 move up by 30
    const QImage &after = picture.image();
    // Reads one pixel of the stripe that starts at a logical row. The + 1 steps off the stripe's
    // edge, where a fractional ratio has to round: at 1.5, row 20 is sampled at 21 * 1.5 = 31.5,
    // rounded to 32, inside the stripe's device rows 30..35.
    const auto at = [&](const QImage &image, int logicalY) {
        return image.pixelColor(qRound(5 * ratio), qRound((logicalY + 1) * ratio));
    };
    // Begins at 50 because the rows 20..49 leave the area at the top. The stripe from 50 arrives
    // at 20 and the one from 90 at 60. The strip 70..99 that the scroll uncovers receives no moved
    // rows and is not compared.
    for (int y = 50; y < 100; y += 10)
        EXPECT_EQ(at(after, y - 30), at(before, y)) << y;
    // The stripes at 0 and 10 lie above the scrolled rectangle, so they must not have moved or
    // been overwritten.
    for (int y = 0; y < 20; y += 10)
        EXPECT_EQ(at(after, y), at(before, y)) << "above the area " << y;
}

// Shown on a device of the same ratio, the picture's pixels arrive as they are: no scaling.
TEST_P(DBGridPictureTest, ShownAtItsRatioThePixelsStayExact)
{
    const qreal ratio = GetParam();
    DBGridPicture picture;
    const QImage drawn = stripes(picture, ratio);
    // As many device pixels as the drawn picture. The ratio is set before a painter is opened on
    // it, so the target rectangle below can be given in logical pixels.
    QImage screen(drawn.size(), QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    // Black differs from the picture's white ground and its blue stripes, so a pixel that show()
    // left out would break the comparison.
    screen.fill(Qt::black);
    {
        // The block closes this painter before the screen is compared.
        QPainter target(&screen);
        picture.show(target, QRect(0, 0, 40, 100));
    }
    EXPECT_EQ(screen.convertToFormat(QImage::Format_RGB32), drawn);
}

INSTANTIATE_TEST_SUITE_P(Ratios,
                         DBGridPictureTest,
                         ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<qreal> &info) {
                             // Gives the ratio in percent, as in Ratio150 for 1.5, because a test
                             // name may not contain a dot.
                             return "Ratio" + std::to_string(qRound(info.param * 100));
                         });

// Goes through the states in order: a new picture fits nothing, preparing it again with the same
// size and ratio keeps its pixels, and another ratio replaces them.
TEST(DBGridPicture, APictureOfAnotherSizeOrRatioStartsAfresh)
{
    DBGridPicture picture;
    EXPECT_FALSE(picture.fits(QSize(40, 100), 1));
    // Called for its drawing; the returned copy is not needed here.
    stripes(picture, 2);
    EXPECT_TRUE(picture.fits(QSize(40, 100), 2));
    const QImage kept = picture.image().copy();
    // Same size and ratio as before, so the stripes must survive. This is what lets a kept picture
    // be scrolled instead of drawn again.
    picture.prepare(QSize(40, 100), 2);
    EXPECT_EQ(picture.image(), kept);
    // The logical size is unchanged, and the ratio alone makes the old picture unfit. The new
    // image has 40 x 100 device pixels instead of 80 x 200.
    picture.prepare(QSize(40, 100), 1);
    EXPECT_FALSE(picture.fits(QSize(40, 100), 2));
    EXPECT_EQ(picture.image().size(), QSize(40, 100));
    // This pixel lay in the first stripe, so white shows that the old content is gone.
    EXPECT_EQ(picture.image().pixelColor(5, 0), QColor(Qt::white));
}

} // namespace

namespace {

using widgets::DBGridMouseMap;
using Release = DBGridMouseMap::Release;

// One row of the release table, filled by position. The cell is a point with the column in x and
// the row in y, so {2, 0} is the title of column 2 and {2, 4} a record cell below it.
struct ReleaseCase
{
    const char *name;
    Qt::MouseButton button;
    QPoint cell;
    DBGridMouseMap::Context context;
    Release release;
};

// One title row; the indicator is cell 0, data cells start at 1.
DBGridMouseMap::Context pressedOn(int title)
{
    // The other flags keep their defaults. Cases that start on no title pass -1.
    DBGridMouseMap::Context c;
    c.pressedTitle = title;
    return c;
}

// Sets the three flags that decide a right click, in the order customize dialog, title menu,
// column menu. The pressed title is left at its default.
DBGridMouseMap::Context with(bool customize, bool titlePopup, bool columnPopup)
{
    DBGridMouseMap::Context c;
    c.customizeFromTitle = customize;
    c.hasTitlePopup = titlePopup;
    c.columnHasPopup = columnPopup;
    return c;
}

// The same press as in the title click case, with just wasMoving added, so that flag alone turns
// the click into nothing.
DBGridMouseMap::Context moved()
{
    DBGridMouseMap::Context c = pressedOn(2);
    c.wasMoving = true;
    return c;
}

class DBGridMouseMapTest : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(DBGridMouseMapTest, ReleaseDoesWhatTheCellAndThePressSay)
{
    const ReleaseCase &c = GetParam();
    EXPECT_EQ(DBGridMouseMap::release(c.button, c.cell, c.context), c.release);
}

// The right button cases set more flags than apply, to show the precedence. On title 1 the
// customize dialog wins over both menus; without it that title opens nothing, while title 2 opens
// the title menu. On a record cell the customize and title flags are ignored, and the column's own
// menu decides.
INSTANTIATE_TEST_SUITE_P(
    Releases,
    DBGridMouseMapTest,
    ::testing::Values(ReleaseCase{"left on the pressed title clicks it",
                                  Qt::LeftButton,
                                  {2, 0},
                                  pressedOn(2),
                                  Release::TitleClick},
                      ReleaseCase{"left on another title than the pressed one does nothing",
                                  Qt::LeftButton,
                                  {3, 0},
                                  pressedOn(2),
                                  Release::None},
                      ReleaseCase{"left after a column move does nothing",
                                  Qt::LeftButton,
                                  {2, 0},
                                  moved(),
                                  Release::None},
                      ReleaseCase{"left on a record cell clicks the cell",
                                  Qt::LeftButton,
                                  {2, 4},
                                  pressedOn(-1),
                                  Release::CellClick},
                      ReleaseCase{"left on the indicator does nothing",
                                  Qt::LeftButton,
                                  {0, 4},
                                  pressedOn(-1),
                                  Release::None},
                      ReleaseCase{"right on a title opens the customize dialog first",
                                  Qt::RightButton,
                                  {1, 0},
                                  with(true, true, true),
                                  Release::Customize},
                      ReleaseCase{"right on a later title opens the title menu",
                                  Qt::RightButton,
                                  {2, 0},
                                  with(false, true, true),
                                  Release::TitlePopup},
                      ReleaseCase{"right on the first data title keeps the title menu closed",
                                  Qt::RightButton,
                                  {1, 0},
                                  with(false, true, true),
                                  Release::None},
                      ReleaseCase{"right on a record opens the column menu",
                                  Qt::RightButton,
                                  {2, 3},
                                  with(true, true, true),
                                  Release::ColumnPopup},
                      ReleaseCase{"right on a record of a column without menu does nothing",
                                  Qt::RightButton,
                                  {2, 3},
                                  with(true, true, false),
                                  Release::None},
                      ReleaseCase{"middle does nothing",
                                  Qt::MiddleButton,
                                  {2, 3},
                                  with(true, true, true),
                                  Release::None}),
    testsupport::namedBy(&ReleaseCase::name));

// The limit is exclusive: 5 pixels do not start a drag, 6 do. Vertical distance counts as well, as
// 10 to 3 is 7 pixels. The last argument says whether the pointer is over the title; when it is
// false even 30 pixels start nothing.
TEST(DBGridMouseMap, ATitleMovesOnlyAfterMoreThanFivePixelsOverIt)
{
    const QPoint down(100, 10);
    EXPECT_FALSE(DBGridMouseMap::startsTitleDrag(down, QPoint(105, 10), true));
    EXPECT_TRUE(DBGridMouseMap::startsTitleDrag(down, QPoint(106, 10), true));
    EXPECT_TRUE(DBGridMouseMap::startsTitleDrag(down, QPoint(100, 3), true));
    EXPECT_FALSE(DBGridMouseMap::startsTitleDrag(down, QPoint(130, 10), false));
}

} // namespace

namespace {

using widgets::DBGridCellColours;
using CellLook = DBGridCellColours::Cell;

// One row of the colour table. An empty brush or font means that the cell keeps its own colour,
// which is a different result from being given one.
struct ColourCase
{
    const char *name;
    CellLook cell;
    bool selected;
    std::optional<platform::TColor> brush;
    std::optional<platform::TColor> font;
};

// The common base of the row cases: a cell in the active row of a grid that highlights whole rows.
// The helpers below change single flags of it.
CellLook currentRow(bool focused, bool always, bool listLook = false)
{
    CellLook c;
    c.highlightRow = true;
    c.activeRow = true;
    c.focused = focused;
    c.alwaysShowSelection = always;
    c.listLook = listLook;
    return c;
}

// The current row that is also marked in a multiple selection. It always shows its selection, so
// focus is the one thing that varies between its cases.
CellLook marked(bool focused)
{
    CellLook c = currentRow(focused, true);
    c.highlighted = true;
    c.multiSelect = true;
    return c;
}

// A highlighted cell without the row flags, as when single cells and not whole rows are selected.
CellLook highlightedCell(bool focused, bool always, bool enabled = true)
{
    CellLook c;
    c.highlighted = true;
    c.focused = focused;
    c.alwaysShowSelection = always;
    c.enabled = enabled;
    return c;
}

// Differs from the focused current row in dataColumn alone. The cell still counts as selected but
// gets neither brush nor font.
CellLook fixedColumnOfCurrentRow()
{
    CellLook c = currentRow(true, false);
    c.dataColumn = false;
    return c;
}

class DBGridCellColoursTest : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(DBGridCellColoursTest, CellGetsItsColours)
{
    const ColourCase &c = GetParam();
    const DBGridCellColours::Colours colours = DBGridCellColours::of(c.cell);
    EXPECT_EQ(colours.selected, c.selected);
    EXPECT_EQ(colours.brush, c.brush);
    EXPECT_EQ(colours.font, c.font);
}

// The pale selection needs both a lost focus and alwaysShowSelection; without the latter the
// unfocused row is expected in the normal highlight colours. A marked current row has the same
// brush either way and tells its focus by red or green text. Disabling the grid changes the text
// to grey and leaves the brush.
INSTANTIATE_TEST_SUITE_P(
    Cells,
    DBGridCellColoursTest,
    ::testing::Values(
        ColourCase{"current row focused",
                   currentRow(true, true),
                   true,
                   platform::clHighlight,
                   platform::clHighlightText},
        ColourCase{"current row of the list look",
                   currentRow(true, true, true),
                   true,
                   DBGridCellColours::kListLookHighlight,
                   platform::clHighlightText},
        ColourCase{"current row unfocused keeps a pale selection and its text colour",
                   currentRow(false, true),
                   true,
                   DBGridCellColours::kUnfocusedSelection,
                   std::nullopt},
        ColourCase{"current row unfocused without always show selection",
                   currentRow(false, false),
                   true,
                   platform::clHighlight,
                   platform::clHighlightText},
        ColourCase{"fixed column of the current row keeps its colours",
                   fixedColumnOfCurrentRow(),
                   true,
                   std::nullopt,
                   std::nullopt},
        ColourCase{"marked current row focused is red",
                   marked(true),
                   true,
                   DBGridCellColours::kMarkedCurrentRow,
                   platform::clRed},
        ColourCase{"marked current row unfocused is green",
                   marked(false),
                   true,
                   DBGridCellColours::kMarkedCurrentRow,
                   platform::clGreen},
        ColourCase{"highlighted cell focused",
                   highlightedCell(true, true),
                   true,
                   platform::clHighlight,
                   platform::clHighlightText},
        ColourCase{"highlighted cell of a disabled grid has grey text",
                   highlightedCell(true, true, false),
                   true,
                   platform::clHighlight,
                   platform::clGrayText},
        ColourCase{"plain cell keeps its colours", CellLook{}, false, std::nullopt, std::nullopt}),
    testsupport::namedBy(&ColourCase::name));

// Both cells are built with focused false. The mark alone makes the result report focus, so a
// caller must use the returned flag and not the one it passed in.
TEST(DBGridCellColours, AMarkedCurrentRowCountsAsFocused)
{
    EXPECT_TRUE(DBGridCellColours::of(marked(false)).focused);
    EXPECT_FALSE(DBGridCellColours::of(currentRow(false, true)).focused);
}

} // namespace
