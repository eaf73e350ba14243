/*
 * Drives batch printing from the file window through TPrintProcess to the print command and back
 * to the message the user sees. By default a stub "lp" logs each call, and the tests that need a
 * real queue delete the stub and start a private CUPS server. Printing runs beside the test, so
 * results are awaited with waitFor, and progress handlers hold the batch back until the previous
 * job has arrived. The UI services and the printer source are registered globally, so the
 * tear-down ends the batch and the window before it clears them.
 */
#include "shipping/BatchPrint.h"
#include "core/UserMode.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "sending/BatchPrinting.h"
#include "shipping/PrintProcess.h"
#include "ui/FlatButton.h"

#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/PrivateCups.h"
#include "support/RecordingBatchPrinting.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using shipping::TFBatchPrintSetup;

namespace {

namespace fs = std::filesystem;

// A whole print run goes through real print processes and a CUPS queue: it gets longer than
// a window takes to react.
constexpr int kPrintRunMs = 30000;

using testsupport::waitFor;

// Answers the print dialog from a preset and counts the questions.
class AnsweringPrinterSource final : public platform::TPrinterSource
{
public:
    // An empty answer stands for a cancelled dialog.
    explicit AnsweringPrinterSource(std::optional<platform::TPrintChoice> answer)
        : m_answer(std::move(answer))
    {}
    std::vector<std::string> PrinterNames() override { return {"Laser_1"}; }
    std::vector<std::string> BinNames(const std::string &) override { return {}; }
    std::optional<platform::TPrintChoice> AskPrinterAndCopies(QWidget *) override
    {
        ++asked;
        return m_answer;
    }
    // Lets a test prove that the dialog was shown once, or not at all.
    int asked = 0;

private:
    std::optional<platform::TPrintChoice> m_answer;
};

// A program folder with a stub "lp" first in PATH that logs each call as one line of its
// arguments ("|" after each), three document files and the recording UI.
class BatchPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("bin"));
        // Each call first builds its line in a file named after its own process id and then
        // appends it in one go, so stubs running at the same time do not mix their arguments.
        writeScript(dir.file("bin/lp"),
                    "printf '%s|' \"$@\" > \"$LP_LOG.$$\"\n"
                    "echo >> \"$LP_LOG.$$\"\n"
                    "cat \"$LP_LOG.$$\" >> \"$LP_LOG\"\n"
                    "rm -f \"$LP_LOG.$$\"\n");
        // The content is the same whatever the extension, since the stub logs only the path. What
        // matters is that the files exist.
        for (const char *name : {"a.pdf", "b.odt", "c.txt"})
            testsupport::writeFileBytes(dir.file(name), "%PDF-1.4\n");
        core::registerUiServices(&ui);
    }
    void TearDown() override
    {
        // The batch and its window go first, because a batch that is still running reports through
        // the UI and printer source cleared below.
        shipping::EndBatchPrinting();
        shipping::CloseBatchPrint();
        // The window is deleted through the event loop, so it is waited for rather than assumed
        // gone.
        waitFor([] { return shipping::BatchPrintWindow() == nullptr; }, 5000);
        shipping::SetBatchPrinterSource(nullptr);
        core::registerUiServices(nullptr);
    }

    static void writeScript(const std::string &path, const std::string &body)
    {
        // The shebang and the execute permission let the script be started directly as a program.
        testsupport::writeFileBytes(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
    }
    std::vector<std::string> jobs() const
    {
        std::vector<std::string> lines;
        // The log appears with the first call of the stub, so a missing file simply means no job
        // yet.
        if (!fs::exists(dir.file("lp.log")))
            return lines;
        std::istringstream in(testsupport::readFileBytes(dir.file("lp.log")));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The line the stub writes for one file: "-d", the printer and the path, each followed by "|",
    // as in -d|Laser_1|/tmp/x/a.pdf|.
    std::string job(const std::string &file) const { return "-d|Laser_1|" + dir.file(file) + "|"; }
    std::vector<std::string> files() const
    {
        return {dir.file("a.pdf"), dir.file("b.odt"), dir.file("c.txt")};
    }
    // The test shares ownership of the source with the window's code, so it can read the counter
    // after the click.
    std::shared_ptr<AnsweringPrinterSource> answer(std::optional<platform::TPrintChoice> choice)
    {
        auto source = std::make_shared<AnsweringPrinterSource>(std::move(choice));
        shipping::SetBatchPrinterSource(source);
        return source;
    }
    // The window opened through the entry point, filled.
    TFBatchPrintSetup *open(const std::vector<int> &preselected,
                            const std::vector<std::string> &displayTexts = {})
    {
        // The rows are filled after the window appears, hence the wait for the three files. The
        // result is null if no window was opened.
        shipping::ShowBatchPrint(files(), preselected, displayTexts);
        TFBatchPrintSetup *window = shipping::BatchPrintWindow();
        if (window != nullptr)
            waitFor([window] { return window->ED->rowCount() == 3; }, 5000);
        return window;
    }

    // Declared first because the variables below build their values from it. They are also
    // destroyed before it, so the environment is restored while the folder still exists.
    testsupport::TempDir dir;
    testsupport::EnvScope programDir{"TARVO_PROGRAM_DIR", dir.path()};
    testsupport::EnvScope log{"LP_LOG", dir.file("lp.log")};
    // The stub's folder is put in front of the old PATH. The stub hides the system's lp, while sh,
    // cat and rm are still found, and deleting the stub uncovers the real command.
    testsupport::EnvScope path{
        "PATH", dir.file("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
    // No desktop association: the type tool answers from these empty folders.
    testsupport::EnvScope dataHome{"XDG_DATA_HOME", dir.file("xdg-data")};
    testsupport::EnvScope dataDirs{"XDG_DATA_DIRS", dir.file("xdg-data")};
    testsupport::EnvScope configHome{"XDG_CONFIG_HOME", dir.file("xdg-config")};
    testsupport::EnvScope configDirs{"XDG_CONFIG_DIRS", dir.file("xdg-config")};
    testsupport::RecordingUi ui;
};

TEST_F(BatchPrintTest, ThreeFilesTwoCopiesGiveSixJobsEachAfterItsProgress)
{
    // The window is deleted when its batch ends, and the QPointer then turns null. That is the
    // signal the tests wait for.
    QPointer<TFBatchPrintSetup> window = new TFBatchPrintSetup();
    window->show();
    // Holds the number of logged jobs at the moment of each progress text.
    std::vector<std::size_t> jobsAtProgress;
    ui.onProgress = [this, &jobsAtProgress](const std::string &text) {
        // The job before this text may still be starting: its line is waited for, so the
        // count shows that no later job went out before its text.
        const std::size_t expected = jobsAtProgress.size();
        waitFor([&] { return jobs().size() >= expected; }, 20000);
        // The opening text contains neither word and is not counted, which leaves the six
        // percentages and the closing text.
        if (text.find("gedruckt") != std::string::npos || text.find("Vorgang") != std::string::npos)
            jobsAtProgress.push_back(jobs().size());
    };
    auto *process = new shipping::TPrintProcess(files(), {}, 2, 20, window, "Laser_1");
    process->start();
    // Both conditions are needed: the window may be gone while a print process is still counted as
    // running.
    ASSERT_TRUE(waitFor([&] { return window.isNull() && shipping::RunningPrintProcesses() == 0; },
                        kPrintRunMs));

    const std::string closing = "<b>Vorgang abschlie\xDF"
                                "en.. </b>[Auf externe Programme warten]";
    // Three files with two copies make six jobs, and job n shows n * 100 / 6 rounded down, so 1
    // gives 16 and 4 gives 66. The text for a job comes before the job itself.
    EXPECT_EQ(ui.progress,
              (std::vector<std::string>{"<b>Drucken der Dateien..",
                                        "<b>16%</b> gedruckt.",
                                        "<b>33%</b> gedruckt.",
                                        "<b>50%</b> gedruckt.",
                                        "<b>66%</b> gedruckt.",
                                        "<b>83%</b> gedruckt.",
                                        "<b>100%</b> gedruckt.",
                                        closing}));
    // The first percentage comes with no job logged and the closing text with all six, so each job
    // goes out after its own text and before the next one.
    EXPECT_EQ(jobsAtProgress, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    // The copies of one file are printed together before the next file starts.
    EXPECT_EQ(
        jobs(),
        (std::vector<std::string>{
            job("a.pdf"), job("a.pdf"), job("b.odt"), job("b.odt"), job("c.txt"), job("c.txt")}));
    EXPECT_FALSE(ui.progressShown);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BatchPrintTest, JobsArriveInARealPrinterQueue)
{
    testsupport::PrivateCups cups;
    // start returns the reason when it fails and an empty text otherwise. A machine without a
    // usable CUPS skips the test instead of failing it.
    if (const std::string why = cups.start(); !why.empty())
        GTEST_SKIP() << why;
    if (!cups.addQueue("Laser_1"))
        GTEST_SKIP() << "the private cupsd did not accept a queue within 10 s";
    fs::remove(dir.file("bin/lp")); // the printing system's own command
    QPointer<TFBatchPrintSetup> window = new TFBatchPrintSetup();
    int progressed = 0;
    // Runs before each job goes out. At the first percentage no job is expected yet, at the second
    // one, at the third two.
    ui.onProgress = [&cups, &progressed](const std::string &text) {
        // Each job is in the queue before the next one goes out, so the queue's order is the
        // batch's.
        const auto before = static_cast<std::size_t>(progressed);
        waitFor([&] { return cups.jobTitles("Laser_1").size() >= before; }, 20000);
        if (text.find("gedruckt") != std::string::npos)
            ++progressed;
    };
    auto *process = new shipping::TPrintProcess(
        {dir.file("a.pdf"), dir.file("b.odt")}, {}, 2, 20, window, "Laser_1");
    process->start();
    ASSERT_TRUE(waitFor([&] { return window.isNull() && shipping::RunningPrintProcesses() == 0; },
                        kPrintRunMs));
    // The queue may list the last job a little after lp has ended, and no later progress text
    // waits for that one.
    EXPECT_TRUE(waitFor([&] { return cups.jobTitles("Laser_1").size() >= 4; }, kPrintRunMs));
    EXPECT_EQ(cups.jobTitles("Laser_1"),
              (std::vector<std::string>{"a.pdf", "a.pdf", "b.odt", "b.odt"}));
}

// A file whose extension is in the list goes to OwnProgram with "printto", the path and the
// printer name. Other files still go to lp.
TEST_F(BatchPrintTest, ExtensionThisProgramPrintsStartsItWithPrintto)
{
    QPointer<TFBatchPrintSetup> window = new TFBatchPrintSetup();
    auto *process = new shipping::TPrintProcess(
        {dir.file("c.txt"), dir.file("a.pdf")}, {".txt"}, 1, 20, window, "Laser 1");
    // The program's path and the printer "Laser 1" both contain a space, so the test also shows
    // that arguments are passed whole and not split by a shell.
    writeScript(dir.file("own program"),
                "printf '%s|' own \"$@\" >> \"$LP_LOG\"\necho >> \"$LP_LOG\"\n");
    // Has to be set before start, since the first file already uses it.
    process->OwnProgram = dir.file("own program");
    std::size_t handedOut = 0;
    ui.onProgress = [this, &handedOut](const std::string &text) {
        // The programs are not waited for: each job's line is, before the next job goes out.
        waitFor([&] { return jobs().size() >= handedOut; }, 20000);
        if (text.find("gedruckt") != std::string::npos)
            ++handedOut;
    };
    process->start();
    // The batch does not wait for the programs it starts, so the end of the window alone does not
    // mean that both lines are logged.
    ASSERT_TRUE(waitFor([&] { return window.isNull() && jobs().size() == 2; }, kPrintRunMs));
    EXPECT_EQ(jobs(),
              (std::vector<std::string>{"own|printto|" + dir.file("c.txt") + "|Laser 1|",
                                        "-d|Laser 1|" + dir.file("a.pdf") + "|"}));
}

TEST_F(BatchPrintTest, MissingPrintCommandIsReportedOnceWithTheCount)
{
    fs::remove(dir.file("bin/lp"));
    // PATH now holds only the emptied folder, so the system's lp cannot be found either. The
    // object restores the fixture's PATH when the body ends.
    testsupport::EnvScope noLp{"PATH", dir.file("bin")};
    std::vector<std::string> batch;
    // A large batch with one shared cause: the user must get one message, not 201.
    for (int i = 1; i <= 201; ++i)
        batch.push_back(dir.file("Rechnung " + std::to_string(i) + ".pdf"));
    QPointer<TFBatchPrintSetup> window = new TFBatchPrintSetup();
    auto *process = new shipping::TPrintProcess(batch, {}, 1, 0, window, "Laser_1");
    // Shared with the handler: a batch that outlasts a failed wait reports in the tear-down,
    // after this body's locals are gone.
    const auto ended = std::make_shared<std::optional<shipping::TBatchPrintResult>>();
    process->OnBatchEnded = [ended](const shipping::TBatchPrintResult &r) { *ended = r; };
    process->start();
    // 201 print commands started from this large process take half a minute on a loaded
    // machine; the wait ends as soon as the batch does.
    ASSERT_TRUE(waitFor([&] { return window.isNull() && shipping::RunningPrintProcesses() == 0; },
                        8 * kPrintRunMs));
    const std::optional<shipping::TBatchPrintResult> &result = *ended;
    // 1 + 201 + 1 = 203, so progress goes on through the whole batch although every job fails.
    EXPECT_EQ(ui.progress.size(), 203u); // start, each job, the closing text
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Printed, 0);
    ASSERT_EQ(result->Failed.size(), 201u);
    // Failures are kept in the order of the files, so the last entry belongs to the last file.
    EXPECT_EQ(result->Failed[200].File, batch.back());
    EXPECT_NE(result->Failed[200].Message.find("lp kann nicht gestartet werden"), std::string::npos)
        << result->Failed[200].Message;
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string &told = ui.messages[0];
    const std::string heading = "Nicht gedruckt wurde:<BR>";
    const std::size_t lines = told.find(heading);
    ASSERT_NE(lines, std::string::npos) << told;
    // All files share one cause, so the whole list is one line with the count and the common
    // message.
    EXPECT_EQ(told.substr(lines + heading.size()), "201 Dateien: " + result->Failed[0].Message);
}

struct FailureMessageCase
{
    const char *name;
    // What went wrong, one entry per failed job, so a file printed in two copies can appear twice.
    std::vector<shipping::TPrintFailure> failed;
    std::vector<std::string> lines; // below the heading
};

class BatchFailureMessage : public ::testing::TestWithParam<FailureMessageCase>
{
};

// Takes the text below the heading apart again into its lines, so that each case can list the
// plain lines it expects.
TEST_P(BatchFailureMessage, SaysEachCauseOnceWithItsFileOrCount)
{
    const FailureMessageCase &c = GetParam();
    const std::string text = shipping::FailureMessage(c.failed);
    const std::string heading = "Nicht gedruckt wurde:";
    const std::size_t at = text.find(heading);
    ASSERT_NE(at, std::string::npos) << text;
    std::vector<std::string> lines;
    const std::string rest = text.substr(at + heading.size());
    // Each line begins with "<BR>". For "<BR>a<BR>b" the first round finds the next mark at 5 and
    // takes "a", the second runs to the end at 10 and takes "b".
    for (std::size_t from = 0; from < rest.size();) {
        ASSERT_EQ(rest.compare(from, 4, "<BR>"), 0) << rest;
        // find returns npos after the last line. That is the largest size_t, so min picks the end
        // of the text instead.
        const std::size_t next = std::min(rest.find("<BR>", from + 4), rest.size());
        lines.push_back(rest.substr(from + 4, next - from - 4));
        from = next;
    }
    EXPECT_EQ(lines, c.lines);
}

// In the last case "lp: eins" hits a.pdf once and c.pdf twice. Copies count once, so the line says
// 2 files, and it comes first because that cause was met first.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    BatchFailureMessage,
    ::testing::Values(
        FailureMessageCase{"one file", {{"/d/a.pdf", "lp: weg"}}, {"/d/a.pdf: lp: weg"}},
        FailureMessageCase{
            "names and causes are no markup",
            {{"/d/<b>x</b> & y.pdf", "lp: \"<i>\" fehlt"}},
            {"/d/&lt;b&gt;x&lt;/b&gt; &amp; y.pdf: lp: &quot;&lt;i&gt;&quot; fehlt"}},
        FailureMessageCase{"the copies of a file count once",
                           {{"/d/a.pdf", "lp: weg"}, {"/d/a.pdf", "lp: weg"}},
                           {"/d/a.pdf: lp: weg"}},
        FailureMessageCase{"a shared cause with its count, in the order met",
                           {{"/d/a.pdf", "lp: eins"},
                            {"/d/b.pdf", "lp: zwei"},
                            {"/d/c.pdf", "lp: eins"},
                            {"/d/c.pdf", "lp: eins"}},
                           {"2 Dateien: lp: eins", "/d/b.pdf: lp: zwei"}}),
    testsupport::namedBy(&FailureMessageCase::name));

// A batch against a real print queue: what lp refuses is reported with lp's own words, and
// only the jobs that reached the queue count as printed.
struct LpFailureCase
{
    const char *name;
    const char *printer;
    // Names without a folder. A name the fixture does not create, such as fehlt.pdf, makes lp
    // refuse the job.
    std::vector<const char *> files; // relative to the test folder
    int printed;
    // The files expected in the failure list, in batch order.
    std::vector<const char *> failedFiles;
    const char *lpSays; // a part of lp's message for each failed file
    // Titles expected in the queue Laser_1, also when the jobs were sent to another printer.
    std::vector<const char *> queued;
};

// Uses WithParamInterface and not TestWithParam, because BatchPrintTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class BatchLpFailureTest : public BatchPrintTest,
                           public ::testing::WithParamInterface<LpFailureCase>
{
};

TEST_P(BatchLpFailureTest, FailedJobsAreReportedWithLpsMessage)
{
    const LpFailureCase &c = GetParam();
    testsupport::PrivateCups cups;
    if (const std::string why = cups.start(); !why.empty())
        GTEST_SKIP() << why;
    if (!cups.addQueue("Laser_1"))
        GTEST_SKIP() << "the private cupsd did not accept a queue within 10 s";
    // With the stub gone, PATH leads to the real lp, whose own messages are wanted here.
    fs::remove(dir.file("bin/lp")); // the printing system's own command
    std::vector<std::string> batch;
    for (const char *file : c.files)
        batch.push_back(dir.file(file));
    QPointer<TFBatchPrintSetup> window = new TFBatchPrintSetup();
    auto *process = new shipping::TPrintProcess(batch, {}, 1, 20, window, c.printer);
    std::optional<shipping::TBatchPrintResult> result;
    process->OnBatchEnded = [&result](const shipping::TBatchPrintResult &r) { result = r; };
    process->start();
    ASSERT_TRUE(waitFor([&] { return window.isNull() && shipping::RunningPrintProcesses() == 0; },
                        kPrintRunMs));

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Printed, c.printed);
    ASSERT_EQ(result->Failed.size(), c.failedFiles.size());
    for (std::size_t i = 0; i < c.failedFiles.size(); ++i) {
        const shipping::TPrintFailure &failure = result->Failed[i];
        EXPECT_EQ(failure.File, dir.file(c.failedFiles[i]));
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with "lp: ".
        EXPECT_EQ(failure.Message.rfind("lp: ", 0), 0u) << failure.Message;
        EXPECT_NE(failure.Message.find(c.lpSays), std::string::npos) << failure.Message;
        // The user reads the file, or the count of files with the same cause, and lp's words
        // in one message.
        ASSERT_EQ(ui.messages.size(), 1u);
        // The message names the file if there is one failure and gives the count if several share
        // a cause. That holds here because the failures within one case have the same cause.
        const std::string who = c.failedFiles.size() == 1
                                    ? failure.File
                                    : std::to_string(c.failedFiles.size()) + " Dateien";
        // (escaped: lp quotes the file's name)
        const std::string line = platform::Cp1252::fromQString(
            platform::Cp1252::toQString(who + ": " + failure.Message).toHtmlEscaped());
        EXPECT_NE(ui.messages[0].find(line), std::string::npos) << ui.messages[0];
    }
    // With no failures the user must not see any message at all.
    if (c.failedFiles.empty()) {
        EXPECT_TRUE(ui.messages.empty());
    }
    std::vector<std::string> queued(c.queued.begin(), c.queued.end());
    // Waits for at least the expected number. The exact comparison after it then catches
    // additional or misplaced jobs.
    EXPECT_TRUE(
        waitFor([&] { return cups.jobTitles("Laser_1").size() >= queued.size(); }, kPrintRunMs));
    EXPECT_EQ(cups.jobTitles("Laser_1"), queued);
}

// In the first case the batch goes on after the refused file: two of three jobs are printed and
// b.odt still reaches the queue. With a missing queue nothing is printed and both files share the
// cause.
INSTANTIATE_TEST_SUITE_P(
    Queues,
    BatchLpFailureTest,
    ::testing::Values(LpFailureCase{"missing file between good ones",
                                    "Laser_1",
                                    {"a.pdf", "fehlt.pdf", "b.odt"},
                                    2,
                                    {"fehlt.pdf"},
                                    "fehlt.pdf",
                                    {"a.pdf", "b.odt"}},
                      LpFailureCase{"missing queue",
                                    "Gibt_es_nicht",
                                    {"a.pdf", "b.odt"},
                                    0,
                                    {"a.pdf", "b.odt"},
                                    "does not exist",
                                    {}},
                      LpFailureCase{
                          "every file printed", "Laser_1", {"c.txt"}, 1, {}, "", {"c.txt"}}),
    testsupport::namedBy(&LpFailureCase::name));

struct PauseCase
{
    const char *name;
    // Seconds typed into the window, and below it the seconds the batch uses and stores.
    int entered;
    int used;
};

class BatchPauseTest : public BatchPrintTest, public ::testing::WithParamInterface<PauseCase>
{
};

TEST_P(BatchPauseTest, PauseHasAFloorOfFiveSecondsAndIsStored)
{
    // Cancelling keeps the window open, so its fields can be checked after the click, and it shows
    // that the pause is stored even if nothing gets printed.
    auto source = answer(std::nullopt); // the print dialog is cancelled
    TFBatchPrintSetup *window = open({0});
    ASSERT_NE(window, nullptr);
    window->dpause->setValue(GetParam().entered);
    // This button starts the printing: it corrects and stores the pause, then asks for the
    // printer.
    window->fclose->Click();
    EXPECT_EQ(source->asked, 1);
    EXPECT_EQ(window->PauseSeconds, GetParam().used);
    EXPECT_EQ(window->dpause->value(), GetParam().used);
    // The fallback 0 is no expected result, so it would reveal a value that was never stored.
    EXPECT_EQ(core::UserModeReadInteger("BatchPrinter.Job.Sleep.Sec", 0), GetParam().used);
    EXPECT_TRUE(fs::exists(dir.file("UserMode.INI")));
    EXPECT_EQ(shipping::BatchPrintWindow(), window); // a cancelled dialog keeps the window
    EXPECT_TRUE(jobs().empty());
}

// Values below five are raised to 5, so 2 and 0 both give 5, while 7 stays as it is.
INSTANTIATE_TEST_SUITE_P(Pauses,
                         BatchPauseTest,
                         ::testing::Values(PauseCase{"two seconds entered", 2, 5},
                                           PauseCase{"nothing entered", 0, 5},
                                           PauseCase{"seven seconds entered", 7, 7}),
                         testsupport::namedBy(&PauseCase::name));

TEST_F(BatchPrintTest, WindowShowsTheStoredPauseAndTheFilesWithTheirTicks)
{
    // Written before the window opens, since the stored pause is what its field starts with.
    core::UserModeWriteInteger("BatchPrinter.Job.Sleep.Sec", 12);
    // Ticks row 2 by its index, and gives only row 1 a display text of its own.
    TFBatchPrintSetup *window = open({2}, {"", "<b>Rechnung</b> 4711", ""});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Auswahl (Reihenfolge Drag & Drop)");
    EXPECT_EQ(window->dpause->value(), 12);
    EXPECT_EQ(window->ED->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->ED->item(2, 0)->checkState(), Qt::Checked);
    // The display text keeps its markup with the tags in upper case, while the accessible text in
    // the next check is the plain wording.
    EXPECT_EQ(window->ED->item(1, 1)->text(), "<B>Rechnung</B> 4711");
    EXPECT_EQ(window->ED->item(1, 1)->data(Qt::AccessibleTextRole).toString(), "Rechnung 4711");
    EXPECT_FALSE(window->ED->item(1, 1)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(window->ED->item(1, 0)->flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(window->TickedFilesInShownOrder(), (std::vector<std::string>{dir.file("c.txt")}));
    EXPECT_GE(window->minimumWidth(), 350);
    EXPECT_GE(window->minimumHeight(), 240);
}

TEST_F(BatchPrintTest, AllUntickedCloseTheWindowWithoutAskingForAPrinter)
{
    // A complete answer is ready, so the count of 0 below shows that the dialog was skipped and
    // not merely cancelled.
    auto source = answer(platform::TPrintChoice{"Laser_1", 1});
    QPointer<TFBatchPrintSetup> window = open({});
    ASSERT_FALSE(window.isNull());
    window->fclose->Click();
    EXPECT_EQ(source->asked, 0);
    // The entry point lets go of the window at once. The object itself is deleted a little later,
    // which the next check waits for.
    EXPECT_EQ(shipping::BatchPrintWindow(), nullptr);
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }, 5000));
    EXPECT_EQ(shipping::RunningPrintProcesses(), 0);
}

