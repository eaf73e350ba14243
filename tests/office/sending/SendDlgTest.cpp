/*
 * Drives the send dialog as a user does, with keys, clicks and filled fields, and checks how it
 * closes, what it shows and which sizes it stores. Most tests build a dialog with make(), set what
 * a caller would set, then show it and act on it. The fixture gives each test its own temporary
 * program folder, so stored settings don't pass from one test to the next. The provider list and
 * the UI services are shared by the whole process and are therefore reset in TearDown.
 * Parameterized suites cover the check on "Weiter", the formats and the file links; the wheel test
 * needs only the list box.
 */
#include "sending/SendDlg.h"

#include "SendDlgFixture.h"
#include "core/PermissionList.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "editor/documents/PDFHistory.h"
#include "platform/text/Cp1252.h"
#include "sending/SendProviders.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/MessageBoxForm.h"
#include "ui/ModalResult.h"
#include "ui/RichEditWithLinks.h"
#include "ui/SplitterX.h"
#include "ui/SuggestListBox.h"
#include "ui/ToolkitUiServices.h"
#include "ui/menus/MenuRouting.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/MessageRecorder.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using office::TSendDlg;
using platform::Cp1252;
using testsupport::keyClick;

namespace {

// Both messages are Cp1252 bytes (\xFC is "ü", \xE4 is "ä") and are compared as a whole, markup
// included, so they have to follow the dialog's wording to the letter.
const std::string kRights
    = "Sie haben <b>keine Rechte</b> f\xFCr das Versenden von Emails.<br>Evt. wurde noch gar "
      "kein Account angelegt, oder f\xFCr Sie wurde kein Accounts aktiviert.";
const std::string kInvalid = "Mindestent ein Feld enth\xE4lt <b>keine g\xFCltige</b> Emailadresse.";

using testsupport::MessageRecorder;
using testsupport::waitFor;

class SendDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::registerUiServices(&services);
        sendtest::prepareSendUser();
    }
    // The provider list outlives the dialog; without the Clear() a provider added by one case
    // would still be known in the next, and Items(0) there could be an older entry.
    void TearDown() override
    {
        office::SendPluginExChange().Providers.Clear();
        core::registerUiServices(nullptr);
    }

    // The folder and the MAPI mode are set before the caller shows the dialog, so that its display
    // can already follow them.
    std::unique_ptr<TSendDlg> make(bool mapi = false)
    {
        auto dlg = std::make_unique<TSendDlg>();
        dlg->DatabaseFolder = dir.path();
        dlg->MapiMode = mapi;
        return dlg;
    }
    // Formats are left alone here: tests that need the mail panel enable it themselves or enter a
    // mail destination.
    static void show(TSendDlg &dlg) { sendtest::showDialog(dlg, false); }
    // setText() replaces the whole content in one go and sends no key events. The focus stays in
    // the edit, so a key pressed next goes there.
    static void typeInto(QLineEdit *edit, const std::string &text)
    {
        edit->setFocus();
        edit->setText(Cp1252::toQString(text));
    }

    // program is built from dir.path(), so dir must be declared first; it is then also the last to
    // go.
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    widgets::ToolkitUiServices services;
};

// ---- the check on "Weiter" ------------------------------------------------------------

struct CheckCase
{
    const char *name;
    const char *destination;
    const char *cc;
    bool mapi;
    // True puts one entry into the account list, false leaves the list as the dialog filled it.
    bool account;
    bool byClick; // "Weiter" clicked, else Enter in the destination edit
    int result;   // 0: the dialog stays open
    // The one message expected, or nullptr when the dialog must say nothing.
    const std::string *message;
};

