/*
 * Turns a filter text into a tree of comparisons and applies the tree in two ways: testing records
 * in memory and writing an SQL condition with bound values. parse drives Parser, which takes one
 * token at a time from Lexer, converts each value to its field's kind and raises DataSetError at
 * the first mistake. The tree keeps field positions, not names, so it fits only records and
 * columns in that same field order. evalNode and sqlNode walk it alike and must agree, above all
 * on empty fields under NOT.
 */
#include "platform/tables/FilterExpression.h"

#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <cctype>
#include <cmath>

namespace platform {

// And and Or own both children, Not has its operand in left and a null right, Compare fills field,
// op and value instead. The tree walkers dereference children by kind without a null test, so a
// new kind must keep to this shape.
struct FilterExpression::Node
{
    enum class Kind { And, Or, Not, Compare } kind = Kind::Compare;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    int field = -1;
    Op op = Op::Equal;
    FieldValue value;
};

namespace {

[[noreturn]] void syntaxError(std::string_view text, const std::string &why)
{
    throw DataSetError("Ung\xFCltiger Filter '" + std::string(text) + "': " + why);
}

// Bytes from 0x80 up count as letters, so a Windows-1252 umlaut in a field name needs no brackets.
// The cast is needed because isalnum is undefined for negative char values.
bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

struct Token
{
    enum class Type { End, Name, Number, Text, Op, Open, Close } type = Type::End;
    std::string text;
};

// Splits a filter text into names, numbers, quoted texts, operators and brackets.
class Lexer final
{
public:
    explicit Lexer(std::string_view text)
        : m_text(text)
    {}

    Token next()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        Token t;
        if (m_pos >= m_text.size())
            return t;
        const char c = m_text[m_pos];
        if (c == '(' || c == ')') {
            ++m_pos;
            t.type = c == '(' ? Token::Type::Open : Token::Type::Close;
            return t;
        }
        if (c == '\'' || c == '"') {
            t.type = Token::Type::Text;
            ++m_pos;
            // The quote that opened the text also closes it; the other kind is an ordinary
            // character. A doubled quote stands for one, so 'a''b' gives a'b.
            for (;;) {
                if (m_pos >= m_text.size())
                    syntaxError(m_text, "Anf\xFChrungszeichen fehlt");
                if (m_text[m_pos] == c) {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        t.text += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                t.text += m_text[m_pos++];
            }
            return t;
        }
        if (c == '[') {
            const auto end = m_text.find(']', m_pos);
            if (end == std::string_view::npos)
                syntaxError(m_text, "']' fehlt");
            t.type = Token::Type::Name;
            t.text = std::string(m_text.substr(m_pos + 1, end - m_pos - 1));
            m_pos = end + 1;
            return t;
        }
        if (c == '=' || c == '<' || c == '>' || c == '!') {
            t.type = Token::Type::Op;
            t.text = c;
            ++m_pos;
            if (m_pos < m_text.size()
                && (m_text[m_pos] == '=' || (c == '<' && m_text[m_pos] == '>'))) {
                t.text += m_text[m_pos++];
            }
            if (t.text == "!")
                syntaxError(m_text, "unbekannter Operator");
            return t;
        }
        // A sign belongs to a number only when a digit or point follows; any other + or - ends in
        // the error below.
        const bool sign = (c == '-' || c == '+') && m_pos + 1 < m_text.size()
                          && (std::isdigit(static_cast<unsigned char>(m_text[m_pos + 1]))
                              || m_text[m_pos + 1] == '.');
        if (sign || std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            t.type = Token::Type::Number;
            t.text += m_text[m_pos++];
            // A sign continues the number only right after e or E: 1e-5 is one token, 1-5 splits
            // into 1 and -5. Whether the text is a valid number is decided later, in the
            // conversion.
            while (m_pos < m_text.size()
                   && (std::isdigit(static_cast<unsigned char>(m_text[m_pos]))
                       || m_text[m_pos] == '.' || m_text[m_pos] == ',' || m_text[m_pos] == 'e'
                       || m_text[m_pos] == 'E'
                       || ((m_text[m_pos] == '-' || m_text[m_pos] == '+')
                           && (m_text[m_pos - 1] == 'e' || m_text[m_pos - 1] == 'E')))) {
                t.text += m_text[m_pos++];
            }
            return t;
        }
        if (isNameChar(c)) {
            t.type = Token::Type::Name;
            while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
                t.text += m_text[m_pos++];
            return t;
        }
        syntaxError(m_text, std::string("unerwartetes Zeichen '") + c + "'");
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Recursive descent over: or := and {OR and}; and := not {AND not}; not := NOT not | primary;
// primary := ( or ) | name op value | value op name.
class Parser final
{
public:
    // Each parse method expects m_tok to hold the token it must look at, so the first one is read
    // here, after m_lexer has been set.
    Parser(std::string_view text, const std::vector<FieldDef> &fields)
        : m_text(text)
        , m_lexer(text)
        , m_fields(fields)
    {
        advance();
    }

    std::unique_ptr<FilterExpression::Node> parseAll()
    {
        auto node = parseOr();
        // In A=1 B=2 parseOr stops at B. Without this test the rest would be dropped silently and
        // the filter would pass too much.
        if (m_tok.type != Token::Type::End)
            syntaxError(m_text, "unerwartet: '" + m_tok.text + "'");
        return node;
    }

private:
    using Node = FilterExpression::Node;
    using Op = FilterExpression::Op;

    void advance() { m_tok = m_lexer.next(); }
    bool isKeyword(const char *word) const
    {
        return m_tok.type == Token::Type::Name && Cp1252::sameText(m_tok.text, word);
    }

    std::unique_ptr<Node> join(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    // OR binds weakest: A=1 OR B=2 AND C=3 becomes Or(A=1, And(B=2, C=3)), because parseAnd takes
    // both later comparisons before this loop goes on.
    std::unique_ptr<Node> parseOr()
    {
        auto node = parseAnd();
        while (isKeyword("OR")) {
            advance();
            node = join(Node::Kind::Or, std::move(node), parseAnd());
        }
        return node;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto node = parseNot();
        while (isKeyword("AND")) {
            advance();
            node = join(Node::Kind::And, std::move(node), parseNot());
        }
        return node;
    }

    // NOT binds tighter than AND: NOT A=1 AND B=2 is And(Not(A=1), B=2). Brackets leave no node;
    // the shape of the tree carries the grouping.
    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword("NOT")) {
            advance();
            return join(Node::Kind::Not, parseNot(), nullptr);
        }
        if (m_tok.type == Token::Type::Open) {
            advance();
            auto node = parseOr();
            if (m_tok.type != Token::Type::Close)
                syntaxError(m_text, "')' fehlt");
            advance();
            return node;
        }
        return parseCompare();
    }

    int fieldIndex(const std::string &name) const
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (Cp1252::sameText(m_fields[i].name, name))
                return static_cast<int>(i);
        }
        return -1;
    }

