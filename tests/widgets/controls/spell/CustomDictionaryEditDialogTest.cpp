// The editor of one custom dictionary: its lists follow the dictionary and its file.
#include "controls/spell/CustomDictionaryEditDialog.h"

#include "SpellDialogFixture.h"
#include "platform/spell/CustomDictionary.h"
#include "platform/text/Cp1252.h"
#include "support/CaseNames.h"
#include "support/MessageRecorder.h"
#include "support/OpenFaultScope.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"
#include "ui/MessageBox.h"
#include "ui/ModalResult.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>

using namespace widgets;
using namespace spelldialogtest;
using platform::Cp1252;
using platform::spell::CustomDictionary;

namespace {

// Keeps the order of the rows, so a comparison with a QStringList checks the sorting as well as
// the content.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Joins the two columns of a row, for example "Teh" and "The" to "Teh=The", so that one string
// list compares whole pairs in order.
QStringList pairTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    return texts;
}

// "Kunden.adu" accepting "Tarvo" and "Zebra", excluding "Hausn", correcting "Strase".
struct EditorTest : ::testing::Test
{
    // Members are initialised in the order of their declaration, and each of the first three needs
    // the one before: the suite creates the file, path names it and dict is opened from path. The
    // dialog comes last and is therefore destroyed first, while the suite and the dictionary it
    // shows still exist.
    SpellSuite s;
    std::string path = s.spell.createCustomDictionary("Kunden");
    CustomDictionary *dict = s.spell.openCustomDictionary(path);
    TFCustomDictionaryEditDialog dialog;

    EditorTest()
    {
        dict->addAccepted("Tarvo");
        dict->addAccepted("Zebra");
        dict->addExcluded("Hausn");
        // The replacement is split into two literals because "e" is a hexadecimal digit: written
        // in one piece, the escape would run on as \xDFe instead of ending after the byte for "ß".
        dict->addAutoCorrect("Strase",
                             "Stra\xDF"
                             "e");
    }
    // The checker is connected before the dictionary is handed over, and both happen before the
    // dialog is shown. The dictionary is a parameter so that a test can also open the internal
    // one.
    void open(CustomDictionary *d)
    {
        dialog.DialogControl.connect(s.spell);
        dialog.DialogControl.setCustomDictionary(d);
        ASSERT_TRUE(testsupport::showActive(&dialog));
        // Lets events posted while showing run, so that the focus and the lists have settled
        // before a test looks at them.
        QApplication::processEvents();
    }
    void showTab(QWidget *sheet)
    {
        dialog.PageControl->setCurrentWidget(sheet);
        QApplication::processEvents();
    }
    // The dictionary as its file holds it now.
    CustomDictionary stored() const
    {
        // A second object that loads from path, so what it reports comes from the file and not
        // from the memory of dict. A change that was never saved would show up as a difference.
        CustomDictionary d(path);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return one.
        EXPECT_TRUE(d.load());
        return d;
    }
};

struct RoleCase
{
    const char *name;
    int tab; // 0 accepted, 1 auto-correct, 2 excluded
    std::string word;
    // The expected state of the add button on the tab chosen by tab, after word has been typed
    // there.
    bool addEnabled;
};

struct RoleTest : EditorTest, ::testing::WithParamInterface<RoleCase>
{
};

} // namespace

TEST_P(RoleTest, AWordTakesNoRoleThatContradictsAnother)
{
    const RoleCase &c = GetParam();
    open(dict);
    // Set by every branch below, so the final check works on whichever button belongs to the tab.
    TFlatButton *add = nullptr;
    switch (c.tab) {
    case 0:
        showTab(dialog.AddedWordsSheet);
        dialog.IgnoreEdit->setText(Cp1252::toQString(c.word));
        add = dialog.AddIgnoreButton;
        break;
    case 1:
        showTab(dialog.AutoCorrectWordsSheet);
        // The replacement is filled in first, so an empty one cannot be what keeps the button
        // disabled; only the source word decides.
        dialog.WithEdit->setText(QStringLiteral("Ersatz"));
        dialog.ReplaceEdit->setText(Cp1252::toQString(c.word));
        add = dialog.AddAutoCorrectButton;
        break;
    default:
        showTab(dialog.ExcludedWordsSheet);
        dialog.ExcludeEdit->setText(Cp1252::toQString(c.word));
        add = dialog.AddExcludeButton;
        break;
    }
    EXPECT_EQ(add->isEnabled(), c.addEnabled);
}