class SendDlgCheck : public SendDlgTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(SendDlgCheck, ClosesWithTheResultAndTellsWhy)
{
    const CheckCase &c = GetParam();
    // The provider is there in all cases, though only one uses it. Its name contains an "@", so
    // that case shows that a known provider is not taken for a mail address.
    office::SendPluginExChange().Providers.Add("Portal@Versand",
                                               std::make_unique<office::TProviderData>());
    office::SendPluginExChange().Providers.Items(0).Caption = "Portal@Versand";
    auto dlg = make(c.mapi);
    show(*dlg);
    if (c.account)
        dlg->DCAC->addItem(QStringLiteral("B\u00fcro"));
    // Cc is filled before the destination so that the focus ends in the destination edit, where
    // the Enter of the keyboard cases has to arrive.
    typeInto(dlg->DCCC, c.cc);
    typeInto(dlg->FlatEdit_faxnumber_, c.destination);
    MessageRecorder messages;
    if (c.byClick)
        testsupport::mouseClick(dlg->FlatButton_change_faxnumber, QPoint(10, 10));
    else
        keyClick(Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(dlg->isVisible(), c.result == 0);
    // The result is compared only for a closed dialog, because 0 in the table stands for "still
    // open" and not for a result.
    if (c.result != 0) {
        EXPECT_EQ(dlg->result(), c.result);
    }
    if (c.message)
        EXPECT_EQ(messages.texts, std::vector<std::string>{*c.message});
    else
        EXPECT_TRUE(messages.texts.empty());
    if (c.result == 0) {
        // The offscreen platform hands no activation back after the box: the dialog's own
        // focus widget is the one that gets the focus when it is active again.
        EXPECT_EQ(dlg->focusWidget(), dlg->DCCC);
        // The faulty Cc is selected as a whole, ready to be typed over. The check for a text that
        // isn't empty gives this its weight, since an empty edit would also have its selection
        // equal to its text.
        EXPECT_EQ(dlg->DCCC->selectedText(), dlg->DCCC->text());
        EXPECT_FALSE(dlg->DCCC->text().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgCheck,
    ::testing::Values(
        CheckCase{"fax number without account", "0221 123456", "", false, false, false, 1, nullptr},
        CheckCase{"mail without account", "a@b.de", "", false, false, true, 2, &kRights},
        CheckCase{"mail without account under MAPI", "a@b.de", "", true, false, false, 1, nullptr},
        CheckCase{
            "send provider without account", "Portal@Versand", "", false, false, true, 1, nullptr},
        CheckCase{"invalid Cc stays open", "a@b", "M\xFCller", false, true, true, 0, &kInvalid},
        CheckCase{"a control character in Cc stays open",
                  "a@b",
                  "c@d\x01",
                  false,
                  true,
                  true,
                  0,
                  &kInvalid},
        CheckCase{"two addresses run together in Cc stay open",
                  "a@b.de",
                  "a@b.dec@d.de",
                  false,
                  true,
                  true,
                  0,
                  &kInvalid},
        CheckCase{"mail with account and Cc", "a@b.de", "c@d.de", false, true, false, 1, nullptr}),
    testsupport::namedBy(&CheckCase::name));

// ---- keyboard ---------------------------------------------------------------------------

TEST_F(SendDlgTest, EscClosesAnOpenSuggestionPopupFirstThenCancels)
{
    auto dlg = make();
    show(*dlg);
    // The store is filled by hand and marked as loaded, so the suggestions come from this one
    // entry; the keys typed below, "mue", are its beginning.
    dlg->FaxSuggest->Store.Add("mueller@firma.de", 0);
    dlg->FaxSuggest->Loaded = true;
    dlg->FlatEdit_faxnumber_->setFocus();
    // The key code is the same for the three letters; the text argument says which one is typed.
    for (const char *ch : {"m", "u", "e"})
        keyClick(Qt::Key_A, Qt::NoModifier, QString::fromLatin1(ch));
    ASSERT_TRUE(waitFor([&] { return dlg->SuggestPopupShown(); }));

    keyClick(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dlg->SuggestPopupShown());
    EXPECT_TRUE(dlg->isVisible());

    // The focus is put back into the destination, so that the second Escape reaches the dialog
    // with no popup left to take it and cancels.
    dlg->FlatEdit_faxnumber_->setFocus();
    keyClick(Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), widgets::mrCancel);
}

TEST_F(SendDlgTest, EscWithTheAccountListDroppedDownClosesOnlyTheList)
{
    auto dlg = make();
    show(*dlg);
    // The account list is open to a mail destination only.
    typeInto(dlg->FlatEdit_faxnumber_, "a@b.de");
    dlg->DCAC->addItem(QStringLiteral("Info"));
    dlg->DCAC->setFocus();
    dlg->DCAC->showPopup();
    QWidget *popup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }));
    // The key is sent to the popup itself, which is a window of its own. The dialog must not take
    // the same Escape as its own cancel.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &esc);
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(SendDlgTest, EnterConfirmsInTheSubjectAndBreaksTheLineInTheBody)
{
    auto dlg = make();
    show(*dlg);
    // sctxtClick() serves the format boxes in common and is told by its argument which one was
    // chosen, here HTML.
    dlg->sctxtClick(dlg->schtml);
    typeInto(dlg->FlatEdit_faxnumber_, "0221 123456");
    // The fax look disables the mail panel; the keys are checked in it all the same.
    dlg->Pmailtype->setEnabled(true);

    dlg->subbody->setFocus();
    ASSERT_TRUE(dlg->subbody->hasFocus());
    keyClick(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    keyClick(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    keyClick(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_TRUE(dlg->isVisible());
    // Enter in the body is a line break, which BodyText() gives as "\r\n" whatever the edit uses
    // inside.
    EXPECT_EQ(dlg->BodyText(), "a\r\nb");

    // The same key in the one-line subject confirms the dialog as "Weiter" does, with mrOk.
    dlg->edsubject->setFocus();
    keyClick(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), widgets::mrOk);
}

TEST_F(SendDlgTest, FunctionKeysFocusToggleAndOpenTheMenus)
{
    auto dlg = make();
    show(*dlg);
    // Read receipt and priority belong to a mail destination.
    typeInto(dlg->FlatEdit_faxnumber_, "a@b.de");
    dlg->edsubject->setFocus();
    keyClick(Qt::Key_F2);
    EXPECT_TRUE(dlg->FlatEdit_faxnumber_->hasFocus());

    // F5 toggles the read receipt only while it can be changed.
    keyClick(Qt::Key_F5);
    EXPECT_TRUE(dlg->SC_ReadReceiptTo->Checked());
    keyClick(Qt::Key_F5);
    EXPECT_FALSE(dlg->SC_ReadReceiptTo->Checked());
    // The receipt is unchecked at this point, so a toggle that ignored the disabled state would
    // show as checked.
    dlg->SC_ReadReceiptTo->setEnabled(false);
    keyClick(Qt::Key_F5);
    EXPECT_FALSE(dlg->SC_ReadReceiptTo->Checked());

    keyClick(Qt::Key_F3);
    QWidget *textMenu = nullptr;
    ASSERT_TRUE(waitFor([&] { return (textMenu = QApplication::activePopupWidget()) != nullptr; }));
    EXPECT_EQ(textMenu, dlg->PopupMenu_sendbodyHis->Window());
    // The menu has to be closed and gone before the next key, or F6 would meet an open popup.
    dlg->PopupMenu_sendbodyHis->Window()->close();
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == nullptr; }));

    // F6, then "Niedrig" chosen with the keyboard in the menu.
    dlg->FlatEdit_faxnumber_->setFocus();
    keyClick(Qt::Key_F6);
    widgets::TMenuWindow *prio = dlg->oxPopupMenuPRIO->Window();
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == prio; }));
    const std::vector<widgets::TMenuItem *> entries = prio->Entries();
    // Entries() and actions() run in the same order, so the place of an item in the first is its
    // index in the second. The assertion before the lookup keeps a missing item from giving an
    // index past the end.
    const auto at = std::find(entries.begin(), entries.end(), dlg->MNU_PLOW);
    ASSERT_NE(at, entries.end());
    prio->setActiveAction(prio->actions().at(static_cast<int>(at - entries.begin())));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(prio, &enter);
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(dlg->GetPriority(), 1);
    EXPECT_EQ(dlg->FPRIO->Caption(), "Niedrig");
    EXPECT_TRUE(dlg->MNU_PLOW->Checked());
    EXPECT_FALSE(dlg->MNU_PNORMAL->Checked());
    // The Enter that chose the priority belongs to the menu alone and must not confirm the dialog
    // as well.
    EXPECT_TRUE(dlg->isVisible());

    // Ctrl+Alt+K and Ctrl+Alt+F run their text items only while these can be chosen.
    struct Shortcut
    {
        int key;
        widgets::TMenuItem *item;
    };
    // Each item passes through four stages: hidden, visible but disabled, enabled with Ctrl alone,
    // enabled with Ctrl+Alt. Only the last may run it. The first stage changes nothing beforehand,
    // so it relies on both items being hidden when the dialog opens.
    for (const Shortcut &sc :
         {Shortcut{Qt::Key_K, dlg->UpperTextItem}, Shortcut{Qt::Key_F, dlg->UpperLowerTextItem}}) {
        int runs = 0;
        // The item's own handler is replaced by a counter, so the test sees the call and not the
        // effect on the text.
        sc.item->OnClick = [&](widgets::TMenuItem *) { ++runs; };
        const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        keyClick(sc.key, ctrlAlt);
        EXPECT_EQ(runs, 0) << "hidden";
        sc.item->setVisible(true);
        sc.item->setEnabled(false);
        keyClick(sc.key, ctrlAlt);
        EXPECT_EQ(runs, 0) << "disabled";
        sc.item->setEnabled(true);
        keyClick(sc.key, Qt::ControlModifier);
        EXPECT_EQ(runs, 0) << "without Alt";
        keyClick(sc.key, ctrlAlt);
        // The counter is not reset between the stages: 1 means that this key press ran the item
        // once and the earlier ones not at all.
        EXPECT_EQ(runs, 1) << sc.key;
        // The handler refers to runs, which ends with this pass of the loop, so it has to be
        // removed here.
        sc.item->OnClick = nullptr;
    }

    // A disabled priority button opens nothing.
    dlg->FPRIO->setEnabled(false);
    keyClick(Qt::Key_F6);
    // Pending events are handled first, so a menu that opens with a delay would be noticed too.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// ---- body and formats -------------------------------------------------------------------

