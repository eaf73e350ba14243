/*
 * Turns script source into a token list in a single pass from left to right. The first character
 * after blanks and comments decides which reader takes the token, and that reader moves m_pos
 * behind it. Line and column are derived from m_pos, m_line and m_lineStart, so code that may
 * cross a line feed has to go through advance. The list ends with an End token, which the parser
 * relies on; the first unreadable input throws instead.
 */
#include "core/script/ScriptLexer.h"

#include "core/script/ScriptError.h"
#include "core/script/ScriptParser.h"

#include <array>
#include <charconv>
#include <cmath>

namespace core::script {

namespace {

// Compared with the lower-cased word, so entries must be lower case.
constexpr std::array<std::string_view, 21> Keywords
    = {"begin",  "end", "if",  "then", "else", "while", "do",  "repeat", "until", "for", "to",
       "downto", "div", "mod", "and",  "or",   "xor",   "not", "true",   "false", "null"};

// ASCII letters and the underscore; an umlaut in a name therefore ends it and is then refused by
// readSymbol.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

class Lexer
{
public:
    explicit Lexer(std::string_view s)
        : m_s(s)
    {}

    // The position is stored after blanks are skipped and before the token is read, so it marks
    // the token's first character. Each reader must consume something or fail, or this loop would
    // not end.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            skipBlanksAndComments();
            Token t;
            t.line = m_line;
            t.column = column();
            if (m_pos >= m_s.size()) {
                out.push_back(t);
                return out;
            }
            const char c = m_s[m_pos];
            if (isLetter(c))
                readName(t);
            else if (isDigit(c))
                readNumber(t);
            else if (c == '\'' || c == '#')
                readText(t);
            else
                readSymbol(t);
            countNesting(t);
            out.push_back(std::move(t));
        }
    }

private:
    // Reports where reading stopped, which can lie behind the token's start: "12ab" at the start
    // of a line gives column 3, and an unclosed comment gives the end of the source.
    [[noreturn]] void fail(const std::string &what) const
    {
        throw ScriptError(ScriptError::Compile,
                          "Zeile " + std::to_string(m_line) + ", Spalte " + std::to_string(column())
                              + ": " + what);
    }

    int column() const { return static_cast<int>(m_pos - m_lineStart) + 1; }

    // Brackets and blocks are counted as they are read, so a source of nothing but "(" ends
    // at the parser's limit rather than after its whole length is split into tokens. "end"
    // also closes what is not counted ("case", "try"): the count never exceeds the nesting.
    void countNesting(const Token &t)
    {
        const bool opens = (t.kind == Token::Symbol && t.text == "(")
                           || (t.kind == Token::Keyword && t.text == "begin");
        const bool closes = (t.kind == Token::Symbol && t.text == ")")
                            || (t.kind == Token::Keyword && t.text == "end");
        if (opens && ++m_nesting > Parser::MaxNesting)
            fail("Zu tief verschachtelt");
        // A stray closing token must not take the count below zero, or later openings could exceed
        // the limit unnoticed. The parser is the one to report it.
        if (closes && m_nesting > 0)
            --m_nesting;
    }

