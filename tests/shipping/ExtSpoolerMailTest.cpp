/*
 * Drives the mail and fax side of TExtSpooler end to end: a test registers an action for the send
 * dialog, asks for a destination, lets the dialog close, then posts or cancels the spool record
 * left open. What was written is read back through a second connection, as an output program would
 * see it. The fixture supplies the address, account, signature and settings data, and restores
 * shared settings afterwards. Registration has to come before the destination call, because that
 * call runs the dialog. Further tests call the address lookup and the end text parser directly,
 * without a dialog.
 */
#include "shipping/ExtSpooler.h"

#include "SpoolFixture.h"
#include "core/BlobCompression.h"
#include "core/PermissionList.h"
#include "core/Telephone.h"
#include "core/TextUtils.h"
#include "core/UserMode.h"
#include "platform/files/Process.h"
#include "platform/files/Stream.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "records/AdressExtraSetup.h"
#include "sending/Accounts.h"
#include "sending/CalcModule.h"
#include "sending/CalcTable.h"
#include "sending/SendDlg.h"
#include "sending/SendProviders.h"
#include "settings/Settings.h"
#include "shipping/DestinationNumbersGet.h"
#include "support/AddressMemos.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/SuiteTable.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/menus/MenuItems.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::Cp1252;
using testsupport::Cell;

// One account line of the account file: name and kind, the other columns empty.
std::string accountLine(const std::string &name)
{
    // The column count comes from the account code, so the line stays as wide as its reader
    // expects. Only two positions are filled: for "Post", column 16 holds "0", column 17 is empty
    // and column 18 holds "Post". Each column is quoted and followed by a comma, the last one too.
    std::string text;
    for (int i = 0; i < office::AccountColumnCount; ++i)
        text += "\"" + std::string(i == 18 ? name : i == 16 ? "0" : "") + "\",";
    return text + "\r\n";
}

// Converts the entries to Cp1252 bytes, so that they compare directly with the byte strings used
// in the expectations.
std::vector<std::string> listEntries(const QListWidget &list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.count(); ++i)
        entries.push_back(Cp1252::fromQString(list.item(i)->text()));
    return entries;
}

