/*
 * Reads destination lines into their parts and checks, formats and splits address fields.
 * TSDObject::ParseDestination runs a TEmailParser over the line, copies its results and looks up
 * the account by caption; GetAddressLines later turns such an object into text lines. The check,
 * the formatter and the first-address split of TEmailLineParser work on a copy that has passed
 * through NormalizeAddressText, so they meet blanks as the only separator. Both parsers leave
 * their last split in Words, which the next call overwrites.
 */
#include "sending/EmailParser.h"

#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "sending/Accounts.h"

#include <algorithm>
#include <array>

namespace office {

namespace {

constexpr char kNoBreakSpace = '\xA0';

// Cut at every single blank: two blanks give an empty word, a trailing blank none.
void splitAtBlanks(std::string_view text, std::vector<std::string> &words)
{
    words.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a  b " gives "a", "" and "b". The empty word matters to ParseLine, where it can stand
        // as the empty value of a tag.
        if (text[i] == ' ') {
            words.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        words.emplace_back(text.substr(start));
}

// Addresses are separated by blanks, commas and semicolons, whichever way mail goes out; a
// no-break space (copied from a web page or an HTML mail) separates as a blank does.
bool isAddressSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';' || c == kNoBreakSpace;
}

// The part of the destination that the current word belongs to. No tag leads back to Untagged, so
// untagged words can only stand before the first tag.
enum class Mode { Untagged, To, Cc, Bcc, Account, ReadReceipt, Priority };

// The whole word must equal the tag, so "to:a@b" is no tag. Without a match the mode is left
// alone, which lets several words follow one tag.
bool tagMode(std::string_view lowerWord, Mode &mode)
{
    static const std::array<std::pair<std::string_view, Mode>, 6> tags = {{
        {"to:", Mode::To},
        {"cc:", Mode::Cc},
        {"bcc:", Mode::Bcc},
        {"ac:", Mode::Account},
        {"lesebest\xE4tigung:", Mode::ReadReceipt},
        {"priority:", Mode::Priority},
    }};
    for (const auto &[tag, tagged] : tags) {
        if (lowerWord == tag) {
            mode = tagged;
            return true;
        }
    }
    return false;
}

} // namespace

void TSDObject::Clear()
{
    for (std::string *field : {&To, &Cc, &Bcc, &Account, &AccountCaption, &Untagged, &AutoBcc})
        field->clear();
    ReadReceipt = false;
    Priority = 1;
}

// The parser is new for each call, so a line without these tags gives no read receipt and priority
// 0. AutoBcc is not part of the line and keeps its value.
void TSDObject::ParseDestination(std::string_view line, const TAccountList *accounts)
{
    TEmailParser parser;
    parser.ParseLine(line);
    To = parser.To;
    Cc = parser.Cc;
    Bcc = parser.Bcc;
    AccountCaption = parser.AccountCaption;
    Untagged = parser.Untagged;
    ReadReceipt = parser.ReadReceipt;
    Priority = parser.Priority;
    // Cleared before the search, so an account from an earlier line cannot survive when no caption
    // matches.
    Account.clear();
    if (accounts == nullptr)
        return;
    for (const TAccountEntry &entry : *accounts) {
        if (entry.Account != nullptr && entry.Account->Caption == AccountCaption) {
            Account = entry.Account->Name;
            return;
        }
    }
}

void TEmailParser::SplitWords(std::string_view text)
{
    splitAtBlanks(text, Words);
}

// "[ a@b to: c@d e@f cc: g@h ]" gives Untagged "a@b", To "c@d e@f" and Cc "g@h". Words before "["
// are skipped, and reading stops at the closing "]".
void TEmailParser::ParseLine(std::string_view line)
{
    // Only the texts are reset here; ReadReceipt and Priority change only when their tag has a
    // value.
    for (std::string *field : {&Untagged, &To, &Cc, &Bcc, &AccountCaption})
        field->clear();
    std::array<std::string, 5> separators;
    Mode mode = Mode::Untagged;
    bool inside = false;
    SplitWords(line);
    const std::size_t count = Words.size();
    std::size_t i = 0;
    while (i < count) {
        const std::string word = platform::Cp1252::lower(Words[i]);
        if (word == "[") {
            // The word after "[" is always a value, even a tag or "]".
            inside = true;
            ++i;
        } else {
            if (word == "]")
                break;
            if (!inside) {
                ++i;
                continue;
            }
            // Steps from the tag to its value. In "to:  cc: x" the two blanks put an empty word
            // after "to:", so To stays empty and "cc:" is still read as a tag.
            if (tagMode(word, mode))
                ++i;
        }
        // When "[" or a tag is the last word there is no value, and Words[i] would read past the
        // end.
        if (i == count)
            break;
        const std::string value = core::Trim(Words[i]);
        // Each field has its own separator, empty until its first value and a blank from then on,
        // so values are joined without a leading blank.
        auto append = [&](std::string &field, std::size_t slot) {
            field += separators[slot] + value;
            separators[slot] = " ";
        };
        switch (mode) {
        case Mode::Untagged:
            append(Untagged, 0);
            break;
        case Mode::To:
            append(To, 1);
            break;
        case Mode::Cc:
            append(Cc, 2);
            break;
        case Mode::Bcc:
            append(Bcc, 3);
            break;
        case Mode::Account:
            append(AccountCaption, 4);
            break;
        case Mode::ReadReceipt:
            // The value comes from the word as written, not the lower-cased one, so "ja" does not
            // count. This also holds for the priority words below.
            ReadReceipt = value == "Ja";
            break;
        case Mode::Priority:
            Priority = value == "Niedrig" ? 1 : value == "Wichtig" ? 2 : 0;
            break;
        }
        ++i;
    }
}

void TEmailLineParser::SplitWords(std::string_view text)
{
    splitAtBlanks(text, Words);
}

int TEmailLineParser::FindInvalidAddress(const std::vector<std::string> &fields)
{
    // Names may stand beside an address: "Hans h@f" passes, "Hans" alone fails. An empty field has
    // no words and passes. Normalizing first turns "a@b;c@d" into two words with one "@" each, so
    // it passes too.
    for (std::size_t index = 0; index < fields.size(); ++index) {
        std::string field = fields[index];
        NormalizeAddressText(field);
        SplitWords(field);
        const bool hasAt = field.find('@') != std::string::npos;
        // A tab or line break would reach the job's address lines and could forge one.
        bool invalid = (!hasAt && !Words.empty())
                       || std::any_of(field.begin(), field.end(), core::IsControlChar);
        // A lone "@" is no address, and two in one word are two addresses run together.
        for (const std::string &word : Words)
            invalid = invalid || word == "@" || std::count(word.begin(), word.end(), '@') > 1;
        if (invalid)
            return static_cast<int>(index);
    }
    return -1;
}

// The result is emptied before the text is copied, so text must not point into it.
void TEmailLineParser::FormatAddresses(std::string_view text, std::string &result)
{
    result.clear();
    std::string normal(text);
    NormalizeAddressText(normal);
    SplitWords(normal);
    std::size_t lastEnd = 0;
    for (const std::string &word : Words) {
        if (platform::Cp1252::lower(word).find('@') != std::string::npos) {
            result += " <" + word + ">,";
            // Marks the position just behind the comma of the latest address; 0 means none was
            // found.
            lastEnd = result.size();
        } else if (!word.empty()) {
            result += " " + word;
        }
    }
    // Normalizing removed the commas of the input, so a comma at the end can only come from an
    // address. "Hans h@f Tel" builds " Hans <h@f>, Tel" and is cut back to " Hans <h@f>". With no
    // address at all the words stay.
    if (!result.empty() && result.back() == ',')
        result.pop_back();
    else if (lastEnd > 0)
        result.resize(lastEnd - 1); // the words after the last address go with its comma
    CollapseBlanks(core::Trim(result), result);
}

// "Hans h@f;Eva e@f" gives first "Hans h@f" and rest "Eva e@f". Text behind the last address is
// dropped, and without an "@" both results are empty.
void TEmailLineParser::SplitFirstAddress(std::string_view text,
                                         std::string &first,
                                         std::string &rest)
{
    first.clear();
    rest.clear();
    std::string normal(text);
    NormalizeAddressText(normal);
    bool isFirst = true;
    for (const auto &[begin, end] : AddressSpans(normal)) {
        const std::string part
            = normal.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
        if (isFirst) {
            first = part;
            isFirst = false;
        } else {
            rest += (rest.empty() ? "" : " ") + part;
        }
    }
}

// "Hans h@f;Eva e@f" gives the spans [0, 8) and [9, 16); the name before an address belongs to its
// span.
std::vector<std::pair<int, int>> AddressSpans(std::string_view text)
{
    std::vector<std::pair<int, int>> spans;
    const int length = static_cast<int>(text.size());
    int start = 0;
    for (int p = 0; p < length; ++p) {
        if (text[static_cast<std::size_t>(p)] != '@')
            continue;
        int cut = p;
        while (cut < length && !isAddressSeparator(text[static_cast<std::size_t>(cut)]))
            ++cut;
        spans.emplace_back(start, cut);
        start = cut + 1;
        // A second "@" in the same word therefore opens no span of its own.
        p = cut; // the scan goes on after the cut
    }
    return spans;
}

bool IsInvisibleCharacter(QChar c)
{
    return c.category() == QChar::Other_Format;
}

QString ResolveInvisibleCharacters(const QString &text, int *pos)
{
    if (std::none_of(text.cbegin(), text.cend(), IsInvisibleCharacter))
        return text;
    const auto endsWord
        = [](QChar c) { return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';'); };
    const auto visible = [&](QChar c) { return !endsWord(c) && !IsInvisibleCharacter(c); };
    QString result;
    result.reserve(text.size());
    int caret = pos ? *pos : 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (endsWord(text.at(i))) {
            result += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < n && !endsWord(text.at(end)))
            ++end;
        // Its pieces between invisible characters: split only when each is one address.
        int pieces = 0;
        bool eachOneAddress = true;
        int ats = 0;
        qsizetype pieceLength = 0;
        // Runs one step past the word so that its last piece is closed too. Neighbouring invisible
        // characters leave a piece of length 0, which is not counted.
        for (qsizetype k = i; k <= end; ++k) {
            if (k == end || IsInvisibleCharacter(text.at(k))) {
                if (pieceLength > 0) {
                    ++pieces;
                    eachOneAddress = eachOneAddress && ats == 1;
                }
                ats = 0;
                pieceLength = 0;
            } else {
                ++pieceLength;
                ats += text.at(k) == QLatin1Char('@') ? 1 : 0;
            }
        }
        // With "|" for an invisible character, "a@b|c@d" has two pieces with one "@" each and is
        // split, while "ab|c@d" has a piece without "@" and becomes "abc@d".
        const bool split = pieces > 1 && eachOneAddress;
        for (qsizetype k = i; k < end; ++k) {
            const QChar c = text.at(k);
            if (!IsInvisibleCharacter(c)) {
                result += c;
                continue;
            }
            // One blank for a run, and only between two pieces of the word.
            const bool between = split && k > i && visible(text.at(k - 1))
                                 && std::any_of(text.cbegin() + k, text.cbegin() + end, visible);
            if (between)
                result += QLatin1Char(' ');
            else if (k < caret)
                --caret;
        }
        i = end;
    }
    if (pos)
        *pos = caret;
    return result;
}

