#include "platform/desktop/PostedMessage.h"
#include "platform/paint/PaintPump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

using platform::Message;
using platform::MessageTarget;
using platform::WM_USER;

// A form that handles two messages and counts what reaches it.
class Receiver final : public QWidget
{
public:
    Receiver()
    {
        m_messages.on(WM_USER + 2, [this](Message &m) {
            if (whileHandling)
                whileHandling();
            received.push_back(m);
            m.result = m.wParam + m.lParam;
        });
        m_messages.on(WM_USER + 500, [this](Message &m) { received.push_back(m); });
    }

    std::vector<Message> received;
    std::function<void()> whileHandling; // runs in the handler of WM_USER + 2
    int paints = 0;
    int keys = 0;
    // Set: the first message's arrival destroys the form before any handler sees it, as a form
    // closed by what the message set off.
    bool destroyOnArrival = false;

protected:
    bool event(QEvent *e) override
    {
        if (destroyOnArrival && e->type() == platform::MessageEvent::eventType()) {
            delete this; // as QObject does for a deferred delete
            return true;
        }
        if (m_messages.dispatch(e))
            return true;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent *) override { ++paints; }
    void keyPressEvent(QKeyEvent *) override { ++keys; }

private:
    platform::MessageMap m_messages;
};

TEST(PostedMessageTest, PostedMessageReachesItsHandlerLaterWithItsParameters)
{
    Receiver form;
    platform::postMessage(&form, WM_USER + 500, 7, -3);
    EXPECT_TRUE(form.received.empty());
    QCoreApplication::sendPostedEvents(&form);
    ASSERT_EQ(form.received.size(), 1u);
    EXPECT_EQ(form.received[0].msg, WM_USER + 500);
    EXPECT_EQ(form.received[0].wParam, 7);
    EXPECT_EQ(form.received[0].lParam, -3);
}

TEST(PostedMessageTest, SendOnTheReceiversThreadIsHandledAtOnce)
{
    Receiver form;
    EXPECT_EQ(platform::sendMessage(&form, WM_USER + 2, 40, 2), 42);
    EXPECT_EQ(form.received.size(), 1u);
    EXPECT_EQ(platform::sendMessage(&form, WM_USER + 99), 0); // no handler
}

