#pragma once

#include "support/TempDir.h"

#include "platform/text/Cp1252.h"

#include <string>

namespace testsupport {

// A tiny German hunspell dictionary "<folder><base>.aff/.dic" with suffix rules, in Latin-1 or
// UTF-8, so tests see both sides of the encoding edge. Words: Stra\xDFe (+n), Gr\xF6\xDFe (+n),
// Haus (+es, H\xE4user via its own entry), Brief (+e, +es), gehen. The .aff names no
// language, so the file name ("de_DE") tells it.
inline void writeSpellDictionary(const std::string &folder, const std::string &base, bool utf8)
{
    std::string aff = std::string("SET ") + (utf8 ? "UTF-8" : "ISO8859-1") + "\n"
                      + "TRY esianrtolcdugmphbyfvkwz\xE4\xF6\xFC\xDF\n"
                        "SFX N Y 1\nSFX N 0 n e\n"
                        "SFX E Y 2\nSFX E 0 e .\nSFX E 0 es .\n";
    std::string dic = "6\nStra\xDF"
                      "e/N\nGr\xF6\xDF"
                      "e/N\nHaus/E\nH\xE4user\nBrief/E\ngehen\n";
    if (utf8) {
        aff = platform::Cp1252::toUtf8(aff);
        dic = platform::Cp1252::toUtf8(dic);
    }
    writeFileBytes(folder + base + ".aff", aff);
    writeFileBytes(folder + base + ".dic", dic);
}

} // namespace testsupport
