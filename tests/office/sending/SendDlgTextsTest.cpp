// The send dialog's body and subject texts on the real dialog.
#include "SendDlgFixture.h"
#include "sending/SendDlg.h"

#include "controls/popups/MessageWindow.h"
#include "core/FileLinksCommands.h"
#include "core/PermissionList.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "editor/documents/FullMemoForm.h"
#include "platform/ClassRegistry.h"
#include "platform/files/Stream.h"
#include "platform/paint/CanvasColors.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExtraSetup.h"
#include "sending/ManySalutations.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/RichEditWithLinks.h"
#include "ui/ToolkitUiServices.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/MenuRouting.h"
#include "ui/menus/OxMenus.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/MessageRecorder.h"
#include "support/RecordingPdfProtection.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include "core/ChannelClasses.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace textstest {

// Stands in for a module's large editing window.
class TTextsMemoForm final : public core::TFTarvoChannel
{
    Q_OBJECT
public:
    // Q_INVOKABLE exposes the constructor to Qt's meta-object system, so the form can be created
    // from its class alone, without code that names the type in a new expression.
    Q_INVOKABLE TTextsMemoForm() = default;
};

} // namespace textstest

using office::TSendDlg;
using platform::Cp1252;
using widgets::TMenuItem;

namespace {

using testsupport::MessageRecorder;
using testsupport::waitFor;

// The literal is split after \xFC because a hex escape takes in every hex digit that follows.
// Unsplit, the "be" of the next word would be read as part of the character code. The other
// captions need no split, as r and n are not hex digits.
const std::string kPdfMenu = "Aktuellen Text als Standard f\xFCr PDF \xFC"
                             "bernehmen";
const std::string kSubjectMenu = "Standard-Betreffzeile \xE4ndern..";
const std::string kProtectionMenu = "PDF Schutz \xE4ndern";

// Gives each test a folder of its own, registered UI services and a prepared user. The dialogs are
// locals of the test bodies, so they are gone before TearDown withdraws the services.
class SendDlgTextsTest : public ::testing::Test
{
protected:
    // The services are registered before the user is prepared and before a test makes its dialog.
    // TearDown sets the registration back to null, because it points at a member that dies with
    // the fixture.
    void SetUp() override
    {
        core::registerUiServices(&services);
        sendtest::prepareSendUser();
    }
    void TearDown() override { core::registerUiServices(nullptr); }

