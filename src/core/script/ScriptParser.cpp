/*
 * Builds the tree the interpreter runs, by recursive descent over the token list with one token of
 * lookahead. Statements call expression, which descends through simpleExpression and term to
 * factor; the deeper the level, the tighter its operators bind. Names are resolved here: variables
 * become slot numbers and functions become Builtin ids with a checked argument count, so the tree
 * needs no lookups at run time. The first error throws and the unique_ptrs free what was built so
 * far.
 */
#include "core/script/ScriptParser.h"

#include "core/script/ScriptError.h"
#include "core/script/ScriptLexer.h"

#include "platform/text/Cp1252.h"

#include <algorithm>

namespace core::script {

namespace {

// Both argument bounds are inclusive.
struct FunctionInfo
{
    std::string_view name;
    Builtin id;
    int minArgs;
    int maxArgs;
};

// callBuiltin indexes its arguments without a check, so these counts are what keeps args[2] valid
// for Copy. A new function needs a row here and a case there.
constexpr FunctionInfo Functions[] = {
    {"IntToStr", Builtin::IntToStr, 1, 1},
    {"StrToInt", Builtin::StrToInt, 1, 1},
    {"FloatToStr", Builtin::FloatToStr, 1, 1},
    {"StrToFloat", Builtin::StrToFloat, 1, 1},
    {"FormatFloat", Builtin::FormatFloat, 2, 2},
    {"Copy", Builtin::Copy, 3, 3},
    {"Pos", Builtin::Pos, 2, 2},
    {"Length", Builtin::Length, 1, 1},
    {"Trim", Builtin::Trim, 1, 1},
    {"UpperCase", Builtin::UpperCase, 1, 1},
    {"LowerCase", Builtin::LowerCase, 1, 1},
    {"Date", Builtin::Date, 0, 0},
    {"Now", Builtin::Now, 0, 0},
    {"DateToStr", Builtin::DateToStr, 1, 1},
    {"FormatDateTime", Builtin::FormatDateTime, 2, 2},
    {"Round", Builtin::Round, 1, 1},
    {"Trunc", Builtin::Trunc, 1, 1},
    {"Abs", Builtin::Abs, 1, 1},
};

// Needs a token list that ends with End, since current() does not check its index. The names are
// held by reference and must outlive the object.
class ParserImpl
{
public:
    ParserImpl(std::vector<Token> tokens, const std::vector<std::string> &names)
        : m_tokens(std::move(tokens))
        , m_names(names)
    {}

    std::unique_ptr<Stmt> program()
    {
        expectKeyword("begin");
        auto block = std::make_unique<Stmt>();
        block->kind = Stmt::Block;
        block->line = current().line;
        statementList(block->body);
        expectKeyword("end");
        expectSymbol(".");
        // A second statement list or any leftover word behind the final "." is an error, not
        // ignored.
        if (current().kind != Token::End)
            fail("Text nach 'end.'");
        return block;
    }

private:
    // Counts the parser's own recursion, so deep nesting ends as an error, not a stack overflow.
    class Nesting
    {
    public:
        // Held by statement, expression and factor, so a bracket costs two levels: "(1)" passes
        // expression, factor, expression, factor and reaches four. Leaving a function gives its
        // level back, so neighbours do not add up. If the constructor throws, the destructor does
        // not run, but the parse is over then anyway.
        explicit Nesting(ParserImpl &p)
            : m_p(p)
        {
            if (++m_p.m_nesting > Parser::MaxNesting)
                m_p.fail("Zu tief verschachtelt");
        }
        ~Nesting() { --m_p.m_nesting; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        ParserImpl &m_p;
    };

    // Points at the current token, so callers check a token before they move past it.
    [[noreturn]] void fail(const std::string &what) const
    {
        const Token &t = current();
        throw ScriptError(ScriptError::Compile,
                          "Zeile " + std::to_string(t.line) + ", Spalte " + std::to_string(t.column)
                              + ": " + what);
    }

    const Token &current() const { return m_tokens[m_pos]; }
    // Stays on End, which keeps current() valid however often this is called.
    void next()
    {
        if (m_tokens[m_pos].kind != Token::End)
            ++m_pos;
    }
    // The kind is compared too, because the quoted text 'begin' has the same text as the keyword.
    bool isKeyword(std::string_view k) const
    {
        return current().kind == Token::Keyword && current().text == k;
    }
    bool isSymbol(std::string_view s) const
    {
        return current().kind == Token::Symbol && current().text == s;
    }
    void expectKeyword(std::string_view k)
    {
        if (!isKeyword(k))
            fail("'" + std::string(k) + "' erwartet");
        next();
    }
    void expectSymbol(std::string_view s)
    {
        if (!isSymbol(s))
            fail("'" + std::string(s) + "' erwartet");
        next();
    }