    // A line feed alone starts a new line, so CR LF counts once. In "a", line feed, "b" the feed
    // is at offset 1, m_lineStart becomes 2 and "b" gets column 1.
    void advance()
    {
        if (m_s[m_pos] == '\n') {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
        ++m_pos;
    }

    bool at(std::string_view what) const { return m_s.substr(m_pos, what.size()) == what; }

    // Comments do not nest: the first closing mark ends them. The jump over that mark may bypass
    // advance because it holds no line feed.
    void skipUntil(std::string_view closing)
    {
        while (m_pos < m_s.size() && !at(closing))
            advance();
        if (m_pos >= m_s.size())
            fail("Kommentar ohne Ende");
        m_pos += closing.size();
    }

    void skipBlanksAndComments()
    {
        while (m_pos < m_s.size()) {
            // Unsigned, because with a signed char the bytes from 128 up would be negative and
            // pass as blanks.
            const auto c = static_cast<unsigned char>(m_s[m_pos]);
            if (c <= ' ') {
                advance();
            } else if (at("//")) {
                // Stops in front of the line feed, so that the next pass counts it through
                // advance.
                while (m_pos < m_s.size() && m_s[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '{') {
                ++m_pos;
                skipUntil("}");
            } else if (at("(*")) {
                // Both characters are skipped before the search, so "(*)" opens a comment and does
                // not also close it.
                m_pos += 2;
                skipUntil("*)");
            } else {
                return;
            }
        }
    }

    void readName(Token &t)
    {
        const std::size_t start = m_pos;
        while (m_pos < m_s.size() && (isLetter(m_s[m_pos]) || isDigit(m_s[m_pos])))
            ++m_pos;
        t.text = std::string(m_s.substr(start, m_pos - start));
        std::string lower = t.text;
        for (char &ch : lower)
            ch = asciiLower(ch);
        // A name keeps its spelling for error messages and the parser compares it without case; a
        // keyword is stored in lower case, so "BEGIN" becomes "begin".
        t.kind = Token::Name;
        for (const std::string_view k : Keywords) {
            if (lower == k) {
                t.kind = Token::Keyword;
                t.text = lower;
            }
        }
    }

    void readNumber(Token &t)
    {
        const std::size_t start = m_pos;
        while (m_pos < m_s.size() && isDigit(m_s[m_pos]))
            ++m_pos;
        // A "." makes a decimal only when a digit follows, so "1..2" or "end." stay apart.
        const bool decimal = m_pos + 1 < m_s.size() && m_s[m_pos] == '.' && isDigit(m_s[m_pos + 1]);
        if (decimal) {
            ++m_pos;
            while (m_pos < m_s.size() && isDigit(m_s[m_pos]))
                ++m_pos;
        }
        const std::string_view digits = m_s.substr(start, m_pos - start);
        // "12ab" is refused rather than split into a number and a name. This also rules out
        // exponents such as "1e5".
        if (m_pos < m_s.size() && isLetter(m_s[m_pos]))
            fail("Ung\xFCltige Zahl");
        if (decimal) {
            t.kind = Token::Decimal;
            const auto res
                = std::from_chars(digits.data(), digits.data() + digits.size(), t.decimal);
            if (res.ec != std::errc() || !std::isfinite(t.decimal))
                fail("Ung\xFCltige Zahl");
        } else {
            t.kind = Token::Integer;
            const auto res
                = std::from_chars(digits.data(), digits.data() + digits.size(), t.integer);
            // The sign is a token of its own, so the limit is 9223372036854775807 even after a
            // minus.
            if (res.ec != std::errc())
                fail("Zahl zu gro\xDF");
        }
        t.text = std::string(digits);
    }

    // 'abc', 'it''s', #13#10 and any run of them side by side form one text.
    void readText(Token &t)
    {
        t.kind = Token::Text;
        while (m_pos < m_s.size() && (m_s[m_pos] == '\'' || m_s[m_pos] == '#')) {
            if (m_s[m_pos] == '#') {
                ++m_pos;
                const std::size_t start = m_pos;
                while (m_pos < m_s.size() && isDigit(m_s[m_pos]))
                    ++m_pos;
                int code = 256;
                const auto res = std::from_chars(m_s.data() + start, m_s.data() + m_pos, code);
                // With no digit after "#" from_chars reports an error, so a lone "#" is refused
                // like "#256".
                if (res.ec != std::errc() || code > 255)
                    fail("Ung\xFCltiger Zeichencode");
                t.text += static_cast<char>(code);
                continue;
            }
            ++m_pos;
            for (;;) {
                // A quoted part cannot span lines; a line break is written as #13#10. This also
                // keeps m_lineStart right, as no line feed is passed here.
                if (m_pos >= m_s.size() || m_s[m_pos] == '\n' || m_s[m_pos] == '\r')
                    fail("Text ohne Ende");
                if (m_s[m_pos] == '\'') {
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '\'') {
                        t.text += '\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                t.text += m_s[m_pos++];
            }
        }
    }

    void readSymbol(Token &t)
    {
        t.kind = Token::Symbol;
        // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
        for (const std::string_view two : {":=", "<>", "<=", ">="}) {
            if (at(two)) {
                t.text = std::string(two);
                m_pos += 2;
                return;
            }
        }
        const char c = m_s[m_pos];
        if (std::string_view("+-*/()=<>;,.").find(c) == std::string_view::npos)
            fail("Unerwartetes Zeichen");
        t.text = std::string(1, c);
        ++m_pos;
    }

    std::string_view m_s;
    std::size_t m_pos = 0;
    std::size_t m_lineStart = 0;
    int m_line = 1;
    int m_nesting = 0;
};

} // namespace

// The tokens hold copies of their text, so source need not outlive the call.
std::vector<Token> tokenize(std::string_view source)
{
    return Lexer(source).run();
}

} // namespace core::script
