/*
 * Exercises the printer choice dialog together with the printer list that feeds it, using a table
 * of made-up printers instead of the system's. The list collects printers and trays in the
 * background, and a dialog opened meanwhile waits until it is complete. Presets are selected by a
 * message posted when the dialog is shown, so a test has to deliver that message before it reads
 * or changes the selection. Modal runs are driven by zero timers that fire inside the dialog's
 * event loop; afterwards the result code and the choice read back are compared.
 */
#include "shipping/PrinterSelect.h"

#include "core/UiServices.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/text/Cp1252.h"
#include "settings/WorkstationSettings.h"
#include "shipping/PrinterList.h"
#include "support/CutLabels.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using Printers = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Printers from a table; optionally held back until released, or failing at a printer.
class FakePrinterSource final : public platform::TPrinterSource
{
public:
    explicit FakePrinterSource(Printers printers, bool gated = false)
        : m_printers(std::move(printers))
        , m_gated(gated)
    {}

    // Counts the call and raises entered before it waits, so another thread can see that the
    // enumeration is under way while the gate still holds it. A failure set through failNames
    // comes after the gate.
    std::vector<std::string> PrinterNames() override
    {
        ++calls;
        entered = true;
        std::unique_lock lock(m_mutex);
        // The predicate makes the wait return at once if Release came first, and go back to sleep
        // on a spurious wake-up.
        m_gate.wait(lock, [this] { return !m_gated; });
        if (failNames)
            throw std::runtime_error("kein Druckersystem");
        std::vector<std::string> names;
        for (const auto &printer : m_printers)
            names.push_back(printer.first);
        return names;
    }

    // Throws at the printer named in failAt; the printers asked before it have been answered by
    // then. An unknown name gives an empty tray list, the same as a printer without trays.
    std::vector<std::string> BinNames(const std::string &printerName) override
    {
        if (printerName == failAt)
            throw std::runtime_error("Drucker antwortet nicht");
        for (const auto &printer : m_printers) {
            if (printer.first == printerName)
                return printer.second;
        }
        return {};
    }

    void Release()
    {
        {
            // The flag changes under the mutex, otherwise a waiter that has just found the gate
            // closed could miss the notification and sleep on. Notifying after the block lets the
            // woken thread take the mutex at once.
            const std::lock_guard lock(m_mutex);
            m_gated = false;
        }
        m_gate.notify_all();
    }

    // Atomic because the test thread polls and reads these while the enumeration may run on
    // another. failNames and failAt are plain, so they have to be set before the enumeration
    // starts.
    std::atomic<bool> entered{false};
    std::atomic<int> calls{0};
    bool failNames = false;
    std::string failAt;

private:
    Printers m_printers;
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_gated;
};

// Tells another thread when the dialog has put up its wait cursor.
class CursorWatchUi final : public core::UiServices
{
public:
    // This only counts up, so a polling thread cannot miss a cursor that has already been taken
    // down. depth follows the current state and may be back at 0.
    std::atomic<int> waitCursors{0};
    std::atomic<int> depth{0};
    void ShowInfoBox(const std::string &, const std::string &, const std::string &) override {}
    bool ShowQuestionBox(const std::string &, const std::string &, const std::string &) override
    {
        return false;
    }
    void ShowInputBox(const std::string &,
                      const std::string &,
                      const std::string &,
                      bool,
                      int,
                      const std::vector<std::string> &,
                      std::string &) override
    {}
    void BusyCursorOn() override { ++depth; }
    // One call ends all nested cursors, however many were put up: depth drops to 0 rather than by
    // one.
    void BusyCursorOff() override { depth = 0; }
    void SetCursorAjax01() override { ++depth; }
    void SetCursorAjax04() override
    {
        ++depth;
        ++waitCursors;
    }
    void BeginDimming(int) override {}
    void EndDimming() override {}
    void ShowProgress(const std::string &, int, int, int) override {}
    void UpdateProgress(const std::string &, int) override {}
    int HideProgress() override { return 0; }
    void SetPreferredMonitor(int) override {}
    int GetPreferredMonitor() override { return -1; }
    void PlaceForm(QWidget *, bool) override {}
    int MonitorIndexOfForm(QWidget *) override { return 0; }
    int MonitorRelativePos(QWidget *, int value, bool) override { return value; }
};

