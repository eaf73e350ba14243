// Live spelling and the spelling check of the send dialog's body, with fixture dictionaries.
#include "SendDlgFixture.h"
#include "sending/SendDlg.h"

#include "controls/spell/SpellSetup.h"
#include "controls/spell/SpellingForm.h"
#include "core/PermissionList.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/RichEditWithLinks.h"
#include "ui/ToolkitUiServices.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/MenuRouting.h"
#include "ui/menus/OxMenus.h"

#include "support/EnvScope.h"
#include "support/SpellDictionary.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using office::TSendDlg;
using platform::Cp1252;
using platform::spell::SpellChecker;
using testsupport::waitFor;

namespace {

// The spell marks in a document as (position, length).
std::vector<std::pair<int, int>> marks(const QTextDocument &document)
{
    std::vector<std::pair<int, int>> found;
    // Spell marks are read from the extra formats in each block's layout, not from the text's own
    // character formats. A range's start counts from its block, so the block's position is added
    // to make it a position in the whole document.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                found.emplace_back(b.position() + r.start, r.length);
    return found;
}

// The program's spell component set up as the suite does it, over a fixture dictionary in the
// program folder; freed at the end as the program's end frees it.
class SendDlgSpellingTest : public ::testing::Test
{
protected:
    // The order matters: the dictionary must lie in DIC before reloadDictionaries() looks for it,
    // and the folder and the active dictionary must be set by then too. SetupSpellChecker() runs
    // first, so the two settings after it have the last word.
    void SetUp() override
    {
        core::registerUiServices(&services);
        sendtest::prepareSendUser();
        const std::string dic = dir.file("DIC/");
        std::filesystem::create_directories(dic);
        testsupport::writeSpellDictionary(dic, "de_DE", false);
        SpellChecker &spell = SpellChecker::instance();
        widgets::SetupSpellChecker(spell);
        spell.config().folders = {dic};
        spell.config().activeMainDictionaries = {"de_DE.dic"};
        spell.reloadDictionaries();
    }
    // The component is a process-wide singleton, so it is released after each test; otherwise the
    // next one would start with this test's temporary folder in its settings.
    void TearDown() override
    {
        SpellChecker::release();
        core::registerUiServices(nullptr);
    }

    std::unique_ptr<TSendDlg> make()
    {
        auto dlg = std::make_unique<TSendDlg>();
        dlg->DatabaseFolder = dir.path();
        return dlg;
    }
    static void show(TSendDlg &dlg) { sendtest::showDialog(dlg, true); }

    // Members are built in this order and destroyed in reverse: program takes its path from dir,
    // so dir must stand before it.
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    widgets::ToolkitUiServices services;
};

TEST_F(SendDlgSpellingTest, ATypedMisspeltWordIsMarkedAndTheBodyIsForgottenWithTheDialog)
{
    auto dlg = make();
    SpellChecker &spell = SpellChecker::instance();
    // The dialog picks the component up by itself while it is built, which is why SetUp has to
    // create it before make().
    ASSERT_EQ(dlg->LiveSpell, &spell);
    QTextEdit *body = dlg->subbody;
    EXPECT_TRUE(spell.live().isRegistered(body));
    show(*dlg);

    body->setFocus();
    ASSERT_TRUE(waitFor([&] { return body->hasFocus(); }));
    // Each letter goes in as a key press of its own, because live spelling is to react to typing;
    // the text argument carries the character, the key code only tells the space apart.
    for (const QChar c : QStringLiteral("Haus Hausn gehen"))
        testsupport::keyClick(
            c == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
    ASSERT_TRUE(waitFor([&] { return !marks(*body->document()).empty(); }));
    // "Haus " fills positions 0 to 4, so "Hausn" starts at 5 and is 5 long; the correct words on
    // both sides stay unmarked.
    EXPECT_EQ(marks(*body->document()), (std::vector<std::pair<int, int>>{{5, 5}}));
    // The subject is no rich edit of the component.
    EXPECT_FALSE(spell.live().isRegistered(nullptr));

    // From here on body is only an address to look up, since the edit has gone with its dialog.
    dlg.reset();
    EXPECT_FALSE(spell.live().isRegistered(body));
    // A new word for every registered edit reaches none of the dialog's.
    spell.live().revalidate("Hausn");
}

TEST_F(SendDlgSpellingTest, RechtschreibungChecksTheBodyAloneAndChangesTheWordThere)
{
    auto dlg = make();
    show(*dlg);
    // The subject holds an unknown word as well, so a check that strayed beyond the body would ask
    // about it and show up in the list of questions.
    dlg->SetSubject("Qxqxq Betreff");
    dlg->SetBodyText("Hausn gehen");

    widgets::TMenuItem *spelling = nullptr;
    dlg->ShowTextMenu();
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    // Only the popup window is closed; the items stay and can still be searched and clicked.
    dlg->PopupMenu_sendbodyHis->Window()->close();
    widgets::TMenuItem *items = dlg->PopupMenu_sendbodyHis->Items();
    for (int i = 7; i < items->Count(); ++i)
        if (items->Items(i)->Caption() == "Rechtschreibung")
            spelling = items->Items(i);
    ASSERT_NE(spelling, nullptr);

    // The check asks its questions while Click() is still running, so the answers must come from a
    // timer that was started before it.
    std::vector<std::string> asked;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<widgets::TSpellingForm *>(w);
            // Ticks that find the form not waiting for an answer are passed over, so a question is
            // neither recorded nor answered too early.
            if (!form || !form->Prompting())
                continue;
            asked.push_back(Cp1252::fromQString(form->NotFoundEdit->text()));
            // A second question is cancelled instead of answered, so that Click() returns and the
            // comparison fails with both words rather than the test hanging.
            if (asked.size() > 1) {
                form->CancelButton_->Click();
                return;
            }
            form->ReplaceWithEdit->setText(QStringLiteral("Haus"));
            form->ChangeButton->Click();
        }
    });
    answer.start();
    spelling->Click();
    answer.stop();

    EXPECT_EQ(asked, std::vector<std::string>{"Hausn"});
    EXPECT_EQ(dlg->BodyText(), "Haus gehen");
    EXPECT_EQ(dlg->edsubject->text(), QStringLiteral("Qxqxq Betreff"));
}

TEST(SendDlgSpellingComponent, WithoutTheProgramsComponentNoneIsMadeAndNothingOffered)
{
    // This test does without the fixture, whose SetUp would create the component; one left by
    // earlier code is released first.
    SpellChecker::release();
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    auto dlg = std::make_unique<TSendDlg>();
    EXPECT_EQ(dlg->LiveSpell, nullptr);
    EXPECT_EQ(TSendDlg::FindLiveSpell(), nullptr);
    // Looking for the component must not create it, as a call of instance() would.
    EXPECT_FALSE(SpellChecker::exists());
    dlg->BuildTextMenu();
    widgets::TMenuItem *items = dlg->PopupMenu_sendbodyHis->Items();
    for (int i = 7; i < items->Count(); ++i)
        EXPECT_NE(items->Items(i)->Caption(), "Rechtschreibung");

    // A component made later is found by the next dialog, and one freed before the dialog
    // leaves it nothing to remove.
    SpellChecker &spell = SpellChecker::instance();
    auto next = std::make_unique<TSendDlg>();
    EXPECT_EQ(next->LiveSpell, &spell);
    // The component goes while next still holds its pointer in LiveSpell, so the destructor of
    // next has to cope with that and must not bring a new one to life.
    SpellChecker::release();
    dlg->BuildTextMenu();
    next.reset();
    EXPECT_FALSE(SpellChecker::exists());
}

} // namespace
