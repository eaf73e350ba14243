/*
 * Client end of a local message pipe built on a Unix stream socket. Connect opens the socket and
 * starts a TPipeClientThread that shares the write queue and the stop event with this object.
 * Outgoing data goes through Write into the queue; incoming data is put in the inbox by
 * postIncoming and announced with a posted message, so the On... handlers run from event() and not
 * inside postIncoming. Disconnect and the thread's own end both finish in finishThread, which
 * joins the thread and resets the state.
 */
#include "sending/PipeClient.h"

#include "platform/files/LittleEndian.h"
#include "sending/Logging.h"
#include "sending/PipeClientThread.h"
#include "sending/RuntimeFolder.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Process.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace office {

namespace {

// In bytes: a name of 63 is accepted, one of 64 makes SetPipeName raise EPipeException.
constexpr std::size_t MaxPipeNameLength = 63;

// Connects the non-blocking socket, waiting at most `timeoutMs` for a server whose queue of
// connections is full; a server that never accepts must not freeze the program.
bool connectWithin(int fd, const sockaddr_un &address, int timeoutMs)
{
    // A steady clock keeps the limit right when the system time is changed. The deadline is looked
    // at only after a failed attempt, so even a timeout of 0 tries once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return true;
        const int error = errno;
        if (error == EISCONN)
            return true;
        // These four codes mean the attempt may still succeed; others, such as ENOENT or
        // ECONNREFUSED, end the wait at once.
        if (error != EAGAIN && error != EINPROGRESS && error != EALREADY && error != EINTR)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (error == EAGAIN || error == EINTR) {
            // A Unix socket answers EAGAIN while the server's queue is full: ask again soon.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
            continue;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        // A writable socket only says that the attempt has ended. SO_ERROR tells how: 0 means
        // connected.
        int soError = 0;
        socklen_t length = sizeof soError;
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0;
    }
}

// Messages go only to a server run by this user: a socket in a folder that another user
// could reach must not take them.
bool peerIsThisUser(int fd)
{
    // For the connecting side the kernel reports the credentials the server had when it began to
    // listen. If they cannot be read, the server is refused too.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    if (peer.uid != ::geteuid()) {
        qCWarning(lcOffice) << "Pipe server of user" << peer.uid << "refused; this is user"
                            << ::geteuid();
        return false;
    }
    return true;
}

} // namespace

void FillPipeHeader(std::int32_t Code,
                    std::int32_t HandlerCode,
                    std::int32_t Param,
                    std::int32_t Reserved,
                    std::int32_t Kind,
                    TPipeMessageHeader &Header)
{
    Header.Magic = PipeMagic;
    Header.Code = Code;
    Header.HandlerCode = HandlerCode;
    Header.Param = Param;
    Header.Reserved = Reserved;
    Header.Kind = Kind;
}

bool CheckPipeHeader(const TPipeMessageHeader &Header)
{
    return Header.Magic == PipeMagic;
}

// Writes the six fields one by one, four bytes each with the lowest first, so the layout does not
// depend on the struct's memory or the machine: the value 1 becomes 01 00 00 00. The order must
// match ReadPipeHeader.
std::string PipeHeaderBytes(const TPipeMessageHeader &Header)
{
    std::string bytes;
    for (const std::int32_t value : {Header.Magic,
                                     Header.Code,
                                     Header.HandlerCode,
                                     Header.Param,
                                     Header.Reserved,
                                     Header.Kind})
        platform::appendLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
    return bytes;
}

// On a short read it returns false and leaves Header unchanged, though the stream has moved on.
// The magic number is not compared here; that is the job of CheckPipeHeader.
bool ReadPipeHeader(platform::Stream &Stream, TPipeMessageHeader &Header)
{
    unsigned char b[PipeHeaderSize];
    if (Stream.read(reinterpret_cast<char *>(b), PipeHeaderSize) != PipeHeaderSize)
        return false;
    std::int32_t v[6];
    for (std::size_t i = 0; i < 6; ++i)
        v[i] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(platform::readLittleEndian(b + 4 * i, 4)));
    // Filled by position, so the order of the struct's fields is part of the format.
    Header = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

// Turns the socket errors for a lost, missing or invalid connection into the pipe codes. Other
// errno values pass through unchanged, so a result can be from either set.
int PipeErrorFromErrno(int error)
{
    switch (error) {
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
        return ERROR_BROKEN_PIPE;
    case ENOTCONN:
        return ERROR_PIPE_NOT_CONNECTED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    default:
        return error;
    }
}

// ---- TWriteQueue ---------------------------------------------------------------------------

