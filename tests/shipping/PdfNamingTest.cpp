/*
 * Checks how print jobs get the names and folders of their PDF files and what the user sees while
 * such a file is produced. The plain tests compare the name functions with fixed strings. The
 * fixture tests build a path from a job record, let the wait dialog watch the spool folder for the
 * finished copy, and read the message and clipboard that follow. They share process-wide state,
 * such as the program folder variable, the registered UI services, the tick source and the class
 * registry, so changes there have to be undone before the next test.
 */
#include "shipping/PdfNaming.h"
#include "shipping/PdfProtection.h"
#include "shipping/PdfWait.h"

#include "core/ProgramFolders.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/ClassRegistry.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using testsupport::TempDir;

namespace {

struct NameCase
{
    std::string text;
    std::string expected;
};

// The colon and the slash each become an underscore here, while MacroFileNames expects them to
// vanish. The number 12 is appended without a separator; 0 and -1 add nothing.
TEST(PdfNamingTest, SpoolFileNames)
{
    EXPECT_EQ(shipping::PDFSpoolFileName("Liste 12:30/x", 0), "Liste 12_30_x.PDF");
    EXPECT_EQ(shipping::PDFSpoolFileName("Rechnung", 12), "Rechnung12.PDF");
    EXPECT_EQ(shipping::PDFSpoolFileName("Rechnung", -1), "Rechnung.PDF");
}

TEST(PdfNamingTest, MacroFileNames)
{
    // Blanks are shrunk before they turn into hyphens. With five blanks, three become one, leaving
    // three, then two of these become one, leaving two and so two hyphens. Control characters and
    // those Windows forbids in file names are dropped, which can leave an empty name, and the
    // result is cut at 100 characters.
    const NameCase cases[] = {
        {"Rechnung Nr. 12: M\xFCller/K", "Rechnung-Nr.-12-M\xFCllerK"},
        {"a    b", "a-b"},   // four blanks: three to one, then two to one
        {"a     b", "a--b"}, // five: each replacement runs once over the text
        {"\x01Zeile\r\neins\t", "Zeileeins"},
        {"\\?|><:/*\"", ""},
        {std::string(120, 'x'), std::string(100, 'x')},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(shipping::MacroFileName(c.text), c.expected) << c.text;
}

// The folder part starts after three leading characters: " 0 Firma" yields "Firma". At most 47
// characters of it are kept, which with the prefix makes 50, and a text shorter than the prefix
// yields an empty folder. A one-digit second number is padded with a blank, while 4711 is followed
// directly by the name.
TEST(PdfNamingTest, X5TextAndItsFolder)
{
    EXPECT_EQ(shipping::X5TextWithoutDocument("Firma"), " 0 Firma");
    EXPECT_EQ(shipping::X5Folder(shipping::X5TextWithoutDocument("Firma")), "Firma");
    EXPECT_EQ(shipping::X5Text(6, 5, "DB"), "65 DB");
    EXPECT_EQ(shipping::X5Text(1, 4711, "DB"), "14711DB");
    EXPECT_EQ(shipping::X5Folder(" 0 " + std::string(60, 'n')), std::string(47, 'n'));
    EXPECT_EQ(shipping::X5Folder(" 0"), "");
}

// A program folder of its own, so that "SPOOLER/PDFX/" lies in the test's folder.
class PdfFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is copied at once because the setenv call below may overwrite the string
        // getenv points to.
        if (const char *old = std::getenv("TARVO_PROGRAM_DIR"))
            savedProgramDir = old;
        ::setenv("TARVO_PROGRAM_DIR", dir.file("prog/").c_str(), 1);
        std::filesystem::create_directories(dir.file("prog"));
        core::registerUiServices(&ui);
    }
    void TearDown() override
    {
        // Tests install tick sources that capture their local variables by reference, so the
        // source must be gone before another wait could call it.
        shipping::TFPDFWait::setTickSourceForTests(nullptr);
        core::registerUiServices(nullptr);
        if (savedProgramDir)
            ::setenv("TARVO_PROGRAM_DIR", savedProgramDir->c_str(), 1);
        else
            ::unsetenv("TARVO_PROGRAM_DIR");
    }

    std::string spoolFolder() const { return dir.file("prog/SPOOLER/PDFX/"); }

    TempDir dir;
    testsupport::RecordingUi ui;
    // Stays empty when the variable was not set, so TearDown can tell "unset it" from "restore an
    // empty value".
    std::optional<std::string> savedProgramDir;
};