    // For a value written first: 5 < PRIO is stored as PRIO > 5. Equal and NotEqual read the same
    // both ways.
    static Op flip(Op op)
    {
        switch (op) {
        case Op::Less:
            return Op::Greater;
        case Op::Greater:
            return Op::Less;
        case Op::LessEqual:
            return Op::GreaterEqual;
        case Op::GreaterEqual:
            return Op::LessEqual;
        default:
            return op;
        }
    }

    Op parseOp()
    {
        if (m_tok.type != Token::Type::Op)
            syntaxError(m_text, "Vergleichsoperator erwartet");
        const std::string t = m_tok.text;
        advance();
        if (t == "=" || t == "==")
            return Op::Equal;
        if (t == "<>" || t == "!=")
            return Op::NotEqual;
        if (t == "<")
            return Op::Less;
        if (t == ">")
            return Op::Greater;
        if (t == "<=")
            return Op::LessEqual;
        if (t == ">=")
            return Op::GreaterEqual;
        syntaxError(m_text, "unbekannter Operator '" + t + "'");
    }

    // Accepts the field on either side. Whichever operand comes second is still in m_tok when the
    // branches meet, so the one advance at the end serves both orders.
    std::unique_ptr<Node> parseCompare()
    {
        auto node = std::make_unique<Node>();
        Token valueTok;
        if (m_tok.type == Token::Type::Name) {
            node->field = fieldIndex(m_tok.text);
            if (node->field < 0)
                syntaxError(m_text, "Feld '" + m_tok.text + "' nicht gefunden");
            advance();
            node->op = parseOp();
            valueTok = m_tok;
        } else if (m_tok.type == Token::Type::Number || m_tok.type == Token::Type::Text) {
            valueTok = m_tok;
            advance();
            node->op = flip(parseOp());
            if (m_tok.type != Token::Type::Name || (node->field = fieldIndex(m_tok.text)) < 0)
                syntaxError(m_text, "Feldname erwartet");
        } else {
            syntaxError(m_text, "Feldname erwartet");
        }
        // A bare name is allowed as a value, so ISMAIL=True needs no quotes. It is taken as text:
        // in A=B the B is not looked up as a field.
        if (valueTok.type != Token::Type::Number && valueTok.type != Token::Type::Text
            && valueTok.type != Token::Type::Name) {
            syntaxError(m_text, "Wert erwartet");
        }
        const FieldDef &def = m_fields[static_cast<std::size_t>(node->field)];
        if (def.kind == FieldKind::Blob)
            syntaxError(m_text, "Blobfeld '" + def.name + "' kann nicht gefiltert werden");
        std::string text = valueTok.text;
        // Filter numbers are written with a point; the local decimal comma is taken too.
        if (valueTok.type == Token::Type::Number) {
            for (char &c : text) {
                if (c == '.')
                    c = formatSettings().decimalSeparator;
            }
        }
        if (!fieldValueFromText(def.kind, text, node->value))
            syntaxError(m_text, "'" + valueTok.text + "' passt nicht zu Feld '" + def.name + "'");
        // Under a decimal comma 1.5 was turned into 1,5 above; a text field gets 1.5 back.
        if (valueTok.type == Token::Type::Number
            && (def.kind == FieldKind::String || def.kind == FieldKind::Memo))
            node->value = valueTok.text; // a number compared with a text field keeps its spelling
        advance();
        return node;
    }