// A suite folder with everything a mail job reads: the module's database with its settings
// rows, an address with extra values and further contacts, the accounts and their assignment,
// a signature with a script block and an automatic attachment; next to the program the
// subject template of invoices. The document is an invoice whose end text prepares a send.
class ExtSpoolerMailTest : public spooltest::SpoolFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the folders and files below are placed under its
        // directory. The workstation values are saved before anything here changes them, since
        // TearDown writes them back into settings that outlive the test.
        SpoolFixture::SetUp();
        m_savedWorkstation = settings::Settings().UserPrinterDef;
        // This name ties two pieces of test data together: the account assignment below is written
        // for "eva", and the signature's "[Name]" becomes "eva" in the job.
        core::Identity().UserName = "eva";
        records::AdressExtraSetup().LoadFromSetup("", "");

        moduleFolder = dir.path() + "DB/";
        std::filesystem::create_directories(moduleFolder);
        // The tables are created on disk before the connection opens them. The row with Ident
        // 14500 is the source of the job's HTML_TextPart, which the first mail test expects to be
        // "<p>Briefkopf</p>".
        testsupport::SuiteTable("setup")
            .autoInc("ID")
            .integer("Ident")
            .text("StringItem", 100)
            .memo("MemoItem")
            .blob("logo")
            .index("IDENT", "Ident")
            .row({{"Ident", 2001}, {"StringItem", "Telefon"}})
            .row({{"Ident", 3001}, {"StringItem", "1"}})
            .row({{"Ident", 2002}, {"StringItem", "Mail"}})
            .row({{"Ident", 2003}, {"StringItem", "Anrede"}})
            .row({{"Ident", 3003}, {"StringItem", "2"}})
            .row({{"Ident", 15004}, {"StringItem", "2"}})
            .row({{"Ident", 14500}, {"MemoItem", Cell::bytes("<p>Briefkopf</p>")}})
            .row({{"Ident", 14501}, {"MemoItem", Cell::bytes("1,5\r\n2\r\n1\r\n0\r\n1\r\n3\r\n")}})
            .create(moduleFolder);
        testsupport::SuiteTable("Adressen")
            .autoInc("ID")
            .text("KNR", 20)
            .text("ABT", 40)
            .text("NNAME", 40)
            .text("ADR_42_", 10)
            .text("ORT", 40)
            .text("adr_47_", 20)
            .memo("MEMO")
            .blob("EXTB")
            .row({{"KNR", "K-200"}, {"NNAME", "Andere"}})
            .row({{"KNR", "K-100"},
                  {"ABT", "Berg GmbH"},
                  {"NNAME", "Berg"},
                  {"ADR_42_", "70173"},
                  {"ORT", "Stuttgart"},
                  {"MEMO",
                   Cell::bytes(testsupport::extraValuesMemo(
                       {{0, "0711 2233"}, {11, "info@berg.de"}, {2, "Sehr geehrte Frau Berg,"}}))},
                  {"EXTB", Cell::bytes(testsupport::moreDataExtb({"Meier,,0711 123,m@berg.de"}))}})
            .create(moduleFolder);
        module = std::make_unique<platform::DbConnection>(moduleFolder);
        module->connect();
        platform::DbTable setupTable(module.get(), "setup");
        setupTable.open();
        settings::Settings().LoadFromTable(setupTable);
        settings::Settings().AutoActionItems.GetItem(0).BCC = "archiv@firma.de\r\nchef@firma.de";
        // The workstation's values after the settings' load, which reads them anew.
        settings::TUserPrinterDef &ws = settings::Settings().UserPrinterDef;
        ws.DefaultPrinter = "Laser 1";
        ws.DBIN = "Schacht 2";
        ws.DuplexType = 1;
        ws.FaxPrinter = "Faxdrucker";
        ws.Copies_Caption_op[0] = "Original";
        ws.UsePrinterDialog = false;
        ws.mailMAPI = false;
        addresses = std::make_unique<platform::DbTable>(module.get(), "Adressen");
        addresses->open();

        std::filesystem::create_directories(moduleFolder + "EmailAccounts");
        // Two files work together here: the first describes the accounts, the second says which of
        // them the user may pick. Vertrieb stands before Post in both, so a test that selects Post
        // can tell a real choice from the default order.
        testsupport::writeFileBytes(moduleFolder + "EmailAccounts/all_accounts_qz.txt",
                                    accountLine("Vertrieb") + accountLine("Post"));
        testsupport::writeFileBytes(moduleFolder + "EmailAccounts/accounts_qz.txt",
                                    "eva=Vertrieb,Post\r\n");

        std::filesystem::create_directories(moduleFolder + "MAILSIGNING/ATTACH0");
        // Holds one placeholder and one script, so that both kinds of replacement are exercised:
        // for this user and document number the result is "Gruss eva" and "Beleg 11".
        testsupport::writeFileBytes(
            moduleFolder + "MAILSIGNING/0-1.TXT",
            "Gruss [Name]\r\nBeleg [SCRIPTCODEBEGIN]Result := NUM;[SCRIPTCODEEND]\r\n");
        // The list names the file without a folder; the job has to carry it with its full path
        // below ATTACH0.
        testsupport::writeFileBytes(moduleFolder + "MAILSIGNING/0-3.TXT", "logo.png\r\n");
        testsupport::writeFileBytes(moduleFolder + "MAILSIGNING/ATTACH0/logo.png", "PNG");

        // Used for the subject when the end text prepares no send. With the values below it gives
        // "Rechnung 4711 Kunde K-100".
        testsupport::writeFileBytes(dir.file("RECHNUNG-SUBJECTUSERTEXT.TXT"),
                                    "Rechnung [NUMMER] Kunde [KNR]\r\n");
        std::filesystem::create_directories(dir.path() + "Belege");
        invoicePdf = dir.path() + "Belege/a.pdf";
        testsupport::writeFileBytes(invoicePdf, "%PDF");

        document.Id = 77;
        document.Number = 4711;
        document.Type = 1;
        document.Kind = 1;
        // The key is passed as text and has to match the ID given to the second address row.
        document.AddressId = "2";
        document.CustomerNumber = "K-100";
        document.Reference = "Ref";
        document.InfoTexts[3] = "Lager";
        document.Amount = 119.5;
        document.EndTextLabel = "Versand";
        // The first line prepares a complete send: destination, caption, attachment, subject and
        // body. The second has brackets too, but a date in them, so it must not become a
        // destination. The literal is split after \xAC because the A of "Anbei" is a hex digit and
        // would be read as part of the escape.
        document.EndText = "Versand - Kopie [buchhaltung@kunde.de] Buchhaltung, Anh\xE4nge, \""
                           + invoicePdf
                           + "\", Betreff, Kopie der Rechnung, Text, Hallo\xAC"
                             "Anbei\r\nTermin [12.05.2026]\r\n";

        spooler = std::make_unique<shipping::TExtSpooler>();
        spooler->AttachDatabase(module.get());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a spooler
        // without its database. TearDown still runs.
        ASSERT_TRUE(spooler->OpenSpoolDatabase(false));
    }
    void TearDown() override
    {
        // Goes from user to used: the spooler is attached to the module's connection and the
        // address table reads through it, so the connection is released last.
        spooler.reset();
        addresses.reset();
        module.reset();
        office::SendPluginExChange().Providers.Clear();
        // A test may have installed a callback that refers to its own local variables. These are
        // gone once the body has returned, so the callback is taken out before another test could
        // reach it.
        office::SendPluginExChange().OnCalcTable = nullptr;
        settings::Settings().UserPrinterDef = m_savedWorkstation;
        records::AdressExtraSetup().Clear();
        SpoolFixture::TearDown();
    }

    // Answers the send dialog once it is up.
    static void answer(std::function<void(office::TSendDlg &)> act)
    {
        // Has to be called before choose(): the dialog runs inside ChooseDestination, which
        // returns only after the action has closed it. Actions may therefore capture the test's
        // locals by reference. An action that neither confirms nor cancels would leave the call
        // waiting.
        testsupport::whenShown<office::TSendDlg>(std::move(act));
    }

    // A job for the fixture's document and its address table.
    shipping::TMailJobRequest documentRequest()
    {
        shipping::TMailJobRequest mail;
        mail.document = &document;
        mail.addresses = addresses.get();
        return mail;
    }

    // Runs the dialog and, when a job is to be written, leaves the spool table on a new record
    // that is not yet posted. The caller then finishes it with postJob() or drops it with
    // CancelJob(). Copies and PDF mode are passed by reference but not looked at here.
    int choose(shipping::TMailJobRequest &mail, std::string *provider = nullptr)
    {
        int copies = 1;
        int pdfMode = shipping::PdfModeNone;
        return spooler->ChooseDestination(true, true, 0, copies, pdfMode, mail, provider);
    }

    // What the document printer does after the destination: the record and its lines go in
    // one transaction.
    void postJob(int lines, std::chrono::milliseconds pause = 0ms)
    {
        // Opened before the first post, so that the record and its lines become visible together.
        // If anything below throws, the transaction object is destroyed without a commit and both
        // are rolled back.
        platform::DbTransaction transaction(spooler->Database().Connection());
        platform::DbTable &spool = spooler->Spool();
        spool.fieldByName("PrintName").setAsString("Rechnung");
        spool.post();
        // The ID is read only after the post, and links the lines to the record through idmain.
        const std::int64_t id = spool.fieldByName("ID").asInteger();
        platform::DbTable &det = spooler->Database().Det();
        for (int i = 0; i < lines; ++i) {
            det.append();
            det.fieldByName("d1").setAsString("Position " + std::to_string(i));
            det.fieldByName("idmain").setAsInteger(id);
            det.post();
            // Stretches the time during which the job is half written. With 60 lines and 2 ms the
            // transaction stays open for at least 120 ms, long enough for a reader in another
            // process to look at it repeatedly.
            std::this_thread::sleep_for(pause);
        }
        transaction.commit();
    }

    std::string moduleFolder;
    std::string invoicePdf;
    std::unique_ptr<platform::DbConnection> module;
    std::unique_ptr<platform::DbTable> addresses;
    std::unique_ptr<shipping::TExtSpooler> spooler;
    shipping::TSpoolDocument document;
    testsupport::TempDir tmp;
    // Sends temporary files into this test's own folder, where they can be counted. It must stay
    // declared after tmp: it needs that path when constructed, and is destroyed first, so the
    // variable is reset before the folder object goes away.
    testsupport::EnvScope tmpScope{"TMPDIR", tmp.path()};

