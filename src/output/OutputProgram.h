#pragma once

#include "output/SpoolClaims.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QFileSystemWatcher;
class QSocketNotifier;

namespace output {

// What one run of the output program works with.
struct OutputOptions
{
    // The spool folder ("SPOOLER/" of the program folder).
    std::string spoolFolder;
    // The station whose jobs it takes (the COMPUTER of the jobs).
    std::string station;
    // The workstation's PDF backup folder.
    std::string pdfBackupFolder;
    // It ends after this long without a job; the module starts it again with the next one.
    int idleSeconds = 300;
    // The look at the spool when no notification comes (shares that give none).
    int pollSeconds = 10;
};

// The output program's run: takes this station's list jobs as they come (notified by the
// spool folder, with a slow poll besides), outputs each, reports a failed one to the user once,
// and ends when idle or on TERM after the job at hand.
class OutputProgram final : public QObject
{
    Q_OBJECT
public:
    explicit OutputProgram(OutputOptions options);
    ~OutputProgram() override;

    // Runs until idle or TERM. False when the spool database could not be opened.
    bool run();
    // The run ended on TERM (or INT).
    bool terminated() const;
    // Outputs every job waiting now; the number output.
    int work();

private:
    int walk();
    void outputJob(std::int64_t id);
    void schedule();
    // Tells the user of the jobs that failed in the last walk; the walk is over by then, so
    // jobs that come while a message is open are output meanwhile.
    void reportFailures();

    OutputOptions m_options;
    std::unique_ptr<SpoolClaims> m_claims;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<QSocketNotifier> m_termNotifier;
    QTimer m_soon;
    QTimer m_poll;
    QTimer m_idle;
    bool m_working = false;
    std::vector<std::pair<std::string, std::string>> m_failures; // list name, reason
};

// The end of a run without a window in which the module takes the program for running while
// it takes no jobs: the process becomes the dynamic loader running this program with
// "--hand-over" (the module no longer sees it as its output program), looks once more, and
// starts `programPath` when a job waits. Returns only when that replacement fails.
void HandOver(const std::string &programPath);
// The look of HandOver's replaced process: starts `programPath` when a job of this station
// waits (unless `restart` is false). The exit code.
int HandOverCheck(const OutputOptions &options, const std::string &programPath);

} // namespace output