TEST_F(SendDlgTest, BodyWithSalutationTrimsTheSalutationAndIgnoresTheCase)
{
    TSendDlg dlg;
    dlg.SetSalutation("  Sehr geehrter Herr Meier,  ");
    dlg.PdfBodyText = "[BRIEFANREDE]Anbei...";
    std::string text;
    dlg.GetBodyWithSalutation(text);
    // The outer blanks of the salutation are dropped and one blank follows it in place of the
    // marker: "[BRIEFANREDE]Anbei..." becomes "Sehr geehrter Herr Meier, Anbei...".
    EXPECT_EQ(text, "Sehr geehrter Herr Meier, Anbei...");
    dlg.PdfBodyText = "[briefanrede]\r\nGru\xDF [BriefAnrede]";
    dlg.GetBodyWithSalutation(text);
    // Every marker is replaced, however its letters are cased. The blank comes along even before a
    // line break or at the end of the text.
    EXPECT_EQ(text, "Sehr geehrter Herr Meier, \r\nGru\xDF Sehr geehrter Herr Meier, ");
}

struct FormatCase
{
    const char *name;
    const char *preferred;
    // A comma-separated list; a format missing from it leaves its box disabled.
    const char *allowed;
    const char *checked; // object name of the checked box
    bool textEnabled;
    bool pdfEnabled;
};

