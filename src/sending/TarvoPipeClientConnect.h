#pragma once

#include "sending/ClientConnections.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace office {

// The suite's text channel: short numbered text messages between the suite's programs of one
// database folder. A message is seven parts joined by "<>": N1, N2, N3, N4, the text (each
// "<>" in it sent as #8), the key text (the database folder) and N5; messages of another
// station or another key text are dropped.
class TTarvoPipeClientConnect final : public TPipeClientConnect
{
public:
    using ExchangeEvent = std::function<void(std::int32_t N1,
                                             std::int32_t N2,
                                             std::int32_t N3,
                                             std::int32_t N4,
                                             const std::string &Text,
                                             std::int32_t N5,
                                             std::int32_t Param)>;
    using ExchangeTextEvent = std::function<void(std::int32_t N1,
                                                 const std::string &N2,
                                                 std::int32_t N3,
                                                 std::int32_t N4,
                                                 const std::string &Text,
                                                 std::int32_t N5,
                                                 std::int32_t Param)>;
    using NotifyEvent
        = std::function<void(std::int32_t N1, const std::string &Text, const std::string &KeyText)>;

    // Connects at once; OnForwardMessage gets every message after the channel's own events.
    TTarvoPipeClientConnect(QObject *Owner,
                            const core::TIdentity &Identity,
                            TClientMessageEvent OnForwardMessage);

    std::string KeyText;
    TClientMessageEvent OnForwardMessage;
    TClientMessageEvent OnRawMessage;
    ExchangeEvent OnExchange;
    ExchangeTextEvent OnExchangeText;
    NotifyEvent OnNotify;

private:
    void ReceiveText(const TPipeMessageHeader &Header,
                     const core::TClientBackData *BackData,
                     platform::Stream *Stream,
                     std::int32_t Extra,
                     const std::string &Text20,
                     const std::string &Text19);
};

// Opens the process's text channel for the database folder KeyText (kept upper-cased with a
// trailing "\"), owned by Owner (the application when none is given), with OnExchange and
// OnRawMessage bound. A channel opened before is replaced. Returns the channel, or nullptr
// (and no channel) when the pipe could not be connected. The channel goes with its owner, so
// an exchange that owns it leaves no handler behind; to end it earlier, delete it with
// deleteLater() (never from inside one of its own events).
TTarvoPipeClientConnect *ConnectTarvoPipe(QObject *Owner,
                                          std::string_view KeyText,
                                          TTarvoPipeClientConnect::ExchangeEvent OnExchange,
                                          TClientMessageEvent OnRawMessage);
// The open text channel, nullptr when none.
TTarvoPipeClientConnect *TarvoPipeChannel();
// Sends one text channel message (code and handler code 5000); false without a channel.
bool SendTarvoPipeText(std::int32_t N1,
                       std::int32_t N2,
                       std::int32_t N3,
                       std::int32_t N4,
                       std::string_view Text,
                       std::int32_t N5,
                       std::int32_t Param);
// The text channel message of these values for a key text.
std::string TarvoPipeText(std::int32_t N1,
                          std::int32_t N2,
                          std::int32_t N3,
                          std::int32_t N4,
                          std::string_view Text,
                          std::string_view KeyText,
                          std::int32_t N5);

// Waits on the UI thread until Done is set, keeping the program painted and its messages
// (pipe events among them) handled while mouse and keyboard input is dropped. KeepAlive, when
// given, is asked after each handled message; True starts the time-out anew. Progress(0) is
// called about every 50 ms. A quit request ends the wait at once and stays pending. TimeoutMs
// 0 waits without limit.
void WaitForPipeAnswer(std::uint8_t &Done,
                       int TimeoutMs,
                       const std::function<void(int)> &Progress,
                       const std::function<bool()> &KeepAlive);

} // namespace office
