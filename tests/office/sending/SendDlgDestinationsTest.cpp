/*
 * Exercises how TSendDlg turns a destination entry into its address fields, account, texts and
 * attachments, and how its look switches between mail, fax and send provider. Tests build a dialog
 * with make(), show it so that focus and fields settle, then choose a list row or change a field
 * and read the widgets. Address suggestions, drops, foreign characters and the large editing
 * window follow. Account objects live in the fixture and are pointed to by the dialog, while the
 * provider list is global and cleared after each test.
 */
#include "sending/SendDlg.h"

#include "SendDlgFixture.h"
#include "core/ChannelClasses.h"
#include "core/PermissionList.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "editor/documents/FullMemoForm.h"
#include "platform/ClassRegistry.h"
#include "platform/text/Cp1252.h"
#include "sending/SendPopupMenu.h"
#include "sending/SendProviders.h"
#include "sending/SuggestListBoxEx.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/MessageBoxForm.h"
#include "ui/ModalResult.h"
#include "ui/RichEditWithLinks.h"
#include "ui/ToolkitUiServices.h"
#include "ui/menus/MenuItems.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/MessageRecorder.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace desttest {

// Stands in for a module's large editing window.
class TAddressMemoForm final : public core::TFTarvoChannel
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor reachable through Qt's meta-object, so the class can be
    // created without a direct call to it.
    Q_INVOKABLE TAddressMemoForm() = default;
};

} // namespace desttest

using office::TSendDlg;
using platform::Cp1252;

namespace {

using testsupport::MessageRecorder;
using testsupport::waitFor;

// Returns Windows-1252 bytes so that the result compares with literals such as "B\xFCro". Tests on
// characters outside that set compare the QString itself, because this conversion would lose them.
std::string text(const QLineEdit *edit)
{
    return Cp1252::fromQString(edit->text());
}

// A dialog with the accounts "Info" and "Büro" and the given destination entries.
class SendDlgDestinationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Services first, then the user: both must be set up before a test constructs its dialog.
        core::registerUiServices(&services);
        sendtest::prepareSendUser();
        info.Name = "info";
        info.Caption = "Info";
        office_.Name = "buero";
        office_.Caption = "B\xFCro";
    }
    void TearDown() override
    {
        // The provider list is global. Clearing it here also works after a failed assertion, so a
        // provider cannot turn a later test's address fields read-only.
        office::SendPluginExChange().Providers.Clear();
        core::registerUiServices(nullptr);
    }

    // Builds the dialog without showing it, so a test can still add attachment items or set
    // DefinitionCount. The entries have to be there before show(), which already applies the first
    // one.
    std::unique_ptr<TSendDlg> make(const std::vector<std::string> &entries, bool mapi = false)
    {
        auto dlg = std::make_unique<TSendDlg>();
        dlg->DatabaseFolder = dir.path();
        dlg->MapiMode = mapi;
        for (const std::string &entry : entries)
            dlg->FlatListBox_FaxNedit->addItem(Cp1252::toQString(entry));
        return dlg;
    }
    void show(TSendDlg &dlg)
    {
        ASSERT_TRUE(testsupport::showActive(&dlg));
        // Focus arrives asynchronously. Tests that send keys to the focused widget depend on the
        // destination field having it.
        ASSERT_TRUE(waitFor([&] { return dlg.FlatEdit_faxnumber_->hasFocus(); }));
        // The accounts of the test, as the account store would offer them.
        dlg.AccountItems = {{info.Caption, &info}, {office_.Caption, &office_}};
        dlg.DCAC->clear();
        for (const office::TAccountEntry &entry : dlg.AccountItems)
            dlg.DCAC->addItem(Cp1252::toQString(entry.Text));
    }
    static void choose(TSendDlg &dlg, int row)
    {
        // ApplyEntry takes no argument and works on the current row, so the row has to be set
        // first.
        dlg.FlatListBox_FaxNedit->setCurrentRow(row);
        dlg.ApplyEntry();
    }
    static void addItem(TSendDlg &dlg,
                        const std::string &subject,
                        const std::string &body,
                        std::vector<std::string> files = {})
    {
        // The dialog takes ownership of the item. Items are matched to destination entries by
        // position, so the order of these calls decides which entry gets which texts and files.
        auto item = std::make_unique<office::TAttachment>();
        item->Subject = subject;
        item->Text = body;
        item->Files = std::move(files);
        dlg.Attachments.Add(std::move(item));
    }

    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    widgets::ToolkitUiServices services;
    // The dialog holds plain pointers to these accounts; they stay valid because each dialog is
    // local to a test body and goes before the fixture.
    office::TACC info;
    office::TACC office_;
};

