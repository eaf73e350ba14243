#include "output/OutputProgram.h"
#include "OutputFixture.h"
#include "platform/files/PathNames.h"
#include "platform/tables/DbConnection.h"
#include "shipping/PdfNaming.h"
#include "support/EchoArgs.h"
#include "support/EnvScope.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using outputtest::OutputFixture;

class OutputProgramTest : public OutputFixture
{
protected:
    // The ID of the job of this name.
    std::int64_t jobNamed(const std::string &printName)
    {
        spooltest::SpoolFiles files(spoolFolder());
        files.spool.setFilter("PrintName='" + printName + "'");
        files.spool.setFiltered(true);
        files.spool.first();
        return files.spool.isEmpty() ? 0 : files.spool.fieldByName("ID").asInteger();
    }
    std::string lastPrintName() const { return m_lastName; }

    // Writes a PDF list job; its ID.
    std::int64_t spoolPdf(platform::DataSet &rows, bool landscape = true)
    {
        const shipping::TStandardTableSpoolResult result
            = spoolList(rows, shipping::JobKindListPdf, landscape);
        m_lastFile = result.FileName;
        spooltest::SpoolFiles files(spoolFolder());
        files.spool.last();
        m_lastName = files.spool.fieldByName("PrintName").asString();
        return files.spool.fieldByName("ID").asInteger();
    }
    // In one transaction: every job of this station (or all listed) moves to `station`.
    void moveJobs(const std::vector<std::int64_t> &ids, const std::string &station)
    {
        spooltest::SpoolFiles files(spoolFolder());
        platform::DbTransaction transaction(files.connection);
        for (const std::int64_t id : ids) {
            files.spool.setFilter("ID=" + std::to_string(id));
            files.spool.setFiltered(true);
            files.spool.first();
            files.spool.edit();
            files.spool.fieldByName("COMPUTER").setAsString(station);
            files.spool.post();
        }
        transaction.commit();
    }
    bool outputOnce(std::int64_t id)
    {
        return occurrences(log(), "Output job " + std::to_string(id) + " ") == 1;
    }

    std::string m_lastFile;
    std::string m_lastName;
};

struct PdfCase
{
    const char *name;
    int rows;
    bool landscape;
};

class PdfJobTest : public OutputProgramTest, public ::testing::WithParamInterface<PdfCase>
{
};

// A PDF job written by the module's spooler is output by the program the spooler starts: the
// file under the module's name, its copy for the wait, every row in grid order under heads on
// every page, header and footer text, page numbers and the job's orientation.
TEST_P(PdfJobTest, WrittenWhereTheModuleWaitsForIt)
{
    const PdfCase &c = GetParam();
    std::unique_ptr<platform::MemTable> rows = rowsOf(c.rows);
    const std::int64_t id = spoolPdf(*rows, c.landscape);
    ASSERT_GT(id, 0);
    const std::string copy = shipping::PDFSpoolFolder() + platform::ExtractFileName(m_lastFile);
    ASSERT_TRUE(eventually([&] { return prioOf(id) == 0; })) << log();
    ASSERT_TRUE(std::filesystem::exists(m_lastFile));
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(m_lastFile));
    EXPECT_EQ(std::filesystem::status(m_lastFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
    EXPECT_TRUE(outputOnce(id)) << log();

    const std::string text = pdfText(m_lastFile);
    std::size_t at = 0;
    for (int i = 1; i <= c.rows; ++i) {
        const std::string number = "R" + std::to_string(10000 + i);
        const std::size_t found = text.find(number, at);
        ASSERT_NE(found, std::string::npos) << "row " << i << " missing or out of order";
        const std::size_t lineEnd = text.find('\n', found);
        const std::string line = text.substr(found, lineEnd - found);
        EXPECT_NE(line.find("Kunde-" + std::to_string(i)), std::string::npos) << line;
        EXPECT_NE(line.find(std::to_string(i) + ",50"), std::string::npos) << line;
        at = found;
    }
    EXPECT_NE(text.find("Kopf der Liste"), std::string::npos);
    EXPECT_NE(text.find("Ende der Liste"), std::string::npos);
    const std::string info = pdfInfo(m_lastFile);
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos);
    const int pages = std::stoi(info.substr(pagesAt + 6));
    EXPECT_EQ(occurrences(text, "Betrag"), pages) << "heads on every page";
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(text.find("Seite " + std::to_string(page) + " von " + std::to_string(pages)),
                  std::string::npos);
    EXPECT_EQ(c.rows > 100, pages > 1);
    const std::size_t sizeAt = info.find("Page size:");
    ASSERT_NE(sizeAt, std::string::npos);
    double width = 0, height = 0;
    std::sscanf(info.c_str() + sizeAt + 10, "%lf x %lf", &width, &height);
    EXPECT_EQ(width > height, c.landscape) << info;
}

