/*
 * Exercises the attachment list of TSendDlg through the picker window, the keys, the popup menu,
 * file drops and the PDF history window. The fixture builds a dialog on a temporary folder with
 * four small files; tests fill the list with SetAttachedFiles, trigger a change and read it back
 * with AttachedFiles. The registered UI services and the pointer behind OpenAttachmentsForm() are
 * global, so TearDown resets both. Opening the picker blocks its caller, so whatever is to happen
 * inside it must be scheduled with whilePickerOpen beforehand.
 */
#include "sending/SendDlg.h"

#include "core/FileLinksClipboard.h"
#include "core/UiServices.h"
#include "editor/documents/PDFHistory.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "sending/AttachmentsForm.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"
#include "ui/ToolkitUiServices.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/FakeMonitors.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using office::TFAttachmentsForm;
using office::TSendDlg;
using platform::Cp1252;

namespace {

using Files = std::vector<std::string>;

// Most tests leave the dialog hidden and call handlers or send events directly, so neither window
// activation nor focus plays a part. The placement test is the exception, because it measures real
// frames.
class SendDlgAttachmentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services must be registered before the dialog is constructed and must outlive it;
        // TearDown takes the reverse order.
        core::registerUiServices(&services);
        // The files have to exist on disk, but their content is irrelevant here, so one byte is
        // enough.
        for (const char *name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
            testsupport::writeFileBytes(dir.file(name), "x");
        dlg = std::make_unique<TSendDlg>();
        dlg->DatabaseFolder = dir.path();
    }
    void TearDown() override
    {
        // The dialog is destroyed while the services are still registered. Clearing the picker
        // pointer afterwards keeps a test that stopped half way from making the next one believe a
        // picker is open.
        dlg.reset();
        office::OpenAttachmentsForm() = nullptr;
        core::registerUiServices(nullptr);
    }
    // Turns the short names of the case tables into the full paths the dialog lists. Order and
    // duplicates are kept, and an empty table gives an empty list.
    Files paths(const std::vector<const char *> &names) const
    {
        Files files;
        for (const char *name : names)
            files.push_back(dir.file(name));
        return files;
    }
    // Runs `action` on the picker once the dialog has opened it, then closes it with `result`.
    // The flag tells whether it came up (with the dialog as owner).
    std::shared_ptr<bool> whilePickerOpen(std::function<void(TFAttachmentsForm &)> action,
                                          int result)
    {
        // The result is shared, not returned by value, because the poll sets it later, while the
        // caller sits in the call that opens the picker.
        auto opened = std::make_shared<bool>(false);
        // The function lives behind a shared pointer so that it can schedule itself again; it
        // therefore holds a reference to itself until it is emptied.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, opened, poll, action = std::move(action), result] {
            // The picker is found through the global pointer because the dialog creates it
            // internally. Being registered is not enough: done() and geometry checks need it
            // visible, so the poll waits for both.
            TFAttachmentsForm *picker = office::OpenAttachmentsForm();
            if (!picker || !picker->isVisible()) {
                QTimer::singleShot(5, qApp, *poll);
                return;
            }
            *opened = picker->parentWidget() == dlg.get();
            if (action)
                action(*picker);
            // The timer runs its own copy of the function, so emptying *poll on the next line does
            // not destroy the closure that is executing.
            picker->done(result);
            *poll = nullptr; // breaks the cycle
        };
        // The first poll runs once an event loop turns, which happens inside the picker's blocking
        // call. That is why this helper must be called before the picker is opened.
        QTimer::singleShot(0, qApp, *poll);
        return opened;
    }
    bool dropOnDialog(const Files &files)
    {
        QList<QUrl> urls;
        // The paths are Windows-1252 byte strings, so they are converted to Unicode before they
        // become URLs.
        for (const std::string &file : files)
            urls << QUrl::fromLocalFile(Cp1252::toQString(file));
        return dropOnDialog(urls);
    }
    // Returns whether the drag was accepted as a copy. The enter event goes to the dialog and the
    // drop to the list's viewport, so the two handlers have to agree on the same state.
    bool dropOnDialog(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 60), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(dlg.get(), &enter);
        const bool entered = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
        // The drop is sent even after a refused enter, which a window system would not do. So the
        // drop handler must refuse by itself and cannot rely on the enter check.
        QDropEvent drop(QPointF(20, 60), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(dlg->LBAttach0091->viewport(), &drop);
        EXPECT_EQ(drop.isAccepted(), entered);
        return entered;
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(dlg->LBAttach0091, &event);
    }

    // Members are built in this order: the folder comes first because the program directory scope
    // takes its path, and the dialog last because it depends on the rest.
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    widgets::ToolkitUiServices services;
    std::unique_ptr<TSendDlg> dlg;
};

