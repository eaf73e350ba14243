#include "platform/desktop/PostedMessage.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <unordered_map>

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
            if (answered)
                return;
            answered = true;
            result = value;
        }
        done.notify_all();
    }

    qintptr wait()
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return answered; });
        return result;
    }
};

QEvent::Type MessageEvent::eventType()
{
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

// What a target names: its receiver, null from the receiver's destruction on.
struct MessageTarget::Slot
{
    QObject *receiver = nullptr;
};

namespace {

// The live receivers that have targets, one slot each. The lock is held while a message is
// posted through a target and while a receiver's slot is closed, so a receiver is never
// destroyed between a sender's check and its post.
struct TargetRegistry
{
    std::mutex mutex;
    std::unordered_map<const QObject *, std::shared_ptr<MessageTarget::Slot>> live;
};

TargetRegistry &registry()
{
    // Never destroyed: receivers with targets may outlive the other static objects.
    static auto *instance = new TargetRegistry;
    return *instance;
}

} // namespace

MessageTarget::MessageTarget(QObject *receiver)
{
    if (!receiver)
        return;
    TargetRegistry &reg = registry();
    bool first = false;
    {
        std::lock_guard lock(reg.mutex);
        auto &slot = reg.live[receiver];
        if (!slot) {
            slot = std::make_shared<Slot>();
            slot->receiver = receiver;
            first = true;
        }
        m_slot = slot;
    }
    if (first) {
        // `destroyed` comes before the receiver's queued events are deleted (each answering a
        // waiting sender with 0), so nothing can be posted after that clean-up.
        QObject::connect(receiver, &QObject::destroyed, [receiver] {
            TargetRegistry &reg = registry();
            std::lock_guard lock(reg.mutex);
            const auto it = reg.live.find(receiver);
            if (it == reg.live.end())
                return;
            it->second->receiver = nullptr;
            reg.live.erase(it);
        });
    }
}

bool MessageTarget::isAlive() const
{
    if (!m_slot)
        return false;
    std::lock_guard lock(registry().mutex);
    return m_slot->receiver != nullptr;
}

void postMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new MessageEvent(msg, wParam, lParam));
}

qintptr sendMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    if (!receiver)
        return 0;
    if (receiver->thread() == QThread::currentThread()) {
        MessageEvent event(msg, wParam, lParam);
        QCoreApplication::sendEvent(receiver, &event);
        return event.message().result;
    }
    auto reply = std::make_shared<SendReply>();
    QCoreApplication::postEvent(receiver, new MessageEvent(msg, wParam, lParam, reply));
    return reply->wait();
}

void postMessage(const MessageTarget &target, int msg, qintptr wParam, qintptr lParam)
{
    if (!target.m_slot)
        return;
    std::lock_guard lock(registry().mutex);
    if (QObject *receiver = target.m_slot->receiver)
        QCoreApplication::postEvent(receiver, new MessageEvent(msg, wParam, lParam));
}

qintptr sendMessage(const MessageTarget &target, int msg, qintptr wParam, qintptr lParam)
{
    if (!target.m_slot)
        return 0;
    std::unique_lock lock(registry().mutex);
    QObject *receiver = target.m_slot->receiver;
    if (!receiver)
        return 0;
    if (receiver->thread() == QThread::currentThread()) {
        // Nothing on this thread can destroy the receiver before the handler runs.
        lock.unlock();
        MessageEvent event(msg, wParam, lParam);
        QCoreApplication::sendEvent(receiver, &event);
        return event.message().result;
    }
    auto reply = std::make_shared<SendReply>();
    QCoreApplication::postEvent(receiver, new MessageEvent(msg, wParam, lParam, reply));
    lock.unlock();
    return reply->wait();
}

bool MessageMap::dispatch(QEvent *event)
{
    if (!event || event->type() != MessageEvent::eventType())
        return false;
    auto *messageEvent = static_cast<MessageEvent *>(event);
    const auto it = m_handlers.find(messageEvent->message().msg);
    if (it == m_handlers.end())
        return false;
    it->second(messageEvent->message());
    messageEvent->answer(messageEvent->message().result);
    return true;
}

} // namespace platform
