/*
 * Drives the open and save dialogs as a user would and checks what their fields hold afterwards. A
 * test fills in the fields of a dialog object, arms an answer, and then calls Execute, which runs
 * the shown dialog until it is closed. The answer has to be armed first, because the test gets no
 * turn of its own while Execute runs. Filter positions count from 1, both when they are set and
 * when they are read back. FileName comes back in Windows-1252, while the tests spell their names
 * in UTF-8.
 */
#include "platform/editorpack/TOpenDialog.h"
#include "platform/files/FileFilters.h"
#include "platform/text/Cp1252.h"

#include "support/DialogDriver.h"
#include "support/RefusedFileName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace {

using namespace platform;

const char *const RvfRtf = "RichView Dateien (*.rvf)|*.rvf|RichText Dateien (*.rtf)|*.rtf";

// Leaves an empty file behind, closed by the QFile destructor on return. The ASSERT returns from
// this helper, not from the calling test, which runs on with the failure recorded.
void touch(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(OpenDialogTest, ShowsTwoFiltersAndReportsTheSecondAsTwo)
{
    testsupport::TempDir dir;
    touch(dir.file("brief.rtf"));
    TOpenDialog dialog;
    dialog.Filter = RvfRtf;
    dialog.FilterIndex = 1;
    dialog.InitialDir = dir.path();
    dialog.Options |= ofFileMustExist | ofPathMustExist;
    int filters = 0;
    testsupport::answerNextFileDialog(
        {{"brief.rtf"}, "RichText", [&filters](QFileDialog &shown) {
             filters = static_cast<int>(shown.nameFilters().size());
             // This runs before "RichText" is picked, so the starting filter 1 is still selected;
             // the 2 checked after Execute comes from the pick.
             EXPECT_EQ(FilterIndexOf(shown.nameFilters(), shown.selectedNameFilter()), 1);
         }});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(filters, 2);
    EXPECT_EQ(dialog.FilterIndex, 2);
    EXPECT_EQ(dialog.FileName, dir.file("brief.rtf"));
}

TEST(OpenDialogTest, IndexOutOfRangeStartsOnTheFirstFilterAndCancelKeepsTheFields)
{
    TOpenDialog dialog;
    dialog.Filter = RvfRtf;
    // With two filters, 7 names none of them. The shown dialog starts on 1 instead, yet the field
    // still reads 7 after the cancel, because that start is not written back.
    dialog.FilterIndex = 7;
    dialog.FileName = "alt.rvf";
    testsupport::answerNextFileDialog(
        {{}, {}, [](QFileDialog &shown) {
             EXPECT_EQ(FilterIndexOf(shown.nameFilters(), shown.selectedNameFilter()), 1);
         }});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FilterIndex, 7);
    EXPECT_EQ(dialog.FileName, "alt.rvf");
}

TEST(SaveDialogTest, AddsTheDefaultExtensionAndAsksBeforeOverwriting)
{
    testsupport::TempDir dir;
    touch(dir.file("brief.rtf"));
    TSaveDialog dialog;
    dialog.Filter = RvfRtf;
    dialog.FilterIndex = 2;
    dialog.DefaultExt = "rtf";
    dialog.InitialDir = dir.path();
    dialog.Options |= ofOverwritePrompt;
    // the dialog is answered again while it stays open, so every question gets a yes
    QObject answers;
    int questions = 0;
    // Arms itself again after its click, so a further box is answered too. It captures itself by
    // reference, hence a named std::function that stays alive until Execute has returned.
    std::function<void(QMessageBox &)> yes = [&](QMessageBox &box) {
        ++questions;
        box.button(QMessageBox::Yes)->click();
        testsupport::whenShown<QMessageBox>(yes, &answers);
    };
    testsupport::whenShown<QMessageBox>(yes, &answers);
    // The name is typed bare while the file on disk is brief.rtf, so the overwrite question fits
    // only if the extension is added before the check for an existing file.
    testsupport::answerNextFileDialog({{"brief"}, {}, {}});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_GE(questions, 1);
    EXPECT_EQ(dialog.FileName, dir.file("brief.rtf"));
    EXPECT_EQ(dialog.FilterIndex, 2);
}

TEST(SaveDialogTest, NewNameGetsTheExtensionWithoutAQuestion)
{
    testsupport::TempDir dir;
    TSaveDialog dialog;
    dialog.Filter = RvfRtf;
    dialog.DefaultExt = "rvf";
    dialog.InitialDir = dir.path();
    dialog.Options |= ofOverwritePrompt;
    testsupport::answerNextFileDialog({{"Änderung"}, {}, {}});
    ASSERT_TRUE(dialog.Execute());
    // "Ä" takes two bytes in UTF-8 and one (0xC4) in Windows-1252, so the expected path is
    // converted before the comparison.
    EXPECT_EQ(dialog.FileName, Cp1252::fromUtf8(dir.file("Änderung.rvf")));
    // The test sets no FilterIndex, so this 1 is where a new dialog starts.
    EXPECT_EQ(dialog.FilterIndex, 1);
}

