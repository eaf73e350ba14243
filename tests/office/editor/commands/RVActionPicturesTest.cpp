/*
 * Tests the rotate, resize and split picture handlers and the insert commands for pictures, lines
 * and symbols by running them on an editor and reading back the document's items. A test first
 * queues the answer to a modal dialog with whenShown or answerNextFileDialog, then runs the
 * command, and checks the result once the command has returned. The queueing has to come first
 * because the command does not return while its dialog is open. The handlers take no editor
 * argument and find theirs through RVA_Settings().DefaultControl. The picture resizer is global
 * state too, so tests that register it unregister it at the end.
 */
#include "TableCommandFixture.h"

#include "core/ProgramFolders.h"
#include "editor/commands/RVActionPictures.h"
#include "editor/pictures/RVPictureDialogs.h"
#include "editor/pictures/RVPictureResizer.h"
#include "platform/editorpack/RvaMessages.h"
#include "ui/FlatButton.h"

#include "support/DialogDriver.h"
#include "support/LargePictures.h"
#include "support/MessageRecorder.h"

#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>

#include <fstream>
#include <map>

using namespace office;
using editortest::TableCommandTest;
using platform::PictureVAlign;
using platform::RichItem;

namespace {

// Encodes a one-colour image in memory. PNG is lossless, so the size and colour given here are
// what a decoder gets back.
QByteArray pngBytes(int w, int h, QRgb color = qRgb(30, 60, 90))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The tests compare these pointers with the one in the document to tell a kept picture from a
// replaced one, which works even when both have the same size.
std::shared_ptr<const platform::Graphic> graphic(int w, int h)
{
    return platform::Graphic::fromBytes(platform::GraphicKind::Bitmap, pngBytes(w, h));
}

// Counts the key presses the editor receives.
class KeyCounter final : public QObject
{
public:
    // Maps the Qt key code to its count. Reading a missing key with [] yields 0 but also adds an
    // entry, so an empty() check has to come before such reads.
    std::map<int, int> presses;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses[static_cast<QKeyEvent *>(event)->key()];
        // Returning false passes the event on to the editor. Returning true would swallow the Left
        // and Return presses that splitting relies on.
        return false;
    }
};

// An editor holding one picture (name "Bild", tag "ziel", centred, 5 pixels of spacing, shown
// at 50 x 40) with the caret after it, as the control panel's default editor.
class PictureCommandTest : public TableCommandTest
{
protected:
    PictureCommandTest()
    {
        RVA_Settings().DefaultControl = editor;
        editor->installEventFilter(&keys);
    }

    // Prepares the picture in a fixed order: insert, then set spacing and size on item 0, then
    // forget the undo steps and key presses made so far. Item 0 is the new picture only if the
    // document was empty, so callers that loop clear it first. Because of the final reset, later
    // checks of canUndo() and keys see only what the command under test did.
    std::shared_ptr<const platform::Graphic> put(int w, int h)
    {
        auto g = graphic(w, h);
        EXPECT_TRUE(editor->insertPicture("Bild", g, PictureVAlign::AbsMiddle, false, "ziel"));
        editor->setPictureSpacing({}, 0, 5);
        editor->setPictureSize({}, 0, 50, 40);
        editor->clearUndo();
        keys.presses.clear();
        return g;
    }

    std::vector<RichItem> items() { return editor->richDocument().items(); }

    // Skips items that are not pictures, such as the text of an empty last paragraph, so that the
    // split test can match index i with part i.
    std::vector<RichItem> pictures()
    {
        std::vector<RichItem> found;
        for (const RichItem &item : items())
            if (item.isPicture())
                found.push_back(item);
        return found;
    }

    // Lists the temporary files that splitting writes. The list has to be empty again both after a
    // cancelled dialog and after the parts were inserted.
    QStringList partFiles() const
    {
        return QDir(QString::fromStdString(core::TempFolder()))
            .entryList({QStringLiteral("tmp*")}, QDir::Files);
    }

    // Must stay declared before tmpDir: members are built in declaration order, and tmpDir's
    // initialiser reads tmp.path().
    testsupport::TempDir tmp;
    testsupport::EnvScope tmpDir{"TMPDIR", tmp.path()};
    KeyCounter keys;
};

} // namespace

