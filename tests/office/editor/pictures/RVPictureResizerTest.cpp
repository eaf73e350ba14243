/*
 * Checks how pictures are brought within size limits, from the size arithmetic and the sharpening
 * kernel up to the resizer that acts when a picture is inserted and the command that sets display
 * sizes throughout a document. Sources are drawn in memory, and results are compared by size,
 * pixel or identity of the graphic object. The resizer's registration and suspension are shared by
 * the whole program, so tests that change them put them back at the end. The temporary plugin
 * folder has to be empty after fitting.
 */
#include "TableCommandFixture.h"

#include "core/ProgramFolders.h"
#include "core/UserMode.h"
#include "editor/longtext/SetupDlg.h"
#include "editor/pictures/RVPictureResizer.h"
#include "platform/ClassRegistry.h"
#include "platform/richtext/RichTable.h"
#include "ui/MessageBoxForm.h"
#include "ui/ModalResult.h"

#include "support/DialogDriver.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>

using namespace office;
using editortest::TableCommandTest;
namespace pic = platform::picture;

namespace {

const std::string kPrefix = "TDefaultLongTextEditor.";

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes`, which therefore holds the complete PNG once save()
    // returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int w, int h, QRgb color = qRgb(40, 120, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

std::shared_ptr<const platform::Graphic> bitmapGraphic(int w, int h)
{
    // The kind is stated by the caller and is Bitmap, although the bytes themselves are a PNG.
    return platform::Graphic::fromBytes(platform::GraphicKind::Bitmap, pngBytes(filled(w, h)));
}

std::shared_ptr<const platform::Graphic> metafileGraphic(int w, int h)
{
    QPicture drawing;
    // Sets the recorded size explicitly, so that it does not depend on what is painted.
    drawing.setBoundingRect(QRect(0, 0, w, h));
    {
        // The painter must end before the drawing is passed on, because ending it completes the
        // recording; the inner block ensures that.
        QPainter p(&drawing);
        p.fillRect(QRect(0, 0, w, h), Qt::darkGreen);
    }
    return platform::Graphic::fromPicture(drawing);
}

QStringList filesIn(const std::string &folder)
{
    // Hidden files are included, so a leftover whose name starts with a dot is noticed as well.
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
}

std::uint32_t channelsOf(const pic::Bitmap32 &b, int x, int y)
{
    return b.ScanLine(y)[x];
}

// A bitmap of `w` x `h` in `background` with one pixel `dot` at (dx, dy).
pic::Bitmap32 dotted(int w, int h, QRgb background, int dx, int dy, QRgb dot)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(background);
    // A dot outside the bitmap is left out, since setPixel needs a valid position.
    if (dx < w && dy < h)
        image.setPixel(dx, dy, dot);
    return pic::Bitmap32(image);
}

} // namespace

TEST(FitPicture, SizesTruncateWhenShrinkingAndRoundWhenEnlarging)
{
    struct Case
    {
        int w, h, maxW, maxH, wantW, wantH;
    };
    // The side that exceeds its limit by the larger factor decides. For 800 x 600 in 200 x 200,
    // 800 / 200 = 4 beats 600 / 200 = 3, so the height is 600 / 4 = 150. In the last case 10 * 200
    // / 20000 = 0.1 would truncate to 0 and is raised to 1.
    const Case cases[] = {
        {800, 600, 200, 200, 200, 150}, // width-bound
        {600, 800, 200, 200, 150, 200}, // height-bound
        {200, 100, 200, 200, 200, 100}, // exactly as wide: stays
        {1000, 333, 200, 200, 200, 66}, // 66.6 truncated
        {30, 10, 200, 200, 200, 67},    // enlarged: 66.7 rounded
        {20000, 10, 200, 200, 200, 1},  // never 0 high
    };
    for (const Case &c : cases)
        EXPECT_EQ(FittedSize(c.w, c.h, c.maxW, c.maxH), QSize(c.wantW, c.wantH))
            << c.w << " x " << c.h;
}

TEST(FitPicture, SharpenKernelGivesTheExactClampedValues)
{
    const QRgb grey = qRgb(128, 128, 128);
    struct Case
    {
        const char *what;
        QRgb background;
        QRgb dot;
        QRgb wantDot;
        QRgb wantNeighbour;
    };
    // The centre weighs 16, each of the eight neighbours -1, and the sum is divided by 8, so an
    // even area keeps its colour. A pixel next to the dot sees seven greys and the dot: 16 * 128 -
    // 7 * 128 - 100 = 1052. On white the dot gives (1600 - 2040) / 8 = -55, held at 0, and its
    // neighbour (9 * 255 - 100) / 8 = 274, held at 255.
    const Case cases[] = {
        {"uniform grey", grey, grey, grey, grey},
        // 16 * 100 - 8 * 128 = 576 -> 72; 9 * 128 - 100 = 1052 -> 131 (131.5 truncated)
        {"dark on grey", grey, qRgb(100, 100, 100), qRgb(72, 72, 72), qRgb(131, 131, 131)},
        {"dark on white",
         qRgb(255, 255, 255),
         qRgb(100, 100, 100),
         qRgb(0, 0, 0),
         qRgb(255, 255, 255)},
        // per channel: 72, 272 -> 255, -28 -> 0; neighbours 131, 119, 137
        {"channels apart", grey, qRgb(100, 200, 50), qRgb(72, 255, 0), qRgb(131, 119, 137)},
    };
    for (const Case &c : cases) {
        TG32Sharper sharper;
        // In 7 x 7 with the dot in the centre there is a ring of direct neighbours, then a ring
        // that does not touch the dot, then the border.
        sharper.Work = dotted(7, 7, c.background, 3, 3, c.dot);
        // A border pixel of its own colour, which must stay.
        sharper.Work.ScanLine(0)[3] = 0xFF0A0B0Cu;
        sharper.Convolve(kSharpenKernel, kSharpenDivisor);
        const pic::Bitmap32 &w = sharper.Work;
        EXPECT_EQ(channelsOf(w, 3, 3), c.wantDot) << c.what;
        EXPECT_EQ(channelsOf(w, 2, 2), c.wantNeighbour) << c.what;
        // This pixel follows the dot in its row. A left-to-right pass that read its own results
        // would meet 72 instead of 100 in the grey case and give (1152 - 72) / 8 = 135, so the
        // kernel has to work from the unchanged values.
        EXPECT_EQ(channelsOf(w, 4, 3), c.wantNeighbour) << c.what;
        // Two steps away the dot is not seen; the border keeps its colours.
        EXPECT_EQ(channelsOf(w, 1, 1), c.background | 0xFF000000u) << c.what;
        // The odd colour at (3, 0) also feeds the pixels below it, (2, 1) to (4, 1). The pixels
        // checked inside lie out of its reach.
        EXPECT_EQ(channelsOf(w, 3, 0), 0xFF0A0B0Cu) << c.what;
        EXPECT_EQ(channelsOf(w, 0, 3), c.background | 0xFF000000u) << c.what;
        EXPECT_EQ(channelsOf(w, 6, 3), c.background | 0xFF000000u) << c.what;
    }

    // Below three pixels wide nothing changes.
    TG32Sharper narrow;
    // A bitmap two pixels wide has no pixel with neighbours on both sides. The black dot makes
    // sure that a change would be visible.
    narrow.Work = dotted(2, 6, grey, 1, 3, qRgb(0, 0, 0));
    const QImage before = narrow.Work.Image();
    narrow.Convolve(kSharpenKernel, kSharpenDivisor);
    EXPECT_EQ(narrow.Work.Image(), before);
}

TEST_F(TableCommandTest, FitPictureHandsBackABitmapOrJpegAndLeavesNoWorkingFile)
{
    const std::string folder = core::PluginsTempFolder();
    // Left half black, right half white: an edge for the sharpening to work on.
    QImage source(800, 600, QImage::Format_RGB32);
    source.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so drawing is finished
    // before `source` is encoded.
    QPainter(&source).fillRect(0, 0, 400, 600, Qt::black);
    struct Case
    {
        bool asJpeg;
        bool sharpen;
        pic::GraphicKind kind;
    };
    // Filled by the first case and needed by the second, so the unsharpened case has to stay in
    // front.
    QImage plain;
    for (const Case c : {Case{false, false, pic::GraphicKind::Bitmap},
                         Case{false, true, pic::GraphicKind::Bitmap},
                         Case{true, true, pic::GraphicKind::Jpeg}}) {
        pic::Graphic picture = pic::Graphic::FromBytes(pngBytes(source));
        // The return value tells whether sharpening took place, hence the comparison with
        // c.sharpen.
        EXPECT_EQ(FitPicture(picture, 200, 200, c.asJpeg, c.sharpen), c.sharpen);
        EXPECT_EQ(picture.Kind(), c.kind);
        EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(200, 150));
        // One common format without alpha, so that the comparisons below concern colours only.
        const QImage fitted = picture.ToImage().convertToFormat(QImage::Format_RGB32);
        if (!c.sharpen) {
            plain = fitted;
        } else if (!c.asJpeg) {
            // Sharpened: exactly the kernel applied to the plain fit.
            TG32Sharper sharper;
            sharper.Work = pic::Bitmap32(plain);
            sharper.Convolve(kSharpenKernel, kSharpenDivisor);
            // Guards the next check: if the kernel changed nothing, comparing with the convolved
            // picture would prove little. The JPEG case is left out because its compression alters
            // pixels.
            EXPECT_NE(fitted, plain);
            EXPECT_EQ(fitted, sharper.Work.Image().convertToFormat(QImage::Format_RGB32));
        }
        EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(' ').toStdString();
    }
    pic::Graphic empty = pic::Graphic::FromBytes(pngBytes(filled(10, 10)));
    // A limit of 0 makes the call return false and leaves the picture at its 10 pixels, even
    // though sharpening was asked for.
    EXPECT_FALSE(FitPicture(empty, 0, 200, false, true));
    EXPECT_EQ(empty.Width(), 10);
}

TEST_F(TableCommandTest, TheResizerShrinksEnteringPicturesToTheConfiguredLimits)
{
    ConfigurePictureResizer(kPrefix, 200, 200);
    RegisterPictureResizer();
    struct Case
    {
        const char *what;
        std::shared_ptr<const platform::Graphic> graphic;
        bool suspended;
        QSize want;
        bool sameGraphic;
    };
    // A smaller picture keeps the very same graphic object. One exactly as wide as the limit keeps
    // its size but is replaced by a new graphic, so the resizer already acts at equality and not
    // only above it.
    const Case cases[] = {
        {"larger", bitmapGraphic(800, 600), false, QSize(200, 150), false},
        {"suspended", bitmapGraphic(800, 600), true, QSize(800, 600), true},
        {"smaller", bitmapGraphic(150, 100), false, QSize(150, 100), true},
        {"as wide as the limit", bitmapGraphic(200, 100), false, QSize(200, 100), false},
        {"metafile", metafileGraphic(400, 400), false, QSize(200, 200), false},
    };
    for (const Case &c : cases) {
        SetResizerSuspended(c.suspended);
        // Empties the document first, so that the inserted picture is its only item.
        editor->selectEverything();
        editor->deleteSelection();
        ASSERT_TRUE(editor->insertPicture("Bild", c.graphic, platform::PictureVAlign::Baseline));
        const std::vector<platform::RichItem> items = editor->richDocument().items();
        ASSERT_EQ(items.size(), 1u) << c.what;
        const auto &inserted = items[0].Picture.Graphic.graphic;
        EXPECT_EQ(inserted->size(), c.want) << c.what;
        // Compares the pointers, not the contents: equal means that the resizer passed the graphic
        // through.
        EXPECT_EQ(inserted == c.graphic, c.sameGraphic) << c.what;
        // The kind must survive the fitting, so a metafile is still a metafile after shrinking.
        EXPECT_EQ(inserted->kind(), c.graphic->kind()) << c.what;
    }
    // Suspension and registration would otherwise carry over into the tests that run later in this
    // program.
    SetResizerSuspended(false);
    UnregisterPictureResizer();
    EXPECT_TRUE(filesIn(core::PluginsTempFolder()).isEmpty());
    // The limits came from the editor kind's keys, which now exist.
    EXPECT_NE(iniText().find(kPrefix + kSetupKeyPicturesX), std::string::npos);
}

TEST(PictureResizerPause, RestoresTheRegistrationItFound)
{
    // Both starting states are needed: a pause that always registered again at its end would pass
    // with true but fail with false.
    for (const bool registered : {false, true}) {
        if (registered)
            RegisterPictureResizer();
        else
            UnregisterPictureResizer();
        {
            // The pause lasts as long as this object, and leaving the block ends it.
            const TPictureResizerPause pause;
            EXPECT_FALSE(PictureResizerRegistered());
        }
        EXPECT_EQ(PictureResizerRegistered(), registered);
    }
    // The last round leaves the resizer registered, so it is taken out again here.
    UnregisterPictureResizer();
}

TEST_F(TableCommandTest, ShrinkAllSetsDisplaySizesInTextAndCellsAndUndoesInOneStep)
{
    // Kept in a variable so that the graphic can be compared by pointer after shrinking.
    const auto big = bitmapGraphic(1000, 500);
    ASSERT_TRUE(editor->insertPicture("a", big, platform::PictureVAlign::Baseline));
    platform::TableProperties props;
    QTextTable *table = editor->insertTableItem(1, 2, props, {});
    ASSERT_NE(table, nullptr);
    // A tall picture into the second cell.
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    editor->setTextCursor(cell);
    ASSERT_TRUE(
        editor->insertPicture("b", bitmapGraphic(300, 900), platform::PictureVAlign::Baseline));

    // 1000 x 500 is width-bound and becomes 400 x 200. 300 x 900 is height-bound: 900 / 400 = 2.25
    // and 300 / 2.25 = 133.3, truncated to 133.
    ShrinkAllPictures(*editor, 400, 400);
    const std::vector<platform::RichItem> items = editor->richDocument().items();
    ASSERT_TRUE(items[0].isPicture());
    EXPECT_EQ(QSize(items[0].Picture.Width, items[0].Picture.Height), QSize(400, 200));
    // Still the same graphic object, so the pixels are untouched and only the display size has
    // changed.
    EXPECT_EQ(items[0].Picture.Graphic.graphic, big);
    // The cell's contents are listed separately and addressed by table, row 0 and column 1.
    const auto cellItems = editor->richDocument().items({table, 0, 1});
    ASSERT_EQ(cellItems.size(), 1u);
    EXPECT_EQ(QSize(cellItems[0].Picture.Width, cellItems[0].Picture.Height), QSize(133, 400));
    EXPECT_TRUE(editor->modified());

    // The last change (the cell's picture) is undone by one step, the first by the next.
    editor->undoStep();
    // Before shrinking, the items had no display size, which is stored as 0.
    EXPECT_EQ(editor->richDocument().items({table, 0, 1})[0].Picture.Width, 0);
    EXPECT_EQ(editor->richDocument().items()[0].Picture.Width, 400);
    editor->undoStep();
    EXPECT_EQ(editor->richDocument().items()[0].Picture.Width, 0);
    EXPECT_EQ(editor->richDocument().items()[0].Picture.Height, 0);
}

TEST_F(TableCommandTest, ShrinkAllDialogTakesTheEnteredLimitsAndCountsWordsAs100)
{
    ASSERT_TRUE(
        editor->insertPicture("a", bitmapGraphic(1000, 500), platform::PictureVAlign::Baseline));
    const std::string prefix = "TDefaultLongTextEditor.PictureShrink.";
    core::UserModeWriteInteger(prefix + "h", 5000); // held within 50..2000
    QString shownWidth;
    QString shownHeight;
    testsupport::whenShown<widgets::TFSB_BOX>([&](widgets::TFSB_BOX &box) {
        // The second and third combo boxes hold width and height, so the code depends on the order
        // in which the box creates them.
        const auto combos = box.FlatPanel1->findChildren<QComboBox *>();
        ASSERT_EQ(combos.size(), 3);
        shownWidth = combos[1]->currentText();
        shownHeight = combos[2]->currentText();
        combos[1]->lineEdit()->setText(QStringLiteral("abc"));
        combos[2]->lineEdit()->setText(QStringLiteral("80"));
        box.done(widgets::mrOk);
    });
    ShrinkAllPicturesDialog(*editor, prefix, 100, 100);
    // No width was stored, so the default of 100 is shown; the stored height of 5000 appears as
    // 2000.
    EXPECT_EQ(shownWidth, QStringLiteral("100"));
    EXPECT_EQ(shownHeight, QStringLiteral("2000"));
    const platform::RichItem item = editor->richDocument().items()[0];
    // 100 x 80: 1000 / 100 = 10 exceeds 500 / 80 = 6.25, so width-bound: 100 x 50.
    EXPECT_EQ(QSize(item.Picture.Width, item.Picture.Height), QSize(100, 50));
    // What is stored is the number used, so the entered word is saved as 100.
    EXPECT_EQ(core::UserModeReadInteger(prefix + "w", 0), 100);
    EXPECT_EQ(core::UserModeReadInteger(prefix + "h", 0), 80);

    // Read-only: no box, no change.
    editor->undoStep();
    // The undo before this returned the width to 0, so any change made in spite of read-only mode
    // would show in the last check.
    editor->setReadOnly(true);
    bool asked = false;
    QObject context;
    testsupport::whenShown<widgets::TFSB_BOX>(
        [&](widgets::TFSB_BOX &box) {
            asked = true;
            // Closes the box even though none is expected, so that a failing run ends instead of
            // waiting for an answer.
            box.done(widgets::mrCancel);
        },
        &context);
    ShrinkAllPicturesDialog(*editor, prefix, 100, 100);
    // Lets queued events run first, so that `asked` is not read before a pending handler had its
    // chance.
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_EQ(editor->richDocument().items()[0].Picture.Width, 0);
}
