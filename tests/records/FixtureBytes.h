#pragma once

#include <initializer_list>
#include <string>

namespace testfixture {

// Fixture bytes spelled out piece by piece: a number is one byte, a text its characters.
struct Piece
{
    std::string bytes;
    Piece(int b)
        : bytes(1, static_cast<char>(b))
    {}
    Piece(const char *text)
        : bytes(text)
    {}
};

inline std::string bytes(std::initializer_list<Piece> pieces)
{
    std::string out;
    for (const Piece &p : pieces)
        out += p.bytes;
    return out;
}

} // namespace testfixture