TEST_F(PictureCommandTest, RotateAndResizeReplaceThePictureKeepingNameTagAndAlignment)
{
    struct Case
    {
        const char *what;
        std::function<void()> click;
        QSize want;
    };
    // Both cases start from a 400 x 200 picture. The rotation ends at 400 x 200 again, so there
    // only the changed graphic pointer shows that anything happened; the resize to 50 percent
    // gives 200 x 100.
    const Case cases[] = {
        {"rotate",
         [] {
             testsupport::whenShown<TRotateDlg>([](TRotateDlg &d) {
                 d.Angel->Click();
                 d.FOk->Click();
             });
             PictureRotate()->Click(nullptr);
         },
         QSize(400, 200)},
        {"resize",
         [] {
             testsupport::whenShown<TResizeDlg>([](TResizeDlg &d) {
                 d.sbScale->setValue(50);
                 d.FOk->Click();
             });
             PictureSingleResize()->Click(nullptr);
         },
         QSize(200, 100)},
    };
    for (const Case &c : cases) {
        // Removes the picture of the previous case, so that put() finds its own at index 0. In the
        // first pass there is nothing to delete.
        editor->selectEverything();
        editor->deleteSelection();
        const auto original = put(400, 200);
        c.click();
        const std::vector<RichItem> after = items();
        ASSERT_EQ(after.size(), 1u) << c.what;
        const RichItem &p = after[0];
        EXPECT_NE(p.Picture.Graphic.graphic, original) << c.what;
        EXPECT_EQ(p.Picture.Graphic.graphic->size(), c.want) << c.what;
        EXPECT_EQ(p.Name, "Bild") << c.what;
        EXPECT_EQ(p.Tag, "ziel") << c.what;
        EXPECT_EQ(p.Picture.VAlign, PictureVAlign::AbsMiddle) << c.what;
        // Shown at its own size, not squeezed into the old 50 x 40.
        EXPECT_EQ(QSize(p.Picture.Width, p.Picture.Height), QSize(0, 0)) << c.what;
        EXPECT_EQ(editor->undoGroupKind(), kPictureUndoGroup) << c.what;
        EXPECT_TRUE(editor->modified()) << c.what;

        // A single undo step has to bring back both the old graphic and the displayed size of 50 x
        // 40. As put() cleared the undo list, canUndo() must then be false; a replacement recorded
        // as several steps would leave some behind.
        editor->undoStep();
        const RichItem undone = items()[0];
        EXPECT_EQ(undone.Picture.Graphic.graphic, original) << c.what;
        EXPECT_EQ(QSize(undone.Picture.Width, undone.Picture.Height), QSize(50, 40)) << c.what;
        EXPECT_FALSE(editor->canUndo()) << c.what;
    }
}

TEST_F(PictureCommandTest, CancellingAnyDialogOrHavingNoPictureChangesNothing)
{
    const auto original = put(400, 200);
    testsupport::whenShown<TRotateDlg>([](TRotateDlg &d) { d.FCancel->Click(); });
    PictureRotate()->Click(nullptr);
    testsupport::whenShown<TResizeDlg>([](TResizeDlg &d) { d.FCancel->Click(); });
    PictureSingleResize()->Click(nullptr);
    // Three parts are chosen before cancelling, so the later check for an empty partFiles() covers
    // files written for the choice and not just a dialog that was never used.
    testsupport::whenShown<TPictureSchredderDlg>([](TPictureSchredderDlg &d) {
        d.Fthree->Click();
        d.FCancel->Click();
    });
    PictureSchredder()->Click(nullptr);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].Picture.Graphic.graphic, original);
    EXPECT_FALSE(editor->canUndo());
    // No key may have reached the editor, since the key presses belong to the insertion that
    // follows OK.
    EXPECT_TRUE(keys.presses.empty());
    EXPECT_TRUE(partFiles().isEmpty());

    // The caret at text: no dialog opens (a dialog would stay open and fail the wait).
    editor->insertTextAsTyped(QStringLiteral("Text"));
    PictureRotate()->Click(nullptr);
    PictureSchredder()->Click(nullptr);
    // The last way of having no picture is having no editor at all: the handler has to return
    // without opening its dialog.
    RVA_Settings().DefaultControl = nullptr;
    PictureSingleResize()->Click(nullptr);
    // The two items are the untouched picture and the typed text.
    EXPECT_EQ(items().size(), 2u);
}