// Three, one and no trays, in this order; the tests address the printers by index, with 0 for the
// Laser, 1 for Etiketten and 2 for PDF.
const Printers ThreePrinters = {
    {"Laser B\xFC"
     "ro",
     {"Automatisch", "Fach 1", "Fach 2"}},
    {"Etiketten", {"Rolle"}},
    {"PDF", {}},
};

// Expected texts are written as Cp1252 bytes, such as \xFC for an umlaut, so what Qt shows is
// converted back before comparing.
std::string text(const QString &s)
{
    return platform::Cp1252::fromQString(s);
}

std::vector<std::string> comboItems(const QComboBox *box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(text(box->itemText(i)));
    return items;
}

std::vector<std::string> listItems(const QListWidget *list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(text(list->item(i)->text()));
    return items;
}

// A click is a press and a release at the middle of the box. The release names the left button as
// its cause but no longer as held down, as Qt reports it.
void clickCheckBox(widgets::TsCheckBox *box)
{
    const QPointF pos(box->width() / 2.0, box->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress,
                      pos,
                      box->mapToGlobal(pos),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease,
                        pos,
                        box->mapToGlobal(pos),
                        Qt::LeftButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

void sendKey(QWidget *target, int key)
{
    // Sent straight to the target, so it needs neither the focus nor an active window.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The dialog shown, with its posted preset selection handled.
void showAndSettle(shipping::TFPrinterselect &dialog)
{
    dialog.show();
    // Delivers just this dialog's messages of that type. Without it the preset selection would
    // still be queued when the test reads the printer or tray.
    QCoreApplication::sendPostedEvents(&dialog, platform::MessageEvent::eventType());
}

// A complete list over the fake source, as the program start leaves it.
class PrinterSelectTest : public ::testing::Test
{
protected:
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override { core::registerUiServices(nullptr); }

    testsupport::RecordingUi ui;
    std::shared_ptr<FakePrinterSource> source = std::make_shared<FakePrinterSource>(ThreePrinters);
    shipping::TXPrinters printers{source};
};

TEST_F(PrinterSelectTest, ListsThePrintersAndSelectsPresets)
{
    struct Case
    {
        std::string presetPrinter;
        std::string presetBin;
        std::string printer;
        std::string bin;
    };
    // Printer and tray are resolved one after the other. "Nicht installiert" falls back to the
    // first printer, but the preset tray is still looked up there, so "Fach 1" wins over
    // "Automatisch".
    const Case cases[] = {
        {"Etiketten", "Rolle", "Etiketten", "Rolle"},
        {"Laser B\xFC"
         "ro",
         "Fach 2",
         "Laser B\xFC"
         "ro",
         "Fach 2"},
        // A preset printer that is not installed: the first one.
        {"Nicht installiert",
         "Fach 1",
         "Laser B\xFC"
         "ro",
         "Fach 1"},
        // A tray the printer lacks: its first tray.
        {"Laser B\xFC"
         "ro",
         "Rolle 7",
         "Laser B\xFC"
         "ro",
         "Automatisch"},
        // A printer without trays.
        {"PDF", "Fach 1", "PDF", ""},
    };
    for (const Case &c : cases) {
        shipping::TFPrinterselect dialog(nullptr, &printers);
        EXPECT_EQ(comboItems(dialog.cbxPrinterNames),
                  (std::vector<std::string>{"Laser B\xFC"
                                            "ro",
                                            "Etiketten",
                                            "PDF"}));
        dialog.SetPresetPrinterName(c.presetPrinter);
        dialog.SetPresetBinName(c.presetBin);
        showAndSettle(dialog);
        EXPECT_EQ(dialog.PrinterName(), c.printer) << c.presetPrinter;
        EXPECT_EQ(dialog.BinName(), c.bin) << c.presetPrinter << "/" << c.presetBin;
    }
    EXPECT_EQ(source->calls, 1) << "the list is collected once";
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(PrinterSelectTest, ChangingThePrinterFillsItsTrays)
{
    shipping::TFPrinterselect dialog(nullptr, &printers);
    dialog.SetPresetBinName("Fach 1");
    showAndSettle(dialog);
    EXPECT_EQ(listItems(dialog.lbxBinNames),
              (std::vector<std::string>{"Automatisch", "Fach 1", "Fach 2"}));
    EXPECT_EQ(dialog.BinName(), "Fach 1");
    // "Fach 1" does not exist at this printer, so its first tray is selected.
    dialog.cbxPrinterNames->setCurrentIndex(1);
    EXPECT_EQ(listItems(dialog.lbxBinNames), (std::vector<std::string>{"Rolle"}));
    EXPECT_EQ(dialog.BinName(), "Rolle");
    dialog.cbxPrinterNames->setCurrentIndex(2);
    EXPECT_TRUE(listItems(dialog.lbxBinNames).empty());
}

TEST_F(PrinterSelectTest, ResultsOfTheButtonsAndKeys)
{
    struct Case
    {
        const char *what;
        std::function<void(shipping::TFPrinterselect &)> act;
        int result;
    };
    // The results are 1 for going on, 2 for the ways of giving up, and 6 when only a PDF is
    // wanted. An additional PDF does not change the result code; ShowPrinterSelect reports it
    // through AddPdf.
    const Case cases[] = {
        {"Weiter", [](auto &d) { d.FlatButton_change_faxnumber->Click(); }, 1},
        {"Abbrechen", [](auto &d) { d.FlatButtonbreak->Click(); }, 2},
        {"Enter in the tray list", [](auto &d) { sendKey(d.lbxBinNames, Qt::Key_Return); }, 1},
        {"Esc in the copies", [](auto &d) { sendKey(d.edtCopies, Qt::Key_Escape); }, 2},
        {"close button", [](auto &d) { d.close(); }, 2},
        {"additional PDF",
         [](auto &d) {
             clickCheckBox(d.scaddpdffile);
             d.FlatButton_change_faxnumber->Click();
         },
         1},
        {"Nur PDF",
         [](auto &d) {
             clickCheckBox(d.scaddpdffileonly);
             d.FlatButton_change_faxnumber->Click();
         },
         6},
    };
    for (const Case &c : cases) {
        shipping::TFPrinterselect dialog(nullptr, &printers);
        dialog.scaddpdffile->show();
        dialog.scaddpdffileonly->show();
        int result = -1;
        // Runs inside exec. The preset message is handled first so that the action meets a settled
        // dialog and is not overtaken by the selection.
        QTimer::singleShot(0, &dialog, [&] {
            QCoreApplication::sendPostedEvents(&dialog, platform::MessageEvent::eventType());
            c.act(dialog);
        });
        result = dialog.exec();
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST_F(PrinterSelectTest, NurPdfLocksThePrinterControls)
{
    shipping::TFPrinterselect dialog(nullptr, &printers);
    dialog.scaddpdffile->show();
    dialog.scaddpdffileonly->show();
    showAndSettle(dialog);
    clickCheckBox(dialog.scaddpdffileonly);
    ASSERT_TRUE(dialog.scaddpdffileonly->Checked());
    // "Nur PDF" implies the additional PDF: the other box is checked and locked so the two cannot
    // contradict each other.
    EXPECT_TRUE(dialog.scaddpdffile->Checked());
    EXPECT_FALSE(dialog.scaddpdffile->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(dialog.cbxPrinterNames),
                       static_cast<QWidget *>(dialog.edtCopies),
                       static_cast<QWidget *>(dialog.dcduplex),
                       static_cast<QWidget *>(dialog.lbxBinNames)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(dialog.cbxPrinterNames->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));

    clickCheckBox(dialog.scaddpdffileonly);
    EXPECT_TRUE(dialog.scaddpdffile->isEnabled());
    EXPECT_TRUE(dialog.cbxPrinterNames->isEnabled());
    EXPECT_TRUE(dialog.lbxBinNames->isEnabled());
    EXPECT_EQ(dialog.dcduplex->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(PrinterSelectTest, TheChoiceIsPresetAndReadBack)
{
    shipping::TPrinterChoice choice;
    choice.PrinterName = "Etiketten";
    choice.BinName = "Rolle";
    choice.Copies = 3;
    choice.Duplex = 2;
    choice.ShowPdfBoxes = true;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<shipping::TFPrinterselect *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::sendPostedEvents(dialog, platform::MessageEvent::eventType());
        EXPECT_EQ(dialog->edtCopies->value(), 3);
        EXPECT_EQ(dialog->dcduplex->currentIndex(), 2);
        EXPECT_TRUE(dialog->scaddpdffileonly->isVisible());
        // The printer has to change first, since that refills the tray list: row 2 exists for the
        // Laser ("Fach 2") but not for Etiketten with its one tray.
        dialog->cbxPrinterNames->setCurrentIndex(0);
        dialog->lbxBinNames->setCurrentRow(2);
        dialog->edtCopies->setValue(5);
        dialog->dcduplex->setCurrentIndex(1);
        clickCheckBox(dialog->scaddpdffile);
        dialog->FlatButton_change_faxnumber->Click();
    });
    EXPECT_EQ(shipping::ShowPrinterSelect(choice, nullptr, &printers), 1);
    EXPECT_EQ(choice.PrinterName,
              "Laser B\xFC"
              "ro");
    EXPECT_EQ(choice.BinName, "Fach 2");
    EXPECT_EQ(choice.Copies, 5);
    EXPECT_EQ(choice.Duplex, 1);
    EXPECT_TRUE(choice.AddPdf);

    // Cancelled: nothing is read back.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<shipping::TFPrinterselect *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->FlatButtonbreak->Click();
    });
    // The choice is passed by reference, so a copy is kept to show that result 2 leaves it as it
    // was.
    const shipping::TPrinterChoice before = choice;
    EXPECT_EQ(shipping::ShowPrinterSelect(choice, nullptr, &printers), 2);
    EXPECT_EQ(choice.PrinterName, before.PrinterName);
    EXPECT_EQ(choice.Copies, before.Copies);
}

TEST_F(PrinterSelectTest, PresetsComeFromTheWorkstationFile)
{
    testsupport::TempDir dir;
    // Printer and duplex come from [PRINTERS], the tray from DBIN under [V4], whose quotes are not
    // part of the name.
    testsupport::writeFileBytes(dir.file("KORVA.INI"),
                                "[PRINTERS]\r\nDEFAULT=Etiketten\r\nDuplexType=2\r\n"
                                "[V4]\r\nDBIN=\"Rolle\"\r\n");
    settings::TUserPrinterDef workstation;
    workstation.Load(dir.file("KORVA.INI"));
    shipping::TPrinterChoice choice = shipping::PrinterChoiceFromWorkstation(workstation);
    EXPECT_EQ(choice.PrinterName, "Etiketten");
    EXPECT_EQ(choice.BinName, "Rolle");
    EXPECT_EQ(choice.Duplex, 2);
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<shipping::TFPrinterselect *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::sendPostedEvents(dialog, platform::MessageEvent::eventType());
        EXPECT_EQ(dialog->PrinterName(), "Etiketten");
        EXPECT_EQ(dialog->BinName(), "Rolle");
        EXPECT_EQ(dialog->dcduplex->currentText(), QString("Vertikal"));
        EXPECT_FALSE(dialog->scaddpdffile->isVisible());
        EXPECT_FALSE(dialog->scaddpdffileonly->isVisible());
        dialog->FlatButton_change_faxnumber->Click();
    });
    EXPECT_EQ(shipping::ShowPrinterSelect(choice, nullptr, &printers), 1);
    EXPECT_FALSE(choice.AddPdf);

    // A duplex value of 7 is out of range and becomes 0; the dialog uses the number as an index
    // into its duplex box.
    testsupport::writeFileBytes(dir.file("KORVA.INI"), "[PRINTERS]\r\nDuplexType=7\r\n");
    workstation.Load(dir.file("KORVA.INI"));
    EXPECT_EQ(shipping::PrinterChoiceFromWorkstation(workstation).Duplex, 0);
}

TEST_F(PrinterSelectTest, NoPrintersGivesOkWithAnEmptyName)
{
    auto none = std::make_shared<FakePrinterSource>(Printers{});
    shipping::TXPrinters empty(none);
    shipping::TPrinterChoice choice;
    choice.PrinterName = "Laser";
    choice.BinName = "Fach 1";
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<shipping::TFPrinterselect *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::sendPostedEvents(dialog, platform::MessageEvent::eventType());
        EXPECT_EQ(dialog->cbxPrinterNames->count(), 0);
        EXPECT_EQ(dialog->lbxBinNames->count(), 0);
        dialog->FlatButton_change_faxnumber->Click();
    });
    // With nothing to choose, OK still succeeds. The name is overwritten with the empty selection,
    // whereas the tray is written only when one is selected.
    EXPECT_EQ(shipping::ShowPrinterSelect(choice, nullptr, &empty), 1);
    EXPECT_EQ(choice.PrinterName, "");
    EXPECT_EQ(choice.BinName, "Fach 1") << "no tray selected keeps the old one";
    EXPECT_TRUE(empty.Complete());
    // An empty list is collected again by the next dialog.
    shipping::TFPrinterselect again(nullptr, &empty);
    EXPECT_EQ(none->calls, 2);
}

