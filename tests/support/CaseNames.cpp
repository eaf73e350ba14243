/*
 * Turns free text into a CamelCase identifier in one pass, a flag remembering that the next kept
 * character starts a word.
 */
#include "support/CaseNames.h"

namespace testsupport {

namespace {

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string caseName(std::string_view words)
{
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        if (!isWordChar(c)) {
            wordStart = true;
            continue;
        }
        // Only a to z is raised, so "3rd item" gives "3rdItem".
        name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return name;
}

} // namespace testsupport
