/*
 * Tests TPipeClientConnect from three sides: against a running hub, against frames or sockets the
 * test makes by hand, and by calling the pipe's error event directly. Deliveries come as events on
 * the test's own thread while waitUntil runs, so a test sends, waits for a count and then looks at
 * the copies that recordInto made. The order of declarations matters: the recording lists stand
 * before the connection that writes to them. The last tests cover destruction, which has to wait
 * for queued writes but not without end.
 */
#include "PipeTestSupport.h"

#include "sending/ClientConnections.h"

#include "core/InternalMessage.h"
#include "core/UiServices.h"
#include "platform/files/Stream.h"
#include "support/LogCapture.h"
#include "support/RecordingUi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using office::TPipeClientConnect;
using office::TPipeMessageHeader;
using officetest::waitUntil;

// One delivered message, copied out of the handler call.
struct Delivery
{
    // The two flags keep a null pointer apart from an empty list or an empty stream, which the
    // copied values alone could not show.
    TPipeMessageHeader header;
    bool hasBackData = false;
    std::vector<core::Variant> values;
    bool hasStream = false;
    std::string rest; // the stream's bytes from its position on
    // Starts at -1 so that a 0 found later must have come from the handler call.
    std::int32_t extra = -1;
    std::string text20;
    std::string text19;
    bool onUiThread = false;
};

// The returned handler holds a reference to the list, so the list must outlive the connection the
// handler is given to.
office::TClientMessageEvent recordInto(std::vector<Delivery> &list)
{
    return [&list](const TPipeMessageHeader &h,
                   const core::TClientBackData *back,
                   platform::Stream *stream,
                   std::int32_t extra,
                   const std::string &t20,
                   const std::string &t19) {
        Delivery d;
        d.header = h;
        d.hasBackData = back != nullptr;
        if (back)
            d.values = back->Values;
        d.hasStream = stream != nullptr;
        if (stream) {
            // Reading moves the position of a stream that belongs to the caller, so it is put back
            // afterwards for whoever reads the stream next. With 27 bytes and the position at 24,
            // rest gets the last 3.
            const std::int64_t pos = stream->position();
            d.rest.resize(static_cast<std::size_t>(stream->size() - pos));
            stream->readBuffer(d.rest.data(), static_cast<std::int64_t>(d.rest.size()));
            stream->setPosition(pos);
        }
        d.extra = extra;
        d.text20 = t20;
        d.text19 = t19;
        d.onUiThread = officetest::onUiThread();
        list.push_back(std::move(d));
    };
}

// Builds a packet header of six 32-bit numbers, 24 bytes in all. The fifth is set to 0 here, so
// callers choose the other five.
std::string header(std::int32_t magic,
                   std::int32_t code,
                   std::int32_t handler,
                   std::int32_t param,
                   std::int32_t kind)
{
    using officetest::le32;
    return le32(magic) + le32(code) + le32(handler) + le32(param) + le32(0) + le32(kind);
}

// Gives the body that follows a header of kind 1, without the header itself.
std::string messageBytes(const core::TInternalMessage &m)
{
    platform::MemoryStream s;
    core::WriteInternalMessage(m, s);
    return s.bytes();
}

class ClientConnectionsTest : public ::testing::Test
{
protected:
    // The pause belongs to the class and not to one connection, so a value set by one test would
    // otherwise carry over into the next.
    void TearDown() override { TPipeClientConnect::setReconnectPauseForTests(-1); }

    officetest::PipeEnvironment env;
};

TEST_F(ClientConnectionsTest, MissingPipeStartsTheHubFromTheProgramFolder)
{
    env.installHub();
    // Checked before the connection exists, so the one process counted below must have been
    // started by the constructor.
    ASSERT_TRUE(env.hubProcesses().empty());
    TPipeClientConnect conn(nullptr, {}, nullptr);
    EXPECT_TRUE(conn.PipeClient().Connected());
    EXPECT_EQ(env.hubProcesses().size(), 1u);
}