TEST_F(PictureCommandTest, ResizingBeyondMemoryShowsAMessageAndKeepsThePicture)
{
    editor->selectEverything();
    editor->deleteSelection();
    const auto original = put(6000, 4000);
    // Has to exist before the click in order to catch the message shown while the resize dialog is
    // up.
    testsupport::MessageRecorder messages;
    testsupport::whenShown<TResizeDlg>([](TResizeDlg &d) {
        // Scale 1000 on 6000 x 4000 asks for 60000 x 40000 pixels, which is 9.6 billion bytes at
        // four bytes a pixel. OK is expected to end in the one message, and the Cancel after it
        // closes the dialog so that the handler returns.
        d.sbScale->setValue(1000);
        d.FOk->Click();
        d.FCancel->Click();
    });
    PictureSingleResize()->Click(nullptr);
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(items()[0].Picture.Graphic.graphic, original);
}

TEST_F(PictureCommandTest, SplittingInsertsThePartsInParagraphsOfTheirOwnUnshrunk)
{
    // Automatic shrinking on with small limits: the parts must not pass it.
    ConfigurePictureResizer("TDefaultLongTextEditor.", 200, 200);
    struct Case
    {
        const char *what;
        int multiple;      // 1 to 3 parts of a picture under 2400 pixels
        bool removeSecond; // a part file removed before insertion
        bool registered;   // the resizer's state before, which stays
        std::vector<int> heights;
        int returns;
    };
    // The heights add up to the original 1000 pixels: 333 + 334 + 333. All of them exceed the
    // resizer's limit of 200, so a part that went through automatic shrinking would show up in the
    // size check. The returns follow the parts really inserted: 3 for three, 2 when one file is
    // gone, and 0 for a single part.
    const Case cases[] = {
        {"one part", 1, false, true, {1000}, 0},
        {"three parts", 3, false, true, {333, 334, 333}, 3},
        {"second part gone", 3, true, false, {333, 333}, 2},
    };
    for (const Case &c : cases) {
        editor->selectEverything();
        editor->deleteSelection();
        // The resizer has to be off while put() runs, or the 120 x 1000 original could be shrunk
        // before it is split. It is registered afterwards only if the case asks for it.
        UnregisterPictureResizer();
        const auto original = put(120, 1000);
        if (c.registered)
            RegisterPictureResizer();
        std::vector<std::string> listed;
        testsupport::whenShown<TPictureSchredderDlg>([&](TPictureSchredderDlg &d) {
            (c.multiple == 1 ? d.Forg : d.Fthree)->Click();
            d.FOk->Click();
            // Copied here because the dialog is not available after the handler returns. The
            // callback still runs inside the handler's click, so the file removed below is missing
            // when the parts are inserted.
            listed = d.PartFiles;
            if (c.removeSecond)
                QFile::remove(QString::fromStdString(d.PartFiles.at(1)));
        });
        PictureSchredder()->Click(nullptr);

        EXPECT_EQ(listed.size(), std::size_t(c.multiple)) << c.what;
        const std::vector<RichItem> found = pictures();
        ASSERT_EQ(found.size(), c.heights.size()) << c.what;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const RichItem &p = found[i];
            EXPECT_EQ(p.Picture.Graphic.graphic->size(), QSize(120, c.heights[i])) << c.what << i;
            EXPECT_EQ(p.Picture.Spacing, 0) << c.what << i;
            EXPECT_TRUE(p.BeginsParagraph) << c.what << i;
            // Only the first part inherits the original's alignment and name; the others get the
            // baseline and no name. The spacing of 5 is not passed on to any part.
            EXPECT_EQ(p.Picture.VAlign, i == 0 ? PictureVAlign::AbsMiddle : PictureVAlign::Baseline)
                << c.what << i;
            EXPECT_EQ(p.Name, i == 0 ? "Bild" : "") << c.what << i;
        }
        EXPECT_NE(found[0].Picture.Graphic.graphic, original) << c.what;
        // One paragraph per picture, and an empty one after the last when there are several.
        EXPECT_EQ(editor->richDocument().textDocument().blockCount(),
                  int(found.size()) + (c.returns > 0 ? 1 : 0))
            << c.what;
        EXPECT_EQ(keys.presses[Qt::Key_Left], 1) << c.what;
        EXPECT_EQ(keys.presses[Qt::Key_Return], c.returns) << c.what;
        // The parts were inserted unshrunk even where the resizer was registered, yet its
        // registration must be as before: the command may suspend it but has to restore it.
        EXPECT_EQ(PictureResizerRegistered(), c.registered) << c.what;
        EXPECT_TRUE(partFiles().isEmpty()) << c.what;
    }
    UnregisterPictureResizer();
}

