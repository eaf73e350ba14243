#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>

class QObject;

namespace office {

// Results of RunSendQuery.
inline constexpr std::uint8_t sqSuccess = 0;
inline constexpr std::uint8_t sqTimeout = 1;
inline constexpr std::uint8_t sqFailure = 2;

// Writes the provider's data file and gives its path.
using TQueryFileEvent = std::function<void(std::string &DataFile)>;

// The exchange partner of provider runs: when Window is set, the wait for a provider hands
// on only the messages posted to that window; Text is the third argument of every provider
// call. Nothing in this program fills it.
struct TExChangeServerHandle
{
    QObject *Window = nullptr;
    std::int32_t Msg = 0;
    std::string Text;
};
TExChangeServerHandle &ExChangeServerHandle();

// Walks a folder, and its subfolders with Recurse, reporting files and/or folders one at a
// time. Symbolic links to folders are reported as files and not descended into, so a link
// cycle cannot trap the walk.
class TDIFileFinder
{
public:
    TDIFileFinder() = default;
    virtual ~TDIFileFinder();
    TDIFileFinder(const TDIFileFinder &) = delete;
    TDIFileFinder &operator=(const TDIFileFinder &) = delete;

    // A trailing "/" is added; setting it ends any walk in progress.
    void SetSearchFolder(std::string_view folder);
    const std::string &SearchFolder() const { return m_searchFolder; }
    bool FileFilter = true;                          // report files
    bool FolderFilter = false;                       // report folders (with a trailing "/")
    bool Recurse = false;                            // descend into subfolders
    std::function<void(TDIFileFinder &)> OnProgress; // after every entry looked at

    // Advances to the next reported entry and sets FileName; false when the walk is complete.
    bool Next();
    // The full path of the last entry reported.
    const std::string &FileName() const { return m_fileName; }
    // The plain name of the entry looked at last.
    const std::string &CurrentName() const { return m_currentName; }

protected:
    // Decides whether a candidate is reported; every candidate by default.
    virtual bool Accept() { return true; }

private:
    void closeAll();
    // Closes the current folder and goes back to the one above; false at the top.
    bool popFolder();

    std::string m_searchFolder;
    std::string m_fileName;
    std::string m_currentName;
    DIR *m_dir = nullptr;
    std::vector<std::pair<std::string, DIR *>> m_stack; // the folders above the current one
};

// Runs one JSON-file provider program on its own thread: it starts the program with the data
// file, the time-out and the argument, waits at most the time-out for it and reads the answer
// file; the program is left running after a time-out.
class TSendQuerySyncThread final
{
public:
    TSendQuerySyncThread(std::string ProgramPath,
                         int TimeoutMs,
                         std::string Argument,
                         std::string DataFile);
    // Waits for the thread (which ends by itself, at the latest after the time-out).
    ~TSendQuerySyncThread();
    TSendQuerySyncThread(const TSendQuerySyncThread &) = delete;
    TSendQuerySyncThread &operator=(const TSendQuerySyncThread &) = delete;

    // Lets the thread start the program.
    void SignalStart();
    bool Finished() const { return m_finished.load(); }
    // Valid once Finished().
    std::uint8_t Result() const { return m_result.load(); }
    // The started program's process id, 0 before the start or when it could not start.
    int ProcessId() const { return m_pid.load(); }

private:
    void Execute();

    const std::string m_programPath;
    const int m_timeoutMs;
    const std::string m_argument;
    const std::string m_dataFile;
    std::atomic<std::uint8_t> m_result{sqFailure};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_pid{0};
    std::mutex m_startMutex;
    std::condition_variable m_startEvent;
    bool m_started = false;
    std::thread m_thread; // last: starts once everything above is set up
};

// Runs a JSON-file provider and waits for it while the program stays usable: sqSuccess,
// sqTimeout or sqFailure (also for an empty ProgramPath or a program that cannot start).
// OnQueryFile writes the data file first. A ProgramPath "\name" is looked for in the
// program folder and its subfolders.
std::uint8_t
RunSendQuery(std::string_view ProgramPath, int TimeoutMs, const TQueryFileEvent &OnQueryFile);

// The answer file of a data file: its extension replaced by ".jsonresult".
std::string JsonResultFileName(std::string_view dataFile);

} // namespace office
