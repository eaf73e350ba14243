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

// A receiver as another thread addresses it, in the way a window handle names a window: made
// on the receiver's thread while it lives, copied freely, and dead from the moment the receiver
// is destroyed. A message to a dead target is dropped (a send answers 0); whether it is alive is
// decided under one lock that the receiver's destruction also takes, so a sender never reaches
// freed memory, however late it runs.
class MessageTarget final
{
public:
    struct Slot;

    MessageTarget() = default;
    // Call on `receiver`'s thread while it lives; null gives a dead target.
    explicit MessageTarget(QObject *receiver);

    // False once the receiver is gone or going; only a snapshot for another thread.
    bool isAlive() const;

private:
    friend void postMessage(const MessageTarget &, int, qintptr, qintptr);
    friend qintptr sendMessage(const MessageTarget &, int, qintptr, qintptr);

    std::shared_ptr<Slot> m_slot;
};

// Posts a message to `receiver`; it is handled later on the receiver's thread. The receiver
// must be alive: this form is for its own thread, or for an owner that outlives the sender.
void postMessage(QObject *receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
// Sends a message and waits for its result: on the receiver's thread it is handled at once;
// from another thread it is queued to the receiver's thread and this thread blocks until the
// handler ran. 0 when nobody handled it or the receiver went away meanwhile. As postMessage,
// the receiver must be alive when called.
qintptr sendMessage(QObject *receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);

// The same for any thread through a target: a target that is dead drops the message, and a
// send to it is answered 0 at once; a send that waits while the receiver is destroyed is
// answered 0 when its queued message goes with the receiver.
void postMessage(const MessageTarget &target, int msg, qintptr wParam = 0, qintptr lParam = 0);
qintptr sendMessage(const MessageTarget &target, int msg, qintptr wParam = 0, qintptr lParam = 0);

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