TEST(PrinterListTest, DialogWaitsForTheRunningEnumeration)
{
    CursorWatchUi ui;
    core::registerUiServices(&ui);
    auto source = std::make_shared<FakePrinterSource>(ThreePrinters, true);
    {
        shipping::TXPrinters printers(source);
        // The enumeration starts and stops at the closed gate, so the list is still incomplete
        // when the dialog is created.
        printers.StartEnumeration(); // at program start
        // The dialog's constructor blocks this thread until the list is complete, so the gate has
        // to be opened from another one. Waiting for the cursor count proves that the dialog
        // really was waiting.
        std::thread releaser([&] {
            // Only once the dialog waits (its wait cursor is up) may the printers come.
            while (!source->entered || ui.waitCursors == 0)
                std::this_thread::yield();
            source->Release();
        });
        shipping::TFPrinterselect dialog(nullptr, &printers);
        releaser.join();
        EXPECT_EQ(comboItems(dialog.cbxPrinterNames).size(), 3u);
        EXPECT_TRUE(printers.Complete());
        EXPECT_EQ(source->calls, 1) << "no second enumeration while the first runs";
        EXPECT_EQ(ui.depth, 0) << "the wait cursor is gone again";
    }
    core::registerUiServices(nullptr);
}

TEST(PrinterListTest, FailuresEndTheEnumerationWithWhatWasFound)
{
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    auto failing = std::make_shared<FakePrinterSource>(ThreePrinters);
    // The Laser has been collected when the second printer fails; the enumeration ends there, so
    // PDF behind it is not collected either and Count is 1.
    failing->failAt = "Etiketten";
    shipping::TXPrinters partial(failing);
    partial.StartEnumeration();
    // Needed because the enumeration runs in the background; Count read earlier could still be 0.
    partial.WaitUntilComplete();
    ASSERT_EQ(partial.Count(), 1);
    shipping::TXPrinter first;
    partial.Get(0, first);
    EXPECT_EQ(first.PrinterName,
              "Laser B\xFC"
              "ro");
    EXPECT_EQ(first.BinNames.size(), 3u);
    EXPECT_THROW(partial.Get(1, first), std::out_of_range);

    auto broken = std::make_shared<FakePrinterSource>(ThreePrinters);
    // Here not even the names arrive. The list still counts as complete, so the dialog opens empty
    // instead of waiting forever.
    broken->failNames = true;
    shipping::TXPrinters nothing(broken);
    shipping::TFPrinterselect dialog(nullptr, &nothing);
    EXPECT_TRUE(nothing.Complete());
    EXPECT_EQ(dialog.cbxPrinterNames->count(), 0);
    core::registerUiServices(nullptr);
}

