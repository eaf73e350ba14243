#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A network between the program and a PostgreSQL server that answers late: a TCP listener on
// the loopback interface, served by a thread of its own, that passes every connection on to
// the server's Unix socket and holds each piece of the server's answers back by a fixed delay
// (each answer arrives that much later; requests go at once), as a network with that latency
// would. It counts the requests the clients send (each simple query and each end of an
// extended query, PostgreSQL's 'Q' and 'S' messages), so a test can tell how many round trips
// a piece of work took whatever the delay.
class DelayProxy final
{
public:
    using Clock = std::chrono::steady_clock;

    // `serverFolder`: the folder of the server's socket (".s.PGSQL.5432").
    DelayProxy(const std::string &serverFolder, std::chrono::microseconds delay)
        : m_serverSocket(serverFolder + "/.s.PGSQL.5432")
        , m_delay(delay)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listen, 16) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this] { serve(); });
    }
    ~DelayProxy()
    {
        m_stop = true;
        if (m_wake >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
        }
        if (m_thread.joinable())
            m_thread.join();
        for (Pair &p : m_pairs)
            p.close();
        if (m_listen >= 0)
            ::close(m_listen);
        if (m_wake >= 0)
            ::close(m_wake);
    }
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // 0 when the proxy could not listen.
    int port() const { return m_port; }
    // A libpq URI of a database through the proxy.
    std::string uri(const std::string &database, const std::string &user = "tarvo") const
    {
        return "postgresql://" + user + "@127.0.0.1:" + std::to_string(m_port) + "/" + database
               + "?sslmode=disable";
    }
    // Requests sent through the proxy so far, by every client.
    std::uint64_t requests() const { return m_requests; }

private:
    // One client's stream as PostgreSQL frames it: first untyped packets (a length, then the
    // code of an SSL or GSS request, or the start-up message), then typed messages.
    struct Frames
    {
        bool started = false;
        std::string partial;    // the head of a message not yet whole
        std::uint64_t skip = 0; // bytes of the current message's body still to pass

        // The requests among `bytes`.
        std::uint64_t count(const char *bytes, std::size_t size)
        {
            std::uint64_t requests = 0;
            std::size_t at = 0;
            while (at < size) {
                if (skip > 0) {
                    const std::size_t n
                        = static_cast<std::size_t>(std::min<std::uint64_t>(skip, size - at));
                    skip -= n;
                    at += n;
                    continue;
                }
                const std::size_t head = started ? 5 : 8;
                const std::size_t n = std::min(head - partial.size(), size - at);
                partial.append(bytes + at, n);
                at += n;
                if (partial.size() < head)
                    break;
                const auto word = [this](std::size_t from) {
                    std::uint32_t v;
                    std::memcpy(&v, partial.data() + from, 4);
                    return ntohl(v);
                };
                if (started) {
                    if (partial[0] == 'Q' || partial[0] == 'S')
                        ++requests;
                    skip = word(1) >= 4 ? word(1) - 4 : 0;
                } else {
                    // 196608: protocol 3.0, the start-up message; after it typed messages.
                    started = word(4) == 196608;
                    skip = word(0) >= 8 ? word(0) - 8 : 0;
                }
                partial.clear();
            }
            return requests;
        }
    };

    struct Held
    {
        Clock::time_point due;
        std::string bytes;
    };

    struct Pair
    {
        int client = -1;
        int server = -1;
        std::string toServer;
        std::deque<Held> toClient; // in order of arrival, each due after the delay
        std::string sending;       // due bytes on their way to the client
        Frames frames;
        bool serverClosed = false; // what it sent still goes on to the client
        bool done = false;

        void close()
        {
            if (client >= 0)
                ::close(client);
            if (server >= 0)
                ::close(server);
            client = server = -1;
            done = true;
        }
    };

    static void nonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

    void accept()
    {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_serverSocket.c_str(), sizeof address.sun_path - 1);
        if (server < 0
            || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        nonBlocking(client);
        nonBlocking(server);
        Pair &p = m_pairs.emplace_back();
        p.client = client;
        p.server = server;
    }

    // Reads what `from` has; false when it closed.
    static bool take(int from, std::string &into)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(from, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0)
                return false;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
    }

    // Writes what it can of `bytes` to `to`; false when it closed.
    static bool give(int to, std::string &bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) {
                bytes.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        }
        return true;
    }

    void serve()
    {
        while (!m_stop) {
            const Clock::time_point now = Clock::now();
            std::vector<pollfd> fds{{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}};
            int timeout = -1;
            for (Pair &p : m_pairs) {
                // What is due goes to the client's output.
                while (!p.toClient.empty() && p.toClient.front().due <= now) {
                    p.sending += p.toClient.front().bytes;
                    p.toClient.pop_front();
                }
                if (!p.toClient.empty()) {
                    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                        p.toClient.front().due - now);
                    const int ms = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
                    timeout = timeout < 0 ? ms : std::min(timeout, ms);
                }
                fds.push_back(
                    {p.client, static_cast<short>(POLLIN | (p.sending.empty() ? 0 : POLLOUT)), 0});
                // A closed side is left out (poll skips a negative descriptor).
                fds.push_back({p.serverClosed ? -1 : p.server,
                               static_cast<short>(POLLIN | (p.toServer.empty() ? 0 : POLLOUT)),
                               0});
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                return;
            if (fds[1].revents & POLLIN)
                accept();
            std::size_t i = 2;
            for (Pair &p : m_pairs) {
                if (i + 1 >= fds.size())
                    break;
                const pollfd &client = fds[i++];
                const pollfd &server = fds[i++];
                bool clientOpen = true;
                if (client.revents & (POLLIN | POLLHUP | POLLERR)) {
                    std::string in;
                    clientOpen = take(p.client, in);
                    m_requests += p.frames.count(in.data(), in.size());
                    p.toServer += in;
                }
                if (server.revents & (POLLIN | POLLHUP | POLLERR)) {
                    std::string in;
                    p.serverClosed = !take(p.server, in);
                    if (!in.empty())
                        p.toClient.push_back({Clock::now() + m_delay, std::move(in)});
                }
                if (!p.serverClosed && !give(p.server, p.toServer))
                    p.serverClosed = true;
                clientOpen = give(p.client, p.sending) && clientOpen;
                // A client that went needs nothing more; a server that went ends the pair
                // once what it sent has reached the client.
                if (!clientOpen || (p.serverClosed && p.toClient.empty() && p.sending.empty()))
                    p.close();
            }
            m_pairs.remove_if([](const Pair &p) { return p.done; });
        }
    }

    std::string m_serverSocket;
    std::chrono::microseconds m_delay;
    int m_listen = -1;
    int m_wake = -1;
    int m_port = 0;
    std::list<Pair> m_pairs; // the serving thread's alone
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_requests{0};
    std::thread m_thread;
};

} // namespace testsupport