// ---- applying an entry ----------------------------------------------------------------

struct EntryCase
{
    const char *name;
    const char *entry;
    bool mapi;
    const char *destination;
    const char *cc;  // after the entry; under MAPI the Cc typed before stays
    const char *bcc; // likewise
    bool bccShown;
    // Row in the account combo: 0 is "Info", 1 is "B\xFCro".
    int account;
};

class SendDlgApplyEntry : public SendDlgDestinationsTest,
                          public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(SendDlgApplyEntry, FillsTheEditsAndTheAccount)
{
    const EntryCase &c = GetParam();
    // The entry under test sits in row 1, behind a fax number, so that choosing it is a real
    // change from the one applied on showing.
    auto dlg = make({"0221 4711", c.entry}, c.mapi);
    show(*dlg);
    // The fields start with other values so that an entry without cc or bcc is seen to clear them,
    // and under MAPI is seen to leave them.
    dlg->DCCC->setText(QStringLiteral("vorher@x"));
    dlg->DCBCC->setText(QStringLiteral("alt@x"));
    // Starting on account 1 shows that an entry without a known account goes back to 0 and does
    // not merely keep the current one.
    dlg->DCAC->setCurrentIndex(1);
    choose(*dlg, 1);
    EXPECT_EQ(text(dlg->FlatEdit_faxnumber_), c.destination);
    EXPECT_EQ(text(dlg->DCCC), c.cc);
    EXPECT_EQ(text(dlg->DCBCC), c.bcc);
    // The flag and the real visibility are both checked, since they could drift apart.
    EXPECT_EQ(dlg->BccVisible, c.bccShown);
    EXPECT_EQ(dlg->DCBCC->isVisible(), c.bccShown);
    EXPECT_EQ(dlg->DCAC->currentIndex(), c.account);
}

// In the first case the text before "cc:" becomes the destination, a@b goes to Cc, the old Bcc is
// cleared and "ac:" picks row 1. A "to:" address is joined to the destination with a space, as in
// "max@x b@c". \x80 is the euro sign in Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgApplyEntry,
    ::testing::Values(
        EntryCase{"cc and account",
                  "Max Muster max@x cc: a@b ac: B\xFCro",
                  false,
                  "Max Muster max@x",
                  "a@b",
                  "",
                  false,
                  1},
        EntryCase{"to appended", "max@x to: b@c", false, "max@x b@c", "", "", false, 0},
        EntryCase{"euro and umlauts kept",
                  "J\xFCrgen \x80-Konto j@x to: b@c cc: m\xFC@x",
                  false,
                  "J\xFCrgen \x80-Konto j@x b@c",
                  "m\xFC@x",
                  "",
                  false,
                  0},
        EntryCase{"bcc shows its row", "max@x bcc: c@d", false, "max@x", "", "c@d", true, 0},
        EntryCase{
            "unknown account takes the first", "max@x ac: Lager", false, "max@x", "", "", false, 0},
        EntryCase{"mapi leaves the copies",
                  "max@x cc: a@b bcc: c@d",
                  true,
                  "max@x",
                  "vorher@x",
                  "alt@x",
                  false,
                  0}),
    testsupport::namedBy(&EntryCase::name));

TEST_F(SendDlgDestinationsTest, EntriesBeyondTheAttachmentItemsGetNoOtherEntrysTexts)
{
    auto dlg = make({"a@x", "b@x", "c@x"});
    // One item stands against three entries, so rows 1 and 2 lie beyond the item list.
    dlg->DefinitionCount = 1;
    addItem(*dlg, "Angebot 12", "Text eins");
    show(*dlg);
    dlg->sctxtClick(dlg->sctxt);
    // Texts typed by the user: they must survive choosing an entry without an item and give way to
    // the item's own texts when row 0 is chosen.
    dlg->SetSubject("Allgemein");
    dlg->SetBodyText("Eigener Text");

    // Entry 2 has no item: neither item 0's subject nor its text.
    choose(*dlg, 2);
    EXPECT_EQ(text(dlg->edsubject), "Allgemein");
    EXPECT_EQ(dlg->BodyText(), "Eigener Text");
    choose(*dlg, 0);
    EXPECT_EQ(text(dlg->edsubject), "Angebot 12");
    EXPECT_EQ(dlg->BodyText(), "Text eins");

    // Without any items at all the entry is applied all the same.
    auto empty = make({"a@x", "b@x"});
    show(*empty);
    choose(*empty, 1);
    EXPECT_EQ(text(empty->FlatEdit_faxnumber_), "b@x");
}

