// What a user pastes or types into the send dialog's address fields, and what the mail job in
// the spool database then holds: the dialog refuses what a job cannot carry, and the job
// never holds a forged line.
#include "shipping/ExtSpooler.h"

#include "SpoolFixture.h"
#include "core/PermissionList.h"
#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "sending/Accounts.h"
#include "sending/SendDlg.h"
#include "settings/Settings.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/LogCapture.h"
#include "support/MessageRecorder.h"
#include "support/SuiteTable.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"
#include "ui/RichEditWithLinks.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Cp1252;

// The literal holds code page bytes (\xE4, \xFC), because the recorded message texts are compared
// with it byte by byte.
const std::string kInvalid = "Mindestent ein Feld enth\xE4lt <b>keine g\xFCltige</b> Emailadresse.";

// One account line of the account file: name and kind, the other columns empty.
std::string accountLine(const std::string &name)
{
    // Columns count from 0: 18 gets the name and 16 the "0". Each column is quoted and followed by
    // a comma, the last one too, so the text before the line ending ends in a comma.
    std::string text;
    for (int i = 0; i < office::AccountColumnCount; ++i)
        text += "\"" + std::string(i == 18 ? name : i == 16 ? "0" : "") + "\",";
    return text + "\r\n";
}

// Pastes as the user does: the text on the clipboard, Ctrl+V in the field.
void paste(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QGuiApplication::clipboard()->setText(text);
    // QLineEdit takes Ctrl+V as its own paste shortcut, so the text passes through the field's
    // real paste handling, which setText would bypass. sendEvent delivers at once and does not
    // take ownership: the event may live on the stack, and the paste is done when this function
    // returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(edit, &press);
}

// The lines of a memo field, without the ending of the last.
std::vector<std::string> memoLines(const std::string &memo)
{
    return core::TextToLines(memo);
}

// A mail job without a document: the module's database with one account for the user, the
// workstation sending by SMTP.
class MailJobAddresses : public spooltest::SpoolFixture
{
protected:
    void SetUp() override
    {
        SpoolFixture::SetUp();
        // The workstation settings are shared by the whole process. The copy must be taken before
        // the next lines change them, since TearDown puts it back for the tests that follow.
        m_savedWorkstation = settings::Settings().UserPrinterDef;
        settings::Settings().UserPrinterDef.mailMAPI = false;
        settings::Settings().UserPrinterDef.FaxPrinter = "Faxdrucker";
        core::Identity().UserName = "eva";
        moduleFolder = dir.path() + "DB/";
        std::filesystem::create_directories(moduleFolder + "EmailAccounts");
        testsupport::writeFileBytes(moduleFolder + "EmailAccounts/all_accounts_qz.txt",
                                    accountLine("Vertrieb"));
        // Ties the user set above to the account written just before. The three spellings must
        // agree, or the "ac=Vertrieb" line expected in the jobs has no source.
        testsupport::writeFileBytes(moduleFolder + "EmailAccounts/accounts_qz.txt",
                                    "eva=Vertrieb\r\n");
        module = std::make_unique<platform::DbConnection>(moduleFolder);
        module->connect();
        spooler = std::make_unique<shipping::TExtSpooler>();
        // The spooler gets a plain pointer while the fixture keeps ownership, so the connection
        // has to outlive the spooler.
        spooler->AttachDatabase(module.get());
        ASSERT_TRUE(spooler->OpenSpoolDatabase(false));
    }
    void TearDown() override
    {
        // The spooler goes first because it was handed a pointer to the module's connection.
        spooler.reset();
        module.reset();
        settings::Settings().UserPrinterDef = m_savedWorkstation;
        SpoolFixture::TearDown();
    }

    // Runs the destination step and returns its result code. With an empty request the send dialog
    // opens, so a test must register its whenShown handler before calling this. The request is
    // passed by reference and may come back changed; the copies and the PDF mode are not looked
    // at.
    int choose(shipping::TMailJobRequest &mail)
    {
        int copies = 1;
        int pdfMode = shipping::PdfModeNone;
        return spooler->ChooseDestination(true, true, 0, copies, pdfMode, mail, nullptr);
    }

