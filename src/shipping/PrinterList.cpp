/*
 * Collects the printers and their trays on a worker thread and builds the list from them through
 * messages to a hidden window. The job parks each finished record in the mailbox, posts its key
 * and then signals; the window's handler takes the record out by that key and appends it. The
 * mutex guards only the mailbox, since the items and the state flags change in the list's own
 * methods and its message handler. A caller that needs the whole list alternates between
 * delivering these messages and sleeping until the next signal.
 */
#include "shipping/PrinterList.h"

#include "platform/desktop/PrinterSource.h"
#include "shipping/Logging.h"

#include <QCoreApplication>
#include <QObject>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace shipping {

namespace {

constexpr int PoolMinThreads = 1;
constexpr int PoolMaxThreads = 5;
// Bounds one sleep between two deliveries, not the whole wait, which goes on until the enumeration
// ends.
constexpr int WaitSliceMs = 50;

// The list's hidden window: hands its messages to the list's window procedure.
class PrinterListWindow final : public QObject
{
public:
    explicit PrinterListWindow(platform::MessageMap::Handler proc)
    {
        m_map.on(WM_PRINTERRECORD, std::move(proc));
    }

protected:
    bool event(QEvent *e) override { return m_map.dispatch(e) || QObject::event(e); }

private:
    platform::MessageMap m_map;
};

} // namespace

