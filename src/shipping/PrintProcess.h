#pragma once

#include "platform/desktop/PostedMessage.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace shipping {

// The progress message a print thread sends (and waits for) to its window: (total, -1) at the
// start, (total, n) before the n-th job, (0, -2) when all jobs were handed out, (0, 0) at the
// very end.
inline constexpr int WM_BATCHPROGRESS = 0x0400 + 2;

// True while no batch may print: from the start of the program until a print thread is
// created, and again from the program's end on. A thread stops before its next job once set.
extern std::atomic<bool> BatchPrintCancelled;

// One print job that did not reach the printer: the file and why (the print command's own
// message where it gave one).
struct TPrintFailure
{
    std::string File;
    std::string Message;
};

// What a batch did: the jobs handed to the printer and the jobs that failed, in order.
struct TBatchPrintResult
{
    int Printed = 0;
    std::vector<TPrintFailure> Failed;
};

// How long one "lp" may take before it is ended and its job counts as failed; once the batch
// is cancelled, a running "lp" gets CancelledPrintCommandMs more.
inline constexpr int PrintCommandTimeoutMs = 120000;
inline constexpr int CancelledPrintCommandMs = 5000;

// Prints a list of files one after another on one printer, each file Copies times, with a
// pause after every job: a file whose extension this program prints itself is handed to a new
// instance of this program, every other file to "lp", whose end is waited for on this thread.
// Runs at idle priority, reports to its window through blocking progress messages and frees
// itself when it ends. A batch with failed jobs tells the user which files did not print and
// why.
class TPrintProcess final : public QThread
{
    Q_OBJECT

public:
    TPrintProcess(std::vector<std::string> files,
                  std::vector<std::string> programPrintedExts,
                  int copies,
                  int pauseMs,
                  QObject *progressWnd,
                  std::string printerName);
    ~TPrintProcess() override;

    // The program started for the extensions this program prints itself; this program unless
    // a test names another.
    std::string OwnProgram;
    // Called on the user-interface thread when the batch has ended, with its result.
    std::function<void(const TBatchPrintResult &)> OnBatchEnded;

protected:
    void run() override;
    bool event(QEvent *e) override;

private:
    // Sends a progress message to the window and waits until it was handled.
    void Progress(int total, int n);
    // Hands one job to its program; false with `why` when it did not reach the printer.
    bool PrintFile(const std::string &file, std::string &why);
    // The end of the batch on the user-interface thread: the result to the caller and the
    // failed files to the user.
    void ReportResult();
    // Sleeps the pause, cut short when the batch is cancelled.
    void Pause();

    int Copies;
    std::vector<std::string> Files;
    std::vector<std::string> ProgramPrintedExts;
    // Read on the user-interface thread only; the thread sends its messages to this object.
    QPointer<QObject> ProgressWnd;
    int PauseMs;
    std::string m_printerName;
    // Written by the thread before its last message, read on the user-interface thread when
    // that message arrives.
    TBatchPrintResult m_result;
    // How the thread addresses this object.
    platform::MessageTarget m_self;
};

// The message that tells the user which files were not printed: one line per cause, with
// the file's name or, for a cause several files share, their count; names and causes escaped.
std::string FailureMessage(const std::vector<TPrintFailure> &failed);

// What the associated PDF reader is: the program of the desktop association of an empty PDF
// file made for that under a new name in the user's private temporary folder, and deleted.
std::string AssociatedPdfReader();

// The program's end: cancels running batches, cuts their pauses short and waits for their
// threads, delivering their progress messages meanwhile. User-interface thread only.
void EndBatchPrinting();
// Print threads that have not ended yet.
int RunningPrintProcesses();

} // namespace shipping
