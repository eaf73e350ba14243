// The spelling settings dialog on a real spell checker with fixture dictionaries.
#include "controls/spell/SpellCheckConfigDialog.h"

#include "SpellDialogFixture.h"
#include "controls/spell/CustomDictionariesDialog.h"
#include "controls/spell/SpellDialogs.h"
#include "platform/spell/SpellConfig.h"
#include "platform/text/Cp1252.h"
#include "support/MessageRecorder.h"
#include "support/OpenFaultScope.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/MessageBox.h"
#include "ui/MessageBoxForm.h"
#include "ui/ModalResult.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace widgets;
using namespace spelldialogtest;
using platform::Cp1252;
using platform::spell::SpellCommand;
using platform::spell::SpellConfig;
using platform::spell::SpellOption;
using platform::spell::SpellOptions;

namespace {

// Compares column 1, which holds the file name; the language and the check box are in column 0.
// Returns null when no row matches, as for the browse row, whose file is empty.
QTreeWidgetItem *rowOf(TFSpellCheckConfigDialog &d, const std::string &fileName)
{
    for (int i = 0; i < d.MainDictionaries->topLevelItemCount(); ++i)
        if (d.MainDictionaries->topLevelItem(i)->text(1) == Cp1252::toQString(fileName))
            return d.MainDictionaries->topLevelItem(i);
    return nullptr;
}

// The configuration as the file holds it now.
SpellConfig storedConfig(const SpellSuite &s)
{
    // Reads the file into a fresh object, so a setting changed only in memory does not show up
    // here. A failed read is recorded, but the function still returns the object.
    SpellConfig c;
    EXPECT_TRUE(c.read(s.spell.configPath()));
    return c;
}

// Each test gets its own suite and dialog. Many checks come in pairs, s.spell.config() for the
// setting in memory and storedConfig(s) for the one on disk, because the dialog saves each change
// as it is made and not on closing.
struct ConfigDialogTest : ::testing::Test
{
    SpellSuite s;
    TFSpellCheckConfigDialog dialog;

    // Tests that prepare the configuration, the offered options or the visible commands do so
    // before this call, so the dialog starts out with them.
    void open()
    {
        dialog.DialogControl.connect(s.spell);
        ASSERT_TRUE(testsupport::showActive(&dialog));
    }
};

} // namespace

TEST_F(ConfigDialogTest, ListsMainDictionariesWithLanguagesAndChecksTheActiveOnes)
{
    // The internal word list "IG_EX.DIC" beside them is no main dictionary.
    ASSERT_TRUE(s.spell.internalDictionary().addAccepted("Tarvo"));
    // Makes sure the word list really lies beside the dictionaries; otherwise the row count below
    // would prove nothing about leaving it out.
    ASSERT_TRUE(std::filesystem::exists(s.dic() + "IG_EX.DIC"));
    open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen / Rechtschreibung"));
    // "de_DE.dic", "en_US.dic" and the browse row; a listed "IG_EX.DIC" would make it 4.
    ASSERT_EQ(dialog.MainDictionaries->topLevelItemCount(), 3);
    QTreeWidgetItem *german = rowOf(dialog, "de_DE.dic");
    QTreeWidgetItem *english = rowOf(dialog, "en_US.dic");
    ASSERT_TRUE(german && english);
    EXPECT_EQ(german->text(0), QStringLiteral("Deutsch (Deutschland)"));
    EXPECT_NE(english->text(0), german->text(0));
    EXPECT_NE(english->text(0), QStringLiteral("???"));
    EXPECT_EQ(german->checkState(0), Qt::Checked);
    EXPECT_EQ(english->checkState(0), Qt::Unchecked);
    // The last row looks for further dictionary folders.
    QTreeWidgetItem *browse = dialog.MainDictionaries->topLevelItem(2);
    EXPECT_EQ(browse->text(0), QString::fromUtf8("Weiteren W\u00F6rterbuchordner suchen..."));
    // An empty file tells the browse row apart from the rows of dictionaries.
    EXPECT_EQ(dialog.RowFile(browse), "");
    EXPECT_EQ(browse->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dialog.MainDictionaries->headerItem()->text(0), QStringLiteral("Sprache"));
}

