/*
 * Checks how the background dialog takes an editor's colour, picture and placement, lets the user
 * change them and gives them back. Init reads from the editor, the handler queued with whenShown
 * edits the running form, and after OK the test calls ApplyToEditor to carry the result over. The
 * fixture supplies a red picture on disk and, on request, an editor that already has a blue one,
 * so one pixel tells which picture is in place.
 */
#include "platform/editorpack/TfrmRVBack.h"

#include "platform/editorpack/TColorCombo.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace platform;

// Encodes a small picture of a single colour in memory. PNG is lossless and the format has no
// transparency, so a pixel read after decoding equals the colour given.
QByteArray pngBytes(Qt::GlobalColor color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, which is declared before it and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TfrmRVBackFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        picturePath = dir.filePath(QStringLiteral("back.png"));
        QFile file(picturePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the QFile goes out of scope at the end of SetUp, so the tests
        // find it complete.
        file.write(pngBytes(Qt::red));
    }

    // An editor whose document already has a blue background picture, tiled, on yellow.
    void giveEditorABackground()
    {
        editor.richDocument().BackgroundBitmap.graphic
            = Graphic::fromBytes(GraphicKind::Bitmap, pngBytes(Qt::blue));
        editor.richDocument().BackgroundStyle = bsTiled;
        editor.setBackgroundColor(clYellow);
    }

    // Removes the directory and the files in it when the fixture is destroyed, so nothing is left
    // between tests.
    QTemporaryDir dir;
    QString picturePath;
    RichEditor editor;
};

// One row of the table: the starting state, what the user does, and the colour, picture and
// placement the document must have afterwards.
struct BackCase
{
    const char *name;
    bool startWithBackground;
    std::function<void(TfrmRVBack &, const QString &picturePath)> fill;
    TColor color;
    bool redPicture; // the loaded file's picture, else none
    int style;
};

class TfrmRVBackTest : public TfrmRVBackFixture, public ::testing::WithParamInterface<BackCase>
{
};

TEST_P(TfrmRVBackTest, OkAppliesTheChosenBackgroundToTheEditor)
{
    const BackCase &c = GetParam();
    if (c.startWithBackground)
        giveEditorABackground();
    // Cleared after the starting background is set, so that the modified flag checked at the end
    // can come only from applying the result.
    editor.setModified(false);
    TfrmRVBack form;
    form.Init(editor, nullptr);
    // A lambda captures local variables, not members, so the path is copied into one first.
    const QString path = picturePath;
    testsupport::whenShown<TfrmRVBack>([&c, path](TfrmRVBack &shown) {
        c.fill(shown, path);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    form.ApplyToEditor(editor);

    const RichDocument &document = editor.richDocument();
    EXPECT_EQ(document.Color, c.color);
    EXPECT_EQ(document.BackgroundStyle, c.style);
    if (c.redPicture) {
        ASSERT_TRUE(document.BackgroundBitmap.graphic);
        // The picture is one solid colour, so a single pixel is enough. Blue here would mean that
        // the old picture had stayed.
        EXPECT_EQ(document.BackgroundBitmap.graphic->image().pixelColor(0, 0), QColor(Qt::red));
    } else {
        EXPECT_FALSE(document.BackgroundBitmap.graphic);
    }
    EXPECT_TRUE(editor.modified());
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    TfrmRVBackTest,
    ::testing::Values(BackCase{"colour only",
                               false,
                               [](TfrmRVBack &f, const QString &) { f.cmbColor->SetColor(clAqua); },
                               clAqua,
                               false,
                               bsNoBitmap},
                      BackCase{"picture chosen in the file dialog, centred",
                               false,
                               [](TfrmRVBack &f, const QString &path) {
                                   // The answer has to be arranged before the click, because the
                                   // click is what opens the file dialog.
                                   testsupport::answerFileDialog(path.toStdString(), &f);
                                   f.findChild<QPushButton *>(QStringLiteral("btnOpen"))->click();
                                   // Looks the entry up by its style value instead of its
                                   // position, so reordering the list does not disturb this row.
                                   f.cmbPosition->setCurrentIndex(
                                       f.cmbPosition->findData(int{bsCentered}));
                               },
                               clNone,
                               true,
                               bsCentered},
                      BackCase{"picture removed, colour kept",
                               true,
                               [](TfrmRVBack &f, const QString &) {
                                   // Clearing the picture also resets the placement to bsNoBitmap,
                                   // while the yellow behind it stays.
                                   f.findChild<QPushButton *>(QStringLiteral("btnClear"))->click();
                               },
                               clYellow,
                               false,
                               bsNoBitmap},
                      BackCase{"picture replaced keeps its placement",
                               true,
                               [](TfrmRVBack &f, const QString &path) {
                                   // A failed assertion here leaves only this lambda. The handler
                                   // that called it still accepts the form, so the dialog does not
                                   // stay open.
                                   ASSERT_TRUE(f.LoadPicture(path.toStdString()));
                               },
                               clYellow,
                               true,
                               bsTiled}),
    testsupport::namedBy(&BackCase::name));

TEST_F(TfrmRVBackFixture, EscapeLeavesTheEditorsBackgroundAsItWas)
{
    giveEditorABackground();
    // Kept so that the picture after the cancelled run can be compared with the one before it.
    const auto before = editor.richDocument().BackgroundBitmap.graphic;
    TfrmRVBack form;
    form.Init(editor, nullptr);
    EXPECT_EQ(form.Color(), clYellow);
    EXPECT_EQ(form.PictureStyle(), bsTiled);
    testsupport::whenShown<TfrmRVBack>([](TfrmRVBack &shown) {
        // Both picture and colour are changed before Esc, so a form that wrote to the editor while
        // being edited would be noticed.
        shown.ClearPicture();
        shown.cmbColor->SetColor(clRed);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &escape);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(editor.richDocument().Color, clYellow);
    EXPECT_EQ(editor.richDocument().BackgroundBitmap.graphic, before);
    EXPECT_EQ(editor.richDocument().BackgroundStyle, bsTiled);
}

TEST_F(TfrmRVBackFixture, AFileThatIsNoPictureKeepsThePictureBefore)
{
    giveEditorABackground();
    const auto before = editor.richDocument().BackgroundBitmap.graphic;
    // The name ends in .png but the content is text, so the refusal has to come from the content
    // and not from the extension.
    const QString text = dir.filePath(QStringLiteral("note.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    // Writes out buffered data before LoadPicture opens the same path.
    file.close();

    TfrmRVBack form;
    form.Init(editor, nullptr);
    EXPECT_FALSE(form.LoadPicture(text.toStdString()));
    EXPECT_FALSE(form.LoadPicture(dir.filePath(QStringLiteral("missing.png")).toStdString()));
    // Two failed loads in a row, one unreadable and one of a file that does not exist, must leave
    // both picture and placement untouched.
    EXPECT_EQ(form.Picture().graphic, before);
    EXPECT_EQ(form.PictureStyle(), bsTiled);
}

} // namespace
