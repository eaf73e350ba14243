#include "ui/FileDialogs.h"
#include "core/FileDialogServices.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/Monitors.h"
#include "ui/QtTranslation.h"

#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace widgets;
using testsupport::answerNextFileDialog;
using testsupport::FileDialogAnswer;

namespace {

const std::string TwoTypes = "RichView Dateien (*.rvf)|*.rvf|RichText Dateien (*.rtf)|*.rtf";

// A program folder of its own, a folder of documents and an active form that owns the
// dialogs.
struct DialogFixture
{
    testsupport::TempDir program;
    testsupport::ProgramDirScope scope{program.path()};
    testsupport::TempDir docs;
    QWidget form;

    DialogFixture()
    {
        for (const char *name : {"a.rvf", "b.rtf", "c.rtf"})
            testsupport::writeFileBytes(docs.file(name), "x");
        form.resize(300, 200);
        // Dialogs belong to the active form, else the main form (the active one may be gone
        // after a dialog closed).
        SetMainForm(&form);
        testsupport::showActive(&form);
    }
    ~DialogFixture() { SetMainForm(nullptr); }
    std::string userModeText() const
    {
        return testsupport::readFileBytes(program.file("UserMode.INI"));
    }
};

bool waitForActive(QWidget *window)
{
    QDeadlineTimer deadline(5000);
    while (QApplication::activeWindow() != window && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return QApplication::activeWindow() == window;
}

std::string RunDialog(const std::string &name,
                      const std::string &folderKey,
                      const std::string &defaultFolder,
                      FileDialogAnswer answer,
                      bool save = false,
                      std::vector<std::string> *files = nullptr)
{
    std::string fileName = "unchanged";
    answerNextFileDialog(std::move(answer));
    ExecuteFileDialog(
        name, folderKey, TwoTypes, "rtf", defaultFolder, save, nullptr, files, "", fileName);
    return fileName;
}

TEST(FileDialogs, ChosenFolderAndFileTypeComeBackNextTime)
{
    DialogFixture f;
    const std::string chosen
        = RunDialog("Export", "ExportDir", f.docs.path(), {{"b.rtf"}, "RichText", {}});
    EXPECT_EQ(chosen, f.docs.file("b.rtf"));
    EXPECT_EQ(core::UserModeReadString("OSOpenSaveFile.ExportDir", ""), f.docs.path());
    EXPECT_EQ(core::UserModeReadInteger("OSOpenSaveFile.Export.FI", 0), 2);

    // Next time: another default folder, but the stored one and the second type win.
    testsupport::TempDir elsewhere;
    QString folder, type;
    RunDialog("Export", "ExportDir", elsewhere.path(), {{}, {}, [&](QFileDialog &d) {
                                                            folder = d.directory().absolutePath();
                                                            type = d.selectedNameFilter();
                                                        }});
    EXPECT_EQ(folder + "/", QString::fromStdString(f.docs.path()));
    EXPECT_TRUE(type.startsWith(QStringLiteral("RichText Dateien (*.rtf)"))) << type.toStdString();
}

TEST(FileDialogs, CancelLeavesTheNameEmptyAndStoresNothing)
{
    DialogFixture f;
    core::UserModeWriteString("Marker", "1");
    const std::string before = f.userModeText();
    EXPECT_EQ(RunDialog("Export", "ExportDir", f.docs.path(), {{}, "RichText", {}}), "");
    EXPECT_EQ(f.userModeText(), before);
}

TEST(FileDialogs, EmptyNameKeepsDefaultSizeAndNoFileType)
{
    DialogFixture f;
    core::UserModeWriteInteger("OSOpenSaveFile.Default.FI", 2);
    QString type;
    RunDialog("", "", f.docs.path(), {{"a.rvf"}, {}, [&](QFileDialog &d) {
                                          type = d.selectedNameFilter();
                                      }});
    EXPECT_TRUE(type.startsWith(QStringLiteral("RichView"))) << type.toStdString();
    EXPECT_GT(core::UserModeReadInteger("OSOpenSaveFile.Default.SWidth", 0), 0);
    EXPECT_GT(core::UserModeReadInteger("OSOpenSaveFile.Default.SHeigth", 0), 0);
    const std::string ini = f.userModeText();
    EXPECT_EQ(ini.find("..FI"), std::string::npos) << ini;
    EXPECT_EQ(core::UserModeReadInteger("OSOpenSaveFile.Default.FI", 0), 2); // untouched
}

struct IndexCase
{
    const char *name;
    std::optional<int> stored;
    const char *startsWith;
};

class FileTypeStart : public testing::TestWithParam<IndexCase>
{
};

TEST_P(FileTypeStart, StoredIndexOrTheFirst)
{
    DialogFixture f;
    const IndexCase &c = GetParam();
    if (c.stored)
        core::UserModeWriteInteger("OSOpenSaveFile.Export.FI", *c.stored);
    QString type;
    RunDialog("Export", "", f.docs.path(), {{}, {}, [&](QFileDialog &d) {
                                                type = d.selectedNameFilter();
                                            }});
    EXPECT_TRUE(type.startsWith(QString::fromLatin1(c.startsWith))) << type.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Index,
                         FileTypeStart,
                         testing::Values(IndexCase{"second of two", 2, "RichText"},
                                         IndexCase{"third of two restarts", 3, "RichView"},
                                         IndexCase{"zero gives the first", 0, "RichView"},
                                         IndexCase{"none stored", std::nullopt, "RichView"}),
                         testsupport::namedBy(&IndexCase::name));

struct SizeCase
{
    const char *name;
    std::optional<int> width, height;
    std::optional<QSize> shown; // none: the dialog's own size
};

class FileDialogSize : public testing::TestWithParam<SizeCase>
{
};

TEST_P(FileDialogSize, StoredSizeClampedOrTheDialogsOwn)
{
    DialogFixture f;
    const SizeCase &c = GetParam();
    QSize own, shown;
    RunDialog("Fresh", "", f.docs.path(), {{}, {}, [&](QFileDialog &d) { own = d.size(); }});
    if (c.width)
        core::UserModeWriteInteger("OSOpenSaveFile.Export.SWidth", *c.width);
    if (c.height)
        core::UserModeWriteInteger("OSOpenSaveFile.Export.SHeigth", *c.height);
    RunDialog(
        "Export", "", f.docs.path(), {{"a.rvf"}, {}, [&](QFileDialog &d) { shown = d.size(); }});
    EXPECT_EQ(shown, c.shown.value_or(own));
    // The size at closing is kept for next time.
    EXPECT_EQ(core::UserModeReadInteger("OSOpenSaveFile.Export.SWidth", -1), shown.width());
    EXPECT_EQ(core::UserModeReadInteger("OSOpenSaveFile.Export.SHeigth", -1), shown.height());
}

INSTANTIATE_TEST_SUITE_P(
    Keys,
    FileDialogSize,
    testing::Values(SizeCase{"stored size", 700, 500, QSize(700, 500)},
                    SizeCase{"width 5000 is used as 1000", 5000, 600, QSize(1000, 600)},
                    SizeCase{"width 0 keeps the own size", 0, 600, std::nullopt},
                    SizeCase{"missing height keeps the own size", 700, std::nullopt, std::nullopt}),
    testsupport::namedBy(&SizeCase::name));

TEST(FileDialogs, SaveDialogRecreatesItsMissingFolder)
{
    DialogFixture f;
    const std::string missing = f.docs.path() + "gone/deeper/";
    core::UserModeWriteString("OSOpenSaveFile.SaveDir", missing);
    bool existedWhenShown = false;
    QString folder;
    const std::string chosen = RunDialog("Save",
                                         "SaveDir",
                                         f.docs.path(),
                                         {{"neu.rtf"},
                                          {},
                                          [&](QFileDialog &d) {
                                              existedWhenShown
                                                  = std::filesystem::is_directory(missing);
                                              folder = d.directory().absolutePath();
                                          }},
                                         true);
    EXPECT_TRUE(existedWhenShown);
    EXPECT_EQ(folder + "/", QString::fromStdString(missing));
    EXPECT_EQ(chosen, missing + "neu.rtf");
}

TEST(FileDialogs, MultipleSelectionFillsFiles)
{
    DialogFixture f;
    std::vector<std::string> files{"stale"};
    const std::string chosen
        = RunDialog("Open", "", f.docs.path(), {{"b.rtf", "c.rtf"}, "RichText", {}}, false, &files);
    EXPECT_EQ(files, (std::vector<std::string>{f.docs.file("b.rtf"), f.docs.file("c.rtf")}));
    EXPECT_EQ(chosen, f.docs.file("b.rtf"));
}

// A chosen name that Windows-1252 cannot spell would come back as a "?" name of no file: it
// is left out and the user told which; a choice of such names alone is no choice.
TEST(FileDialogs, NamesWithoutAWindows1252SpellingAreLeftOutAndNamed)
{
    DialogFixture f;
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    const std::string lodz = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA.rtf";
    testsupport::writeFileBytes(platform::osPath(f.docs.path()) + lodz, "x");
    const std::string shown = "<BR>&#321;\xF3"
                              "d&#378;.rtf";

    std::vector<std::string> files;
    const std::string chosen = RunDialog(
        "Open", "Docs", f.docs.path(), {{lodz, "b.rtf"}, "RichText", {}}, false, &files);
    EXPECT_EQ(files, std::vector<std::string>{f.docs.file("b.rtf")});
    EXPECT_EQ(chosen, f.docs.file("b.rtf"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(shown), std::string::npos) << ui.messages[0];

    const std::string alone = RunDialog("Open", "Alone", f.docs.path(), {{lodz}, "RichText", {}});
    EXPECT_EQ(alone, "");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[1].find(shown), std::string::npos) << ui.messages[1];
    EXPECT_EQ(f.userModeText().find("Alone"), std::string::npos) << "no folder is remembered";
    core::registerUiServices(nullptr);
}

TEST(FileDialogs, OverwriteIsAskedAndQtsOwnTextsReadGerman)
{
    ASSERT_TRUE(InstallQtGermanTranslation());
    DialogFixture f;
    QString accept, cancel, question, yes;
    testsupport::whenShown<QMessageBox>([&](QMessageBox &box) {
        question = box.text();
        if (QAbstractButton *button = box.button(QMessageBox::Yes))
            yes = button->text();
        box.button(QMessageBox::Yes)->click();
    });
    const std::string chosen
        = RunDialog("Save",
                    "",
                    f.docs.path(),
                    {{"b.rtf"},
                     {},
                     [&](QFileDialog &d) {
                         auto *buttons
                             = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                         ASSERT_NE(buttons, nullptr);
                         accept = buttons->buttons().value(0)->text();
                         cancel = buttons->button(QDialogButtonBox::Cancel)->text();
                     }},
                    true);
    EXPECT_EQ(chosen, f.docs.file("b.rtf"));
    EXPECT_EQ(accept, QStringLiteral("S&peichern"));
    EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
    EXPECT_TRUE(question.contains(QStringLiteral("existiert bereits"))) << question.toStdString();
    EXPECT_EQ(yes, QStringLiteral("&Ja"));
}

} // namespace

namespace {

TEST(FileDialogs, TopWindowIsActiveAfterwardsAlsoWhenCancelled)
{
    DialogFixture f;
    QWidget top;
    top.resize(200, 100);
    top.show();
    testsupport::showActive(&f.form);
    ASSERT_NE(QApplication::activeWindow(), &top);
    std::string fileName;
    answerNextFileDialog({});
    ExecuteFileDialog("", "", TwoTypes, "", f.docs.path(), false, &top, nullptr, "", fileName);
    EXPECT_TRUE(waitForActive(&top));
}

} // namespace

namespace {

TEST(FileDialogs, CoreChoicesGoThroughTheRememberingDialog)
{
    DialogFixture f;
    ToolkitFileDialogs dialogs;
    core::registerFileDialogServices(&dialogs);
    struct Unregister
    {
        ~Unregister() { core::registerFileDialogServices(nullptr); }
    } unregister;

    answerNextFileDialog({{"b.rtf"}, "RichText", {}});
    EXPECT_EQ(
        core::ExecuteFileDialog("Purpose", "PurposeDir", TwoTypes, "", f.docs.path(), false, ""),
        f.docs.file("b.rtf"));
    EXPECT_TRUE(waitForActive(&f.form));

    // Next time from another default folder: the chosen folder and type come back, and the
    // name field holds the proposed file.
    testsupport::TempDir elsewhere;
    QString folder, type, typed;
    answerNextFileDialog({{}, {}, [&](QFileDialog &d) {
                              folder = d.directory().absolutePath() + "/";
                              type = d.selectedNameFilter();
                              if (auto *edit = d.findChild<QLineEdit *>("fileNameEdit"))
                                  typed = edit->text();
                          }});
    EXPECT_EQ(core::ExecuteFileDialog(
                  "Purpose", "PurposeDir", TwoTypes, "", elsewhere.path(), false, "c.rtf"),
              "");
    EXPECT_EQ(folder.toStdString(), f.docs.path());
    EXPECT_TRUE(type.startsWith(QStringLiteral("RichText"))) << type.toStdString();
    EXPECT_EQ(typed, QStringLiteral("c.rtf"));
}

} // namespace