TEST_F(ConfigDialogTest, CheckingARowActivatesThatDictionaryAndTheTextTogglesToo)
{
    open();
    // Checked first, so the refusal after unchecking can be put down to the missing dictionary.
    EXPECT_TRUE(s.spell.isWordAccepted("Haus"));
    rowOf(dialog, "de_DE.dic")->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(s.spell.config().activeMainDictionaries.empty());
    EXPECT_FALSE(s.spell.isWordAccepted("Haus"));
    EXPECT_TRUE(storedConfig(s).activeMainDictionaries.empty());

    // A click on the file name toggles the row's check.
    QTreeWidgetItem *english = rowOf(dialog, "en_US.dic");
    const QRect text = dialog.MainDictionaries->visualItemRect(english);
    // Ten pixels into column 1 at the middle of the row: on the file name and clear of the check
    // box in column 0.
    testsupport::mouseClick(
        dialog.MainDictionaries->viewport(),
        QPoint(dialog.MainDictionaries->columnViewportPosition(1) + 10, text.center().y()));
    EXPECT_EQ(english->checkState(0), Qt::Checked);
    // The dialog stores the full path, even though a configuration may also name a dictionary by
    // its bare file name, as other tests here do.
    const std::vector<std::string> expected = {s.dic() + "en_US.dic"};
    EXPECT_EQ(s.spell.config().activeMainDictionaries, expected);
    EXPECT_EQ(storedConfig(s).activeMainDictionaries, expected);
    // Accepted again, this time through "en_US.dic", the only main dictionary still active.
    EXPECT_TRUE(s.spell.isWordAccepted("Haus"));
}

// Debian's de_BE and de_LU are links to de_DE's pair: one row, checked while the
// configuration names the pair by any of its names; unchecking it drops every such name.
TEST_F(ConfigDialogTest, NamesLinkedToOnePairShowOneRow)
{
    // Creates four links, for example "de_BE.aff" to "de_DE.aff". The targets are relative, so
    // they are resolved within the folder of the links.
    for (const char *link : {"de_BE", "de_LU"})
        for (const char *ext : {".aff", ".dic"})
            std::filesystem::create_symlink(std::string("de_DE") + ext,
                                            s.dic() + std::string(link) + ext);
    // Neither entry is "de_DE.dic" itself, so the row can only be checked if the links are
    // followed to the pair.
    s.spell.config().activeMainDictionaries = {"de_LU.dic", "de_BE.dic"};
    open();
    ASSERT_EQ(dialog.MainDictionaries->topLevelItemCount(), 3); // de_DE, en_US, browse
    QTreeWidgetItem *german = rowOf(dialog, "de_DE.dic");
    ASSERT_TRUE(german);
    EXPECT_EQ(german->text(0), QStringLiteral("Deutsch (Deutschland)"));
    EXPECT_EQ(german->checkState(0), Qt::Checked);
    german->setCheckState(0, Qt::Unchecked);
    // Two names went in and a single uncheck removed both; a name left behind would keep the
    // dictionary active.
    EXPECT_TRUE(s.spell.config().activeMainDictionaries.empty());
    EXPECT_TRUE(storedConfig(s).activeMainDictionaries.empty());
}

// Settings that cannot be saved are reported with the file and the reason; the file keeps
// what it held.
TEST_F(ConfigDialogTest, SettingsThatCannotBeSavedAreReported)
{
    open();
    const std::string file = s.spell.configPath();
    // Read before the attempt, as the reference for the unchanged file at the end.
    const std::string before = testsupport::readFileBytes(file);
    {
        // Saving "Spell.cfg" fails inside this block only, so the final comparison reads the file
        // normally.
        testsupport::OpenFaultScope readOnly("Spell.cfg", EACCES, true);
        testsupport::MessageRecorder messages;
        // Checking a row saves at once, which is what triggers the error.
        rowOf(dialog, "en_US.dic")->setCheckState(0, Qt::Checked);
        EXPECT_EQ(messages.texts,
                  std::vector<std::string>{
                      MessageToHtml(ErrorMessagePrefix() + "Datei " + file
                                    + " kann nicht gespeichert werden: Zugriff verweigert")});
    }
    EXPECT_EQ(testsupport::readFileBytes(file), before);
}

