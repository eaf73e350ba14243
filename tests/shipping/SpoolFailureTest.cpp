// Jobs that cannot be written: the user is told why once, nothing stays behind, and the next
// job after the cause is gone is written; tables another program rebuilt are opened anew; a
// locked database keeps the window painting while the job waits.
#include "SpoolFixture.h"
#include "core/TextUtilsUi.h"
#include "core/UserMode.h"
#include "platform/ClassRegistry.h"
#include "platform/files/Process.h"
#include "platform/tables/MemTable.h"
#include "settings/Settings.h"
#include "shipping/ExtSpooler.h"
#include "shipping/PdfProtection.h"
#include "shipping/SpoolDatabase.h"
#include "support/FileSizeLimit.h"
#include "support/SuiteTable.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;
using testsupport::FileSizeLimit;

// A widget that counts its paint events.
class PaintCounter final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Holds one spooler and one in-memory table for each test. The 120 rows set in SetUp are the
// number the tests later expect as lines per job.
class SpoolFailureTest : public spooltest::SpoolFixture
{
protected:
    void SetUp() override
    {
        SpoolFixture::SetUp();
        // The settings outlive a test, so a copy is kept before the next lines change them and
        // TearDown puts it back.
        m_savedWorkstation = settings::Settings().UserPrinterDef;
        settings::Settings().UserPrinterDef.PdfBackupDir = dir.path() + "PDF/";
        settings::Settings().UserPrinterDef.UsePrinterDialog = false;
        testsupport::SuiteTable table("KM");
        table.text("ID_ORDER", 10).text("NAME", 250);
        rows = table.memTable();
        // Enough text that a job has to grow the files.
        for (int i = 0; i < 120; ++i) {
            rows->append();
            rows->fieldByName("ID_ORDER").setAsString(std::to_string(1000 + i));
            // 240 characters fit the field of 250 and give at least 28,800 characters per job. The
            // letter repeats every 26 rows: row 0 is all 'a', row 25 all 'z', row 26 'a' again.
            rows->fieldByName("NAME").setAsString(
                std::string(240, static_cast<char>('a' + i % 26)));
            rows->post();
        }
        spooler = std::make_unique<shipping::TExtSpooler>();
    }
    void TearDown() override
    {
        // The spooler goes first, while the settings and the fixture it worked with are still in
        // place.
        spooler.reset();
        settings::Settings().UserPrinterDef = m_savedWorkstation;
        SpoolFixture::TearDown();
    }

    // Spools all rows as one job, by default a PDF list. The kind also picks the PDF mode: a print
    // job gets none, any other kind goes to a file. The result starts fresh on each call, so
    // nothing from an earlier job can pass for this one's outcome.
    shipping::TStandardTableSpoolResult job(int kind = shipping::JobKindListPdf)
    {
        shipping::TSpoolGridRequest request;
        request.printName = "Liste";
        request.copies = 1;
        request.kind = kind;
        request.pdfMode
            = kind == shipping::JobKindPrint ? shipping::PdfModeNone : shipping::PdfModeFile;
        request.landscape = true;
        shipping::TStandardTableSpoolResult result;
        spooler->SpoolDataGrid(
            *rows,
            {{"ID_ORDER", nullptr, "Nr", 40, 0, 0}, {"NAME", nullptr, "Name", 200, 0, 0}},
            request,
            result);
        return result;
    }

    // Jobs and lines in the spool tables, as another program reads them.
    std::pair<int, int> stored()
    {
        // Opened anew on each call, so the counts come from the tables on disk and not from the
        // spooler's own view of them. The pair is jobs first, then lines.
        spooltest::SpoolFiles files(spoolFolder());
        return {files.spool.recordCount(), files.det.recordCount()};
    }

    std::string errorPrefix()
    {
        std::string prefix;
        core::ErrorMessagePrefix(prefix);
        return prefix;
    }

    // A second process holding an exclusive lock on both tables until it is ended.
    int holdLock()
    {
        const int pid = platform::spawnProcess(
            {testsupport::testProgramDir() + "spool_writer", spoolFolder(), "600000", "exclusive"});
        EXPECT_GT(pid, 0);
        // Spawning returns before the child has its lock, so the marker file is awaited; otherwise
        // the job could slip in first. EXPECT is used because ASSERT cannot return from a function
        // with a result.
        EXPECT_TRUE(
            eventually([&] { return std::filesystem::exists(spoolFolder() + "writer.held"); }));
        // The caller has to end this process and wait for its exit, as the lock lasts as long as
        // it runs.
        return pid;
    }