TEST_F(ClientConnectionsTest, WithoutHubProgramNothingIsStartedAndSendFails)
{
    // No hub program is installed here, so the constructor must return normally with an
    // unconnected pipe, and Send has to report the failure.
    TPipeClientConnect conn(nullptr, {}, nullptr);
    EXPECT_FALSE(conn.PipeClient().Connected());
    EXPECT_FALSE(conn.Send(6065, "x", 5000, 0));
    EXPECT_TRUE(env.hubProcesses().empty());
}

// Sends one message through the hub back to its own sender. The general event sees it, and of the
// two handlers under 77 the one added first gets it.
TEST_F(ClientConnectionsTest, SentTextComesBackToMessageEventAndFirstHandler)
{
    env.startHub();
    std::vector<Delivery> all, first, second, other;
    TPipeClientConnect conn(nullptr, {}, recordInto(all));
    conn.AddHandler(77, recordInto(first));
    conn.AddHandler(77, recordInto(second));
    conn.AddHandler(78, recordInto(other));
    ASSERT_TRUE(conn.Send(6065, "Hallo \xE4", 77, 5));
    ASSERT_TRUE(waitUntil([&] { return all.size() == 1; }));

    const Delivery &d = all[0];
    EXPECT_EQ(d.header.Magic, 130599);
    EXPECT_EQ(d.header.Code, 6065);
    EXPECT_EQ(d.header.HandlerCode, 77);
    EXPECT_EQ(d.header.Param, 5);
    EXPECT_EQ(d.header.Kind, 1);
    ASSERT_TRUE(d.hasBackData);
    // Slots 0 to 20 make 21 values; the sent text sits in 3 and the station marker in 16. The size
    // is asserted because the next lines index the list.
    ASSERT_EQ(d.values.size(), 21u);
    EXPECT_EQ(d.values[3].toText(), "Hallo \xE4");
    EXPECT_EQ(d.values[16].toText(), office::StationMarker());
    EXPECT_EQ(d.values[0].toText(), "");
    EXPECT_FALSE(d.hasStream);
    EXPECT_EQ(d.extra, 0);
    EXPECT_EQ(d.text19, "");
    EXPECT_TRUE(d.onUiThread);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(other.empty());

    conn.RemoveHandler(77);
    ASSERT_TRUE(conn.Send(1, "", 77, 0));
    // Waiting for the general event proves that the second message arrived. That first still holds
    // one entry is then due to the removed handler and not to a late delivery.
    ASSERT_TRUE(waitUntil([&] { return all.size() == 2; }));
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(ClientConnectionsTest, PacketsFromAPeerAreCheckedBeforeDelivery)
{
    env.startHub();
    std::vector<Delivery> all;
    TPipeClientConnect conn(nullptr, {}, recordInto(all));
    ASSERT_TRUE(conn.PipeClient().Connected());
    // The raw socket bypasses the client class, which makes it possible to send packets that Send
    // would not build.
    const int peer = env.connectRaw();
    ASSERT_GE(peer, 0);

    core::TInternalMessage wide = core::NewInternalMessage();
    // The resize fills the added places with "mehr", so the message carries nine values beyond
    // index 20.
    wide.Values.resize(30, core::Variant::ofText("mehr"));
    wide.Values[20] = core::Variant::ofArray({core::Variant::ofInt(1)});
    wide.Values[19] = core::Variant::ofText("neunzehn");
    const std::string body = messageBytes(core::NewInternalMessage());

    // The code numbers the frames from 1 to 6. The first three must vanish without a delivery and
    // the last three arrive, so a wrong entry can be told by its code.
    officetest::sendFrame(peer, header(130598, 1, 1, 0, 1) + body);        // wrong magic
    officetest::sendFrame(peer, header(130599, 2, 1, 0, 0));               // nothing follows
    // 20 of the 24 header bytes, so the last field is missing.
    officetest::sendFrame(peer, header(130599, 3, 1, 0, 1).substr(0, 20)); // cut header
    officetest::sendFrame(peer, header(130599, 4, 1, 9, 2) + "RAW");
    // The body stops after three numbers, so the header is valid but reading the message behind it
    // fails.
    officetest::sendFrame(peer,
                          header(130599, 5, 1, 0, 1) + officetest::le32(1) + officetest::le32(0)
                              + officetest::le32(1000000));
    officetest::sendFrame(peer, header(130599, 6, 1, 0, 1) + messageBytes(wide));
    ASSERT_TRUE(waitUntil([&] { return all.size() >= 3; }));
    // A further 200 ms give a wrongly accepted packet time to show up. Running out of time is the
    // expected outcome, so the result is not checked; the exact count below decides.
    waitUntil([&] { return all.size() > 3; }, 200);
    ::close(peer);

    ASSERT_EQ(all.size(), 3u);
    // Another kind: the stream behind the header.
    EXPECT_EQ(all[0].header.Code, 4);
    // For this kind the body is not parsed: the handler gets no values, just the stream placed
    // behind the header.
    EXPECT_FALSE(all[0].hasBackData);
    ASSERT_TRUE(all[0].hasStream);
    EXPECT_EQ(all[0].rest, "RAW");
    EXPECT_EQ(all[0].text20, "");
    // An unreadable body arrives as the reader's error message.
    EXPECT_EQ(all[1].header.Code, 5);
    ASSERT_EQ(all[1].values.size(), 21u);
    EXPECT_EQ(all[1].text19, "Fehler(V2S)");
    EXPECT_FALSE(all[1].text20.empty());
    // The error mark stands in the value list as well as in the separate text, so a handler that
    // looks at either one notices it.
    EXPECT_EQ(all[1].values[19].toText(), "Fehler(V2S)");
    // Values beyond 20 are dropped; an array where a text belongs gives no text.
    EXPECT_EQ(all[2].values.size(), 21u);
    EXPECT_EQ(all[2].text20, "");
    EXPECT_EQ(all[2].text19, "neunzehn");
}

// A body is read on the user-interface thread: one past the limit is refused unread, with the
// unreadable message and a log line, even though it holds a valid message.
TEST_F(ClientConnectionsTest, OversizedMessageIsRefusedWithTheUnreadableMessage)
{
    env.startHub();
    std::vector<Delivery> all;
    TPipeClientConnect conn(nullptr, {}, recordInto(all));
    ASSERT_TRUE(conn.PipeClient().Connected());
    const int peer = env.connectRaw();
    ASSERT_GE(peer, 0);
    core::TInternalMessage valid = core::NewInternalMessage();
    valid.Values[20] = core::Variant::ofText("gelesen");
    std::string atLimit = messageBytes(valid);
    // The NUL padding brings the body to exactly the limit while the valid message stays at its
    // front. This one must still be read; the same body with "!" added is one byte over.
    atLimit.resize(TPipeClientConnect::MaxMessageBodyBytes, '\0');
    const testsupport::LogCapture log;
    // The peer writes while this thread runs the events that read.
    std::thread sender([&] {
        // Sending from the test's own thread could block once the socket buffers are full, because
        // the events that empty them run on that thread.
        officetest::sendFrame(peer, header(130599, 7, 1, 0, 1) + atLimit);
        officetest::sendFrame(peer, header(130599, 8, 1, 0, 1) + atLimit + "!");
    });
    const bool arrived = waitUntil([&] { return all.size() >= 2; }, 20000);
    // Joined before the assertion: a failed ASSERT leaves the function, and destroying a thread
    // that is still joinable ends the whole program.
    sender.join();
    ::close(peer);
    ASSERT_TRUE(arrived);

    EXPECT_EQ(all[0].header.Code, 7);
    EXPECT_EQ(all[0].text20, "gelesen");
    EXPECT_EQ(all[1].header.Code, 8);
    EXPECT_EQ(all[1].text19, "Fehler(V2S)");
    EXPECT_EQ(all[1].text20,
              "Pipe message too large: " + std::to_string(atLimit.size() + 1) + " bytes");
    EXPECT_TRUE(log.hasWarning("tarvo.office", {"Refused a pipe message of"})) << log.dump();
}

TEST_F(ClientConnectionsTest, KilledHubIsStartedAgainAndReconnected)
{
    env.installHub();
    // 50 ms keep the test short while a pause still lies between the break and the new attempt.
    TPipeClientConnect::setReconnectPauseForTests(50);
    std::vector<Delivery> all;
    TPipeClientConnect conn(nullptr, {}, recordInto(all));
    ASSERT_TRUE(conn.PipeClient().Connected());

    env.killHubs();
    ASSERT_TRUE(waitUntil([&] { return conn.ReconnectCount() == 1; }));
    EXPECT_TRUE(conn.PipeClient().Connected());
    // Exactly one process: the killed hub was replaced, and the reconnect did not start a second
    // one.
    EXPECT_EQ(env.hubProcesses().size(), 1u);
    ASSERT_TRUE(conn.Send(6067, "danach", 5000, 0));
    ASSERT_TRUE(waitUntil([&] { return all.size() == 1; }));
    EXPECT_EQ(all[0].values[3].toText(), "danach");
}

TEST_F(ClientConnectionsTest, TwentyFirstBrokenPipeWarnsOnceAndStopsReconnecting)
{
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    // With no pause, each error is counted within the call itself, so the loop below needs no
    // waiting.
    TPipeClientConnect::setReconnectPauseForTests(0);
    TPipeClientConnect conn(nullptr, {}, nullptr);
    office::TPipeClient &pipe = conn.PipeClient();
    // Code 5 differs from ERROR_BROKEN_PIPE and must leave the counter at 0, or the limit would be
    // reached too early.
    pipe.OnPipeError(&pipe, -1, 1, 5); // other errors are not counted
    EXPECT_EQ(conn.ReconnectCount(), 0);
    for (int i = 0; i < 20; ++i)
        pipe.OnPipeError(&pipe, -1, 1, office::ERROR_BROKEN_PIPE);
    EXPECT_EQ(conn.ReconnectCount(), 20);
    EXPECT_TRUE(ui.messages.empty());

    // Errors 1 to 20 pass silently. The 21st still raises the counter but brings the message, and
    // the 22nd below changes neither.
    pipe.OnPipeError(&pipe, -1, 1, office::ERROR_BROKEN_PIPE);
    EXPECT_EQ(conn.ReconnectCount(), 21);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "Die internerne Kommunikation wurde unterbrochen.\r\n"
              "Das Programm \"linkhub.exe\" wird anscheinend durch Ihr System an "
              "der Ausf\xFChrung gehindert.");
    pipe.OnPipeError(&pipe, -1, 1, office::ERROR_BROKEN_PIPE);
    EXPECT_EQ(conn.ReconnectCount(), 21);
    EXPECT_EQ(ui.messages.size(), 1u);
    // ui is a local object, so its registration has to be taken back before it goes out of scope.
    core::registerUiServices(nullptr);
}