TEST_F(ConfigDialogTest, TwelveOfferedOptionsShowTheFirstTenAndAClickSwitchesOne)
{
    // Turns on the options with the values 0 to 11; the set is what the checker offers, not what
    // is switched on.
    SpellOptions twelve;
    for (int o = 0; o < 12; ++o)
        twelve.set(static_cast<SpellOption>(o), true);
    s.spell.setAvailableOptions(twelve);
    open();
    // Box i stands for the option with the value i, as all of the first twelve are offered. Its
    // check follows the configuration and not the offer.
    for (int i = 0; i < TFSpellCheckConfigDialog::OptionBoxes; ++i) {
        TsCheckBox *box = dialog.Options[static_cast<std::size_t>(i)];
        const auto option = static_cast<SpellOption>(i);
        EXPECT_TRUE(box->isVisibleTo(&dialog)) << i;
        EXPECT_EQ(box->Caption(), platform::spell::optionName(option)) << i;
        EXPECT_EQ(box->Checked(), s.spell.config().options.has(option)) << i;
    }
    // Options 11 and 12 have no box: none of the boxes switches them.
    for (TsCheckBox *box : dialog.Options)
        EXPECT_NE(box->Caption(), platform::spell::optionName(SpellOption::DualCaps));

    // Index 2 is the box for Upcase under that numbering. It has to start checked, or the click
    // would switch it on instead of off.
    TsCheckBox *upcase = dialog.Options[2];
    ASSERT_TRUE(upcase->Checked());
    testsupport::mouseClick(upcase, QPoint(5, upcase->height() / 2));
    EXPECT_FALSE(upcase->Checked());
    EXPECT_FALSE(s.spell.config().options.has(SpellOption::Upcase));
    EXPECT_FALSE(storedConfig(s).options.has(SpellOption::Upcase));
    // With the option off, an unknown word in capitals is no longer let through.
    EXPECT_FALSE(s.spell.isWordAccepted("HAUSX"));
}

TEST_F(ConfigDialogTest, FewerOptionsLeaveTheSpareBoxesHidden)
{
    // Named in one order but shown in the other: the boxes follow the order of the option values,
    // so LiveSpelling takes box 0 and Repeated box 1.
    s.spell.setAvailableOptions({SpellOption::Repeated, SpellOption::LiveSpelling});
    open();
    EXPECT_EQ(dialog.Options[0]->Caption(), platform::spell::optionName(SpellOption::LiveSpelling));
    EXPECT_EQ(dialog.Options[1]->Caption(), platform::spell::optionName(SpellOption::Repeated));
    for (std::size_t i = 2; i < dialog.Options.size(); ++i)
        EXPECT_FALSE(dialog.Options[i]->isVisibleTo(&dialog)) << i;
}

TEST_F(ConfigDialogTest, ResetAsksFirstAndRestoresTheDefaultsOnlyOnYes)
{
    struct Case
    {
        const char *name;
        bool yes;
    };
    // Both rounds use the same dialog, so each one sets its starting point again and does not rely
    // on what the previous answer left behind.
    for (const Case c :
         {Case{"Nein keeps the settings", false}, Case{"Ja restores the defaults", true}}) {
        // All three settings differ from the defaults, so a reset is visible in each: only Numbers
        // is on, English replaces German, and no custom dictionary is active.
        s.spell.config().options = {SpellOption::Numbers};
        s.spell.config().activeMainDictionaries = {"en_US.dic"};
        s.spell.config().activeCustomDictionary.clear();
        // Connects again because config() was changed directly, behind the back of a dialog that
        // is already in use in the second round.
        dialog.DialogControl.connect(s.spell);
        ASSERT_TRUE(testsupport::showActive(&dialog));
        std::string asked;
        // Prepared before the click, because the question is modal and is answered while Click()
        // is still running.
        whenModalShows<TFSB_BOX>([&](TFSB_BOX *box) {
            asked = Cp1252::fromQString(box->messageHtml());
            testsupport::mouseClick(c.yes ? box->FB_OK : box->FB_BREAK1, QPoint(5, 5));
        });
        dialog.ResetButton_->Click();
        // The literal is split after \xFC because "c" is a hexadecimal digit and would be taken
        // into the escape. find() is used since the message is HTML and may hold more than the
        // question.
        EXPECT_NE(asked.find("Alle Einstellungen zur\xFC"
                             "cksetzen?"),
                  std::string::npos)
            << c.name << ": " << asked;
        const SpellConfig defaults = SpellConfig::defaults();
        // Compares two truth values: after "Ja" the options must equal the defaults, after "Nein"
        // they must not.
        EXPECT_EQ(s.spell.config().options == defaults.options, c.yes) << c.name;
        EXPECT_EQ(dialog.Options[0]->Checked(), c.yes) << c.name; // live spelling
        EXPECT_EQ(rowOf(dialog, "de_DE.dic")->checkState(0) == Qt::Checked, c.yes) << c.name;
        // The reset also picks an active custom dictionary again, while "Nein" leaves the cleared
        // one empty.
        EXPECT_EQ(s.spell.config().activeCustomDictionary.empty(), !c.yes) << c.name;
    }
}