INSTANTIATE_TEST_SUITE_P(Lists,
                         PdfJobTest,
                         ::testing::Values(PdfCase{"ThreeRowsLandscape", 3, true},
                                           PdfCase{"ManyPagesPortrait", 230, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Jobs the program cannot output each give one message, stay in the spool and are not tried
// again; the program goes on with the next job.
// The grid leaves its columns left-aligned; in the list its amounts still end on one right
// edge, under a head set the same way, while the texts stay on their left edge.
TEST_F(OutputProgramTest, AmountsLineUpOnTheirRightEdge)
{
    m_columns[2].TitleAlignment = 0;
    m_columns[2].Alignment = 0;
    std::unique_ptr<platform::MemTable> rows = rowsOf(120); // amounts of 4 to 6 characters
    const std::int64_t id = spoolPdf(*rows);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(eventually([&] { return prioOf(id) == 0; })) << log();

    // Each word's box from the PDF, in tenths of a point: the amounts' and the head's right
    // edges, the names' left edges.
    std::set<long> amountRight, headRight, nameLeft;
    for (const testsupport::PdfWord &word : testsupport::pdfWords(m_lastFile)) {
        const long left = std::lround(word.box.left() * 10);
        const long right = std::lround(word.box.right() * 10);
        if (word.text.size() > 3 && word.text.endsWith(",50"))
            amountRight.insert(right);
        else if (word.text.startsWith("Kunde-"))
            nameLeft.insert(left);
        else if (word.text == "Betrag")
            headRight.insert(right);
    }
    ASSERT_FALSE(amountRight.empty());
    ASSERT_FALSE(headRight.empty());
    ASSERT_FALSE(nameLeft.empty());
    // Within half a point: one edge for "1,50" and "120,50" alike, and for the head.
    EXPECT_LE(*amountRight.rbegin() - *amountRight.begin(), 5);
    EXPECT_LE(std::labs(*headRight.rbegin() - *amountRight.rbegin()), 5);
    EXPECT_LE(*nameLeft.rbegin() - *nameLeft.begin(), 5) << "texts stay on their left edge";
}

TEST_F(OutputProgramTest, DamagedJobsStayAndAreReportedOnce)
{
    // Parked on another station while they are damaged, so no program takes them half-way.
    ::setenv("TARVO_STATION_IDENTITY", "Geparkt", 1);
    std::unique_ptr<platform::MemTable> rows = rowsOf(3);
    struct Damage
    {
        const char *what;
        std::function<void(spooltest::SpoolFiles &, std::int64_t)> apply;
    };
    const std::vector<Damage> damages = {
        {"no rows",
         [](spooltest::SpoolFiles &f, std::int64_t id) {
             f.det.setFilter("idmain=" + std::to_string(id));
             f.det.setFiltered(true);
             while (!f.det.isEmpty()) {
                 f.det.first();
                 f.det.deleteRecord();
             }
             f.det.setFiltered(false);
         }},
        {"header no RTF",
         [](spooltest::SpoolFiles &f, std::int64_t) {
             f.spool.fieldByName("HTEXT").setAsBytes("nur Text");
         }},
        {"absurd width",
         [](spooltest::SpoolFiles &f, std::int64_t) {
             f.spool.fieldByName("hw2").setAsInteger(5'000'000);
         }},
        {"folder out of the PDF folder",
         [](spooltest::SpoolFiles &f, std::int64_t) {
             f.spool.fieldByName("SubPath").setAsString("../../");
         }},
        {"100,000 rows of 400 characters",
         [](spooltest::SpoolFiles &f, std::int64_t id) {
             const std::string cell(400, 'y');
             for (int i = 0; i < 100'000; ++i) {
                 f.det.append();
                 f.det.fieldByName("d1").setAsString(cell);
                 f.det.fieldByName("d2").setAsString(cell);
                 f.det.fieldByName("idmain").setAsInteger(id);
                 f.det.post();
             }
         }},
    };
    std::vector<std::int64_t> damaged;
    for (const Damage &d : damages) {
        damaged.push_back(spoolPdf(*rows));
        spooltest::SpoolFiles files(spoolFolder());
        platform::DbTransaction transaction(files.connection);
        files.spool.setFilter("ID=" + std::to_string(damaged.back()));
        files.spool.setFiltered(true);
        files.spool.first();
        files.spool.edit();
        d.apply(files, damaged.back());
        files.spool.post();
        transaction.commit();
    }
    const std::int64_t good = spoolPdf(*rows);
    damaged.push_back(good);
    moveJobs(damaged, shipping::StationIdentity());
    damaged.pop_back();
    ::unsetenv("TARVO_STATION_IDENTITY");
    // Two programs side by side: while one reads the large job, the other outputs the good one.
    ASSERT_GT(startProgram("ZAPR1.EXE"), 0);
    ASSERT_GT(startProgram("ZAPR2.EXE"), 0);
    ASSERT_TRUE(eventually([&] { return prioOf(good) == 0; })) << log();
    // The large one may still be read.
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const std::string failed = "Failed job " + std::to_string(damaged[i]) + " ";
        ASSERT_TRUE(eventually([&] { return occurrences(log(), failed) > 0; }))
            << damages[i].what << "\n"
            << log();
    }
    // Another job after the failures: the damaged ones are not tried again.
    const std::int64_t next = spoolPdf(*rows);
    ASSERT_TRUE(eventually([&] { return prioOf(next) == 0; })) << log();
    const std::string text = log();
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_EQ(occurrences(text, "Failed job " + std::to_string(damaged[i]) + " "), 1)
            << damages[i].what << "\n"
            << text;
        EXPECT_EQ(prioOf(damaged[i]), shipping::JobKindListPdf) << damages[i].what;
    }
}

// Two programs of one station and one of another on the same spool folder output every job
// once, each job by a program of its own station.
TEST_F(OutputProgramTest, EveryJobOnceWithTwoProgramsAndTwoStations)
{
    ::setenv("TARVO_STATION_IDENTITY", "Geparkt", 1);
    std::unique_ptr<platform::MemTable> rows = rowsOf(20);
    std::vector<std::int64_t> a, b;
    for (int i = 0; i < 8; ++i)
        (i % 2 == 0 ? a : b).push_back(spoolPdf(*rows));
    moveJobs(a, "Station-A");
    moveJobs(b, "Station-B");
    ::setenv("TARVO_STATION_IDENTITY", "Station-A", 1);
    ASSERT_GT(startProgram("ZAPR1.EXE"), 0);
    ASSERT_GT(startProgram("ZAPR2.EXE"), 0);
    ::setenv("TARVO_STATION_IDENTITY", "Station-B", 1);
    ASSERT_GT(startProgram("ZAPR1.EXE"), 0);
    ::unsetenv("TARVO_STATION_IDENTITY");
    for (const auto *jobs : {&a, &b})
        for (const std::int64_t id : *jobs)
            ASSERT_TRUE(eventually([&] { return prioOf(id) == 0; })) << log();
    for (const auto *jobs : {&a, &b})
        for (const std::int64_t id : *jobs)
            EXPECT_TRUE(outputOnce(id)) << log();
}

// A program killed in the middle of a job leaves it claimed by a program that is gone; the
// next one takes it over and outputs it once.
TEST_F(OutputProgramTest, KilledMidJobIsOutputOnceByTheNext)
{
    ::setenv("TARVO_STATION_IDENTITY", "Geparkt", 1);
    std::unique_ptr<platform::MemTable> rows = rowsOf(40'000);
    const std::int64_t id = spoolPdf(*rows);
    moveJobs({id}, "Station-K");
    ::setenv("TARVO_STATION_IDENTITY", "Station-K", 1);
    const int first = startProgram();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(eventually([&] {
        return log().find("Taking job " + std::to_string(id) + " ") != std::string::npos;
    })) << log();
    ::kill(first, SIGKILL);
    ASSERT_GT(startProgram(), 0);
    ::unsetenv("TARVO_STATION_IDENTITY");
    ASSERT_TRUE(eventually([&] { return prioOf(id) == 0; }, 180s)) << log();
    EXPECT_TRUE(outputOnce(id)) << log();
}

// A PDF job the user asked to see ("autopdf") is opened with the desktop's opener once written,
// and leaves no copy in "SPOOLER/PDFX/", where no wait would read it; a job without it is not
// opened and gets its copy. Copies older than a day go when the program starts.
TEST_F(OutputProgramTest, AnAutoOpenPdfIsOpenedOnTheDesktop)
{
    const testsupport::StubDesktopOpener opener(dir);
    std::unique_ptr<platform::MemTable> rows = rowsOf(3);
    std::int64_t plain = 0, autoOpen = 0;
    std::string file, plainFile;
    // Copies whose wait ended before them: one of two days, one of an hour.
    const std::string copies = shipping::PDFSpoolFolder();
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto &[name, age] : {std::pair{"ALT.PDF", std::chrono::hours(48)},
                                    std::pair{"NEU.PDF", std::chrono::hours(1)}}) {
        testsupport::writeFileBytes(copies + name, "%PDF-1.4");
        std::filesystem::last_write_time(copies + name, now - age);
    }
    {
        // Parked on another station while the job is marked, so no program takes it before.
        testsupport::EnvScope parked("TARVO_STATION_IDENTITY", "Geparkt");
        autoOpen = spoolPdf(*rows);
        file = m_lastFile;
        plain = spoolPdf(*rows);
        plainFile = m_lastFile;
        spooltest::SpoolFiles files(spoolFolder());
        files.spool.setFilter("ID=" + std::to_string(autoOpen));
        files.spool.setFiltered(true);
        files.spool.first();
        files.spool.edit();
        files.spool.fieldByName("MAILTYPE").setAsString("autopdf");
        files.spool.post();
    }
    ASSERT_GT(startProgram(), 0);
    ASSERT_TRUE(eventually([&] { return prioOf(plain) == 0 && prioOf(autoOpen) == 0; })) << log();
    ASSERT_TRUE(eventually([&] { return opener.ran(); })) << log();
    // The later plain job would have written over the record had it been opened too.
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{file}));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(copies + platform::ExtractFileName(file)));
    EXPECT_TRUE(std::filesystem::exists(copies + platform::ExtractFileName(plainFile)));
    EXPECT_FALSE(std::filesystem::exists(copies + "ALT.PDF"));
    EXPECT_TRUE(std::filesystem::exists(copies + "NEU.PDF"));
}

