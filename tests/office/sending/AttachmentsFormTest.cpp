/*
 * Drives the attachments form the way a user would: by its buttons, by dropped files and by keys
 * in the list. The fixture lays out three small files in nested folders and points the attachment
 * folder setting at one of them. Helpers answer the file dialog, send drop events and press keys,
 * after which the tests read the form's file list or its result. Settings and keyboard state are
 * shared by the whole process, so they are put back after each test.
 */
#include "sending/AttachmentsForm.h"

#include "core/FileAccess.h"
#include "core/TextUtilsUi.h"
#include "platform/text/Cp1252.h"
#include "sending/InsertFiles.h"
#include "settings/QZHelperSetup.h"
#include "support/DialogDriver.h"
#include "support/TempDir.h"
#include "ui/FlatButton.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using office::TFAttachmentsForm;
using platform::Cp1252;
using testsupport::writeFileBytes;

// A new fixture object, and with it a new temporary folder, is made for every test, so files never
// carry over from one test to the next.
class AttachmentsFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A copy of the settings is taken before AttachFolder is changed below. TearDown writes it
        // back through the reference that the same call returns.
        saved = settings::QZHelperSetup();
        core::ForceFolder(dir.file("attach/"));
        core::ForceFolder(dir.file("other/deep/"));
        for (const char *name : {"attach/a.pdf", "other/b.pdf", "other/deep/c.pdf"})
            writeFileBytes(dir.file(name), "x");
        settings::QZHelperSetup().AttachFolder = dir.file("attach/");
    }
    void TearDown() override
    {
        // The keyboard state is set by address, and a test passes the address of a local variable.
        // Resetting it here keeps that pointer from outliving the test.
        core::SetKeyboardStateForTest(nullptr);
        settings::QZHelperSetup() = saved;
    }
    // Clicks the button and answers its dialog with `file`; the folder the dialog opened in.
    std::string pickThrough(widgets::TFlatButton *button, const std::string &file)
    {
        std::string openedIn;
        // The answer must be in place before the click, because the dialog opens while the click
        // is handled. The callback writes to the local openedIn, which stays empty if no dialog
        // comes up.
        testsupport::answerNextFileDialog(testsupport::FileDialogAnswer{
            {file}, {}, [&](QFileDialog &dialog) {
                // absolutePath gives no slash at the end, so one is added to match paths like
                // dir.file("attach/").
                openedIn = Cp1252::fromQString(dialog.directory().absolutePath()) + "/";
            }});
        QTest_click(button);
        return openedIn;
    }
    // ASSERT_TRUE needs a function that returns void, so the click cannot be checked this way
    // inside pickThrough, which returns a string. On failure only this helper is left, before an
    // empty handler is called.
    static void QTest_click(widgets::TFlatButton *button)
    {
        ASSERT_TRUE(button->OnClick);
        button->OnClick(button);
    }
    // Sends what Qt sends for a real drop: first the enter event, which the form must accept as a
    // copy, then the drop. The mime data is only pointed to by the events and has to live until
    // both are handled.
    void drop(TFAttachmentsForm &form, const std::vector<std::string> &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string &path : paths)
            urls << QUrl::fromLocalFile(Cp1252::toQString(path));
        data.setUrls(urls);
        QDragEnterEvent enter(
            QPoint(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent event(QPointF(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
        EXPECT_TRUE(event.isAccepted());
    }
    void press(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The event goes straight to the target, so the list needs no keyboard focus.
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &event);
    }

    testsupport::TempDir dir;
    settings::TQZHelperSetup saved;
};

// The button starts in the standard folder, attach/, and then in the folder of its last choice.
// Before the third click that would be other/deep/, so opening in attach/ again is the effect of
// Shift.
TEST_F(AttachmentsFormTest, StandardFolderFirstThenLastChoiceAndWithShiftStandardAgain)
{
    TFAttachmentsForm form;
    form.show();
    EXPECT_EQ(pickThrough(form.fatt1, dir.file("other/b.pdf")), dir.file("attach/"));
    EXPECT_EQ(pickThrough(form.fatt1, dir.file("other/deep/c.pdf")), dir.file("other/"));

    core::KeyboardState shift{};
    // The high bit, 0x80, marks a key as held down in a keyboard state array.
    shift[core::VK_SHIFT] = 0x80;
    core::SetKeyboardStateForTest(&shift);
    EXPECT_EQ(pickThrough(form.fatt1, dir.file("attach/a.pdf")), dir.file("attach/"));
    core::SetKeyboardStateForTest(nullptr);

    EXPECT_EQ(form.ClickCount[0], 3);
    // TearDown restores only the settings and the keyboard state, so the test empties this stored
    // folder itself.
    office::SetStoredFolder(TFAttachmentsForm::FolderKey(1), {});
    EXPECT_EQ(form.Files(),
              (std::vector<std::string>{dir.file("other/b.pdf"),
                                        dir.file("other/deep/c.pdf"),
                                        dir.file("attach/a.pdf")}));
}

// A dropped folder is searched with its subfolders, which brings in b.pdf and c.pdf. The second
// drop names only files already listed, so the count stays at 1 + 2 = 3.
TEST_F(AttachmentsFormTest, DroppedFolderAddsItsFilesOnce)
{
    TFAttachmentsForm form;
    form.show();
    form.SetFiles({dir.file("attach/a.pdf")});
    drop(form, {dir.file("other/")});
    drop(form, {dir.file("other/"), dir.file("attach/a.pdf")});
    std::vector<std::string> files = form.Files();
    // Sorted first, because the order in which a folder's files are added is not part of this
    // test.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{dir.file("attach/a.pdf"),
                                        dir.file("other/b.pdf"),
                                        dir.file("other/deep/c.pdf")}));
}