    std::string_view m_text;
    Lexer m_lexer;
    const std::vector<FieldDef> &m_fields;
    Token m_tok;
};

// An empty field fails its comparison and a Not above it then passes: NOT PRIO=1 accepts a record
// with an empty PRIO, PRIO<>1 does not. A record too short for the field position raises
// out_of_range.
bool evalNode(const FilterExpression::Node &n, const std::vector<FieldValue> &record)
{
    using Kind = FilterExpression::Node::Kind;
    switch (n.kind) {
    case Kind::And:
        return evalNode(*n.left, record) && evalNode(*n.right, record);
    case Kind::Or:
        return evalNode(*n.left, record) || evalNode(*n.right, record);
    case Kind::Not:
        return !evalNode(*n.left, record);
    case Kind::Compare:
        return FilterExpression::compare(
            record.at(static_cast<std::size_t>(n.field)), n.op, n.value);
    }
    return false;
}

// Brackets around each node keep SQL precedence from regrouping the tree. The text and params grow
// in the same left-to-right walk, so the n-th ? belongs to the n-th entry: A=1 AND B=2 gives ((A =
// ?) AND (B = ?)) with 1, then 2, if column returns the bare names.
void sqlNode(const FilterExpression::Node &n,
             std::string &sql,
             std::vector<std::pair<int, FieldValue>> &params,
             const std::function<std::string(int)> &column)
{
    using Kind = FilterExpression::Node::Kind;
    switch (n.kind) {
    case Kind::And:
    case Kind::Or:
        sql += '(';
        sqlNode(*n.left, sql, params, column);
        sql += n.kind == Kind::And ? " AND " : " OR ";
        sqlNode(*n.right, sql, params, column);
        sql += ')';
        return;
    case Kind::Not:
        // An empty field passes no comparison, so NOT of one passes it (as in the in-memory
        // test); SQL's three-valued NOT would drop it.
        sql += "(NOT coalesce(";
        sqlNode(*n.left, sql, params, column);
        sql += ", 0))";
        return;
    case Kind::Compare: {
        // Indexed by Op, so the order must follow the enum: LessEqual is 4 and gives <=.
        static const char *const ops[] = {" = ", " <> ", " < ", " > ", " <= ", " >= "};
        sql += '(';
        sql += column(n.field);
        sql += ops[static_cast<int>(n.op)];
        sql += "?)";
        params.emplace_back(n.field, n.value);
        return;
    }
    }
}

// Both values must be non-empty, which compare makes sure of; std::get would throw on an empty one
// reaching num. Texts compare as unsigned bytes, so a Windows-1252 umlaut comes after z.
int compareValues(const FieldValue &a, const FieldValue &b)
{
    if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) {
        const std::string *sa = std::get_if<std::string>(&a);
        const std::string *sb = std::get_if<std::string>(&b);
        if (sa && sb)
            return sa->compare(*sb) < 0 ? -1 : (*sa == *sb ? 0 : 1);
        // SQLite orders numbers before texts.
        return sa ? 1 : -1;
    }
    const auto num = [](const FieldValue &v) {
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return static_cast<long double>(*i);
        return static_cast<long double>(std::get<double>(v));
    };
    // Compared as integers, because long double is no wider than double on some platforms and
    // would merge neighbours above 2^53.
    if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b)) {
        const auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    const long double x = num(a), y = num(b);
    return x < y ? -1 : (x == y ? 0 : 1);
}

} // namespace