// Two program folders, each with the output program linked in: a program of the first one
// runs, and a job of the second is still output at once, by the second folder's own program.
TEST_F(OutputProgramTest, AJobOfASecondProgramFolderIsOutput)
{
    // The module looks at every process of the user, as in an office, not only at those of
    // its own folder.
    shipping::setProcessScopeForTests({});
    const std::string first = dir.path() + "Mandant-A/";
    std::filesystem::create_directories(first);
    for (const char *name : {"ZAPR1.EXE", "ZAPR2.EXE"})
        std::filesystem::create_symlink(TARVO_OUTPUT_PATH, first + name);
    std::filesystem::create_directories(first + "SPOOLER/");
    shipping::CreateSpoolTables(first + "SPOOLER/", false);
    {
        testsupport::EnvScope folder("TARVO_PROGRAM_DIR", first);
        ASSERT_GT(platform::spawnProcess({first + "ZAPR1.EXE"}), 0);
        ASSERT_GT(platform::spawnProcess({first + "ZAPR2.EXE"}), 0);
    }
    ASSERT_TRUE(eventually([&] { return occurrences(log(), "takes the jobs of") == 2; })) << log();

    std::unique_ptr<platform::MemTable> rows = rowsOf(3);
    const std::int64_t id = spoolPdf(*rows);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(eventually([&] { return prioOf(id) == 0; })) << log();
    EXPECT_TRUE(std::filesystem::exists(m_lastFile));
    EXPECT_TRUE(outputOnce(id)) << log();
}

