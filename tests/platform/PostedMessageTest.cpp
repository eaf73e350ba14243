/*
 * Sends messages to a widget and checks when its handlers run and what the sender gets back. A
 * posted message waits in Qt's event queue; a sent one runs at once on the receiver's thread,
 * while from another thread it is queued and the sender blocks for the result. The receiver's
 * event override feeds the message map and records what arrives. The last test pumps paint events
 * alone.
 */
#include "platform/PostedMessage.h"
#include "platform/PaintPump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using platform::Message;
using platform::WM_USER;

// A form that handles two messages and counts what reaches it.
class Receiver final : public QWidget
{
public:
    Receiver()
    {
        // The copy is stored before the result is set, so only the sender sees the sum.
        m_messages.on(WM_USER + 2, [this](Message &m) {
            received.push_back(m);
            m.result = m.wParam + m.lParam;
        });
        m_messages.on(WM_USER + 500, [this](Message &m) { received.push_back(m); });
    }

    std::vector<Message> received;
    int paints = 0;
    int keys = 0;

protected:
    bool event(QEvent *e) override
    {
        // Events the map does not take must go on to QWidget, or the paint and key handlers would
        // never be called.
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
    // The sum 40 + 2 comes back without the queue being pumped.
    EXPECT_EQ(platform::sendMessage(&form, WM_USER + 2, 40, 2), 42);
    EXPECT_EQ(form.received.size(), 1u);
    EXPECT_EQ(platform::sendMessage(&form, WM_USER + 99), 0); // no handler
}

TEST(PostedMessageTest, SendFromAWorkerBlocksUntilTheHandlerRan)
{
    Receiver form;
    // No handler here yields -1, so it stands for "no answer yet".
    std::atomic<qintptr> result{-1};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        result = platform::sendMessage(&form, WM_USER + 2, 5, 6);
        returned = true;
    });
    // The worker waits for the UI thread, which has not looked at its queue yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned);
    // The queued message runs only when this thread delivers it; the loop goes on until the worker
    // has stored 5 + 6 = 11 and set its flag.
    while (!returned)
        QCoreApplication::sendPostedEvents(&form);
    worker.join();
    EXPECT_EQ(result, 11);
    ASSERT_EQ(form.received.size(), 1u);
}

TEST(PostedMessageTest, SenderIsReleasedWhenTheReceiverGoesAway)
{
    auto form = std::make_unique<Receiver>();
    std::atomic<qintptr> result{-1};
    std::thread worker([&] { result = platform::sendMessage(form.get(), WM_USER + 2, 1, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    form.reset(); // its pending events go with it
    worker.join();
    // Zero instead of 1 + 1 = 2 shows that the handler did not run.
    EXPECT_EQ(result, 0);
}

TEST(PaintPumpTest, PaintOnlyPumpingLeavesInputAndMessagesQueued)
{
    Receiver form;
    form.resize(100, 60);
    form.show();
    // Handles the events of showing the form first, so that the count reset below covers only the
    // requested update.
    QCoreApplication::processEvents();
    form.paints = 0;
    form.update();
    platform::postMessage(&form, WM_USER + 500);
    QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    platform::processPaintEvents();
    // The window system may ask for further paints, so the count has no upper bound.
    EXPECT_GE(form.paints, 1);
    EXPECT_TRUE(form.received.empty());
    EXPECT_EQ(form.keys, 0);
    platform::processAllEventsFor(20);
    EXPECT_EQ(form.received.size(), 1u);
    EXPECT_EQ(form.keys, 1);
}

} // namespace