    // The index found is the slot used at run time, so the names must be in the order of the
    // variables given to the interpreter. Case is ignored, and of two equal names the first wins;
    // -1 means unknown.
    int variableSlot(const std::string &name) const
    {
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (platform::Cp1252::sameText(m_names[i], name))
                return static_cast<int>(i);
        }
        return -1;
    }

    const FunctionInfo *function(const std::string &name) const
    {
        for (const FunctionInfo &f : Functions) {
            if (platform::Cp1252::sameText(f.name, name))
                return &f;
        }
        return nullptr;
    }

    // A ";" separates statements, and one before "end" is allowed because an empty statement
    // follows it: "a := 1; end" gives a list of two.
    void statementList(std::vector<std::unique_ptr<Stmt>> &list)
    {
        list.push_back(statement());
        while (isSymbol(";")) {
            next();
            list.push_back(statement());
        }
    }

    std::unique_ptr<Stmt> statement()
    {
        Nesting guard(*this);
        auto s = std::make_unique<Stmt>();
        s->line = current().line;
        if (isKeyword("begin")) {
            next();
            s->kind = Stmt::Block;
            statementList(s->body);
            expectKeyword("end");
        } else if (isKeyword("if")) {
            next();
            s->kind = Stmt::If;
            s->expr = expression();
            expectKeyword("then");
            s->body.push_back(statement());
            // An "else" goes to the nearest "if", since the inner statement call sees it first. A
            // ";" before "else" ends the whole "if", and the "else" then fails in the enclosing
            // list.
            if (isKeyword("else")) {
                next();
                s->body.push_back(statement());
            }
        } else if (isKeyword("while")) {
            next();
            s->kind = Stmt::While;
            s->expr = expression();
            expectKeyword("do");
            s->body.push_back(statement());
        } else if (isKeyword("repeat")) {
            next();
            s->kind = Stmt::Repeat;
            // Takes a whole list without "begin", as "until" marks its end; the other loops take
            // one statement.
            statementList(s->body);
            expectKeyword("until");
            s->expr = expression();
        } else if (isKeyword("for")) {
            next();
            s->kind = Stmt::For;
            s->slot = assignedSlot();
            expectSymbol(":=");
            s->expr = expression();
            if (isKeyword("downto"))
                s->downTo = true;
            else if (!isKeyword("to"))
                fail("'to' erwartet");
            next();
            s->limit = expression();
            expectKeyword("do");
            s->body.push_back(statement());
        } else if (current().kind == Token::Name) {
            // A variable hides a function of the same name, so with a variable called Date, "Date
            // := 1" is an assignment. A name that is neither falls to the other branch, where
            // assignedSlot reports it.
            if (variableSlot(current().text) < 0 && function(current().text)) {
                s->kind = Stmt::CallOnly;
                // Reads the call alone, so "Length(s) + 1" is refused as a statement at the "+".
                s->expr = factor();
            } else {
                s->kind = Stmt::Assign;
                s->slot = assignedSlot();
                expectSymbol(":=");
                s->expr = expression();
            }
        }
        // Anything else is the empty statement; the caller then expects ";" or its end word.
        return s;
    }

    int assignedSlot()
    {
        if (current().kind != Token::Name)
            fail("Bezeichner erwartet");
        const int slot = variableSlot(current().text);
        if (slot < 0)
            fail("Unbekannter Bezeichner: '" + current().text + "'");
        next();
        return slot;
    }

    // Joins two operands and checks the depth of the result. Chains grow to the left: "1+2+3"
    // becomes (1+2)+3, whose root lies two levels above its deepest literals.
    std::unique_ptr<Expr>
    combine(std::string op, std::unique_ptr<Expr> left, std::unique_ptr<Expr> right)
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Binary;
        e->op = std::move(op);
        e->line = left->line;
        // A long chain "1+1+1..." is no recursion here but would be one when run and freed.
        e->depth = std::max(left->depth, right->depth) + 1;
        if (e->depth > Parser::MaxNesting)
            fail("Ausdruck zu tief verschachtelt");
        e->args.push_back(std::move(left));
        e->args.push_back(std::move(right));
        return e;
    }

    // Allows one comparison per expression and binds it loosest. So "a = 1 and b = 2" reads as a =
    // (1 and b), and the second "=" is left over as an error; each comparison needs its own
    // brackets.
    std::unique_ptr<Expr> expression()
    {
        Nesting guard(*this);
        auto left = simpleExpression();
        for (const std::string_view op : {"=", "<>", "<", "<=", ">", ">="}) {
            if (isSymbol(op)) {
                next();
                return combine(std::string(op), std::move(left), simpleExpression());
            }
        }
        return left;
    }

    // Looping instead of recursing groups from the left: "10-4-3" is (10-4)-3 = 3, not 9.
    std::unique_ptr<Expr> simpleExpression()
    {
        auto left = term();
        for (;;) {
            std::string op;
            if (isSymbol("+") || isSymbol("-") || isKeyword("or") || isKeyword("xor"))
                op = current().text;
            else
                return left;
            next();
            left = combine(op, std::move(left), term());
        }
    }