TEST_F(SendDlgDestinationsTest, DeletedAttachmentsLeaveTheListAndAreNamed)
{
    const std::string kept = dir.file("Rechnung 1.pdf");
    const std::string gone1 = dir.file("Lieferschein 1.pdf");
    const std::string gone2 = dir.file("Anlage.pdf");
    for (const std::string &file : {kept, gone1, gone2})
        testsupport::writeFileBytes(file, "%PDF-1.4");
    auto dlg = make({"a@x", "b@x"});
    dlg->DefinitionCount = 2;
    addItem(*dlg, "", "", {kept});
    // The surviving file stands between the two deleted ones, so removing the first must neither
    // skip nor take its neighbour.
    addItem(*dlg, "", "", {gone1, kept, gone2});
    show(*dlg);
    // The files vanish only after the dialog is up, so it is the choosing of the entry that has to
    // notice.
    std::filesystem::remove(gone1);
    std::filesystem::remove(gone2);

    // The recorder must be in place before the entry is chosen, because that is when the message
    // comes.
    MessageRecorder messages;
    choose(*dlg, 1);
    // Both missing files are named in a single message, not one message each.
    ASSERT_EQ(messages.texts.size(), 1u);
    for (const char *name : {"Lieferschein 1.pdf", "Anlage.pdf"})
        EXPECT_NE(messages.texts[0].find(name), std::string::npos) << messages.texts[0];
    ASSERT_EQ(dlg->LBAttach0091->count(), 1);
    EXPECT_EQ(Cp1252::fromQString(dlg->LBAttach0091->item(0)->text()), kept);
    EXPECT_EQ(dlg->FlatButtonAttach->ColorBorder(), QColor(Qt::red));
}

TEST_F(SendDlgDestinationsTest, PreparedSendsAreNumberedWithTheirCaption)
{
    auto dlg = make({"a@x", "b@x", "c@x"});
    // Two prepared sends but just one item: the second entry has a number and no caption to show.
    dlg->DefinitionCount = 2;
    addItem(*dlg, "", "");
    dlg->Attachments.Item(0)->Caption = "Rechnung";
    std::vector<std::string> texts{"a@x", "b@x", "c@x"};
    for (int i = 0; i < 3; ++i)
        dlg->DecorateEntry(i, texts[static_cast<std::size_t>(i)]);
    // Entry 0 gets its number and the item's caption, entry 1 the number alone, and entry 2 lies
    // beyond DefinitionCount and stays as it was.
    EXPECT_EQ(texts, (std::vector<std::string>{"[1] a@x [Rechnung]", "[2] b@x", "c@x"}));
}

// ---- mail and fax look ----------------------------------------------------------------