// The fixture's words are tried in roles they may not take: "Strase", already a source, is refused
// on all three tabs, while "Hausn", already excluded, is refused on the accepted and auto-correct
// tabs. One new word per tab expects an enabled button, so a button that is simply always off
// would fail.
INSTANTIATE_TEST_SUITE_P(
    Roles,
    RoleTest,
    ::testing::Values(RoleCase{"auto-correct source not accepted", 0, "Strase", false},
                      RoleCase{"excluded word not accepted", 0, "Hausn", false},
                      RoleCase{"accepted word not again", 0, "Tarvo", false},
                      RoleCase{"new word accepted", 0, "Neuwort", true},
                      RoleCase{"empty word not accepted", 0, "", false},
                      RoleCase{"accepted word no source", 1, "Tarvo", false},
                      RoleCase{"excluded word no source", 1, "Hausn", false},
                      RoleCase{"source not twice", 1, "Strase", false},
                      RoleCase{"new source", 1, "Teh", true},
                      RoleCase{"accepted word not excluded", 2, "Zebra", false},
                      RoleCase{"source not excluded", 2, "Strase", false},
                      RoleCase{"new word excluded", 2, "Wortt", true}),
    testsupport::namedBy(&RoleCase::name));

TEST_F(EditorTest, AddingAndDeletingAcceptedWordsKeepListAndFileInStep)
{
    open(dict);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kunden.adu"));
    EXPECT_EQ(listTexts(dialog.IgnoreList), (QStringList{"Tarvo", "Zebra"}));
    // The Return key below goes to the focused widget, so the word is only added if the edit has
    // the focus.
    EXPECT_EQ(QApplication::focusWidget(), dialog.IgnoreEdit);
    dialog.IgnoreEdit->setText(QStringLiteral("M\u00FChle"));
    testsupport::keyClick(Qt::Key_Return);
    // The new word goes to its sorted place in front of "Tarvo", not to the end.
    EXPECT_EQ(listTexts(dialog.IgnoreList), (QStringList{"M\u00FChle", "Tarvo", "Zebra"}));
    EXPECT_TRUE(stored().isAccepted("M\xFChle"));
    // Now that it is there it is selected and can go again.
    EXPECT_FALSE(dialog.AddIgnoreButton->isEnabled());
    EXPECT_TRUE(dialog.DeleteIgnoreButton->isEnabled());
    EXPECT_EQ(dialog.IgnoreList->currentItem()->text(), QStringLiteral("M\u00FChle"));

    // Deleting selects the next line and copies it into the edit.
    dialog.DeleteIgnoreButton->Click();
    // "Mühle" was the first of three lines, so the next one, "Tarvo", moves up and becomes
    // current.
    EXPECT_EQ(listTexts(dialog.IgnoreList), (QStringList{"Tarvo", "Zebra"}));
    EXPECT_FALSE(stored().isAccepted("M\xFChle"));
    EXPECT_EQ(dialog.IgnoreEdit->text(), QStringLiteral("Tarvo"));
    EXPECT_EQ(dialog.IgnoreList->currentItem()->text(), QStringLiteral("Tarvo"));

    // The last line deleted: the new last one follows.
    dialog.IgnoreEdit->setText(QStringLiteral("Zebra"));
    // Typing the word is enough to choose what is deleted; no line has been clicked.
    dialog.DeleteIgnoreButton->Click();
    EXPECT_EQ(dialog.IgnoreEdit->text(), QStringLiteral("Tarvo"));
    // Two words came from the fixture, "Mühle" was added and removed, and "Zebra" is gone too,
    // which leaves "Tarvo".
    EXPECT_EQ(stored().acceptedCount(), 1);

    // A click on a line copies it into the edit.
    QListWidgetItem *line = dialog.IgnoreList->item(0);
    // Cleared so that the text found afterwards can only come from the click.
    dialog.IgnoreEdit->clear();
    // Item views take mouse events on their viewport, and visualItemRect() gives its rectangle in
    // the viewport's coordinates.
    testsupport::mouseClick(dialog.IgnoreList->viewport(),
                            dialog.IgnoreList->visualItemRect(line).center());
    EXPECT_EQ(dialog.IgnoreEdit->text(), QStringLiteral("Tarvo"));
}

// A dictionary that cannot be written: the suite's error message names the file and the
// reason, and neither the list nor the file take the word.
TEST_F(EditorTest, AWordThatCannotBeSavedIsReportedAndNotListed)
{
    open(dict);
    // Taken before the attempt, so the comparison at the end would notice a file that was
    // truncated or only partly written.
    const std::string before = testsupport::readFileBytes(path);
    dialog.IgnoreEdit->setText(QStringLiteral("M\u00FChle"));
    {
        // While this scope lives, saving to "Kunden.adu" fails with EACCES, which the message
        // words as "Zugriff verweigert". The block ends it before the file is compared.
        testsupport::OpenFaultScope readOnly("Kunden.adu", EACCES, true);
        testsupport::MessageRecorder messages;
        dialog.AddIgnoreButton->Click();
        // Comparing the whole vector also demands that exactly one message was shown.
        EXPECT_EQ(messages.texts,
                  std::vector<std::string>{
                      MessageToHtml(ErrorMessagePrefix() + "Datei " + path
                                    + " kann nicht gespeichert werden: Zugriff verweigert")});
    }
    EXPECT_EQ(listTexts(dialog.IgnoreList), (QStringList{"Tarvo", "Zebra"}));
    // The button is still enabled because the word did not stay behind as accepted in the
    // dictionary after the failed save.
    EXPECT_TRUE(dialog.AddIgnoreButton->isEnabled());
    EXPECT_EQ(testsupport::readFileBytes(path), before);
}

