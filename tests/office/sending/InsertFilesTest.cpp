/*
 * Checks the two ways in which InsertFiles comes to a choice: through a file dialog, or, with Ctrl
 * held, through a document manager registered under a class name. The choice is returned as text
 * or, when the handle belongs to an edit, written into it as links. The fixture replaces the
 * global set-up, the stored folder and the keyboard state and puts them back afterwards. Dialog
 * answers have to be laid down before the call under test, since the call returns only when its
 * dialog is closed.
 */
#include "sending/InsertFiles.h"

#include "core/ChannelClasses.h"
#include "core/FileAccess.h"
#include "core/TextUtilsUi.h"
#include "core/UserMode.h"
#include "platform/ClassRegistry.h"
#include "platform/text/Cp1252.h"
#include "settings/QZHelperSetup.h"
#include "support/DialogDriver.h"
#include "support/TempDir.h"

#include <QFileDialog>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inserttest {

// A document manager that records what it was handed and answers with a fixed choice.
class TRecordingProvider final : public core::TFTarvoSimpleFunction
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor reachable through Qt's meta-object, so an object can be
    // made without naming its type.
    Q_INVOKABLE TRecordingProvider() = default;
    void Execute(const std::string &text1,
                 const std::string &text2,
                 std::string &result,
                 const std::string &currentText,
                 const std::vector<std::string> &params) override
    {
        calls().push_back({text1, text2, currentText, params});
        result = "/docs/chosen.pdf";
    }

    struct Call
    {
        std::string database, handle, current;
        std::vector<std::string> params;
    };
    // The tests never hold the provider object itself, so its calls are kept in a static list that
    // outlives it. SetUp empties the list, or the calls of an earlier test would be counted.
    static std::vector<Call> &calls()
    {
        static std::vector<Call> recorded;
        return recorded;
    }
};

} // namespace inserttest

namespace {

using inserttest::TRecordingProvider;
using testsupport::FileDialogAnswer;

class InsertFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This copy must be taken before the paths are changed; TearDown writes it back for the
        // tests that follow in the same process.
        saved = settings::QZHelperSetup();
        settings::QZHelperSetup().DatabasePath = "/data/db/";
        settings::QZHelperSetup().PdfBackupDir = "/data/pdf/";
        TRecordingProvider::calls().clear();
        core::ForceFolder(dir.file("sub/"));
        for (const char *name : {"a.txt", "b.txt", "sub/c.txt"})
            testsupport::writeFileBytes(dir.file(name), "x");
        // This is the folder in which the first dialog of a test is expected to open.
        office::SetStoredFolder(key, dir.path());
    }
    void TearDown() override
    {
        // The override points to ctrlState, a member of this fixture, and has to be removed before
        // the fixture is destroyed.
        core::SetKeyboardStateForTest(nullptr);
        platform::ClassRegistry::unregisterClass(office::DocumentProviderClass);
        office::SetStoredFolder(key, {});
        settings::QZHelperSetup() = saved;
    }
    void holdCtrl()
    {
        // As in the Windows key state table, the high bit marks a key as held down.
        ctrlState[core::VK_CONTROL] = 0x80;
        core::SetKeyboardStateForTest(&ctrlState);
    }
    // Answers the next dialog with `files`, noting the folder it opened in.
    void answer(std::vector<std::string> files)
    {
        // The callback writes to a member of the fixture, so a prepared answer must be used up
        // within the same test.
        testsupport::answerNextFileDialog(FileDialogAnswer{
            std::move(files), {}, [this](QFileDialog &dialog) {
                openedIn = platform::Cp1252::fromQString(dialog.directory().absolutePath());
            }});
    }

    // One key per test: the tests run side by side and share the settings file.
    const std::string key = std::string("InsertFilesTest-")
                            + testing::UnitTest::GetInstance()->current_test_info()->name();
    testsupport::TempDir dir;
    settings::TQZHelperSetup saved;
    core::KeyboardState ctrlState{};
    std::string openedIn;
};

TEST_F(InsertFilesTest, DialogStartsInTheStoredFolderAndStoresTheFolderOfTheChoice)
{
    answer({dir.file("sub/c.txt")});
    std::string result;
    office::InsertFiles({}, {}, key, result, false, 0, "Alle Dateien|*.*");
    // absolutePath() gives a folder without the slash at its end, while dir.path() has one.
    EXPECT_EQ(openedIn + "/", dir.path());
    EXPECT_EQ(result, dir.file("sub/c.txt"));
    // The folder of the chosen file replaces the starting folder. It is read once straight from
    // the settings and once through GetStoredFolder, which ties the "DIRS_" prefix to the key.
    EXPECT_EQ(core::UserModeReadString("DIRS_" + key, {}), dir.file("sub/"));
    EXPECT_EQ(office::GetStoredFolder(key), dir.file("sub/"));
}