    // What the document printer does after the destination: the record goes in.
    void postJob()
    {
        // Nothing is inserted here: the record that ChooseDestination left open is filled and
        // posted. Call this only after DestinationGoOn, which is why the tests assert that result
        // first.
        platform::DbTable &spool = spooler->Spool();
        spool.fieldByName("PrintName").setAsString("Rechnung");
        spool.post();
    }

    // The fields of the last job as an output program reads them, with its own connection.
    std::string jobField(const char *field)
    {
        // A new connection for each call, so only what was really posted is seen, not the
        // spooler's own open record. The value is returned as a copy before the connection closes.
        spooltest::SpoolFiles files(spoolFolder());
        files.spool.last();
        return files.spool.fieldByName(field).asBytes();
    }
    int jobCount()
    {
        spooltest::SpoolFiles files(spoolFolder());
        return files.spool.recordCount();
    }

    std::string moduleFolder;
    std::unique_ptr<platform::DbConnection> module;
    // Declared after the connection, so it is also destroyed before it should TearDown not have
    // done so.
    std::unique_ptr<shipping::TExtSpooler> spooler;

private:
    settings::TUserPrinterDef m_savedWorkstation;
};

// A pasted text in the destination or the Cc field, and the job's "Faxnumber" and cc line
// (nullptr: the dialog refuses the address and stays open).
struct PasteCase
{
    const char *name;
    // Overrides the SMTP setting of SetUp for this case.
    bool mapi;
    // True pastes into the Cc field, with a valid destination filled in beforehand; false pastes
    // into the destination itself.
    bool intoCc;
    const char *pastedUtf8;
    const char *faxnumber;
    // The whole line as stored, "cc=" included. With no copies it is just "cc=".
    const char *ccLine;
};

class PastedAddresses : public MailJobAddresses, public testing::WithParamInterface<PasteCase>
{
};

TEST_P(PastedAddresses, ReachTheJobAsSeparateAddressesOrAreRefused)
{
    const PasteCase &c = GetParam();
    settings::Settings().UserPrinterDef.mailMAPI = c.mapi;
    testsupport::MessageRecorder messages;
    bool stayedOpen = false;
    // Registered before choose(), which returns only once the dialog has closed. The handler
    // therefore runs while the captured locals are still alive, and stayedOpen is set when it is
    // read below.
    testsupport::whenShown<office::TSendDlg>([&](office::TSendDlg &d) {
        // A valid destination, so that the pasted Cc alone decides between acceptance and refusal.
        if (c.intoCc)
            d.FlatEdit_faxnumber_->setText(QStringLiteral("kunde@firma.example"));
        paste(c.intoCc ? d.DCCC : d.FlatEdit_faxnumber_, QString::fromUtf8(c.pastedUtf8));
        d.FlatButton_change_faxnumber->Click();
        stayedOpen = d.isVisible();
        // A refused dialog is still waiting for the user. Without this click choose() would not
        // come back; it also gives the DestinationCancelled expected below.
        if (stayedOpen)
            d.FlatButtonbreak->Click();
    });
    shipping::TMailJobRequest mail;
    const int result = choose(mail);
    if (c.faxnumber == nullptr) {
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(messages.texts, std::vector<std::string>{kInvalid});
        EXPECT_EQ(result, shipping::DestinationCancelled);
        EXPECT_EQ(jobCount(), 0);
        return;
    }
    ASSERT_EQ(result, shipping::DestinationGoOn);
    EXPECT_TRUE(messages.texts.empty());
    postJob();
    EXPECT_EQ(jobField("Faxnumber"), c.faxnumber);
    // Five lines and only five: nothing pasted made a line of its own.
    const std::vector<std::string> lines = memoLines(jobField("DESTADRESS"));
    // Fatal on purpose: the lines are indexed from 0 to 4 below.
    ASSERT_EQ(lines.size(), 5u) << jobField("DESTADRESS");
    EXPECT_EQ(lines[0], "to=");
    EXPECT_EQ(lines[1], c.ccLine);
    EXPECT_EQ(lines[2], "bcc=");
    EXPECT_EQ(lines[3], "ac=Vertrieb");
    EXPECT_EQ(lines[4], "autobcc=");
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    PastedAddresses,
    testing::Values(
        PasteCase{"a line break in Cc separates two copies",
                  false,
                  true,
                  "a@b.de\r\nbcc=x@y.de",
                  "<kunde@firma.example>",
                  "cc=<a@b.de>, <bcc=x@y.de>"},
        PasteCase{"a spreadsheet column with tabs and a last line break",
                  false,
                  true,
                  "a@b.de\tc@d.de\r\ne@f.de\r\n",
                  "<kunde@firma.example>",
                  "cc=<a@b.de>, <c@d.de>, <e@f.de>"},
        PasteCase{"a semicolon and a blank between two destinations",
                  false,
                  false,
                  "kunde@firma.example; chef@firma.example",
                  "<kunde@firma.example>",
                  "cc=<chef@firma.example>"},
        PasteCase{"a semicolon alone between two destinations",
                  false,
                  false,
                  "a@b.de;c@d.de",
                  "<a@b.de>",
                  "cc=<c@d.de>"},
        PasteCase{"a line break in the destination",
                  false,
                  false,
                  "kunde@firma.example\r\nBcc:",
                  "<kunde@firma.example>",
                  "cc="},
        PasteCase{
            "an address outside the code page is refused",
            false,
            false,
            "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD@\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80."
            "\xD1\x80\xD1\x84",
            nullptr,
            nullptr},
        PasteCase{"under MAPI an address outside the code page is refused",
                  true,
                  false,
                  "\xC5\x81ukasz@firma.example",
                  nullptr,
                  nullptr},
        PasteCase{"a Cc outside the code page is refused",
                  false,
                  true,
                  "chef@firma.example, \xC5\x81ukasz@firma.example",
                  nullptr,
                  nullptr}),
    testsupport::namedBy(&PasteCase::name));

