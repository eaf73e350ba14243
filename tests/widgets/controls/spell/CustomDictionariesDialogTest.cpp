// The list of custom dictionaries and word lists on a real spell checker.
#include "controls/spell/CustomDictionariesDialog.h"

#include "SpellDialogFixture.h"
#include "controls/spell/NewCustomDictionary.h"
#include "platform/spell/SpellConfig.h"
#include "platform/text/Cp1252.h"
#include "support/CaseNames.h"
#include "support/EchoArgs.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace widgets;
using namespace spelldialogtest;
using platform::Cp1252;

namespace {

using namespace std::chrono_literals;

// The spell checker suite and the dialog live side by side in each test; the dialog is declared
// last, so it is destroyed before the checker it is connected to. The tests put their dictionaries
// in place through s, call open(), change the widgets and then compare the dialog's entries with
// the checker's state and with the files under s.dic().
struct DictionariesDialogTest : ::testing::Test
{
    SpellSuite s;
    TFCustomDictionariesDialog dialog;

    // Connects first, so that the dialog already has its checker when it appears. A failed
    // ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test goes on.
    void open()
    {
        dialog.DialogControl.connect(s.spell);
        ASSERT_TRUE(testsupport::showActive(&dialog));
    }
    QTreeWidgetItem *item(const std::string &caption) const
    {
        return dialog.ItemByCaption(caption);
    }
    // Counts in Entries() because a lookup with item() gives a single row and would not reveal a
    // duplicate: 1 means listed once, 0 not listed.
    int entriesCaptioned(const std::string &caption) const
    {
        return static_cast<int>(std::count_if(
            dialog.Entries().begin(), dialog.Entries().end(), [&](const TListEntry &e) {
                return e.Caption == caption;
            }));
    }
    // A missing caption ends the helper before a null item can become the current one.
    void select(const std::string &caption)
    {
        QTreeWidgetItem *i = item(caption);
        ASSERT_TRUE(i) << caption;
        dialog.CustomDictionaries->setCurrentItem(i);
    }
};

// Waits for a started stub to have written its arguments.
bool waitForFile(const std::string &file)
{
    // The steady clock does not follow changes of the system time, so the limit stays at 60
    // seconds of elapsed time.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // Asks once more after the loop, so a file that appears just as the deadline passes still
    // counts.
    return std::filesystem::exists(file);
}

} // namespace

TEST_F(DictionariesDialogTest, GermanWordListCanBeCheckedAndEditedButNotDeletedOrRenamed)
{
    // This word is the probe: the checker is asked for it once the list has been checked.
    testsupport::writeFileBytes(s.dic() + "German.txt", "Tarvoliste\n");
    // The desktop opener is a stub that records its arguments and its current folder.
    const testsupport::StubDesktopOpener opener(s.dir);
    // Has to stay in force until after the click on EditButton, because a started process takes
    // over the environment it finds at its start.
    testsupport::EnvScope cwd("ECHO_ARGS_CWD_OUT", s.dir.file("cwd"));

    open();
    EXPECT_EQ(entriesCaptioned("German.txt"), 1);
    QTreeWidgetItem *german = item("German.txt");
    ASSERT_TRUE(german);
    EXPECT_FALSE(german->flags() & Qt::ItemIsEditable);
    // Setting the state from code emits the tree's itemChanged signal just as a click on the box
    // does, so the dialog reacts without a mouse event.
    german->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.CustomDictionaries->currentItem(), german);
    // The configuration holds the full path, not the caption shown in the row.
    const std::vector<std::string> lists = {s.dic() + "German.txt"};
    EXPECT_EQ(s.spell.config().activeExternalLists, lists);
    EXPECT_TRUE(s.spell.isWordAccepted("Tarvoliste"));
    EXPECT_FALSE(dialog.DeleteButton->isEnabled());
    EXPECT_TRUE(dialog.EditButton->isEnabled());

    // A new caption typed in place is refused.
    german->setText(0, QStringLiteral("Deutsch.txt"));
    // The missing editable flag only keeps the in-place editor away; setText() passes it by, so
    // the dialog itself has to put the old caption back.
    EXPECT_EQ(german->text(0), QStringLiteral("German.txt"));
    EXPECT_TRUE(std::filesystem::exists(s.dic() + "German.txt"));

    dialog.EditButton->Click();
    // The opener is a process of its own, so its record can appear after Click() has returned.
    ASSERT_TRUE(waitForFile(opener.record()));
    EXPECT_EQ(opener.opened(), lists);
    // canonical() resolves links and drops the trailing slash of s.dic(), which matches the form
    // in which a process reports its current folder.
    EXPECT_EQ(testsupport::readFileBytes(s.dir.file("cwd")),
              std::filesystem::canonical(s.dic()).string());
}

