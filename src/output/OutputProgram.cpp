/*
 * Turns notifications into walks over the spool and ends the process when no job comes or a signal
 * asks for it. The file watcher and the poll timer both call schedule(), whose timer runs work():
 * walk() claims and outputs jobs one after another, then reportFailures() shows what outputJob()
 * put into m_failures. TERM and INT arrive as a flag that walk() reads between jobs and a pipe
 * that wakes the event loop. m_claims is null until open() succeeds, and a walk without it takes
 * nothing.
 */
#include "output/OutputProgram.h"

#include "core/UiServices.h"
#include "output/JobOutput.h"
#include "output/ListJob.h"
#include "output/Logging.h"
#include "platform/text/Cp1252.h"
#include "shipping/ExtSpooler.h"
#include "shipping/PdfNaming.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace output {

namespace {

using platform::Cp1252;

volatile std::sig_atomic_t g_stop = 0;
int g_termPipe[2] = {-1, -1};

// Runs inside a signal, so it keeps to what is allowed there: a store and write(). The flag comes
// first, so whoever the byte wakes finds it set. The result is ignored because a full pipe already
// holds a byte that wakes the loop.
void onTerm(int)
{
    g_stop = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_termPipe[1], &byte, 1);
}

} // namespace

OutputProgram::OutputProgram(OutputOptions options)
    : m_options(std::move(options))
{
    // A single shot at interval 0 fires once control is back in the event loop, so a burst of file
    // notifications makes one walk.
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, [this] { work(); });
    m_poll.setInterval(m_options.pollSeconds * 1000);
    connect(&m_poll, &QTimer::timeout, this, [this] { schedule(); });
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_options.idleSeconds * 1000);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (endWhenIdle())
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

bool OutputProgram::open()
{
    try {
        m_claims = std::make_unique<SpoolClaims>(m_options.spoolFolder, m_options.station);
        m_claims->open();
    } catch (const std::exception &e) {
        qCWarning(lcOutput) << "The spool database in" << Cp1252::toQString(m_options.spoolFolder)
                            << "cannot be opened:" << platform::exceptionText(e);
        m_claims.reset();
        return false;
    }
    shipping::TOutputProgramEnd::RemoveStale(m_options.spoolFolder);
    RemoveOldPdfCopies(shipping::PDFSpoolFolder(), std::chrono::hours(24));
    return true;
}

