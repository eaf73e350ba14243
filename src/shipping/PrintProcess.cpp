#include "shipping/PrintProcess.h"

#include "core/ProcessStart.h"
#include "core/ProgramFolders.h"
#include "core/ShellJobs.h"
#include "core/UiServices.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace shipping {

std::atomic<bool> BatchPrintCancelled{true};

namespace {

// The printing system's command for one job; it queues the file and returns.
constexpr const char *PrintCommand = "lp";

// Wakes the pauses when the batch is cancelled.
std::mutex g_pauseMutex;
std::condition_variable g_pauseWake;

// Threads that have not ended, known on the user-interface thread only.
std::set<TPrintProcess *> g_running;

std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// The programs the batch starts run at normal priority: started from the idle print thread
// they would inherit its idle scheduling and wait behind every other program on a busy
// machine, with the batch waiting for them.
class NormalPriorityScope final
{
public:
    NormalPriorityScope()
    {
        sched_param param{};
        int policy = SCHED_OTHER;
        if (pthread_getschedparam(pthread_self(), &policy, &param) == 0 && policy == SCHED_IDLE) {
            sched_param normal{};
            m_lowered = pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal) == 0;
        }
    }
    ~NormalPriorityScope()
    {
        if (m_lowered) {
            sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        }
    }
    NormalPriorityScope(const NormalPriorityScope &) = delete;
    NormalPriorityScope &operator=(const NormalPriorityScope &) = delete;

private:
    bool m_lowered = false;
};

// The most of a print command's error text that is kept.
constexpr std::size_t MaxErrorText = 4096;

