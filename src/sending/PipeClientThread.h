#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace office {

class TPipeClient;
class TWriteQueue;

// The I/O loop of one pipe connection: waits on the stop event, the socket and the write
// queue's data event; assembles incoming frames into whole messages and writes queued buffers
// with their length prefix. It reports only through messages posted to the client, and closes
// the socket when it ends.
class TPipeClientThread final
{
public:
    TPipeClientThread(
        TPipeClient &client, int pipe, int stopEvent, TWriteQueue &queue, std::int64_t generation);
    // Joins the thread (the caller has signalled the stop event or the thread has ended).
    ~TPipeClientThread();
    TPipeClientThread(const TPipeClientThread &) = delete;
    TPipeClientThread &operator=(const TPipeClientThread &) = delete;

    // True while a dequeued buffer is not yet written completely.
    bool Writing() const { return m_writing.load(); }
    // False once the loop has ended (stopped, or the pipe failed).
    bool Running() const { return m_running.load(); }

private:
    void run();
    // Each step returns 0 or the error that ends the connection.
    int readStep();
    int writeStep();
    int startNextWrite();

    TPipeClient &m_client;
    int m_pipe;
    int m_stopEvent;
    TWriteQueue &m_queue;
    std::int64_t m_generation;
    std::atomic<bool> m_writing{false};
    std::atomic<bool> m_running{true};
    std::string m_in;  // bytes received and not yet handed on
    std::string m_out; // the frame being written
    std::size_t m_outPos = 0;
    std::int64_t m_outPayload = 0;
    std::thread m_thread;
};

} // namespace office