class SendDlgFormat : public SendDlgTest, public ::testing::WithParamInterface<FormatCase>
{
};

// The caller's start: the preferred format picks the box, the allowed formats enable them.
TEST_P(SendDlgFormat, PreferredFormatChecksOneBoxAndAllowedOnesEnable)
{
    const FormatCase &c = GetParam();
    auto dlg = make();
    dlg->ChooseFormat(c.preferred, c.allowed);
    show(*dlg);
    // All three boxes are compared with the expected name, so a second checked box fails as surely
    // as a missing one.
    for (widgets::TsCheckBox *box : {dlg->sctxt, dlg->schtml, dlg->scpdf})
        EXPECT_EQ(box->Checked(), box->objectName() == QLatin1String(c.checked))
            << box->objectName().toStdString();
    // The mail panel as a whole stays disabled until a mail destination is chosen.
    EXPECT_EQ(dlg->sctxt->isEnabledTo(dlg->Pmailtype), c.textEnabled);
    // isEnabledTo() asks whether the box would be enabled if the panel were. Plain isEnabled()
    // would be false for every box while the panel itself is disabled.
    EXPECT_EQ(dlg->scpdf->isEnabledTo(dlg->Pmailtype), c.pdfEnabled);
}

// "rtf" has no box among the three, so HTML is chosen in its place. In that case "txt" is missing
// from the allowed formats and its box stays disabled, while the cases without "pdf" show the same
// for the PDF box.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SendDlgFormat,
    ::testing::Values(FormatCase{"html", "html", "txt,html,pdf", "schtml", true, true},
                      FormatCase{"pdf", "pdf", "txt,html,pdf", "scpdf", true, true},
                      FormatCase{"txt", "txt", "txt,html", "sctxt", true, false},
                      FormatCase{"rtf gives html", "rtf", "html,pdf", "schtml", false, true},
                      FormatCase{"only pdf allowed", "pdf", "pdf", "scpdf", false, true}),
    testsupport::namedBy(&FormatCase::name));