    std::unique_ptr<platform::MemTable> rows;
    std::unique_ptr<shipping::TExtSpooler> spooler;

private:
    settings::TUserPrinterDef m_savedWorkstation;
};

TEST_F(SpoolFailureTest, FailedJobIsReportedOnceLeavesNothingAndTheNextOneIsWritten)
{
    struct Case
    {
        const char *name;
        // Brings the cause about; the function it returns takes it away again.
        std::function<std::function<void()>()> cause;
        // A fragment the message must contain, in its single-byte encoding. The literal with \xE4
        // is split because the 'd' after it would otherwise be read as one more hex digit.
        const char *reason;
    };
    const Case cases[] = {
        {"locked by another process",
         [this]() -> std::function<void()> {
             // Keeps the wait short; the lock is not released until the job has given up.
             spooler->Database().setLockWait(300);
             const int pid = holdLock();
             return [pid] {
                 platform::terminateProcess(pid, 200);
                 platform::waitProcessExit(pid);
             };
         },
         "gesperrt"},
        {"full file system",
         [this]() -> std::function<void()> {
             // The larger table sets the limit, so that one cannot grow at all, while the smaller
             // may still grow up to it: sizes of 4,000 and 9,000 bytes give a limit of 9,000.
             std::uintmax_t largest = 0;
             for (const char *name : {"SPOOL.ADT", "DET.ADT"})
                 largest = std::max(largest, std::filesystem::file_size(spoolFolder() + name));
             // Shared because std::function needs a callable that can be copied. Resetting the
             // last reference lifts the limit.
             auto limit = std::make_shared<FileSizeLimit>(static_cast<rlim_t>(largest));
             return [limit]() mutable { limit.reset(); };
         },
         "voll"},
        {"damaged spool table",
         [this]() -> std::function<void()> {
             const std::string file = spoolFolder() + "SPOOL.ADT";
             const std::string saved = testsupport::readFileBytes(file);
             // Opening with in as well as out keeps the file from being truncated, so its bytes
             // are overwritten in place and its length stays the same. The temporary stream closes
             // at the end of the statement, before the job runs.
             std::ofstream(file, std::ios::binary | std::ios::in) << std::string(saved.size(), 'x');
             return [file, saved] { std::ofstream(file, std::ios::binary) << saved; };
         },
         "besch\xE4"
         "digt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder and a new spooler, so records from the case before
        // do not enter the counts.
        std::filesystem::remove_all(spoolFolder());
        std::filesystem::create_directories(spoolFolder());
        spooler = std::make_unique<shipping::TExtSpooler>();
        // A first job opens the database; it is the one that must survive.
        ASSERT_EQ(job().Code, 1);
        const auto before = stored();
        ui.messages.clear();

        std::function<void()> removeCause = c.cause();
        const shipping::TStandardTableSpoolResult failed = job();
        // Taken away before any check: stored() has to read the tables itself, and a failing
        // ASSERT would leave the test with the cause still in force.
        removeCause();

        EXPECT_TRUE(failed.Failed);
        EXPECT_EQ(failed.Code, 0);
        EXPECT_EQ(failed.FileName, "") << "a failed PDF job names no file to wait for";
        ASSERT_EQ(ui.messages.size(), 1u);
        // Searching backwards from position 0 can match only there, so this tests that the message
        // starts with the prefix.
        EXPECT_EQ(ui.messages[0].rfind(errorPrefix(), 0), 0u) << ui.messages[0];
        EXPECT_NE(ui.messages[0].find(c.reason), std::string::npos) << ui.messages[0];
        EXPECT_EQ(stored(), before) << "no trace of the failed job";

        const shipping::TStandardTableSpoolResult next = job();
        EXPECT_FALSE(next.Failed);
        EXPECT_EQ(next.Code, 1);
        // One job and one line per row are added, for example from (1, 120) to (2, 240).
        EXPECT_EQ(stored(), std::make_pair(before.first + 1, before.second + 120));
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

TEST_F(SpoolFailureTest, WindowKeepsPaintingWhileTheJobWaitsForALock)
{
    ASSERT_EQ(job().Code, 1);
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    // Delivers the paints caused by showing the window, so they are not mistaken for later ones.
    QApplication::processEvents();
    spooler->Database().setLockWait(400);
    const int pid = holdLock();
    window.paints = 0;
    // Only queues a paint. No event loop runs in the test from here on, so the paint can arrive
    // only if the job processes events while it waits.
    window.update();
    const shipping::TStandardTableSpoolResult failed = job();
    // Counted before anything else could deliver the paint.
    const int paintsDuringTheWait = window.paints;
    platform::terminateProcess(pid, 200);
    platform::waitProcessExit(pid);
    EXPECT_TRUE(failed.Failed);
    EXPECT_GT(paintsDuringTheWait, 0);
}

TEST_F(SpoolFailureTest, TablesRebuiltByAnotherProgramAreOpenedAnew)
{
    ASSERT_EQ(job(shipping::JobKindPrint).Code, 1);
    // The spooler still has the old tables open from the job above while the other process
    // replaces them.
    const int rebuild = platform::spawnProcess(
        {testsupport::testProgramDir() + "spool_writer", spoolFolder(), "0", "rebuild"});
    ASSERT_GT(rebuild, 0);
    ASSERT_EQ(platform::waitProcessExit(rebuild), 0);
    ASSERT_EQ(stored(), std::make_pair(0, 0));

    const std::string log = dir.file("observer.log");
    // Started after the rebuild and before the job, so it watches the new tables from the start.
    const int observer = startObserver(log);
    ASSERT_GT(observer, 0);

    ui.messages.clear();
    const shipping::TStandardTableSpoolResult next = job(shipping::JobKindPrint);
    EXPECT_FALSE(next.Failed);
    EXPECT_EQ(next.Code, 1);
    EXPECT_TRUE(ui.messages.empty());
    // The log is read only after the observer has exited, when it is complete.
    platform::waitProcessExit(observer);
    EXPECT_EQ(stored(), std::make_pair(1, 120));

    const spooltest::ObserverLog seen = spooltest::readObserverLog(log);
    ASSERT_EQ(seen.seen.size(), 1u) << "the observer saw the job whole in the new tables";
    EXPECT_EQ(seen.seen[0].prio, 2);
    EXPECT_EQ(seen.seen[0].lines, 120);
    EXPECT_TRUE(seen.unexpected.empty());
}

// The protection form the suite brings elsewhere: it answers OK with a fixed text.
class ProtectionForm final : public shipping::TPDFProtectionSetupForm
{
    Q_OBJECT

public:
    using TPDFProtectionSetupForm::TPDFProtectionSetupForm;
    void SetCaptionText(const std::string &) override {}
    // Differs from the "Standard" setting, so the stored field shows which of the two a job used.
    std::string ProtectionText() const override { return "Geheim"; }
    int exec() override { return 1; }
};

// Follows a one-time choice through a failed job, its repetition and the job after that: it must
// survive the rollback, be used once and then give way to the setting.
TEST_F(SpoolFailureTest, ProtectionAskedForReachesTheJobThatIsTriedAgainAfterARollback)
{
    core::UserModeWriteString(shipping::PDFProtectionKey, "Standard");
    // Reads the field from the last record on disk, which is the job written most recently.
    const auto lastProtection = [this] {
        spooltest::SpoolFiles files(spoolFolder());
        files.spool.last();
        return files.spool.fieldByName("X6").asString();
    };
    ASSERT_EQ(job().Code, 1);
    ASSERT_EQ(lastProtection(), "Standard");

    platform::ClassRegistry::registerClass<ProtectionForm>(shipping::PDFProtectionSetupClassName);
    ASSERT_TRUE(shipping::AskPDFProtection(true, ""));
    // The form is needed only for the question above; the answer is already kept, and later code
    // should not find this class registered.
    platform::ClassRegistry::unregisterClass(shipping::PDFProtectionSetupClassName);
    spooler->Database().setLockWait(300);
    {
        // The job fails at its commit, after its fields were written.
        spooltest::SpoolReader reader(spoolFolder() + "SPOOL.ADT");
        ASSERT_TRUE(reader.reading());
        const shipping::TStandardTableSpoolResult failed = job();
        EXPECT_TRUE(failed.Failed);
    }
    EXPECT_EQ(stored().first, 1) << "the failed job left a record";
    // Peeking does not use the choice up, so it is still there for the next job.
    EXPECT_EQ(shipping::PeekPDFProtection(), "Geheim");

    const shipping::TStandardTableSpoolResult again = job();
    ASSERT_FALSE(again.Failed);
    EXPECT_EQ(lastProtection(), "Geheim");
    // Committed: the choice was used up, the next job has the setting again.
    EXPECT_EQ(shipping::PeekPDFProtection(), "");
    ASSERT_EQ(job().Code, 1);
    EXPECT_EQ(lastProtection(), "Standard");
}

} // namespace

#include "SpoolFailureTest.moc"