TEST_F(BatchPrintTest, OpeningAgainClosesTheFirstWindow)
{
    QPointer<TFBatchPrintSetup> first = open({0});
    ASSERT_FALSE(first.isNull());
    shipping::ShowBatchPrint({dir.file("b.odt")}, {}, {});
    TFBatchPrintSetup *second = shipping::BatchPrintWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    // The first window may be deleted already or only hidden at this point. The null test comes
    // first so that a deleted window is not touched.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(waitFor([&] { return first.isNull(); }, 5000));
    EXPECT_EQ(second->Files, (std::vector<std::string>{dir.file("b.odt")}));
}

// Moves the third row above the first with simulated mouse events on the row header, then checks
// that printing follows the shown order and not the original one.
TEST_F(BatchPrintTest, ThirdRowDraggedToTheTopPrintsFirst)
{
    answer(platform::TPrintChoice{"Laser_1", 1});
    TFBatchPrintSetup *window = open({0, 1, 2});
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    // Lets the window finish its layout, because the positions below are taken from the real row
    // geometry.
    QApplication::processEvents();
    QHeaderView *rows = window->ED->verticalHeader();
    QWidget *grip = rows->viewport();
    // The middle of the third row's header section, which serves as the handle.
    const QPoint from(rows->width() / 2,
                      rows->sectionViewportPosition(2) + rows->sectionSize(2) / 2);
    // Two pixels below the upper edge of the first row, so that the row is dropped before it and
    // not after it.
    const QPoint to(rows->width() / 2, rows->sectionViewportPosition(0) + 2);
    // Sends straight to the header's viewport and is handled before the call returns, so no real
    // pointer is involved.
    auto send = [grip](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, grip->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Four moves at 1/4, 2/4, 3/4 and 4/4 of the way, so that the header sees a drag and the last
    // move ends exactly at the target.
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(window->TickedFilesInShownOrder(),
              (std::vector<std::string>{dir.file("c.txt"), dir.file("a.pdf"), dir.file("b.odt")}));

    window->fclose->Click();
    EXPECT_FALSE(window->isVisible()); // hidden while its thread prints
    // Only the first job matters here. The tear-down ends the rest of the batch.
    ASSERT_TRUE(waitFor([this] { return !jobs().empty(); }, kPrintRunMs));
    EXPECT_EQ(jobs().front(), job("c.txt"));
}

TEST_F(BatchPrintTest, FilesDroppedFromOutsideAreRefused)
{
    TFBatchPrintSetup *window = open({0});
    ASSERT_NE(window, nullptr);
    QMimeData data;
    // b.odt is already in the list, but it is offered here as a drag from another program, which
    // the list must not take.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("b.odt")))});
    QWidget *target = window->ED->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    // The refusal must show at the moment the drag enters, before anything is dropped.
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(target->acceptDrops());
    EXPECT_EQ(window->ED->rowCount(), 3);
}

TEST_F(BatchPrintTest, RegisteredImplementationOpensTheRealWindow)
{
    shipping::ShippingBatchPrinting implementation;
    // Only a pointer to this local object is registered, so it has to be cleared again before the
    // test ends.
    office::registerBatchPrinting(&implementation);
    // Goes through the interface, the way callers reach the window without depending on its class.
    office::batchPrinting()->ShowBatchPrint(files(), {1}, {});
    TFBatchPrintSetup *window = shipping::BatchPrintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Files, files());
    office::batchPrinting()->CloseBatchPrint();
    EXPECT_EQ(shipping::BatchPrintWindow(), nullptr);
    office::registerBatchPrinting(nullptr);
    EXPECT_EQ(office::batchPrinting(), nullptr);
}