    // The dialog comes back unshown, so a test can still set the salutation, body or job first.
    // Its folder is the temporary one, where writeTexts puts files and exists looks for them.
    std::unique_ptr<TSendDlg> make()
    {
        auto dlg = std::make_unique<TSendDlg>();
        dlg->DatabaseFolder = dir.path();
        return dlg;
    }
    static void show(TSendDlg &dlg) { sendtest::showDialog(dlg, true); }
    // Opens the text menu as the user does and closes it again; the items it built.
    static std::vector<TMenuItem *> openTextMenu(TSendDlg &dlg)
    {
        // Both waits matter: the first lets the popup really appear, the second makes sure it is
        // gone. Otherwise a second opening could mistake the old popup for its own.
        dlg.ShowTextMenu();
        widgets::TMenuWindow *window = dlg.PopupMenu_sendbodyHis->Window();
        EXPECT_TRUE(waitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
        window->close();
        EXPECT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        std::vector<TMenuItem *> built;
        TMenuItem *items = dlg.PopupMenu_sendbodyHis->Items();
        // Entries 0 to 6 are the fixed part of the menu and are left out. With ten entries in all,
        // the result holds indexes 7, 8 and 9, as in the case "no texts html".
        for (int i = 7; i < items->Count(); ++i)
            built.push_back(items->Items(i));
        // The pointers belong to the menu, which builds these items anew on each opening. Fetch
        // the vector again after every opening instead of keeping an older one.
        return built;
    }
    static std::vector<std::string> captions(const std::vector<TMenuItem *> &items)
    {
        std::vector<std::string> result;
        result.reserve(items.size());
        for (const TMenuItem *item : items)
            result.push_back(item->Caption());
        return result;
    }
    // Opens the menu afresh on each call, so the item matches the dialog's present state. The
    // caption must match byte for byte, umlauts in their one-byte form included. A miss records a
    // non-fatal failure and gives nullptr.
    static TMenuItem *itemNamed(TSendDlg &dlg, const std::string &caption)
    {
        for (TMenuItem *item : openTextMenu(dlg))
            if (item->Caption() == caption)
                return item;
        ADD_FAILURE() << "no item " << caption;
        return nullptr;
    }
    // Writes the bytes unchanged, so the caller supplies the line ends and the code page. Tests
    // that need a file call this before they make the dialog.
    void writeTexts(const std::string &name, const std::string &bytes)
    {
        testsupport::writeFileBytes(dir.file(name), bytes);
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(dir.file(name)); }

    // The order of these members counts: program is initialised from dir.path(), so dir must be
    // declared first. Destruction runs backwards, which keeps the folder alive until the program
    // scope has ended.
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    widgets::ToolkitUiServices services;
};

// ---- the body edit -------------------------------------------------------------------------

TEST_F(SendDlgTextsTest, EnteringTheBodyWhitensItAndSelectsAnUnchangedText)
{
    auto dlg = make();
    // Set before the dialog is shown, this text becomes the initial body. Entering the field
    // selects everything only while the body still equals it.
    dlg->SetBodyText("Anbei die Unterlagen");
    show(*dlg);
    // The colour of the mail type panel is read from the live palette, not fixed here, and serves
    // as the expected background of the body without focus.
    const QColor panel = dlg->Pmailtype->palette().color(QPalette::Window);

    dlg->subbody->setFocus();
    ASSERT_TRUE(waitFor([&] { return dlg->subbody->hasFocus(); }));
    EXPECT_EQ(dlg->subbody->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(dlg->subbody->textCursor().selectedText(), QStringLiteral("Anbei die Unterlagen"));

    dlg->edsubject->setFocus();
    ASSERT_TRUE(waitFor([&] { return dlg->edsubject->hasFocus(); }));
    EXPECT_EQ(dlg->subbody->palette().color(QPalette::Base), panel);

    // A text the user changed keeps the caret where it was.
    dlg->subbody->setFocus();
    ASSERT_TRUE(waitFor([&] { return dlg->subbody->hasFocus(); }));
    // Coming back selected the unchanged text again. The End key drops that selection, so the
    // exclamation mark is appended; typed over a selection it would replace the whole text.
    testsupport::keyClick(Qt::Key_End);
    testsupport::keyClick(Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
    EXPECT_TRUE(dlg->BodyChanged);
    dlg->edsubject->setFocus();
    ASSERT_TRUE(waitFor([&] { return dlg->edsubject->hasFocus(); }));
    dlg->subbody->setFocus();
    ASSERT_TRUE(waitFor([&] { return dlg->subbody->hasFocus(); }));
    EXPECT_FALSE(dlg->subbody->textCursor().hasSelection());
}

TEST_F(SendDlgTextsTest, AClickedLinkInTheBodyIsOpened)
{
    std::vector<std::string> opened;
    // The replacement opener records verb and target instead of starting a browser. It holds a
    // reference to the local vector, so it has to be taken out again before the test ends.
    core::setDocumentOpenerForTests([&](const std::string &verb, const std::string &target, bool) {
        opened.push_back(verb + " " + target);
    });
    auto dlg = make();
    dlg->SetBodyText("Siehe http://example.de bitte");
    show(*dlg);
    dlg->subbody->setFocus();
    QTextCursor c(dlg->subbody->document());
    // "Siehe " takes six characters, so the link starts at position 6 and position 10 lies just
    // behind "http". The extra pixel to the right moves the click off the border between two
    // characters and onto the colon.
    c.setPosition(10);
    const QPoint at = dlg->subbody->cursorRect(c).center() + QPoint(1, 0);
    testsupport::mouseClick(dlg->subbody->viewport(), at);
    core::setDocumentOpenerForTests({});
    EXPECT_EQ(opened, std::vector<std::string>{"open http://example.de"});
}

// ---- the text menu -------------------------------------------------------------------------

struct MenuCase
{
    const char *name;
    // Writes a SMALLBODY.TXT with one text before the dialog is made.
    bool history;
    bool pdf;
    // Goes to MailTexts->Number. A number other than 0 brings the item for the subject line, with
    // or without PDF mail; the subject template test below relies on it in a mail not switched to
    // PDF.
    int number;
    // Creates the spell checker instance before the dialog; the menu then ends with a separator
    // and "Rechtschreibung".
    bool spell;
    bool upper;
    bool lower;
    // 0 means no job. The items for the upper and lower text stay hidden then, even if the dialog
    // has such texts.
    int jobId;
    // Expected captions from index 7 on, separators included as "-".
    std::vector<std::string> built;
};

// Joins the fixture with the case table, so every MenuCase runs with its own folder, services and
// dialog.
class SendDlgTextMenu : public SendDlgTextsTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(SendDlgTextMenu, ItemsFollowTheState)
{
    const MenuCase &c = GetParam();
    if (c.history)
        writeTexts("SMALLBODY.TXT", "Hallo[ENTER]anbei\r\n");
    // Calling instance() is enough to bring the checker into being; the result is not needed. It
    // must exist before the menu is opened.
    if (c.spell)
        platform::spell::SpellChecker::instance();
    auto dlg = make();
    dlg->JobId = c.jobId;
    dlg->HasUpperText = c.upper;
    dlg->HasLowerText = c.lower;
    show(*dlg);
    dlg->MailTexts->Number = c.number;
    // Switches the dialog to PDF mail, on which the items for the PDF default text and the PDF
    // protection depend.
    if (c.pdf)
        dlg->sctxtClick(dlg->scpdf);

    const std::vector<TMenuItem *> built = openTextMenu(*dlg);
    EXPECT_EQ(captions(built), c.built);
    // The job and the text are both needed. With job 5 and only an upper text, the first item
    // shows and the second does not; with job 0 and both texts, neither shows.
    EXPECT_EQ(dlg->UpperTextItem->Visible(), c.jobId != 0 && c.upper);
    EXPECT_EQ(dlg->UpperLowerTextItem->Visible(), c.jobId != 0 && c.lower);
    // With texts, "Texte manuell bearbeiten.." holds one sub-item per text.
    for (TMenuItem *item : built) {
        if (item->Caption() == "Texte manuell bearbeiten..") {
            EXPECT_EQ(item->Count(), c.history ? 1 : 0);
        }
    }
    // Opened again, the menu is built anew rather than growing.
    EXPECT_EQ(captions(openTextMenu(*dlg)), c.built);

    // The dialog is destroyed before the spell checker is released, so no live dialog is left
    // without the checker it was built with.
    dlg.reset();
    if (c.spell)
        platform::spell::SpellChecker::release();
}

// The cases on upper and lower texts expect the same built captions as the plain one. Those two
// items do not appear after index 6, so only the visibility checks tell these cases apart.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgTextMenu,
    ::testing::Values(
        MenuCase{"no texts html",
                 false,
                 false,
                 0,
                 false,
                 false,
                 false,
                 0,
                 {"-", "Text merken", "Texte manuell bearbeiten.."}},
        MenuCase{"texts pdf and number",
                 true,
                 true,
                 283712,
                 false,
                 false,
                 false,
                 0,
                 {"-",
                  "Hallo anbei",
                  "-",
                  kPdfMenu,
                  "Text merken",
                  "Texte manuell bearbeiten..",
                  kSubjectMenu,
                  "-",
                  kProtectionMenu}},
        MenuCase{"live spelling",
                 false,
                 false,
                 0,
                 true,
                 false,
                 false,
                 0,
                 {"-", "Text merken", "Texte manuell bearbeiten..", "-", "Rechtschreibung"}},
        MenuCase{"job with upper text",
                 false,
                 false,
                 0,
                 false,
                 true,
                 false,
                 5,
                 {"-", "Text merken", "Texte manuell bearbeiten.."}},
        MenuCase{"job with both texts",
                 false,
                 false,
                 0,
                 false,
                 true,
                 true,
                 5,
                 {"-", "Text merken", "Texte manuell bearbeiten.."}},
        MenuCase{"texts without a job",
                 false,
                 false,
                 0,
                 false,
                 true,
                 true,
                 0,
                 {"-", "Text merken", "Texte manuell bearbeiten.."}}),
    testsupport::namedBy(&MenuCase::name));

TEST_F(SendDlgTextsTest, CutAndCopyNeedASelection)
{
    auto dlg = make();
    dlg->SetBodyText("Hallo");
    show(*dlg);
    openTextMenu(*dlg);
    // This is the root of the menu and stays valid across openings, unlike the items from index 7
    // on. Indexes 0 and 1 are cut and copy; index 2 is enabled even without a selection.
    TMenuItem *items = dlg->PopupMenu_sendbodyHis->Items();
    EXPECT_FALSE(items->Items(0)->Enabled());
    EXPECT_FALSE(items->Items(1)->Enabled());
    EXPECT_TRUE(items->Items(2)->Enabled());
    dlg->subbody->selectAll();
    // The menu is opened again after selecting, because the enabled states are set for the
    // selection found at opening.
    openTextMenu(*dlg);
    EXPECT_TRUE(items->Items(0)->Enabled());
    EXPECT_TRUE(items->Items(1)->Enabled());
}

TEST_F(SendDlgTextsTest, RememberedTextsShowCutAndFillTheBody)
{
    // Sixty characters exceed what a caption shows: the item below has the first 50 followed by
    // three dots.
    const std::string sixty(60, 'x');
    // Each line of the file is one remembered text. A line break inside a text is written as
    // [ENTER], since a real one would start the next text.
    writeTexts("SMALLBODY.TXT",
               "Hallo[ENTER]anbei\r\n[briefanrede][ENTER]wie besprochen\r\n" + sixty + "\r\n");
    auto dlg = make();
    dlg->SetSalutation("Sehr geehrte Frau Roth,");
    dlg->SetBodyText("Hallo\r\nanbei");
    show(*dlg);
    ASSERT_EQ(dlg->InitialBody, "Hallo\r\nanbei");

    std::vector<TMenuItem *> built = openTextMenu(*dlg);
    // Index 0 is the separator, so the three texts sit at 1 to 3. The assertion guards the
    // indexing below.
    ASSERT_GE(built.size(), 4u);
    EXPECT_EQ(built[1]->Caption(), "Hallo anbei");
    EXPECT_EQ(built[2]->Caption(), "[briefanrede] wie besprochen")
        << "the placeholder stays in the caption";
    EXPECT_EQ(built[3]->Caption(), std::string(50, 'x') + "...");

    // The placeholder is in lower case in the file and is still replaced by the salutation.
    // [ENTER] turns into a real line break, while the caption showed a blank there.
    built[2]->Click();
    EXPECT_EQ(dlg->BodyText(), "Sehr geehrte Frau Roth,\r\nwie besprochen");
    EXPECT_TRUE(dlg->BodyChanged);

    // The earlier pointers are not used again, as the menu is rebuilt. Choosing a text replaces
    // the whole body instead of adding to it.
    built = openTextMenu(*dlg);
    built[1]->Click();
    // Two blocks show that the break made a real paragraph and not a soft line break inside a
    // single block.
    EXPECT_EQ(dlg->subbody->document()->blockCount(), 2);
    EXPECT_EQ(dlg->subbody->document()->firstBlock().text(), QStringLiteral("Hallo"));
    EXPECT_EQ(dlg->BodyText(), "Hallo\r\nanbei");
    EXPECT_FALSE(dlg->BodyChanged) << "back at the initial body";
}

TEST_F(SendDlgTextsTest, TextMerkenStoresOnlyAChangedBodyWithPlaceholders)
{
    writeTexts("SMALLBODY.TXT", "Alter Text\r\n");
    auto dlg = make();
    dlg->SetSalutation("  Sehr geehrter Herr Meier,  ");
    // Set before showing, so it counts as the initial body and the first click on "Text merken"
    // has nothing to store.
    dlg->SetBodyText("Anfangstext");
    show(*dlg);

    itemNamed(*dlg, "Text merken")->Click();
    EXPECT_EQ(testsupport::readFileBytes(dir.file("SMALLBODY.TXT")), "Alter Text\r\n")
        << "an unchanged body stores nothing";

    // The body differs from the salutation in case and in its outer blanks, and is still
    // recognised. Stored, it is trimmed, the salutation becomes [BRIEFANREDE] and the inner break
    // [ENTER]; the new text goes in front of the old one.
    dlg->SetBodyText("  sehr geehrter herr meier,\r\nanbei die Rechnung\r\n ");
    itemNamed(*dlg, "Text merken")->Click();
    EXPECT_EQ(testsupport::readFileBytes(dir.file("SMALLBODY.TXT")),
              "[BRIEFANREDE][ENTER]anbei die Rechnung\r\nAlter Text\r\n");
    EXPECT_EQ(dlg->BodyHistory.front(), "[BRIEFANREDE][ENTER]anbei die Rechnung");

    // The same text in another case is known already.
    dlg->SetBodyText("ALTER TEXT");
    itemNamed(*dlg, "Text merken")->Click();
    // Still two: "ALTER TEXT" equals the stored "Alter Text" when case is ignored, so nothing is
    // added.
    EXPECT_EQ(dlg->BodyHistory.size(), 2u);
}

TEST_F(SendDlgTextsTest, TheBodyBecomesThePdfDefaultWithThePlaceholder)
{
    auto dlg = make();
    dlg->SetSalutation("Sehr geehrte Frau Roth,");
    show(*dlg);
    // The item for the PDF default is offered only in a PDF mail, so the switch comes before the
    // menu.
    dlg->sctxtClick(dlg->scpdf);
    dlg->SetBodyText("Sehr geehrte Frau Roth,\r\nanbei Ihr PDF");
    itemNamed(*dlg, kPdfMenu)->Click();
    // Unlike SMALLBODY.TXT, this file holds a single text and keeps its real line breaks; only the
    // salutation is turned into a placeholder.
    EXPECT_EQ(testsupport::readFileBytes(dir.file("SMALLBODYPDFDEFAULT.TXT")),
              "[BRIEFANREDE]\r\nanbei Ihr PDF\r\n");
    // In memory the default has the salutation filled in again, and it ends with the line break
    // that the file's last line has.
    EXPECT_EQ(dlg->PdfBodyText, "Sehr geehrte Frau Roth,\r\nanbei Ihr PDF\r\n");

    // The next dialog starts its PDF mail with it, the salutation put in.
    auto next = make();
    next->SetSalutation("Hallo Eva,");
    show(*next);
    std::string body;
    next->GetBodyWithSalutation(body);
    // The placeholder takes the salutation of the new dialog, not the one it was saved with. A
    // blank follows the salutation, here right before the line break.
    EXPECT_EQ(body, "Hallo Eva, \r\nanbei Ihr PDF\r\n");
}

using MemoDriver = sendtest::MemoDriver<textstest::TTextsMemoForm>;

// Goes through the whole life of one remembered text: added, edited, emptied. Each driver lives in
// a block of its own, so its records cover just the clicks made there.
TEST_F(SendDlgTextsTest, TextsAreAddedEditedAndDeletedInTheLargeWindow)
{
    auto dlg = make();
    show(*dlg);
    {
        MemoDriver memo({"  Guten Tag,", "anbei  "});
        itemNamed(*dlg, "Texte manuell bearbeiten..")->Click();
        ASSERT_EQ(memo.shown.size(), 1u);
        EXPECT_EQ(memo.shown[0], std::vector<std::string>{"Geben Sie hier Ihren Text ein.."});
        EXPECT_EQ(memo.keys[0], "SendTargetChanger.SmallBody.Editor");
        EXPECT_EQ(memo.captions[0],
                  "Texte bearbeiten|Sie d\xFCrfen den Platzhalter <b><A href=\"[BRIEFANREDE]\">"
                  "[BRIEFANREDE]</A></b> verwenden.<br><br>");
    }
    // The two lines are joined by [ENTER] and blanks are trimmed from the outer ends of the text,
    // so "  Guten Tag," and "anbei  " lose theirs.
    EXPECT_EQ(testsupport::readFileBytes(dir.file("SMALLBODY.TXT")), "Guten Tag,[ENTER]anbei\r\n");

    {
        MemoDriver memo({"Zweiter"});
        itemNamed(*dlg, "Texte manuell bearbeiten..")->Click();
        EXPECT_TRUE(memo.shown.empty()) << "with texts the item only holds them";
    }
    // Each text is edited through its sub-item.
    {
        MemoDriver memo({"Guten Morgen"});
        TMenuItem *edit = itemNamed(*dlg, "Texte manuell bearbeiten..");
        // The single sub-item matches the one stored text. Its caption shows the break as a blank,
        // while the window gets the text back as two lines.
        ASSERT_EQ(edit->Count(), 1);
        EXPECT_EQ(edit->Items(0)->Caption(), "Guten Tag, anbei");
        edit->Items(0)->Click();
        ASSERT_EQ(memo.shown.size(), 1u);
        EXPECT_EQ(memo.shown[0], (std::vector<std::string>{"Guten Tag,", "anbei"}));
    }
    // Editing replaces the entry in place: the list still has one text, not the old and the new.
    EXPECT_EQ(dlg->BodyHistory, std::vector<std::string>{"Guten Morgen"});
    EXPECT_EQ(testsupport::readFileBytes(dir.file("SMALLBODY.TXT")), "Guten Morgen\r\n");

    // Emptied, the last text goes and the file with it.
    {
        // Blanks alone are trimmed to nothing and count as an empty text, which deletes the entry.
        MemoDriver memo({"  "});
        itemNamed(*dlg, "Texte manuell bearbeiten..")->Items(0)->Click();
    }
    EXPECT_TRUE(dlg->BodyHistory.empty());
    EXPECT_FALSE(exists("SMALLBODY.TXT"));
}

TEST_F(SendDlgTextsTest, TheSubjectTemplateIsEditedAndAnEmptyOneDeletesTheFile)
{
    writeTexts("SUBJECTUSERTEXT.TXT", "Ihre [TYP] Nr. [NUMMER]\r\n");
    auto dlg = make();
    show(*dlg);
    // A number other than 0 makes the menu offer the subject item. Number and document type are
    // also the values put in for [NUMMER] and [TYP].
    dlg->MailTexts->Number = 283712;
    dlg->MailTexts->DocType = "Rechnung";
    {
        MemoDriver memo({"Neu: [TYP] [NUMMER]"});
        itemNamed(*dlg, kSubjectMenu)->Click();
        ASSERT_EQ(memo.shown.size(), 1u);
        // The window shows the raw template with its placeholders, not the subject made from it.
        EXPECT_EQ(memo.shown[0], std::vector<std::string>{"Ihre [TYP] Nr. [NUMMER]"});
        EXPECT_EQ(memo.keys[0], "SendTargetChanger.Subject.Editor");
        // The first 24 characters are "Betreffzeile bearbeiten" with its 23 and the bar. After
        // that only the end of the placeholder list is checked, up to where the example begins.
        EXPECT_EQ(memo.captions[0].substr(0, 24), "Betreffzeile bearbeiten|");
        EXPECT_NE(memo.captions[0].find("<A href=\"[INFO10] \">[INFO10] </A></b><br>Beispiel:"),
                  std::string::npos);
    }
    // The new template takes effect at once: [TYP] gives "Rechnung" and [NUMMER] gives 283712, in
    // the edit field as well as in CurrentSubject().
    EXPECT_EQ(Cp1252::fromQString(dlg->edsubject->text()), "Neu: Rechnung 283712");
    EXPECT_EQ(office::CurrentSubject(), "Neu: Rechnung 283712");

    {
        // An empty template removes the file and clears the subject field, although number and
        // type are still set.
        MemoDriver memo({""});
        itemNamed(*dlg, kSubjectMenu)->Click();
    }
    EXPECT_FALSE(exists("SUBJECTUSERTEXT.TXT"));
    EXPECT_TRUE(dlg->edsubject->text().isEmpty());
}

TEST_F(SendDlgTextsTest, PdfProtectionIsAskedThroughTheRegisteredQuestion)
{
    testsupport::RecordingPdfProtection question;
    // Declared before the dialog, the question and its scope outlive it, so the registered
    // question is valid for as long as the dialog can ask.
    testsupport::PdfProtectionScope scope(&question);
    auto dlg = make();
    show(*dlg);
    dlg->sctxtClick(dlg->scpdf);
    dlg->SetSubject("Rechnung 12");
    itemNamed(*dlg, kProtectionMenu)->Click();
    ASSERT_EQ(question.calls.size(), 1u);
    // A click on the menu item asks with force set, and the caption names the mail by its current
    // subject.
    EXPECT_TRUE(question.calls[0].force);
    EXPECT_EQ(question.calls[0].caption, "<b>Schutz \xE4ndern f\xFCr PDF-eMail:</b> Rechnung 12");
}

// ---- salutations ---------------------------------------------------------------------------

TEST_F(SendDlgTextsTest, WithoutSalutationsTheButtonTellsAndLeavesTheBody)
{
    auto dlg = make();
    dlg->SetBodyText("Text");
    show(*dlg);
    // Neither a salutation nor a list of phrases was given, so the click has nothing to insert and
    // is answered with a message, which the recorder collects.
    MessageRecorder messages;
    testsupport::mouseClick(dlg->fsbrfan, QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return !messages.texts.empty(); }));
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"Bei der Adresse ist <b>nichts hinterlegt</b>."});
    EXPECT_EQ(dlg->BodyText(), "Text");
}

