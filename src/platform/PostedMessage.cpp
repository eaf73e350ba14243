/*
 * Delivers numbered messages to QObjects as Qt events. For a sender on another thread, event and
 * sender share a SendReply: dispatch() answers it after the handler, and the event's destructor
 * answers if that never happened, so the wait ends once the event is destroyed.
 */
#include "platform/PostedMessage.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace platform {

// What a sending thread waits on.
struct SendReply
{
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    qintptr result = 0;

    void set(qintptr value)
    {
        {
            std::lock_guard lock(mutex);
            // The first answer stays: the destructor answers again after dispatch() already has.
            if (answered)
                return;
            answered = true;
            result = value;
        }
        done.notify_all();
    }
};

QEvent::Type MessageEvent::eventType()
{
    // Registered once on first use; initialising a function static is thread-safe in C++.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MessageEvent::MessageEvent(int msg,
                           qintptr wParam,
                           qintptr lParam,
                           std::shared_ptr<SendReply> reply)
    : QEvent(eventType())
    , m_reply(std::move(reply))
{
    m_message.msg = msg;
    m_message.wParam = wParam;
    m_message.lParam = lParam;
}

MessageEvent::~MessageEvent()
{
    answer(m_message.result);
}

void MessageEvent::answer(qintptr result)
{
    if (m_reply)
        m_reply->set(result);
}

void postMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    // Allocated with new because Qt's queue takes ownership and deletes the event after delivery.
    if (receiver)
        QCoreApplication::postEvent(receiver, new MessageEvent(msg, wParam, lParam));
}

qintptr sendMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    if (!receiver)
        return 0;
    // Queueing and waiting here would block the very thread that has to handle the message.
    if (receiver->thread() == QThread::currentThread()) {
        MessageEvent event(msg, wParam, lParam);
        QCoreApplication::sendEvent(receiver, &event);
        return event.message().result;
    }
    auto reply = std::make_shared<SendReply>();
    QCoreApplication::postEvent(receiver, new MessageEvent(msg, wParam, lParam, reply));
    std::unique_lock lock(reply->mutex);
    // The predicate covers an answer given before the wait began, as well as spurious wake-ups.
    reply->done.wait(lock, [&] { return reply->answered; });
    return reply->result;
}

bool MessageMap::dispatch(QEvent *event)
{
    if (!event || event->type() != MessageEvent::eventType())
        return false;
    auto *messageEvent = static_cast<MessageEvent *>(event);
    const auto it = m_handlers.find(messageEvent->message().msg);
    // Leaves the event unanswered, so its destructor releases the sender.
    if (it == m_handlers.end())
        return false;
    it->second(messageEvent->message());
    messageEvent->answer(messageEvent->message().result);
    return true;
}

} // namespace platform