TEST_F(ConfigDialogTest, CommandsHideTheControlsTheyName)
{
    // The mask lists what stays visible, so the complement hides just these four commands and
    // leaves the others shown.
    dialog.DialogControl.setVisibleCommands(
        ~(platform::spell::commandBit(SpellCommand::CustomDictionaries)
          | platform::spell::commandBit(SpellCommand::CustomDictionary)
          | platform::spell::commandBit(SpellCommand::MainDictFolderBrowse)
          | platform::spell::commandBit(SpellCommand::ResetDefaults)));
    // A separate mask: a command missing here keeps its control on screen but disabled, as OK_
    // shows below.
    dialog.DialogControl.setEnabledCommands(~platform::spell::commandBit(SpellCommand::ConfigOK));
    open();
    EXPECT_FALSE(dialog.DictionariesButton->isVisible());
    EXPECT_FALSE(dialog.CustomCombo->isVisible());
    EXPECT_FALSE(dialog.CustomLabel->isVisible());
    EXPECT_FALSE(dialog.ResetButton_->isVisible());
    EXPECT_TRUE(dialog.OK_->isVisible());
    EXPECT_FALSE(dialog.OK_->isEnabled());
    EXPECT_EQ(dialog.MainDictionaries->topLevelItemCount(), 2); // no browse row
}

TEST_F(ConfigDialogTest, TheBrowseRowAddsTheChosenFolderAndListsItsDictionaries)
{
    // Lives until the end of the test, so the added folder exists for as long as the dialog lists
    // it.
    testsupport::TempDir more;
    testsupport::writeSpellDictionary(more.path(), "de_AT", false);
    int asked = 0;
    // Takes the place of the folder chooser, so no window opens. The function captures local
    // variables by reference and is therefore taken out again with an empty one before they go.
    SetDictionaryFolderBrowser([&](QWidget *) {
        ++asked;
        return more.path().substr(0, more.path().size() - 1); // without its trailing "/"
    });
    open();
    QTreeWidgetItem *browse = dialog.MainDictionaries->topLevelItem(2);
    browse->setCheckState(0, Qt::Checked);
    // Runs what the check left in the event queue, so the folder has been added before anything is
    // compared.
    QApplication::processEvents();
    SetDictionaryFolderBrowser({});
    // Exactly one question: taking the check off the browse row again must not ask a second time.
    EXPECT_EQ(asked, 1);
    // The chosen path came without its trailing "/", yet the stored folder has it, like the first
    // one.
    const std::vector<std::string> folders = {s.dic(), more.path()};
    EXPECT_EQ(s.spell.config().folders, folders);
    EXPECT_EQ(storedConfig(s).folders, folders);
    // "de_DE.dic", "en_US.dic", the new "de_AT.dic" and the browse row, which moves from index 2
    // to 3.
    ASSERT_EQ(dialog.MainDictionaries->topLevelItemCount(), 4);
    QTreeWidgetItem *austrian = rowOf(dialog, "de_AT.dic");
    ASSERT_TRUE(austrian);
    // Adding a folder only lists its dictionaries; it activates none of them.
    EXPECT_EQ(austrian->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dialog.MainDictionaries->topLevelItem(3)->checkState(0), Qt::Unchecked);
}

TEST_F(ConfigDialogTest, TheComboChoosesWhereNewWordsGo)
{
    s.spell.createCustomDictionary("Tarvo");
    s.spell.createCustomDictionary("Kunden");
    open();
    ASSERT_EQ(dialog.CustomCombo->count(), 2);
    // Of the two, "Tarvo.adu", which was created first, is the current choice.
    EXPECT_EQ(dialog.CustomCombo->currentText(), QStringLiteral("Tarvo.adu"));
    const int kunden = dialog.CustomCombo->findText(QStringLiteral("Kunden.adu"));
    dialog.CustomCombo->setCurrentIndex(kunden);
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test sends it itself.
    emit dialog.CustomCombo->activated(kunden);
    EXPECT_EQ(s.spell.config().activeCustomDictionary, s.dic() + "Kunden.adu");
    EXPECT_EQ(storedConfig(s).activeCustomDictionary, s.dic() + "Kunden.adu");
    // Adds through the checker without naming a dictionary, so the word shows where the combo's
    // choice leads.
    ASSERT_TRUE(s.spell.addWord("Tarvokunde"));
    EXPECT_TRUE(s.spell.openCustomDictionary(s.dic() + "Kunden.adu")->isAccepted("Tarvokunde"));
}

TEST_F(ConfigDialogTest, EscClosesLikeSchliessen)
{
    open();
    dialog.MainDictionaries->setFocus();
    testsupport::keyClick(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // Esc counts as OK here, unlike in the editor of a custom dictionary, where it gives mrCancel.
    EXPECT_EQ(dialog.result(), mrOk);
}
