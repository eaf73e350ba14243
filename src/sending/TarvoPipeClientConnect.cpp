/*
 * Carries the suite's text messages over the pipe: it opens the one channel of the process, packs
 * values into a "<>" separated text, and takes arriving texts apart for the bound events. Sending
 * and receiving must agree on the order of the parts and on the key text, which sits at index 5.
 * ConnectTarvoPipe has to succeed before SendTarvoPipeText can send. A caller that needs a reply
 * sends first and then sits in WaitForPipeAnswer, which pumps events until a handler sets its
 * flag.
 */
#include "sending/TarvoPipeClientConnect.h"

#include "core/TextUtilsUi.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <chrono>
#include <thread>
#include <vector>

namespace office {

namespace {

// Incoming handler codes below this are raw messages; from it upwards they are read as text
// messages.
constexpr std::int32_t TextChannelCode = 5000;
constexpr std::size_t TextChannelValues = 21;
// Positions in the message's value list: the joined text, and the station it is meant for.
constexpr std::size_t TextValue = 3;
constexpr std::size_t StationValue = 16;

// The QPointer turns null by itself when the owner deletes the channel, so no caller gets a
// pointer to a destroyed object.
QPointer<TTarvoPipeClientConnect> &channel()
{
    static QPointer<TTarvoPipeClientConnect> current;
    return current;
}

// Empty parts are kept, so positions stay fixed: "7<>0<><>x" gives "7", "0", "" and "x". Even an
// empty text gives one part, so index 0 exists in each result.
std::vector<std::string> splitParts(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = text.find("<>", start);
        parts.push_back(text.substr(start, pos == std::string::npos ? pos : pos - start));
        if (pos == std::string::npos)
            return parts;
        start = pos + 2;
    }
}

// A decimal integer, 0 for anything else.
std::int32_t partNumber(const std::string &text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Empty text or a lone sign.
    if (i == text.size())
        return 0;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + (text[i] - '0');
        // Checked at each digit so that a long row of digits cannot overflow the 64-bit value.
        // 2147483648 itself must pass here because it is valid with a minus sign; without one it
        // is turned down below.
        if (value > 2147483648LL)
            return 0;
    }
    value = negative ? -value : value;
    if (value > 2147483647LL)
        return 0;
    return static_cast<std::int32_t>(value);
}

// Drops mouse and keyboard input and notices a quit request while a wait pumps messages.
class WaitFilter final : public QObject
{
public:
    // Counts the events let through; the wait compares it before and after a pass to see whether
    // anything happened.
    int handled = 0;
    bool quit = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        case QEvent::Quit:
            // The request is held back here and only noted; WaitForPipeAnswer posts it again once
            // it stops waiting.
            if (watched == QCoreApplication::instance()) {
                quit = true;
                return true;
            }
            break;
        default:
            break;
        }
        ++handled;
        return false;
    }
};

} // namespace

TTarvoPipeClientConnect::TTarvoPipeClientConnect(QObject *Owner,
                                                 const core::TIdentity &Identity,
                                                 TClientMessageEvent OnForwardMessage_)
    : TPipeClientConnect(Owner, Identity, nullptr)
    , OnForwardMessage(std::move(OnForwardMessage_))
{
    // Bound once the object is whole; no message is delivered before the constructor ends.
    OnMessage = [this](const TPipeMessageHeader &h,
                       const core::TClientBackData *b,
                       platform::Stream *s,
                       std::int32_t e,
                       const std::string &t20,
                       const std::string &t19) { ReceiveText(h, b, s, e, t20, t19); };
}

// Sorts a message by handler code: raw ones go to OnRawMessage, text ones are split and offered to
// OnNotify, OnExchange and OnExchangeText in that order. Those for another station or key text end
// here and are not forwarded.
void TTarvoPipeClientConnect::ReceiveText(const TPipeMessageHeader &Header,
                                          const core::TClientBackData *BackData,
                                          platform::Stream *Stream,
                                          std::int32_t Extra,
                                          const std::string &Text20,
                                          const std::string &Text19)
{
    // A handler may end the channel; nothing of it is touched after that.
    QPointer<TTarvoPipeClientConnect> self(this);
    const auto forward = [&] {
        if (self && OnForwardMessage)
            OnForwardMessage(Header, BackData, Stream, Extra, Text20, Text19);
    };
    if (Header.HandlerCode < TextChannelCode) {
        if (OnRawMessage)
            OnRawMessage(Header, BackData, Stream, Extra, Text20, Text19);
        forward();
        return;
    }
    if (!BackData) {
        forward();
        return;
    }
    // Padded to a fixed size, so the indices used below exist even when the message brings fewer
    // values.
    std::vector<std::string> texts(TextChannelValues);
    for (std::size_t i = 0; i < texts.size() && i < BackData->Values.size(); ++i)
        texts[i] = BackData->Values[i].toTextOrEmpty();
    const std::vector<std::string> parts = splitParts(texts[TextValue]);
    // A message without a station value is meant for every station.
    if (!texts[StationValue].empty() && texts[StationValue] != StationMarker())
        return; // another computer or user
    // Runs before the key text is compared, so it also sees messages for other key texts; its
    // handler gets the key text to decide for itself.
    if (OnNotify && parts.size() > 5)
        OnNotify(partNumber(parts[0]), parts[4], parts[5]);
    // The comparison is exact, and ConnectTarvoPipe stores KeyText in upper case, so a sender must
    // use the same form.
    if (!self || parts.size() < 6 || parts[5] != KeyText)
        return;
    // The seventh part may be missing; N5 is then 0.
    const std::int32_t n5 = parts.size() >= 7 ? partNumber(parts[6]) : 0;
    if (OnExchange) {
        OnExchange(partNumber(parts[0]),
                   partNumber(parts[1]),
                   partNumber(parts[2]),
                   partNumber(parts[3]),
                   parts[4],
                   n5,
                   Header.Param);
    }
    // The second part is passed on as it came, so a value that is no number reaches this event,
    // where OnExchange gets 0.
    if (self && OnExchangeText) {
        OnExchangeText(partNumber(parts[0]),
                       parts[1],
                       partNumber(parts[2]),
                       partNumber(parts[3]),
                       parts[4],
                       n5,
                       Header.Param);
    }
    forward();
}

