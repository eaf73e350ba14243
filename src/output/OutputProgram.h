#pragma once

#include "output/ListJob.h"
#include "output/SpoolClaims.h"
#include "shipping/OutputPrograms.h"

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

    // Opens the spool database and clears old copies from "SPOOLER/PDFX/". False when the
    // spool database could not be opened.
    bool open();
    // Opens, then runs until idle or TERM. False when the spool database could not be opened.
    bool run();
    // The run ended on TERM (or INT).
    bool terminated() const;
    // Outputs every job waiting now; the number output.
    int work();
    // The end after the idle time: marks the program as ending, so the module no longer counts
    // it as running, and looks at the spool once more; a job found then is output by this
    // program, which goes on. True when it ends.
    bool endWhenIdle();

private:
    // A job that could not be output, as the user chose it.
    struct Failure
    {
        std::string list;    // the list's caption, else its name
        bool print = false;  // a print job (else a PDF job)
        std::string printer; // the printer it went to; empty: the default printer
        std::string reason;
        std::string detail; // the printing system's words
        JobFailed::Remedy remedy = JobFailed::Remedy::None;
    };
    int walk();
    void outputJob(std::int64_t id);
    void schedule();
    // Tells the user of the jobs that failed in the last walk; the walk is over by then, so
    // jobs that come while a message is open are output meanwhile.
    void reportFailures();
    static std::string failureMessage(const Failure &failure);

    OutputOptions m_options;
    std::unique_ptr<SpoolClaims> m_claims;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<QSocketNotifier> m_termNotifier;
    shipping::TOutputProgramEnd m_end;
    QTimer m_soon;
    QTimer m_poll;
    QTimer m_idle;
    bool m_working = false;
    std::vector<Failure> m_failures;
};

} // namespace output