TEST_F(InsertFilesTest, SeveralChosenFilesComeOnePerLine)
{
    answer({dir.file("a.txt"), dir.file("b.txt")});
    std::string result;
    office::InsertFiles({}, {}, key, result, true, 0, "Alle Dateien|*.*");
    // The line break stands between the names only; none follows the last one.
    EXPECT_EQ(result, dir.file("a.txt") + "\r\n" + dir.file("b.txt"));
}

TEST_F(InsertFilesTest, CtrlWithoutProviderChoosesNothingAndShowsNoDialog)
{
    bool dialogShown = false;
    // A dialog would block until answered: the answer records it and cancels. It watches only
    // while this test runs, or it would cancel the next test's dialog.
    QObject watching;
    testsupport::whenShown<QFileDialog>(
        [&](QFileDialog &dialog) {
            dialogShown = true;
            dialog.reject();
        },
        &watching);
    holdCtrl();
    // The old text must go even though nothing is chosen, or the caller would take it for a
    // choice.
    std::string result = "stale";
    office::InsertFiles({}, {}, key, result, true, 0, "Alle Dateien|*.*");
    EXPECT_EQ(result, "");
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(office::GetStoredFolder(key), dir.path());
}

TEST_F(InsertFilesTest, CtrlHandsTheProviderTheSevenParameterLines)
{
    platform::ClassRegistry::registerClass<TRecordingProvider>(office::DocumentProviderClass);
    holdCtrl();
    std::string result;
    office::InsertFiles("4711", "current text", key, result, true, 42, "PDF|*.pdf");
    // An ASSERT, because front() on an empty list would be undefined behaviour.
    ASSERT_EQ(TRecordingProvider::calls().size(), 1u);
    const TRecordingProvider::Call &call = TRecordingProvider::calls().front();
    EXPECT_EQ(call.database, "/data/db/");
    EXPECT_EQ(call.handle, "4711");
    EXPECT_EQ(call.current, "current text");
    // Comparing the whole list fixes the order of the lines as well as their text. The flag true
    // arrives as "MultiSelect=1" and the number 42 as "AdressID=42".
    EXPECT_EQ(call.params,
              (std::vector<std::string>{"Filter=PDF|*.pdf",
                                        "Handle=4711",
                                        "PDF_BackupDir=/data/pdf/",
                                        "DirektorieID=" + key,
                                        "Direktorie=" + dir.path(),
                                        "MultiSelect=1",
                                        "AdressID=42"}));
    EXPECT_EQ(result, "/docs/chosen.pdf");
}

TEST_F(InsertFilesTest, PickFilesAddsOnlyFilesNotListedYet)
{
    // a.txt is listed already and is chosen again together with b.txt, so only b.txt may be added.
    std::vector<std::string> files{dir.file("a.txt")};
    answer({dir.file("a.txt"), dir.file("b.txt")});
    EXPECT_TRUE(office::PickFiles(key, "Alle Dateien|*.*", files, false));
    EXPECT_EQ(files, (std::vector<std::string>{dir.file("a.txt"), dir.file("b.txt")}));

    // An answer without files stands for a cancelled dialog: the result is false and the list
    // keeps its two entries.
    answer({});
    EXPECT_FALSE(office::PickFiles(key, "Alle Dateien|*.*", files, false));
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(InsertFilesTest, ChoiceForAnEditReplacesItsSelectionWithLinks)
{
    QPlainTextEdit edit;
    edit.setPlainText("before XX after");
    QTextCursor cursor = edit.textCursor();
    // "before " has seven characters, so positions 7 to 9 select exactly the "XX".
    cursor.setPosition(7);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    // The edit is named by its window id written as a decimal number.
    const std::string handle = std::to_string(edit.winId());

    testsupport::writeFileBytes(dir.file("with blank.txt"), "x");
    answer({dir.file("with blank.txt")});
    std::string result;
    office::InsertFiles(handle, {}, key, result, false, 0, "Alle Dateien|*.*");
    // The choice went into the edit, so nothing is returned as text.
    EXPECT_EQ(result, "");
    // A blank in the file name is written as "*" in the link, and a line break follows the link in
    // the edit.
    std::string link = "file://" + dir.file("with*blank.txt");
    EXPECT_EQ(platform::Cp1252::fromQString(edit.toPlainText()), "before " + link + "\n after");
}

} // namespace

#include "InsertFilesTest.moc"