TTarvoPipeClientConnect *ConnectTarvoPipe(QObject *Owner,
                                          std::string_view KeyText,
                                          TTarvoPipeClientConnect::ExchangeEvent OnExchange,
                                          TClientMessageEvent OnRawMessage)
{
    if (TTarvoPipeClientConnect *old = channel()) {
        // Its events are cut at once; the object goes when control is back in the loop.
        old->OnExchange = nullptr;
        old->OnExchangeText = nullptr;
        old->OnNotify = nullptr;
        old->OnRawMessage = nullptr;
        old->OnForwardMessage = nullptr;
        old->deleteLater();
        // Cleared by hand because the old object lives on until the event loop deletes it, and the
        // QPointer would still point to it.
        channel() = nullptr;
    }
    auto *created = new TTarvoPipeClientConnect(
        Owner ? Owner : QCoreApplication::instance(), core::TIdentity{}, nullptr);
    created->OnExchange = std::move(OnExchange);
    created->OnRawMessage = std::move(OnRawMessage);
    std::string key(KeyText);
    // "c:\data" and "C:\DATA\" both end up as "C:\DATA\", so programs that write the folder
    // differently still match.
    if (key.empty() || key.back() != '\\')
        key += '\\';
    created->KeyText = platform::Cp1252::upper(key);
    // The new object is stored in channel() only after this check, so a failed connection is never
    // offered by TarvoPipeChannel().
    if (!created->PipeClient().Connected()) {
        delete created;
        return nullptr;
    }
    channel() = created;
    return created;
}

TTarvoPipeClientConnect *TarvoPipeChannel()
{
    return channel();
}

std::string TarvoPipeText(std::int32_t N1,
                          std::int32_t N2,
                          std::int32_t N3,
                          std::int32_t N4,
                          std::string_view Text,
                          std::string_view KeyText,
                          std::int32_t N5)
{
    // A "<>" inside the text would add parts and push the key text off index 5: "a<>b" is sent as
    // "a", #8, "b". ReceiveText does not turn #8 back, so handlers see it in the text.
    std::string text(Text);
    for (std::size_t pos = text.find("<>"); pos != std::string::npos;
         pos = text.find("<>", pos + 1))
        text.replace(pos, 2, "\x08");
    return platform::IntToStr(N1) + "<>" + platform::IntToStr(N2) + "<>" + platform::IntToStr(N3)
           + "<>" + platform::IntToStr(N4) + "<>" + text + "<>" + std::string(KeyText) + "<>"
           + platform::IntToStr(N5);
}

bool SendTarvoPipeText(std::int32_t N1,
                       std::int32_t N2,
                       std::int32_t N3,
                       std::int32_t N4,
                       std::string_view Text,
                       std::int32_t N5,
                       std::int32_t Param)
{
    TTarvoPipeClientConnect *current = channel();
    if (!current)
        return false;
    // The channel's own KeyText is sent along, so only receivers opened for the same folder take
    // the message as an exchange.
    return current->Send(TextChannelCode,
                         TarvoPipeText(N1, N2, N3, N4, Text, current->KeyText, N5),
                         TextChannelCode,
                         Param);
}

// Returns nothing about the outcome: Done is still 0 after a time-out, so the caller has to look
// at it. Done is expected to be set by a handler that runs inside processEvents.
void WaitForPipeAnswer(std::uint8_t &Done,
                       int TimeoutMs,
                       const std::function<void(int)> &Progress,
                       const std::function<bool()> &KeepAlive)
{
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    };
    WaitFilter filter;
    QCoreApplication *app = QCoreApplication::instance();
    // Installed on the application, the filter sees the events of all its objects; it must come
    // off again before this function's filter goes out of scope.
    if (app)
        app->installEventFilter(&filter);
    auto start = Clock::now();
    auto lastProgress = start;
    while (Done == 0) {
        // Gives the processor away for a moment, so that the loop does not run at full load while
        // nothing arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int before = filter.handled;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (filter.quit) {
            // The quit request is put back for the loop that waits for it.
            QCoreApplication::postEvent(app, new QEvent(QEvent::Quit));
            break;
        }
        // KeepAlive and Progress are reached only in passes that handled something; KeepAlive is
        // asked once a pass, however many events that was.
        if (filter.handled != before) {
            if (KeepAlive && KeepAlive())
                start = Clock::now();
            if (since(lastProgress) >= 50) {
                lastProgress = Clock::now();
                if (Progress)
                    Progress(0);
                core::ProcessPaintMessages();
            }
        }
        // The time counts from the start or from the last pass KeepAlive confirmed: with 200, an
        // answer of true after 150 ms allows another 200 ms.
        if (TimeoutMs != 0 && since(start) > TimeoutMs)
            break;
    }
    if (app)
        app->removeEventFilter(&filter);
}

} // namespace office
