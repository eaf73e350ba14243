/*
 * Tests a text channel over a named pipe and the loop that waits for a pipe answer. The channel is
 * checked in three ways: by handing it finished packets without a hub, by sending through a
 * running hub that returns the text to the sender, and by ending or replacing its owner. Its
 * callbacks are recorded as lines, so both their content and their order can be compared. The wait
 * tests use timers and posted events on the UI thread, since the wait handles events while it
 * blocks its caller.
 */
#include "PipeTestSupport.h"

#include "sending/TarvoPipeClientConnect.h"

#include "core/InternalMessage.h"
#include "platform/files/Stream.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using office::TTarvoPipeClientConnect;
using officetest::waitUntil;

// Everything the channel reported, as text lines.
struct Events
{
    std::vector<std::string> lines;

    // The callbacks keep a pointer to this object, so it must not be moved or destroyed while the
    // channel can still report. All five append to the same list, which is what makes their
    // relative order visible.
    void bind(TTarvoPipeClientConnect &ch)
    {
        ch.OnExchange = [this](std::int32_t n1,
                               std::int32_t n2,
                               std::int32_t n3,
                               std::int32_t n4,
                               const std::string &text,
                               std::int32_t n5,
                               std::int32_t param) {
            lines.push_back("exchange " + std::to_string(n1) + " " + std::to_string(n2) + " "
                            + std::to_string(n3) + " " + std::to_string(n4) + " [" + text + "] "
                            + std::to_string(n5) + " " + std::to_string(param));
        };
        // Only the first two arguments are recorded. The second arrives as text, so it shows what
        // was sent even where the numeric callback reports 0.
        ch.OnExchangeText = [this](std::int32_t n1,
                                   const std::string &n2,
                                   std::int32_t,
                                   std::int32_t,
                                   const std::string &,
                                   std::int32_t,
                                   std::int32_t) {
            lines.push_back("text " + std::to_string(n1) + " [" + n2 + "]");
        };
        ch.OnNotify = [this](std::int32_t n1, const std::string &text, const std::string &key) {
            lines.push_back("notify " + std::to_string(n1) + " [" + text + "] [" + key + "]");
        };
        ch.OnRawMessage
            = [this](const office::TPipeMessageHeader &h,
                     const core::TClientBackData *,
                     platform::Stream *,
                     std::int32_t,
                     const std::string &,
                     const std::string &) { lines.push_back("raw " + std::to_string(h.Code)); };
        ch.OnForwardMessage
            = [this](const office::TPipeMessageHeader &h,
                     const core::TClientBackData *,
                     platform::Stream *,
                     std::int32_t,
                     const std::string &,
                     const std::string &) { lines.push_back("forward " + std::to_string(h.Code)); };
    }
};

// A packet as the pipe delivers it: header, then a message with value 3 and value 16.
std::string packet(std::int32_t handler,
                   const std::string &text,
                   const std::string &station,
                   std::int32_t kind = 1)
{
    office::TPipeMessageHeader h;
    // The 42 given here comes back as the last number of each "exchange" line. It belongs to the
    // header and not to the separated text.
    office::FillPipeHeader(5000, handler, 42, 0, kind, h);
    platform::MemoryStream s;
    s.writeBuffer(office::PipeHeaderBytes(h));
    // Any other kind yields a packet of the header alone, which is how the case without a message
    // body is made.
    if (kind == 1) {
        core::TInternalMessage m = core::NewInternalMessage();
        m.Code = 5000;
        m.Values[3] = core::Variant::ofText(text);
        m.Values[16] = core::Variant::ofText(station);
        core::WriteInternalMessage(m, s);
    }
    return s.bytes();
}

// The parts are joined with "<>", so the same two characters inside the text would shift all later
// parts. Each is replaced by the single character 0x08: "a<>b<>" becomes a, 0x08, b, 0x08, and the
// result still splits into seven parts.
TEST(TarvoPipeClientConnectTest, TextMessageIsSevenPartsWithTheTextsSeparatorReplaced)
{
    // The expected literal is broken after \x08 because a hex escape takes in all hex digits that
    // follow, and the "b" would become part of it.
    EXPECT_EQ(office::TarvoPipeText(6065, 2, -3, 4, "a<>b<>", "C:\\DATEN\\", 9),
              "6065<>2<>-3<>4<>a\x08"
              "b\x08<>C:\\DATEN\\<>9");
}

