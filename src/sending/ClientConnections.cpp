/*
 * Connects the program to the hub over a pipe, starting the hub when it is not running, and passes
 * messages both ways. Send writes a header followed by an internal message; ReceiveMessage reads
 * the same order back and hands the result first to OnMessage, then to the handler registered for
 * the header's code. A broken pipe is reconnected a limited number of times, after which the user
 * is told once. The pipe's callbacks point into the connection object, so they are set before
 * connecting and removed before the pipe is destroyed.
 */
#include "sending/ClientConnections.h"

#include "core/FastMemoryStream.h"
#include "core/FileAccess.h"
#include "core/ProcessStart.h"
#include "core/ProgramFolders.h"
#include "core/TextUtilsUi.h"
#include "core/UiServices.h"
#include "platform/files/Process.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <chrono>
#include <string>
#include <thread>

#include <pwd.h>
#include <unistd.h>

namespace office {

namespace {

constexpr int DefaultReconnectPauseMs = 1000;
constexpr int HubRetryPauseMs = 100;
// Shared by all connections of the process, not kept per object.
int g_reconnectPauseMs = DefaultReconnectPauseMs;

std::int64_t msSince(std::chrono::steady_clock::time_point start)
{
    // The steady clock is not moved by changes of the system time, so the timeouts measured with
    // it keep their length.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                 - start)
        .count();
}

} // namespace

std::string HubProgramPath()
{
    // The suite's name, or the same program without the Windows extension.
    for (const char *name : {TPipeClientConnect::HubProgram, "linkhub"}) {
        std::string path = core::ProgramFolder() + name;
        if (core::FileExists(path))
            return path;
    }
    // Connect takes the empty path as "no hub to start" and only tries the pipe.
    return {};
}

std::string StationMarker()
{
    const std::string computer = platform::computerName();
    std::string user;
    passwd entry{};
    passwd *found = nullptr;
    char buffer[1024];
    // found->pw_name points into the local buffer, so it is copied at once. When the lookup fails
    // the user part stays empty: "PC7<>" instead of "PC7<>anna".
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        user = platform::Cp1252::fromUtf8(found->pw_name);
    return computer + "<>" + user;
}

// ---- TBaseClientConnect --------------------------------------------------------------------

TBaseClientConnect::TBaseClientConnect(QObject *Owner,
                                       const core::TIdentity &Identity_,
                                       TClientMessageEvent OnMessage_)
    : QObject(Owner)
    , Identity(Identity_)
    , OnMessage(std::move(OnMessage_))
{}

TBaseClientConnect::~TBaseClientConnect() = default;

void TBaseClientConnect::AddHandler(std::int32_t HandlerCode, TClientMessageEvent Event)
{
    std::lock_guard lock(m_handlersMutex);
    m_handlers.push_back({HandlerCode, std::move(Event)});
}

void TBaseClientConnect::RemoveHandler(std::int32_t HandlerCode)
{
    std::lock_guard lock(m_handlersMutex);
    // Removes every entry with this code, not only the one Dispatch would call.
    std::erase_if(m_handlers, [&](const HandlerEntry &e) { return e.code == HandlerCode; });
}

void TBaseClientConnect::Dispatch(const TPipeMessageHeader &Header,
                                  const core::TClientBackData *BackData,
                                  platform::Stream *Stream,
                                  std::int32_t Extra,
                                  const std::string &Text20,
                                  const std::string &Text19)
{
    std::lock_guard lock(m_handlersMutex);
    // The first entry with the code gets the message and ends the search, even when its event is
    // empty. A second handler added under the same code hears nothing until the first is removed.
    for (const HandlerEntry &entry : m_handlers) {
        if (entry.code != Header.HandlerCode)
            continue;
        // A copy, since the handler may remove itself.
        const TClientMessageEvent event = entry.event;
        if (event)
            event(Header, BackData, Stream, Extra, Text20, Text19);
        return;
    }
}

// ---- TPipeClientConnect --------------------------------------------------------------------

TPipeClientConnect::TPipeClientConnect(QObject *Owner,
                                       const core::TIdentity &Identity,
                                       TClientMessageEvent OnMessage)
    : TBaseClientConnect(Owner, Identity, std::move(OnMessage))
    , m_pipe(std::make_unique<TPipeClient>())
{
    m_pipe->OnPipeMessage = [this](TPipeClient *sender, int pipe, platform::MemoryStream &stream) {
        ReceiveMessage(sender, pipe, stream);
    };
    m_pipe->OnPipeError = [this](TPipeClient *sender, int pipe, int context, int code) {
        HandleError(sender, pipe, context, code);
    };
    m_pipe->OnPipeDisconnect = [](TPipeClient *, int) {};
    m_pipe->OnPipeSent = [](TPipeClient *, int, std::int64_t) {};
    // Comes after the callbacks are set, so a message arriving right after connecting finds its
    // receiver. The result is not needed here, since Send connects again when necessary.
    Connect();
}

TPipeClientConnect::~TPipeClientConnect()
{
    // Set before the wait, so that messages arriving while the queue drains are dropped and not
    // delivered to an object being destroyed.
    m_destroying = true;
    // Give the worker time to write what is queued, but never wait for a pipe that is gone
    // or without end.
    const auto start = std::chrono::steady_clock::now();
    while (m_pipe->WritePending() && msSince(start) < WriteQueueWaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // These callbacks capture this object; they are taken off before the pipe goes, so that its
    // shutdown cannot call back into a half-destroyed connection.
    m_pipe->OnPipeMessage = nullptr;
    m_pipe->OnPipeError = nullptr;
    m_pipe->OnPipeDisconnect = nullptr;
    m_pipe->OnPipeSent = nullptr;
    m_pipe.reset();
}

void TPipeClientConnect::setReconnectPauseForTests(int milliseconds)
{
    // A negative value restores the default of 1000 ms; 0 is kept and means no pause.
    g_reconnectPauseMs = milliseconds < 0 ? DefaultReconnectPauseMs : milliseconds;
}

bool TPipeClientConnect::Connect()
{
    if (m_pipe->Connect())
        return true;
    const std::string hub = HubProgramPath();
    // While the session is ending no new hub is started.
    if (!hub.empty() && !m_pipe->SessionEnding()) {
        core::RunProgram(hub, "", false);
        const auto start = std::chrono::steady_clock::now();
        // The pipe is tried first and the time checked after it, with messages pumped for 100 ms
        // between attempts so the windows stay alive while the hub starts.
        while (!m_pipe->Connect() && msSince(start) < HubStartTimeoutMs)
            core::PumpMessagesFor(HubRetryPauseMs);
    }
    return m_pipe->Connect();
}

bool TPipeClientConnect::Send(std::int32_t Code,
                              std::string_view Text,
                              std::int32_t HandlerCode,
                              std::int32_t Param)
{
    if (!Connect())
        return false;
    TPipeMessageHeader header;
    FillPipeHeader(Code, HandlerCode, Param, 0, 1, header);
    core::TInternalMessage message = core::NewInternalMessage();
    message.Code = Code;
    message.Values[3] = core::Variant::ofText(std::string(Text));
    // The text travels in slot 3 and the sender's station in slot 16; the receiving side has to
    // use the same slots.
    message.Values[16] = core::Variant::ofText(StationMarker());
    core::TFastMemoryStream buffer;
    buffer.writeBuffer(PipeHeaderBytes(header));
    core::WriteInternalMessage(message, buffer);
    // Header and body go out in a single write, so that the receiver gets them together as one
    // message.
    return m_pipe->Write(buffer.view());
}

void TPipeClientConnect::deliver(const TPipeMessageHeader &Header,
                                 const core::TClientBackData *BackData,
                                 platform::Stream *Stream,
                                 const std::string &Text20,
                                 const std::string &Text19)
{
    // The general event comes first and sees each delivered message, also those that have a
    // handler of their own.
    if (OnMessage)
        OnMessage(Header, BackData, Stream, 0, Text20, Text19);
    Dispatch(Header, BackData, Stream, 0, Text20, Text19);
}

void TPipeClientConnect::ReceiveMessage(TPipeClient *, int, platform::MemoryStream &Stream)
{
    if (m_destroying)
        return;
    Stream.setPosition(0);
    TPipeMessageHeader header;
    // Dropped without a report: an incomplete or invalid header, and kind 0.
    if (!ReadPipeHeader(Stream, header) || !CheckPipeHeader(header) || header.Kind == 0)
        return;
    if (header.Kind != 1) {
        // Other kinds are passed on unparsed, with the stream standing just behind the header, and
        // without back data or texts.
        deliver(header, nullptr, &Stream, {}, {});
        return;
    }
    // Measured after the header was read, so the limit applies to the body alone.
    const std::int64_t bodyBytes = Stream.size() - Stream.position();
    core::TInternalMessage message;
    if (bodyBytes > MaxMessageBodyBytes) {
        qCWarning(lcOffice) << "Refused a pipe message of" << bodyBytes << "bytes (code"
                            << header.Code << "); at most" << MaxMessageBodyBytes
                            << "bytes are read";
        // A refused message is still delivered under its own header, with this text in place of
        // the content, so whoever waits for that handler code gets an answer.
        message = core::UnreadableInternalMessage(
            "Pipe message too large: " + std::to_string(bodyBytes) + " bytes");
    } else {
        message = core::ReadInternalMessage(Stream);
    }
    core::TClientBackData back;
    // Slots the message does not fill stay empty text, and surplus ones are ignored. The reads of
    // slots 19 and 20 below rely on InternalMessageValueCount being above 20.
    back.Values.assign(core::InternalMessageValueCount, core::Variant::ofText({}));
    for (std::size_t i = 0; i < back.Values.size() && i < message.Values.size(); ++i)
        back.Values[i] = message.Values[i];
    deliver(
        header, &back, nullptr, back.Values[20].toTextOrEmpty(), back.Values[19].toTextOrEmpty());
}

void TPipeClientConnect::HandleError(TPipeClient *, int, int, int ErrorCode)
{
    if (m_pipe->SessionEnding())
        return;
    // Only a broken pipe uses up an attempt, and it counts whether or not Connect succeeded; other
    // errors are ignored while attempts remain.
    if (m_reconnects < MaxReconnects && ErrorCode == ERROR_BROKEN_PIPE) {
        core::PumpMessagesFor(g_reconnectPauseMs);
        Connect();
        ++m_reconnects;
    } else if (m_reconnects == MaxReconnects) {
        // One above the limit matches neither branch any more, so the message appears once and
        // later errors stay silent.
        m_reconnects = MaxReconnects + 1;
        core::ShowInfoBox("Die internerne Kommunikation wurde unterbrochen.\r\n"
                          "Das Programm \"linkhub.exe\" wird anscheinend durch Ihr System an der "
                          "Ausf\xFChrung gehindert.");
    }
}

} // namespace office