// A claim table an earlier version wrote names no spool: it is made anew, so the failed claim
// it holds for ID 1 under the name of this spool's first job keeps that job from no one.
TEST_F(OutputProgramTest, AClaimTableOfAnEarlierLayoutIsMadeAnew)
{
    {
        platform::DbConnection connection(spoolFolder());
        connection.connect();
        platform::DbTable claims(&connection, "OUTCLAIM");
        claims.createTable({{"JOBID", platform::FieldKind::Integer, 0},
                            {"OWNER", platform::FieldKind::String, 40},
                            {"STATE", platform::FieldKind::Integer, 0},
                            {"PRINTNAME", platform::FieldKind::String, 100}});
        claims.open();
        claims.append();
        claims.fieldByName("JOBID").setAsInteger(1);
        claims.fieldByName("OWNER").setAsString("0123456789abcdef");
        claims.fieldByName("STATE").setAsInteger(2);
        claims.fieldByName("PRINTNAME").setAsString("Paketlisten-Test-1");
        claims.post();
    }
    testsupport::EnvScope parked("TARVO_STATION_IDENTITY", "Geparkt");
    std::unique_ptr<platform::MemTable> rows = rowsOf(3);
    const std::int64_t id = spoolPdf(*rows);
    ASSERT_EQ(id, 1);
    ASSERT_EQ(lastPrintName(), "Paketlisten-Test-1");
    output::OutputOptions options;
    options.spoolFolder = spoolFolder();
    options.station = shipping::StationIdentity();
    options.pdfBackupFolder = pdfFolder();
    output::OutputProgram program(options);
    ASSERT_TRUE(program.open());
    EXPECT_EQ(program.work(), 1);
    EXPECT_EQ(prioOf(id), 0) << log();
    EXPECT_TRUE(std::filesystem::exists(m_lastFile));
}