namespace {

std::string keywordKey(const std::string &keyword)
{
    std::string key;
    // The cast matters for letters above 0x7F: a negative char passed to tolower is undefined
    // behaviour.
    for (const char ch : keyword) {
        if (ch != '-' && ch != '_' && ch != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return key;
}

} // namespace

int FindBin(const TXPrinter &printer, const std::string &stored)
{
    // Exact names of all trays are tried before any keyword, so a keyword of tray 0 cannot win
    // over the exact name of tray 1.
    for (std::size_t i = 0; i < printer.BinNames.size(); ++i) {
        if (printer.BinNames[i] == stored)
            return static_cast<int>(i);
    }
    const std::string key = keywordKey(stored);
    // A stored text such as "- _" folds to nothing and would otherwise match any keyword that
    // folds to nothing too.
    if (key.empty())
        return -1;
    for (std::size_t i = 0; i < printer.BinKeywords.size() && i < printer.BinNames.size(); ++i) {
        for (const std::string &keyword : printer.BinKeywords[i]) {
            if (keywordKey(keyword) == key)
                return static_cast<int>(i);
        }
    }
    return -1;
}

qintptr TPrinterMailbox::Park(std::unique_ptr<TXPrinter> record)
{
    const std::lock_guard lock(m_mutex);
    // Keys start at 1, because wParam 0 in the message means that no record comes with it.
    const qintptr key = m_nextKey++;
    m_records.emplace(key, std::move(record));
    return key;
}

std::unique_ptr<TXPrinter> TPrinterMailbox::Take(qintptr key)
{
    const std::lock_guard lock(m_mutex);
    auto it = m_records.find(key);
    if (it == m_records.end())
        return nullptr;
    std::unique_ptr<TXPrinter> record = std::move(it->second);
    m_records.erase(it);
    return record;
}

void TPrinterMailbox::Signal()
{
    {
        // Counting under the mutex keeps a signal from slipping in between a waiter's check of the
        // count and its sleep.
        const std::lock_guard lock(m_mutex);
        ++m_posts;
    }
    m_posted.notify_all();
}

int TPrinterMailbox::WaitForPost(int seen, int milliseconds)
{
    // A post made since the caller last looked ends the wait at once: with `seen` 2 and a count of
    // 3 it returns 3 without sleeping. After a time-out it returns `seen` unchanged.
    std::unique_lock lock(m_mutex);
    m_posted.wait_for(
        lock, std::chrono::milliseconds(milliseconds), [&] { return m_posts != seen; });
    return m_posts;
}

TPrinterEnumJob::TPrinterEnumJob(platform::MessageTarget window,
                                 std::shared_ptr<platform::TPrinterSource> source,
                                 std::shared_ptr<TPrinterMailbox> mailbox)
    : m_window(std::move(window))
    , m_source(std::move(source))
    , m_mailbox(std::move(mailbox))
{}

void TPrinterEnumJob::Execute()
{
    // If the trays of the third printer cannot be read, the first two are already posted; the
    // third and those after it are left out.
    try {
        for (const std::string &name : m_source->PrinterNames()) {
            auto record = std::make_unique<TXPrinter>();
            record->PrinterName = name;
            for (platform::TPrinterBin &bin : m_source->Bins(name)) {
                record->BinNames.push_back(std::move(bin.Name));
                record->BinKeywords.push_back(std::move(bin.Keywords));
            }
            platform::postMessage(
                m_window, WM_PRINTERRECORD, m_mailbox->Park(std::move(record)), 0);
            // Signalled only after the post, so that a woken waiter finds the message in the
            // queue.
            m_mailbox->Signal();
        }
    } catch (...) {
        // The printers found so far stay; the end message still follows.
        qCWarning(lcShipping) << "Collecting the printers failed:"
                              << platform::currentExceptionText();
    }
    platform::postMessage(m_window, WM_PRINTERRECORD, 0, 1);
    m_mailbox->Signal();
}

TXPrinters::TXPrinters(std::shared_ptr<platform::TPrinterSource> source)
    : m_source(std::move(source))
    , m_mailbox(std::make_shared<TPrinterMailbox>())
    , m_window(std::make_unique<PrinterListWindow>(
          [this](platform::Message &message) { WindowProc(message); }))
    , m_pool(std::make_unique<core::TWorkerThreadPool>(PoolMinThreads, PoolMaxThreads))
{}

TXPrinters::~TXPrinters()
{
    m_destroying = true;
    m_pool.reset(); // waits for a running enumeration; its posts are dropped with the window
    m_window.reset();
    FreeRecords();
}

void TXPrinters::StartEnumeration()
{
    if (m_enumerating)
        return;
    FreeRecords();
    m_complete = false;
    m_enumerating = true;
    m_pool->AddJob(std::make_unique<TPrinterEnumJob>(
        platform::MessageTarget(m_window.get()), m_source, m_mailbox));
}

void TXPrinters::Get(int index, TXPrinter &printer) const
{
    // The literal is split after \xFC because the following "be" would be read as further hex
    // digits.
    if (index < 0 || index >= Count())
        throw std::out_of_range("Listenindex \xFC"
                                "berschreitet das Maximum");
    printer = m_items[static_cast<std::size_t>(index)];
}

void TXPrinters::FreeRecords()
{
    m_items.clear();
}

void TXPrinters::WindowProc(platform::Message &message)
{
    // Taken before the check below, so a record that arrives during destruction leaves the mailbox
    // and is freed here.
    std::unique_ptr<TXPrinter> record
        = message.wParam != 0 ? m_mailbox->Take(message.wParam) : nullptr;
    if (m_destroying)
        return;
    if (message.lParam == 1) {
        m_complete = true;
        m_enumerating = false;
    } else if (record) {
        m_items.push_back(std::move(*record));
    }
}

void TXPrinters::PumpPrinterMessages()
{
    // Only the list's own messages: no input and no other posted work runs meanwhile. A quit
    // request stays queued for the application's loop.
    QCoreApplication::sendPostedEvents(m_window.get(), platform::MessageEvent::eventType());
}

void TXPrinters::WaitUntilComplete()
{
    int seen = 0;
    for (;;) {
        // Delivery comes before the test, since only a delivered end message sets the flags
        // tested.
        PumpPrinterMessages();
        if (m_complete || !m_enumerating)
            return;
        seen = m_mailbox->WaitForPost(seen, WaitSliceMs);
    }
}

TXPrinters &XPrinters()
{
    static TXPrinters list(std::make_shared<platform::TSystemPrinterSource>());
    return list;
}

} // namespace shipping