// The command's error text as one line of Windows-1252, at most MaxErrorText bytes.
std::string errorText(const std::string &utf8)
{
    std::string text = platform::Cp1252::fromUtf8(utf8);
    for (char &c : text) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Runs the print command and waits for its end on the calling (print) thread, reading its
// standard error meanwhile. True when it ended with code 0; otherwise `why` holds its message.
bool runPrintCommand(const std::vector<std::string> &argv, std::string &why)
{
    int error = 0;
    int errorFd = -1;
    int pid = 0;
    {
        NormalPriorityScope normal;
        pid = platform::spawnProcessReadingErrors(argv, &errorFd, &error);
    }
    if (pid == 0) {
        why = std::string(PrintCommand) + " kann nicht gestartet werden: "
              + platform::Cp1252::fromQString(qt_error_string(error));
        return false;
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(PrintCommandTimeoutMs);
    bool cancelSeen = false;
    std::string output;
    // Whatever the command writes is read, so it never blocks on a full pipe; the start is
    // kept. False once the pipe is closed or fails.
    const auto readErrors = [&](int waitMs) {
        pollfd wait{errorFd, POLLIN, 0};
        if (::poll(&wait, 1, waitMs) <= 0)
            return waitMs > 0; // nothing yet: still open
        char buffer[1024];
        const ssize_t n = ::read(errorFd, buffer, sizeof buffer);
        if (n < 0)
            return errno == EINTR;
        if (n == 0)
            return false;
        const std::size_t room = MaxErrorText - std::min(MaxErrorText, output.size());
        output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        return true;
    };
    bool open = true;
    int exitCode = -1;
    bool ended = false;
    while (!ended) {
        if (!cancelSeen && BatchPrintCancelled) {
            cancelSeen = true;
            deadline = std::min(deadline,
                                Clock::now() + std::chrono::milliseconds(CancelledPrintCommandMs));
        }
        if (Clock::now() >= deadline)
            break;
        if (open)
            open = readErrors(100);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = platform::pollProcessExit(pid, &exitCode);
    }
    // What came before the end.
    while (open)
        open = readErrors(0);
    ::close(errorFd);
    if (!ended) {
        platform::terminateProcess(pid, 1000);
        why = std::string(PrintCommand) + " hat nicht rechtzeitig geantwortet und wurde beendet.";
        return false;
    }
    if (exitCode == 0)
        return true;
    why = errorText(output);
    if (why.empty())
        why = std::string(PrintCommand) + " endete mit dem Code " + std::to_string(exitCode) + ".";
    return false;
}

// A file name or a command's message as text of the message box's HTML.
std::string escaped(const std::string &text)
{
    return platform::Cp1252::fromQString(platform::Cp1252::toQString(text).toHtmlEscaped());
}

// Closing another program's windows by title or class has no counterpart on this desktop:
// a seam that does nothing.
void CloseReaderWindows(const char *) {}

} // namespace

std::string AssociatedPdfReader()
{
    // A name of our own, made exclusively in the user's private folder: a fixed name in the
    // shared temporary folder could be another user's file or a link to one.
    std::string probe;
    try {
        probe = core::TempFolder() + "reader-XXXXXX.PDF";
    } catch (...) {
        qCWarning(lcShipping) << "No private temporary folder for the probe file, so no PDF "
                                 "reader is known:"
                              << platform::currentExceptionText();
        return {};
    }
    std::string os = platform::osPath(probe);
    const int fd = ::mkstemps(os.data(), 4);
    if (fd < 0) {
        const int code = errno;
        qCWarning(lcShipping) << "The probe file" << platform::Cp1252::toQString(probe)
                              << "cannot be made, so no PDF reader is known:"
                              << qt_error_string(code);
        return {};
    }
    ::close(fd);
    probe = platform::Cp1252::fromUtf8(os);
    const std::string reader = core::AssociatedProgram(probe);
    if (::unlink(os.c_str()) != 0) {
        const int code = errno;
        qCWarning(lcShipping) << "The probe file" << platform::Cp1252::toQString(probe)
                              << "cannot be deleted:" << qt_error_string(code);
    }
    return reader;
}

TPrintProcess::TPrintProcess(std::vector<std::string> files,
                             std::vector<std::string> programPrintedExts,
                             int copies,
                             int pauseMs,
                             QObject *progressWnd,
                             std::string printerName)
    : OwnProgram(platform::executablePath())
    , Copies(copies)
    , Files(std::move(files))
    , ProgramPrintedExts(std::move(programPrintedExts))
    , ProgressWnd(progressWnd)
    , PauseMs(pauseMs)
    , m_printerName(std::move(printerName))
    , m_self(this)
{
    BatchPrintCancelled = false;
    g_running.insert(this);
    connect(this, &QThread::finished, this, [this] {
        g_running.erase(this);
        deleteLater();
    });
}

TPrintProcess::~TPrintProcess()
{
    g_running.erase(this);
}

bool TPrintProcess::event(QEvent *e)
{
    // A progress message from the thread, on the user-interface thread: handed on to the
    // window while it exists (0 otherwise, as for a window that is gone).
    if (e->type() == platform::MessageEvent::eventType()) {
        auto *message = static_cast<platform::MessageEvent *>(e);
        const platform::Message &m = message->message();
        qintptr result = 0;
        if (!ProgressWnd.isNull())
            result = platform::sendMessage(ProgressWnd.data(), m.msg, m.wParam, m.lParam);
        // The thread waits for this answer, so the object outlives the report.
        if (m.msg == WM_BATCHPROGRESS && m.wParam == 0 && m.lParam == 0)
            ReportResult();
        message->answer(result);
        return true;
    }
    return QThread::event(e);
}

void TPrintProcess::Progress(int total, int n)
{
    platform::sendMessage(m_self, WM_BATCHPROGRESS, total, n);
}

void TPrintProcess::Pause()
{
    std::unique_lock lock(g_pauseMutex);
    g_pauseWake.wait_for(
        lock, std::chrono::milliseconds(PauseMs), [] { return BatchPrintCancelled.load(); });
}

bool TPrintProcess::PrintFile(const std::string &file, std::string &why)
{
    const std::string ext = platform::ExtractFileExt(file);
    if (platform::Cp1252::upper(ext) != ".PDF") {
        const std::string lower = platform::Cp1252::lower(ext);
        if (std::find(ProgramPrintedExts.begin(), ProgramPrintedExts.end(), lower)
            != ProgramPrintedExts.end()) {
            // This program prints on its own and is not waited for.
            NormalPriorityScope normal;
            if (core::RunProgram(quoted(OwnProgram),
                                 quoted("printto") + " " + quoted(file) + " "
                                     + quoted(m_printerName),
                                 false)
                == 0) {
                why = "Das Programm " + OwnProgram + " kann nicht gestartet werden.";
                return false;
            }
            return true;
        }
    }
    // Documents and PDF files alike go to the printing system, whatever reader is installed.
    // A name starting with "-" would be read as an option.
    const std::string name = !file.empty() && file.front() == '-' ? "./" + file : file;
    return runPrintCommand({PrintCommand, "-d", m_printerName, name}, why);
}

void TPrintProcess::ReportResult()
{
    const TBatchPrintResult result = m_result;
    for (const TPrintFailure &failure : result.Failed)
        qCWarning(lcShipping) << "Batch printing" << platform::Cp1252::toQString(failure.File)
                              << "on" << platform::Cp1252::toQString(m_printerName)
                              << "failed:" << platform::Cp1252::toQString(failure.Message);
    if (OnBatchEnded)
        OnBatchEnded(result);
    // At the program's end nobody is there to answer a message; the log has it.
    if (result.Failed.empty() || BatchPrintCancelled)
        return;
    core::ShowInfoBox(FailureMessage(result.Failed));
}

std::string FailureMessage(const std::vector<TPrintFailure> &failed)
{
    // One line per cause: a printing system that cannot be reached fails every file alike,
    // and a line per file would bury the cause under hundreds of repeats.
    struct Cause
    {
        std::string message;
        std::vector<std::string> files;
    };
    std::vector<Cause> causes;
    for (const TPrintFailure &failure : failed) {
        auto cause = std::find_if(causes.begin(), causes.end(), [&](const Cause &c) {
            return c.message == failure.Message;
        });
        if (cause == causes.end())
            cause = causes.insert(causes.end(), Cause{failure.Message, {}});
        // each copy of a file fails too; the file counts once
        if (std::find(cause->files.begin(), cause->files.end(), failure.File) == cause->files.end())
            cause->files.push_back(failure.File);
    }
    std::string text;
    core::ErrorMessagePrefix(text);
    text += "Nicht gedruckt wurde:";
    for (const Cause &cause : causes) {
        text += "<BR>";
        if (cause.files.size() == 1)
            text += escaped(cause.files.front());
        else
            text += std::to_string(cause.files.size()) + " Dateien";
        text += ": " + escaped(cause.message);
    }
    return text;
}

void TPrintProcess::run()
{
    // The batch must not slow the user's own work.
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0)
        qCWarning(lcShipping) << "The print thread keeps its normal priority";

    if (!BatchPrintCancelled) {
        std::string reader;
        {
            NormalPriorityScope normal;
            reader = AssociatedPdfReader();
        }
        const bool adobe = reader.find("Adobe") != std::string::npos;
        const bool nitro = reader.find("\\NITROP") != std::string::npos;
        const int total = static_cast<int>(Files.size()) * Copies;
        Progress(total, -1);
        int n = 0;
        for (const std::string &file : Files) {
            for (int copy = 0; copy < Copies && !BatchPrintCancelled; ++copy) {
                Progress(total, ++n);
                if (adobe && platform::Cp1252::upper(platform::ExtractFileExt(file)) == ".PDF")
                    CloseReaderWindows("Adobe");
                std::string why;
                if (PrintFile(file, why))
                    ++m_result.Printed;
                else
                    m_result.Failed.push_back({file, why});
                Pause();
            }
        }
        Progress(0, -2);
        if (adobe)
            CloseReaderWindows("Adobe");
        else if (nitro)
            CloseReaderWindows("Nitro");
    }
    Progress(0, 0);
}

void EndBatchPrinting()
{
    {
        std::lock_guard lock(g_pauseMutex);
        BatchPrintCancelled = true;
    }
    g_pauseWake.notify_all();
    // Each thread's last messages wait for this thread: they are delivered while it waits.
    while (!g_running.empty()) {
        QPointer<TPrintProcess> thread = *g_running.begin();
        while (thread && !thread->wait(QDeadlineTimer(10)))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (thread && thread->isFinished()) {
            g_running.erase(thread.data());
            delete thread.data();
        }
    }
}

int RunningPrintProcesses()
{
    return static_cast<int>(g_running.size());
}

} // namespace shipping
