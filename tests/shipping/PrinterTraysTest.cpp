#include "platform/PrinterSource.h"
#include "shipping/PrinterList.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// A driver as a German vendor writes one: Latin-1 tray texts beside the keywords.
constexpr const char *TestPpd = "*PPD-Adobe: \"4.3\"\n"
                                "*FormatVersion: \"4.3\"\n"
                                "*FileVersion: \"1.0\"\n"
                                "*LanguageVersion: German\n"
                                "*LanguageEncoding: ISOLatin1\n"
                                "*PCFileName: \"TEST.PPD\"\n"
                                "*Manufacturer: \"Test\"\n"
                                "*Product: \"(Test)\"\n"
                                "*ModelName: \"Test\"\n"
                                "*ShortNickName: \"Test\"\n"
                                "*NickName: \"Test\"\n"
                                "*PSVersion: \"(3010.000) 0\"\n"
                                "*OpenUI *PageSize/Papier: PickOne\n"
                                "*DefaultPageSize: A4\n"
                                "*PageSize A4/A4: \"\"\n"
                                "*CloseUI: *PageSize\n"
                                "*OpenUI *InputSlot/Papierzufuhr: PickOne\n"
                                "*DefaultInputSlot: Tray1\n"
                                "*InputSlot Tray1/Fach 1: \"\"\n"
                                "*InputSlot Manual/Manuelle Zuf\xFChrung: \"\"\n"
                                "*CloseUI: *InputSlot\n";

int run(const std::vector<std::string> &args, pid_t *started = nullptr)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    if (started != nullptr) {
        *started = pid;
        return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A CUPS server of the test's own on a socket in a temporary folder, with one queue whose
// driver is the PPD above; the process's CUPS client is pointed at it.
class PrinterTraysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::access(Cupsd, X_OK) != 0 || ::access(Lpadmin, X_OK) != 0)
            GTEST_SKIP() << "cupsd or lpadmin is not installed (Debian: cups-daemon, cups-client)";
        char pattern[] = "/tmp/tarvo-cups-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        for (const char *sub : {"spool", "cache", "state", "log", "tmp"})
            fs::create_directories(m_dir / sub);
        m_socket = (m_dir / "cups.sock").string();
        write("cupsd.conf",
              "Listen " + m_socket
                  + "\nLogLevel warn\n<Location />\n  Order allow,deny\n  Allow all\n"
                    "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n"
                    "</Location>\n");
        write("cups-files.conf",
              "ServerRoot " + m_dir.string() + "\nRequestRoot " + (m_dir / "spool").string()
                  + "\nTempDir " + (m_dir / "tmp").string() + "\nCacheDir "
                  + (m_dir / "cache").string() + "\nStateDir " + (m_dir / "state").string()
                  + "\nErrorLog " + (m_dir / "log/error_log").string()
                  + "\nAccessLog /dev/null\nPageLog /dev/null\nFileDevice Yes\n");
        write("test.ppd", TestPpd);
        if (run({Cupsd,
                 "-f",
                 "-c",
                 (m_dir / "cupsd.conf").string(),
                 "-s",
                 (m_dir / "cups-files.conf").string()},
                &m_cupsd)
            != 0) {
            GTEST_SKIP() << "cupsd cannot be started here";
        }
        // The server takes a moment to listen; lpadmin fails until it does.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (run({Lpadmin,
                    "-h",
                    m_socket,
                    "-p",
                    "Laser_Test",
                    "-E",
                    "-v",
                    "file:///dev/null",
                    "-P",
                    (m_dir / "test.ppd").string()})
               != 0) {
            if (std::chrono::steady_clock::now() > until)
                GTEST_SKIP() << "the private cupsd did not accept a queue within 10 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::setenv("CUPS_SERVER", m_socket.c_str(), 1);
        cupsSetServer(m_socket.c_str());
    }

    void TearDown() override
    {
        cupsSetServer(nullptr);
        ::unsetenv("CUPS_SERVER");
        if (m_cupsd > 0) {
            ::kill(m_cupsd, SIGTERM);
            ::waitpid(m_cupsd, nullptr, 0);
        }
        if (!m_dir.empty()) {
            std::error_code ignored;
            fs::remove_all(m_dir, ignored);
        }
    }

    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

    static constexpr const char *Cupsd = "/usr/sbin/cupsd";
    static constexpr const char *Lpadmin = "/usr/sbin/lpadmin";
    fs::path m_dir;
    std::string m_socket;
    pid_t m_cupsd = 0;
};

TEST_F(PrinterTraysTest, TraysAreListedByTheDriversNamesAndFoundByEitherForm)
{
    platform::TSystemPrinterSource source;
    const std::vector<std::string> names = source.BinNames("Laser_Test");
    EXPECT_EQ(names, (std::vector<std::string>{"Fach 1", "Manuelle Zuf\xFChrung"}));
    EXPECT_TRUE(source.BinNames("Kein_Drucker").empty());

    shipping::TXPrinter printer;
    printer.PrinterName = "Laser_Test";
    for (platform::TPrinterBin &bin : source.Bins("Laser_Test")) {
        printer.BinNames.push_back(bin.Name);
        printer.BinKeywords.push_back(bin.Keywords);
    }
    struct Case
    {
        const char *stored;
        int index;
    };
    for (const Case &c : {Case{"Fach 1", 0},
                          Case{"Manuelle Zuf\xFChrung", 1},
                          Case{"Tray1", 0},
                          Case{"tray-1", 0},
                          Case{"Manual", 1},
                          Case{"manual", 1},
                          Case{"fach 1", -1},
                          Case{"tray-2", -1},
                          Case{"", -1}}) {
        EXPECT_EQ(shipping::FindBin(printer, c.stored), c.index) << c.stored;
    }
}

} // namespace