// Jobs of other kinds (documents, mail) of this station are left for the suite's programs,
// with one log line each.
TEST_F(OutputProgramTest, OtherKindsStayUntouched)
{
    ASSERT_TRUE(spooler->OpenSpoolDatabase(false));
    spooltest::SpoolFiles files(spoolFolder());
    const std::int64_t document = files.addJob(2, false, 2, shipping::StationIdentity());
    const std::int64_t mail = files.addJob(5, true, 1, shipping::StationIdentity());
    std::unique_ptr<platform::MemTable> rows = rowsOf(2);
    const std::int64_t list = spoolPdf(*rows);
    ASSERT_TRUE(eventually([&] { return prioOf(list) == 0; })) << log();
    EXPECT_EQ(prioOf(document), 2);
    EXPECT_EQ(prioOf(mail), 5);
    // Each program that looked says so once, however often it looked.
    const std::string text = log();
    for (const std::int64_t id : {document, mail}) {
        std::istringstream lines(text);
        std::set<std::string> programs;
        int said = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Leaving job " + std::to_string(id) + " ") == std::string::npos)
                continue;
            ++said;
            programs.insert(line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1)));
        }
        EXPECT_GE(said, 1) << text;
        EXPECT_EQ(said, static_cast<int>(programs.size())) << text;
    }
}

} // namespace
