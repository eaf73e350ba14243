#pragma once

#include <QEvent>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

class QObject;

namespace platform {

// Window message numbers the suite's forms post to themselves and to each other.
inline constexpr int WM_CLOSE = 0x0010;
inline constexpr int WM_USER = 0x0400;

// One window message: its number, its two parameters and the handler's result.
struct Message
{
    int msg = 0;
    qintptr wParam = 0;
    qintptr lParam = 0;
    qintptr result = 0;
};

struct SendReply;

// The queued event that carries a message to its receiver.
class MessageEvent final : public QEvent
{
public:
    static QEvent::Type eventType();

    MessageEvent(int msg, qintptr wParam, qintptr lParam, std::shared_ptr<SendReply> reply = {});
    // A sender still waiting (the receiver went away, or nobody handled the message) is
    // answered with 0 here.
    ~MessageEvent() override;

    Message &message() { return m_message; }
    // Hands the result to a waiting sender.
    void answer(qintptr result);

private:
    Message m_message;
    std::shared_ptr<SendReply> m_reply;
};

// Posts a message to `receiver` (thread-safe); it is handled later on the receiver's thread.
void postMessage(QObject *receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
// Sends a message and waits for its result: on the receiver's thread it is handled at once;
// from another thread it is queued to the receiver's thread and this thread blocks until the
// handler ran. 0 when nobody handled it or the receiver is gone.
qintptr sendMessage(QObject *receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);

// A form's table of message handlers. The form calls dispatch() first thing in event().
class MessageMap final
{
public:
    using Handler = std::function<void(Message &message)>;

    void on(int msg, Handler handler) { m_handlers[msg] = std::move(handler); }
    // True when `event` was a message with a handler here (then it has been handled and a
    // waiting sender has its result); false for any other event.
    bool dispatch(QEvent *event);

private:
    std::map<int, Handler> m_handlers;
};

} // namespace platform
