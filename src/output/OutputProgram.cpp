#include "output/OutputProgram.h"

#include "core/UiServices.h"
#include "output/JobOutput.h"
#include "output/ListJob.h"
#include "output/Logging.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace output {

namespace {

using platform::Cp1252;

volatile std::sig_atomic_t g_stop = 0;
int g_termPipe[2] = {-1, -1};

void onTerm(int)
{
    g_stop = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_termPipe[1], &byte, 1);
}

// The program interpreter (dynamic loader) named in the running executable.
std::string interpreter()
{
    std::ifstream in("/proc/self/exe", std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char *>(&header), sizeof header)
        || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr ph{};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof ph));
        if (!in.read(reinterpret_cast<char *>(&ph), sizeof ph))
            return {};
        if (ph.p_type == PT_INTERP && ph.p_filesz < 4096) {
            std::string path(ph.p_filesz, '\0');
            in.seekg(static_cast<std::streamoff>(ph.p_offset));
            in.read(path.data(), static_cast<std::streamsize>(path.size()));
            return path.c_str();
        }
    }
    return {};
}

} // namespace

OutputProgram::OutputProgram(OutputOptions options)
    : m_options(std::move(options))
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, [this] { work(); });
    m_poll.setInterval(m_options.pollSeconds * 1000);
    connect(&m_poll, &QTimer::timeout, this, [this] { schedule(); });
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_options.idleSeconds * 1000);
    connect(&m_idle, &QTimer::timeout, this, [] {
        qCInfo(lcOutput) << "No job for a while: ending";
        QCoreApplication::quit();
    });
}

OutputProgram::~OutputProgram()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

bool OutputProgram::terminated() const
{
    return g_stop != 0;
}

void OutputProgram::schedule()
{
    if (!m_soon.isActive())
        m_soon.start();
}

bool OutputProgram::run()
{
    if (::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_termNotifier = std::make_unique<QSocketNotifier>(g_termPipe[0], QSocketNotifier::Read);
        connect(m_termNotifier.get(), &QSocketNotifier::activated, this, [] {
            qCInfo(lcOutput) << "Asked to end: ending after the job at hand";
            QCoreApplication::quit();
        });
    }
    std::signal(SIGTERM, onTerm);
    std::signal(SIGINT, onTerm);
    try {
        m_claims = std::make_unique<SpoolClaims>(m_options.spoolFolder, m_options.station);
        m_claims->open();
    } catch (const std::exception &e) {
        qCWarning(lcOutput) << "The spool database in" << Cp1252::toQString(m_options.spoolFolder)
                            << "cannot be opened:" << platform::exceptionText(e);
        return false;
    }
    m_watcher = std::make_unique<QFileSystemWatcher>();
    m_watcher->addPath(Cp1252::toQString(m_options.spoolFolder));
    m_watcher->addPath(Cp1252::toQString(m_options.spoolFolder + "SPOOL.ADT"));
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { schedule(); });
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, [this](const QString &file) {
        // A file replaced by a rebuild is watched anew.
        if (!m_watcher->files().contains(file))
            m_watcher->addPath(file);
        schedule();
    });
    m_poll.start();
    m_idle.start();
    qCInfo(lcOutput) << "Output program" << QString::fromStdString(m_claims->token())
                     << "takes the jobs of" << Cp1252::toQString(m_options.station);
    schedule();
    if (!g_stop)
        QCoreApplication::exec();
    m_claims.reset();
    return true;
}

int OutputProgram::work()
{
    // A message box runs the event loop: a notification then may walk the spool again, but
    // never inside a walk, so failures are told once the walk is over.
    if (m_working)
        return 0;
    const int count = walk();
    reportFailures();
    return count;
}

void OutputProgram::reportFailures()
{
    auto failures = std::exchange(m_failures, {});
    for (const auto &[name, reason] : failures)
        core::ShowInfoBox("<B>Die Liste \"" + name + "\" konnte nicht ausgegeben werden.</B><BR>"
                              + reason,
                          "Der Auftrag bleibt im Spooler.",
                          "Paketlisten-Ausgabe");
}

int OutputProgram::walk()
{
    m_working = true;
    const auto done = qScopeGuard([this] { m_working = false; });
    int count = 0;
    while (!g_stop && m_claims) {
        std::optional<std::int64_t> id;
        try {
            id = m_claims->claimNext();
        } catch (const std::exception &e) {
            // A busy or rebuilt database: the next notification or poll tries again.
            qCWarning(lcOutput) << "Looking for jobs failed:" << platform::exceptionText(e);
            m_claims->close();
            try {
                m_claims->open();
            } catch (const std::exception &again) {
                qCWarning(lcOutput)
                    << "Opening the spool database again failed:" << platform::exceptionText(again);
            }
            break;
        }
        if (!id)
            break;
        outputJob(*id);
        ++count;
        m_idle.start();
    }
    if (g_stop)
        QCoreApplication::quit();
    return count;
}

void OutputProgram::outputJob(std::int64_t id)
{
    std::string name = "Listendruck";
    qCInfo(lcOutput).noquote() << "Taking job" << id << "";
    try {
        if (!m_claims->seekJob(id))
            throw JobFailed("Der Auftrag ist nicht mehr vorhanden.");
        ListJob job = ReadListJob(m_claims->spool(), m_claims->det());
        m_claims->spool().setFiltered(false);
        name = job.printName;
        std::string where;
        if (job.prio == 560) {
            where = WritePdfJob(job, m_options.pdfBackupFolder);
        } else {
            where = "CUPS job " + std::to_string(PrintListJob(job));
        }
        m_claims->done(id);
        qCInfo(lcOutput).noquote()
            << "Output job" << id << Cp1252::toQString(job.printName) << "with" << job.rows.size()
            << "rows:" << Cp1252::toQString(where);
        return;
    } catch (const std::exception &e) {
        if (name == "Listendruck" && m_claims->seekJob(id))
            name = m_claims->spool().fieldByName("PrintName").asString();
        m_claims->spool().setFiltered(false);
        const std::string reason = e.what();
        qCWarning(lcOutput).noquote()
            << "Failed job" << id << Cp1252::toQString(name) << ":" << Cp1252::toQString(reason);
        try {
            m_claims->failed(id);
        } catch (const std::exception &again) {
            qCWarning(lcOutput) << "Marking job" << id
                                << "as failed failed:" << platform::exceptionText(again);
        }
        m_failures.emplace_back(name, reason);
    }
}

void HandOver(const std::string &programPath)
{
    const std::string loader = interpreter();
    const std::string self = platform::executablePath();
    if (loader.empty() || self.empty())
        return;
    // The loader's own option comes first, so neither the program nor its first argument
    // names this program any more.
    std::vector<std::string> args = {loader,
                                     "--argv0",
                                     "paketlisten-output",
                                     Cp1252::toUtf8(self),
                                     "--hand-over",
                                     Cp1252::toUtf8(programPath)};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(loader.c_str(), argv.data());
    qCWarning(lcOutput) << "Handing over at the end failed:" << std::strerror(errno);
}

int HandOverCheck(const OutputOptions &options, const std::string &programPath)
{
    try {
        SpoolClaims claims(options.spoolFolder, options.station);
        claims.open();
        if (!claims.jobWaiting())
            return 0;
    } catch (const std::exception &e) {
        qCWarning(lcOutput) << "The last look at the spool failed:" << platform::exceptionText(e);
        return 1;
    }
    qCInfo(lcOutput) << "A job came while ending: starting" << Cp1252::toQString(programPath);
    int error = 0;
    return platform::spawnProcess({programPath}, &error) > 0 ? 0 : 1;
}

} // namespace output
