/*
 * Tests the picture open dialog from the selected file to the returned names. Selecting a file
 * loads it, and the outcome drives the size label, the preview button and the paint box together;
 * what cannot be loaded falls back to a neutral label without a preview. The sizing rules for the
 * paint box and the preview window are checked as plain calculations as well as on the widgets.
 * PictureFixture supplies the main form, a program folder and the picture files, and has to exist
 * before a dialog is built.
 */
#include "ui/PictureDialog.h"
#include "core/UserMode.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/FakeMonitors.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/Monitors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace widgets;

namespace {

// The scope is built from the program folder's path, so it is declared after the folder and
// destroyed before it. The dialogs in the tests are declared after the fixture and are gone before
// its form, their parent.
struct PictureFixture
{
    testsupport::TempDir program;
    testsupport::ProgramDirScope scope{program.path()};
    testsupport::TempDir pictures;
    QWidget form;

    PictureFixture()
    {
        form.resize(300, 200);
        SetMainForm(&form);
        testsupport::showActive(&form);
    }
    // Runs before the members are destroyed, so the main form is withdrawn while the widget still
    // exists.
    ~PictureFixture() { SetMainForm(nullptr); }

    std::string png(const std::string &name, int width, int height, QColor colour = Qt::red)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const std::string path = pictures.file(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a path.
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
};

// Keeps the event loop running until the condition holds or ten seconds have passed. The condition
// is called repeatedly and once more at the end, so it must bear repetition, and a change in the
// last round still counts.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct SelectionCase
{
    const char *name;
    // A function instead of a path, because the cases are built before any fixture and its folder
    // exist.
    std::function<std::string(PictureFixture &)> file;
    const char *label;
    // Stands for two things that must agree: the button is enabled and Picture() is not null.
    bool preview;
};

class PictureSelection : public testing::TestWithParam<SelectionCase>
{
};

TEST_P(PictureSelection, LabelAndPreviewButton)
{
    PictureFixture f;
    const SelectionCase &c = GetParam();
    TDDOpenPictureDialog dialog(&f.form);
    dialog.show();
    dialog.SelectionChanged(QString::fromStdString(c.file(f)));
    EXPECT_EQ(dialog.PictureLabel->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(dialog.PreviewButton->isEnabled(), c.preview);
    EXPECT_EQ(dialog.Picture().isNull(), !c.preview);
}

INSTANTIATE_TEST_SUITE_P(
    Files,
    PictureSelection,
    testing::Values(
        SelectionCase{
            "png shows its size", [](auto &f) { return f.png("a.png", 40, 30); }, " (40x30)", true},
        SelectionCase{"corrupt png",
                      [](PictureFixture &f) {
                          // Half the data is missing, and the changed byte 20 lies in the height
                          // field of the PNG header, so that chunk's checksum no longer fits. The
                          // file must count as unreadable, not as a partial picture.
                          std::string bytes = testsupport::readFileBytes(f.png("b.png", 40, 30));
                          bytes.resize(bytes.size() / 2);
                          bytes[20] ^= 0x55;
                          testsupport::writeFileBytes(f.pictures.file("c.png"), bytes);
                          return f.pictures.file("c.png");
                      },
                      "Grafik:",
                      false},
        SelectionCase{"metafile cannot be previewed",
                      [](PictureFixture &f) {
                          // A placeable metafile's header, which no image reader takes.
                          testsupport::writeFileBytes(f.pictures.file("d.wmf"),
                                                      std::string("\xD7\xCD\xC6\x9A\0\0", 6)
                                                          + std::string(40, '\0'));
                          return f.pictures.file("d.wmf");
                      },
                      "Grafik:",
                      false},
        SelectionCase{
            "missing file", [](auto &f) { return f.pictures.file("none.png"); }, "Grafik:", false},
        SelectionCase{"a folder", [](auto &f) { return f.pictures.path(); }, "Grafik:", false}),
    testsupport::namedBy(&SelectionCase::name));

// Goes the whole way from a mouse click to the label, where the cases above call SelectionChanged
// directly.
TEST(PictureDialog, SelectingInTheDialogLoadsThePicture)
{
    PictureFixture f;
    f.png("bild.png", 64, 48);
    TDDOpenPictureDialog dialog(&f.form);
    dialog.setDirectory(QString::fromStdString(f.pictures.path()));
    testsupport::showActive(&dialog);
    // Click the file in the list once the dialog has read the folder.
    QAbstractItemView *list = nullptr;
    QModelIndex entry;
    ASSERT_TRUE(waitFor([&] {
        // The dialog contains several item views, and a hidden one may hold the same file. Only a
        // visible view can take the click.
        for (auto *view : dialog.findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || !view->model())
                continue;
            // The search starts at the first row below the view's root index, so it covers the
            // folder on display and not the top of the model.
            const QModelIndexList hits
                = view->model()->match(view->model()->index(0, 0, view->rootIndex()),
                                       Qt::DisplayRole,
                                       QStringLiteral("bild.png"),
                                       1,
                                       Qt::MatchExactly);
            if (!hits.isEmpty()) {
                list = view;
                entry = hits.first();
                return true;
            }
        }
        return false;
    }));
    // visualRect is in viewport coordinates, so the click must go to the viewport and not to the
    // view.
    testsupport::mouseClick(list->viewport(), list->visualRect(entry).center());
    EXPECT_TRUE(waitFor([&] { return dialog.PictureLabel->text() == QStringLiteral(" (64x48)"); }))
        << dialog.PictureLabel->text().toStdString();
    EXPECT_TRUE(dialog.PreviewButton->isEnabled());
}

struct RectCase
{
    const char *name;
    QSize picture;
    QRect placed;
};

class PicturePlacement : public testing::TestWithParam<RectCase>
{
};

// A picture too large in either direction is shrunk in proportion and placed at the top left:
// 400x100 becomes 200x50 at 0, 0. A smaller one keeps its size and is centred: (200 - 50) / 2 = 75
// and (100 - 20) / 2 = 40.
TEST_P(PicturePlacement, InABoxOf200By100)
{
    EXPECT_EQ(TPicturePaintBox::PictureRect(QSize(200, 100), GetParam().picture),
              GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes,
    PicturePlacement,
    testing::Values(RectCase{"wide and larger fills the width", {400, 100}, {0, 0, 200, 50}},
                    RectCase{"tall and larger fills the height", {100, 400}, {0, 0, 25, 100}},
                    RectCase{"square and too high fills the height", {150, 150}, {0, 0, 100, 100}},
                    RectCase{"smaller is centred", {50, 20}, {75, 40, 50, 20}},
                    RectCase{"empty picture", {0, 0}, {}}),
    testsupport::namedBy(&RectCase::name));

TEST(PictureDialog, PaintBoxDrawsTheFittedPictureOrEmptyText)
{
    PictureFixture f;
    TDDOpenPictureDialog dialog(&f.form);
    // The fixed size keeps the dialog's layout from changing the box, and the pixel positions
    // below depend on 200x100.
    dialog.PaintBox->setFixedSize(200, 100);
    dialog.PaintBox->resize(200, 100);
    const QColor background = dialog.PaintBox->palette().color(dialog.PaintBox->backgroundRole());

    const QImage empty = dialog.PaintBox->grab().toImage();
    bool text = false;
    // One pixel that differs from the background in the middle row is enough to show that text was
    // drawn.
    for (int x = 0; x < empty.width() && !text; ++x)
        text = empty.pixelColor(x, 50) != background;
    EXPECT_TRUE(text) << "no \"(Leer)\" in the middle row";

    dialog.SelectionChanged(QString::fromStdString(f.png("wide.png", 400, 100, Qt::blue)));
    const QImage drawn = dialog.PaintBox->grab().toImage();
    // 400x100 is fitted to 200x50 at the top, so rows 25 and 45 are picture and row 75 is
    // background.
    EXPECT_EQ(drawn.pixelColor(100, 25), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(199, 45), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(100, 75), background);
}

struct PreviewCase
{
    const char *name;
    std::vector<platform::Monitor> monitors;
    QSize client;
};

class PicturePreview : public testing::TestWithParam<PreviewCase>
{
};

// The client size is limited in each direction separately, so 2000x1500 gives a square 800x800 and
// not a proportional size. On the small monitor the height stops at 560, 40 below the work area's
// 600.
TEST_P(PicturePreview, LargePictureStaysWithin800AndTheWorkArea)
{
    PictureFixture f;
    testsupport::FakeMonitors monitors(GetParam().monitors);
    TDDOpenPictureDialog dialog(&f.form);
    testsupport::showActive(&dialog);
    dialog.SelectionChanged(QString::fromStdString(f.png("big.png", 2000, 1500)));
    QSize client;
    QString title;
    // Registered before the click, because the preview is measured and closed from inside this
    // callback. If no preview appears, client stays empty and the comparison fails.
    testsupport::whenShownNamed<QDialog>(QStringLiteral("PreviewForm"), [&](QDialog &preview) {
        client = preview.size();
        title = preview.windowTitle();
        preview.reject();
    });
    dialog.PreviewButton->click();
    EXPECT_EQ(client, GetParam().client);
    EXPECT_EQ(title, QStringLiteral("Vorschau:"));
}

INSTANTIATE_TEST_SUITE_P(
    Monitors,
    PicturePreview,
    testing::Values(PreviewCase{"full hd", testsupport::FakeMonitors::single(), {800, 800}},
                    PreviewCase{"small work area",
                                {{QRect(0, 0, 1024, 640), QRect(0, 0, 1024, 600)}},
                                {800, 560}}),
    testsupport::namedBy(&PreviewCase::name));

// The frame adds 10 in each direction before the limit of 800 applies: 300 becomes 310, while 2010
// is cut to 800. An invalid size stays invalid instead of becoming a frame around nothing.
TEST(PictureDialog, SmallPicturePreviewIsThePictureAndItsFrame)
{
    EXPECT_EQ(PreviewClientSize(QSize(100, 50)), QSize(110, 60));
    EXPECT_EQ(PreviewClientSize(QSize(2000, 300)), QSize(800, 310));
    EXPECT_EQ(PreviewClientSize(QSize()), QSize());
}

TEST(PictureDialog, ExecuteGivesOneNamePerLineAndKeepsTheFolder)
{
    PictureFixture f;
    f.png("eins.png", 10, 10);
    f.png("zwei.png", 10, 10);
    // The stored key ends in the name passed as second argument below. The answers carry bare file
    // names, so the full paths expected later show that the dialog opened in this folder.
    core::UserModeWriteString("OSOpenSaveFile.Bilder", f.pictures.path());
    QStringList types;
    std::string names = "unchanged";
    testsupport::answerNextFileDialog(
        {{"eins.png", "zwei.png"}, "Portable", [&](QFileDialog &d) { types = d.nameFilters(); }});
    ExecutePictureOpenDialog("Bild", "Bilder", true, 1, names);
    EXPECT_EQ(names, f.pictures.file("eins.png") + "\r\n" + f.pictures.file("zwei.png") + "\r\n");
    // ASSERT, because the next line reads the second entry.
    ASSERT_EQ(types.size(), 11);
    EXPECT_TRUE(types.at(1).startsWith(QStringLiteral("Portable Network Graphics (*.png)")));

    // Cancelled: the names stay.
    testsupport::answerNextFileDialog({});
    ExecutePictureOpenDialog("Bild", "Bilder", false, 2, names);
    EXPECT_EQ(names, f.pictures.file("eins.png") + "\r\n" + f.pictures.file("zwei.png") + "\r\n");
}

} // namespace