TWriteQueue::TWriteQueue()
    : m_event(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{}

TWriteQueue::~TWriteQueue()
{
    Clear();
    if (m_event >= 0)
        ::close(m_event);
}

// One read sets the counter back to 0 however many writes it has collected. On a counter already
// at 0 the non-blocking read fails with EAGAIN, which ends the loop. Callers hold m_mutex, except
// that nothing here checks it.
void TWriteQueue::resetEvent()
{
    std::uint64_t value = 0;
    while (::read(m_event, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

// The event is raised under the same lock as the push, so it stays readable as long as items wait
// and a thread can poll it together with its socket.
void TWriteQueue::Enqueue(std::string buffer)
{
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(buffer));
    const std::uint64_t one = 1;
    while (::write(m_event, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Takes the oldest item, or nullopt when there is none. The event is reset only once the queue is
// empty, and under the lock: otherwise an Enqueue between the check and the reset would lose its
// signal and its item would lie unnoticed.
std::optional<std::string> TWriteQueue::Dequeue()
{
    std::lock_guard lock(m_mutex);
    if (m_items.empty()) {
        resetEvent();
        return std::nullopt;
    }
    std::string item = std::move(m_items.front());
    m_items.pop_front();
    if (m_items.empty())
        resetEvent();
    return item;
}

void TWriteQueue::Clear()
{
    std::lock_guard lock(m_mutex);
    m_items.clear();
    resetEvent();
}

int TWriteQueue::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_items.size());
}

// ---- TPipeClient ---------------------------------------------------------------------------

TPipeClient::TPipeClient(QObject *Owner)
    : QObject(Owner)
    , m_stopEvent(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_target(this)
{
    m_messages.on(WM_PIPE_ERROR, [this](platform::Message &m) {
        if (OnPipeError)
            OnPipeError(this, static_cast<int>(m.wParam), 1, static_cast<int>(m.lParam));
    });
    // For this message lParam carries the connection's generation, not an error code or a size.
    m_messages.on(WM_PIPE_DISCONNECT, [this](platform::Message &m) {
        handleThreadEnd(static_cast<int>(m.wParam), m.lParam);
    });
    m_messages.on(WM_PIPE_SENT, [this](platform::Message &m) {
        if (OnPipeSent)
            OnPipeSent(this, static_cast<int>(m.wParam), m.lParam);
    });
    m_messages.on(WM_PIPE_MESSAGE, [this](platform::Message &m) {
        std::string bytes;
        {
            std::lock_guard lock(m_inboxMutex);
            // Each message takes the front entry, whatever size its lParam names; the bytes
            // themselves travel in m_inbox.
            if (m_inbox.empty())
                return;
            bytes = std::move(m_inbox.front());
            m_inbox.pop_front();
            // Uses the size of the moved string, so the total goes down by exactly what
            // postIncoming added.
            m_inboxBytes -= bytes.size();
            if (m_inbox.empty())
                m_inboxOverflow = false;
        }
        // The lock is already released here, so a slow handler does not hold up postIncoming.
        if (!bytes.empty() && OnPipeMessage) {
            platform::MemoryStream stream(std::move(bytes));
            OnPipeMessage(this, static_cast<int>(m.wParam), stream);
        }
    });
    m_messages.on(WM_QUERYENDSESSION, [this](platform::Message &m) { queryEndSession(m); });
    // The end of the user's session reaches the client as its query message.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // With this as context object, Qt drops the connection when the client is destroyed.
        // Without a QGuiApplication there is no such signal to follow.
        QObject::connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
            platform::sendMessage(this, WM_QUERYENDSESSION);
        });
    }
}

TPipeClient::~TPipeClient()
{
    // Set first so that finishThread does not call OnPipeDisconnect for an object being destroyed.
    // The stop event is closed only after Disconnect has joined the thread that uses it.
    m_destroying = true;
    Disconnect();
    if (m_stopEvent >= 0)
        ::close(m_stopEvent);
}

void TPipeClient::SetPipeName(std::string_view name)
{
    if (m_connected)
        throw EPipeException("Cannot change property when client is connected!");
    // The name becomes a file name in the runtime folder.
    if (name.size() > MaxPipeNameLength || name.find('\\') != std::string_view::npos
        || !IsValidRuntimeName(name))
        throw EPipeException("Invalid pipe name specified!");
    m_pipeName = name;
}

void TPipeClient::SetServerName(std::string_view name)
{
    if (m_connected)
        throw EPipeException("Cannot change property when client is connected!");
    m_serverName = name;
}

// Used to tell local from remote, while the socket is found through SocketPath. Pipe abc with no
// server gives \\.\pipe\abc; with another computer PC2 it gives \\PC2\pipe\abc, which Connect
// turns down.
std::string TPipeClient::FullPipeName() const
{
    const bool local = m_serverName.empty()
                       || platform::Cp1252::sameText(m_serverName, platform::computerName());
    return "\\\\" + (local ? std::string(".") : m_serverName) + "\\pipe\\" + m_pipeName;
}

std::string TPipeClient::SocketPath() const
{
    return RuntimeFolder() + m_pipeName;
}

bool TPipeClient::WritePending() const
{
    // Writing() covers the message that has left the queue but is not fully sent, when Count() is
    // already 0.
    return m_thread && m_thread->Running() && (m_queue.Count() > 0 || m_thread->Writing());
}

bool TPipeClient::Connect()
{
    if (m_connected)
        return true;
    if (FullPipeName().rfind("\\\\.\\", 0) != 0)
        return false; // pipes of other computers are not reachable
    std::string path;
    try {
        path = platform::osPath(SocketPath());
    } catch (const ERuntimeFolderError &error) {
        qCWarning(lcOffice) << "Pipe not opened:" << platform::Cp1252::toQString(error.what());
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte must remain for the terminating zero, which the copy below includes.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (!connectWithin(fd, address, PipeDefaultTimeoutMs) || !peerIsThisUser(fd)) {
        ::close(fd);
        return false;
    }
    // The stop event of an earlier connection is still set.
    std::uint64_t value = 0;
    // If it stayed set, the new thread would see a stop request as soon as it looked.
    while (::read(m_stopEvent, &value, sizeof value) < 0 && errno == EINTR) {
    }
    m_pipe = fd;
    m_connected = true;
    // The new generation number lets handleThreadEnd tell this connection's end from that of an
    // earlier one.
    m_thread = std::make_unique<TPipeClientThread>(*this, fd, m_stopEvent, m_queue, ++m_generation);
    return true;
}

void TPipeClient::Disconnect()
{
    if (!m_connected)
        return;
    const std::uint64_t one = 1;
    while (::write(m_stopEvent, &one, sizeof one) < 0 && errno == EINTR) {
    }
    finishThread();
}

// The state is reset before the handler runs, so OnPipeDisconnect may call Connect again at once.
// The old descriptor number is kept aside because the handler receives it.
void TPipeClient::finishThread()
{
    const int pipe = m_pipe;
    m_thread.reset(); // joins
    m_pipe = -1;
    m_connected = false;
    if (!m_destroying && OnPipeDisconnect)
        OnPipeDisconnect(this, pipe);
}

// A late message of connection 1 that arrives after a reconnect carries 1 while m_generation is 2,
// and is dropped. The descriptor number could not show this, as the system reuses such numbers.
void TPipeClient::handleThreadEnd(int pipe, std::int64_t generation)
{
    // The end of a connection that Disconnect has already finished is no news.
    if (!m_connected || generation != m_generation)
        return;
    (void)pipe;
    finishThread();
}

// Copies the data into the queue, so the caller may free the buffer on return. True means queued,
// not sent; OnPipeSent reports the sending later. A size of 0 is accepted.
bool TPipeClient::Write(const char *Buffer, std::int64_t Size)
{
    if (!m_connected || Size < 0 || Size > MaxPipeFrameSize)
        return false;
    m_queue.Enqueue(std::string(Buffer, static_cast<std::size_t>(Size)));
    return true;
}

void TPipeClient::postIncoming(int pipe, std::string bytes)
{
    // An empty message is never handed on; a peer that floods them costs nothing.
    if (bytes.empty())
        return;
    // Taken now because bytes is moved into the inbox before the message is posted.
    const auto size = static_cast<qintptr>(bytes.size());
    {
        std::lock_guard lock(m_inboxMutex);
        // The byte limit applies only when something already waits, so a single message larger
        // than MaxInboxBytes still gets through an empty inbox.
        if (m_inbox.size() >= MaxInboxMessages
            || (!m_inbox.empty()
                && m_inboxBytes + bytes.size() > static_cast<std::size_t>(MaxInboxBytes))) {
            // A peer that sends faster than the program reads loses what does not fit, as a
            // full message queue does; the owner hears of it once per overflow.
            if (!m_inboxOverflow) {
                // Cleared by the message handler once the inbox is empty, not as soon as there is
                // room again.
                m_inboxOverflow = true;
                platform::postMessage(m_target, WM_PIPE_ERROR, pipe, ERROR_NOT_ENOUGH_QUOTA);
            }
            return;
        }
        m_inboxBytes += bytes.size();
        m_inbox.push_back(std::move(bytes));
    }
    platform::postMessage(m_target, WM_PIPE_MESSAGE, pipe, size);
}

int TPipeClient::InboxCount() const
{
    std::lock_guard lock(m_inboxMutex);
    return static_cast<int>(m_inbox.size());
}

void TPipeClient::queryEndSession(platform::Message &message)
{
    // Answers that the session may end. Only the first query disconnects; later ones just give the
    // answer.
    message.result = 1;
    if (m_sessionEnding)
        return;
    Disconnect();
    m_sessionEnding = true;
}

bool TPipeClient::event(QEvent *event)
{
    try {
        if (m_messages.dispatch(event))
            return true;
    } catch (const std::exception &e) {
        // A failing handler must not unwind through the event loop; the pipe goes on.
        qCWarning(lcOffice) << "The pipe client's handler of event" << event->type()
                            << "failed:" << platform::exceptionText(e);
        return true;
    }
    // Events without a registered handler keep QObject's normal treatment.
    return QObject::event(event);
}

} // namespace office
