/*
 * Runs an external provider program that exchanges data through files: a callback supplies the
 * data file, the program gets its path, and the answer is read from a file beside it. RunSendQuery
 * stays on the calling thread and dispatches events, while TSendQuerySyncThread starts the
 * program, polls for its end and evaluates the answer. The two threads meet in a start signal,
 * given after the first dispatch pass, and in an atomic result that is valid once the finished
 * flag is set. TDIFileFinder is a resumable folder walk that serves here to locate a program by
 * its bare name.
 */
#include "sending/JsonFileProvider.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/UiServices.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "sending/FormRestore.h"
#include "sending/Logging.h"

#include <QCoreApplication>

#include <chrono>
#include <sys/stat.h>

namespace office {

namespace {

// How often the worker looks whether the provider has ended.
constexpr auto ExitPollInterval = std::chrono::milliseconds(2);
// The worker's wait for the user-interface thread's first dispatch pass.
constexpr auto StartEventTimeout = std::chrono::milliseconds(10000);

// The first file below the program folder named like `path`'s file-name part (any letter
// case); `path` itself when there is none. The stored path is written with "\".
std::string findInProgramFolder(std::string_view path)
{
    // The slashes are unified before the name is cut off, so for "\tools\Send.exe" only "send.exe"
    // is compared and the folder part plays no role.
    const std::string wanted
        = platform::Cp1252::lower(platform::ExtractFileName(platform::ToSlashes(path)));
    TDIFileFinder finder;
    finder.SetSearchFolder(core::ProgramFolder());
    finder.FileFilter = true;
    finder.FolderFilter = false;
    finder.Recurse = true;
    while (finder.Next()) {
        if (platform::Cp1252::lower(finder.CurrentName()) == wanted)
            return finder.FileName();
    }
    return std::string(path);
}

// The value of the line "RESULT=..." (name in any letter case), "" when there is none.
std::string resultValue(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        // Only the first "=" separates, so "RESULT=a=b" gives "a=b". The first matching line wins,
        // and the name is not trimmed before the comparison.
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && platform::Cp1252::sameText(line.substr(0, eq), "RESULT"))
            return line.substr(eq + 1);
    }
    return {};
}