struct NewNameCase
{
    const char *name;
    // Windows-1252 bytes, converted to a QString before they go into the edit.
    std::string typed;
    std::string selected; // the entry selected afterwards; "" when the prompt was cancelled
    // Includes the "Tarvo.adu" that the test creates up front, so 1 means nothing was added and 2
    // means one new file.
    int dictionaries;     // .adu files afterwards
};

struct NewDictionaryTest : DictionariesDialogTest, ::testing::WithParamInterface<NewNameCase>
{
};

TEST_P(NewDictionaryTest, TheNameGetsTheExtensionAndAnExistingOneIsOnlySelected)
{
    const NewNameCase &c = GetParam();
    s.spell.createCustomDictionary("Tarvo");
    open();
    // Registered before the click, because the prompt is modal and runs inside Click(); the lines
    // after the click see the finished result.
    whenModalShows<TFNewCustomDictionary>([&](TFNewCustomDictionary *prompt) {
        EXPECT_EQ(QApplication::focusWidget(), prompt->NameEdit);
        EXPECT_EQ(prompt->EditLabel->text(), QString::fromUtf8("Name des neuen W\u00F6rterbuchs:"));
        prompt->NameEdit->setText(Cp1252::toQString(c.typed));
        // The key names no target widget, so it depends on the focus checked above.
        testsupport::keyClick(Qt::Key_Return);
    });
    dialog.NewButton->Click();
    EXPECT_EQ(static_cast<int>(s.spell.availableCustomDictionaries().size()), c.dictionaries);
    // May be null after a cancelled prompt, so it is tested only after the early return.
    const TListEntry *selected = dialog.EntryOf(dialog.CustomDictionaries->currentItem());
    if (c.selected.empty())
        return; // cancelled: nothing new
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->Caption, c.selected);
    EXPECT_EQ(selected->Name, s.dic() + c.selected);
    EXPECT_TRUE(std::filesystem::exists(s.dic() + c.selected));
    EXPECT_EQ(entriesCaptioned(c.selected), 1);
}

// "Kunden.txt" swaps its extension for ".adu", and "/tmp/Lager" loses its folder so that the file
// lands in s.dic(); with "Tarvo.adu" that makes 2 files. "TARVO.adu" matches the existing file
// regardless of case and leaves 1. Blanks alone count as no name.
INSTANTIATE_TEST_SUITE_P(
    Names,
    NewDictionaryTest,
    ::testing::Values(NewNameCase{"without extension", "Briefe", "Briefe.adu", 2},
                      NewNameCase{"another extension", "Kunden.txt", "Kunden.adu", 2},
                      NewNameCase{"with a folder", "/tmp/Lager", "Lager.adu", 2},
                      NewNameCase{"an existing one", "Tarvo", "Tarvo.adu", 1},
                      NewNameCase{"an existing one in other case", "TARVO.adu", "Tarvo.adu", 1},
                      NewNameCase{"blanks only", "   ", "", 1}),
    testsupport::namedBy(&NewNameCase::name));