FilterExpression::FilterExpression(std::unique_ptr<Node> root)
    : m_root(std::move(root))
{}

// Stands here because unique_ptr needs the complete Node to delete it, and the header just
// declares it.
FilterExpression::~FilterExpression() = default;

// parseAll returns a node or throws, so m_root is never null and matches and appendSql need no
// test. The tree keeps no reference to text or fields; both may go after the call.
std::unique_ptr<FilterExpression> FilterExpression::parse(std::string_view text,
                                                          const std::vector<FieldDef> &fields)
{
    bool blank = true;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            blank = false;
    }
    if (blank)
        return nullptr;
    Parser parser(text, fields);
    return std::unique_ptr<FilterExpression>(new FilterExpression(parser.parseAll()));
}

bool FilterExpression::matches(const std::vector<FieldValue> &record) const
{
    return evalNode(*m_root, record);
}

void FilterExpression::appendSql(std::string &sql,
                                 std::vector<std::pair<int, FieldValue>> &params,
                                 const std::function<std::string(int)> &column) const
{
    sqlNode(*m_root, sql, params, column);
}

bool FilterExpression::compare(const FieldValue &field, Op op, const FieldValue &value)
{
    if (std::holds_alternative<std::monostate>(field)
        || std::holds_alternative<std::monostate>(value))
        return false;
    const int c = compareValues(field, value);
    switch (op) {
    case Op::Equal:
        return c == 0;
    case Op::NotEqual:
        return c != 0;
    case Op::Less:
        return c < 0;
    case Op::Greater:
        return c > 0;
    case Op::LessEqual:
        return c <= 0;
    case Op::GreaterEqual:
        return c >= 0;
    }
    return false;
}

// When the answer is false, out stays unchanged. The type stored matters: compareValues puts texts
// after all numbers, so a number left as text would never equal a numeric field.
bool fieldValueFromText(FieldKind kind, std::string_view text, FieldValue &out)
{
    switch (kind) {
    case FieldKind::AutoInc:
    case FieldKind::Integer: {
        if (auto i = TryStrToInt(text)) {
            out = *i;
            return true;
        }
        // 1e3 becomes the integer 1000; 1.5 stays a double, so PRIO>1.5 passes 2 but not 1. The
        // limit lies below 2^63, about 9.22e18, from where the cast is undefined.
        if (auto f = TryStrToFloat(text)) {
            // A fraction compared with an integer field keeps its value.
            if (std::floor(*f) == *f && std::fabs(*f) < 9.0e18)
                out = static_cast<std::int64_t>(*f);
            else
                out = *f;
            return true;
        }
        return false;
    }
    case FieldKind::Boolean:
        if (Cp1252::sameText(text, "True") || Cp1252::sameText(text, "T")) {
            out = std::int64_t(1);
            return true;
        }
        if (Cp1252::sameText(text, "False") || Cp1252::sameText(text, "F")) {
            out = std::int64_t(0);
            return true;
        }
        // Any non-zero number is stored as 1, so ISMAIL=5 means ISMAIL=True.
        if (auto i = TryStrToInt(text)) {
            out = std::int64_t(*i != 0);
            return true;
        }
        return false;
    case FieldKind::Float:
    case FieldKind::Currency:
        if (auto f = TryStrToFloat(text)) {
            out = *f;
            return true;
        }
        return false;
    case FieldKind::Date:
    case FieldKind::DateTime:
        if (auto d = TryStrToDateTime(text)) {
            out = *d;
            return true;
        }
        // A text that is no date may still be a plain number, which is stored as it is.
        if (auto f = TryStrToFloat(text)) {
            out = *f;
            return true;
        }
        return false;
    case FieldKind::String:
    case FieldKind::Memo:
    case FieldKind::Blob:
        // An empty text becomes a string of length 0, not the empty value, so comparing with it
        // does not find empty fields.
        out = std::string(text);
        return true;
    }
    return false;
}

} // namespace platform
