// The suite's pipe server for the tests: listens on the pipe's socket in the runtime folder and
// relays every framed message (32-bit length, then the bytes) to every connected client, the
// sender included. Ends when it has had no client for 30 seconds.
//
// linkhub [pipe name]

#include "sending/RuntimeFolder.h"

#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Largest length a frame may announce, 256 MiB. A client that announces more is dropped, so
// nothing waits for the rest of a larger frame.
constexpr std::uint32_t MaxFrame = 256u * 1024 * 1024;
constexpr int IdleLimitMs = 30000;

// One connection with its two buffers. A stream socket keeps no message borders, so "in" collects
// bytes until a frame is complete, and "out" holds what the socket has not taken yet.
struct Client
{
    int fd = -1;
    std::string in;
    std::string out;
    bool dead = false;       // nothing more comes from it
    bool cannotTake = false; // sending to it failed; what it sent is still read
};

// Builds the length from the lowest byte up, whatever the machine's byte order: 2C 01 00 00 gives
// 0x2C + 1 * 256 = 300. Four bytes must be there from "at" on. The top byte is widened first, as
// shifting 128 or more by 24 would overflow an int.
std::uint32_t frameLength(const std::string &bytes, std::size_t at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Sends until "out" is empty or the socket is full; the rest stays queued and makes main() poll
// for POLLOUT. Any other error sets cannotTake but not dead, so that frames the client has already
// sent can still be read and relayed.
void flush(Client &c)
{
    if (c.cannotTake)
        c.out.clear();
    while (!c.out.empty()) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        c.cannotTake = true;
        c.out.clear();
        return;
    }
}

} // namespace

int main(int argc, char **argv)
{
    ::signal(SIGPIPE, SIG_IGN);
    const std::string name = argc > 1 ? argv[1] : "TarvoPipeServer001";
    std::string path;
    try {
        path = platform::osPath(office::RuntimeFolder() + name);
    } catch (const office::ERuntimeFolderError &) {
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the closing zero, which the memcpy copies too.
    if (path.size() >= sizeof address.sun_path)
        return 2;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // A hub that answers on the socket already serves this pipe.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return 0;
    ::close(probe);
    ::unlink(path.c_str()); // left behind by a hub that was killed

    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 64) != 0)
        return 3;

    std::vector<Client> clients;
    auto idleSince = std::chrono::steady_clock::now();
    while (true) {
        // Rebuilt each round with the listener at 0, so clients[i] belongs to fds[i + 1] until
        // clients are removed.
        std::vector<pollfd> fds;
        fds.push_back({listener, POLLIN, 0});
        for (const Client &c : clients)
            fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
        // Returns after a second at the latest, so the idle limit is also checked without traffic.
        // After EINTR the revents are still 0 and the round finds nothing to read.
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
            return 4;
        if (fds[0].revents & POLLIN) {
            while (true) {
                const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                clients.push_back({fd, {}, {}, false, false});
            }
        }
        // Clients accepted in this round have no pollfd yet: with one old and two new ones fds has
        // 2 entries, and only i = 0 is read.
        for (std::size_t i = 0; i + 1 < fds.size() && i < clients.size(); ++i) {
            Client &c = clients[i];
            const short ev = fds[i + 1].revents;
            if (ev & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                while (true) {
                    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        c.in.append(buffer, static_cast<std::size_t>(n));
                        continue;
                    }
                    if (n < 0 && errno == EINTR)
                        continue;
                    // Does not skip the parsing below: complete frames that arrived before the
                    // close are still relayed.
                    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                        c.dead = true;
                    break;
                }
                std::size_t at = 0;
                while (c.in.size() - at >= 4) {
                    const std::uint32_t length = frameLength(c.in, at);
                    if (length > MaxFrame) {
                        c.dead = true;
                        break;
                    }
                    if (c.in.size() - at - 4 < length)
                        break;
                    const std::string frame = c.in.substr(at, 4 + length);
                    for (Client &to : clients) {
                        if (!to.cannotTake)
                            to.out += frame;
                    }
                    at += 4 + length;
                }
                c.in.erase(0, at);
            }
        }
        // Comes before the removal, so a client that is closing still gets one attempt at its
        // queued frames.
        for (Client &c : clients)
            flush(c);
        // Runs backwards because erase moves the later clients down by one.
        for (std::size_t i = clients.size(); i-- > 0;) {
            if (clients[i].dead) {
                ::close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (!clients.empty()) {
            idleSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - idleSince
                   > std::chrono::milliseconds(IdleLimitMs)) {
            ::unlink(path.c_str());
            return 0;
        }
    }
}
