/*
 * Builds the messages exchanged through a stream and converts them to and from one variant array.
 * The array starts with seven fixed elements (code, identity text, two texts, a number, two more
 * texts) and continues with the values, so value i is element 7 + i. Writing and reading must keep
 * this order in step. Converter failures are logged instead of passed on: a read then returns a
 * message with a code of its own, which carries the reason among its values.
 */
#include "core/InternalMessage.h"

#include "core/Logging.h"
#include "core/Variant2Stream.h"
#include "platform/files/Stream.h"

#include <exception>
#include <utility>

namespace core {

namespace {

constexpr const char *RootName = "IMP";
// Elements of the root array before the values.
constexpr std::size_t RootHeaderCount = 7;

std::vector<Variant> emptyValues()
{
    return std::vector<Variant>(InternalMessageValueCount, Variant::ofText({}));
}

std::string replaceChar(std::string text, char from, char to)
{
    for (char &c : text) {
        if (c == from)
            c = to;
    }
    return text;
}

} // namespace

// Code and Int1 get their defaults from the struct; the value list is filled here, so indexes 0 to
// 20 exist from the start.
TInternalMessage NewInternalMessage()
{
    TInternalMessage message;
    message.Values = emptyValues();
    return message;
}

TInternalMessage NewInternalMessageFor(const TIdentity &Identity)
{
    TInternalMessage message = NewInternalMessage();
    message.Identity = Identity;
    return message;
}

// Texts[3] is left out. The texts "a;b", "u", "h", "d", "e" become "a", TAB, "b;u;h;e", so the
// receiver finds exactly three separators.
std::string IdentityToText(const TIdentity &Identity)
{
    const auto &t = Identity.Texts;
    return replaceChar(t[0], ';', '\t') + ";" + replaceChar(t[1], ';', '\t') + ";"
           + replaceChar(t[2], ';', '\t') + ";" + replaceChar(t[4], ';', '\t');
}

// Splits at each ";" and then turns TABs back into ";"; the other order would split inside a text.
// Missing parts become empty and parts beyond the fourth are ignored: "x;y" sets the first two
// texts and empties the rest. Texts[3] is cleared, so a display name held before does not survive.
void IdentityFromText(std::string_view Text, TIdentity &Identity)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = Text.find(';', start);
        parts.emplace_back(Text.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    while (parts.size() < 4)
        parts.emplace_back();
    Identity.Texts[0] = replaceChar(parts[0], '\t', ';');
    Identity.Texts[1] = replaceChar(parts[1], '\t', ';');
    Identity.Texts[2] = replaceChar(parts[2], '\t', ';');
    Identity.Texts[3].clear();
    Identity.Texts[4] = replaceChar(parts[3], '\t', ';');
}

void WriteInternalMessage(const TInternalMessage &Message, platform::Stream &Stream)
{
    try {
        std::vector<Variant> root;
        // Reserving header and values together lets the array be filled with one allocation.
        root.reserve(RootHeaderCount + Message.Values.size());
        root.push_back(Variant::ofInt(Message.Code));
        root.push_back(Variant::ofText(IdentityToText(Message.Identity)));
        root.push_back(Variant::ofText(Message.Str1));
        root.push_back(Variant::ofText(Message.Str2));
        root.push_back(Variant::ofInt(Message.Int1));
        root.push_back(Variant::ofText(Message.Str3));
        root.push_back(Variant::ofText(Message.Str4));
        root.insert(root.end(), Message.Values.begin(), Message.Values.end());
        TVariant2StreamConverter converter;
        converter.Stream = &Stream;
        converter.WriteVariantArray(RootName, Variant::ofArray(std::move(root)));
    } catch (const std::exception &e) {
        // The suite's writer gives up quietly; the reader of a partial message reports it.
        qCWarning(lcCore) << "Writing internal message" << Message.Code
                          << "failed:" << platform::exceptionText(e);
    }
}

// Works in two stages with different outcomes. If the array cannot be read, the result is the
// unreadable message; if a single element fails to convert, the fields before it are kept. A
// failure at element 4, for example, leaves Code, Identity, Str1 and Str2 set and the rest at
// their defaults.
TInternalMessage ReadInternalMessage(platform::Stream &Stream)
{
    TInternalMessage message = NewInternalMessage();
    Variant root;
    try {
        TVariant2StreamConverter converter;
        converter.Stream = &Stream;
        converter.ReadVariantArray(RootName, root);
    } catch (const std::exception &error) {
        qCWarning(lcCore) << "Reading an internal message failed:"
                          << platform::exceptionText(error);
        return UnreadableInternalMessage(error.what());
    }
    std::vector<Variant> &e = root.elements();
    try {
        // Fields whose element is missing keep their defaults.
        if (e.size() > 0)
            message.Code = static_cast<std::int32_t>(e[0].convertedTo(varInteger).toInt());
        if (e.size() > 1)
            IdentityFromText(e[1].toText(), message.Identity);
        if (e.size() > 2)
            message.Str1 = e[2].toText();
        if (e.size() > 3)
            message.Str2 = e[3].toText();
        if (e.size() > 4)
            message.Int1 = static_cast<std::int32_t>(e[4].convertedTo(varInteger).toInt());
        if (e.size() > 5)
            message.Str3 = e[5].toText();
        // More than six elements means at least seven, so the erase below stays within the array.
        // The value list takes the length that was sent: 28 elements give 21 values, and exactly 7
        // give an empty list. With fewer than seven the 21 empty texts remain.
        if (e.size() > 6) {
            message.Str4 = e[6].toText();
            // The root's own array becomes the values, so a large message is never held twice.
            e.erase(e.begin(), e.begin() + RootHeaderCount);
            message.Values = std::move(e);
        }
    } catch (const std::exception &e) {
        // The message keeps what was converted so far.
        qCWarning(lcCore) << "Converting the values of internal message" << message.Code
                          << "failed:" << platform::exceptionText(e);
    }
    return message;
}

TInternalMessage UnreadableInternalMessage(std::string_view Reason)
{
    TInternalMessage message = NewInternalMessage();
    message.Code = UnreadableMessageCode;
    // Index 20 is the last of the 21 entries made by NewInternalMessage, so
    // InternalMessageValueCount must not fall below 21.
    message.Values[20] = Variant::ofText(std::string(Reason));
    message.Values[19] = Variant::ofText(UnreadableMessageMarker);
    return message;
}

// The signed index is checked against both ends before the cast, because a negative one would turn
// into a huge unsigned position. Received lists can be shorter than 21 entries, in which case a
// missing value reads as null.
Variant GetMessageValue(const std::vector<Variant> &Values, std::int64_t Index)
{
    if (Index < 0 || Index >= static_cast<std::int64_t>(Values.size()))
        return Variant::null();
    return Values[static_cast<std::size_t>(Index)];
}

// The vector is copied, so adding or removing entries in the message's list afterwards does not
// alter the result.
TClientBackData NewClientBackData(const std::vector<Variant> &Values)
{
    return TClientBackData{Values};
}

} // namespace core
