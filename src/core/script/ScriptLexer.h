#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core::script {

// One token of the script language, with the line and column where it starts.
struct Token
{
    enum Kind { Name, Keyword, Integer, Decimal, Text, Symbol, End };
    Kind kind = End;
    std::string text; // lower-cased for keywords; the symbol itself; the decoded text
    std::int64_t integer = 0;
    double decimal = 0;
    int line = 1;
    int column = 1;
};

// Splits a script into tokens: names and keywords without regard to case, integer and decimal
// literals, quoted texts with doubled quotes and #nn codes, the operators, and skips the three
// comment forms. Raises a compile ScriptError on a character or literal it cannot read.
std::vector<Token> tokenize(std::string_view source);

} // namespace core::script