void NormalizeAddressText(std::string &text)
{
    // The soft hyphen is the one invisible character Windows-1252 has.
    if (text.find('\xAD') != std::string::npos)
        text = platform::Cp1252::fromQString(
            ResolveInvisibleCharacters(platform::Cp1252::toQString(text)));
    std::string result;
    result.reserve(text.size());
    // Separators are replaced one for one, so "a, b" keeps two blanks and later yields an empty
    // word, which FormatAddresses skips.
    for (const char c : text) {
        if (c == ',' || c == ';' || c == kNoBreakSpace)
            result += ' ';
        else if (c != '<' && c != '>' && c != '"')
            result += c;
    }
    text = std::move(result);
}

void CollapseBlanks(std::string_view text, std::string &result)
{
    // Built apart from the result, because FormatAddresses passes the same string as source and
    // target. A run at the start or end shrinks to one blank but is not removed.
    std::string collapsed;
    collapsed.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ')
            continue;
        collapsed += c;
    }
    result = std::move(collapsed);
}

// Line breaks inside a field are not filtered here, so the fields need to have passed
// FindInvalidAddress. An empty field still gets its line, such as "cc=". The account name is
// written as it stands, without address formatting.
void GetAddressLines(const TSDObject &destination, std::string &text)
{
    TEmailLineParser parser;
    std::string to;
    std::string cc;
    std::string bcc;
    std::string autoBcc;
    parser.FormatAddresses(destination.To, to);
    parser.FormatAddresses(destination.Cc, cc);
    parser.FormatAddresses(destination.Bcc, bcc);
    parser.FormatAddresses(destination.AutoBcc, autoBcc);
    text = "to=" + to + "\r\ncc=" + cc + "\r\nbcc=" + bcc + "\r\nac=" + destination.Account
           + "\r\nautobcc=" + autoBcc + "\r\n";
}

} // namespace office