// ---- the picker opened from the dialog -----------------------------------------------------

struct PickerCase
{
    const char *name;
    std::vector<const char *> listed;
    std::vector<const char *> internal; // documents named in the internal field
    int deleteRow;                      // -1: nothing deleted in the picker
    // Handed to QDialog::done(). The dialog takes over the picker's list on mrOk; the cases use 2
    // for a picker closed without confirming.
    int result;
    std::vector<const char *> expected;
};

class SendDlgPicker : public SendDlgAttachmentsTest,
                      public ::testing::WithParamInterface<PickerCase>
{
};

TEST_P(SendDlgPicker, TakesThePickersChoiceOnlyWhenClosedWithWeiter)
{
    const PickerCase &c = GetParam();
    dlg->SetAttachedFiles(paths(c.listed));
    for (const std::string &file : paths(c.internal))
        dlg->InternalLinks += "Dokument: file://" + file + "\r\n";

    Files seenInPicker;
    auto opened = whilePickerOpen(
        [&](TFAttachmentsForm &picker) {
            // Read before anything is deleted, so it shows that the picker started with the
            // dialog's own list.
            seenInPicker = picker.Files();
            if (c.deleteRow >= 0) {
                picker.attachlist->setCurrentRow(c.deleteRow);
                picker.DeleteSelected();
            }
            // Checked after the deletion, so an internal document that is still listed is offered
            // a second time and must not be added twice.
            picker.CheckAllInternal();
        },
        c.result);
    // The handler returns only when the picker has been closed, so the checks below see the final
    // state without running an event loop.
    dlg->FlatButtonAttach->OnClick(dlg->FlatButtonAttach);

    EXPECT_TRUE(*opened);
    EXPECT_EQ(seenInPicker, paths(c.listed));
    EXPECT_EQ(dlg->AttachedFiles(), paths(c.expected));
    // Once closed, the picker must be unregistered and also destroyed: a hidden child left behind
    // would pile up with every opening.
    EXPECT_EQ(office::OpenAttachmentsForm(), nullptr);
    EXPECT_TRUE(dlg->findChildren<TFAttachmentsForm *>().isEmpty());
    // The button's border tells whether there are attachments: red with at least one, light with
    // none.
    EXPECT_EQ(dlg->FlatButtonAttach->ColorBorder(),
              c.expected.empty() ? QColor(0xF0, 0xFB, 0xFF) : QColor(0xFF, 0, 0));
}

// In the first case row 1 (b.pdf) is deleted, leaving a.pdf; the internal a.pdf is already there
// and c.pdf is new, which gives a.pdf, c.pdf. The second case does the same kind of editing but
// closes with 2, so the deletion and the checked c.pdf are both dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgPicker,
    ::testing::Values(
        PickerCase{"deleted file leaves, checked internal ones join once",
                   {"a.pdf", "b.pdf"},
                   {"a.pdf", "c.pdf"},
                   1,
                   widgets::mrOk,
                   {"a.pdf", "c.pdf"}},
        PickerCase{"closed with Esc the list stays",
                   {"a.pdf", "b.pdf"},
                   {"c.pdf"},
                   1,
                   2,
                   {"a.pdf", "b.pdf"}},
        PickerCase{
            "last file deleted, the button turns light", {"a.pdf"}, {}, 0, widgets::mrOk, {}},
        PickerCase{
            "empty list takes internal documents", {}, {"d.pdf"}, -1, widgets::mrOk, {"d.pdf"}}),
    testsupport::namedBy(&PickerCase::name));