TEST_F(SendDlgDestinationsTest, UnderADarkPaletteTheFieldsTextsTurnLightAndThePanelsStay)
{
    // The application palette is global. The dialog lives in the inner block, so it is gone before
    // the old palette is put back.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    QApplication::setPalette(dark);
    {
        auto dlg = make({});
        show(*dlg);
        for (const char *destination : {"max@x", "0221 4711"}) {
            dlg->FlatEdit_faxnumber_->setText(QString::fromLatin1(destination));
            QApplication::processEvents();
            SCOPED_TRACE(destination);
            // The subject on its dark field: the mail look's black would vanish, the fax look's
            // grey stays.
            EXPECT_GE(dlg->edsubject->palette().color(QPalette::Text).lightness(), 128);
            // Lightness runs from 0 to 255, so 128 marks the lighter half. The placeholder has a
            // palette role of its own and could stay dark while the text turns light.
            EXPECT_GE(dlg->edsubject->palette().color(QPalette::PlaceholderText).lightness(), 128);
        }
        // The labels stand on the look's own light panel and keep the designed blue.
        dlg->FlatEdit_faxnumber_->setText(QStringLiteral("max@x"));
        QApplication::processEvents();
        EXPECT_EQ(dlg->Label4->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }
    QApplication::setPalette(before);
}

TEST_F(SendDlgDestinationsTest, TheLookFollowsTheDestination)
{
    auto dlg = make({});
    show(*dlg);
    // The Bcc row is opened first so that its field takes part in the comparison.
    dlg->ShowBcc();
    struct Step
    {
        const char *destination;
        bool mail;
    };
    // Fax, mail, then fax again: the last step shows that the mail look is fully taken back and
    // not just switched on.
    for (const Step step : {Step{"0221 4711", false}, Step{"max@x", true}, Step{"0221", false}}) {
        dlg->FlatEdit_faxnumber_->setText(QString::fromLatin1(step.destination));
        QApplication::processEvents();
        SCOPED_TRACE(step.destination);
        for (QWidget *w : {static_cast<QWidget *>(dlg->Pmailtype),
                           static_cast<QWidget *>(dlg->SC_ReadReceiptTo),
                           static_cast<QWidget *>(dlg->FPRIO),
                           static_cast<QWidget *>(dlg->DCCC),
                           static_cast<QWidget *>(dlg->DCBCC),
                           static_cast<QWidget *>(dlg->DCAC),
                           static_cast<QWidget *>(dlg->FBCCHIDESHOW)})
            EXPECT_EQ(w->isEnabled(), step.mail) << w->objectName().toStdString();
        // The panel's colour as it is painted, sampled in a free corner.
        const QImage panel = dlg->Pmailtype->grab().toImage();
        // Three pixels in from the right and bottom edges, away from the frame line and the
        // controls.
        const QColor sampled = panel.pixelColor(panel.width() - 3, panel.height() - 3);
        EXPECT_EQ(sampled, step.mail ? QColor(0xEF, 0xE9, 0xE0) : QColor(0xD3, 0xD3, 0xD3));
        EXPECT_EQ(dlg->Label4->palette().color(QPalette::WindowText),
                  step.mail ? QColor(Qt::blue) : QColor(0x80, 0x80, 0x80));
    }
}

TEST_F(SendDlgDestinationsTest, ASendProviderMakesTheAddressFieldsReadOnly)
{
    office::SendPluginExChange().Providers.Add("Portal@Versand",
                                               std::make_unique<office::TProviderData>());
    // Index 0 is the provider just added, because the list is emptied after every test. The name
    // contains an "@", so without the provider it would pass for a mail address.
    office::SendPluginExChange().Providers.Items(0).Caption = "Portal@Versand";
    auto dlg = make({});
    show(*dlg);
    dlg->FlatEdit_faxnumber_->setText(QStringLiteral("Portal@Versand"));
    EXPECT_TRUE(dlg->FlatEdit_faxnumber_->isReadOnly());
    EXPECT_TRUE(dlg->FlatEdit_faxnumber_->font().bold());
    EXPECT_TRUE(dlg->DCCC->isReadOnly());
    EXPECT_TRUE(dlg->DCBCC->isReadOnly());
    // QComboBox has no read-only state of its own, so a dynamic property carries it. When unset,
    // property() gives an invalid value, which toBool() turns into false.
    EXPECT_TRUE(dlg->DCAC->property("readOnly").toBool());

    // Leaving the provider must give back editing and the normal font without reopening the
    // dialog.
    dlg->FlatEdit_faxnumber_->setText(QStringLiteral("max@x"));
    EXPECT_FALSE(dlg->FlatEdit_faxnumber_->isReadOnly());
    EXPECT_FALSE(dlg->FlatEdit_faxnumber_->font().bold());
    EXPECT_FALSE(dlg->DCCC->isReadOnly());
    EXPECT_FALSE(dlg->DCAC->property("readOnly").toBool());
}

// ---- moving through the list ----------------------------------------------------------

TEST_F(SendDlgDestinationsTest, UpAndDownInTheDestinationApplyTheNeighbours)
{
    auto dlg = make({"a@x cc: c1@x", "b@x cc: c2@x", "0221 4711"});
    show(*dlg);
    // Showing the dialog has already applied row 0, so the first Down leads to row 1.
    ASSERT_EQ(text(dlg->FlatEdit_faxnumber_), "a@x");
    testsupport::keyClick(Qt::Key_Down);
    EXPECT_EQ(text(dlg->FlatEdit_faxnumber_), "b@x");
    EXPECT_EQ(text(dlg->DCCC), "c2@x");
    testsupport::keyClick(Qt::Key_Down);
    EXPECT_EQ(text(dlg->FlatEdit_faxnumber_), "0221 4711");
    // Applying the fax number also changes the look, so moving by key goes the same way as
    // choosing a row.
    EXPECT_FALSE(dlg->Pmailtype->isEnabled());
    // At the end of the list the key changes nothing.
    testsupport::keyClick(Qt::Key_Down);
    EXPECT_EQ(dlg->FlatListBox_FaxNedit->currentRow(), 2);
    testsupport::keyClick(Qt::Key_Up);
    EXPECT_EQ(text(dlg->FlatEdit_faxnumber_), "b@x");
    EXPECT_TRUE(dlg->Pmailtype->isEnabled());
}

// ---- address popup and drops ---------------------------------------------------------

struct PopupCase
{
    const char *name;
    int entries; // "n0@x" ... in the destination list
    const char *destination;
    const char *cc;
    // Number of insert items expected, without the standard items before them and the two closing
    // items after them.
    int offered;
};

class SendDlgAddressPopup : public SendDlgDestinationsTest,
                            public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(SendDlgAddressPopup, OffersTheListsAddressesTheEditLacks)
{
    const PopupCase &c = GetParam();
    std::vector<std::string> entries;
    // Gives entries such as "Kunde 0 n0@x cc: k@x", in which a name and a copy address surround
    // the address to be offered.
    for (int i = 0; i < c.entries; ++i)
        entries.push_back("Kunde " + std::to_string(i) + " n" + std::to_string(i) + "@x cc: k@x");
    auto dlg = make(entries);
    show(*dlg);
    dlg->FlatEdit_faxnumber_->setText(QString::fromLatin1(c.destination));
    dlg->DCCC->setText(QString::fromLatin1(c.cc));
    office::TSendPopupMenu &menu = *dlg->AddressPopupMenu;
    // The menu serves several edits. The target must be set before UpdateItems, which leaves out
    // addresses that this edit already holds.
    menu.PopupComponent = dlg->DCCC;
    menu.UpdateItems();
    menu.UpdateItems(); // a second popup rebuilds, it does not add
    std::vector<widgets::TMenuItem *> offered;
    for (int i = menu.StandardItemCount(); i < menu.Items()->Count(); ++i)
        if (menu.Items()->Items(i)->Caption().rfind("Einf\xFCgen: ", 0) == 0)
            offered.push_back(menu.Items()->Items(i));
    EXPECT_EQ(static_cast<int>(offered.size()), c.offered);
    // Counting the whole menu catches leftovers from the first UpdateItems. The 2 covers the
    // closing items, the last of which is "Grosses Fenster".
    EXPECT_EQ(menu.Items()->Count(), menu.StandardItemCount() + c.offered + 2);
    EXPECT_EQ(menu.Items()->Items(menu.Items()->Count() - 1)->Caption(), "Grosses Fenster");
    EXPECT_FALSE(menu.SymbolItem()->Visible());
    if (!offered.empty()) {
        const std::string before = text(dlg->DCCC);
        // The prefix "Einf\xFCgen: " is 10 bytes long because the umlaut is a single byte in
        // Windows-1252; the rest is the address.
        const std::string address = offered[0]->Caption().substr(10);
        offered[0]->OnClick(offered[0]);
        EXPECT_EQ(text(dlg->DCCC), before.empty() ? address : before + " " + address);
    }
}

// Twelve addresses are cut to eleven. "N1@X" matches n1@x regardless of case, so of three just
// n0@x and n2@x remain.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgAddressPopup,
    ::testing::Values(PopupCase{"twelve addresses give eleven", 12, "max@x", "", 11},
                      PopupCase{"addresses the edit holds are left out", 3, "max@x", "N1@X", 2},
                      PopupCase{"a fax destination offers none", 3, "0221 4711", "", 0},
                      PopupCase{"an empty list offers none", 0, "max@x", "", 0}),
    testsupport::namedBy(&PopupCase::name));