bool OutputProgram::run()
{
    // Non-blocking, so the signal handler can't hang on a full pipe. Made before the handlers are
    // installed, so they have an end to write to.
    if (::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_termNotifier = std::make_unique<QSocketNotifier>(g_termPipe[0], QSocketNotifier::Read);
        connect(m_termNotifier.get(), &QSocketNotifier::activated, this, [] {
            qCInfo(lcOutput) << "Asked to end: ending after the job at hand";
            QCoreApplication::quit();
        });
    }
    std::signal(SIGTERM, onTerm);
    std::signal(SIGINT, onTerm);
    if (!m_claims && !open())
        return false;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // The folder reports files created or removed in it; the table file is watched too, because
    // writing into an existing file doesn't show as a folder change.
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
    // Jobs written before the watches were set raise no notification, so the first walk is started
    // by hand.
    schedule();
    // quit() has no effect before exec() runs, so a signal that came during the start is checked
    // here.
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

bool OutputProgram::endWhenIdle()
{
    // Marked first, looked after: a job the module wrote before it found the mark is seen by
    // this look; for one written after it, the module starts a program of its own.
    m_end.Begin(m_options.spoolFolder);
    bool waiting = false;
    try {
        waiting = m_claims && m_claims->jobWaiting();
    } catch (const std::exception &e) {
        // Not knowing is no reason to leave a job behind: the next idle end looks again.
        qCWarning(lcOutput) << "The last look at the spool failed:" << platform::exceptionText(e);
        waiting = true;
    }
    if (waiting) {
        qCInfo(lcOutput) << "A job came while ending: going on";
        m_end.Cancel();
        m_idle.start();
        schedule();
        return false;
    }
    qCInfo(lcOutput) << "No job for a while: ending";
    return true;
}

// Builds HTML in Windows-1252. For a print job of the list "Touren" with no printer name, the bold
// part reads: Die Liste "Touren" wurde nicht auf dem Standarddrucker gedruckt.
std::string OutputProgram::failureMessage(const Failure &failure)
{
    std::string text = "<B>Die Liste \"" + failure.list + "\" wurde ";
    if (!failure.print)
        text += "nicht als PDF-Datei gespeichert.";
    else if (failure.printer.empty())
        text += "nicht auf dem Standarddrucker gedruckt.";
    else
        text += "nicht auf dem Drucker \"" + failure.printer + "\" gedruckt.";
    text += "</B><BR>" + failure.reason;
    if (!failure.detail.empty())
        text += "<BR>Meldung des Drucksystems: " + failure.detail;
    text += "<BR><BR>";
    switch (failure.remedy) {
    case JobFailed::Remedy::Printer:
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows, and the f and e of "fen" are such digits.
        text += "Bitte pr\xFC"
                "fen Sie, ob der Drucker eingeschaltet und bereit ist und Auftr\xE4"
                "ge annimmt, und geben Sie die Liste danach erneut aus.";
        break;
    case JobFailed::Remedy::PdfFolder:
        text += "Bitte pr\xFC"
                "fen Sie, ob der PDF-Ordner besteht und beschrieben werden kann, und geben Sie "
                "die Liste danach erneut aus.";
        break;
    case JobFailed::Remedy::None:
        text += "Bitte geben Sie die Liste erneut aus.";
        break;
    }
    return text + " Dieser Auftrag wird nicht wiederholt.";
}

void OutputProgram::reportFailures()
{
    // Emptied before the first box opens: its event loop may run work() again, which adds to
    // m_failures and reports on its own while this list is still being gone through.
    auto failures = std::exchange(m_failures, {});
    for (const Failure &failure : failures)
        core::ShowInfoBox(failureMessage(failure), {}, "Paketlisten-Ausgabe");
}

// Counts the jobs taken, including those that failed. The stop flag is read before each claim, so
// a job under way is finished and no new one is begun.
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
            // Closed first, so that open() finds a table file that a rebuild has put in place of
            // the old one.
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

// An exception from reading or outputting a job ends here as a failed claim and a Failure, so one
// bad job doesn't stop the walk.
void OutputProgram::outputJob(std::int64_t id)
{
    qCInfo(lcOutput).noquote() << "Taking job" << id << "";
    try {
        if (!m_claims->seekJob(id))
            throw JobFailed("Der Auftrag ist nicht mehr vorhanden.");
        ListJob job = ReadListJob(m_claims->spool(), m_claims->det());
        m_claims->spool().setFiltered(false);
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
        Failure failure;
        failure.reason = e.what();
        // Other exceptions, such as a database error, keep Remedy::None and an empty detail.
        if (const auto *failed = dynamic_cast<const JobFailed *>(&e)) {
            failure.remedy = failed->remedy();
            failure.detail = failed->detail();
        }
        std::string name = shipping::ListPrintName;
        try {
            // Read again because the job above is out of scope here and may not have been read at
            // all. If this fails too, the default name stands in.
            if (m_claims->seekJob(id)) {
                const ListJob head = ReadJobHead(m_claims->spool());
                name = head.printName.empty() ? name : head.printName;
                failure.print = head.prio != 560;
                failure.printer = head.printerName;
                // The caption the list was given is the folder its PDF files go to.
                failure.list = head.subPath;
                // "Touren/" and "Touren//" both become "Touren"; a path of separators alone
                // becomes empty and gets the name below.
                while (!failure.list.empty()
                       && (failure.list.back() == '/' || failure.list.back() == '\\'))
                    failure.list.pop_back();
            }
        } catch (const std::exception &again) {
            qCWarning(lcOutput) << "Reading the failed job" << id
                                << "failed:" << platform::exceptionText(again);
        }
        m_claims->spool().setFiltered(false);
        if (failure.list.empty())
            failure.list = name;
        qCWarning(lcOutput).noquote()
            << "Failed job" << id << Cp1252::toQString(name) << ":"
            << Cp1252::toQString(failure.reason)
            << (failure.detail.empty() ? QString() : "(" + Cp1252::toQString(failure.detail) + ")");
        // If the mark can't be written, the claim still stands as taken by this live program, so
        // its next claimNext() passes the job over instead of trying it again.
        try {
            m_claims->failed(id);
        } catch (const std::exception &again) {
            qCWarning(lcOutput) << "Marking job" << id
                                << "as failed failed:" << platform::exceptionText(again);
        }
        m_failures.push_back(std::move(failure));
    }
}

} // namespace output