TEST_F(SendDlgTest, PdfPutsTheDefaultTextInAndHtmlRestoresTheInitialBody)
{
    auto dlg = make();
    dlg->SetBodyText("Hallo\r\nWelt");
    dlg->SetSalutation("Sehr geehrte Frau Roth,");
    dlg->sctxtClick(dlg->schtml);
    show(*dlg);
    // The body set before the dialog opened is kept as the initial one; going back to HTML further
    // down depends on it.
    ASSERT_EQ(dlg->InitialBody, "Hallo\r\nWelt");
    dlg->Pmailtype->setEnabled(true);

    // The click goes to the left edge at half height, where the box itself is drawn, whatever the
    // length of its caption.
    testsupport::mouseClick(dlg->scpdf, QPoint(5, dlg->scpdf->height() / 2));
    std::string expected;
    // The expected text is built by the dialog's own method, so this test doesn't depend on the
    // wording of the default text.
    dlg->GetBodyWithSalutation(expected);
    EXPECT_TRUE(dlg->scpdf->Checked());
    EXPECT_FALSE(dlg->schtml->Checked());
    EXPECT_EQ(dlg->BodyText(), expected);
    EXPECT_TRUE(dlg->BodyChanged);

    testsupport::mouseClick(dlg->schtml, QPoint(5, dlg->schtml->height() / 2));
    EXPECT_TRUE(dlg->schtml->Checked());
    EXPECT_FALSE(dlg->scpdf->Checked());
    EXPECT_EQ(dlg->BodyText(), "Hallo\r\nWelt");
    // With the initial body back in place nothing counts as changed, although the text was
    // replaced twice on the way.
    EXPECT_FALSE(dlg->BodyChanged);

    // A body the user wrote stays when the format changes, and counts as changed.
    testsupport::mouseClick(dlg->scpdf, QPoint(5, dlg->scpdf->height() / 2));
    // This stands for the user's own typing while PDF is chosen. The text is then neither the
    // default nor the initial body, so no later change of format may replace it.
    dlg->SetBodyText("Eigener Text");
    testsupport::mouseClick(dlg->sctxt, QPoint(5, dlg->sctxt->height() / 2));
    EXPECT_EQ(dlg->BodyText(), "Eigener Text");
    EXPECT_TRUE(dlg->BodyChanged);
    testsupport::mouseClick(dlg->scpdf, QPoint(5, dlg->scpdf->height() / 2));
    EXPECT_EQ(dlg->BodyText(), "Eigener Text");
}

