/*
 * Exercises TPipeClient over Unix sockets, mostly against a real hub process that returns each
 * message to its sender, and against RawServer where malformed or empty frames are needed. A
 * PipeEnvironment is made first in tests that connect, since it sets the folder in which client
 * and server meet. Recorder hooks the client's callbacks before Connect, and tests wait for the
 * recorded events before comparing them. The last test checks the byte layout of the message
 * header without any connection.
 */
#include "PipeTestSupport.h"

#include "sending/PipeClient.h"

#include "platform/files/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using office::TPipeClient;
using officetest::waitUntil;

// Records the client's events, and that each ran on the UI thread.
struct Recorder
{
    std::vector<std::string> messages;
    std::vector<std::int64_t> sent;
    std::vector<int> errors;
    int disconnects = 0;
    // Sent events are left out, so their timing against incoming messages cannot upset a
    // comparison of the order.
    std::vector<std::string> order; // "message", "error", "disconnect"
    // Once set it stays set, so a single check at the end of a test covers all events before it.
    bool offThread = false;

    void bind(TPipeClient &client)
    {
        client.OnPipeMessage = [this](TPipeClient *, int, platform::MemoryStream &stream) {
            offThread |= !officetest::onUiThread();
            // The handler must get the stream at its start, or a reader would miss the first bytes
            // of the message.
            EXPECT_EQ(stream.position(), 0);
            messages.push_back(stream.bytes());
            order.push_back("message");
        };
        client.OnPipeSent = [this](TPipeClient *, int, std::int64_t size) {
            offThread |= !officetest::onUiThread();
            sent.push_back(size);
        };
        client.OnPipeError = [this](TPipeClient *, int, int context, int code) {
            offThread |= !officetest::onUiThread();
            EXPECT_EQ(context, 1);
            errors.push_back(code);
            order.push_back("error");
        };
        client.OnPipeDisconnect = [this](TPipeClient *, int) {
            offThread |= !officetest::onUiThread();
            ++disconnects;
            order.push_back("disconnect");
        };
    }
};

// The fixed seed gives the same bytes on each run. Any byte value can occur, zero included, so a
// path that treats messages as C strings would be noticed.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

std::string hostName()
{
    // The array starts zeroed and its last byte is withheld from gethostname, so the name stays
    // terminated even when it is cut short.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST(PipeClientTest, PipeNamesMustBeOneFileName)
{
    struct Case
    {
        std::string name;
        bool valid;
    };
    // The length limit lies between 63 and 64 characters. The name with a zero byte needs its
    // explicit length of 3; as a plain literal it would end at the zero and become the valid name
    // "a".
    const Case cases[] = {
        {"TarvoPipeServer001", true},
        {std::string(63, 'p'), true},
        {std::string(64, 'p'), false},
        {"", false},
        {"a\\b", false},
        {"a/b", false},
        {".", false},
        {"..", false},
        {std::string("a\0b", 3), false},
        {"..x", true},
    };
    for (const Case &c : cases) {
        TPipeClient client;
        if (c.valid) {
            EXPECT_NO_THROW(client.SetPipeName(c.name)) << c.name;
            EXPECT_EQ(client.PipeName(), c.name);
        } else {
            try {
                client.SetPipeName(c.name);
                ADD_FAILURE() << "accepted " << c.name;
            } catch (const office::EPipeException &e) {
                EXPECT_STREQ(e.what(), "Invalid pipe name specified!");
            }
            // A refused name must leave the earlier one in place, which for the fresh client of
            // each case is the default.
            EXPECT_EQ(client.PipeName(), "TarvoPipeServer001");
        }
    }
}

TEST(PipeClientTest, ThisComputerInAnyCaseIsTheLocalServer)
{
    officetest::PipeEnvironment env;
    TPipeClient client;
    EXPECT_EQ(client.FullPipeName(), "\\\\.\\pipe\\TarvoPipeServer001");
    std::string upper = hostName();
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    client.SetServerName(upper);
    EXPECT_EQ(client.FullPipeName(), "\\\\.\\pipe\\TarvoPipeServer001");
    // The backslash form is only a name to show; the connection goes to a socket file called like
    // the pipe in the runtime folder.
    EXPECT_EQ(client.SocketPath(), env.runtimeFolder() + "TarvoPipeServer001");

    env.startHub();
    EXPECT_TRUE(client.Connect());
    // The names are locked while connected, so SetServerName below would throw without this.
    client.Disconnect();
    // Another computer's pipe cannot be reached, even with a hub running here.
    client.SetServerName("anderer-rechner");
    EXPECT_EQ(client.FullPipeName(), "\\\\anderer-rechner\\pipe\\TarvoPipeServer001");
    EXPECT_FALSE(client.Connect());
}

TEST(PipeClientTest, WithoutServerNothingConnectsAndWritesAreDropped)
{
    officetest::PipeEnvironment env;
    TPipeClient client;
    EXPECT_FALSE(client.Connect());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.PipeHandle(), -1);
    EXPECT_FALSE(client.Write("abc"));
    EXPECT_EQ(client.WriteCount(), 0);
}

