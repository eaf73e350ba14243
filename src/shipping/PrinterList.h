#pragma once

#include "core/WorkerThreadPool.h"
#include "platform/desktop/PostedMessage.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;

namespace platform {
class TPrinterSource;
}

namespace shipping {

// The message that carries the enumeration's records to the list: wParam a record (lParam 0),
// or lParam 1 at the end.
inline constexpr int WM_PRINTERRECORD = platform::WM_USER + 1;

// One installed printer with its paper trays.
struct TXPrinter
{
    std::vector<std::string> BinNames;
    // The keywords of each tray of BinNames, in its order (empty where there are none).
    std::vector<std::vector<std::string>> BinKeywords;
    std::string PrinterName;
};

// The index of a stored tray among a printer's trays: by its name, else by one of its keywords
// (without regard to case and to the "-", "_" and blanks in which keyword styles differ, so
// "tray-1" finds the PPD's "Tray1"); -1 when it is not there.
int FindBin(const TXPrinter &printer, const std::string &stored);

// Records on their way from the enumeration's thread to the list: a posted message carries
// the key of a record parked here, so a record whose message is never delivered (the list
// went first) is still freed with the box.
class TPrinterMailbox final
{
public:
    qintptr Park(std::unique_ptr<TXPrinter> record);
    std::unique_ptr<TXPrinter> Take(qintptr key);
    // Called after each post; wakes a dialog waiting for the enumeration.
    void Signal();
    // Waits until a post came after `seen` posts or the time is up; gives the posts so far.
    int WaitForPost(int seen, int milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::map<qintptr, std::unique_ptr<TXPrinter>> m_records;
    qintptr m_nextKey = 1;
    int m_posts = 0;
};

// Asks the source for each printer and its trays and posts each as a record to the list's
// window; the end message is posted whatever happens.
class TPrinterEnumJob final : public core::TWorkerThreadJob
{
public:
    TPrinterEnumJob(platform::MessageTarget window,
                    std::shared_ptr<platform::TPrinterSource> source,
                    std::shared_ptr<TPrinterMailbox> mailbox);
    void Execute() override;

private:
    platform::MessageTarget m_window;
    std::shared_ptr<platform::TPrinterSource> m_source;
    std::shared_ptr<TPrinterMailbox> m_mailbox;
};

// The installed printers and their trays, collected once per process by a background job on
// the list's own worker pool; records reach the list only as posted messages to its hidden
// window, so the list is changed on the user-interface thread only.
class TXPrinters final
{
public:
    explicit TXPrinters(std::shared_ptr<platform::TPrinterSource> source);
    // Drops records still on their way and waits for a running enumeration to end.
    ~TXPrinters();
    TXPrinters(const TXPrinters &) = delete;
    TXPrinters &operator=(const TXPrinters &) = delete;

    // Frees the records and starts a new enumeration; nothing while one is running, whose
    // records would otherwise arrive twice.
    void StartEnumeration();
    // The last enumeration has ended.
    bool Complete() const { return m_complete; }
    bool Enumerating() const { return m_enumerating; }
    int Count() const { return static_cast<int>(m_items.size()); }
    // A copy of record `index`; raises std::out_of_range for a bad index.
    void Get(int index, TXPrinter &printer) const;
    void FreeRecords();

    QObject *Window() const { return m_window.get(); }
    // Delivers every waiting record message of the list's window, and nothing else.
    void PumpPrinterMessages();
    // Pumps the record messages until the enumeration is complete (nothing when none runs).
    void WaitUntilComplete();

private:
    void WindowProc(platform::Message &message);

    std::shared_ptr<platform::TPrinterSource> m_source;
    std::shared_ptr<TPrinterMailbox> m_mailbox;
    std::vector<TXPrinter> m_items;
    bool m_destroying = false;
    bool m_complete = false;
    bool m_enumerating = false;
    std::unique_ptr<QObject> m_window;
    std::unique_ptr<core::TWorkerThreadPool> m_pool; // last: ends before the window goes
};

// The process-wide list over the system's printers, created on first use (on the
// user-interface thread) and freed at the end of the program. The program starts its
// enumeration at start, so that the dialog normally finds it ready.
TXPrinters &XPrinters();

} // namespace shipping