// Builds a job record in memory with one inserted row. MACROPDFFILENAME can be left out because
// GetPDFFileName has to cope with tables that lack it.
std::unique_ptr<platform::MemTable> jobTable(bool withMacroField)
{
    std::vector<platform::FieldDef> defs = {
        {"ID_ORDER", platform::FieldKind::Integer, 0},
        {"PrintName", platform::FieldKind::String, 255},
        {"X5", platform::FieldKind::String, 100},
        {"SubPath", platform::FieldKind::String, 255},
        {"X6", platform::FieldKind::String, 50},
    };
    if (withMacroField)
        defs.push_back({"MACROPDFFILENAME", platform::FieldKind::String, 255});
    auto table = std::make_unique<platform::MemTable>(defs);
    table->open();
    table->insert();
    return table;
}

TEST_F(PdfFolderTest, SpoolFolderIsCreated)
{
    EXPECT_EQ(shipping::PDFSpoolFolder(), spoolFolder());
    EXPECT_TRUE(std::filesystem::is_directory(spoolFolder()));
}

TEST_F(PdfFolderTest, ListPdfOfTheModule)
{
    const std::string backup = dir.file("PDF-Dateien/");
    const std::string name = "Paketlisten-01.02.2026 10_20_30-.PDF";
    std::filesystem::create_directories(spoolFolder());
    // A leftover copy under the same name would end a later wait at once, since TFPDFWait takes
    // the appearance of the file as its signal.
    testsupport::writeFileBytes(spoolFolder() + name, "alte Kopie");

    auto job = jobTable(true);
    job->fieldByName("PrintName").setAsString("Paketlisten-01.02.2026 10:20:30-");
    job->fieldByName("X5").setAsString(shipping::X5TextWithoutDocument("Firma"));
    std::string caption = "Paketlisten";
    const std::string fileName = shipping::GetPDFFileName(*job, caption, "", backup);

    // The path is put together from the backup folder, the folder part of X5, the caption as a
    // subfolder and the spool name, in which the colons have become underscores.
    EXPECT_EQ(fileName, backup + "Firma/Paketlisten/" + name);
    EXPECT_TRUE(std::filesystem::is_directory(backup + "Firma/Paketlisten"));
    EXPECT_EQ(job->fieldByName("SubPath").asString(), "Paketlisten/");
    EXPECT_EQ(job->fieldByName("MACROPDFFILENAME").asString(), "");
    EXPECT_EQ(caption, "");
    EXPECT_FALSE(std::filesystem::exists(spoolFolder() + name)) << "a stale copy is removed";
}

TEST_F(PdfFolderTest, OrderNumberMacroAndNestedCaptions)
{
    const std::string backup = dir.file("backup");
    struct Case
    {
        std::string caption;
        std::string macro;
        bool macroField;
        std::string subPath;
        std::string file;
    };
    // A backslash in the caption separates folders, a colon is dropped, and ".." parts are left
    // out so that the file stays below the backup folder. In the macro case the two blanks after
    // "Re" shrink to one, but those around the slash are not adjacent at that point; the slash
    // goes afterwards and two hyphens remain.
    const Case cases[] = {
        {"", "", true, "", backup + "/DB/Rechnung12.PDF"},
        {"Kunden\\2026:Q1",
         "",
         true,
         "Kunden/2026Q1/",
         backup + "/DB/Kunden/2026Q1/Rechnung12.PDF"},
        {"..\\..\\raus", "", true, "raus/", backup + "/DB/raus/Rechnung12.PDF"},
        {"", "Re  12 / M\xFCller", true, "", backup + "/DB/Re-12--M\xFCller.PDF"},
        // Without the field the macro is not used.
        {"", "Re 12", false, "", backup + "/DB/Rechnung12.PDF"},
    };
    for (const Case &c : cases) {
        auto job = jobTable(c.macroField);
        job->fieldByName("PrintName").setAsString("Rechnung");
        job->fieldByName("ID_ORDER").setAsInteger(12);
        job->fieldByName("X5").setAsString(shipping::X5Text(1, 0, "DB"));
        // GetPDFFileName empties the caption it is given by reference, so it works on a copy and
        // the table entry stays intact for the failure messages.
        std::string caption = c.caption;
        EXPECT_EQ(shipping::GetPDFFileName(*job, caption, c.macro, backup), c.file) << c.caption;
        EXPECT_EQ(job->fieldByName("SubPath").asString(), c.subPath) << c.caption;
        if (c.macroField && !c.macro.empty()) {
            EXPECT_EQ(job->fieldByName("MACROPDFFILENAME").asString(),
                      c.file.substr(c.file.rfind('/') + 1));
        }
    }
}

