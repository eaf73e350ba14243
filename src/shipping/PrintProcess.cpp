#include "shipping/PrintProcess.h"

#include "core/FileAccess.h"
#include "core/ProcessStart.h"
#include "core/ProgramFolders.h"
#include "core/ShellJobs.h"
#include "platform/Cp1252.h"
#include "platform/PathNames.h"
#include "platform/PostedMessage.h"
#include "platform/Process.h"
#include "shipping/Logging.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <stdexcept>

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

// Closing another program's windows by title or class has no counterpart on this desktop:
// a seam that does nothing.
void CloseReaderWindows(const char *) {}

} // namespace

std::string AssociatedPdfReader()
{
    const std::string probe = core::TempPath() + "test.PDF";
    std::string reader;
    try {
        if (!core::SaveStreamToFileRetry({}, probe))
            throw std::runtime_error("not written");
    } catch (...) {
        qCWarning(lcShipping) << "The probe file" << platform::Cp1252::toQString(probe)
                              << "cannot be written, so no PDF reader is known:"
                              << platform::currentExceptionText();
        return reader;
    }
    reader = core::AssociatedProgram(probe);
    if (std::remove(platform::Cp1252::toUtf8(probe).c_str()) != 0) {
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
        message->answer(result);
        return true;
    }
    return QThread::event(e);
}

void TPrintProcess::Progress(int total, int n)
{
    platform::sendMessage(this, WM_BATCHPROGRESS, total, n);
}

void TPrintProcess::Pause()
{
    std::unique_lock lock(g_pauseMutex);
    g_pauseWake.wait_for(
        lock, std::chrono::milliseconds(PauseMs), [] { return BatchPrintCancelled.load(); });
}

void TPrintProcess::PrintFile(const std::string &file)
{
    const std::string ext = platform::ExtractFileExt(file);
    if (platform::Cp1252::upper(ext) != ".PDF") {
        const std::string lower = platform::Cp1252::lower(ext);
        if (std::find(ProgramPrintedExts.begin(), ProgramPrintedExts.end(), lower)
            != ProgramPrintedExts.end()) {
            if (core::RunProgram(quoted(OwnProgram),
                                 quoted("printto") + " " + quoted(file) + " "
                                     + quoted(m_printerName),
                                 false)
                == 0) {
                qCWarning(lcShipping)
                    << "The program" << platform::Cp1252::toQString(OwnProgram)
                    << "cannot be started to print" << platform::Cp1252::toQString(file);
            }
            return;
        }
    }
    // Documents and PDF files alike go to the printing system, whatever reader is installed.
    // A name starting with "-" would be read as an option.
    const std::string name = !file.empty() && file.front() == '-' ? "./" + file : file;
    int error = 0;
    const int pid = platform::spawnProcess({PrintCommand, "-d", m_printerName, name}, &error);
    if (pid == 0) {
        qCWarning(lcShipping) << "The print command" << PrintCommand << "cannot be started for"
                              << platform::Cp1252::toQString(file) << ":" << qt_error_string(error);
        return;
    }
    platform::detachProcess(pid);
}

void TPrintProcess::run()
{
    // The batch must not slow the user's own work.
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0)
        qCWarning(lcShipping) << "The print thread keeps its normal priority";

    if (!BatchPrintCancelled) {
        const std::string reader = AssociatedPdfReader();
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
                PrintFile(file);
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
