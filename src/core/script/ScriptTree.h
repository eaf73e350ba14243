#pragma once

#include "core/Variant.h"

#include <memory>
#include <string>
#include <vector>

namespace core::script {

// The functions of the script library; the parser resolves a call to one of them.
enum class Builtin {
    IntToStr,
    StrToInt,
    FloatToStr,
    StrToFloat,
    FormatFloat,
    Copy,
    Pos,
    Length,
    Trim,
    UpperCase,
    LowerCase,
    Date,
    Now,
    DateToStr,
    FormatDateTime,
    Round,
    Trunc,
    Abs,
};

// One expression of the compiled tree; children are owned.
struct Expr
{
    enum Kind { Literal, Variable, Unary, Binary, Call };
    Kind kind = Literal;
    Variant value;      // Literal
    int slot = -1;      // Variable: index into the run's variables
    std::string op;     // Unary and Binary: "-", "+", "not", "*", "div", "=", ...
    Builtin function{}; // Call
    std::vector<std::unique_ptr<Expr>> args; // operands or call arguments
    int line = 1;
    int depth = 1; // height of this subtree, bounded by the parser
};

// One statement of the compiled tree; children are owned.
struct Stmt
{
    enum Kind { Empty, Assign, Block, If, While, Repeat, For, CallOnly };
    Kind kind = Empty;
    int slot = -1;                           // Assign and For: the variable
    std::unique_ptr<Expr> expr;              // Assign value, If/While/Repeat condition, For start
    std::unique_ptr<Expr> limit;             // For: the end value
    bool downTo = false;                     // For
    std::vector<std::unique_ptr<Stmt>> body; // Block and Repeat: the list; If: then [, else];
                                             // While and For: the one body
    int line = 1;
};

} // namespace core::script