TEST_F(TableCommandTest, InsertPictureCancelsSilentlyWarnsOnANonPictureAndStoresTheName)
{
    RVA_Settings().DefaultControl = editor;
    const std::string good = dir.file("foto.png");
    {
        // Each stream is a temporary that is closed at the end of its statement, so both files are
        // complete before a command opens them.
        std::ofstream(good, std::ios::binary) << pngBytes(30, 20).toStdString();
        std::ofstream(dir.file("kaputt.png"), std::ios::binary) << "kein Bild";
    }
    TrvActionInsertPicture action;
    action.setControl(editor);
    EXPECT_EQ(action.Caption(), platform::RvaText(58));

    // An empty answer stands for a cancelled file dialog: no item is inserted and no warning is
    // expected.
    testsupport::answerNextFileDialog({});
    action.ExecuteTarget(editor);
    EXPECT_TRUE(editor->richDocument().items().empty());

    QString warning;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Text, title and icon are copied out while the box is open, as it cannot be read after
    // accept(). The file answer is queued separately below, because the command shows the file
    // dialog first and the warning after it.
    testsupport::whenShown<QMessageBox>([&](QMessageBox &box) {
        warning = box.text();
        caption = box.windowTitle();
        icon = box.icon();
        box.accept();
    });
    testsupport::answerNextFileDialog({{dir.file("kaputt.png")}, "", nullptr});
    action.ExecuteTarget(editor);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Fehler beim Laden der Grafikdatei.")));
    EXPECT_EQ(caption, QStringLiteral("Fehler"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(editor->richDocument().items().empty());

    for (const bool store : {false, true}) {
        action.StoreFileName = store;
        action.VAlign = PictureVAlign::AbsBottom;
        testsupport::answerNextFileDialog({{good}, "", nullptr});
        action.ExecuteTarget(editor);
        const std::vector<RichItem> now = editor->richDocument().items();
        ASSERT_FALSE(now.empty());
        // The document is not cleared between the two passes, so the newest picture is the last
        // item. The name stays empty without StoreFileName and is the full path with it.
        const RichItem &p = now.back();
        ASSERT_TRUE(p.isPicture());
        EXPECT_EQ(p.Name, store ? good : std::string()) << store;
        EXPECT_EQ(p.Picture.VAlign, PictureVAlign::AbsBottom);
        EXPECT_EQ(p.Picture.Graphic.graphic->size(), QSize(30, 20));
    }
    // The folder is remembered under the command's key.
    EXPECT_NE(iniText().find("Part.Pictures.Dir"), std::string::npos);
}

TEST_F(TableCommandTest, APhotoBeyondTheDecodersCapsIsShrunkOrRefusedNamingItsSize)
{
    RVA_Settings().DefaultControl = editor;
    ConfigurePictureResizer("TDefaultLongTextEditor.", 200, 200);
    const std::string jpeg = dir.file("handy.jpg");
    const std::string png = dir.file("scan.png");
    {
        std::ofstream(jpeg, std::ios::binary)
            << testsupport::FlatJpeg(8000, 6000, qRgb(0x30, 0x70, 0xA0)).toStdString();
        // Each 16-bit sample repeats its byte, so 0x3030 becomes 0x30 when reduced to 8 bits. That
        // lets one colour check serve both the JPEG and the PNG.
        std::ofstream(png, std::ios::binary)
            << testsupport::FlatPng16(6000, 4000, {0x3030, 0x7070, 0xA0A0}).toStdString();
    }
    TrvActionInsertPicture action;
    action.setControl(editor);
    struct Case
    {
        const char *name;
        std::string file;
        bool shrinking;
        QSize inserted; // empty: refused
    };
    // The limits are 200 x 200 and the proportions are kept: 8000 x 6000 divided by 40 gives 200 x
    // 150, and 6000 x 4000 divided by 30 gives 200 x 133 after rounding.
    const Case cases[] = {
        {"phone photo, shrinking on", jpeg, true, {200, 150}},
        {"16-bit scan, shrinking on", png, true, {200, 133}},
        {"phone photo, shrinking off", jpeg, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->selectEverything();
        editor->deleteSelection();
        if (c.shrinking)
            RegisterPictureResizer();
        else
            UnregisterPictureResizer();
        // Context for the waiting callback, renewed in each pass. When shrinking succeeds no box
        // appears, and the callback refers to locals of this pass, so it must not stay pending
        // into the next one.
        QObject answers;
        QString warning;
        testsupport::whenShown<QMessageBox>(
            [&](QMessageBox &box) {
                warning = box.text();
                box.accept();
            },
            &answers);
        testsupport::answerNextFileDialog({{c.file}, "", nullptr});
        action.ExecuteTarget(editor);
        const std::vector<RichItem> now = editor->richDocument().items();
        if (c.inserted.isEmpty()) {
            EXPECT_EQ(
                warning,
                QStringLiteral(u"Die Grafik ist zu gro\u00DF zum Laden: 8000 \u00D7 6000 Pixel."));
            // After a refusal the document may be empty or hold a leftover item that is not a
            // picture; both count as nothing inserted.
            EXPECT_TRUE(now.empty() || !now.front().isPicture());
            continue;
        }
        EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
        ASSERT_FALSE(now.empty());
        ASSERT_TRUE(now.front().isPicture());
        const platform::Graphic &g = *now.front().Picture.Graphic.graphic;
        EXPECT_EQ(g.size(), c.inserted);
        // The source is one flat colour, so any inner pixel would do. The tolerance of 4 allows
        // for JPEG loss and scaling, while checking red and blue separately also catches swapped
        // channels.
        const QRgb middle = g.image().pixel(g.size().width() / 2, g.size().height() / 2);
        EXPECT_NEAR(qBlue(middle), 0xA0, 4);
        EXPECT_NEAR(qRed(middle), 0x30, 4);
    }
    UnregisterPictureResizer();
}

TEST_F(TableCommandTest, InsertCommandsAreDisabledOnACellBlockAndTheLineHasItsLook)
{
    TrvActionInsertPicture picture;
    TrvActionInsertHLine line;
    TrvActionInsertSymbol symbol;
    std::vector<TrvAction *> commands{&picture, &line, &symbol};
    for (TrvAction *a : commands)
        a->setControl(editor);

    QTextTable *table = editor->insertTableItem(2, 2, platform::TableProperties{}, {});
    ASSERT_NE(table, nullptr);
    struct Case
    {
        const char *what;
        bool block;
    };
    for (const Case c : {Case{"caret in a cell", false}, Case{"block of cells", true}}) {
        // The caret alone leaves the commands enabled. Extending the selection from cell (0, 0) to
        // cell (1, 1) with the anchor kept makes it a block of cells, which the assertion below
        // confirms before the commands are checked.
        QTextCursor cursor = table->cellAt(0, 0).firstCursorPosition();
        if (c.block)
            cursor.setPosition(table->cellAt(1, 1).lastCursorPosition().position(),
                               QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        ASSERT_EQ(editor->hasCellBlockSelection(), c.block) << c.what;
        for (TrvAction *a : commands) {
            a->UpdateTarget(editor);
            EXPECT_EQ(a->isEnabled(), !c.block) << c.what << " " << a->Caption();
        }
    }

    editor->selectEverything();
    editor->deleteSelection();
    line.Width = 3;
    line.Color = 0x0000FF;
    line.ExecuteTarget(editor);
    // Running the symbol command adds no item here, so the single item expected afterwards is the
    // line with the width and colour set above.
    symbol.ExecuteTarget(editor);
    const std::vector<RichItem> now = editor->richDocument().items();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].StyleNo, platform::rvsBreak);
    EXPECT_EQ(now[0].Line.Width, 3);
    EXPECT_EQ(now[0].Line.Color, platform::TColor(0x0000FF));
    EXPECT_EQ(line.Caption(), platform::RvaText(60));
    EXPECT_EQ(symbol.Caption(), platform::RvaText(64));
}

// Uses no fixture because it starts and ends the command layer itself. After DoneRVActions() the
// accessors return null, so a handler pointer must be fetched anew and not kept across that call.
TEST(PictureHandlers, LiveAsLongAsTheCommandLayer)
{
    InitRVActions();
    EXPECT_NE(PictureRotate(), nullptr);
    EXPECT_NE(PictureSingleResize(), nullptr);
    EXPECT_NE(PictureSchredder(), nullptr);
    DoneRVActions();
    EXPECT_EQ(PictureRotate(), nullptr);
    EXPECT_EQ(PictureSingleResize(), nullptr);
    EXPECT_EQ(PictureSchredder(), nullptr);
}