struct OpenerCase
{
    const char *name;
    std::function<void(TSendDlg &)> open;
};

class SendDlgPickerOpeners : public SendDlgAttachmentsTest,
                             public ::testing::WithParamInterface<OpenerCase>
{
};

TEST_P(SendDlgPickerOpeners, OpenThePickerOverTheDialog)
{
    dlg->SetAttachedFiles(paths({"a.pdf"}));
    // No action is needed inside the picker. Closing with 2 also proves that merely opening it
    // leaves the list alone.
    auto opened = whilePickerOpen({}, 2);
    GetParam().open(*dlg);
    EXPECT_TRUE(*opened);
    EXPECT_EQ(office::OpenAttachmentsForm(), nullptr);
    EXPECT_EQ(dlg->AttachedFiles(), paths({"a.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgPickerOpeners,
    ::testing::Values(
        OpenerCase{"Insert in the list",
                   [](TSendDlg &d) {
                       QKeyEvent key(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
                       QApplication::sendEvent(d.LBAttach0091, &key);
                   }},
        OpenerCase{"double click in the list",
                   [](TSendDlg &d) {
                       // Item views receive mouse events on their viewport, so the double click
                       // goes there and not to the list widget itself.
                       testsupport::mouseEvent(
                           d.LBAttach0091->viewport(), QEvent::MouseButtonDblClick, QPoint(5, 5));
                   }},
        OpenerCase{"click on the blinking panel",
                   [](TSendDlg &d) { testsupport::mouseClick(d.BlinkInt, QPoint(3, 3)); }},
        OpenerCase{"menu item Anhaenge Fenster", [](TSendDlg &d) { d.MNU_AttachWindow->Click(); }}),
    testsupport::namedBy(&OpenerCase::name));

// The owner's place on the right one of two monitors (work area x 1980..3600, y 0..1050), and
// where the picker comes up: over the owner's centre, pulled inside that work area.
struct PlacementCase
{
    const char *name;
    QPoint dialogAt;
    bool centred; // else pulled in at the work area's right and bottom edges
};

class SendDlgPickerPlacement : public SendDlgAttachmentsTest,
                               public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(SendDlgPickerPlacement, OpensCentredOnTheDialogOnTheDialogsMonitor)
{
    const PlacementCase &c = GetParam();
    // The fake desktop has to be in place before the dialog is moved, because the position only
    // makes sense on its second monitor.
    testsupport::FakeMonitors desktop{testsupport::FakeMonitors::twoSideBySide()};
    // As in the program: the setup hook places every form, and a preferred monitor is set.
    widgets::StartLookAndFeel();
    // A preferred monitor would normally attract new forms; the picker must follow the dialog's
    // monitor in spite of it.
    widgets::SetPreferredMonitor(0);
    dlg->move(c.dialogAt);
    ASSERT_TRUE(testsupport::showActive(dlg.get()));
    QRect picker;
    // The frame is read while the picker is visible, since the picker no longer exists once
    // ShowAttachmentsForm returns.
    auto opened
        = whilePickerOpen([&](TFAttachmentsForm &form) { picker = form.frameGeometry(); }, 2);
    dlg->ShowAttachmentsForm();
    // The monitor preference and the look are global, so they are undone before the assertion
    // below can leave the test early.
    widgets::SetPreferredMonitor(-1);
    widgets::StopLookAndFeel();
    ASSERT_TRUE(*opened);

    // 1980 + 1620 gives the edge at 3600. QRect::right() is left + width - 1, here 3599, and the
    // picker's edge is measured the same way.
    const QRect work(1980, 0, 1620, 1050);
    EXPECT_TRUE(work.contains(picker)) << picker.x() << "," << picker.y();
    if (c.centred) {
        // QRect::center() rounds to whole pixels, so frames of odd and even size may differ
        // slightly; two pixels in total are tolerated.
        const QPoint offset = picker.center() - dlg->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    } else {
        EXPECT_EQ(picker.right(), work.right());
        EXPECT_EQ(picker.bottom(), work.bottom());
    }
}

// At x 1990 the dialog starts 10 pixels inside the work area and centring still holds. At (3300,
// 850) just 300 by 200 pixels remain to the corner, so the centred position would stick out and
// the picker ends flush with both edges.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgPickerPlacement,
    ::testing::Values(PlacementCase{"in the middle of the monitor", QPoint(2300, 200), true},
                      PlacementCase{"near the monitor's left edge", QPoint(1990, 20), true},
                      PlacementCase{
                          "hanging over the bottom right corner", QPoint(3300, 850), false}),
    testsupport::namedBy(&PlacementCase::name));

// ---- keys, menu and drops -------------------------------------------------------------------

struct DeleteCase
{
    const char *name;
    std::vector<const char *> listed;
    int current;
    std::vector<const char *> expected;
    int expectedCurrent; // -1: nothing left
};

class SendDlgDeleteKey : public SendDlgAttachmentsTest,
                         public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(SendDlgDeleteKey, RemovesTheEntryAndSelectsItsSuccessor)
{
    const DeleteCase &c = GetParam();
    dlg->SetAttachedFiles(paths(c.listed));
    dlg->LBAttach0091->setCurrentRow(c.current);
    press(Qt::Key_Delete);
    EXPECT_EQ(dlg->AttachedFiles(), paths(c.expected));
    // Deleting row 1 of three moves c.pdf up into row 1, which stays current. Deleting row 2
    // leaves two entries, so the current row falls back to 1.
    EXPECT_EQ(dlg->LBAttach0091->currentRow(), c.expectedCurrent);
    if (c.expectedCurrent >= 0) {
        // Current row and selection are separate in a QListWidget. Both must move, or the next
        // Delete, copy or hint would work on a different entry than the one highlighted.
        EXPECT_TRUE(dlg->LBAttach0091->item(c.expectedCurrent)->isSelected());
        EXPECT_EQ(dlg->LBAttach0091->selectedItems().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgDeleteKey,
    ::testing::Values(DeleteCase{"middle entry, the next takes its place",
                                 {"a.pdf", "b.pdf", "c.pdf"},
                                 1,
                                 {"a.pdf", "c.pdf"},
                                 1},
                      DeleteCase{"last entry, the new last is selected",
                                 {"a.pdf", "b.pdf", "c.pdf"},
                                 2,
                                 {"a.pdf", "b.pdf"},
                                 1},
                      DeleteCase{"only entry, the list is empty", {"a.pdf"}, 0, {}, -1}),
    testsupport::namedBy(&DeleteCase::name));

struct DropCase
{
    const char *name;
    bool pickerOpen;
    bool mailPanel;
    bool accepted;
};

class SendDlgDrops : public SendDlgAttachmentsTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(SendDlgDrops, AddEachFileOnceOnlyWhileAllowed)
{
    const DropCase &c = GetParam();
    dlg->SetAttachedFiles(paths({"a.pdf"}));
    dlg->Pmailtype->setEnabled(c.mailPanel);
    // This picker has no parent and is not shown; registering its address is enough to make the
    // dialog treat a picker as open.
    TFAttachmentsForm picker;
    if (c.pickerOpen)
        office::OpenAttachmentsForm() = &picker;

    // The drops overlap on purpose: the first repeats a.pdf from the list, the second repeats
    // b.pdf from the first drop. Accepted, they give a, b, c; refused, just a.pdf remains.
    EXPECT_EQ(dropOnDialog(paths({"a.pdf", "b.pdf"})), c.accepted);
    EXPECT_EQ(dropOnDialog(paths({"b.pdf", "c.pdf"})), c.accepted);
    // The picker is a local variable, so the global pointer must be cleared before it goes out of
    // scope.
    office::OpenAttachmentsForm() = nullptr;

    EXPECT_EQ(dlg->AttachedFiles(),
              c.accepted ? paths({"a.pdf", "b.pdf", "c.pdf"}) : paths({"a.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         SendDlgDrops,
                         ::testing::Values(DropCase{"allowed", false, true, true},
                                           DropCase{"picker open", true, true, false},
                                           DropCase{"mail panel disabled", false, false, false}),
                         testsupport::namedBy(&DropCase::name));

// A dropped file whose name Windows-1252 cannot spell would be listed as a "?" name that
// names no file, and the mail would go without it: it is left out, and the user told which.
TEST_F(SendDlgAttachmentsTest, DroppedNamesWithoutAWindows1252SpellingAreLeftOutAndNamed)
{
    // Stands in for the fixture's services during the drop, so that the message is recorded and
    // can be read.
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    dlg->Pmailtype->setEnabled(true);
    const std::string folder = platform::osPath(dir.path());
    // UTF-8 bytes of the name. The literal is split because a hex escape takes in every following
    // hex digit, and "d" is one.
    const std::string lodz = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA.pdf";
    const std::string mueller = "Mu\xCC\x88ller.pdf"; // the umlaut decomposed, as macOS writes it
    QList<QUrl> urls;
    for (const std::string &name : {lodz, mueller, std::string("ok.pdf")}) {
        testsupport::writeFileBytes(folder + name, "x");
        urls << QUrl::fromLocalFile(QString::fromUtf8(folder + name));
    }
    // The drop as a whole counts as accepted although two of its three files are left out.
    EXPECT_TRUE(dropOnDialog(urls));
    // The fixture's services return before the local recorder is destroyed, because the dialog
    // lives on until TearDown.
    core::registerUiServices(&services);

    EXPECT_EQ(dlg->AttachedFiles(), paths({"ok.pdf"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string &message = ui.messages.front();
    EXPECT_EQ(message.rfind("<B>2 Dateien wurden nicht \xFC"
                            "bernommen:</B>",
                            0),
              0u)
        << message;
    // The message is HTML in Windows-1252: characters outside that set appear as numeric
    // references, such as &#321; for U+0141, while \xF3 stays a plain byte. The user can thus
    // recognise the file.
    for (const char *name : {"<BR>&#321;\xF3"
                             "d&#378;.pdf",
                             "<BR>Mu&#776;ller.pdf"})
        EXPECT_NE(message.find(name), std::string::npos) << name << " in " << message;
}

TEST_F(SendDlgAttachmentsTest, HintShowsTheSelectedEntryOrSaysThereIsNone)
{
    const QString none = QStringLiteral("Keine Anh\u00e4nge");
    EXPECT_EQ(dlg->LBAttach0091->toolTip(), none);
    dlg->SetAttachedFiles(paths({"a.pdf", "b.pdf"}));
    // Files are listed but none is selected yet, so the hint still says there are none.
    EXPECT_EQ(dlg->LBAttach0091->toolTip(), none);
    dlg->LBAttach0091->setCurrentRow(1);
    EXPECT_EQ(dlg->LBAttach0091->toolTip(), Cp1252::toQString(dir.file("b.pdf")));
    // Removing b.pdf selects a.pdf, and the hint has to follow that selection without a click; the
    // second Delete empties the list.
    press(Qt::Key_Delete);
    EXPECT_EQ(dlg->LBAttach0091->toolTip(), Cp1252::toQString(dir.file("a.pdf")));
    press(Qt::Key_Delete);
    EXPECT_EQ(dlg->LBAttach0091->toolTip(), none);
}

TEST_F(SendDlgAttachmentsTest, CopyRemoveAndCtrlVBringTheFilesBack)
{
    dlg->Pmailtype->setEnabled(true); // as for a mail address
    dlg->SetAttachedFiles(paths({"a.pdf", "b.pdf", "c.pdf"}));
    dlg->LBAttach0091->item(0)->setSelected(true);
    dlg->LBAttach0091->item(2)->setSelected(true);
    // The handler works out which items are enabled. It is called by hand because the menu is not
    // actually shown.
    dlg->oxPopupMenu1->OnPopup(dlg->oxPopupMenu1);
    ASSERT_TRUE(dlg->MNU_AttachCopy->Enabled());
    // Copying comes first, since removing takes away the selected rows that the copy reads.
    dlg->MNU_AttachCopy->Click();
    dlg->MNU_AttachRemove->Click();
    EXPECT_EQ(dlg->AttachedFiles(), paths({"b.pdf"}));
    EXPECT_EQ(dlg->FlatButtonAttach->ColorBorder(), QColor(0xFF, 0, 0));

    press(Qt::Key_V, Qt::ControlModifier);
    // Pasted files are appended in the order they were copied, so the original a, b, c becomes b,
    // a, c.
    EXPECT_EQ(dlg->AttachedFiles(), paths({"b.pdf", "a.pdf", "c.pdf"}));
    // A second paste finds them listed already.
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dlg->AttachedFiles(), paths({"b.pdf", "a.pdf", "c.pdf"}));
}

struct MenuCase
{
    const char *name;
    int jobId;
    bool mailPanel;
    std::vector<const char *> listed;
    bool paste;
    // One flag for both items, as each of them needs at least one listed file and an enabled mail
    // panel.
    bool removeAndCopy;
    bool history;
    bool window;
};

class SendDlgAttachmentMenu : public SendDlgAttachmentsTest,
                              public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(SendDlgAttachmentMenu, OffersWhatTheDialogStateAllows)
{
    const MenuCase &c = GetParam();
    dlg->JobId = c.jobId;
    dlg->Pmailtype->setEnabled(c.mailPanel);
    dlg->SetAttachedFiles(paths(c.listed));
    // An order and an address are known, but no document manager is installed.
    dlg->KX7Data.Order.OrderNumber = "A-1001";
    dlg->KX7Data.Adress.AdressId = 42;
    dlg->oxPopupMenu1->OnPopup(dlg->oxPopupMenu1);

    EXPECT_EQ(dlg->MNU_AttachPaste->Enabled(), c.paste);
    EXPECT_EQ(dlg->MNU_AttachRemove->Enabled(), c.removeAndCopy);
    EXPECT_EQ(dlg->MNU_AttachCopy->Enabled(), c.removeAndCopy);
    EXPECT_EQ(dlg->MNU_PdfHistory->Visible(), c.history);
    EXPECT_EQ(dlg->MNU_AttachWindow->Visible(), c.window);
    EXPECT_FALSE(dlg->MNU_OrderDocuments->Enabled());
    EXPECT_FALSE(dlg->MNU_AddressDocuments->Enabled());
}

// Job 0 has no history, so that item is hidden. With the mail panel disabled all four expectations
// are false, even though a job and a file are present.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgAttachmentMenu,
    ::testing::Values(MenuCase{"no job and no files", 0, true, {}, true, false, false, true},
                      MenuCase{"job with files", 7, true, {"a.pdf"}, true, true, true, true},
                      MenuCase{
                          "mail panel disabled", 7, false, {"a.pdf"}, false, false, false, false}),
    testsupport::namedBy(&MenuCase::name));

TEST_F(SendDlgAttachmentsTest, PdfHistoryFilesJoinTheListWhenItsWindowGoes)
{
    dlg->JobId = 7;
    dlg->SetAttachedFiles(paths({"a.pdf"}));
    // The history file is found by folder and job number; it must exist before the menu item is
    // clicked. Each line holds a path, "=" and a number.
    testsupport::writeFileBytes(office::GetPDFHistoryFileName(dir.path(), 7),
                                dir.file("b.pdf") + "=0\r\n");
    dlg->MNU_PdfHistory->Click();
    // The window is not modal, so Click returns with it open. The QPointer turns null when the
    // window is destroyed, which the wait below relies on.
    QPointer<office::TOrdersPDFHistory> window = office::PDFHistoryWindow();
    ASSERT_TRUE(window);
    // The history names b.pdf alone, so c.pdf can come from nowhere but the clipboard: its files
    // are what joins the list. a.pdf is there already and is not doubled.
    core::CopyFilesToClipboard(paths({"a.pdf", "c.pdf"}));
    window->InsertSelected();
    ASSERT_TRUE(testsupport::waitFor([&] { return window.isNull(); }));
    EXPECT_EQ(dlg->AttachedFiles(), paths({"a.pdf", "c.pdf"}));
    EXPECT_EQ(dlg->FlatButtonAttach->ColorBorder(), QColor(0xFF, 0, 0));
}

} // namespace
