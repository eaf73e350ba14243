/*
 * Asks one Hunspell dictionary about words held in Windows-1252. The constructor loads the file
 * pair and settles the dictionary's encoding, on which both conversion methods rely; checking and
 * suggesting convert the word first, and suggestions are converted back. When the files could not
 * be opened there is no Hunspell object, and each query answers false or with an empty list. The
 * language name is worked out from the .aff file alone, without loading a dictionary.
 */
#include "platform/spell/MainDictionary.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"

#include <QLocale>

#include <hunspell/hunspell.hxx>

#include <cerrno>
#include <fstream>
#include <iconv.h>

namespace platform::spell {

namespace {

// Hunspell refuses longer words anyway; the cap keeps a pasted blob from costing a conversion.
constexpr std::size_t MaxWordBytes = 100;

// Only opens the file, which is closed again on return; the contents are not looked at.
bool readable(const std::string &path)
{
    std::ifstream in(osPath(path), std::ios::binary);
    return in.good();
}

// Converts through iconv between two encodings; false on a character without a form.
bool convert(const char *from, const char *to, std::string_view in, std::string &out)
{
    // iconv_open takes the target encoding first, the reverse of this function's own order. It
    // fails for an encoding name it does not know, and the word then counts as not convertible.
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four bytes for each input byte plus four leave room for the result in one call: a word of 4
    // bytes gets 20. If 16 of them are left over, the resize below cuts the result to 4.
    out.assign(in.size() * 4 + 4, '\0');
    char *src = const_cast<char *>(in.data());
    std::size_t srcLeft = in.size();
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Closed before the result is looked at, so the failing path releases the descriptor too.
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return false;
    out.resize(out.size() - dstLeft);
    return true;
}

} // namespace

MainDictionary::MainDictionary(const std::string &affPath, const std::string &dicPath)
    : m_dicPath(dicPath)
{
    // Hunspell does not report unreadable files; it would answer every word with "wrong".
    if (!readable(affPath) || !readable(dicPath)) {
        qCWarning(lcPlatform) << "spell: dictionary files cannot be read:"
                              << Cp1252::toQString(dicPath);
        return;
    }
    m_hunspell = std::make_unique<Hunspell>(osPath(affPath).c_str(), osPath(dicPath).c_str());
    m_encoding = m_hunspell->get_dict_encoding();
    // Settled once here; with UTF-8 both conversions go through Cp1252 and skip iconv.
    m_utf8 = Cp1252::sameText(m_encoding, "UTF-8");
}

MainDictionary::~MainDictionary() = default;

bool MainDictionary::toDictionary(std::string_view word, std::string &out) const
{
    if (m_utf8) {
        out = Cp1252::toUtf8(word);
        return true;
    }
    // A euro sign, for example, has no form in ISO8859-1, so the conversion fails and accepts()
    // reports such a word as unknown.
    return convert("CP1252", m_encoding.c_str(), word, out);
}

bool MainDictionary::fromDictionary(std::string_view bytes, std::string &out) const
{
    if (m_utf8) {
        // Characters outside Windows-1252 cannot reach our text; such a suggestion is useless.
        out = Cp1252::fromUtf8(bytes);
        // Converting back and comparing shows whether a character was lost: the bytes then differ
        // and the suggestion is dropped.
        return Cp1252::toUtf8(out) == bytes;
    }
    return convert(m_encoding.c_str(), "CP1252", bytes, out);
}

bool MainDictionary::accepts(std::string_view word) const
{
    // A word of 100 bytes is still looked up, one of 101 is not. False here means "not known",
    // just as for a word Hunspell rejects.
    if (!m_hunspell || word.empty() || word.size() > MaxWordBytes)
        return false;
    std::string encoded;
    if (!toDictionary(word, encoded))
        return false;
    return m_hunspell->spell(encoded);
}

std::vector<std::string> MainDictionary::suggest(std::string_view word) const
{
    std::vector<std::string> result;
    std::string encoded;
    if (!m_hunspell || word.empty() || word.size() > MaxWordBytes || !toDictionary(word, encoded))
        return result;
    // Hunspell's order is kept; a suggestion that cannot be converted is skipped without ending
    // the list.
    for (const std::string &s : m_hunspell->suggest(encoded)) {
        std::string back;
        if (fromDictionary(s, back))
            result.push_back(std::move(back));
    }
    return result;
}

std::string MainDictionary::languageName(const std::string &affPath)
{
    std::ifstream in(osPath(affPath), std::ios::binary);
    if (!in.good())
        return "???";
    // The LANG line names it; dictionaries without one are named by their file ("de_DE.aff").
    std::string code = RemoveFileExt(ExtractFileName(affPath));
    std::string line;
    while (std::getline(in, line)) {
        // Matches only at the start of a line. The file is read as binary, so "LANG de_DE\r"
        // leaves "de_DE\r", and the loop below trims it to "de_DE".
        if (line.rfind("LANG ", 0) == 0) {
            code = line.substr(5);
            while (!code.empty() && (code.back() == '\r' || code.back() == ' '))
                code.pop_back();
            break;
        }
    }
    const QLocale locale(QString::fromLatin1(code.c_str()));
    if (locale.language() == QLocale::C)
        return "???";
    QString name = locale.nativeLanguageName();
    // The territory is added only when the code names one, since QLocale fills in a default
    // otherwise: "de_DE" gives "Deutsch (Deutschland)", plain "de" just "Deutsch".
    if (code.find('_') != std::string::npos || code.find('-') != std::string::npos)
        name += QStringLiteral(" (") + locale.nativeTerritoryName() + QLatin1Char(')');
    return Cp1252::fromQString(name);
}

} // namespace platform::spell