TEST_F(SendDlgTextsTest, TheSalutationGoesToTheCaretWithABlank)
{
    auto dlg = make();
    // The outer blanks are trimmed before inserting and one blank is added behind, so the text
    // joins "anbei" without a double or a missing space.
    dlg->SetSalutation("  Sehr geehrte Frau Roth,  ");
    show(*dlg);
    // A text the user wrote keeps its caret when the body takes the focus.
    dlg->SetBodyText("anbei");
    QTextCursor caret(dlg->subbody->document());
    caret.setPosition(0);
    dlg->subbody->setTextCursor(caret);
    testsupport::mouseClick(dlg->fsbrfan, QPoint(10, 10));
    EXPECT_EQ(dlg->BodyText(), "Sehr geehrte Frau Roth, anbei");
    EXPECT_TRUE(dlg->subbody->hasFocus());
}

TEST_F(SendDlgTextsTest, WithTheAddressGridTheNamesPopUpAndAChosenOneIsInserted)
{
    // The setup is loaded and the address grid started before the dialog exists. The end of the
    // test undoes this in reverse, after the dialog is gone.
    records::AdressExtraSetup().LoadFromSetup("", "");
    office::StartAddressGrid();
    // The dialog gets only a pointer to this vector, so the vector is declared first and outlives
    // the dialog.
    const std::vector<std::string> phrases{"Hallo,"};
    auto dlg = make();
    dlg->AddressExtraData = "Name01\r\nName02\r\n";
    dlg->Salutations = &phrases;
    dlg->SetSalutation("Sehr geehrte Damen und Herren,");
    show(*dlg);
    dlg->SetBodyText("Text");

    testsupport::mouseClick(dlg->fsbrfan, QPoint(10, 10));
    widgets::TMenuWindow *names = dlg->SalutationMenu->Window();
    EXPECT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == names; }));
    TMenuItem *items = dlg->SalutationMenu->Items();
    // One entry is the salutation itself, the others are each phrase with each name: 1 + 1 x 2 =
    // 3. The name goes in front of the phrase's comma, so "Hallo," and "Name02" give "Hallo
    // Name02,".
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Items(0)->Caption(), "Sehr geehrte Damen und Herren,");
    EXPECT_TRUE(items->Items(0)->Default());
    EXPECT_EQ(items->Items(2)->Caption(), "Hallo Name02,");
    names->close();
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    QTextCursor caret(dlg->subbody->document());
    // Position 4 is the end of "Text". The chosen salutation goes in exactly there, with a blank
    // behind it but none in front, hence "TextHallo Name02, ".
    caret.setPosition(4);
    dlg->subbody->setTextCursor(caret);
    items->Items(2)->Click();
    EXPECT_EQ(dlg->BodyText(), "TextHallo Name02, ");

    dlg.reset();
    office::StopAddressGrid();
    records::AdressExtraSetup().Clear();
}

