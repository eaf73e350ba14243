/*
 * Operates three picture dialogs that cut a tall picture into JPEG strips, turn a picture, and
 * scale one. Each test places a source bitmap in the dialog, sends clicks and key events, and then
 * reads the dialog's public result fields; the turning and scaling tests do so from a whenShown
 * callback while exec() is running. The last test starts two worker processes on shared folders
 * and judges them by exit code and by the folders being empty afterwards.
 */
#include "TableCommandFixture.h"

#include "core/ProgramFolders.h"
#include "core/UserMode.h"
#include "editor/pictures/RVPictureDialogs.h"
#include "editor/pictures/RVPictureResizer.h"
#include "platform/picture/Graphic.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"

#include "support/DialogDriver.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>

using namespace office;
using editortest::TableCommandTest;
namespace pic = platform::picture;

namespace {

QImage filled(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// sendEvent delivers the key before it returns, so the next statement can already check its
// effect.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
}

// The box round every pixel that is not the background.
QRect changedBox(const pic::Bitmap32 &b, std::uint32_t background)
{
    // The default rectangle is null, and uniting it with a pixel yields just that pixel. If no
    // pixel differs, the box stays null with width 0.
    QRect box;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.ScanLine(y)[x] != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The split dialog's tests write into a temporary folder of their own.
class SplitTest : public TableCommandTest
{
protected:
    testsupport::TempDir tmp;
    // Must follow `tmp`, whose path it uses. Members are destroyed in reverse order, so the
    // variable's scope ends before the folder object goes.
    testsupport::EnvScope tmpDir{"TMPDIR", tmp.path()};
};

} // namespace

TEST_F(SplitTest, APicture3000HighCutsInto2Or4Or6JpegStrips)
{
    TPictureSchredderDlg dialog;
    // The source colour is a darker red than Qt::red, so the cut lines stay distinguishable from
    // the picture itself.
    dialog.SetSource(filled(100, 3000, qRgb(200, 30, 30)));
    EXPECT_EQ(dialog.Factor, 2);
    EXPECT_EQ(dialog.PartCount, 2);
    // The preview is fitted into the box; its cut lines are red.
    const QImage preview = dialog.ImgPic->pixmap().toImage();
    EXPECT_EQ(preview.height(), dialog.ImgPic->height());
    struct Case
    {
        widgets::TFlatButton *button;
        int parts;
    };
    // The expected counts are the factor 2 times 3, 2 and 1.
    for (const Case c : {Case{dialog.Fthree, 6}, Case{dialog.Fhalf, 4}, Case{dialog.Forg, 2}}) {
        c.button->Click();
        EXPECT_EQ(dialog.PartCount, c.parts);
        const QImage shown = dialog.ImgPic->pixmap().toImage();
        // The first cut lies one part height below the top: a preview 300 high in 6 parts has it
        // at row 50. Three rows above it the picture must show again, which keeps the line thin.
        const int firstCut = int(std::lround(double(shown.height()) / c.parts));
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, firstCut), QColor(Qt::red)) << c.parts;
        EXPECT_NE(shown.pixelColor(shown.width() / 2, firstCut - 3), QColor(Qt::red)) << c.parts;
    }
    // The loop ended on 2 parts, so the 6 strips have to be chosen again before finishing.
    dialog.Fthree->Click();
    // The dialog is not run with exec() here, so the handler is called directly and the outcome is
    // read from result().
    dialog.FertigClick();
    EXPECT_EQ(dialog.result(), widgets::mrOk);
    ASSERT_EQ(dialog.PartFiles.size(), 6u);
    const std::string folder = core::TempFolder();
    int total = 0;
    for (std::size_t i = 0; i < dialog.PartFiles.size(); ++i) {
        const std::string &file = dialog.PartFiles[i];
        EXPECT_EQ(file.rfind(folder + "tmp-", 0), 0u) << file;
        EXPECT_TRUE(QString::fromStdString(file).endsWith(QStringLiteral("_%1.jpg").arg(i + 1)))
            << file;
        // Each strip is loaded back from disk, so its format and size are those of the written
        // file and not just the dialog's own record.
        const pic::Graphic part = pic::Graphic::FromFile(file);
        EXPECT_EQ(part.Kind(), pic::GraphicKind::Jpeg);
        EXPECT_EQ(QSize(part.Width(), part.Height()), dialog.PartSizes[i]);
        EXPECT_EQ(part.Width(), 100);
        total += part.Height();
        QFile::remove(QString::fromStdString(file));
    }
    // The strip heights must add up to the source height, so that no row is lost or doubled at a
    // cut.
    EXPECT_EQ(total, 3000);
}