// ---- layout, sizes, MAPI ----------------------------------------------------------------

TEST_F(SendDlgTest, ResizeKeepsTheListsBodyAndAddressEditsInPlace)
{
    auto dlg = make();
    show(*dlg);
    dlg->ArrangeBccRows(true);
    // The list gets far more room than the smaller sizes can give, so the resizing has to take
    // some back: at a height of 520 it may be 420 at most.
    dlg->SplitterAttach->setSizes({600, 100});
    for (const QSize size : {QSize(900, 700), QSize(760, 520), QSize(1000, 560)}) {
        dlg->resize(size);
        QApplication::processEvents();
        EXPECT_LE(dlg->LBAttach0091->height(), dlg->height() - 100) << size.height();
        // The body grows with the panel and keeps a fixed distance to it: 106 in height and 10 in
        // width at any size.
        EXPECT_EQ(dlg->subbody->height(), dlg->Pmailtype->height() - 106);
        EXPECT_EQ(dlg->subbody->width(), dlg->Pmailtype->width() - 10);
        const QRect combo = dlg->secondsenderlst->geometry();
        // QRect::right() is the last pixel inside the rectangle, one less than x plus width, hence
        // the + 1 here and in the next check.
        EXPECT_EQ(combo.right() + 1, dlg->Ptop->width() - 5);
        EXPECT_EQ(dlg->FlatEdit_faxnumber_->geometry().right() + 1, combo.left());
        for (QWidget *w : {static_cast<QWidget *>(dlg->DCCC),
                           static_cast<QWidget *>(dlg->DCBCC),
                           static_cast<QWidget *>(dlg->DCAC)})
            EXPECT_EQ(w->width(), dlg->FlatEdit_faxnumber_->width() + combo.width())
                << w->objectName().toStdString();
    }
}

TEST_F(SendDlgTest, SizesAreWrittenOnCloseAndComeBackOnTheNextDialog)
{
    {
        // The inner block destroys the first dialog before anything is read back, so the values
        // can come from the stored settings alone.
        auto first = make();
        EXPECT_GE(first->width(), 750);
        EXPECT_GE(first->height(), 500);
        show(*first);
        // The window is sized before its splitters, because their sizes are shared out within the
        // width and height they have by then; 300 and 520 add up to the new 820.
        first->resize(820, 610);
        first->SplitterX1->setSizes({300, 520});
        first->SplitterAttach->setSizes({120, 400});
        QApplication::processEvents();
        keyClick(Qt::Key_Escape);
        ASSERT_FALSE(first->isVisible());
    }
    const std::string ini = dir.file("UserMode.INI");
    // The default of 0 makes a key that was never written fail the comparison. The path is added
    // to show on failure where the value was looked for.
    EXPECT_EQ(core::UserModeReadInteger("TSendTargetChanger.Width", 0, dir.path()), 820) << ini;
    EXPECT_EQ(core::UserModeReadInteger("TSendTargetChanger.Height", 0, dir.path()), 610);
    EXPECT_EQ(core::UserModeReadInteger("TSendTargetChanger.PL", 0, dir.path()), 300);
    // Only the list's height is stored for this splitter; the part beside it takes what the window
    // leaves.
    const int list = core::UserModeReadInteger("TSendTargetChanger.LBAttach0091", 0, dir.path());
    EXPECT_EQ(list, 120);

    auto second = make();
    show(*second);
    EXPECT_EQ(second->width(), 820);
    EXPECT_EQ(second->height(), 610);
    EXPECT_EQ(second->PL->width(), 300);
    EXPECT_EQ(second->LBAttach0091->height(), 120);

    // Sizes below the designed ones are not taken.
    core::UserModeWriteInteger("TSendTargetChanger.Width", 300, dir.path());
    core::UserModeWriteInteger("TSendTargetChanger.Height", 200, dir.path());
    auto small = make();
    // The stored 300 by 200 lies below the minimum, so the dialog keeps 750 by 500.
    EXPECT_EQ(small->width(), 750);
    EXPECT_EQ(small->height(), 500);
}

