#pragma once

#include <QStringView>

#include <vector>

namespace platform {

// A web or file address found in plain text: its first character and its length.
struct TextLink
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool operator==(const TextLink &) const = default;
};

// The addresses in a text in the forms the suite writes: "http://", "https://", "ftp://",
// "mailto:", "file://" (blanks written as "*") and "www.". An address starts a word and runs
// to the next blank or angle bracket or quote; closing punctuation at its end belongs to the
// sentence, not to the address. A prefix alone is no address.
std::vector<TextLink> FindTextLinks(QStringView text);

} // namespace platform