TEST_F(TableCommandTest, RotatingTurnsThePictureIntoItsOwnBoxOnHalfTransparentWhite)
{
    TRotateDlg dialog;
    dialog.SourceImage->Bitmap = pic::Bitmap32(filled(400, 200, qRgb(0, 0, 255)));
    struct Seen
    {
        int angle;
        QRect box;
    };
    std::vector<Seen> seen;
    // Notes the angle and the covered box four times: untouched, after one click, after the next
    // three turns, and after one more.
    testsupport::whenShown<TRotateDlg>([&](TRotateDlg &d) {
        const auto note = [&] {
            seen.push_back({d.Angle, changedBox(d.ResultImage->Bitmap, 0x7FFFFFFFu)});
        };
        note();
        d.Angel->Click();
        note();
        // The first click gave 90. D and keypad 4 together have to add 180, because the click
        // after them must arrive at 360.
        press(&d, Qt::Key_D);
        press(d.FOk, Qt::Key_4, Qt::KeypadModifier); // seen by the dialog before the button
        d.Angel->Click();
        note();
        d.Angel->Click();
        note();
        press(&d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), widgets::mrOk);
    ASSERT_EQ(seen.size(), 4u);
    const pic::Bitmap32 &result = dialog.ResultImage->Bitmap;
    EXPECT_EQ(QSize(result.Width(), result.Height()), QSize(400, 200));
    // The last angle is 90, where the picture covers roughly x 150 to 250. The corner is therefore
    // still background, white with alpha 7F, and the centre is opaque blue.
    EXPECT_EQ(result.ScanLine(0)[0], 0x7FFFFFFFu);
    EXPECT_EQ(result.ScanLine(100)[200], 0xFF0000FFu);

    // Upright at 0 and 360 (the border pixels were made transparent); turned at 90: about
    // 100 x 200 in the middle.
    for (const Seen &s : {seen[0], seen[2]}) {
        // A tolerance of 2 round 398 accepts 396 to 400, which leaves room for the one transparent
        // pixel lost on either side.
        EXPECT_NEAR(s.box.width(), 398, 2) << s.angle;
        EXPECT_NEAR(s.box.height(), 198, 2) << s.angle;
    }
    EXPECT_EQ(seen[0].angle, 0);
    EXPECT_EQ(seen[1].angle, 90);
    // Turned by 90, 400 x 200 becomes 200 x 400. Fitting that height into 200 halves it to 100 x
    // 200.
    EXPECT_NEAR(seen[1].box.width(), 100, 2);
    EXPECT_NEAR(seen[1].box.height(), 200, 2);
    EXPECT_NEAR(seen[1].box.center().x(), 200, 2);
    EXPECT_EQ(seen[2].angle, 360);
    // After 360 the next step gives 90, not 450 and not 0.
    EXPECT_EQ(seen[3].angle, 90); // the fifth press
    EXPECT_EQ(dialog.Angle, 90);
}

TEST_F(TableCommandTest, ResizeScaleStaysWithin25And1000AndTheFilterIsRemembered)
{
    {
        // This dialog lives in its own block, so it is gone before `again` is built and the filter
        // can only come from the stored key.
        TResizeDlg dialog;
        EXPECT_EQ(dialog.FilterIndex(), 3); // Lanczos by default
        dialog.Image->Bitmap = pic::Bitmap32(filled(400, 200, qRgb(10, 200, 10)));
        testsupport::whenShown<TResizeDlg>([](TResizeDlg &d) {
            d.FilterItems[2]->click(); // Spline
            // Both ends are tested twice, by setting a value beyond the limit and by a key press
            // while standing on it. The step from 49 to 50 then shows that one key press changes
            // the scale by 1.
            d.sbScale->setValue(10);
            EXPECT_EQ(d.sbScale->value(), 25);
            press(d.sbScale, Qt::Key_Minus, Qt::KeypadModifier);
            EXPECT_EQ(d.sbScale->value(), 25);
            d.sbScale->setValue(5000);
            EXPECT_EQ(d.sbScale->value(), 1000);
            press(d.sbScale, Qt::Key_Plus, Qt::KeypadModifier);
            EXPECT_EQ(d.sbScale->value(), 1000);
            d.sbScale->setValue(49);
            press(d.sbScale, Qt::Key_Plus, Qt::KeypadModifier);
            EXPECT_EQ(d.sbScale->value(), 50);
            press(&d, Qt::Key_F3);
        });
        EXPECT_EQ(dialog.exec(), widgets::mrOk);
        const pic::Bitmap32 &result = dialog.ResultImage->Bitmap;
        // The last scale was 50, so 400 x 200 becomes 200 x 100.
        EXPECT_EQ(QSize(result.Width(), result.Height()), QSize(200, 100));
        // 0A, C8, 0A is 10, 200, 10: an evenly coloured picture must keep its colour when
        // resampled.
        EXPECT_EQ(result.ScanLine(50)[100], 0xFF0AC80Au);
    }
    EXPECT_EQ(core::UserModeReadInteger(kResizeDlgFilterKey, -1), 2);
    TResizeDlg again;
    EXPECT_EQ(again.FilterIndex(), 2);
    EXPECT_EQ(again.StretchFilter(), pic::ResampleFilter::Spline);
}

TEST_F(TableCommandTest, AResultTooLargeForMemoryShowsAMessageAndKeepsTheDialogOpen)
{
    TResizeDlg dialog;
    // At 1000 percent this becomes 60000 x 40000, or 2.4 billion pixels; at four bytes each that
    // is 9.6 billion bytes.
    dialog.Image->Bitmap.SetSize(6000, 4000);
    dialog.Image->Bitmap.Clear(0xFF808080u);
    testsupport::MessageRecorder messages;
    bool stillOpen = false;
    testsupport::whenShown<TResizeDlg>([&](TResizeDlg &d) {
        d.sbScale->setValue(1000);
        d.FOk->Click();
        // Has to be read before the cancel click, which closes the dialog in any case.
        stillOpen = d.isVisible();
        d.FCancel->Click();
    });
    EXPECT_EQ(dialog.exec(), widgets::mrCancel);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("60000 x 40000"), std::string::npos) << messages.texts[0];
    // After the failure the result must still be empty, with no partly built bitmap left in it.
    EXPECT_EQ(dialog.ResultImage->Bitmap.Width(), 0);
}