TEST_F(SendDlgTest, MapiGreysCcAndBccAndTellsTheyAreNotSupported)
{
    auto plain = make(false);
    show(*plain);
    // The literal is split after \xFC because the "c" that follows is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    EXPECT_EQ(plain->DCCC->placeholderText(),
              Cp1252::toQString("Cc Adressen, rechte Maus dr\xFC"
                                "cken"));
    EXPECT_EQ(plain->DCCC->palette().color(QPalette::Text), QColor(0, 0, 0x80));
    EXPECT_FALSE(plain->FBCCHIDESHOW->Glyph().isNull());

    auto mapi = make(true);
    show(*mapi);
    // Both address fields show the same hint in place of their usual one; the leading blank
    // belongs to the text.
    const QString cue = Cp1252::toQString(" Bei MAPI nicht unterst\xFCtzt");
    EXPECT_EQ(mapi->DCCC->placeholderText(), cue);
    EXPECT_EQ(mapi->DCBCC->placeholderText(), cue);
    for (QWidget *w : {static_cast<QWidget *>(mapi->DCCC),
                       static_cast<QWidget *>(mapi->DCBCC),
                       static_cast<QWidget *>(mapi->DCAC)})
        EXPECT_EQ(w->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80))
            << w->objectName().toStdString();
    // Under MAPI the button for the Bcc row loses its picture, where the plain dialog has one.
    EXPECT_TRUE(mapi->FBCCHIDESHOW->Glyph().isNull());
}

TEST_F(SendDlgTest, AnOpenPdfHistoryClosesWithTheDialog)
{
    const std::string pdf = dir.file("Rechnung 7.pdf");
    testsupport::writeFileBytes(pdf, "%PDF-1.4");
    // The history is a text file with a line for each document, the path before the "=". The PDF
    // is written first, so the entry names a file that exists.
    testsupport::writeFileBytes(office::GetPDFHistoryFileName(dir.path(), 1), pdf + "=46000\r\n");
    // The history window is given a pointer to this list, so the list is declared before the
    // dialog and outlives it.
    std::vector<std::string> target;
    auto dlg = make();
    show(*dlg);
    office::ShowPDFHistory(1, dir.path(), &target, dlg.get());
    ASSERT_NE(office::PDFHistoryWindow(), nullptr);
    dlg->FlatButtonbreak->setFocus();
    testsupport::mouseClick(dlg->FlatButtonbreak, QPoint(10, 10));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), widgets::mrCancel);
    // The history hangs on the dialog that was given as its owner: cancelling has to take it away
    // as well, so that no window stays behind.
    EXPECT_EQ(office::PDFHistoryWindow(), nullptr);
}

} // namespace

