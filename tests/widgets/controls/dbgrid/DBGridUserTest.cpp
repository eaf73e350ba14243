// The data-aware grid where a user meets it: the wheel per notch, Tab on a form, freed popup
// menus, index arrows of centred and right titles, and sharp text at a device pixel ratio.
#include "NavGrid.h"
#include "controls/paint/ImageList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace widgets;
using gridtest::NavGrid;

namespace {

// Clears the dgEditing bit and leaves the other options as they are, including dgTabs, which the
// Tab test relies on and later removes.
constexpr TDBGridOptions kBrowseOptions = gridtest::kEditOptions & ~dgEditing;

} // namespace

TEST(DBGridUser, TheWheelMovesOneRecordPerNotch)
{
    struct Case
    {
        const char *name;
        // Wheel deltas in Qt's unit, where 120 is one notch. Negative values turn towards the user
        // and move to later records.
        std::vector<int> deltas;
        int expectedRec; // starting at record 10
    };
    // Parts of a notch add up until 120 is reached. In the turn back case -60 is dropped when the
    // direction changes, 120 goes up to record 9, -90 and -30 together go down to 10, and -120 to
    // 11. In the last case 40 + 40 + 20 + 20 gives one notch, 120 another, and the final 60 is too
    // little to move.
    const Case cases[] = {
        {"one notch down", {-120}, 11},
        {"eight parts of 15", {-15, -15, -15, -15, -15, -15, -15, -15}, 11},
        {"four parts of 30", {-30, -30, -30, -30}, 11},
        {"two notches in one event", {-240}, 12},
        {"half a notch moves nothing", {-60}, 10},
        {"a turn back starts afresh", {-60, 120, -90, -30, -120}, 11},
        {"mixed parts up", {40, 40, 20, 20, 120, 60}, 8},
    };
    for (const Case &c : cases) {
        // A new grid per case, so no part of a notch is carried over from the case before.
        NavGrid g(40, kBrowseOptions);
        g.table->setRecNo(10);
        for (int delta : c.deltas)
            g.wheel(delta);
        EXPECT_EQ(g.table->recNo(), c.expectedRec) << c.name;
    }
}

TEST(DBGridUser, TabMovesBetweenColumnsOnAFormWithOtherControls)
{
    // The table, the source and the form are destroyed in reverse order, so the grid goes before
    // the data it is attached to. The form owns the edit and the grid as their parent.
    auto table = gridtest::makeResultTable(5);
    TDataSource source(table.get());
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *grid = new TI_DBGrid(&form);
    layout->addWidget(edit);
    layout->addWidget(grid);
    form.resize(700, 300);
    grid->setOptions(kBrowseOptions);
    gridtest::addResultColumns(*grid);
    grid->setDataSource(&source);
    // Keyboard focus needs an active window, so the form is shown as one before the grid is given
    // the focus.
    testsupport::showActive(&form);
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid->hasFocus());

    struct Step
    {
        int key;
        Qt::KeyboardModifiers mods;
        int col;
        int rec;
    };
    // The four data columns are 1 to 4, and the grid starts in column 1 of record 1. Shift+Tab
    // undoes the wrap: from column 1 of record 2 it returns to column 4 of record 1.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 2, 1},
        {Qt::Key_Tab, Qt::NoModifier, 3, 1},
        {Qt::Key_Tab, Qt::NoModifier, 4, 1},
        {Qt::Key_Tab, Qt::NoModifier, 1, 2}, // wraps to the next record
        {Qt::Key_Backtab, Qt::ShiftModifier, 4, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, 3, 1},
    };
    for (const Step &s : steps) {
        // Sent as an event and not by calling a key handler, because QWidget deals with Tab in
        // event(), where it would move the focus along the form.
        QKeyEvent press(QEvent::KeyPress, s.key, s.mods);
        QApplication::sendEvent(grid, &press);
        EXPECT_TRUE(grid->hasFocus()) << s.key;
        EXPECT_EQ(grid->Col(), s.col);
        EXPECT_EQ(table->recNo(), s.rec);
    }

    // Without dgTabs the key is the form's: the focus goes to the line edit.
    grid->setOptions(kBrowseOptions & ~dgTabs);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    EXPECT_TRUE(edit->hasFocus());
}

