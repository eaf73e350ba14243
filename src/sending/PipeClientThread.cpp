/*
 * Moves length-prefixed messages over one connected socket on a thread of its own. run() starts a
 * waiting write, sleeps in poll, then lets readStep and writeStep do as much as the socket allows.
 * A non-zero result from a step ends the loop, and the thread then closes the socket and posts its
 * last messages to the client. m_in and m_out are touched by this thread alone; other threads
 * learn its state through the atomic m_writing and m_running.
 */
#include "sending/PipeClientThread.h"

#include "platform/files/LittleEndian.h"
#include "sending/PipeClient.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace office {

namespace {

constexpr std::size_t ReadChunk = 65536;

// The caller must have checked that four bytes are there. Unsigned, so a prefix with its top bit
// set reads as a huge length and is refused instead of turning negative.
std::uint32_t frameLength(const std::string &bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(platform::readLittleEndian(bytes.data() + at, 4));
}

} // namespace

// The thread starts inside the initializer list, so m_thread must stay the last member declared:
// run() uses the flags and buffers at once.
TPipeClientThread::TPipeClientThread(
    TPipeClient &client, int pipe, int stopEvent, TWriteQueue &queue, std::int64_t generation)
    : m_client(client)
    , m_pipe(pipe)
    , m_stopEvent(stopEvent)
    , m_queue(queue)
    , m_generation(generation)
    , m_thread([this] { run(); })
{}

// Nothing is signalled here. The poll has no time-out, so without a stop event or a failed pipe
// this join would wait forever.
TPipeClientThread::~TPipeClientThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TPipeClientThread::run()
{
    int error = 0;
    while (error == 0) {
        if (!m_writing.load())
            error = startNextWrite();
        if (error != 0)
            break;
        const bool writing = m_writing.load();
        // poll skips a negative descriptor. Were the queue's event left in during a write, buffers
        // still queued would wake the loop again and again while the socket is full.
        pollfd fds[3] = {
            {m_stopEvent, POLLIN, 0},
            {m_pipe, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0},
            // While a write is under way the queue waits.
            {writing ? -1 : m_queue.DataEvent(), POLLIN, 0},
        };
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            error = PipeErrorFromErrno(errno);
            break;
        }
        if (fds[0].revents & POLLIN)
            break; // asked to stop
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            error = readStep();
        if (error == 0 && (fds[1].revents & (POLLOUT | POLLERR)) && m_writing.load())
            error = writeStep();
        if (error == 0 && (fds[1].revents & POLLNVAL))
            error = ERROR_INVALID_HANDLE;
    }
    if (error != 0 && error != ERROR_PIPE_NOT_CONNECTED)
        platform::postMessage(m_client.m_target, WM_PIPE_ERROR, m_pipe, error);
    // An invalid handle is not closed, since its number may meanwhile belong to another
    // descriptor.
    if (error != ERROR_INVALID_HANDLE) {
        ::shutdown(m_pipe, SHUT_RDWR);
        ::close(m_pipe);
    }
    m_writing.store(false);
    m_running.store(false);
    // Posted on a requested stop too. The socket number can be reused once closed, so the
    // generation tells this connection's end from a later one's.
    platform::postMessage(
        m_client.m_target, WM_PIPE_DISCONNECT, m_pipe, static_cast<qintptr>(m_generation));
}

int TPipeClientThread::readStep()
{
    char buffer[ReadChunk];
    while (true) {
        const ssize_t n = ::recv(m_pipe, buffer, sizeof buffer, 0);
        if (n > 0) {
            m_in.append(buffer, static_cast<std::size_t>(n));
            // Hand on every frame that is complete; only bytes that arrived are ever held.
            std::size_t at = 0;
            // With 10 bytes held and a first length of 3, one message is handed on, at becomes 7,
            // and the 3 bytes left wait for the rest of their prefix. A length of 0 yields an
            // empty message.
            while (m_in.size() - at >= 4) {
                const std::uint32_t length = frameLength(m_in, at);
                if (length > MaxPipeFrameSize)
                    return ERROR_INVALID_DATA;
                if (m_in.size() - at - 4 < length)
                    break;
                m_client.postIncoming(m_pipe, m_in.substr(at + 4, length));
                at += 4 + length;
            }
            if (at > 0)
                m_in.erase(0, at);
            // Back to the wait after each read, where a stop request comes first: a peer
            // that never stops sending must not keep Disconnect waiting.
            return 0;
        }
        if (n == 0)
            return ERROR_BROKEN_PIPE; // the other end has closed
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return PipeErrorFromErrno(errno);
    }
}

int TPipeClientThread::startNextWrite()
{
    // Marked before the queue is asked, so nobody sees an empty queue and no write under way.
    m_writing.store(true);
    std::optional<std::string> item = m_queue.Dequeue();
    if (!item) {
        m_writing.store(false);
        return 0;
    }
    // The prefix has 32 bits, so queued buffers must keep to the frame cap.
    const auto length = static_cast<std::uint32_t>(item->size());
    m_out.clear();
    m_out.reserve(item->size() + 4);
    platform::appendLittleEndian(m_out, length, 4);
    m_out += *item;
    m_outPos = 0;
    m_outPayload = static_cast<std::int64_t>(item->size());
    return writeStep();
}

int TPipeClientThread::writeStep()
{
    while (m_outPos < m_out.size()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end
        // the process.
        const ssize_t n
            = ::send(m_pipe, m_out.data() + m_outPos, m_out.size() - m_outPos, MSG_NOSIGNAL);
        if (n > 0) {
            m_outPos += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0; // the rest when the socket takes more
        return PipeErrorFromErrno(n < 0 ? errno : EPIPE);
    }
    // Reports the payload without the prefix: 5 for a 5-byte buffer, though 9 bytes went out.
    platform::postMessage(
        m_client.m_target, WM_PIPE_SENT, m_pipe, static_cast<qintptr>(m_outPayload));
    // clear() could keep the capacity of a very large frame; the swap gives it back.
    std::string().swap(m_out);
    m_outPos = 0;
    m_writing.store(false);
    return 0;
}

} // namespace office