// ---- the document's texts ------------------------------------------------------------------

const std::string kTwoPages = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0 Seite eins\\par\n"
                              "<-----NEUE SEITE-----\\'ac\\par\nSeite zwei\\par\n}";
// \'df is the RTF escape for the sharp s. The first blank after \f0 only ends the control word, so
// one leading and one trailing blank belong to the text, and both are trimmed when it is inserted.
const std::string kLower
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0  Mit Gru\\'df \\par\n}";

TEST_F(SendDlgTextsTest, TheUpperTextOfTwoPagesComesWithoutThePageMark)
{
    auto dlg = make();
    dlg->JobId = 7;
    dlg->HasUpperText = true;
    dlg->UpperTextRtf = kTwoPages;
    show(*dlg);
    dlg->sctxtClick(dlg->scpdf);
    // Makes sure the built-in PDF text is in the body, so that its replacement by the shortcut can
    // be seen.
    ASSERT_EQ(dlg->BodyText(), office::BuiltInPdfBodyText());

    // Ctrl+Alt+K works before the menu was ever opened; the default text goes first.
    dlg->subbody->setFocus();
    testsupport::keyClick(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    const std::string body = dlg->BodyText();
    EXPECT_EQ(body.find("NEUE SEITE"), std::string::npos);
    EXPECT_EQ(body.find("Sehr geehrte"), std::string::npos);
    // The line with the page mark is dropped as a whole and leaves an empty line between the two
    // pages.
    EXPECT_EQ(body, "Seite eins\r\n\r\nSeite zwei\r\n");
}

TEST_F(SendDlgTextsTest, UpperAndLowerTextsReplaceTheAttachmentNote)
{
    auto dlg = make();
    dlg->JobId = 7;
    dlg->HasUpperText = true;
    dlg->HasLowerText = true;
    dlg->UpperTextRtf = kTwoPages;
    dlg->LowerTextRtf = kLower;
    // The body consists of the attachment note alone, which the inserted texts replace instead of
    // following it.
    dlg->SetBodyText("Diese Email enth\xE4lt einen Anhang im PDF-Format.");
    show(*dlg);
    dlg->UpperLowerTextItem->Click();
    // The upper text already ends with a line break, so the lower text comes directly after it
    // without an empty line.
    EXPECT_EQ(dlg->BodyText(), "Seite eins\r\n\r\nSeite zwei\r\nMit Gru\xDF");

    // A text of the user's stays; the texts replace its selection only.
    dlg->SetBodyText("Mein Text: ");
    // At the end with nothing selected, the insertion can only add. With the upper text switched
    // off, just the lower one comes, on a new line.
    dlg->subbody->moveCursor(QTextCursor::End);
    dlg->HasUpperText = false;
    dlg->UpperLowerTextItem->Click();
    EXPECT_EQ(dlg->BodyText(), "Mein Text: \r\nMit Gru\xDF");
}

TEST_F(SendDlgTextsTest, RtfThatCannotBeReadGivesNoText)
{
    auto dlg = make();
    // The old content must not survive a failed conversion: the output is emptied even though
    // nothing could be read.
    std::string text = "alt";
    platform::MemoryStream notRtf(std::string("kein RTF"));
    dlg->ConvertRtfToPlain(notRtf, text);
    EXPECT_EQ(text, "");
    // The first 40 characters end right after the closing braces of the font table. The outermost
    // group stays open, and no page text is in the stream.
    platform::MemoryStream cut(kTwoPages.substr(0, 40));
    dlg->ConvertRtfToPlain(cut, text);
    EXPECT_EQ(text.find("NEUE"), std::string::npos);
}

// ---- the hint on "Weiter" ------------------------------------------------------------------

struct HintCase
{
    const char *name;
    // An address with an @ makes it a mail, a plain number a fax.
    const char *destination;
    bool pdfText;
    bool shown;
};

class SendDlgHint : public SendDlgTextsTest, public ::testing::WithParamInterface<HintCase>
{
};

TEST_P(SendDlgHint, ShowsOnHoverOnlyForAMailWithTheBuiltInPdfText)
{
    const HintCase &c = GetParam();
    auto dlg = make();
    show(*dlg);
    // Destination and body are set after showing but before the hover, as the hint depends on what
    // they hold when the mouse enters.
    dlg->FlatEdit_faxnumber_->setText(QString::fromLatin1(c.destination));
    dlg->SetBodyText(c.pdfText ? office::BuiltInPdfBodyText() : "Eigener Text");
    widgets::TFlatButton *weiter = dlg->FlatButton_change_faxnumber;
    const QPointF inside(5, 5);
    // The event takes the position relative to the button, to the window and to the screen.
    // sendEvent delivers it directly, so the result can be checked without waiting.
    QEnterEvent enter(inside, weiter->mapTo(dlg.get(), inside), weiter->mapToGlobal(inside));
    QApplication::sendEvent(weiter, &enter);

    widgets::TI_MessageWindow *hint = dlg->WeiterHint.data();
    // For a case that shows the hint, this also proves the pointer is not null, which the checks
    // below need. The hint may be missing or merely hidden in the other cases.
    ASSERT_EQ(hint != nullptr && hint->isVisible(), c.shown);
    if (!c.shown)
        return;
    EXPECT_EQ(hint->Shape(), 2);
    // The colour value has blue in its highest byte, so 0xFF0000 is pure blue and 0x800000 below
    // is navy.
    EXPECT_EQ(hint->Color(), 0xFF0000);
    // The designed navy text turns light on the blue, in its own hue, so it can be read.
    const QColor ink = platform::toQColor(hint->Font().Color());
    EXPECT_EQ(ink.hslHue(), platform::toQColor(0x800000).hslHue());
    // Lightness runs from 0 to 255; above 200 the text stands out from the blue background, while
    // the hue check keeps it from simply becoming white or grey.
    EXPECT_GT(ink.lightness(), 200);
    EXPECT_FALSE(hint->Glyph().isNull());
    EXPECT_NE(hint->Text().find("Hinweis"), std::string::npos);
    EXPECT_NE(hint->Text().find("\xC4ndern Sie Bitte den Text nach Ihren W\xFCnschen."),
              std::string::npos);
    EXPECT_EQ(hint->PopupControl(), weiter);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(weiter, &leave);
    EXPECT_FALSE(hint->isVisible());
    // Hovering again gives one hint, not a second one beside the first.
    QApplication::sendEvent(weiter, &enter);
    // The hint is a child of the button, so counting the button's children would reveal a second
    // one left over from the first hover.
    EXPECT_EQ(weiter->findChildren<widgets::TI_MessageWindow *>().size(), 1);
}

// The first case meets both conditions; each of the others breaks exactly one, the destination or
// the text, so neither condition suffices alone.
INSTANTIATE_TEST_SUITE_P(Cases,
                         SendDlgHint,
                         ::testing::Values(HintCase{"mail with pdf text", "a@b.de", true, true},
                                           HintCase{"fax with pdf text", "0421 1234", true, false},
                                           HintCase{"mail with own text", "a@b.de", false, false}),
                         testsupport::namedBy(&HintCase::name));

} // namespace

#include "SendDlgTextsTest.moc"
