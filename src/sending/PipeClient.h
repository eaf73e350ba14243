#pragma once

#include "platform/desktop/PostedMessage.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {
class MemoryStream;
class Stream;
} // namespace platform

namespace office {

class TPipeClientThread;

// The start of every message of the suite's pipe protocol: six little-endian 32-bit integers.
struct TPipeMessageHeader
{
    std::int32_t Magic = 0;
    std::int32_t Code = 0;
    std::int32_t HandlerCode = 0;
    std::int32_t Param = 0;
    std::int32_t Reserved = 0;
    std::int32_t Kind = 0; // 0 nothing follows, 1 an internal message follows
};

inline constexpr std::int32_t PipeMagic = 130599;
inline constexpr std::int64_t PipeHeaderSize = 24;
// Frames above this size are refused from peers and not sent.
inline constexpr std::int64_t MaxPipeFrameSize = 256LL * 1024 * 1024;

void FillPipeHeader(std::int32_t Code,
                    std::int32_t HandlerCode,
                    std::int32_t Param,
                    std::int32_t Reserved,
                    std::int32_t Kind,
                    TPipeMessageHeader &Header);
bool CheckPipeHeader(const TPipeMessageHeader &Header);
// The header's 24 bytes, and reading them back (false when fewer than 24 bytes remain).
std::string PipeHeaderBytes(const TPipeMessageHeader &Header);
bool ReadPipeHeader(platform::Stream &Stream, TPipeMessageHeader &Header);

// The component's error numbers; the connection logic compares them, so a socket's errno is
// mapped onto them (end of data, reset and broken pipe are all a broken pipe).
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_INVALID_DATA = 13; // a frame above the size cap
inline constexpr int ERROR_BROKEN_PIPE = 109;
inline constexpr int ERROR_PIPE_NOT_CONNECTED = 233;
// Received messages dropped because the inbox was full.
inline constexpr int ERROR_NOT_ENOUGH_QUOTA = 1816;

// How long Connect waits for a server that does not take the connection (the pipe's default
// time-out).
inline constexpr int PipeDefaultTimeoutMs = 50;
// Received messages waiting for the UI thread, at most; more are dropped.
inline constexpr std::size_t MaxInboxMessages = 10000;
// Bytes waiting there, at most, beyond the first message (which may be as large as a frame).
inline constexpr std::int64_t MaxInboxBytes = 64LL * 1024 * 1024;
int PipeErrorFromErrno(int error);

// Messages of the client's notification object.
inline constexpr int WM_QUERYENDSESSION = 0x0011;
inline constexpr int WM_PIPE_ERROR = platform::WM_USER + 101;
inline constexpr int WM_PIPE_DISCONNECT = platform::WM_USER + 103;
inline constexpr int WM_PIPE_SENT = platform::WM_USER + 104;
inline constexpr int WM_PIPE_MESSAGE = platform::WM_USER + 105;

// Wrong use of the pipe client ("Invalid pipe name specified!").
class EPipeException final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The buffers waiting to be written, first in first out. Its data event (an eventfd the
// worker polls) is set while it holds anything. Thread-safe.
class TWriteQueue final
{
public:
    TWriteQueue();
    ~TWriteQueue();
    TWriteQueue(const TWriteQueue &) = delete;
    TWriteQueue &operator=(const TWriteQueue &) = delete;

    void Enqueue(std::string buffer);
    std::optional<std::string> Dequeue();
    void Clear();
    int Count() const;
    int DataEvent() const { return m_event; }

private:
    void resetEvent();

    mutable std::mutex m_mutex;
    std::deque<std::string> m_items;
    int m_event = -1;
};

// The client end of a named pipe of the suite: a Unix-domain stream socket in the runtime
// folder, each message framed by a 32-bit length. A worker thread reads whole messages and
// writes the queued buffers; every event reaches the owner on the UI thread as a posted
// message (WM_USER+101 error, +103 end of the connection, +104 sent, +105 message).
class TPipeClient final : public QObject
{
public:
    using PipeMessageEvent
        = std::function<void(TPipeClient *Sender, int Pipe, platform::MemoryStream &Stream)>;
    using PipeSentEvent = std::function<void(TPipeClient *Sender, int Pipe, std::int64_t Size)>;
    using PipeErrorEvent
        = std::function<void(TPipeClient *Sender, int Pipe, int PipeContext, int ErrorCode)>;
    using PipeDisconnectEvent = std::function<void(TPipeClient *Sender, int Pipe)>;

    static constexpr const char *DefaultPipeName = "TarvoPipeServer001";

    explicit TPipeClient(QObject *Owner = nullptr);
    ~TPipeClient() override;

    const std::string &PipeName() const { return m_pipeName; }
    // EPipeException while connected, or for a name that is empty, longer than 63
    // characters, or holds "\", "/", NUL, or is "." or "..".
    void SetPipeName(std::string_view name);
    const std::string &ServerName() const { return m_serverName; }
    void SetServerName(std::string_view name);
    // The pipe's full name, "\\<server>\pipe\<name>", with "." for this computer.
    std::string FullPipeName() const;
    // Where the socket of this pipe lies.
    std::string SocketPath() const;

    int WriteCount() const { return m_queue.Count(); }
    // Buffers queued or being written right now.
    bool WritePending() const;
    bool Connected() const { return m_connected; }
    // Received messages not yet handed to OnPipeMessage.
    int InboxCount() const;
    bool SessionEnding() const { return m_sessionEnding; }
    // The connection's handle, -1 when not connected.
    int PipeHandle() const { return m_pipe; }

    // Opens the pipe and starts the worker; true at once when connected already. A pipe of
    // another computer cannot be reached here.
    bool Connect();
    // Stops the worker and closes the pipe.
    void Disconnect();
    // Queues a copy of the bytes; false (nothing queued) when not connected or the buffer is
    // above the frame cap.
    bool Write(const char *Buffer, std::int64_t Size);
    bool Write(std::string_view bytes)
    {
        return Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }

    PipeMessageEvent OnPipeMessage;
    PipeSentEvent OnPipeSent;
    PipeErrorEvent OnPipeError;
    PipeDisconnectEvent OnPipeDisconnect;

protected:
    bool event(QEvent *event) override;

private:
    friend class TPipeClientThread;
    // Called by the worker: a whole message has arrived.
    void postIncoming(int pipe, std::string bytes);

    void handleThreadEnd(int pipe, std::int64_t generation);
    void queryEndSession(platform::Message &message);
    void finishThread();

    std::string m_pipeName = DefaultPipeName;
    std::string m_serverName;
    int m_pipe = -1;
    bool m_connected = false;
    bool m_sessionEnding = false;
    bool m_destroying = false;
    int m_stopEvent = -1;
    TWriteQueue m_queue;
    std::unique_ptr<TPipeClientThread> m_thread;
    std::int64_t m_generation = 0;
    mutable std::mutex m_inboxMutex;
    std::deque<std::string> m_inbox; // one entry per posted WM_PIPE_MESSAGE
    std::size_t m_inboxBytes = 0;
    bool m_inboxOverflow = false; // reported; cleared when the inbox has been emptied
    platform::MessageMap m_messages;
    // How the I/O thread addresses this client.
    platform::MessageTarget m_target;
};

} // namespace office