// Two programs fitting with sharpening and splitting different pictures at the same time in
// the same folders: each gets its own pictures back and no working file stays.
TEST_F(SplitTest, TwoProgramsAtOnceEachGetTheirOwnPictures)
{
    const QString worker = QStringLiteral(TARVO_TEST_PROGRAM_DIR "picture_worker");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_PROGRAM_DIR"), QString::fromStdString(dir.path()));
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.path()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    QProcess second;
    // Both processes are started before either is waited for. Waiting inside this loop would run
    // them one after the other and they would not meet in the folders.
    for (auto [process, color] : {std::pair{&first, "ff0000"}, std::pair{&second, "00ff00"}}) {
        process->setProcessEnvironment(env);
        // Forwards the worker's output to this test's output, so its messages can be read when it
        // fails.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(worker, {QString::fromLatin1(color), QStringLiteral("12")});
    }
    for (QProcess *process : {&first, &second}) {
        // Allows each worker two minutes (120000 ms); a timeout ends the test at once.
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    // Returns the names joined into one string, so a failed comparison prints which files were
    // left behind.
    const auto files = [](const std::string &folder) {
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files).join(' ').toStdString();
    };
    EXPECT_EQ(files(core::PluginsTempFolder()), "");
    EXPECT_EQ(files(core::TempFolder()), "");
}