TEST_F(PdfFolderTest, WaitEndsWhenTheCopyAppearsAndDeletesIt)
{
    const std::string target = dir.file("out/Liste.PDF");
    // The target lies in "out", but the dialog watches the spool folder for a file of the same
    // name. Result 1 means the copy was seen.
    shipping::TFPDFWait wait(target);
    EXPECT_EQ(wait.windowTitle(), QString("Warten auf PDF.."));
    // The output program reports the file a moment after the wait began.
    QTimer::singleShot(150,
                       [&] { testsupport::writeFileBytes(spoolFolder() + "Liste.PDF", "%PDF"); });
    EXPECT_EQ(wait.exec(), 1);
    EXPECT_FALSE(std::filesystem::exists(spoolFolder() + "Liste.PDF"));
}

TEST_F(PdfFolderTest, WaitTimesOutAfterThreeMinutes)
{
    std::int64_t now = 1000;
    shipping::TFPDFWait::setTickSourceForTests([&] { return now; });
    shipping::TFPDFWait wait(dir.file("out/Nie.PDF"));
    // This brings the elapsed time to exactly the limit, which must not yet end the wait; the
    // extra millisecond added at 250 ms does. The fake clock spares the real three minutes.
    QTimer::singleShot(0, [&] { now += shipping::TFPDFWait::TimeLimitMs; });
    QTimer::singleShot(250, [&] { now += 1; });
    EXPECT_EQ(wait.exec(), 3);
    EXPECT_EQ(now, 1000 + shipping::TFPDFWait::TimeLimitMs + 1) << "not before the limit passed";
}

TEST_F(PdfFolderTest, WaitIsStoppedByTheButtonOrEsc)
{
    std::filesystem::create_directories(spoolFolder());
    {
        shipping::TFPDFWait wait(dir.file("out/A.PDF"));
        // A copy that comes too late for this wait is still removed on closing.
        QTimer::singleShot(0, [&] {
            testsupport::writeFileBytes(spoolFolder() + "A.PDF", "%PDF");
            wait.fbreak->click();
        });
        EXPECT_EQ(wait.exec(), 2);
        EXPECT_FALSE(std::filesystem::exists(spoolFolder() + "A.PDF"));
    }
    {
        shipping::TFPDFWait wait(dir.file("out/B.PDF"));
        QTimer::singleShot(0, [&] {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&wait, &esc);
            EXPECT_TRUE(wait.isVisible()) << "Esc only marks the wish until the next tick";
        });
        EXPECT_EQ(wait.exec(), 2);
    }
    {
        // Esc followed by another key before the tick does not stop the wait.
        std::int64_t now = 0;
        shipping::TFPDFWait::setTickSourceForTests([&] { return now; });
        shipping::TFPDFWait wait(dir.file("out/C.PDF"));
        QTimer::singleShot(0, [&] {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&wait, &esc);
            QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QApplication::sendEvent(&wait, &other);
        });
        // Ends the wait by time-out. Result 3 instead of 2 then proves that the second key
        // withdrew the wish to stop.
        QTimer::singleShot(250, [&] { now = shipping::TFPDFWait::TimeLimitMs + 1; });
        EXPECT_EQ(wait.exec(), 3);
    }
}

