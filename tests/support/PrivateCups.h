#pragma once

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace testsupport {

// A CUPS server of the test's own, listening on a socket in a temporary folder, with queues
// that take jobs without a driver; the process's CUPS client (and every child through
// CUPS_SERVER) is pointed at it while it lives.
class PrivateCups final
{
public:
    PrivateCups() = default;
    ~PrivateCups() { stop(); }
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Empty when the server runs; otherwise why it does not (the test is then skipped).
    std::string start()
    {
        if (::access(Cupsd, X_OK) != 0 || ::access(Lpadmin, X_OK) != 0)
            return "cupsd or lpadmin is not installed (Debian: cups-daemon, cups-client)";
        char pattern[] = "/tmp/tarvo-cups-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return "no temporary folder";
        m_dir = pattern;
        for (const char *sub : {"spool", "cache", "state", "log", "tmp"})
            std::filesystem::create_directories(m_dir / sub);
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
        if (run({Cupsd,
                 "-f",
                 "-c",
                 (m_dir / "cupsd.conf").string(),
                 "-s",
                 (m_dir / "cups-files.conf").string()},
                &m_cupsd)
            != 0)
            return "cupsd cannot be started here";
        ::setenv("CUPS_SERVER", m_socket.c_str(), 1);
        cupsSetServer(m_socket.c_str());
        return {};
    }

    // A queue whose jobs go to a file: unchanged, or through the driver `ppd` (the text of a
    // PPD file) when one is given. False when the server does not take it within 10 s (it
    // takes a moment to listen).
    bool addQueue(const std::string &name, const std::string &ppd = {})
    {
        std::vector<std::string> args = {Lpadmin,
                                         "-h",
                                         m_socket,
                                         "-p",
                                         name,
                                         "-E",
                                         "-v",
                                         "file://" + (m_dir / (name + ".prn")).string()};
        if (ppd.empty()) {
            args.insert(args.end(), {"-m", "raw"});
        } else {
            write(name + ".ppd", ppd);
            args.insert(args.end(), {"-P", (m_dir / (name + ".ppd")).string()});
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (run(args) != 0) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Makes a queue the server's default printer; false when the server refuses.
    bool setDefault(const std::string &name) const
    {
        return run({Lpadmin, "-h", m_socket, "-d", name}) == 0;
    }

    // The titles of the queue's jobs (pending or done), oldest first.
    std::vector<std::string> jobTitles(const std::string &queue) const
    {
        cups_job_t *jobs = nullptr;
        const int count
            = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        std::vector<std::pair<int, std::string>> found;
        for (int i = 0; i < count; ++i)
            found.emplace_back(jobs[i].id, jobs[i].title != nullptr ? jobs[i].title : "");
        cupsFreeJobs(count, jobs);
        std::sort(found.begin(), found.end());
        std::vector<std::string> titles;
        for (auto &job : found)
            titles.push_back(std::move(job.second));
        return titles;
    }

    const std::string &socket() const { return m_socket; }

private:
    void stop()
    {
        if (m_cupsd > 0) {
            cupsSetServer(nullptr);
            ::unsetenv("CUPS_SERVER");
            ::kill(m_cupsd, SIGTERM);
            ::waitpid(m_cupsd, nullptr, 0);
            m_cupsd = 0;
        }
        if (!m_dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
    }
    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    static int run(const std::vector<std::string> &args, pid_t *started = nullptr)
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

    static constexpr const char *Cupsd = "/usr/sbin/cupsd";
    static constexpr const char *Lpadmin = "/usr/sbin/lpadmin";
    std::filesystem::path m_dir;
    std::string m_socket;
    pid_t m_cupsd = 0;
};

} // namespace testsupport