// Delete and Ctrl+X both take out the current row, so the row is set before each. Return ends the
// form with result 1 and Escape with 2, which lets a caller tell them apart.
TEST_F(AttachmentsFormTest, KeysInTheListRemoveEntriesAndClose)
{
    TFAttachmentsForm form;
    form.SetFiles(
        {dir.file("attach/a.pdf"), dir.file("other/b.pdf"), dir.file("other/deep/c.pdf")});
    form.show();
    form.attachlist->setCurrentRow(1);
    press(form.attachlist, Qt::Key_Delete);
    EXPECT_EQ(form.Files(),
              (std::vector<std::string>{dir.file("attach/a.pdf"), dir.file("other/deep/c.pdf")}));
    form.attachlist->setCurrentRow(0);
    press(form.attachlist, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(form.Files(), (std::vector<std::string>{dir.file("other/deep/c.pdf")}));

    press(form.attachlist, Qt::Key_Return);
    EXPECT_EQ(form.result(), 1);
    // Return has closed the form, so it is shown again before Escape is tried.
    form.show();
    press(form.attachlist, Qt::Key_Escape);
    EXPECT_EQ(form.result(), 2);
}

// A link counts only if its file exists: missing.pdf is never created, and the controls stay
// hidden. The form itself is not shown here, so isHidden is asked; isVisible would be false in
// both halves of the test.
TEST_F(AttachmentsFormTest, InternalDocumentsShowOnlyWhenALinkNamesAFile)
{
    TFAttachmentsForm form;
    form.SetInternalLinks("nothing here file://" + dir.file("missing.pdf"));
    EXPECT_TRUE(form.PITATT->isHidden());
    EXPECT_TRUE(form.CheckAll->isHidden());

    form.SetInternalLinks("Rechnung: file://" + dir.file("attach/a.pdf")
                          + "\r\nLieferschein: file://" + dir.file("other/b.pdf"));
    EXPECT_FALSE(form.PITATT->isHidden());
    EXPECT_FALSE(form.CheckAll->isHidden());
    ASSERT_EQ(form.IntAtt->count(), 2);
    // Found documents start unchecked, so the later list can only come from the click on CheckAll.
    EXPECT_TRUE(form.CheckedInternalDocuments().empty());
    form.CheckAll->OnClick(form.CheckAll);
    EXPECT_EQ(form.CheckedInternalDocuments(),
              (std::vector<std::string>{dir.file("attach/a.pdf"), dir.file("other/b.pdf")}));
}

} // namespace