// The checks come in stages. A foreign station marker or fewer than six parts stops everything.
// After that the notification is sent, and only then is the key compared, with case, before the
// exchange, text and forward callbacks. A key in lower case therefore still gives the one "notify"
// line.
TEST(TarvoPipeClientConnectTest, ReceivedTextsAreFilteredByStationAndKey)
{
    officetest::PipeEnvironment env; // no hub: the channel is fed directly
    TTarvoPipeClientConnect ch(nullptr, {}, nullptr);
    ch.KeyText = "C:\\DATEN\\";
    Events ev;
    ev.bind(ch);
    const std::string own = office::StationMarker();
    struct Case
    {
        const char *what;
        std::string bytes;
        std::vector<std::string> expected;
    };
    // A missing seventh part counts as 0. Numbers are read strictly: "12a", " 7" with its blank
    // and 99999999999, which exceeds 32 bits, all become 0, while "-5" is accepted. Received texts
    // keep the 0x08 character. With handler 4999 the packet is reported raw instead of being
    // split; the line shows 5000 because it prints the header's code, not its handler.
    const Case cases[] = {
        {"no station marker",
         packet(5000, "6065<>2<>3<>4<>x\x08y<>C:\\DATEN\\<>7", ""),
         {"notify 6065 [x\x08y] [C:\\DATEN\\]",
          "exchange 6065 2 3 4 [x\x08y] 7 42",
          "text 6065 [2]",
          "forward 5000"}},
        {"own station",
         packet(5000, "1<>2<>3<>4<>t<>C:\\DATEN\\<>5", own),
         {"notify 1 [t] [C:\\DATEN\\]", "exchange 1 2 3 4 [t] 5 42", "text 1 [2]", "forward 5000"}},
        {"another computer", packet(5000, "1<>2<>3<>4<>t<>C:\\DATEN\\<>5", "ANDERER<>jemand"), {}},
        {"key in lower case",
         packet(5000, "1<>2<>3<>4<>t<>c:\\daten\\<>5", ""),
         {"notify 1 [t] [c:\\daten\\]"}},
        {"six parts",
         packet(5000, "6068<>0<>0<>0<>t<>C:\\DATEN\\", ""),
         {"notify 6068 [t] [C:\\DATEN\\]",
          "exchange 6068 0 0 0 [t] 0 42",
          "text 6068 [0]",
          "forward 5000"}},
        {"five parts", packet(5000, "1<>2<>3<>4<>t", ""), {}},
        {"not numbers",
         packet(5000, "x<>12a<>99999999999<>-5<>t<>C:\\DATEN\\<> 7", ""),
         {"notify 0 [t] [C:\\DATEN\\]",
          "exchange 0 0 0 -5 [t] 0 42",
          "text 0 [12a]",
          "forward 5000"}},
        {"handler below 5000",
         packet(4999, "1<>2<>3<>4<>t<>C:\\DATEN\\<>5", ""),
         {"raw 5000", "forward 5000"}},
        {"no message body", packet(5000, "", "", 2), {"forward 5000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ev.lines.clear();
        platform::MemoryStream s(c.bytes);
        // Calling the event directly runs the callbacks before it returns, so the lines can be
        // compared without waiting.
        ch.PipeClient().OnPipeMessage(&ch.PipeClient(), -1, s);
        EXPECT_EQ(ev.lines, c.expected);
    }
}

// The channel is the only client this test connects, so the text it receives is its own, sent back
// by the hub. The hub has to be started before connecting, as there is no channel without a pipe.
TEST(TarvoPipeClientConnectTest, ChannelExchangesTextsThroughTheHub)
{
    officetest::PipeEnvironment env;
    env.startHub();
    QObject owner;
    std::vector<std::string> exchanges;
    TTarvoPipeClientConnect *ch = office::ConnectTarvoPipe(
        &owner,
        "c:\\daten",
        [&](std::int32_t n1,
            std::int32_t n2,
            std::int32_t n3,
            std::int32_t n4,
            const std::string &text,
            std::int32_t n5,
            std::int32_t param) {
            EXPECT_TRUE(officetest::onUiThread());
            exchanges.push_back(std::to_string(n1) + " " + std::to_string(n2) + " "
                                + std::to_string(n3) + " " + std::to_string(n4) + " " + text + " "
                                + std::to_string(n5) + " " + std::to_string(param));
        },
        nullptr);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(office::TarvoPipeChannel(), ch);
    // Connecting normalises the key: "c:\daten" is put in upper case and gets a closing backslash.
    // Received keys are compared with case, so this form decides which texts match.
    EXPECT_EQ(ch->KeyText, "C:\\DATEN\\");
    std::vector<std::string> values3;
    ch->OnForwardMessage = [&](const office::TPipeMessageHeader &h,
                               const core::TClientBackData *back,
                               platform::Stream *,
                               std::int32_t,
                               const std::string &,
                               const std::string &) {
        EXPECT_EQ(h.Code, 5000);
        EXPECT_EQ(h.HandlerCode, 5000);
        values3.push_back(back->Values[3].toText());
    };
    // The last argument, 11, travels beside the text: it arrives as the exchange's final number
    // but is absent from the seven parts checked below.
    ASSERT_TRUE(office::SendTarvoPipeText(6065, 2, 3, 4, "a<>b", 9, 11));
    // The forward callback follows the exchange within the handling of one packet, and the
    // condition is tested between rounds of events. Once the exchange is seen, values3 is
    // therefore filled too.
    ASSERT_TRUE(waitUntil([&] { return exchanges.size() == 1; }));
    EXPECT_EQ(exchanges[0],
              "6065 2 3 4 a\x08"
              "b 9 11");
    EXPECT_EQ(values3,
              std::vector<std::string>{"6065<>2<>3<>4<>a\x08"
                                       "b<>C:\\DATEN\\<>9"});
}

TEST(TarvoPipeClientConnectTest, ChannelGoesWithItsOwnerAndIsReplacedByTheNextOne)
{
    officetest::PipeEnvironment env;
    env.startHub();
    int firstCalls = 0;
    int secondCalls = 0;
    // A QPointer turns null when its object is destroyed, so it can be asked about a channel that
    // may already be gone.
    QPointer<TTarvoPipeClientConnect> first;
    {
        QObject exchange;
        first = office::ConnectTarvoPipe(
            &exchange, "k", [&](auto...) { ++firstCalls; }, nullptr);
        ASSERT_TRUE(first);
    }
    // The exchange is gone: so are its channel and its handler.
    EXPECT_FALSE(first);
    EXPECT_EQ(office::TarvoPipeChannel(), nullptr);
    EXPECT_FALSE(office::SendTarvoPipeText(1, 2, 3, 4, "x", 5, 0));

    QObject owner;
    // Both channels now share one living owner, so it is the second connection, not the owner's
    // end, that removes the first. Both first handlers count in firstCalls, which must stay 0 to
    // the end.
    first = office::ConnectTarvoPipe(
        &owner, "k", [&](auto...) { ++firstCalls; }, nullptr);
    QPointer<TTarvoPipeClientConnect> second = office::ConnectTarvoPipe(
        &owner, "k", [&](auto...) { ++secondCalls; }, nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(office::TarvoPipeChannel(), second.data());
    ASSERT_TRUE(office::SendTarvoPipeText(1, 2, 3, 4, "x", 5, 0));
    ASSERT_TRUE(waitUntil([&] { return secondCalls == 1; }));
    // Deferred deletes are not carried out by processEvents while no event loop is running, so
    // they are delivered here by hand before the old channel is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_EQ(firstCalls, 0);
}

// A failed connection must leave nothing behind: no global channel and no half-made child of the
// owner. Sending then reports false.
TEST(TarvoPipeClientConnectTest, NoChannelWithoutAPipe)
{
    officetest::PipeEnvironment env;
    QObject owner;
    EXPECT_EQ(office::ConnectTarvoPipe(&owner, "k", nullptr, nullptr), nullptr);
    EXPECT_EQ(office::TarvoPipeChannel(), nullptr);
    EXPECT_TRUE(owner.children().empty());
    EXPECT_FALSE(office::SendTarvoPipeText(1, 2, 3, 4, "x", 5, 0));
}

// Counts the key presses that reach it.
class KeyCounter final : public QWidget
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

using Clock = std::chrono::steady_clock;
// Whole milliseconds since t, rounded down, on a clock that does not jump when the system time is
// changed.
std::int64_t msSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Both timers fire inside the wait, which shows that it keeps handling events. The key press is
// posted after about 20 ms, long before the flag ends the wait at about 150 ms. The time-out of 0
// does not end it early.
TEST(WaitForPipeAnswerTest, EndsWhenDoneAndDropsInput)
{
    KeyCounter widget;
    std::uint8_t done = 0;
    int progress = 0;
    QTimer::singleShot(20, [&] {
        QCoreApplication::postEvent(&widget,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    });
    QTimer::singleShot(150, [&] { done = 1; });
    const auto start = Clock::now();
    office::WaitForPipeAnswer(
        done,
        0,
        [&](int p) {
            EXPECT_EQ(p, 0);
            ++progress;
        },
        nullptr);
    EXPECT_EQ(done, 1);
    // Allows 10 ms of slack against the 150 ms timer.
    EXPECT_GE(msSince(start), 140);
    EXPECT_GE(progress, 1);
    // A key press that had only been held back would be delivered here and counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.keys, 0); // dropped, not put off
}

// The ticker shows that ordinary events do not extend the wait: with one every 5 ms, the first
// call still has to end on its 150 ms limit. Only the keep-alive callback returning true starts
// the limit afresh.
TEST(WaitForPipeAnswerTest, TimeOutAndKeepAlive)
{
    QTimer ticker; // keeps messages coming
    ticker.start(5);
    std::uint8_t done = 0;
    auto start = Clock::now();
    office::WaitForPipeAnswer(done, 150, nullptr, nullptr);
    const auto plain = msSince(start);
    EXPECT_GE(plain, 150);
    EXPECT_LT(plain, 2000);

    // Keep-alives during the first 300 ms push the time-out on: the wait ends no sooner than
    // 150 ms after the last one it saw. Under load the last seen may come well before 300 ms,
    // so the bound is taken from when it came, not from the plan.
    start = Clock::now();
    // Stays -1 if no keep-alive was ever accepted, which the check for at least 150 ms below would
    // catch. The callback reads start by reference and so measures from the second wait.
    std::int64_t lastAlive = -1;
    office::WaitForPipeAnswer(done, 150, nullptr, [&] {
        const std::int64_t now = msSince(start);
        if (now >= 300)
            return false;
        lastAlive = now;
        return true;
    });
    const auto kept = msSince(start);
    EXPECT_GE(lastAlive, 150); // a keep-alive came after the plain time-out would have ended
    EXPECT_GE(kept, lastAlive + 150);
    EXPECT_EQ(done, 0);
}

// Takes the quit request that the wait puts back, so the test application keeps running.
class QuitCatcher final : public QObject
{
public:
    int quits = 0;
    // Returning true stops the event here, so the application object never acts on the quit
    // request. Other events pass through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Quit) {
            ++quits;
            return true;
        }
        return false;
    }
};

// The flag is never set and the time-out is 0, so the quit request is what ends this wait. It must
// not be swallowed, or the program would go on running after the wait returns.
TEST(WaitForPipeAnswerTest, QuitRequestEndsTheWaitAndStaysPending)
{
    std::uint8_t done = 0;
    QTimer::singleShot(30, [] {
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    });
    const auto start = Clock::now();
    office::WaitForPipeAnswer(done, 0, nullptr, nullptr);
    EXPECT_LT(msSince(start), 5000);
    // The filter goes in only after the wait, so it counts just what was put back. Delivering Quit
    // events alone keeps other pending events out of the check, and exactly one means the request
    // was neither lost nor doubled.
    QuitCatcher catcher;
    QCoreApplication::instance()->installEventFilter(&catcher);
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::Quit);
    QCoreApplication::instance()->removeEventFilter(&catcher);
    EXPECT_EQ(catcher.quits, 1);
}

} // namespace