namespace {

struct LinkCase
{
    const char *name;
    const char *file; // created in the folder; nullptr: none
    // Appended directly to the folder, so it must give the same path that dir.file() gives for the
    // file.
    const char *link; // after "file://" + folder
    bool shown;
};

class SendDlgInternalLinks : public SendDlgTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(SendDlgInternalLinks, OnlyLinksToExistingFilesStartTheBlinkingPanel)
{
    const LinkCase &c = GetParam();
    if (c.file)
        testsupport::writeFileBytes(dir.file(c.file), "%PDF-1.4");
    auto dlg = make();
    // The link stands between other words, so it has to be found within the text and must end at
    // the blank before "Ende".
    dlg->InternalLinks = std::string("Lieferschein: file://") + dir.path() + c.link + " Ende";
    show(*dlg);
    EXPECT_EQ(dlg->BlinkInt->isVisible(), c.shown);
    // The panel and its timer belong together: a timer running without a visible panel would blink
    // for nothing.
    EXPECT_EQ(dlg->BlinkTimer->isActive(), c.shown);
}

// The last case has a file in the folder, but not the linked one, so the path itself must be
// checked and not merely the folder.
INSTANTIATE_TEST_SUITE_P(Cases,
                         SendDlgInternalLinks,
                         ::testing::Values(LinkCase{"existing file", "LS1.pdf", "LS1.pdf", true},
                                           LinkCase{"missing file", nullptr, "LS2.pdf", false},
                                           LinkCase{
                                               "other file missing", "LS3.pdf", "LS4.pdf", false}),
                         testsupport::namedBy(&LinkCase::name));

} // namespace

namespace {

TEST(SendListBox, EachWholeWheelNotchIsOneUpOrDownKey)
{
    office::TSendListBox list;
    for (const char *text : {"a@b.de", "0221 1", "0221 2", "c@d.de", "0221 3"})
        list.addItem(QString::fromLatin1(text));
    list.resize(200, 120);
    // Starting in the middle of five rows leaves room both ways, so no step is cut off at an end
    // of the list.
    list.setCurrentRow(2);
    // Qt gives the wheel's turn as 120 to a notch, positive away from the user. The event goes to
    // the viewport, where a scrolling list receives its wheel events.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10),
                          QPointF(list.mapToGlobal(QPoint(10, 10))),
                          QPoint(),
                          QPoint(0, delta),
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(list.viewport(), &event);
        return list.currentRow();
    };
    EXPECT_EQ(wheel(120), 1);  // away from the user: up
    EXPECT_EQ(wheel(-240), 3); // two notches down
    EXPECT_EQ(wheel(-60), 3);  // half a notch waits for the other half
    // The two halves add up to one whole notch, so the row moves from 3 to 4. The rest of a turn
    // must therefore be kept between events.
    EXPECT_EQ(wheel(-60), 4);
}

} // namespace

namespace {

TEST_F(SendDlgTest, ShownModallyItGivesItsResultAndKeepsTheBodyFontSize)
{
    auto first = make();
    EXPECT_EQ(first->subbody->font().pointSize(), 9);
    // The default is written back, so the user finds the key to change.
    EXPECT_EQ(core::UserModeReadString("TSendTargetChanger.BodyEditor.FontSize", "", dir.path()),
              "9");
    // The first dialog is gone before the new size is written, so nothing it does on its way out
    // can overwrite the 12.
    first.reset();

    core::UserModeWriteInteger("TSendTargetChanger.BodyEditor.FontSize", 12, dir.path());
    auto dlg = make();
    int shownFontSize = 0;
    // Execute() doesn't return before the dialog closes, so the steps to take while it is open are
    // registered beforehand and run from inside it.
    testsupport::whenShown<TSendDlg>(
        [&](TSendDlg &shown) {
            shownFontSize = shown.subbody->font().pointSize();
            // The dialog is made active and the destination focused, so that the Escape arrives
            // there and ends Execute() with mrCancel.
            QApplication::setActiveWindow(&shown);
            shown.FlatEdit_faxnumber_->setFocus();
            keyClick(Qt::Key_Escape);
        },
        dlg.get());
    EXPECT_EQ(dlg->Execute(), widgets::mrCancel);
    // The size is read while the dialog is shown, which proves that showing it leaves the stored
    // 12 in place.
    EXPECT_EQ(shownFontSize, 12);
}

} // namespace