// The test owns both menus and the image list and frees them while the grid still refers to them.
// The grid and its column have to drop these pointers by themselves.
TEST(DBGridUser, FreedPopupMenusAndImagesAreForgotten)
{
    NavGrid g(10, kBrowseOptions);
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Eintrag"));
    auto title = std::make_unique<QMenu>();
    auto images = std::make_unique<ImageList>(16, 16);
    g.grid.Columns()[1]->setPopupMenu(menu.get());
    g.grid.PopupTitle = title.get();
    g.grid.setImages(images.get());
    g.grid.Columns()[1]->setItemIndex(0);
    menu.reset();
    title.reset();
    images.reset();

    EXPECT_EQ(g.grid.Columns()[1]->PopupMenu(), nullptr);
    EXPECT_EQ(g.grid.PopupTitle, nullptr);
    EXPECT_EQ(g.grid.Images(), nullptr);
    // A right click on a data cell and on a title, and a paint, touch nothing freed.
    for (const QPoint pt : {g.cellCentre(2, 2), g.cellCentre(3, 0)}) {
        // Cell column 2 is Columns()[1], the one whose menu was freed, because the indicator is
        // column 0. The title is that of column 3, since the first data title does not open the
        // title menu.
        g.mouse(QEvent::MouseButtonPress, pt, Qt::RightButton);
        g.mouse(QEvent::MouseButtonRelease, pt, Qt::RightButton);
    }
    EXPECT_FALSE(g.grid.renderToImage().isNull());
    // With both menus gone, neither right click may have opened a popup.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(DBGridUser, IndexArrowsFollowCentredAndRightCaptions)
{
    for (const TAlignment alignment : {taLeftJustify, taCenter, taRightJustify}) {
        NavGrid g(3, kBrowseOptions);
        TColumn &column = *g.grid.Columns()[1];
        column.Title().setAlignment(alignment);
        column.setIndexed(true);
        column.setIndexStyle(idxAscending);
        // White ground and black text make the grey limit of 160 below a clear test for ink.
        column.Title().setColor(platform::clWhite);
        platform::Font font = column.Title().Font();
        font.setColor(platform::clBlack);
        column.Title().setFont(font);
        const QImage shot = g.grid.renderToImage();
        const platform::Rect cell = g.grid.CellRect(2, 0);

        // The caption's ink and the arrow's ink, by their columns of pixels in the title.
        const QImage arrow = g.grid.Glyphs().Image(7);
        std::vector<int> inked;
        // The margins keep the cell's border lines from being counted as ink.
        for (int x = cell.Left + 1; x < cell.Right - 1; ++x) {
            for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y) {
                if (qGray(shot.pixel(x, y)) < 160) {
                    inked.push_back(x);
                    // One dark pixel is enough for a column, so the list is ascending and has no
                    // duplicates.
                    break;
                }
            }
        }
        ASSERT_GE(inked.size(), 4u) << alignment;
        // The arrow is the last run of ink; the caption ends at the gap before it.
        std::size_t arrowStart = inked.size() - 1;
        // Walks left while the columns are adjacent. With ink at 10, 11, 12, 20, 21 it stops at
        // index 3, so the arrow starts at 20 and the caption ends at 12.
        while (arrowStart > 0 && inked[arrowStart - 1] >= inked[arrowStart] - 1)
            --arrowStart;
        // Zero would mean a single unbroken run, with no gap to tell the caption from the arrow.
        ASSERT_GT(arrowStart, 0u) << alignment;
        const int captionEnd = inked[arrowStart - 1];
        const int arrowLeft = inked[arrowStart];
        EXPECT_LE(arrowLeft - captionEnd, 1 + arrow.width()) << alignment;
        EXPECT_LE(inked.back(), cell.Right - 2) << alignment;
        if (alignment == taRightJustify) {
            // Caption and arrow sit at the right edge, the arrow inside the cell.
            EXPECT_GE(inked.back(), cell.Right - 2 - arrow.width() - 2) << alignment;
        } else if (alignment == taCenter) {
            // The middle of caption and arrow taken together, since the pair is centred as one,
            // with a tolerance of 8 pixels.
            const int middle = (inked.front() + inked.back()) / 2;
            EXPECT_NEAR(middle, (cell.Left + cell.Right) / 2, 8) << alignment;
        } else {
            EXPECT_LE(inked.front(), cell.Left + 4) << alignment;
        }
    }
}

TEST(DBGridUser, TextAtDevicePixelRatioTwoHasFullResolution)
{
    NavGrid g(5, kBrowseOptions);
    // Keeps the current row away from row 3, which is compared below and must have its plain
    // colours.
    g.table->setRecNo(1);
    QApplication::processEvents();
    const QSize logical = g.grid.viewport()->size();
    // Twice the logical size with ratio 2, so the viewport is rendered at full resolution and not
    // enlarged afterwards.
    QImage shot(logical * 2, QImage::Format_RGB32);
    shot.setDevicePixelRatio(2);
    shot.fill(Qt::white);
    g.grid.viewport()->render(&shot);

    // The same text of a cell of another row, drawn by QPainter at that ratio.
    const int row = 3;
    const platform::Rect cell = g.grid.CellRect(2, row);
    TColumn &column = *g.grid.Columns()[1];
    QImage reference(QSize(cell.Width(), cell.Height()) * 2, QImage::Format_RGB32);
    reference.setDevicePixelRatio(2);
    reference.fill(Qt::white);
    {
        QPainter painter(&reference);
        platform::Canvas canvas(&painter);
        canvas.font().Assign(column.Font());
        canvas.brush().Color = column.Color();
        canvas.brush().Style = platform::BrushStyle::Solid;
        // Draws with the grid's own text routine, so that font, offsets and alignment match and
        // the resolution is what the comparison tests.
        g.grid.WriteText(canvas,
                         platform::Rect(0, 0, cell.Width(), cell.Height()),
                         2,
                         2,
                         "Firma 3",
                         taLeftJustify,
                         false,
                         false);
    }
    int differing = 0;
    int ink = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb want = reference.pixel(x, y);
            // The reference starts at the cell's corner, so the cell's logical position is doubled
            // to find the same device pixel in the shot.
            const QRgb got = shot.pixel(cell.Left * 2 + x, cell.Top * 2 + y);
            if (qGray(want) < 128)
                ++ink;
            if (std::abs(qGray(want) - qGray(got)) > 16)
                ++differing;
        }
    }
    // Guards against two blank pictures, which would agree without any text having been drawn.
    EXPECT_GT(ink, 20);
    EXPECT_EQ(differing, 0);
}