TEST_F(ClientConnectionsTest, EndingSessionStopsReconnects)
{
    env.installHub();
    TPipeClientConnect conn(nullptr, {}, nullptr);
    ASSERT_TRUE(conn.PipeClient().Connected());
    // After this message a broken pipe counts as part of the shutdown: the error below closes the
    // connection and the counter stays at 0.
    platform::sendMessage(&conn.PipeClient(), office::WM_QUERYENDSESSION);
    conn.PipeClient().OnPipeError(&conn.PipeClient(), -1, 1, office::ERROR_BROKEN_PIPE);
    EXPECT_EQ(conn.ReconnectCount(), 0);
    EXPECT_FALSE(conn.PipeClient().Connected());
    // With the hub gone, the ending session starts no new one.
    env.killHubs();
    // The hub program is still installed, so a normal Connect could start it. The refusal
    // therefore comes from the ending session.
    EXPECT_FALSE(conn.Connect());
    EXPECT_TRUE(env.hubProcesses().empty());
}

TEST_F(ClientConnectionsTest, DestroyingWaitsUntilTheQueueIsWritten)
{
    env.startHub();
    // A second client on the same hub records what really left the sender, which is destroyed
    // before the check.
    office::TPipeClient receiver;
    std::vector<std::string> received;
    receiver.OnPipeMessage = [&](office::TPipeClient *, int, platform::MemoryStream &s) {
        received.push_back(s.bytes());
    };
    ASSERT_TRUE(receiver.Connect());
    // 3 MiB take several writes, so the short message behind them is likely to be still queued
    // when the destructor starts.
    const std::string big(3 * 1024 * 1024, 'x');
    {
        TPipeClientConnect conn(nullptr, {}, nullptr);
        ASSERT_TRUE(conn.Send(6065, big, 5000, 0));
        ASSERT_TRUE(conn.Send(6066, "zuletzt", 5000, 0));
    }
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; })) << received.size();
    platform::MemoryStream last(received[1]);
    // The recorded bytes begin with the packet header, which has to be skipped before the message
    // can be read.
    last.setPosition(office::PipeHeaderSize);
    EXPECT_EQ(core::ReadInternalMessage(last).Values[3].toText(), "zuletzt");
    EXPECT_GT(received[0].size(), big.size());
}