TEST_F(PdfFolderTest, ResultMessageAndClipboard)
{
    const std::string folder = dir.file("PDF/Firma/");
    std::filesystem::create_directories(spoolFolder());
    testsupport::writeFileBytes(spoolFolder() + "Liste 1.PDF", "%PDF");
    // The copy already lies in the spool folder, so no timer is needed to end the wait. The ".tmp"
    // ending is replaced by ".PDF" in the reported name.
    shipping::ShowPDFResult(folder + "Liste 1.tmp", false);

    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(platform::Cp1252::fromQString(data->text()), "file://" + folder + "Liste 1.PDF");
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(platform::Cp1252::fromQString(data->urls()[0].toLocalFile()), folder + "Liste 1.PDF");

    ASSERT_EQ(ui.messages.size(), 1u);
    // The literals are split after \xF6 because the following "f" is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(ui.messages[0],
              "<B>Eine PDF-Datei wird unter folgenden Namen erzeugt:<BR></B>" + folder
                  + "<BR>Liste 1.PDF<BR><BR><A href=\"file://" + folder
                  + "\">Klicken Sie hier</A>, um den entsprechenden <B>Ordner</B> zu \xF6"
                    "ffnen."
                    "<BR><BR><A href=\"file://"
                  + folder
                  + "Liste 1.PDF\">Klicken Sie hier</A>, um die <B>Datei</B> zu \xF6"
                    "ffnen.");
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(PdfFolderTest, ResultAfterTimeOutCancelAndWithoutWaiting)
{
    std::int64_t now = 0;
    shipping::TFPDFWait::setTickSourceForTests([&] { return now; });
    QTimer::singleShot(0, [&] { now = shipping::TFPDFWait::TimeLimitMs + 1; });
    shipping::ShowPDFResult(dir.file("a.PDF"), false);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "Die PDF-Datei wurde innerhalb des <B>Zeitlimits (3 Min)</B> nicht erzeugt.");

    now = 0;
    // ShowPDFResult creates the dialog itself, so the timer has to find it as the active modal
    // widget while its event loop runs.
    QTimer::singleShot(0, [] {
        auto *wait = qobject_cast<shipping::TFPDFWait *>(QApplication::activeModalWidget());
        ASSERT_NE(wait, nullptr);
        wait->fbreak->click();
    });
    shipping::ShowPDFResult(dir.file("b.PDF"), false);
    EXPECT_EQ(ui.messages.size(), 1u) << "no message after \"Nicht mehr warten\"";

    // With true there is no wait and no message, yet the clipboard is still filled, and a name
    // without an ending gets ".PDF".
    shipping::ShowPDFResult(dir.file("c"), true);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(platform::Cp1252::fromQString(QApplication::clipboard()->text()),
              "file://" + dir.file("c.PDF"));
}

// Stands in for the optional protection form.
class FakeProtectionForm final : public shipping::TPDFProtectionSetupForm
{
    Q_OBJECT

public:
    using TPDFProtectionSetupForm::TPDFProtectionSetupForm;
    // Static, because the registry creates the form by class name and the test never holds the
    // instance: the answer is set beforehand and the caption read afterwards.
    static inline int answer = 1;
    static inline std::string caption;
    void SetCaptionText(const std::string &text) override { caption = text; }
    std::string ProtectionText() const override { return "Geheim"; }
    int exec() override { return answer; }
};

TEST_F(PdfFolderTest, ProtectionTextTravelsWithTheNextJob)
{
    // Not asked: without the form, and without force or the Ctrl key.
    EXPECT_TRUE(shipping::AskPDFProtection(true, ""));
    platform::ClassRegistry::registerClass<FakeProtectionForm>("TPDFProtectionSetup");
    FakeProtectionForm::caption.clear();
    EXPECT_TRUE(shipping::AskPDFProtection(false, "x"));
    EXPECT_EQ(FakeProtectionForm::caption, "");

    FakeProtectionForm::answer = 1;
    EXPECT_TRUE(shipping::AskPDFProtection(true, ""));
    EXPECT_EQ(FakeProtectionForm::caption, "Schutz dieses PDF-Dokumentes:");
    auto job = jobTable(false);
    shipping::WritePDFProtection(*job);
    EXPECT_EQ(job->fieldByName("X6").asString(), "Geheim");
    EXPECT_EQ(shipping::TakePDFProtection(), "") << "taken by the job";

    // With no text pending, the job gets the one stored under this key; the pending "Geheim" was
    // used up by the first write.
    core::UserModeWriteString(shipping::PDFProtectionKey, "Standard");
    shipping::WritePDFProtection(*job);
    EXPECT_EQ(job->fieldByName("X6").asString(), "Standard");

    FakeProtectionForm::answer = 2;
    EXPECT_FALSE(shipping::AskPDFProtection(true, "Eigener Titel"));
    EXPECT_EQ(FakeProtectionForm::caption, "Eigener Titel");
    EXPECT_EQ(shipping::TakePDFProtection(), "");
    // The registry outlives the test, and the first check above holds only while no form is
    // registered.
    platform::ClassRegistry::unregisterClass("TPDFProtectionSetup");
}

} // namespace

#include "PdfNamingTest.moc"
