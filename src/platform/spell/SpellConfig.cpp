/*
 * Converts the spell configuration to and from a small line-based text file and merges it with
 * what other programs have saved there. Reading sets defaults first and adopts the file's content
 * once all of it has parsed, so a damaged file cannot take effect in part. Saving parses the
 * file's current bytes, applies the differences between the caller's base and its present state,
 * and writes the result. One option table supplies both the keys stored in the file and the names
 * shown to the user.
 */
#include "platform/spell/SpellConfig.h"

#include "platform/Logging.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace platform::spell {

namespace {

// parse() requires exactly this first line, so changing it makes existing files count as damaged.
constexpr std::string_view Header = "[TarvoSpell 1]";

struct OptionText
{
    // Must match the row's position in the table: optionName() uses the enum value as an index,
    // while reading and writing search by this field.
    SpellOption option;
    // Must not contain a comma, which separates the keys in the file.
    const char *key;
    // Some literals are split after an escape because "f", "e" and "b" are hex digits: "\xFC"
    // followed directly by "fen" would be read as the single escape \xFCfe.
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

// Keys come out in table order whatever order they were set in, so equal sets give equal text; an
// empty set gives an empty string.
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
    // Cleared first, so an empty value means that all options are off. After a false return the
    // set may be half filled, and parse() discards it.
    options = {};
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        // Without a comma the length is npos and the key is the whole rest. For "Upcase,Numbers"
        // the first round takes "Upcase" and leaves "Numbers".
        const std::string_view key = text.substr(0, comma);
        bool known = false;
        for (const OptionText &o : Options) {
            if (key == o.key) {
                options.set(o.option, true);
                known = true;
            }
        }
        // A single unknown key rejects the list, and with it the whole file.
        if (!known)
            return false;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return true;
}

// A configuration file is a few lines; a larger one is damaged.
constexpr std::int64_t MaxConfigBytes = std::int64_t{1} * 1024 * 1024;

// `theirs` without the entries `mine` dropped since `base` and with those it added.
void mergeList(const std::vector<std::string> &base,
               const std::vector<std::string> &mine,
               std::vector<std::string> &theirs)
{
    // With base {a, b}, mine {b, c} and theirs {a, b, d}, the first loop removes a and the second
    // appends c, giving {b, d, c}.
    const auto in = [](const std::vector<std::string> &list, const std::string &s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    for (const std::string &s : base)
        if (!in(mine, s))
            theirs.erase(std::remove(theirs.begin(), theirs.end(), s), theirs.end());
    // An entry that base and mine share but theirs lacks is not put back, so another program's
    // removal holds.
    for (const std::string &s : mine)
        if (!in(base, s) && !in(theirs, s))
            theirs.push_back(s);
}

} // namespace

const std::vector<SpellOption> &implementedOptions()
{
    // Options absent from this list still have a key and a name, so they survive reading and
    // saving.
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
    // The list of active custom dictionaries stays empty here;
    // SpellChecker::activeCustomDictionary() adds the target on first use.
    SpellConfig c;
    c.options = {SpellOption::LiveSpelling,
                 SpellOption::Upcase,
                 SpellOption::Numbers,
                 SpellOption::Internet,
                 SpellOption::Quoted,
                 SpellOption::Repeated};
    // The platform's default named an American dictionary; this system writes German letters.
    c.activeMainDictionaries = {"de_DE.dic"};
    // Stored with its placeholder and expanded at each use, so the configuration id can be set
    // after the defaults are made.
    c.activeCustomDictionary = "%ConfigID%.adu";
    c.folders = {std::string(SystemDictionaryFolder)};
    return c;
}

bool SpellConfig::read(const std::string &path)
{
    *this = defaults();
    std::string bytes;
    bool missing = false;
    FileFailure failure;
    // False covers an unreadable, a missing and a damaged file alike, with the defaults in force
    // each time. The missing one is not logged, as it is normal before the first save.
    if (!readWholeFile(path, MaxConfigBytes, bytes, missing, failure)) {
        qCWarning(lcPlatform) << "spell: configuration cannot be read:" << Cp1252::toQString(path);
        return false;
    }
    if (missing)
        return false;
    if (!parse(bytes)) {
        qCWarning(lcPlatform) << "spell: damaged configuration, defaults used:"
                              << Cp1252::toQString(path);
        *this = defaults();
        return false;
    }
    return true;
}

bool SpellConfig::parse(std::string_view text)
{
    // Filled separately and moved into *this at the very end, so a false return leaves the object
    // as it was. Starting from defaults() would make the file's folders and dictionaries pile up
    // on the default ones.
    SpellConfig c;
    bool headerSeen = false;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a line break is still read; the rest then becomes empty and ends the
        // loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // Lets files with CRLF line ends pass, including the exact header comparison.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!headerSeen) {
            if (line != Header)
                return false;
            headerSeen = true;
            continue;
        }
        if (line.empty())
            continue;
        // The first "=" divides the line, so a path may contain further ones. Blanks around the
        // value are kept.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return false;
        const std::string_view key = line.substr(0, eq);
        const std::string value(line.substr(eq + 1));
        // A repeated Options or Target line replaces the earlier one, while the other keys add an
        // entry each in file order.
        if (key == "Options") {
            if (!parseOptions(value, c.options))
                return false;
        } else if (key == "Main") {
            c.activeMainDictionaries.push_back(value);
        } else if (key == "Custom") {
            c.activeCustomDictionaries.push_back(value);
        } else if (key == "External") {
            c.activeExternalLists.push_back(value);
        } else if (key == "Target") {
            c.activeCustomDictionary = value;
        } else if (key == "Folder") {
            c.folders.push_back(value);
        } else {
            return false;
        }
    }
    // Reached without a header when the text is empty, because the loop does not run at all.
    if (!headerSeen)
        return false;
    *this = std::move(c);
    return true;
}