private:
    settings::TUserPrinterDef m_savedWorkstation;
};

// The job as an output program reads it, with a connection of its own.
struct Job
{
    // Moves to the last record, so the accessors below read the newest job when there are several.
    // It has to be built after the commit, because uncommitted records do not show on a connection
    // of its own.
    explicit Job(const std::string &folder)
        : files(folder)
    {
        files.spool.last();
    }
    int count() { return files.spool.recordCount(); }
    std::string s(const char *field) { return files.spool.fieldByName(field).asString(); }
    std::string bytes(const char *field) { return files.spool.fieldByName(field).asBytes(); }
    std::int64_t i(const char *field) { return files.spool.fieldByName(field).asInteger(); }
    bool b(const char *field) { return files.spool.fieldByName(field).asBoolean(); }
    spooltest::SpoolFiles files;
};

// Follows one job through three stages: what the dialog was given, what came back in the request,
// and what was written to the spool. Dialog values are copied out inside the action, since the
// dialog and its address data are gone once choose() returns.
TEST_F(ExtSpoolerMailTest, MailJobCarriesDestinationAccountTextsAttachmentsAndSignature)
{
    std::vector<std::string> offered;
    std::string salutation;
    std::string moreData;
    office::TKX7Parameter kx7;
    QString htmlHint;
    bool htmlUnderlined = false;
    int accounts = 0;
    answer([&](office::TSendDlg &d) {
        offered = listEntries(*d.FlatListBox_FaxNedit);
        salutation = d.Salutation;
        moreData = d.AddressExtraData;
        kx7 = d.KX7Data;
        htmlHint = d.schtml->toolTip();
        htmlUnderlined = d.schtml->font().underline();
        accounts = d.DCAC->count();
        // Picks the second of the two assigned accounts, so the checks on "ac=" and on the account
        // file cannot pass by default order alone.
        d.DCAC->setCurrentIndex(d.DCAC->findText(QStringLiteral("Post")));
        d.DCCC->setText("chef@kunde.de");
        d.SC_ReadReceiptTo->setChecked(true);
        d.SetPriority(2);
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail = documentRequest();
    // These values come from the caller, not from the dialog. They reach the record as MAILTYPE,
    // MAILADDINFOS and X3.
    mail.mailType = "html";
    mail.extraDestinations = {"lager@firma.de"};
    mail.extraDestinationText = "Lager informieren";
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    postJob(2);

    // The prepared send of the end text leads; the date line gives none.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "buchhaltung@kunde.de");
    EXPECT_NE(std::find(offered.begin(), offered.end(), "info@berg.de"), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Meier, m@berg.de"), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), "12.05.2026"), offered.end());
    EXPECT_EQ(salutation, "Sehr geehrte Frau Berg,");
    EXPECT_NE(moreData.find("Meier"), std::string::npos);
    EXPECT_EQ(kx7.Adress.AdressId, 2);
    EXPECT_EQ(kx7.Adress.KNR, "K-100");
    EXPECT_EQ(kx7.Adress.PLZ, "70173");
    EXPECT_EQ(kx7.Adress.NNAME, "Berg");
    EXPECT_TRUE(htmlHint.contains(QStringLiteral("Automatische Signatur ist vorhanden!")));
    EXPECT_TRUE(htmlHint.contains(QStringLiteral("logo.png")));
    EXPECT_TRUE(htmlUnderlined);
    EXPECT_EQ(accounts, 2);
    // The address record lives only as long as the dialog.
    EXPECT_EQ(spooler->DestinationAddress().Adress.AdressId, 0);
    EXPECT_EQ(mail.destination, "buchhaltung@kunde.de");
    EXPECT_TRUE(mail.isMail);
    // The prepared send's own subject takes precedence over the invoice template, which would have
    // given "Rechnung 4711 Kunde K-100".
    EXPECT_EQ(mail.subject, "Kopie der Rechnung");
    EXPECT_EQ(mail.mailType, "html");

    Job job(spoolFolder());
    ASSERT_EQ(job.count(), 1);
    EXPECT_EQ(job.i("PRIO"), 5);
    EXPECT_TRUE(job.b("ISMAIL"));
    EXPECT_EQ(job.s("DEST"), "Mail");
    EXPECT_EQ(job.s("DESTINFO"), "Email");
    EXPECT_EQ(job.s("PRINTERNAME"), "Faxdrucker");
    EXPECT_EQ(job.s("PRINTERBIN1"), "\"Schacht 2\"");
    EXPECT_EQ(job.s("Caption"), "Original");
    EXPECT_EQ(job.s("RTPID"), "1");
    EXPECT_EQ(job.s("MAILTYPE"), "html");
    EXPECT_EQ(job.s("Faxnumber"), "<buchhaltung@kunde.de>");
    // Shows the field's full layout, empty entries included: "to=" and "bcc=" are written without
    // a value, addresses are put in angle brackets, and the chosen account follows as "ac=". The
    // main destination is not repeated here, as it stands in Faxnumber.
    EXPECT_EQ(job.bytes("DESTADRESS"),
              "to=\r\ncc=<chef@kunde.de>\r\nbcc=\r\nac=Post\r\n"
              "autobcc=<archiv@firma.de>, <chef@firma.de>\r\n");
    EXPECT_TRUE(job.b("ReadReceiptTo"));
    EXPECT_EQ(job.i("MessagePriority"), 2);
    // The prepared send's file comes first and the signature's automatic attachment after it. Both
    // have full paths, one per line.
    EXPECT_EQ(job.bytes("ATTACH"),
              invoicePdf + "\r\n" + moduleFolder + "MAILSIGNING/ATTACH0/logo.png\r\n");
    EXPECT_EQ(job.bytes("MAILADDINFOS"), "lager@firma.de\r\n");
    EXPECT_EQ(job.s("X3"), "Lager informieren");
    // "[Name]" is the user, the script sees the number without its first two characters.
    EXPECT_EQ(job.bytes("Sign"),
              "Gruss eva\r\nBeleg 11\r\nSignImageDir=\"" + moduleFolder + "MAILSIGNING/\"");
    EXPECT_EQ(job.bytes("HTML_TextPart"), "<p>Briefkopf</p>");
    EXPECT_EQ(job.bytes("HTML_OtherPart"),
              core::LinesToText(settings::Settings().Html.OptionLines()));

    // The account file holds the chosen account first.
    const std::string accountFile = job.s("SMTP_S_INI");
    // Also guards the next line: an empty or missing path stops the test here, before the last
    // four characters are cut from a string that might be shorter.
    ASSERT_TRUE(std::filesystem::exists(accountFile)) << accountFile;
    EXPECT_EQ(accountFile.substr(accountFile.size() - 4), ".sac");
    office::TAccounts written;
    platform::MemoryStream stream(testsupport::readFileBytes(accountFile));
    written.LoadFromStream(stream);
    ASSERT_GE(written.Count(), 1);
    EXPECT_EQ(written.Items(0).Name, "Post");

    // The two user-mode keys of the mail texts are there to change.
    EXPECT_EQ(core::UserModeReadString("TSendTargetChanger.ShowMailAdressFirst", ""), "1");
    EXPECT_EQ(core::UserModeReadString("TSendTargetChanger.Text.InitialDirUseMandantDir", ""), "0");
}

// Runs each way of losing a job on the same spooler, one after the other. Every round therefore
// also shows that the loss before it left the spooler able to take a new job.
TEST_F(ExtSpoolerMailTest, MailJobThatFailsAfterItsAccountFileWasWrittenLeavesNoAccountFile)
{
    // The account file holds the account's password: a job that is not written takes it along.
    struct Case
    {
        const char *name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"the document printer's transaction rolls back after the post",
         [this] {
             // Leaves the scope without a commit, so the destructor rolls back a record that was
             // already posted. The account file lies outside the database and does not vanish with
             // the rollback; it has to be removed separately.
             platform::DbTransaction transaction(spooler->Database().Connection());
             spooler->Spool().post();
             platform::DbTable &det = spooler->Database().Det();
             det.append();
             det.fieldByName("idmain").setAsInteger(spooler->Spool().fieldByName("ID").asInteger());
             det.post();
             // A later line fails: the transaction goes back.
         }},
        {"the commit waits for a reader in vain",
         [this] {
             // With the wait limited to 300, the commit gives up while the reader still holds the
             // table. The reader is released when this function ends, before the job count is
             // checked. The limit stays set on the spooler for the rounds that follow.
             spooler->Database().setLockWait(300);
             spooltest::SpoolReader reader(spoolFolder() + "SPOOL.ADT");
             ASSERT_TRUE(reader.reading());
             EXPECT_ANY_THROW(postJob(2));
         }},
        {"the job is cancelled before its post", [this] { spooler->CancelJob(); }},
    };
    // Searches the whole temporary folder by extension instead of testing one path, so a copy left
    // under another name or in a subfolder is found as well.
    const auto accountFiles = [this] {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(tmp.path()))
            if (entry.path().extension() == ".sac")
                found.push_back(entry.path().string());
        return found;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer([](office::TSendDlg &d) { d.FlatButton_change_faxnumber->Click(); });
        shipping::TMailJobRequest mail = documentRequest();
        ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
        // Read from the record that is still being inserted. After the loss the value can no
        // longer be fetched, so the path has to be remembered now.
        const std::string accountFile = spooler->Spool().fieldByName("SMTP_S_INI").asString();
        ASSERT_TRUE(std::filesystem::exists(accountFile)) << accountFile;

        c.fail();
        // Called after each kind of loss, also after the case that has already cancelled, so
        // cancelling twice in a row has to be harmless.
        spooler->CancelJob();
        EXPECT_FALSE(std::filesystem::exists(accountFile)) << accountFile;
        EXPECT_EQ(accountFiles(), std::vector<std::string>{});
        EXPECT_EQ(Job(spoolFolder()).count(), 0);
    }

    // A job that is committed keeps its file for the output program.
    answer([](office::TSendDlg &d) { d.FlatButton_change_faxnumber->Click(); });
    shipping::TMailJobRequest mail = documentRequest();
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    postJob(1);
    Job job(spoolFolder());
    ASSERT_EQ(job.count(), 1);
    // Compares the whole list: the file named in the record is there, and the lost jobs before it
    // have left nothing beside it.
    EXPECT_EQ(accountFiles(), std::vector<std::string>{job.s("SMTP_S_INI")});
}

TEST_F(ExtSpoolerMailTest, RepeatedJobGoesWithoutDialogAndTakesTheLastAttachmentsAndSubject)
{
    answer([](office::TSendDlg &d) { d.FlatButton_change_faxnumber->Click(); });
    shipping::TMailJobRequest first;
    first.document = &document;
    first.addresses = addresses.get();
    ASSERT_EQ(choose(first), shipping::DestinationGoOn);
    postJob(1);

    // Names its destination in advance and brings no address table. Subject and attachments are
    // left empty, so whatever they contain afterwards was filled in by the spooler.
    shipping::TMailJobRequest again;
    again.document = &document;
    again.destination = "buchhaltung@kunde.de";
    {
        // A dialog shown now would be refused (and noticed); the watch ends with the job.
        QObject guard;
        bool dialogShown = false;
        testsupport::whenShown<office::TSendDlg>(
            [&](office::TSendDlg &d) {
                dialogShown = true;
                // Closes an unexpected dialog, so that the test fails on its checks and does not
                // hang in a window nobody answers.
                d.reject();
            },
            &guard);
        ASSERT_EQ(choose(again), shipping::DestinationGoOn);
        postJob(1);
        EXPECT_FALSE(dialogShown);
    }
    EXPECT_EQ(again.subject, "Kopie der Rechnung");
    EXPECT_EQ(again.attachments, std::vector<std::string>{invoicePdf});
    Job job(spoolFolder());
    ASSERT_EQ(job.count(), 2);
    EXPECT_EQ(job.s("DEST"), "Mail");
    // rfind with position 0 is a test for the beginning of the string. The invoice has to come
    // first, but more may follow, since the request's own attachments hold only the invoice while
    // the record can also carry the signature's file.
    EXPECT_EQ(job.bytes("ATTACH").rfind(invoicePdf + "\r\n", 0), 0u);

    // The next job asks again and finds nothing kept from the repeated one.
    answer([](office::TSendDlg &d) {
        d.FlatEdit_faxnumber_->setText("x@y.de");
        d.FlatButton_change_faxnumber->Click();
    });
    // An empty request without a document, so any subject or attachment found in it could only be
    // left over from the jobs before.
    shipping::TMailJobRequest third;
    ASSERT_EQ(choose(third), shipping::DestinationGoOn);
    EXPECT_EQ(third.destination, "x@y.de");
    EXPECT_TRUE(third.attachments.empty());
    EXPECT_TRUE(third.subject.empty());
    spooler->CancelJob();
}

TEST_F(ExtSpoolerMailTest, FaxNumberGoesToTheFaxPrinterWithoutTraysOrAccount)
{
    // Takes away the prepared send. Otherwise its mail address would be the suggestion and its
    // subject would hide the one from the template.
    document.EndText.clear();
    std::string subjectShown;
    answer([&](office::TSendDlg &d) {
        subjectShown = Cp1252::fromQString(d.edsubject->text());
        d.FlatEdit_faxnumber_->setText("0711 / 98 76 54");
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail = documentRequest();
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    postJob(1);

    // Without a prepared send the subject comes from the invoices' template.
    EXPECT_EQ(subjectShown, "Rechnung 4711 Kunde K-100");
    EXPECT_EQ(mail.subject, "Rechnung 4711 Kunde K-100");
    EXPECT_FALSE(mail.isMail);
    // The expected number is calculated with the same function the spooler's result should match,
    // not written out. The check that it is not empty keeps two empty strings from counting as
    // agreement.
    const std::string number = core::CanonicalPhoneNumber("0711 / 98 76 54", 0);
    ASSERT_FALSE(number.empty());
    Job job(spoolFolder());
    ASSERT_EQ(job.count(), 1);
    EXPECT_EQ(job.s("DEST"), "Fax");
    EXPECT_EQ(job.s("DESTINFO"), "Printer");
    EXPECT_EQ(job.s("PRINTERNAME"), "Faxdrucker");
    EXPECT_EQ(job.s("PRINTERBIN1"), "");
    EXPECT_EQ(job.s("Caption"), "");
    EXPECT_EQ(job.s("RTPID"), "");
    EXPECT_EQ(job.s("Faxnumber"), number);
    EXPECT_FALSE(job.b("ISMAIL"));
    EXPECT_EQ(job.i("PRIO"), 5);
    EXPECT_EQ(job.s("SMTP_S_INI"), "");
    EXPECT_EQ(job.bytes("Sign"), "");
    EXPECT_EQ(job.bytes("HTML_TextPart"), "");
}

// Covers the full way back after a cancel: the callback runs exactly once with 0, the spool table
// is no longer inserting, the address data is cleared and the busy state is back at zero.
TEST_F(ExtSpoolerMailTest, CancelGivesOneAndNoRecord)
{
    answer([](office::TSendDlg &d) { d.FlatButtonbreak->Click(); });
    std::vector<int> cancelCalls;
    shipping::TMailJobRequest mail = documentRequest();
    mail.onCancel = [&](int code) { cancelCalls.push_back(code); };
    EXPECT_EQ(choose(mail), shipping::DestinationCancelled);
    EXPECT_EQ(cancelCalls, std::vector<int>{0});
    EXPECT_NE(spooler->Spool().state(), platform::DataSetState::Insert);
    EXPECT_EQ(spooler->DestinationAddress().Adress.AdressId, 0);
    EXPECT_EQ(Job(spoolFolder()).count(), 0);
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(ExtSpoolerMailTest, TheDocumentsUpperAndLowerTextsReachTheDialogsBody)
{
    document.HasUpperText = true;
    document.HasLowerText = true;
    document.UpperText = "{\\rtf1\\ansi Oben\\par}";
    document.LowerText = "{\\rtf1\\ansi Unten\\par}";
    bool offered = false;
    std::string body;
    answer([&](office::TSendDlg &d) {
        offered = d.UpperTextItem->Visible() && d.UpperLowerTextItem->Visible();
        // Empties the body first, because the prepared send may have filled it. What is read
        // afterwards comes from the menu item alone: both texts without their RTF markup, joined
        // by one line break.
        d.SetBodyText({});
        d.UpperLowerTextItem->Click();
        body = d.BodyText();
        d.FlatButtonbreak->Click();
    });
    shipping::TMailJobRequest mail;
    mail.document = &document;
    mail.addresses = addresses.get();
    EXPECT_EQ(choose(mail), shipping::DestinationCancelled);
    EXPECT_TRUE(offered);
    EXPECT_EQ(body, "Oben\r\nUnten");
}

TEST_F(ExtSpoolerMailTest, MapiTakesTheFirstAddressAndTheOthersAsCopies)
{
    // Changed after SetUp, so it applies to this test only; TearDown puts the saved workstation
    // values back.
    settings::Settings().UserPrinterDef.mailMAPI = true;
    settings::Settings().UserPrinterDef.mailMAPI_Index = "2";
    settings::Settings().UserPrinterDef.mailMAPI_Profil = "Outlook";
    answer([](office::TSendDlg &d) {
        d.FlatEdit_faxnumber_->setText("a@b; c@d");
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail = documentRequest();
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    postJob(1);
    EXPECT_EQ(mail.destination, "a@b");
    EXPECT_EQ(spooler->SendDestination().Cc, "c@d");
    Job job(spoolFolder());
    EXPECT_EQ(job.s("Faxnumber"), "a@b");
    EXPECT_EQ(job.s("DEST"), "Mail");
    EXPECT_NE(job.bytes("DESTADRESS").find("\r\ncc=<c@d>\r\n"), std::string::npos);
    // The first and third lines are the index and the profile set above.
    EXPECT_EQ(job.s("X4"), "2\r\n0\r\nOutlook\r\n");
}

// How the destination field splits into the destination and its copies.
struct SplitCase
{
    const char *name;
    bool mapi;
    const char *typed;
    const char *ccField;
    const char *destination;
    const char *cc;
};

// Inherits the whole fixture and adds the parameter, so each case starts from fresh tables and
// settings.
class DestinationSplit : public ExtSpoolerMailTest, public testing::WithParamInterface<SplitCase>
{
};

TEST_P(DestinationSplit, FirstAddressIsTheDestinationTheOthersCopies)
{
    const SplitCase &c = GetParam();
    settings::Settings().UserPrinterDef.mailMAPI = c.mapi;
    answer([&c](office::TSendDlg &d) {
        d.FlatEdit_faxnumber_->setText(Cp1252::toQString(c.typed));
        // Written even when the case has no copies, so that the field holds exactly what the case
        // states. The request has no document or addresses, which leaves the typed text as the
        // only source of the destination.
        d.DCCC->setText(Cp1252::toQString(c.ccField));
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail;
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    EXPECT_EQ(mail.destination, c.destination);
    EXPECT_EQ(spooler->SendDestination().Cc, c.cc);
    EXPECT_TRUE(mail.isMail);
    spooler->CancelJob();
}

INSTANTIATE_TEST_SUITE_P(
    Fields,
    DestinationSplit,
    testing::Values(
        SplitCase{"mapi splits at semicolons and blanks", true, "a@b; c@d", "", "a@b", "c@d"},
        SplitCase{"mapi keeps only addresses", true, "Hans <a@b>, x c@d", "", "a@b", "c@d"},
        SplitCase{"the parser splits off the first address",
                  false,
                  "Hans a@b.de c@d.de",
                  "e@f.de",
                  "Hans a@b.de",
                  "c@d.de e@f.de"},
        SplitCase{"brackets around an address go", false, "[a@b.de]", "", "a@b.de", ""}),
    testsupport::namedBy(&SplitCase::name));

// Shows that DestinationGoOn does not by itself mean that a record is waiting. When a provider was
// chosen, its name comes back through the output argument and there is nothing to post, so a
// caller has to look at that name first.
TEST_F(ExtSpoolerMailTest, SendProviderRunsInsteadOfAJob)
{
    testsupport::TempDir runtime;
    testsupport::EnvScope runtimeScope("TARVO_RUNTIME_DIR", runtime.path());
    std::filesystem::copy_file(testsupport::testProgramDir() + "calcmodule_test.so",
                               dir.file("calc.so"));
    auto provider = std::make_unique<office::TProviderData>();
    provider->Caption = "Archiv";
    provider->FileName = "calc.so";
    // Hands ownership to the shared list, and the local pointer is empty from here on. The key is
    // also the text that is typed into the dialog to choose the provider.
    office::SendPluginExChange().Providers.Add("Archiv", std::move(provider));
    int calls = 0;
    // Takes the place of the calculation and answers in phase 1 with a single row. The counter
    // proves that the provider path was really taken, which the missing spool record alone would
    // not show.
    office::SendPluginExChange().OnCalcTable = [&calls](const std::string &,
                                                        platform::MemTable &table,
                                                        bool,
                                                        int phase,
                                                        std::uint8_t,
                                                        std::string &) {
        ++calls;
        if (phase == 1)
            office::AppendCalcRow(table, "Reply", "WRITEEXTERN");
    };
    spooler->SetListSendProviders(true);

    std::vector<std::string> offered;
    answer([&](office::TSendDlg &d) {
        offered = listEntries(*d.FlatListBox_FaxNedit);
        d.FlatEdit_faxnumber_->setText("Archiv");
        d.FlatButton_change_faxnumber->Click();
    });
    shipping::TMailJobRequest mail = documentRequest();
    std::string chosenProvider;
    EXPECT_EQ(choose(mail, &chosenProvider), shipping::DestinationGoOn);
    EXPECT_EQ(chosenProvider, "Archiv");
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(ui.messages.empty());
    // Listed after the prepared send, before the address's own destinations.
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[1], "Archiv");
    EXPECT_NE(spooler->Spool().state(), platform::DataSetState::Insert);
    EXPECT_EQ(spooler->DestinationAddress().Adress.AdressId, 0);
    EXPECT_EQ(Job(spoolFolder()).count(), 0);
}

TEST_F(ExtSpoolerMailTest, ObserverNeverSeesTheJobBeforeItIsComplete)
{
    const std::string log = dir.file("observer.log");
    // Started before the job exists, so its polling covers the whole time in which the record and
    // its lines are written.
    const int pid = startObserver(log);
    ASSERT_GT(pid, 0);
    answer([](office::TSendDlg &d) { d.FlatButton_change_faxnumber->Click(); });
    shipping::TMailJobRequest mail = documentRequest();
    ASSERT_EQ(choose(mail), shipping::DestinationGoOn);
    postJob(60, 2ms);
    // The log is read only after the observer has ended, otherwise its last entries could still be
    // missing.
    platform::waitProcessExit(pid);

    const spooltest::ObserverLog seen = spooltest::readObserverLog(log);
    ASSERT_EQ(seen.seen.size(), 1u);
    // The observer saw the job once, and already with its final priority and all 60 lines. The
    // number of polls is checked as well: an observer that hardly looked would report no early
    // sighting either.
    EXPECT_EQ(seen.seen[0].prio, 5) << "the job was visible before it was complete";
    EXPECT_EQ(seen.seen[0].lines, 60);
    EXPECT_GT(seen.polls, 20);
    EXPECT_TRUE(seen.unexpected.empty());
}

// The format boxes follow the document's kind and the preferred format.
struct FormatCase
{
    const char *name;
    int kind;
    const char *preferred;
    bool textEnabled;
    bool pdfEnabled;
    const char *checked;
};

class MailFormats : public ExtSpoolerMailTest, public testing::WithParamInterface<FormatCase>
{
};

TEST_P(MailFormats, BoxesAreOfferedByDocumentKind)
{
    // The request carries the document, whose end text prepares a mail destination, and that
    // enables the boxes. Without it they could be disabled for a reason unrelated to the kind.
    const FormatCase &c = GetParam();
    document.Kind = c.kind;
    bool textEnabled = false;
    bool pdfEnabled = false;
    std::string checked;
    // Looked at once the prepared mail destination has enabled the mail panel.
    answer([&](office::TSendDlg &d) {
        textEnabled = d.sctxt->isEnabled();
        pdfEnabled = d.scpdf->isEnabled();
        // Gives the first checked box in the order text, pdf, html, or an empty string if none is
        // checked, so a missing preselection fails the comparison.
        checked = d.sctxt->Checked()    ? "txt"
                  : d.scpdf->Checked()  ? "pdf"
                  : d.schtml->Checked() ? "html"
                                        : "";
        d.FlatButtonbreak->Click();
    });
    shipping::TMailJobRequest mail;
    mail.document = &document;
    mail.mailType = c.preferred;
    EXPECT_EQ(choose(mail), shipping::DestinationCancelled);
    EXPECT_EQ(textEnabled, c.textEnabled);
    EXPECT_EQ(pdfEnabled, c.pdfEnabled);
    EXPECT_EQ(checked, c.checked);
}

// In the last case text and pdf are both enabled and "rtf" matches neither, so html is the
// fallback and not just the only box left.
INSTANTIATE_TEST_SUITE_P(
    Kinds,
    MailFormats,
    testing::Values(FormatCase{"kind 0 offers pdf and html", 0, "pdf", false, true, "pdf"},
                    FormatCase{"kind 1 offers text too", 1, "txt", true, true, "txt"},
                    FormatCase{"other kinds offer html alone", 3, "html", false, false, "html"},
                    FormatCase{"an unknown format starts with html", 1, "rtf", true, true, "html"}),
    testsupport::namedBy(&FormatCase::name));

// The constructor does the whole lookup and fills the variables passed to it. The four calls share
// the same variables on purpose: each one is checked against what the call before left in them.
TEST_F(ExtSpoolerMailTest, DestinationNumbersOfTheDocumentsAddress)
{
    office::TKX7Parameter address;
    std::string moreData;
    std::string salutation = "alt";
    std::vector<std::string> destinations{"alt@x.de"};
    shipping::TDestinationNumbersGet found(
        addresses.get(), address, moreData, salutation, destinations, "2");
    EXPECT_TRUE(found.Found());
    EXPECT_EQ(salutation, "Sehr geehrte Frau Berg,");
    EXPECT_EQ(moreData, "Meier,,0711 123,m@berg.de\r\n");
    EXPECT_EQ(destinations.front(), "info@berg.de"); // mail addresses first by default
    EXPECT_EQ(std::count(destinations.begin(), destinations.end(), "alt@x.de"), 0);
    EXPECT_EQ(address.Adress.AdressId, 2);
    EXPECT_EQ(address.Adress.ABT, "Berg GmbH");
    EXPECT_EQ(address.Adress.Ort, "Stuttgart");

    core::UserModeWriteBool("TSendTargetChanger.ShowMailAdressFirst", false);
    shipping::TDestinationNumbersGet numbersFirst(
        addresses.get(), address, moreData, salutation, destinations, "2");
    // With the order switched, a phone number leads, so the first entry contains no @.
    EXPECT_EQ(destinations.front().find('@'), std::string::npos);

    // An unknown address clears what the dialog would show; no table touches nothing.
    shipping::TDestinationNumbersGet missing(
        addresses.get(), address, moreData, salutation, destinations, "99");
    EXPECT_FALSE(missing.Found());
    EXPECT_TRUE(salutation.empty());
    EXPECT_TRUE(destinations.empty());
    // A marker put in after the failed lookup had cleared the text. Without a table the lookup
    // reports nothing found as well, but leaves the caller's values as they are.
    salutation = "bleibt";
    shipping::TDestinationNumbersGet none(
        nullptr, address, moreData, salutation, destinations, "2");
    EXPECT_FALSE(none.Found());
    EXPECT_EQ(salutation, "bleibt");
}

// The prepared sends an end text names.
struct EndTextCase
{
    const char *name;
    std::string text;
    std::vector<std::string> destinations;
    std::string caption;
    std::vector<std::string> files;
    std::string subject;
    std::string body;
};

// Needs no fixture: the parser works on the text alone, without tables or a spooler.
class EndTextDestinations : public testing::TestWithParam<EndTextCase>
{
};

TEST_P(EndTextDestinations, LinesWithBracketsPrepareSends)
{
    const EndTextCase &c = GetParam();
    const auto found = shipping::EndTextDestinations(c.text, "Versand");
    std::vector<std::string> destinations;
    // All destinations are compared, in order, while caption, files, subject and body are checked
    // for the first entry only.
    for (const auto &entry : found)
        destinations.push_back(entry.Destination);
    EXPECT_EQ(destinations, c.destinations);
    // Cases that expect no destination end here, because front() on an empty list is undefined.
    if (found.empty())
        return;
    EXPECT_EQ(found.front().Caption, c.caption);
    EXPECT_EQ(found.front().Files, c.files);
    EXPECT_EQ(found.front().Subject, c.subject);
    EXPECT_EQ(found.front().Text, c.body);
}

std::string elevenLines()
{
    std::string text;
    for (int i = 1; i <= 11; ++i)
        text += "[m" + std::to_string(i) + "@x.de]\r\n";
    return text;
}

std::vector<std::string> firstTen()
{
    std::vector<std::string> list;
    for (int i = 1; i <= 10; ++i)
        list.push_back("m" + std::to_string(i) + "@x.de");
    return list;
}

// In the first case the words before the bracket are dropped, and the caption is what follows the
// bracket up to the comma. Quotes keep "/x/zwei teile.pdf" together as one file, and the \xAC
// becomes a line break in the body. "Textmarker" shows that a part word counts only when it stands
// alone, not as the beginning of a longer word.
INSTANTIATE_TEST_SUITE_P(
    Lines,
    EndTextDestinations,
    testing::Values(
        EndTextCase{"all parts of a line",
                    "Versand - Kopie [a@b.de] Buchhaltung Nord, Anh\xE4nge, /x/1.pdf, \"/x/zwei "
                    "teile.pdf\", Betreff, Ihre Rechnung, Text, Hallo\xAC"
                    "Gruss",
                    {"a@b.de"},
                    "Buchhaltung Nord",
                    {"/x/1.pdf", "/x/zwei teile.pdf"},
                    "Ihre Rechnung",
                    "Hallo\r\nGruss"},
        EndTextCase{"a date is no destination",
                    "Lieferung [12.05.2026]\r\n[c@d.de]",
                    {"c@d.de"},
                    "",
                    {},
                    "",
                    ""},
        EndTextCase{
            "a text without number is none", "[siehe oben]\r\nohne Klammern", {}, "", {}, "", ""},
        EndTextCase{"a part word inside another word stays caption",
                    "[c@d.de] Textmarker, Betreff, X",
                    {"c@d.de"},
                    "Textmarker",
                    {},
                    "X",
                    ""},
        EndTextCase{"only the first ten lines count", elevenLines(), firstTen(), "", {}, "", ""}),
    testsupport::namedBy(&EndTextCase::name));

TEST(EndTextDestinationsNumbers, AFaxNumberIsMadeCanonical)
{
    const auto found = shipping::EndTextDestinations("[0711 / 12 34 56] Fax Zentrale", {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Destination, core::CanonicalPhoneNumber("0711 / 12 34 56", 0));
    // The line above compares with a calculated value, so it would also pass if both sides were
    // empty. This check rules that out.
    EXPECT_FALSE(found[0].Destination.empty());
    EXPECT_EQ(found[0].Caption, "Fax Zentrale");
}

} // namespace