TEST_F(MailJobAddresses, TwoThousandFiveHundredCopiesReachTheJobComplete)
{
    QString list;
    for (int i = 0; i < 2500; ++i)
        list += QStringLiteral("user%1@example.org\r\n").arg(i);
    testsupport::whenShown<office::TSendDlg>([&](office::TSendDlg &d) {
        d.FlatEdit_faxnumber_->setText(QStringLiteral("kunde@firma.example"));
        paste(d.DCCC, list);
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail;
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    postJob();
    const std::vector<std::string> lines = memoLines(jobField("DESTADRESS"));
    ASSERT_EQ(lines.size(), 5u);
    const std::string &cc = lines[1];
    // Each address brings exactly one "<", so the count shows that none was lost or merged.
    EXPECT_EQ(std::count(cc.begin(), cc.end(), '<'), 2500);
    EXPECT_EQ(cc.rfind("cc=<user0@example.org>, <user1@example.org>, ", 0), 0u);
    // The expected ending is 24 characters long: 3 for ", <", 20 for the address and 1 for ">". It
    // shows that the end of the long memo was not cut off.
    EXPECT_EQ(cc.substr(cc.size() - 24), ", <user2499@example.org>") << cc.substr(cc.size() - 40);
}

TEST_F(MailJobAddresses, AFirstAddressTheJobCannotHoldIsToldBeforeSending)
{
    // "<" and ">" around 101 characters are beyond the job's 100.
    const std::string name(95, 'k');
    testsupport::MessageRecorder messages;
    bool stayedOpen = false;
    testsupport::whenShown<office::TSendDlg>([&](office::TSendDlg &d) {
        // 95 letters and "@x.de" make 100 characters, and the angle brackets bring them to the 102
        // that the message must name. The blank starts a second, short address, so the length is
        // judged per address.
        d.FlatEdit_faxnumber_->setText(Cp1252::toQString(name + "@x.de kurz@x.de"));
        d.FlatButton_change_faxnumber->Click();
        stayedOpen = d.isVisible();
        // Shortened, it goes.
        d.FlatEdit_faxnumber_->setText(Cp1252::toQString(name.substr(4) + "@x.de kurz@x.de"));
        // Four letters fewer give 91 + 5 + 2 = 98, within the limit of 100. This click must raise
        // no further message, as the count of one below checks.
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail;
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("zu lang"), std::string::npos) << messages.texts[0];
    EXPECT_NE(messages.texts[0].find("100 Zeichen"), std::string::npos) << messages.texts[0];
    EXPECT_NE(messages.texts[0].find("102"), std::string::npos) << messages.texts[0];
    postJob();
    EXPECT_EQ(jobField("Faxnumber"), "<" + name.substr(4) + "@x.de>");
}

TEST_F(MailJobAddresses, SubjectCharactersOutsideTheCodePageAreNamedAndAskedFor)
{
    const QString subject = QStringLiteral("Rechnung \u0141\u00f3d\u017a");
    std::vector<std::string> asked;
    QString subjectAfterNo;
    bool openAfterNo = false;
    testsupport::whenShown<office::TSendDlg>([&](office::TSendDlg &d) {
        d.FlatEdit_faxnumber_->setText(QStringLiteral("kunde@firma.example"));
        d.edsubject->setText(subject);
        {
            // Answers the question with Cancel. The inner block ends this recorder before the one
            // answering OK is made, so its texts are copied out first.
            testsupport::MessageRecorder no(widgets::mrCancel);
            d.FlatButton_change_faxnumber->Click();
            asked = no.texts;
        }
        openAfterNo = d.isVisible();
        subjectAfterNo = d.edsubject->text();
        testsupport::MessageRecorder yes(widgets::mrOk);
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail;
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    ASSERT_EQ(asked.size(), 1u);
    // "Ł" and "ź" are named, "ó" has its byte.
    EXPECT_NE(asked[0].find("U+0141"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("U+017A"), std::string::npos) << asked[0];
    // The code page has "ó" as the byte F3, so the question must not list it among the characters
    // that would be lost.
    EXPECT_EQ(asked[0].find("U+00F3"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("Betreff"), std::string::npos) << asked[0];
    EXPECT_TRUE(openAfterNo);
    // Declining must leave the typed subject as it was; the question marks appear only in the
    // request, after the OK.
    EXPECT_EQ(subjectAfterNo, subject);
    // The literal is split because "d" is a hex digit and would otherwise be read as part of the
    // \xF3 escape.
    EXPECT_EQ(mail.subject,
              "Rechnung ?\xF3"
              "d?");
    postJob();
    EXPECT_EQ(jobCount(), 1);
}

TEST_F(MailJobAddresses, ControlCharactersAJobIsHandedBecomeBlanksAndAreLogged)
{
    // A repeated job takes its destination from the caller, without a dialog.
    shipping::TMailJobRequest mail;
    mail.destination = "kunde@firma.example\r\nbcc=spion@example.org";
    mail.extraDestinations = {"lager@firma.de\r\nbcc=x@y.de"};
    mail.extraDestinationText = "Lager\tNord";
    testsupport::LogCapture log;
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    postJob();
    // Carriage return and line feed become one blank each. Blanks separate addresses, so the
    // would-be bcc line turns into a second bracketed destination.
    EXPECT_EQ(jobField("Faxnumber"), "<kunde@firma.example>, <bcc=spion@example.org>");
    // Further destinations are not split: the two blanks stay inside the one entry, and the only
    // line break left is the one that ends it.
    EXPECT_EQ(jobField("MAILADDINFOS"), "lager@firma.de  bcc=x@y.de\r\n");
    EXPECT_EQ(jobField("X3"), "Lager Nord");
    // The caller's request is cleaned as well, not just the record.
    EXPECT_EQ(mail.destination, "kunde@firma.example  bcc=spion@example.org");
    EXPECT_TRUE(log.hasWarning("tarvo.shipping", {"destination", "replaced by blanks"}))
        << log.dump();
    EXPECT_TRUE(log.hasWarning("tarvo.shipping", {"further destinations", "replaced by blanks"}))
        << log.dump();
}

} // namespace