// Counterpart of parse(): each list entry gets its own line, so names must not contain line
// breaks. Target is written even when empty, which keeps a cleared target cleared on the next
// read.
std::string SpellConfig::text() const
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
    return bytes;
}

SpellConfig
SpellConfig::merged(const SpellConfig &base, const SpellConfig &mine, const SpellConfig &theirs)
{
    // Starts from the other side's state and applies just what changed here. If mine switched
    // Upcase off since base and theirs switched Numbers on, the result has Upcase off and Numbers
    // on.
    SpellConfig result = theirs;
    for (int o = 0; o < SpellOptionCount; ++o) {
        const auto option = static_cast<SpellOption>(o);
        if (mine.options.has(option) != base.options.has(option))
            result.options.set(option, mine.options.has(option));
    }
    // A single value cannot be combined, so a change made here wins even if the other side changed
    // it too.
    if (mine.activeCustomDictionary != base.activeCustomDictionary)
        result.activeCustomDictionary = mine.activeCustomDictionary;
    mergeList(
        base.activeMainDictionaries, mine.activeMainDictionaries, result.activeMainDictionaries);
    mergeList(base.activeCustomDictionaries,
              mine.activeCustomDictionaries,
              result.activeCustomDictionaries);
    mergeList(base.activeExternalLists, mine.activeExternalLists, result.activeExternalLists);
    mergeList(base.folders, mine.folders, result.folders);
    return result;
}

bool SpellConfig::save(const std::string &path, const SpellConfig &base, FileFailure &failure)
{
    // Begins as this configuration, which is what gets written if the existing bytes do not parse,
    // for instance because they are empty or damaged.
    SpellConfig result = *this;
    const bool saved = updateFile(
        path,
        MaxConfigBytes,
        [&](std::string &bytes) {
            SpellConfig theirs;
            if (theirs.parse(bytes))
                result = merged(base, *this, theirs);
            bytes = result.text();
            return true;
        },
        failure);
    // On failure *this is left alone, so the unsaved changes still differ from base and a later
    // save can repeat the merge. On success it takes over the merged state, including the other
    // program's changes.
    if (!saved) {
        qCWarning(lcPlatform) << "spell:" << Cp1252::toQString(failure.saveMessage());
        return false;
    }
    *this = std::move(result);
    return true;
}

} // namespace platform::spell
