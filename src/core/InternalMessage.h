#pragma once

#include "core/Variant.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Stream;
}

namespace core {

// The client identity of a sender: five texts, of which the first, second, third and fifth
// travel in a message (the second is the user name, the fourth the display name).
struct TIdentity
{
    std::array<std::string, 5> Texts;

    bool operator==(const TIdentity &) const = default;
};

// Entries of a new message's value list (indexes 0 to 20).
inline constexpr int InternalMessageValueCount = 21;
// The code of a message that could not be read, and the marker put at value 19.
inline constexpr std::int32_t UnreadableMessageCode = 5000;
inline constexpr const char *UnreadableMessageMarker = "Fehler(V2S)";

// The body of a pipe message of the suite, written as one variant array named "IMP".
struct TInternalMessage
{
    std::int32_t Code = -1;
    std::vector<Variant> Values;
    std::string Str1;
    std::string Str2;
    TIdentity Identity;
    std::int32_t Int1 = 0;
    std::string Str3;
    std::string Str4;
};

// A copy of a received message's values, handed to the message handlers.
struct TClientBackData
{
    std::vector<Variant> Values;
};

// Code -1, empty identity, 21 empty ANSI texts as values.
TInternalMessage NewInternalMessage();
TInternalMessage NewInternalMessageFor(const TIdentity &Identity);

// Writes the message at the stream's position. A failure of the converter is swallowed: the
// stream may then hold part of a message.
void WriteInternalMessage(const TInternalMessage &Message, platform::Stream &Stream);
// Reads a message written by WriteInternalMessage; never raises. Bytes that do not form one,
// or that would take more memory than the converter's budget for their size, give the
// unreadable message below.
TInternalMessage ReadInternalMessage(platform::Stream &Stream);
// The message of bytes that were not read: Code 5000, Int1 0, 21 empty texts as values with
// "Fehler(V2S)" at value 19 and the reason at value 20.
TInternalMessage UnreadableInternalMessage(std::string_view Reason);

// "s1;s2;s3;s5", each ";" inside a text carried as a TAB.
std::string IdentityToText(const TIdentity &Identity);
void IdentityFromText(std::string_view Text, TIdentity &Identity);

// The value at Index, or null when there is none.
Variant GetMessageValue(const std::vector<Variant> &Values, std::int64_t Index);
TClientBackData NewClientBackData(const std::vector<Variant> &Values);

} // namespace core