TEST_F(EditorTest, AutoCorrectPairsAreAddedChangedAndDeleted)
{
    open(dict);
    showTab(dialog.AutoCorrectWordsSheet);
    EXPECT_EQ(pairTexts(dialog.AutoCorrectList), (QStringList{"Strase=Stra\u00DFe"}));

    // Enter in the source moves on; Enter in the replacement adds.
    dialog.ReplaceEdit->setFocus();
    // The focus was set explicitly, as Return acts on the focused edit and does something
    // different in each of the two.
    dialog.ReplaceEdit->setText(QStringLiteral("Teh"));
    testsupport::keyClick(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog.WithEdit);
    dialog.WithEdit->setText(QStringLiteral("The"));
    testsupport::keyClick(Qt::Key_Return);
    EXPECT_EQ(pairTexts(dialog.AutoCorrectList), (QStringList{"Strase=Stra\u00DFe", "Teh=The"}));
    EXPECT_EQ(stored().autoCorrectFor("Teh"), "The");
    // The added row has to be the current one, because the next step changes the pair just by
    // typing into WithEdit.
    ASSERT_TRUE(dialog.AutoCorrectList->currentItem());
    EXPECT_EQ(dialog.AutoCorrectList->currentItem()->text(0), QStringLiteral("Teh"));

    // Typing a new replacement while the row is selected replaces the pair.
    dialog.WithEdit->setText(QStringLiteral("Tee"));
    // Neither Enter nor a button was used: the change of text alone already reached the file.
    EXPECT_EQ(stored().autoCorrectFor("Teh"), "Tee");
    EXPECT_EQ(dialog.AutoCorrectList->currentItem()->text(1), QStringLiteral("Tee"));
    // A replacement equal to its source is left alone.
    dialog.WithEdit->setText(QStringLiteral("Teh"));
    // "Teh" for "Teh" would correct nothing, so the pair keeps "Tee" although the edit now shows
    // something else.
    EXPECT_EQ(stored().autoCorrectFor("Teh"), "Tee");

    // Selecting a row copies it into the edits.
    dialog.AutoCorrectList->setCurrentItem(dialog.AutoCorrectList->topLevelItem(0));
    EXPECT_EQ(dialog.ReplaceEdit->text(), QStringLiteral("Strase"));
    EXPECT_EQ(dialog.WithEdit->text(), QString::fromUtf8("Stra\u00DFe"));
    EXPECT_TRUE(dialog.DeleteAutoCorrectButton->isEnabled());

    dialog.DeleteAutoCorrectButton->Click();
    // Row 0 is gone and the remaining pair moves up; it becomes current, so a further deletion
    // would have a row to act on.
    EXPECT_EQ(pairTexts(dialog.AutoCorrectList), (QStringList{"Teh=Tee"}));
    EXPECT_FALSE(stored().isAutoCorrectSource("Strase"));
    ASSERT_TRUE(dialog.AutoCorrectList->currentItem());
    EXPECT_EQ(dialog.AutoCorrectList->currentItem()->text(0), QStringLiteral("Teh"));
}

TEST_F(EditorTest, TheInternalDictionaryHasNoExcludedTab)
{
    // Gives the list a known entry; the dictionary set up by the fixture plays no part in this
    // test.
    s.spell.internalDictionary().addAccepted("Tarvo");
    open(&s.spell.internalDictionary());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Internes W\u00F6rterbuch bearbeiten"));
    QTabWidget *tabs = dialog.PageControl;
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(dialog.ExcludedWordsSheet)));
    EXPECT_EQ(tabs->tabText(tabs->indexOf(dialog.AddedWordsSheet)),
              QString::fromUtf8("Ignorierte W\u00F6rter"));
    EXPECT_EQ(listTexts(dialog.IgnoreList), QStringList{"Tarvo"});
}

TEST_F(EditorTest, WithoutADictionaryTheDialogClosesWithCancel)
{
    dialog.DialogControl.connect(s.spell);
    // setCustomDictionary() is not called here, and exec() is used because the dialog has to end
    // its own modal loop.
    const int result = [&] {
        // Ends a dialog that stays open after five seconds with 99, so the comparison fails
        // instead of the test hanging.
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(99); });
        return dialog.exec();
    }();
    EXPECT_EQ(result, mrCancel);
}

TEST_F(EditorTest, EscClosesWithCancel)
{
    open(dict);
    testsupport::keyClick(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // The dialog is only hidden, not destroyed, so its result can still be read.
    EXPECT_EQ(dialog.result(), mrCancel);
}
