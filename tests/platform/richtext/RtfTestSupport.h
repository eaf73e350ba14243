#pragma once

#include <QTextDocument>

#include <string>

namespace rtftest {

// Hand-written RTF texts, one per feature the reader must understand.
struct Fixture
{
    const char *name;
    std::string rtf;
};

// The hex of a small PNG picture (3 x 2 pixels, every pixel a different colour).
std::string smallPngHex();
const std::vector<Fixture> &fixtures();
const Fixture &fixture(std::string_view name);

// Every structure and format the reader sets, one line per block, table row and run, so two
// documents compare as text and a failure shows where they differ.
std::string dump(const QTextDocument &document);

} // namespace rtftest
