#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace office {

struct TACC;

// One entry of an account choice: the shown text and the account (owned by the store).
struct TAccountEntry
{
    std::string Text;
    TACC *Account = nullptr;
};
using TAccountList = std::vector<TAccountEntry>;

// The destination of one send, read from a destination line.
class TSDObject final
{
public:
    std::string To;
    std::string Cc;
    std::string Bcc;
    std::string Account; // Name of the sending account
    std::string AccountCaption;
    std::string Untagged;
    std::string AutoBcc;
    bool ReadReceipt = false;
    std::int32_t Priority = 0; // 0 normal, 1 low, 2 high

    // Empties the texts; the priority becomes 1 (low), as the suite's dialog expects.
    void Clear();
    // Reads `line`; Account is the Name of the first entry of `accounts` whose Caption equals
    // the line's account caption (case-sensitive), else empty.
    void ParseDestination(std::string_view line, const TAccountList *accounts);
};

// Reads a destination line: the words between "[" and "]", untagged ones and tagged parts.
class TEmailParser final
{
public:
    std::vector<std::string> Words;
    std::string Untagged;
    std::string To;
    std::string Cc;
    std::string Bcc;
    std::string AccountCaption;
    bool ReadReceipt = false;
    std::int32_t Priority = 0;

    void SplitWords(std::string_view text);
    void ParseLine(std::string_view line);
};

// Checks, formats and splits the address fields of the send dialog.
class TEmailLineParser final
{
public:
    std::vector<std::string> Words;

    void SplitWords(std::string_view text);
    // The index of the first field that is no valid address field, or -1. A field holding a
    // control character, or a word with more than one "@", is not valid.
    int FindInvalidAddress(const std::vector<std::string> &fields);
    // "Hans h@f, Eva e@f" becomes "Hans <h@f>, Eva <e@f>"; words after the last address go.
    void FormatAddresses(std::string_view text, std::string &result);
    // The part up to the end of the first address, and the further parts joined by blanks.
    void SplitFirstAddress(std::string_view text, std::string &first, std::string &rest);
};

// Every ",", ";" and no-break space becomes a blank; "<", ">" and the double quote go; soft
// hyphens are resolved as ResolveInvisibleCharacters says.
void NormalizeAddressText(std::string &text);
// The invisible characters that text copied from a web page brings along (the format
// characters: soft hyphen, zero-width spaces and joiners, direction marks, byte-order mark).
bool IsInvisibleCharacter(QChar c);
// The invisible characters of an address text, word by word (a word ends at a blank, a comma
// or a semicolon): where they cut a word into pieces that each hold one "@", they become one
// blank between those addresses; elsewhere they go, so an address broken up for hyphenation is
// one address again, and two addresses run together keep their two "@", which the check
// refuses. `pos`, when given, is a caret position, kept on its character.
QString ResolveInvisibleCharacters(const QString &text, int *pos = nullptr);
// Every run of blanks becomes one blank.
void CollapseBlanks(std::string_view text, std::string &result);
// The five lines "to=", "cc=", "bcc=", "ac=", "autobcc=", each ended by CR LF.
void GetAddressLines(const TSDObject &destination, std::string &text);

// The address spans of a field as the first-address split cuts it: at each "@" the span runs
// to the next blank, "," or ";" (or the end); each span begins after the previous one's
// separator (a no-break space is one). Pairs of 0-based [begin, end) positions in `text` itself, so
// an edit can mark them.
std::vector<std::pair<int, int>> AddressSpans(std::string_view text);

} // namespace office