TEST(PipeClientTest, LargeMessagesArriveWholeAndInOrder)
{
    officetest::PipeEnvironment env;
    env.startHub();
    TPipeClient client;
    Recorder rec;
    rec.bind(client);
    ASSERT_TRUE(client.Connect());
    // Both setters must throw during a connection, so the names always describe the server in use.
    EXPECT_THROW(client.SetPipeName("x"), office::EPipeException);
    EXPECT_THROW(client.SetServerName("x"), office::EPipeException);

    const std::string small = randomBytes(10000, 1);
    // 4,194,304 bytes are more than one send or read can be expected to carry, so the client has
    // to put the message together from pieces.
    const std::string large = randomBytes(4 * 1024 * 1024, 2);
    const std::string a = "erste", b = "zweite";
    // Queued together, they travel back to back.
    ASSERT_TRUE(client.Write(small));
    ASSERT_TRUE(client.Write(large));
    ASSERT_TRUE(client.Write(a));
    ASSERT_TRUE(client.Write(b));
    ASSERT_TRUE(waitUntil([&] { return rec.messages.size() >= 4; }));
    // The result is not checked because a missing sent event makes the comparison of rec.sent
    // below fail anyway.
    waitUntil([&] { return rec.sent.size() >= 4; }, 2000);

    ASSERT_EQ(rec.messages.size(), 4u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print kilobytes of random bytes; the
    // same goes for the large message.
    EXPECT_TRUE(rec.messages[0] == small);
    EXPECT_EQ(rec.messages[1].size(), large.size());
    EXPECT_TRUE(rec.messages[1] == large);
    EXPECT_EQ(rec.messages[2], a);
    EXPECT_EQ(rec.messages[3], b);
    // The sizes count the payload without the four length bytes: "erste" is 5 and "zweite" is 6.
    EXPECT_EQ(rec.sent, (std::vector<std::int64_t>{10000, 4 * 1024 * 1024, 5, 6}));
    EXPECT_EQ(client.WriteCount(), 0);
    EXPECT_FALSE(rec.offThread);
    EXPECT_TRUE(rec.errors.empty());
}

TEST(PipeClientTest, KilledServerGivesErrorThenDisconnectOnTheUiThread)
{
    officetest::PipeEnvironment env;
    env.startHub();
    TPipeClient client;
    Recorder rec;
    rec.bind(client);
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.Write("ping"));
    // Waiting for the reply before the kill proves that the hub had taken the connection, and puts
    // "message" first in the recorded order.
    ASSERT_TRUE(waitUntil([&] { return rec.messages.size() == 1; }));

    env.killHubs();
    // The disconnect is the last event expected, so the error must already be recorded when this
    // wait ends.
    ASSERT_TRUE(waitUntil([&] { return rec.disconnects == 1; }));
    EXPECT_EQ(rec.errors, std::vector<int>{office::ERROR_BROKEN_PIPE});
    EXPECT_EQ(rec.order, (std::vector<std::string>{"message", "error", "disconnect"}));
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.PipeHandle(), -1);
    EXPECT_FALSE(rec.offThread);

    // The component connects again once a server is back.
    env.startHub();
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.Write("wieder da"));
    // The recorder still holds "ping" from before the kill, so the new reply is the second
    // message.
    ASSERT_TRUE(waitUntil([&] { return rec.messages.size() == 2; }));
    EXPECT_EQ(rec.messages[1], "wieder da");
}

// A server the test plays itself, to send what no hub would relay.
class RawServer final
{
public:
    explicit RawServer(const std::string &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The extra byte copies the terminating zero. The path together with it has to fit into
        // sun_path, 108 bytes on Linux.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0)
            throw std::runtime_error("cannot listen");
    }
    ~RawServer()
    {
        if (m_peer >= 0)
            ::close(m_peer);
        ::close(m_listener);
    }
    // Blocks until a client is there. The descriptor stays owned by this object, which closes it
    // in the destructor, so callers must not close it.
    int accept()
    {
        m_peer = ::accept(m_listener, nullptr, nullptr);
        return m_peer;
    }

private:
    int m_listener = -1;
    int m_peer = -1;
};