// A name typed without an extension gets that of the type chosen, also when the type is
// changed in the dialog; a type without one of its own ("*.*") gets the default extension.
TEST(SaveDialogTest, TheChosenTypeGivesTheExtension)
{
    const struct
    {
        const char *name;
        int startIndex;
        const char *choose; // empty: the type the dialog starts with
        const char *saved;
    } cases[] = {
        {"PDF chosen in the dialog", 1, "PDF-Dateien", "brief.pdf"},
        {"PDF as the remembered type", 2, "", "brief.pdf"},
        {"back to RichView", 2, "RichView", "brief.rvf"},
        {"every file", 1, "Alle Dateien", "brief.rvf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        TSaveDialog dialog;
        // Position 1 is RichView, 2 is PDF and 3 is every file. In the third case the start at 2
        // would give brief.pdf, but choosing RichView in the dialog turns it into brief.rvf.
        dialog.Filter = "RichView Dateien (*.rvf)|*.rvf|PDF-Dateien (*.pdf)|*.pdf|"
                        "Alle Dateien (*.*)|*.*";
        dialog.FilterIndex = c.startIndex;
        dialog.DefaultExt = "rvf";
        dialog.InitialDir = dir.path();
        testsupport::answerNextFileDialog({{"brief"}, c.choose, {}});
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FileName, dir.file(c.saved));
    }
}

// A name that Windows-1252 cannot spell would come back with "?" in its place and so name
// another file: the dialog refuses it, says which name and why, and stays open; cancelled
// then, nothing is opened or written and the fields stay as they were.
TEST(SaveDialogTest, NamesWindows1252CannotSpellAreRefusedWithTheReason)
{
    const struct
    {
        const char *name;
        bool saving;
        const char *folder; // under the temporary folder, UTF-8
        const char *typed;  // in that folder, typed with its whole path
        const char *shown;  // the name the message gives (the whole path: ends with it)
        // Characters that Windows-1252 has are left out: in "Łódź" the ó can be spelled, so the
        // list is "Ł ź".
        const char *why;    // the characters it gives
    } cases[] = {
        {"open a file",
         false,
         "",
         "\u0141\u00F3d\u017A.rtf",
         "\u0141\u00F3d\u017A.rtf",
         "\u0141 \u017A"},
        {"save as",
         true,
         "",
         "Krak\u00F3w-\u0141\u00F3d\u017A-neu",
         "Krak\u00F3w-\u0141\u00F3d\u017A-neu",
         "\u0141 \u017A"},
        {"open from a folder that cannot be spelled",
         false,
         "\u0141\u00F3d\u017A",
         "brief.rtf",
         "\u0141\u00F3d\u017A/brief.rtf",
         "\u0141 \u017A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        // An empty c.folder leaves a slash at the end of the path, which cleanPath removes; the
        // third case gets a subfolder, which mkpath then creates.
        const QString folder = QDir::cleanPath(QString::fromStdString(dir.path()) + QLatin1Char('/')
                                               + QString::fromUtf8(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            // A file to open must exist, or ofFileMustExist could be the cause of the refusal
            // instead of the name. The inner block closes it before the folder is listed.
            QFile existing(folder + QLatin1Char('/') + QString::fromUtf8(c.typed));
            if (!c.saving) {
                ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            }
        }
        // Compared with a second listing at the end: a file written under a replacement name would
        // show up there as an extra entry.
        const QStringList before = QDir(folder).entryList(QDir::Files);
        std::unique_ptr<TOpenDialog> dialog
            = c.saving ? std::make_unique<TSaveDialog>() : std::make_unique<TOpenDialog>();
        dialog->Filter = RvfRtf;
        dialog->DefaultExt = "rtf";
        // A marker value that differs from all typed names, so a field overwritten by the refused
        // name would be noticed.
        dialog->FileName = "alt.rtf";
        dialog->InitialDir = dir.path();
        dialog->Options |= c.saving ? ofOverwritePrompt : ofFileMustExist;
        QObject context;
        const auto answer = testsupport::typeNameAndOk(
            folder + QLatin1Char('/') + QString::fromUtf8(c.typed), &context);
        EXPECT_FALSE(dialog->Execute());
        // Execute also returns false on a plain cancel, so this makes sure the name was really
        // typed and answered before the message is examined.
        ASSERT_TRUE(answer->answered);
        EXPECT_TRUE(answer->stayedOpen);
        EXPECT_TRUE(answer->message.contains(c.saving ? QStringLiteral("wird nicht gespeichert")
                                                      : QStringLiteral("wird nicht ge\u00F6ffnet")))
            << answer->message.toStdString();
        EXPECT_TRUE(answer->message.contains(QString::fromUtf8(c.shown)))
            << answer->message.toStdString();
        EXPECT_TRUE(answer->message.contains(QStringLiteral("(") + QString::fromUtf8(c.why)
                                             + QStringLiteral(")")))
            << answer->message.toStdString();
        EXPECT_EQ(dialog->FileName, "alt.rtf");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    }
}

} // namespace