TEST(PrinterListTest, RecordsStillUnderwayWhenTheListGoesAreDropped)
{
    auto source = std::make_shared<FakePrinterSource>(ThreePrinters);
    auto printers = std::make_unique<shipping::TXPrinters>(source);
    printers->StartEnumeration();
    // Makes sure the job has begun, so that the list is destroyed with an enumeration started and
    // not merely queued.
    while (!source->entered)
        std::this_thread::yield();
    // Destroyed without delivering anything: waits for the running job, frees the parked
    // records and drops their messages.
    printers.reset();
    // A message left in the queue would be delivered here, to a list that no longer exists.
    QCoreApplication::processEvents();
    EXPECT_EQ(source->calls, 1);
}

TEST_F(PrinterSelectTest, WheelOverTheFocusedCopiesCountsDownwardsUp)
{
    shipping::TFPrinterselect dialog(nullptr, &printers);
    showAndSettle(dialog);
    // A widget reports hasFocus only while its window is active, so the window is activated by
    // hand before the copies field gets the focus.
    QApplication::setActiveWindow(&dialog);
    dialog.edtCopies->setFocus();
    dialog.edtCopies->setValue(5);
    // The vertical angle carries the movement; 120 is one notch of a usual wheel, turned away from
    // the user.
    auto wheel = [&](int delta, QPoint local) {
        const QPointF global = dialog.edtCopies->mapToGlobal(QPointF(local));
        QWheelEvent e(QPointF(local),
                      global,
                      QPoint(),
                      QPoint(0, delta),
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(dialog.edtCopies, &e);
    };
    ASSERT_TRUE(dialog.edtCopies->hasFocus());
    // Turning towards the user counts up: 5 becomes 6, then two notches the other way give 4.
    wheel(-120, QPoint(5, 5));
    EXPECT_EQ(dialog.edtCopies->value(), 6);
    wheel(120, QPoint(5, 5));
    wheel(120, QPoint(5, 5));
    EXPECT_EQ(dialog.edtCopies->value(), 4);
    // 100 is the upper limit, so another step up leaves it unchanged.
    dialog.edtCopies->setValue(100);
    wheel(-120, QPoint(5, 5));
    EXPECT_EQ(dialog.edtCopies->value(), 100);
    // Without the focus the wheel changes nothing.
    dialog.lbxBinNames->setFocus();
    // With the focus this notch would give 99.
    wheel(120, QPoint(5, 5));
    EXPECT_EQ(dialog.edtCopies->value(), 100);
    QApplication::setActiveWindow(nullptr);
}

} // namespace

TEST_F(PrinterSelectTest, EveryLabelIsShownWhole)
{
    // As in the program: the form-setup hook lets the form grow where a text needs more room.
    widgets::StartLookAndFeel();
    {
        // The inner block destroys the dialog before the form-setup hook is removed.
        shipping::TFPrinterselect dialog(nullptr, &printers);
        showAndSettle(dialog);
        for (const std::string &cut : testsupport::cutLabels(&dialog))
            ADD_FAILURE() << "cut: " << cut;
        // Equal minimum and maximum mean the user cannot resize the dialog, even where the hook
        // made it larger.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the dialog keeps a fixed size";
    }
    widgets::StopLookAndFeel();
}