TEST(PipeClientTest, FrameAboveTheCapIsAPipeErrorNotAnAllocation)
{
    officetest::PipeEnvironment env;
    RawServer server(env.runtimeFolder() + "TarvoPipeServer001");
    TPipeClient client;
    Recorder rec;
    rec.bind(client);
    ASSERT_TRUE(client.Connect());
    // Connect could return before this call because the kernel completes a Unix socket connection
    // as soon as it is in the listener's queue.
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    // A whole small frame first, then a length of about 2 GB with a few bytes behind it.
    officetest::sendFrame(peer, "ok");
    // The length is 2,147,483,632, still positive as a signed 32-bit number, with only 3 bytes
    // following. A client that waited for the rest would never reach the disconnect awaited below.
    const std::string bogus = officetest::le32(0x7FFFFFF0) + "abc";
    ASSERT_EQ(::send(peer, bogus.data(), bogus.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bogus.size()));
    ASSERT_TRUE(waitUntil([&] { return rec.disconnects == 1; }));
    // The bad length ends the connection but must not cost the whole frame that came before it.
    EXPECT_EQ(rec.messages, std::vector<std::string>{"ok"});
    EXPECT_EQ(rec.errors, std::vector<int>{office::ERROR_INVALID_DATA});
}

TEST(PipeClientTest, EmptyFrameGivesNoMessageEvent)
{
    officetest::PipeEnvironment env;
    RawServer server(env.runtimeFolder() + "TarvoPipeServer001");
    TPipeClient client;
    Recorder rec;
    rec.bind(client);
    ASSERT_TRUE(client.Connect());
    const int peer = server.accept();
    officetest::sendFrame(peer, "");
    // Serves as a marker: frames keep their order, so once "x" has been recorded, an event for the
    // empty frame would stand before it in the list.
    officetest::sendFrame(peer, "x");
    ASSERT_TRUE(waitUntil([&] { return !rec.messages.empty(); }));
    EXPECT_EQ(rec.messages, std::vector<std::string>{"x"});
}

TEST(PipeClientTest, EndOfSessionDisconnectsOnceAndAgrees)
{
    officetest::PipeEnvironment env;
    env.startHub();
    TPipeClient client;
    Recorder rec;
    rec.bind(client);
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(platform::sendMessage(&client, office::WM_QUERYENDSESSION), 1);
    EXPECT_TRUE(client.SessionEnding());
    EXPECT_FALSE(client.Connected());
    // No wait comes before this check: the disconnect must have been reported by the time
    // sendMessage returns.
    EXPECT_EQ(rec.disconnects, 1);
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(platform::sendMessage(&client, office::WM_QUERYENDSESSION), 1);
    EXPECT_TRUE(client.Connected()); // only the first query disconnects
    EXPECT_EQ(rec.disconnects, 1);
}

TEST(PipeClientTest, DestroyingAConnectedClientReportsNothing)
{
    officetest::PipeEnvironment env;
    env.startHub();
    // Declared outside the block so that it outlives the client; a callback arriving late would
    // still write to a live object and be counted.
    Recorder rec;
    {
        TPipeClient client;
        rec.bind(client);
        ASSERT_TRUE(client.Connect());
        ASSERT_TRUE(client.Write("x"));
    }
    // Runs what the destroyed client may have left in the event queue; without this a late report
    // would go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.disconnects, 0);
    EXPECT_TRUE(rec.errors.empty());
}

TEST(PipeHeaderTest, HeaderBytesAndCheck)
{
    office::TPipeMessageHeader h;
    office::FillPipeHeader(6065, 5000, -3, 0, 1, h);
    EXPECT_TRUE(office::CheckPipeHeader(h));
    const std::string bytes = office::PipeHeaderBytes(h);
    // Six little-endian 32-bit fields make 24 bytes, beginning with the magic number 130599, which
    // FillPipeHeader adds by itself.
    EXPECT_EQ(bytes,
              officetest::le32(130599) + officetest::le32(6065) + officetest::le32(5000)
                  + officetest::le32(-3) + officetest::le32(0) + officetest::le32(1));
    platform::MemoryStream s(bytes);
    office::TPipeMessageHeader back;
    ASSERT_TRUE(office::ReadPipeHeader(s, back));
    EXPECT_EQ(back.Param, -3);
    EXPECT_EQ(back.Kind, 1);
    // One below the right value, so the check has to compare the whole number.
    back.Magic = 130598;
    EXPECT_FALSE(office::CheckPipeHeader(back));
    // 23 bytes are one short of a header, and reading must fail rather than fill the last field in
    // part.
    platform::MemoryStream shortStream(bytes.substr(0, 23));
    EXPECT_FALSE(office::ReadPipeHeader(shortStream, back));
}

} // namespace
