#include "platform/spell/SpellConfig.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/Logging.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace platform::spell {

namespace {

constexpr std::string_view Header = "[TarvoSpell 1]";

struct OptionText
{
    SpellOption option;
    const char *key;
    const char *name; // Windows-1252
};

// The keys name options in the file so that a renumbering cannot switch the wrong one on.
const OptionText Options[SpellOptionCount] = {
    {SpellOption::LiveSpelling,
     "LiveSpelling",
     "Rechtschreibung w\xE4hrend der Eingabe pr\xFC"
     "fen"},
    {SpellOption::LiveCorrect, "LiveCorrect", "Automatisch korrigieren w\xE4hrend der Eingabe"},
    {SpellOption::Upcase, "Upcase", "W\xF6rter in GROSSBUCHSTABEN ignorieren"},
    {SpellOption::Numbers, "Numbers", "W\xF6rter mit Zahlen ignorieren"},
    {SpellOption::HTML, "HTML", "HTML-Tags ignorieren"},
    {SpellOption::Internet, "Internet", "Internet- und E-Mail-Adressen ignorieren"},
    {SpellOption::Quoted, "Quoted", "Zitierte Zeilen (\">\") ignorieren"},
    {SpellOption::Abbreviations, "Abbreviations", "Abk\xFCrzungen ignorieren"},
    {SpellOption::PrimaryOnly, "PrimaryOnly", "Nur das Hauptw\xF6rterbuch vorschlagen"},
    {SpellOption::Repeated, "Repeated", "Wortwiederholungen melden"},
    {SpellOption::DualCaps,
     "DualCaps",
     "ZWei GRo\xDF"
     "buchstaben am Wortanfang melden"},
    {SpellOption::User1,
     "User1",
     "Vor Abschluss von Dokumenten immer Rechtschreibung pr\xFC"
     "fen"},
    {SpellOption::User2,
     "User2",
     "Optionalen Auftragskopf von dieser Pr\xFC"
     "fung ausnehmen"},
    {SpellOption::User3,
     "User3",
     "Im Hauptfenster erstellte Auftr\xE4ge nicht pr\xFC"
     "fen"},
    {SpellOption::User4,
     "User4",
     "Abschluss von Dokumenten bei falscher Rechtschreibung "
     "erm\xF6glichen"},
};

std::string joinOptions(SpellOptions options)
{
    std::string text;
    for (const OptionText &o : Options) {
        if (!options.has(o.option))
            continue;
        if (!text.empty())
            text += ',';
        text += o.key;
    }
    return text;
}

bool parseOptions(std::string_view text, SpellOptions &options)
{
    options = {};
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view key = text.substr(0, comma);
        bool known = false;
        for (const OptionText &o : Options) {
            if (key == o.key) {
                options.set(o.option, true);
                known = true;
            }
        }
        if (!known)
            return false;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return true;
}

} // namespace

const std::vector<SpellOption> &implementedOptions()
{
    static const std::vector<SpellOption> options = {
        SpellOption::LiveSpelling,
        SpellOption::Upcase,
        SpellOption::Numbers,
        SpellOption::Internet,
        SpellOption::Quoted,
        SpellOption::Repeated,
        SpellOption::User1,
        SpellOption::User2,
        SpellOption::User3,
        SpellOption::User4,
    };
    return options;
}

SpellOptions implementedOptionSet()
{
    SpellOptions set;
    for (SpellOption o : implementedOptions())
        set.set(o, true);
    return set;
}

std::string optionName(SpellOption option)
{
    return Options[static_cast<int>(option)].name;
}

SpellConfig SpellConfig::defaults()
{
    SpellConfig c;
    c.options = {SpellOption::LiveSpelling,
                 SpellOption::Upcase,
                 SpellOption::Numbers,
                 SpellOption::Internet,
                 SpellOption::Quoted,
                 SpellOption::Repeated};
    // The platform's default named an American dictionary; this system writes German letters.
    c.activeMainDictionaries = {"de_DE.dic"};
    c.activeCustomDictionary = "%ConfigID%.adu";
    c.folders = {std::string(SystemDictionaryFolder)};
    return c;
}

bool SpellConfig::read(const std::string &path)
{
    *this = defaults();
    std::ifstream in(osPath(path), std::ios::binary);
    if (!in.is_open()) {
        if (errno != ENOENT)
            qCWarning(lcPlatform) << "spell: configuration cannot be read:"
                                  << Cp1252::toQString(path);
        return false;
    }
    SpellConfig c;
    std::string line;
    bool headerSeen = false;
    bool good = true;
    while (good && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!headerSeen) {
            good = headerSeen = line == Header;
            continue;
        }
        if (line.empty())
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            good = false;
            break;
        }
        const std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (key == "Options")
            good = parseOptions(value, c.options);
        else if (key == "Main")
            c.activeMainDictionaries.push_back(value);
        else if (key == "Custom")
            c.activeCustomDictionaries.push_back(value);
        else if (key == "External")
            c.activeExternalLists.push_back(value);
        else if (key == "Target")
            c.activeCustomDictionary = value;
        else if (key == "Folder")
            c.folders.push_back(value);
        else
            good = false;
    }
    if (!good || !headerSeen || in.bad()) {
        qCWarning(lcPlatform) << "spell: damaged configuration, defaults used:"
                              << Cp1252::toQString(path);
        return false;
    }
    *this = std::move(c);
    return true;
}

bool SpellConfig::write(const std::string &path) const
{
    std::string bytes(Header);
    bytes += "\nOptions=" + joinOptions(options) + '\n';
    for (const std::string &s : activeMainDictionaries)
        bytes += "Main=" + s + '\n';
    for (const std::string &s : activeCustomDictionaries)
        bytes += "Custom=" + s + '\n';
    for (const std::string &s : activeExternalLists)
        bytes += "External=" + s + '\n';
    bytes += "Target=" + activeCustomDictionary + '\n';
    for (const std::string &s : folders)
        bytes += "Folder=" + s + '\n';
    if (writeFileAtomic(path, bytes))
        return true;
    qCWarning(lcPlatform) << "spell: cannot write" << Cp1252::toQString(path) << ":"
                          << std::strerror(errno);
    return false;
}

} // namespace platform::spell