TEST(BatchPrinting, RecordingDoubleKeepsTheFileList)
{
    testsupport::RecordingBatchPrinting recording;
    office::registerBatchPrinting(&recording);
    office::batchPrinting()->ShowBatchPrint({"/srv/a.pdf", "/srv/b.pdf"}, {1}, {"", "B"});
    office::batchPrinting()->CloseBatchPrint();
    office::registerBatchPrinting(nullptr);
    ASSERT_EQ(recording.shown.size(), 1u);
    EXPECT_EQ(recording.shown[0].files, (std::vector<std::string>{"/srv/a.pdf", "/srv/b.pdf"}));
    EXPECT_EQ(recording.shown[0].preselected, std::vector<int>{1});
    EXPECT_EQ(recording.closeCalls, 1);
}

TEST_F(BatchPrintTest, PdfReaderIsFoundThroughAPrivateProbeThatIsGoneAfterwards)
{
    // The desktop's association: a reader that is the default for PDF files.
    fs::create_directories(dir.file("xdg-data/applications"));
    // The fixture points both data variables at its own folder, which hides the system's MIME
    // database. The link brings it back so that the type of a PDF can be recognised.
    if (fs::exists("/usr/share/mime"))
        fs::create_directory_symlink("/usr/share/mime", dir.file("xdg-data/mime"));
    fs::create_directories(dir.file("xdg-config"));
    // The "%f" in Exec is a placeholder for the file. The expected result is the bare program path
    // without it.
    testsupport::writeFileBytes(dir.file("xdg-data/applications/tarvo-leser.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Leser\n"
                                "Exec=/opt/leser %f\nMimeType=application/pdf;\n");
    testsupport::writeFileBytes(dir.file("xdg-config/mimeapps.list"),
                                "[Default Applications]\napplication/pdf=tarvo-leser.desktop\n");
    // The shared temporary folder holds another user's file under the name a fixed probe
    // would take, and a link under another such name.
    testsupport::TempDir shared;
    // Moves temporary files into a folder whose content is fully known, so anything left behind
    // can be seen.
    testsupport::EnvScope tmp{"TMPDIR", shared.path()};
    testsupport::writeFileBytes(shared.file("test.PDF"), "fremde Datei");
    testsupport::writeFileBytes(dir.file("ziel.txt"), "Inhalt");
    // Writing through this link would change ziel.txt, which is why its content is checked again
    // after the call.
    fs::create_symlink(dir.file("ziel.txt"), shared.file("TEST.pdf"));
    // Lists the files in all subfolders and sorts them, since a directory is read in no fixed
    // order. Empty folders left behind do not show up in this list.
    const auto listing = [&shared] {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(shared.path()))
            if (!entry.is_directory())
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();

    EXPECT_EQ(shipping::AssociatedPdfReader(), "/opt/leser");
    EXPECT_EQ(testsupport::readFileBytes(shared.file("test.PDF")), "fremde Datei");
    EXPECT_EQ(testsupport::readFileBytes(dir.file("ziel.txt")), "Inhalt");
    EXPECT_EQ(listing(), before) << "the probe file stayed behind";
}

// Runs a separate program on this folder that ends while its batch is pausing. Its jobs go to the
// same log, where only the first may appear.
TEST_F(BatchPrintTest, EndingTheProgramInThePauseStopsBeforeTheNextJob)
{
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf"})
        testsupport::writeFileBytes(dir.file(name), "%PDF-1.4\n");
    int error = 0;
    // A result of 0 means that the program could not be started, and error then holds the reason.
    const int pid = platform::spawnProcess(
        {testsupport::testProgramDir() + "batch_print_end", dir.path()}, &error);
    ASSERT_NE(pid, 0) << error;
    int exitCode = -1;
    // 60 seconds is far below the ten-minute pause, so a program that sits out its pause is
    // noticed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ended = false;
    // Polls so that the exit code is collected as soon as the program ends, with the deadline as
    // the way out.
    while (!(ended = platform::pollProcessExit(pid, &exitCode))
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A program that hangs is stopped before the check fails, so that it does not go on working in
    // a folder about to be removed.
    if (!ended)
        platform::terminateProcess(pid, 1000);
    ASSERT_TRUE(ended) << "the program did not end while its batch paused for ten minutes";
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(fs::exists(dir.file("ended")));
    EXPECT_EQ(jobs(), std::vector<std::string>{job("a.pdf")});
}

} // namespace