TEST_F(ClientConnectionsTest, DestroyingDoesNotWaitForAPipeThatIsGone)
{
    env.startHub();
    // Held by a unique_ptr so that reset() sets the moment of destruction and the time it takes
    // can be measured.
    auto conn = std::make_unique<TPipeClientConnect>(nullptr, core::TIdentity{}, nullptr);
    ASSERT_TRUE(conn->PipeClient().Connected());
    env.killHubs();
    // The worker has ended on the broken pipe; what is queued now can never be written.
    ASSERT_TRUE(waitUntil([&] { return !conn->PipeClient().WritePending(); }));
    // Queued after the worker has ended, so a destructor that waited for an empty queue would wait
    // in vain until its limit.
    conn->PipeClient().Write("verloren");
    const auto start = std::chrono::steady_clock::now();
    conn.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(ClientConnectionsTest, DestroyingGivesUpOnAStuckPipe)
{
    // A server that accepts and never reads: the socket fills and the write never ends.
    const std::string path = env.runtimeFolder() + "TarvoPipeServer001";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The added 1 copies the closing NUL along with the path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // On a Unix socket a connect completes through the backlog, before accept is called. That lets
    // the constructor below and the accept after it run one after the other on a single thread.
    ASSERT_EQ(::listen(listener, 1), 0);
    auto conn = std::make_unique<TPipeClientConnect>(nullptr, core::TIdentity{}, nullptr);
    const int peer = ::accept(listener, nullptr, nullptr);
    // Send succeeds because it hands the text to the queue and does not wait for the peer. 16 MiB
    // are far more than a socket buffer normally takes, so the write stays stuck.
    ASSERT_TRUE(conn->Send(6065, std::string(16 * 1024 * 1024, 'y'), 5000, 0));
    const auto start = std::chrono::steady_clock::now();
    conn.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the destructor did wait, with 100 ms of tolerance. The upper one
    // leaves 3 seconds for a slow machine but fails if the wait has no end.
    EXPECT_GE(took, std::chrono::milliseconds(TPipeClientConnect::WriteQueueWaitMs - 100));
    EXPECT_LT(took, std::chrono::milliseconds(TPipeClientConnect::WriteQueueWaitMs + 3000));
    ::close(peer);
    ::close(listener);
}

} // namespace