void dispatchPendingMessages()
{
    // Neither branch waits for new events, so the loop in RunSendQuery comes back to its finished
    // test after each pass.
    const TExChangeServerHandle &server = ExChangeServerHandle();
    if (server.Window != nullptr)
        QCoreApplication::sendPostedEvents(server.Window, platform::MessageEvent::eventType());
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

TExChangeServerHandle &ExChangeServerHandle()
{
    static TExChangeServerHandle handle;
    return handle;
}

std::string JsonResultFileName(std::string_view dataFile)
{
    return platform::ChangeFileExt(dataFile, ".jsonresult");
}

// --- TDIFileFinder

TDIFileFinder::~TDIFileFinder()
{
    closeAll();
}

void TDIFileFinder::closeAll()
{
    if (m_dir != nullptr)
        ::closedir(m_dir);
    // A null m_dir tells Next() to open m_searchFolder. Without the reset it would go on reading a
    // closed stream.
    m_dir = nullptr;
    for (auto &entry : m_stack) {
        if (entry.second != nullptr)
            ::closedir(entry.second);
    }
    m_stack.clear();
}

void TDIFileFinder::SetSearchFolder(std::string_view folder)
{
    // The old walk is closed before the folder changes; otherwise its open stream would be read
    // under the new path.
    closeAll();
    m_searchFolder = core::AddTrailingBackslash(folder);
}

bool TDIFileFinder::popFolder()
{
    if (m_dir != nullptr)
        ::closedir(m_dir);
    m_dir = nullptr;
    if (m_stack.empty())
        return false;
    // Path and open stream come back as a pair, so reading goes on right behind the subfolder's
    // entry. At the top the stack is empty, m_dir stays null and m_searchFolder keeps the start
    // folder, so a call of Next() after the end starts the walk over.
    m_searchFolder = m_stack.back().first;
    m_dir = m_stack.back().second;
    m_stack.pop_back();
    return true;
}

bool TDIFileFinder::Next()
{
    // Each pass handles one directory entry or one change of folder. All state is in members, so
    // the walk can return after a hit and resume with the next call.
    while (true) {
        if (m_dir == nullptr) {
            m_dir = ::opendir(platform::osPath(m_searchFolder).c_str());
            if (m_dir == nullptr) { // an unreadable folder counts as an empty one
                if (!popFolder())
                    return false;
                continue;
            }
        }
        const dirent *entry = ::readdir(m_dir);
        if (entry == nullptr) {
            if (!popFolder())
                return false;
            continue;
        }
        const std::string osName = entry->d_name;
        if (osName == "." || osName == "..")
            continue;
        m_currentName = platform::Cp1252::fromUtf8(osName);
        const std::string full = m_searchFolder + m_currentName;
        struct stat st
        {
        };
        // lstat looks at a link itself and not at its goal. A failing lstat also leaves isFolder
        // false, so such an entry is handled as a file.
        const bool isFolder
            = ::lstat(platform::osPath(full).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        bool report = false;
        if (isFolder && Recurse) {
            // The next pass (or the next call, after reporting the folder) reads inside it.
            m_stack.emplace_back(m_searchFolder, m_dir);
            // The stream now belongs to m_stack. Clearing m_dir keeps it from being closed twice
            // and makes the next pass open the subfolder.
            m_dir = nullptr;
            m_searchFolder = full + "/";
            if (FolderFilter) {
                m_fileName = m_searchFolder;
                report = Accept();
            }
        } else if (isFolder) {
            if (FolderFilter) {
                m_fileName = full + "/";
                report = Accept();
            }
        } else if (FileFilter) {
            m_fileName = full;
            report = Accept();
        }
        // Called for rejected entries too. For those CurrentName() is up to date, while FileName()
        // may still hold an earlier candidate if the filters skipped this one.
        if (OnProgress)
            OnProgress(*this);
        if (report)
            return true;
    }
}

// --- TSendQuerySyncThread

TSendQuerySyncThread::TSendQuerySyncThread(std::string ProgramPath,
                                           int TimeoutMs,
                                           std::string Argument,
                                           std::string DataFile)
    : m_programPath(std::move(ProgramPath))
    , m_timeoutMs(TimeoutMs)
    , m_argument(std::move(Argument))
    , m_dataFile(std::move(DataFile))
    , m_thread([this] { Execute(); })
{}

TSendQuerySyncThread::~TSendQuerySyncThread()
{
    // Without the signal the join could last the whole start time-out. The signal does not cancel
    // anything: a worker still waiting goes on to start the program.
    SignalStart();
    if (m_thread.joinable())
        m_thread.join();
}

void TSendQuerySyncThread::SignalStart()
{
    {
        // The flag is set under the mutex so that the signal cannot slip in between the worker's
        // test of it and its going to sleep.
        std::lock_guard lock(m_startMutex);
        m_started = true;
    }
    m_startEvent.notify_all();
}

void TSendQuerySyncThread::Execute()
{
    {
        std::unique_lock lock(m_startMutex);
        // The predicate covers a signal given before the wait began as well as spurious wake-ups.
        // The return value is not used: after the time-out the program is started anyway.
        m_startEvent.wait_for(lock, StartEventTimeout, [this] { return m_started; });
    }
    const std::string answerFile = JsonResultFileName(m_dataFile);
    // The arguments go to the program as they are: no command line to quote, no shell.
    const std::vector<std::string> argv
        = {m_programPath, m_dataFile, std::to_string(m_timeoutMs), m_argument};
    const int pid = platform::spawnProcess(argv, nullptr, platform::ExtractFilePath(m_programPath));
    std::uint8_t result = sqFailure;
    // A failed start skips the wait, and the result stays sqFailure.
    if (pid > 0) {
        m_pid = pid;
        // The steady clock keeps the deadline independent of changes to the system time. A
        // negative time-out counts as 0, which leaves just the one poll before the loop.
        const auto deadline = std::chrono::steady_clock::now()
                              + std::chrono::milliseconds(std::max(0, m_timeoutMs));
        bool ended = platform::pollProcessExit(pid);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(ExitPollInterval);
            ended = platform::pollProcessExit(pid);
        }
        if (ended) {
            std::vector<std::string> lines;
            try {
                core::LoadStringsFromFileRetry(lines, answerFile);
            } catch (const std::exception &e) {
                qCWarning(lcOffice)
                    << "Reading the answer file" << platform::Cp1252::toQString(answerFile) << "of"
                    << platform::Cp1252::toQString(m_programPath)
                    << "failed:" << platform::exceptionText(e);
                lines.clear();
            }
            // The answer file alone decides: "Result=success" gives sqSuccess, while another
            // value, a missing line or an unreadable file gives sqFailure.
            result
                = platform::Cp1252::upper(resultValue(lines)) == "SUCCESS" ? sqSuccess : sqFailure;
        } else {
            result = sqTimeout;
            platform::detachProcess(pid); // it keeps running; reaped whenever it ends
        }
        core::DeleteFileRetry(answerFile);
        core::DeleteFileRetry(m_dataFile);
    }
    // The result must be stored before the finished flag, because RunSendQuery reads it as soon as
    // Finished() is true.
    m_result = result;
    m_finished = true;
}

// --- RunSendQuery

std::uint8_t
RunSendQuery(std::string_view ProgramPath, int TimeoutMs, const TQueryFileEvent &OnQueryFile)
{
    std::uint8_t result = sqFailure;
    core::BusyCursorScope busy;
    std::string dataFile;
    if (OnQueryFile)
        OnQueryFile(dataFile);
    if (ProgramPath.empty())
        return result;
    // These locals are undone in reverse order: the thread is joined first, then the dimming ends,
    // and then the forms are given back.
    TFormRestore restore;
    core::DimmingScope dimming(1);
    std::string path = !ProgramPath.empty() && ProgramPath.front() == '\\'
                           ? findInProgramFolder(ProgramPath)
                           : std::string(ProgramPath);
    // Stored provider paths may use "\"; a path handed to the system uses "/".
    path = platform::ToSlashes(path);
    // The worker holds its own copies of these strings, so messages dispatched during the wait may
    // change the shared Text.
    TSendQuerySyncThread thread(path, TimeoutMs, ExChangeServerHandle().Text, dataFile);
    bool firstPass = true;
    while (!thread.Finished()) {
        dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (firstPass) {
            // Given only after one dispatch pass, so messages already pending are handled before
            // the program starts. Later passes need no further signal.
            thread.SignalStart();
            firstPass = false;
        }
    }
    result = thread.Result();
    return result;
}

} // namespace office