    // "and" ranks with multiplication, so "a or b and c" means a or (b and c).
    std::unique_ptr<Expr> term()
    {
        auto left = factor();
        for (;;) {
            std::string op;
            if (isSymbol("*") || isSymbol("/") || isKeyword("div") || isKeyword("mod")
                || isKeyword("and"))
                op = current().text;
            else
                return left;
            next();
            left = combine(op, std::move(left), factor());
        }
    }

    std::unique_ptr<Expr> literal(Variant v)
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Literal;
        e->value = std::move(v);
        // Taken before next(), while the literal is still the current token.
        e->line = current().line;
        next();
        return e;
    }

    std::unique_ptr<Expr> factor()
    {
        // Needed here as well as in expression, because a row of signs or "not" recurses through
        // unary and factor alone.
        Nesting guard(*this);
        // Stays valid after next(), because the token list does not change once the parser is
        // built.
        const Token &t = current();
        switch (t.kind) {
        case Token::Integer:
            // 2147483647 keeps ofInt's default type, 2147483648 is marked varInt64. The token has
            // no sign yet, so -2147483648 is a unary minus on a varInt64 literal.
            return literal(t.integer >= INT32_MIN && t.integer <= INT32_MAX
                               ? Variant::ofInt(t.integer)
                               : Variant::ofInt(t.integer, varInt64));
        case Token::Decimal:
            return literal(Variant::ofFloat(t.decimal));
        case Token::Text:
            return literal(Variant::ofText(t.text));
        case Token::Keyword:
            if (t.text == "true" || t.text == "false")
                return literal(Variant::ofBool(t.text == "true"));
            if (t.text == "null")
                return literal(Variant::null());
            if (t.text == "not")
                return unary("not");
            break;
        case Token::Symbol:
            if (t.text == "-" || t.text == "+")
                return unary(t.text);
            if (t.text == "(") {
                next();
                // Brackets leave no node of their own; they just shape the tree.
                auto e = expression();
                expectSymbol(")");
                return e;
            }
            break;
        case Token::Name:
            return nameFactor();
        case Token::End:
            break;
        }
        fail("Ausdruck erwartet");
    }

    // Applies to the next factor alone: "not a = b" is (not a) = b, and "-2*3" is (-2)*3.
    std::unique_ptr<Expr> unary(std::string op)
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Unary;
        e->op = std::move(op);
        e->line = current().line;
        next();
        e->args.push_back(factor());
        e->depth = e->args[0]->depth + 1;
        if (e->depth > Parser::MaxNesting)
            fail("Ausdruck zu tief verschachtelt");
        return e;
    }

    std::unique_ptr<Expr> nameFactor()
    {
        const std::string name = current().text;
        auto e = std::make_unique<Expr>();
        e->line = current().line;
        // Variables come before functions, the same order as in statement; the two must agree, or
        // a name could be taken for a call there and a variable here.
        const int slot = variableSlot(name);
        if (slot >= 0) {
            next();
            e->kind = Expr::Variable;
            e->slot = slot;
            return e;
        }
        const FunctionInfo *f = function(name);
        if (!f)
            fail("Unbekannter Bezeichner: '" + name + "'");
        next();
        e->kind = Expr::Call;
        e->function = f->id;
        // Brackets are optional, so "Now" and "Now()" are the same call, while a bare "Length"
        // fails the count below.
        if (isSymbol("(")) {
            next();
            if (!isSymbol(")")) {
                e->args.push_back(expression());
                while (isSymbol(",")) {
                    next();
                    e->args.push_back(expression());
                }
            }
            expectSymbol(")");
        }
        const int n = static_cast<int>(e->args.size());
        if (n < f->minArgs || n > f->maxArgs)
            fail("Falsche Anzahl von Parametern f\xFCr '" + std::string(f->name) + "'");
        // A call lies one level above its deepest argument; without arguments it keeps the initial
        // depth.
        for (const auto &a : e->args)
            e->depth = std::max(e->depth, a->depth + 1);
        if (e->depth > Parser::MaxNesting)
            fail("Ausdruck zu tief verschachtelt");
        return e;
    }

    std::vector<Token> m_tokens;
    const std::vector<std::string> &m_names;
    std::size_t m_pos = 0;
    int m_nesting = 0;
};

} // namespace

// Splitting into tokens comes first, so an unreadable character near the end is reported before a
// syntax error near the start. The tree holds slots rather than references to variableNames and
// belongs to the caller.
std::unique_ptr<Stmt> Parser::compile(std::string_view source,
                                      const std::vector<std::string> &variableNames)
{
    return ParserImpl(tokenize(source), variableNames).program();
}

} // namespace core::script