TEST_F(SendDlgDestinationsTest, ASendProviderDisablesTheLargeWindowItem)
{
    office::SendPluginExChange().Providers.Add("Portal@Versand",
                                               std::make_unique<office::TProviderData>());
    office::SendPluginExChange().Providers.Items(0).Caption = "Portal@Versand";
    auto dlg = make({});
    show(*dlg);
    office::TSendPopupMenu &menu = *dlg->AddressPopupMenu;
    menu.PopupComponent = dlg->FlatEdit_faxnumber_;
    // The same menu is updated twice, so the item must be enabled again and not remain in the
    // provider's state.
    for (const bool provider : {true, false}) {
        dlg->FlatEdit_faxnumber_->setText(provider ? QStringLiteral("Portal@Versand")
                                                   : QStringLiteral("max@x"));
        menu.UpdateItems();
        EXPECT_EQ(menu.Items()->Items(menu.Items()->Count() - 1)->Enabled(), !provider);
    }
}

void dropText(QWidget *target, const QString &text)
{
    // Only plain text is offered, with no URLs, which sets these drops apart from file drops.
    QMimeData data;
    data.setText(text);
    // As the window system delivers a drop: enter, move, then the drop itself.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST_F(SendDlgDestinationsTest, DroppedTextAddsItsAddressOnceAndReplacesTheSubjectSelection)
{
    auto dlg = make({});
    show(*dlg);
    // Fields of the fax look take no drops.
    dlg->FlatEdit_faxnumber_->setText(QStringLiteral("a@b"));
    // The bare address is taken out of "Max <max@x>". Dropping the same text again finds it
    // present and adds nothing.
    dropText(dlg->DCCC, QStringLiteral("Max <max@x>"));
    EXPECT_EQ(text(dlg->DCCC), "max@x");
    dropText(dlg->DCCC, QStringLiteral("Max <max@x>"));
    EXPECT_EQ(text(dlg->DCCC), "max@x");
    dropText(dlg->FlatEdit_faxnumber_, QStringLiteral("Eva e@f"));
    EXPECT_EQ(text(dlg->FlatEdit_faxnumber_), "a@b e@f");

    dlg->edsubject->setText(QStringLiteral("Rechnung 12 vom Mai"));
    // "Rechnung " has 9 characters, so this selects "12". The drop replaces the selection,
    // whatever position the event carries.
    dlg->edsubject->setSelection(9, 2);
    dropText(dlg->edsubject, QStringLiteral("345"));
    EXPECT_EQ(text(dlg->edsubject), "Rechnung 345 vom Mai");
}

// ---- text the job cannot carry, whichever way it came in --------------------------------

using MemoDriver = sendtest::MemoDriver<desttest::TAddressMemoForm>;

// The ways text can enter a field. LargeWindow types the text first and then sends it through the
// editing window.
enum class Road { Typed, Pasted, Dropped, LargeWindow };

struct ForeignCase
{
    const char *name;
    bool subject; // else the Cc field
    Road road;
};

class SendDlgForeignText : public SendDlgDestinationsTest,
                           public ::testing::WithParamInterface<ForeignCase>
{
};

TEST_P(SendDlgForeignText, ReachesTheCheckUnconverted)
{
    const ForeignCase &c = GetParam();
    const QString polish = QStringLiteral("Rechnung \u0141\u00f3d\u017a");
    const QString cyrillic
        = QStringLiteral("\u0438\u0432\u0430\u043d@\u043f\u0440\u0438\u043c\u0435\u0440."
                         "\u0440\u0444");
    const QString given = c.subject ? polish : cyrillic;
    auto dlg = make({});
    show(*dlg);
    // A valid mail address enables the fields and leaves the tested one as the sole reason for the
    // check to object.
    dlg->FlatEdit_faxnumber_->setText(QStringLiteral("a@b.de"));
    QLineEdit *edit = c.subject ? static_cast<QLineEdit *>(dlg->edsubject)
                                : static_cast<QLineEdit *>(dlg->DCCC);
    edit->clear();
    edit->setFocus();
    switch (c.road) {
    case Road::Typed:
    case Road::LargeWindow:
        for (const QChar ch : given) {
            // The line edit inserts the event's text, so the key code does not matter. One QChar
            // per event is enough because these characters need no surrogate pairs.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        break;
    case Road::Pasted:
        QApplication::clipboard()->setText(given);
        edit->paste();
        break;
    case Road::Dropped:
        dropText(edit, given);
        break;
    }
    if (c.road == Road::LargeWindow) {
        // A window that knows only the converted lines and confirms them unchanged.
        MemoDriver memo({Cp1252::fromQString(given)});
        // The driver above has to exist before this call, because it supplies the window and
        // answers it.
        dlg->EditAddressesInWindow(edit);
        ASSERT_EQ(memo.shownText.size(), 1u);
        // The window is offered the original characters too, although this one answers with the
        // converted lines alone.
        EXPECT_EQ(memo.shownText[0], QStringList{given});
    }
    // For the large window this means that lines confirmed unchanged bring back the original text,
    // not its converted form.
    EXPECT_EQ(edit->text(), given);

    MessageRecorder messages(widgets::mrCancel);
    // The recorder answers the message with cancel, and mrNone says that the dialog may not go on
    // to send.
    EXPECT_EQ(dlg->CheckDestination(), widgets::mrNone);
    ASSERT_EQ(messages.texts.size(), 1u);
    if (c.subject) {
        EXPECT_EQ(messages.texts[0].rfind("Der Betreff enth\xE4lt Zeichen, die nicht gesendet", 0),
                  0u)
            << messages.texts[0];
        EXPECT_NE(messages.texts[0].find("(U+0141), <b>&#378;</b> (U+017A)"), std::string::npos)
            << messages.texts[0];
    } else {
        EXPECT_EQ(messages.texts[0],
                  "Mindestent ein Feld enth\xE4lt <b>keine g\xFCltige</b> Emailadresse.");
    }
    EXPECT_EQ(edit->text(), given) << "the check leaves the text as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Roads,
    SendDlgForeignText,
    ::testing::Values(ForeignCase{"typed subject", true, Road::Typed},
                      ForeignCase{"pasted subject", true, Road::Pasted},
                      ForeignCase{"dropped subject", true, Road::Dropped},
                      ForeignCase{"typed address", false, Road::Typed},
                      ForeignCase{"pasted address", false, Road::Pasted},
                      ForeignCase{"dropped address", false, Road::Dropped},
                      ForeignCase{"address through the large window", false, Road::LargeWindow}),
    testsupport::namedBy(&ForeignCase::name));

TEST_F(SendDlgDestinationsTest, TheLargeWindowHandsBackUnconvertedLines)
{
    auto dlg = make({});
    show(*dlg);
    // The comma parts two recipients, and the no-break space inside the second one must not end up
    // in its line.
    dlg->DCCC->setText(QStringLiteral("\u0418\u0432\u0430\u043d i@x.ru, Eva\u00a0e@f"));
    {
        // The first list is the converted text, the second the Unicode lines. When a window
        // delivers both, the Unicode lines win, so "unused" must not appear in the field.
        MemoDriver memo({"unused"}, QStringList{QStringLiteral("\u041f\u0451\u0442\u0440 p@x.ru")});
        dlg->EditAddressesInWindow(dlg->DCCC);
        ASSERT_EQ(memo.shownText.size(), 1u);
        EXPECT_EQ(memo.shownText[0],
                  (QStringList{QStringLiteral("\u0418\u0432\u0430\u043d i@x.ru"),
                               QStringLiteral("Eva e@f")}));
    }
    EXPECT_EQ(dlg->DCCC->text(), QStringLiteral("\u041f\u0451\u0442\u0440 p@x.ru"));
}

TEST_F(SendDlgDestinationsTest, SuggestionsComeFromTheDestinationListAfterOneLetter)
{
    // The first and third entries are equal once "cc:" is cut off, and the second is a number, so
    // two suggestions remain.
    auto dlg = make({"Max max@x cc: k@x", "0221 4711", "Max max@x", "eva@y ac: Info"});
    show(*dlg);
    auto *suggest = dynamic_cast<office::TSuggestListBoxEx *>(dlg->CcSuggest);
    ASSERT_NE(suggest, nullptr);
    ASSERT_EQ(text(dlg->FlatEdit_faxnumber_), "Max max@x");
    dlg->DCCC->clear();
    dlg->DCCC->setFocus();
    ASSERT_TRUE(waitFor([&] { return dlg->DCCC->hasFocus(); }));
    testsupport::keyClick(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    // The suggestion popup opens with a delay, so the test waits for it before reading what is
    // shown.
    ASSERT_TRUE(waitFor([&] { return suggest->IsPopupActive(); }));
    ASSERT_EQ(suggest->Shown().size(), 1u);
    // The suggestion holds the address without the entry's "ac:" part.
    EXPECT_EQ(suggest->Shown()[0].Text, "eva@y");
    // Numbers and repeated entries are not offered.
    EXPECT_EQ(suggest->Store.Count(), 2);
    EXPECT_GE(suggest->Store.IndexOf("Max max@x"), 0);
    // Closed by hand so that the popup is gone before the dialog is destroyed.
    suggest->ClosePopup();
}

TEST_F(SendDlgDestinationsTest, TheFirstAccountHasItsOwnGlyph)
{
    auto dlg = make({});
    show(*dlg);
    // A third account is needed to show that the later entries share one glyph; with two, just the
    // difference could be checked.
    dlg->DCAC->addItem(QStringLiteral("Lager"));
    ASSERT_EQ(dlg->DCAC->count(), 3);
    // Each entry drawn as the open list draws it, unselected.
    std::vector<QImage> rows;
    for (int row = 0; row < 3; ++row) {
        QImage image(120, 20, QImage::Format_ARGB32);
        // Magenta does not occur in the drawing, so the white pixel near the right edge proves
        // that the delegate paints the background itself.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(dlg->DCAC->view());
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        dlg->DCAC->itemDelegate()->paint(&painter, option, dlg->DCAC->model()->index(row, 0));
        painter.end();
        EXPECT_EQ(image.pixelColor(118, 1), QColor(Qt::white)) << row;
        // Only the left 20 pixels are compared. They hold the glyph and end before the names,
        // which differ from row to row.
        rows.push_back(image.copy(0, 0, 20, 20));
    }
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_EQ(rows[1], rows[2]);
    // The closed combo shows the chosen entry's glyph.
    const auto glyph = [&](int i) { return dlg->DCAC->itemIcon(i).pixmap(16).toImage(); };
    EXPECT_NE(glyph(0), glyph(1));
    EXPECT_EQ(glyph(1), glyph(2));
}

// ---- the large editing window ---------------------------------------------------------

std::string fileText(const std::string &path)
{
    // Opened in binary so that line ends come back exactly as stored; the caller compares "\r\n".
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(SendDlgDestinationsTest, TheLargeWindowEditsTheAddressesOnePerLine)
{
    auto dlg = make({});
    show(*dlg);
    dlg->DCCC->setText(QStringLiteral("Hans h@f, Eva e@f"));
    {
        // The driver supplies the window for as long as it lives. The block ends its life, which
        // the second call below makes use of.
        MemoDriver memo({"a@b", "<c@d>", " Otto o@p"});
        dlg->EditAddressesInWindow(dlg->DCCC);
        ASSERT_EQ(memo.shown.size(), 1u);
        // The field is split at the comma, one recipient per line and without the space that
        // followed it.
        EXPECT_EQ(memo.shown[0], (std::vector<std::string>{"Hans h@f", "Eva e@f"}));
        EXPECT_EQ(memo.keys[0], "TSendTargetChanger.Send.Editor.Adress");
    }
    // Lines are joined with one space and angle brackets are dropped. The third line keeps its own
    // leading space, hence the two spaces before "Otto".
    EXPECT_EQ(text(dlg->DCCC), "a@b c@d  Otto o@p");

    // Without the window nothing opens and the text stays.
    dlg->EditAddressesInWindow(dlg->DCCC);
    EXPECT_EQ(text(dlg->DCCC), "a@b c@d  Otto o@p");
}

TEST_F(SendDlgDestinationsTest, FurtherRecipientsAreChosenAndEditedInTheStoredList)
{
    const std::string file = dir.file("ADDMAILADRESSES.TXT");
    // Written before the dialog is made, so that the stored addresses are there when it fills its
    // list.
    testsupport::writeFileBytes(file, "x@y\r\nz@w\r\n");
    auto dlg = make({});
    show(*dlg);
    QComboBox *list = dlg->secondsenderlst;
    // Two stored addresses plus the entry "Bearbeiten..", which is always expected last and opens
    // the editor instead of being a recipient.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("Bearbeiten.."));
    dlg->FurtherRecipientChosen(1);
    EXPECT_EQ(text(dlg->FlatEdit_faxnumber_), "z@w");

    // Without the window the list and the file stay as they are.
    dlg->FurtherRecipientChosen(2);
    // Choosing the edit entry without a window must not be taken for an emptied list, or the
    // stored addresses would be lost.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("Bearbeiten.."));
    EXPECT_EQ(fileText(file), "x@y\r\nz@w\r\n");

    {
        MemoDriver memo({"neu@x"});
        dlg->FurtherRecipientChosen(2);
        ASSERT_EQ(memo.shown.size(), 1u);
        // The editor gets the addresses alone, without the "Bearbeiten.." entry.
        EXPECT_EQ(memo.shown[0], (std::vector<std::string>{"x@y", "z@w"}));
        EXPECT_EQ(memo.keys[0], "TSendTargetChanger.SecondSenderList.Editor");
    }
    // The edited lines replace the old ones and are not added to them: one address plus the edit
    // entry.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("neu@x"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Bearbeiten.."));
    // The file is searched, not compared as a whole, so the test settles which addresses are
    // stored but not the exact line format.
    const std::string stored = fileText(file);
    EXPECT_NE(stored.find("neu@x"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("x@y"), std::string::npos) << stored;
}

} // namespace

#include "SendDlgDestinationsTest.moc"