TEST_F(DictionariesDialogTest, TheInternalEntryCannotBeUncheckedOrDeleted)
{
    // Needs a word before open(), since an empty internal dictionary gets no row.
    s.spell.internalDictionary().addAccepted("Tarvo");
    open();
    QTreeWidgetItem *internal = item("Internes W\xF6rterbuch");
    ASSERT_TRUE(internal);
    EXPECT_EQ(internal->checkState(0), Qt::Checked);
    // The check is back as soon as setCheckState() returns, with no event processing in between.
    internal->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(internal->checkState(0), Qt::Checked);
    dialog.CustomDictionaries->setCurrentItem(internal);
    EXPECT_FALSE(dialog.DeleteButton->isEnabled());
    EXPECT_TRUE(dialog.EditButton->isEnabled());
}

TEST_F(DictionariesDialogTest, AnEmptyInternalDictionaryIsNotListed)
{
    open();
    EXPECT_EQ(item("Internes W\xF6rterbuch"), nullptr);
}

TEST_F(DictionariesDialogTest, CheckingACustomDictionaryActivatesIt)
{
    const std::string kunden = s.spell.createCustomDictionary("Kunden");
    s.spell.openCustomDictionary(kunden)->addAccepted("Kundenwort");
    open();
    // The dictionary exists and holds the word, yet it counts only once its row is checked.
    EXPECT_FALSE(s.spell.isWordAccepted("Kundenwort"));
    item("Kunden.adu")->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(s.spell.isWordAccepted("Kundenwort"));
    // Reads the file afresh, which shows that the check was saved at once and not merely kept in
    // memory.
    platform::spell::SpellConfig stored;
    ASSERT_TRUE(stored.read(s.spell.configPath()));
    EXPECT_EQ(stored.activeCustomDictionaries, std::vector<std::string>{kunden});
    item("Kunden.adu")->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(s.spell.isWordAccepted("Kundenwort"));
}

TEST_F(DictionariesDialogTest, RenamingInPlaceRenamesTheFileOrRestoresTheCaption)
{
    s.spell.createCustomDictionary("Kunden");
    s.spell.createCustomDictionary("Lager");
    open();
    ASSERT_TRUE(item("Kunden.adu")->flags() & Qt::ItemIsEditable);
    // Refused: the name is taken.
    item("Kunden.adu")->setText(0, QStringLiteral("Lager.adu"));
    // Finding the row under its old caption proves that the refused text was taken back.
    EXPECT_TRUE(item("Kunden.adu"));
    EXPECT_TRUE(std::filesystem::exists(s.dic() + "Kunden.adu"));

    // Typed without an extension; the file and the caption both end up as "Stammkunden.adu".
    item("Kunden.adu")->setText(0, QStringLiteral("Stammkunden"));
    // Delivers pending events first, so that work queued by the rename is done before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(s.dic() + "Kunden.adu"));
    EXPECT_TRUE(std::filesystem::exists(s.dic() + "Stammkunden.adu"));
    const TListEntry *current = dialog.EntryOf(dialog.CustomDictionaries->currentItem());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Caption, "Stammkunden.adu");
}

TEST_F(DictionariesDialogTest, DeleteAsksAndRemovesTheFileOnlyOnYes)
{
    const std::string kunden = s.spell.createCustomDictionary("Kunden");
    open();
    // "No" has to come first: it leaves the file in place for the "Yes" round, which removes it.
    for (const bool yes : {false, true}) {
        select("Kunden.adu");
        ASSERT_TRUE(dialog.DeleteButton->isEnabled());
        // Starts empty in each round, so the title check fails if no box appeared.
        QString caption;
        whenModalShows<QMessageBox>([&](QMessageBox *box) {
            caption = box->windowTitle();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        dialog.DeleteButton->Click();
        EXPECT_EQ(caption, QString::fromUtf8("W\u00F6rterbuch l\u00F6schen"));
        EXPECT_EQ(std::filesystem::exists(kunden), !yes);
        EXPECT_EQ(item("Kunden.adu") != nullptr, !yes);
    }
}