// Runs the user-interface thread's loop until `done` holds; a post from another thread wakes it.
template<typename Condition>
void pumpUntil(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(PostedMessageTest, SendFromAWorkerBlocksUntilTheHandlerRan)
{
    Receiver form;
    std::atomic<qintptr> result{-1};
    std::atomic<bool> returned{false};
    bool returnedBeforeHandler = true;
    // The handler runs on this thread; the worker must still be waiting then.
    form.whileHandling = [&] { returnedBeforeHandler = returned; };
    std::thread worker([&] {
        result = platform::sendMessage(&form, WM_USER + 2, 5, 6);
        returned = true;
    });
    pumpUntil([&] { return !form.received.empty(); });
    worker.join();
    EXPECT_FALSE(returnedBeforeHandler);
    EXPECT_EQ(result, 11);
    ASSERT_EQ(form.received.size(), 1u);
}

TEST(PostedMessageTest, SenderIsReleasedWhenTheReceiverGoesAway)
{
    // The receiver goes before the send, while the sender waits for its queued message, and
    // after it answered; each step waits for the message, not for time.
    enum class Goes { BeforeTheSend, WhileTheSenderWaits, AfterTheAnswer };
    struct Case
    {
        const char *name;
        Goes goes;
        std::vector<qintptr> results; // of the worker's sends, in order
        std::size_t handled;
    };
    const Case cases[] = {
        {"before the send", Goes::BeforeTheSend, {0}, 0},
        {"while the sender waits", Goes::WhileTheSenderWaits, {0}, 0},
        {"after the answer", Goes::AfterTheAnswer, {2, 0, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *form = new Receiver;
        form->destroyOnArrival = c.goes == Goes::WhileTheSenderWaits;
        const MessageTarget target(form);
        ASSERT_TRUE(target.isAlive());
        std::vector<qintptr> results;
        std::promise<void> formGone;
        std::size_t handled = 0;
        if (c.goes == Goes::BeforeTheSend) {
            delete form;
            EXPECT_FALSE(target.isAlive());
        }
        std::thread worker([&] {
            results.push_back(platform::sendMessage(target, WM_USER + 2, 1, 1));
            if (c.goes == Goes::AfterTheAnswer) {
                formGone.get_future().wait();
                results.push_back(platform::sendMessage(target, WM_USER + 2, 1, 1));
                platform::postMessage(target, WM_USER + 500); // dropped
                results.push_back(platform::sendMessage(target, WM_USER + 2, 1, 1));
            }
        });
        if (c.goes == Goes::WhileTheSenderWaits)
            pumpUntil([&] { return !target.isAlive(); });
        if (c.goes == Goes::AfterTheAnswer) {
            pumpUntil([&] { return !form->received.empty(); });
            handled = form->received.size();
            delete form;
            formGone.set_value();
        }
        worker.join();
        EXPECT_FALSE(target.isAlive());
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(handled, c.handled);
    }
}

TEST(PostedMessageTest, SendsRacingTheReceiversEndGetItsAnswerOrZero)
{
    // The worker sends on until it hears 0 while the form is destroyed as soon as it answered
    // once: a send lands before the end (answered), is queued when it comes (answered 0 when
    // the queue goes with the form) or comes after (0 at once); the worker is always released.
    for (int round = 0; round < 20; ++round) {
        auto *form = new Receiver;
        const MessageTarget target(form);
        std::vector<qintptr> results;
        std::thread worker([&] {
            qintptr result = 0;
            do {
                result = platform::sendMessage(target, WM_USER + 2, 20, 22);
                results.push_back(result);
            } while (result != 0);
        });
        pumpUntil([&] { return !form->received.empty(); });
        const std::size_t handled = form->received.size();
        delete form;
        worker.join();
        ASSERT_GE(results.size(), 2u);
        EXPECT_EQ(results.back(), 0);
        EXPECT_EQ(std::count(results.begin(), results.end(), 42), static_cast<long>(handled));
        EXPECT_EQ(results.size(), handled + 1);
    }
}

TEST(PostedMessageTest, TargetOfNothingDropsItsMessages)
{
    const MessageTarget none;
    const MessageTarget ofNull(nullptr);
    EXPECT_FALSE(none.isAlive());
    EXPECT_FALSE(ofNull.isAlive());
    EXPECT_EQ(platform::sendMessage(none, WM_USER + 2, 1, 1), 0);
    platform::postMessage(ofNull, WM_USER + 2);
}

TEST(PostedMessageTest, TargetOnTheReceiversThreadIsHandledAtOnceAndPostsLater)
{
    Receiver form;
    const MessageTarget target(&form);
    const MessageTarget again(&form);
    EXPECT_EQ(platform::sendMessage(target, WM_USER + 2, 40, 2), 42);
    ASSERT_EQ(form.received.size(), 1u);
    platform::postMessage(again, WM_USER + 500, 3, 4);
    EXPECT_EQ(form.received.size(), 1u);
    QCoreApplication::sendPostedEvents(&form);
    ASSERT_EQ(form.received.size(), 2u);
    EXPECT_EQ(form.received[1].wParam, 3);
}

TEST(PaintPumpTest, PaintOnlyPumpingLeavesInputAndMessagesQueued)
{
    Receiver form;
    form.resize(100, 60);
    form.show();
    QCoreApplication::processEvents();
    form.paints = 0;
    form.update();
    platform::postMessage(&form, WM_USER + 500);
    QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    platform::processPaintEvents();
    EXPECT_GE(form.paints, 1);
    EXPECT_TRUE(form.received.empty());
    EXPECT_EQ(form.keys, 0);
    platform::processAllEventsFor(20);
    EXPECT_EQ(form.received.size(), 1u);
    EXPECT_EQ(form.keys, 1);
}

} // namespace
