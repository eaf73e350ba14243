#pragma once

#include "sending/PipeClient.h"

#include "core/InternalMessage.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class MemoryStream;
class Stream;
} // namespace platform

namespace office {

// What a connection hands to its message handlers: the header, the message's 21 values (for
// an internal message) or the raw stream behind the header (for other kinds), 0, and the texts
// of values 20 and 19 (for an unreadable message its reason and "Fehler(V2S)"). The pointers
// are valid during the call only.
using TClientMessageEvent = std::function<void(const TPipeMessageHeader &Header,
                                               const core::TClientBackData *BackData,
                                               platform::Stream *Stream,
                                               std::int32_t Extra,
                                               const std::string &Text20,
                                               const std::string &Text19)>;

// A client of the suite's message exchange: its identity, its message event and a table of
// handlers picked by the message's handler code.
class TBaseClientConnect : public QObject
{
public:
    TBaseClientConnect(QObject *Owner,
                       const core::TIdentity &Identity,
                       TClientMessageEvent OnMessage);
    ~TBaseClientConnect() override;

    // Handlers are looked up in the order they were added; the first with the code wins.
    void AddHandler(std::int32_t HandlerCode, TClientMessageEvent Event);
    void RemoveHandler(std::int32_t HandlerCode);
    // Calls the first handler registered for Header.HandlerCode, if any.
    void Dispatch(const TPipeMessageHeader &Header,
                  const core::TClientBackData *BackData,
                  platform::Stream *Stream,
                  std::int32_t Extra,
                  const std::string &Text20,
                  const std::string &Text19);

    core::TIdentity Identity;
    TClientMessageEvent OnMessage;

private:
    struct HandlerEntry
    {
        std::int32_t code = 0;
        TClientMessageEvent event;
    };
    std::recursive_mutex m_handlersMutex;
    std::vector<HandlerEntry> m_handlers;
};

// A client connection over the suite's pipe: sends text messages with the suite's header,
// unpacks received ones for its handlers, starts the pipe server "linkhub.exe" from the
// program folder when the pipe is missing, and reconnects after a broken pipe (at most 20
// times, then one warning).
class TPipeClientConnect : public TBaseClientConnect
{
public:
    static constexpr const char *HubProgram = "linkhub.exe";
    static constexpr int MaxReconnects = 20;
    static constexpr int HubStartTimeoutMs = 10000;
    // Message bodies are read on the user-interface thread: a larger one is refused with the
    // unreadable message (and logged), since reading it could hold the thread for more than a
    // tenth of a second. The suite's messages are a few short texts.
    static constexpr std::int64_t MaxMessageBodyBytes = std::int64_t{2} << 20;
    // The longest the destructor waits for queued messages to be written.
    static constexpr int WriteQueueWaitMs = 5000;

    // Connects at once.
    TPipeClientConnect(QObject *Owner,
                       const core::TIdentity &Identity,
                       TClientMessageEvent OnMessage);
    // Waits (bounded) until the queued messages are written, then closes the pipe.
    ~TPipeClientConnect() override;

    bool Connect();
    // An internal message with Code, Text as value 3 and the station marker as value 16,
    // behind a header of kind 1. False when the pipe cannot be connected.
    bool
    Send(std::int32_t Code, std::string_view Text, std::int32_t HandlerCode, std::int32_t Param);

    TPipeClient &PipeClient() { return *m_pipe; }
    int ReconnectCount() const { return m_reconnects; }

    // Seam: the pause before a reconnect (1000 ms; a negative value restores it); for tests.
    static void setReconnectPauseForTests(int milliseconds);

private:
    void ReceiveMessage(TPipeClient *Sender, int Pipe, platform::MemoryStream &Stream);
    void HandleError(TPipeClient *Sender, int Pipe, int PipeContext, int ErrorCode);
    void deliver(const TPipeMessageHeader &Header,
                 const core::TClientBackData *BackData,
                 platform::Stream *Stream,
                 const std::string &Text20,
                 const std::string &Text19);

    std::unique_ptr<TPipeClient> m_pipe;
    int m_reconnects = 0;
    bool m_destroying = false;
};

// The path of the pipe server program in the program folder, "" when it is not there.
std::string HubProgramPath();

// This computer and user as the text channel marks its messages: "<host><><user>".
std::string StationMarker();

} // namespace office
