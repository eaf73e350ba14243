/*
 * Checks whom the pipe client is willing to talk to and how it copes with a server that
 * misbehaves. The fallback tests plant folders with wrong owners, modes or links and expect
 * RuntimeFolder to throw and the client to stay silent. The other tests put foreign, stalled or
 * flooding servers at the socket path and bound the time and memory the client may spend. Some
 * steps act as another user in a forked child, so the tests need a process that is allowed to
 * change its user.
 */
#include "PipeTestSupport.h"

#include "sending/PipeClient.h"
#include "sending/RuntimeFolder.h"

#include "support/EnvScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using office::TPipeClient;
using officetest::waitUntil;
using Clock = std::chrono::steady_clock;

constexpr uid_t Nobody = 65534;

// Runs `work` in a child process that has become the user "nobody"; the child's exit code,
// or -1 when it could not change user.
int runAsNobody(const std::function<int()> &work)
{
    const pid_t child = ::fork();
    // The child leaves through _exit on both paths, so it neither goes on with the parent's tests
    // nor runs the parent's exit handlers.
    if (child == 0) {
        // The group has to change first: after setuid the process no longer has the right to
        // change it.
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // Exit code 100 is reserved for the failed change of user, so `work` must not return it; 0 and
    // 1 come through unchanged.
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

// The path and its terminating zero must fit into sun_path, 108 bytes on Linux.
sockaddr_un socketAddress(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A listening socket at `path`; -1 when it cannot be made.
int listenAt(const std::string &path, int backlog)
{
    const sockaddr_un address = socketAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// No runtime folder in the environment, and the fallback made in a folder of the test, which
// every user may write to, as "/tmp/" is.
class FallbackFolderTest : public ::testing::Test
{
protected:
    FallbackFolderTest()
    {
        ::chmod(m_base.path().c_str(), 01777);
        office::setRuntimeFallbackBaseForTests(m_base.path());
    }
    ~FallbackFolderTest() override { office::setRuntimeFallbackBaseForTests(""); }

    // The effective user id is part of the name, so users sharing one base folder get different
    // folders: id 1000 gives "tarvo-1000".
    std::string fallback() const { return m_base.path() + "tarvo-" + std::to_string(::geteuid()); }

    testsupport::EnvScope m_noTarvo{"TARVO_RUNTIME_DIR", ""};
    testsupport::EnvScope m_noXdg{"XDG_RUNTIME_DIR", ""};
    testsupport::TempDir m_base;
    testsupport::TempDir m_elsewhere;
};

TEST_F(FallbackFolderTest, MissingFolderIsMadePrivate)
{
    EXPECT_EQ(office::RuntimeFolder(), fallback() + "/");
    struct stat st
    {
    };
    // lstat does not follow links, so a link to a proper folder would fail the directory check
    // below.
    ASSERT_EQ(::lstat(fallback().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(FallbackFolderTest, FolderThatIsNotOursAloneIsRefusedAndTheClientSendsNothing)
{
    struct Case
    {
        const char *what;
        // Sets up the folder and tells whether that worked. When the process may not change its
        // user, runAsNobody gives -1, this returns false, and the test stops at ASSERT_TRUE.
        std::function<bool(const std::string &)> plant;
        // Looked for byte by byte in the exception's text, which is in Windows-1252: \xF6 is "ö"
        // and \xFC is "ü".
        const char *reason;
    };
    const Case cases[] = {
        {"made first by another user",
         [](const std::string &folder) {
             return runAsNobody([&] { return ::mkdir(folder.c_str(), 0777) == 0 ? 0 : 1; }) == 0
                    && ::chmod(folder.c_str(), 0700) == 0; // even without access for others
         },
         "er geh\xF6rt einem anderen Benutzer."},
        {"made first by another user, open to everyone",
         [](const std::string &folder) {
             // The separate chmod is needed because the umask trims the mode given to mkdir: with
             // a umask of 022, 0777 becomes 0755.
             return runAsNobody([&] {
                        return ::mkdir(folder.c_str(), 0777) == 0
                                       && ::chmod(folder.c_str(), 0777) == 0
                                   ? 0
                                   : 1;
                    })
                    == 0;
         },
         "er geh\xF6rt einem anderen Benutzer."},
        {"ours, open to everyone",
         [](const std::string &folder) {
             return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0777) == 0;
         },
         "andere Benutzer haben Zugriff darauf."},
        {"ours, readable by the group",
         [](const std::string &folder) {
             return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0750) == 0;
         },
         "andere Benutzer haben Zugriff darauf."},
        {"a link to a folder of ours",
         [this](const std::string &folder) {
             return ::symlink(m_elsewhere.path().c_str(), folder.c_str()) == 0;
         },
         "er ist eine Verkn\xFCpfung."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // For a link this removes only the link itself, so the folder behind it stays.
        std::filesystem::remove_all(fallback());
        ASSERT_TRUE(c.plant(fallback()));
        try {
            office::RuntimeFolder();
            ADD_FAILURE() << "the folder was used";
        } catch (const office::ERuntimeFolderError &e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("\"" + fallback() + "\""), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        // A listener planted there takes no connection from us.
        const std::string where = std::filesystem::canonical(fallback()).string() + "/";
        // `where` has links resolved, so in the link case the socket is made in m_elsewhere, just
        // where a client following the link would look.
        const int listener = listenAt(where + TPipeClient::DefaultPipeName, 4);
        ASSERT_GE(listener, 0);
        TPipeClient client;
        EXPECT_FALSE(client.Connect());
        EXPECT_FALSE(client.Write("Kundendaten"));
        ::fcntl(listener, F_SETFL, O_NONBLOCK);
        // The listener is non-blocking by now, so accept returns -1 at once when nobody connected.
        // A connection made by the client would already be in the queue, so there is no need to
        // wait for one.
        const int peer = ::accept(listener, nullptr, nullptr);
        EXPECT_LT(peer, 0) << "a connection reached the planted socket";
        if (peer >= 0)
            ::close(peer);
        ::close(listener);
    }
    std::filesystem::remove_all(fallback());
}

class PipeGuardsTest : public ::testing::Test
{
protected:
    std::string socketPath() const { return env.runtimeFolder() + TPipeClient::DefaultPipeName; }
    officetest::PipeEnvironment env;
};

TEST_F(PipeGuardsTest, ServerOfAnotherUserIsRefusedByItsCredentials)
{
    ::chmod(env.runtimeFolder().c_str(), 0777);
    // Lets the child report that its attempt to listen is over, so the client does not try before
    // the socket exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const std::string path = socketPath();
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        ::close(ready[0]);
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(1);
        const int fd = listenAt(path, 4);
        const char ok = fd >= 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(1);
        // The socket goes on listening, so the kernel can still complete a connect, and the
        // refusal is not simply due to a missing server.
        while (true)
            ::pause(); // keeps the connections queued, unaccepted
    }
    ::close(ready[1]);
    char ok = 0;
    // The parent has closed its own write end, so a child that exits early makes this return 0 and
    // fail instead of blocking.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    // Only an EXPECT, so that after an 'n' the paused child is still killed and reaped below.
    EXPECT_EQ(ok, 'y');

    TPipeClient client;
    EXPECT_FALSE(client.Connect());
    EXPECT_FALSE(client.Connected());
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    ::unlink(path.c_str());

    // A server of this user at the same place is taken.
    env.startHub();
    EXPECT_TRUE(client.Connect());
}

TEST_F(PipeGuardsTest, ServerThatNeverAcceptsDoesNotHoldConnect)
{
    // The smallest backlog, so that a few connections are enough to fill the queue.
    const int listener = listenAt(socketPath(), 0);
    ASSERT_GE(listener, 0);
    // Fill the server's queue of connections; a blocking connect would wait for ever now.
    std::vector<int> queued;
    const sockaddr_un address = socketAddress(socketPath());
    // A non-blocking connect fails at once when the queue is full, which ends the loop; 64 is only
    // an upper bound.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const bool taken
            = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        // Stored even when the connect failed, so that the loop at the end closes this descriptor
        // too.
        queued.push_back(fd);
        if (!taken)
            break;
    }
    TPipeClient client;
    const auto start = Clock::now();
    EXPECT_FALSE(client.Connect());
    // The client may use up its whole default timeout; the extra second allows for a slow machine.
    EXPECT_LT(Clock::now() - start,
              std::chrono::milliseconds(office::PipeDefaultTimeoutMs) + std::chrono::seconds(1));
    for (int fd : queued)
        ::close(fd);
    ::close(listener);
}

// A server that sends frames of `payload` as fast as the client takes them, until the
// connection ends.
class FloodingServer final
{
public:
    // The thread's frame is the length followed by the payload: "x" gives 01 00 00 00 78, and an
    // empty payload gives four zero bytes.
    FloodingServer(const std::string &path, std::string payload)
        : m_listener(listenAt(path, 4))
        , m_thread([this,
                    frame = officetest::le32(static_cast<std::int32_t>(payload.size())) + payload] {
            run(frame);
        })
    {}
    // The shutdown wakes a thread still waiting in accept, and the listener is closed only after
    // the join, so its descriptor cannot be reused under the thread. A thread blocked in send is
    // not woken by this: the client must be gone first, which the test ensures by declaring it
    // after the server.
    ~FloodingServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    FloodingServer(const FloodingServer &) = delete;
    FloodingServer &operator=(const FloodingServer &) = delete;

    bool listening() const { return m_listener >= 0; }
    // Bytes the client has taken so far (a send completes only as the client reads).
    std::size_t sent() const { return m_sent.load(); }

private:
    void run(const std::string &frame)
    {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            return;
        std::string block;
        // Whole frames are gathered until the block has at least 65,536 bytes: 16,384 empty frames
        // of 4 bytes, or 13,108 one-byte frames of 5 bytes, which is 65,540.
        while (block.size() < 65536)
            block += frame;
        ssize_t n = 0;
        // MSG_NOSIGNAL turns writing to a closed connection into an error that ends the loop; a
        // SIGPIPE would kill the test program.
        while (!m_stop && (n = ::send(peer, block.data(), block.size(), MSG_NOSIGNAL)) > 0)
            m_sent += static_cast<std::size_t>(n);
        ::close(peer);
    }

    int m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_sent{0};
    // Has to stay the last member: members are initialised in the order of declaration, and the
    // thread uses the listener, the flag and the counter at once.
    std::thread m_thread;
};

TEST_F(PipeGuardsTest, FloodingServerNeitherHoldsDisconnectNorFillsMemory)
{
    struct Case
    {
        const char *what;
        std::string payload;
        std::size_t inboxLimit;
        int overflowReports;
    };
    // Empty frames must never take a place in the inbox. One-byte frames may fill it to its limit,
    // and the overflow is reported once, however long the flood goes on.
    const Case cases[] = {
        {"empty frames", "", 0, 0},
        {"one-byte frames", "x", office::MaxInboxMessages, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FloodingServer server(socketPath(), c.payload);
        ASSERT_TRUE(server.listening());
        TPipeClient client;
        std::vector<int> errors;
        client.OnPipeError = [&](TPipeClient *, int, int, int code) { errors.push_back(code); };
        ASSERT_TRUE(client.Connect());
        // The UI thread is busy elsewhere while the flood goes on: until the inbox is as full
        // as it gets and the client has read another megabyte past that.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        // Sleeps without running events, so nothing is delivered from the inbox meanwhile. Both
        // waits of a case share the deadline of 60 seconds.
        const auto waitFor = [&](const std::function<bool()> &done) {
            while (!done() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return done();
        };
        ASSERT_TRUE(
            waitFor([&] { return static_cast<std::size_t>(client.InboxCount()) >= c.inboxLimit; }));
        // Taken once the inbox is full. Another 1,048,576 bytes are over 200,000 more one-byte
        // frames, so a client that kept them all would exceed the limit checked below.
        const std::size_t full = server.sent();
        ASSERT_TRUE(waitFor([&] { return server.sent() >= full + (1u << 20); }));
        EXPECT_LE(static_cast<std::size_t>(client.InboxCount()), c.inboxLimit);
        const auto start = Clock::now();
        client.Disconnect();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(client.Connected());
        ASSERT_TRUE(waitUntil([&] { return client.InboxCount() == 0; }));
        // Runs events that are still queued, so a second overflow report would be included in the
        // count.
        QCoreApplication::processEvents();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), office::ERROR_NOT_ENOUGH_QUOTA),
                  c.overflowReports);
        ::unlink(socketPath().c_str());
    }
}

} // namespace
