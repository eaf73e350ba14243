/*
 * Judges words against option filters, the internal and custom dictionaries, the session's ignored
 * words, external lists and main dictionaries, and draws suggestions and corrections from several
 * of these. The configuration keeps dictionary names as text, and expand(), resolveCustomPath()
 * and mainDictionaryPath() turn them into paths when they are needed. The application folder,
 * configuration id and dictionary folder therefore have to be set before readConfig() opens
 * anything. Switching a dictionary on or off changes m_config in memory, and writeConfig() carries
 * the change to the file.
 */
#include "platform/spell/SpellChecker.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>

namespace platform::spell {

namespace {

// A digit of any form Windows-1252 has: 0-9, the superscripts and the fractions ("m²", "½").
bool isNumberChar(char c)
{
    // The cast matters where char is signed: there the byte 0xB2 is -78 and would match none of
    // these labels.
    switch (static_cast<unsigned char>(c)) {
    case 0xB2: // ²
    case 0xB3: // ³
    case 0xB9: // ¹
    case 0xBC: // ¼
    case 0xBD: // ½
    case 0xBE: // ¾
        return true;
    default:
        return c >= '0' && c <= '9';
    }
}

std::unique_ptr<SpellChecker> &theInstance()
{
    // Holding a pointer lets release() destroy the checker at a chosen moment instead of during
    // static destruction; a later instance() call would build a new one.
    static std::unique_ptr<SpellChecker> instance;
    return instance;
}

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, or the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool fileExists(const std::string &path)
{
    return QFileInfo::exists(Cp1252::toQString(path));
}

// The files of a folder with the extension (compared without case), full paths, sorted.
std::vector<std::string> filesIn(const std::string &folder, std::string_view extension)
{
    std::vector<std::string> result;
    const QDir dir(Cp1252::toQString(folder));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        const std::string n = Cp1252::fromQString(name);
        if (Cp1252::sameText(ExtractFileExt(n), extension))
            result.push_back(AddTrailingBackslash(folder) + n);
    }
    return result;
}

// What names one .aff/.dic pair, whatever links lead to it: both files with links resolved.
std::string pairIdentity(const std::string &dicPath)
{
    // canonicalFilePath() is empty for a file that does not exist. Falling back to the path keeps
    // two different missing files from sharing one identity.
    const auto resolved = [](const std::string &path) {
        const QString canonical = QFileInfo(Cp1252::toQString(path)).canonicalFilePath();
        return canonical.isEmpty() ? path : Cp1252::fromQString(canonical);
    };
    // Both files count, so two .dic files sharing one .aff remain separate dictionaries.
    return resolved(ChangeFileExt(dicPath, ".aff")) + '\n' + resolved(dicPath);
}

bool isLink(const std::string &path)
{
    return QFileInfo(Cp1252::toQString(path)).isSymLink();
}

bool isUpperCaseWord(std::string_view word)
{
    // A character that case does not change is passed over, but at least one capital is required:
    // "A4" passes, "Ab" fails at the "b", and "123" fails for lack of a letter.
    bool letter = false;
    for (char c : word) {
        if (Cp1252::lower(c) != c)
            letter = true;
        else if (Cp1252::upper(c) != c)
            return false;
    }
    return letter;
}

// The words the splitter keeps whole as addresses.
bool isAddress(std::string_view word)
{
    return word.find('@') != std::string_view::npos || word.find("://") != std::string_view::npos
           || Cp1252::sameText(word.substr(0, 4), "www.")
           || Cp1252::sameText(word.substr(0, 7), "mailto:");
}

} // namespace

SpellChecker &SpellChecker::instance()
{
    auto &instance = theInstance();
    if (!instance)
        instance = std::make_unique<SpellChecker>();
    return *instance;
}

bool SpellChecker::exists()
{
    return theInstance() != nullptr;
}

void SpellChecker::release()
{
    theInstance().reset();
}

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

void SpellChecker::setAppDir(std::string folder)
{
    // The trailing delimiter goes because configured names bring their own: "/opt/app/" is kept as
    // "/opt/app", and "%AppDir%\Spell.cfg" becomes "/opt/app/Spell.cfg".
    m_appDir = RemoveTrailingDelimiter(ToSlashes(folder));
}

void SpellChecker::setLearningFile(std::string name)
{
    // The name is expanded here and now, so the application folder and configuration id must
    // already be set; changing them later does not move the store.
    m_learning = LearningStore(expand(name));
    m_learning.load();
}

void SpellChecker::setDictionaryFolder(std::string folder)
{
    m_dictionaryFolder = AddTrailingBackslash(ToSlashes(folder));
}

void SpellChecker::setInternalWordList(std::string path)
{
    m_internal = CustomDictionary(expand(path));
    m_internal.load();
}

std::string SpellChecker::expand(std::string_view name) const
{
    std::string text(name);
    // The suite's configured learning name starts with two blanks; no path does.
    const std::size_t first = text.find_first_not_of(' ');
    // A name of nothing but blanks becomes empty. Otherwise, with folder "/opt/app" and id "X", "
    // %AppDir%\%ConfigID%.adu" ends as "/opt/app/X.adu".
    text.erase(0, first == std::string::npos ? text.size() : first);
    replaceAll(text, "%AppDir%", m_appDir);
    replaceAll(text, "%ConfigID%", m_configId);
    return ToSlashes(text);
}

void SpellChecker::readConfig()
{
    // The result can be ignored because a failed read leaves the defaults in place. The base is
    // copied before anything edits the configuration, so that the next save can tell this
    // program's changes from those of others.
    m_config.read(configPath());
    m_configBase = m_config;
    reloadDictionaries();
}

bool SpellChecker::writeConfig()
{
    // save() replaces m_config with the merged result, so this copy is needed to see whether
    // another program's changes call for reopening dictionaries.
    const SpellConfig before = m_config;
    if (!m_config.save(configPath(), m_configBase, m_saveFailure))
        return false;
    // The base moves on only after a successful save; after a failure the pending changes still
    // differ from it and go into the next attempt.
    m_configBase = m_config;
    if (m_config.activeMainDictionaries != before.activeMainDictionaries
        || m_config.activeCustomDictionaries != before.activeCustomDictionaries
        || m_config.activeExternalLists != before.activeExternalLists
        || m_config.folders != before.folders)
        reloadDictionaries();
    return true;
}

void SpellChecker::resetDefaults()
{
    // m_configBase stays as it was, so the next writeConfig() treats the reset as changes to be
    // merged into the file.
    m_config.reset();
    m_config.activeCustomDictionary = m_defaultCustom;
    // Placed in front so that mainDictionaryPath() looks for a bare name here before the other
    // folders.
    if (!m_dictionaryFolder.empty())
        m_config.folders.insert(m_config.folders.begin(), m_dictionaryFolder);
    reloadDictionaries();
}

// A name that already has a folder comes back unchanged, so resolving twice does no harm and
// stored names can be compared with full paths. With dictionary folder "/opt/dict/", "X.adu" gives
// "/opt/dict/X.adu"; without one, the application folder is used. An empty name stays empty rather
// than turning into a bare folder.
std::string SpellChecker::resolveCustomPath(const std::string &name) const
{
    const std::string path = expand(name);
    if (path.empty() || path.find('/') != std::string::npos)
        return path;
    const std::string folder = m_dictionaryFolder.empty()
                                   ? (m_appDir.empty() ? std::string() : m_appDir + "/")
                                   : m_dictionaryFolder;
    return folder + path;
}

std::string SpellChecker::mainDictionaryPath(const std::string &name) const
{
    const std::string dic = expand(name);
    if (dic.find('/') != std::string::npos)
        return dic;
    for (const std::string &folder : m_config.folders) {
        const std::string candidate = AddTrailingBackslash(expand(folder)) + dic;
        if (fileExists(candidate))
            return candidate;
    }
    // Found in no folder, the name is returned bare; reloadDictionaries() then leaves the
    // dictionary out unless it proves valid.
    return dic;
}

void SpellChecker::reloadDictionaries()
{
    // Main dictionaries and external lists are rebuilt from scratch, in configured order. m_custom
    // is kept, so custom dictionaries already open are neither read again nor moved, and pointers
    // to them stay valid.
    m_main.clear();
    // Names that are links to one pair load it once.
    std::set<std::string> loaded;
    for (const std::string &name : m_config.activeMainDictionaries) {
        const std::string dic = mainDictionaryPath(name);
        if (!loaded.insert(pairIdentity(dic)).second)
            continue;
        auto d = std::make_unique<MainDictionary>(ChangeFileExt(dic, ".aff"), dic);
        // A dictionary that fails to load is skipped here, but its name stays in the configuration
        // and survives the next save.
        if (d->isValid())
            m_main.push_back(std::move(d));
    }
    m_external.clear();
    for (const std::string &name : m_config.activeExternalLists) {
        auto list = std::make_unique<WordList>(expand(name));
        if (list->load())
            m_external.push_back(std::move(list));
    }
    for (const std::string &name : m_config.activeCustomDictionaries)
        openCustomDictionary(resolveCustomPath(name));
}

// The option filters come first, so a word they let through is accepted even if a dictionary
// excludes it. After them an exclusion beats every acceptance, including the session's ignore-all.
bool SpellChecker::isWordAccepted(std::string_view word) const
{
    if (word.empty())
        return true;
    const SpellOptions &o = m_config.options;
    if (o.has(SpellOption::Upcase) && isUpperCaseWord(word))
        return true;
    if (o.has(SpellOption::Numbers) && std::any_of(word.begin(), word.end(), isNumberChar))
        return true;
    if (o.has(SpellOption::Internet) && isAddress(word))
        return true;
    if (m_internal.isExcluded(word))
        return false;
    bool custom = m_internal.isAccepted(word) || m_ignored.count(word) != 0;
    // An acceptance must not end this loop, because a later dictionary may still exclude the word:
    // if the first accepts "Foo" and the second excludes it, the answer is false.
    for (const std::string &name : m_config.activeCustomDictionaries) {
        const auto it = m_custom.find(resolveCustomPath(name));
        // A configured dictionary that has not been opened has no say; this const test does not
        // load files.
        if (it == m_custom.end())
            continue;
        if (it->second->isExcluded(word))
            return false;
        custom = custom || it->second->isAccepted(word);
    }
    if (custom)
        return true;
    for (const auto &list : m_external)
        if (list->contains(word))
            return true;
    for (const auto &dict : m_main)
        if (dict->accepts(word))
            return true;
    return false;
}

bool SpellChecker::isMisspelled(const TextWord &word)
{
    if (word.quotedLine && m_config.options.has(SpellOption::Quoted))
        return false;
    // Acceptance of the joined form is enough; if it is absent or rejected, the plain word
    // decides.
    if (!word.joined.empty() && isWordAccepted(word.joined))
        return false;
    return !isWordAccepted(word.word);
}

std::vector<std::string> SpellChecker::suggestions(std::string_view word) const
{
    // Learned replacements lead the list, and a repeated suggestion keeps its first place.
    std::vector<std::string> result = m_learning.learned(word);
    for (const auto &dict : m_main) {
        for (std::string &s : dict->suggest(word))
            if (std::find(result.begin(), result.end(), s) == result.end())
                result.push_back(std::move(s));
        // Stops after the first loaded main dictionary even if it had nothing to suggest; learned
        // replacements remain in the result.
        if (m_config.options.has(SpellOption::PrimaryOnly))
            break;
    }
    return result;
}

void SpellChecker::learn(std::string_view word, std::string_view replacement)
{
    m_learning.learn(word, replacement);
}

void SpellChecker::ignoreAll(std::string_view word)
{
    // The word must be in the set before revalidate(), since live spelling asks this same checker
    // again and would otherwise keep the mark.
    m_ignored.emplace(word);
    m_live.revalidate(word);
}

void SpellChecker::unignore(std::string_view word)
{
    // Lookup by string_view works through the set's transparent comparison; erasing through the
    // iterator avoids building a string key.
    if (const auto it = m_ignored.find(word); it != m_ignored.end())
        m_ignored.erase(it);
    m_live.revalidate(word);
}

bool SpellChecker::addWord(std::string_view word)
{
    // Cleared first, so that a false result without a recorded failure can be told from a failed
    // save, for instance when no target dictionary is set.
    m_saveFailure = {};
    CustomDictionary *target = activeCustomDictionary();
    if (!target)
        return false;
    // The exclusion is lifted before the word is added, because isWordAccepted() lets exclusions
    // win. Steps already fulfilled are skipped and cause no write.
    const bool stored = (!target->isExcluded(word) || target->removeExcluded(word))
                        && (target->isAccepted(word) || target->addAccepted(word));
    if (!stored)
        m_saveFailure = target->failure();
    // Runs after a failure too, as the exclusion may already have been lifted when adding the word
    // failed.
    m_live.revalidate(word);
    return stored;
}

std::string SpellChecker::autoCorrectFor(std::string_view word) const
{
    // The internal dictionary has precedence, then the custom ones in configured order; the first
    // non-empty replacement wins.
    std::string r = m_internal.autoCorrectFor(word);
    for (const std::string &name : m_config.activeCustomDictionaries) {
        if (!r.empty())
            break;
        const auto it = m_custom.find(resolveCustomPath(name));
        if (it != m_custom.end())
            r = it->second->autoCorrectFor(word);
    }
    return r;
}

std::vector<MainDictionaryFile> SpellChecker::availableMainDictionaries() const
{
    std::vector<MainDictionaryFile> result;
    // Runs parallel to result, index for index. If de_BE.dic and de_LU.dic link to de_DE.dic and
    // the .aff files likewise, de_BE opens entry 0, de_DE takes that entry over as the real file,
    // and de_LU changes nothing.
    std::vector<std::string> identities;
    for (const std::string &folder : m_config.folders) {
        for (const std::string &dic : filesIn(expand(folder), ".dic")) {
            // The internal word list "IG_EX.DIC" shares the folder and the extension.
            if (dic == m_internal.path())
                continue;
            const std::string identity = pairIdentity(dic);
            const auto seen = std::find(identities.begin(), identities.end(), identity);
            if (seen == identities.end()) {
                identities.push_back(identity);
                result.push_back({MainDictionary::languageName(ChangeFileExt(dic, ".aff")), dic});
            } else if (!isLink(dic)) {
                // The pair's own file names the entry rather than a link to it.
                result[std::size_t(seen - identities.begin())]
                    = {MainDictionary::languageName(ChangeFileExt(dic, ".aff")), dic};
            }
        }
    }
    return result;
}

bool SpellChecker::isMainDictionaryActive(const std::string &dicPath) const
{
    const std::string identity = pairIdentity(dicPath);
    const auto &active = m_config.activeMainDictionaries;
    return std::any_of(active.begin(), active.end(), [&](const std::string &name) {
        // The configuration may hold a bare "de_DE.dic" while the caller passes a full path;
        // comparing identities makes the two meet.
        return pairIdentity(mainDictionaryPath(name)) == identity;
    });
}

void SpellChecker::setMainDictionaryActive(const std::string &dicPath, bool active)
{
    auto &list = m_config.activeMainDictionaries;
    const std::string identity = pairIdentity(dicPath);
    // Old names are removed even when activating, which prevents duplicates but moves the pair to
    // the end. The order counts: suggestions() asks the first dictionary first.
    list.erase(std::remove_if(list.begin(),
                              list.end(),
                              [&](const std::string &name) {
                                  return pairIdentity(mainDictionaryPath(name)) == identity;
                              }),
               list.end());
    if (active)
        list.push_back(dicPath);
    reloadDictionaries();
}

std::vector<std::string> SpellChecker::availableCustomDictionaries() const
{
    // The empty case needs its own answer, because QDir takes an empty path as the working
    // directory.
    return m_dictionaryFolder.empty() ? std::vector<std::string>()
                                      : filesIn(m_dictionaryFolder, ".adu");
}

std::vector<std::string> SpellChecker::availableExternalLists() const
{
    std::vector<std::string> result;
    if (!m_dictionaryFolder.empty())
        result = filesIn(m_dictionaryFolder, ".txt");
    // Active lists stored elsewhere, or whose file has gone, are appended so that a caller can
    // still show them and switch them off.
    for (const std::string &name : m_config.activeExternalLists)
        if (std::find(result.begin(), result.end(), expand(name)) == result.end())
            result.push_back(expand(name));
    return result;
}

CustomDictionary *SpellChecker::activeCustomDictionary()
{
    if (m_config.activeCustomDictionary.empty())
        return nullptr;
    // Names are compared after resolving, since the target may read "%ConfigID%.adu" and the list
    // hold a full path. An added entry becomes part of the configuration and is saved with the
    // next writeConfig().
    const std::string path = resolveCustomPath(m_config.activeCustomDictionary);
    // New words must count at once: the target is active even when the list lost it.
    if (std::none_of(m_config.activeCustomDictionaries.begin(),
                     m_config.activeCustomDictionaries.end(),
                     [&](const std::string &n) { return resolveCustomPath(n) == path; }))
        m_config.activeCustomDictionaries.push_back(path);
    return openCustomDictionary(path);
}

CustomDictionary *SpellChecker::openCustomDictionary(const std::string &path)
{
    // The map is keyed by the path as given, so callers resolve names first or one file could be
    // loaded twice. The result is not null even if loading fails, and it stays valid until create,
    // delete or rename erases the entry.
    auto &slot = m_custom[path];
    if (!slot) {
        slot = std::make_unique<CustomDictionary>(path);
        slot->load();
    }
    return slot.get();
}

std::string SpellChecker::createCustomDictionary(const std::string &name)
{
    m_saveFailure = {};
    // Any folder in the name is dropped and any other extension replaced: with folder
    // "/opt/dict/", "C:\x\Fach.txt" gives "/opt/dict/Fach.adu".
    const std::string path
        = resolveCustomPath(ChangeFileExt(ExtractFileName(ToSlashes(name)), ".adu"));
    // An existing file counts as success and is left untouched.
    if (fileExists(path))
        return path;
    CustomDictionary created(path);
    if (!created.create()) {
        m_saveFailure = created.failure();
        return {};
    }
    // An object opened while the file was absent would hide the new file; the next open reads it
    // afresh. The dictionary is not activated here.
    m_custom.erase(path);
    return path;
}

bool SpellChecker::deleteCustomDictionary(const std::string &path)
{
    // Deactivated and forgotten before the file goes, so a false result means an inactive
    // dictionary whose file is still there.
    setCustomDictionaryActive(path, false);
    m_custom.erase(path);
    if (std::remove(osPath(path).c_str()) != 0) {
        qCWarning(lcPlatform) << "spell: cannot delete" << Cp1252::toQString(path);
        return false;
    }
    return true;
}

bool SpellChecker::renameCustomDictionary(const std::string &path, const std::string &newName)
{
    const std::string target
        = ExtractFilePath(path) + ChangeFileExt(ExtractFileName(ToSlashes(newName)), ".adu");
    // The existence test is needed because rename() on POSIX systems silently replaces an existing
    // target.
    if (target == path || fileExists(target)
        || std::rename(osPath(path).c_str(), osPath(target).c_str()) != 0)
        return false;
    // The loaded object belongs to the old path, so it is dropped; once the names point to the new
    // file, the reload opens it if it is active.
    m_custom.erase(path);
    for (std::string &n : m_config.activeCustomDictionaries)
        if (resolveCustomPath(n) == path)
            n = target;
    if (resolveCustomPath(m_config.activeCustomDictionary) == path)
        m_config.activeCustomDictionary = target;
    reloadDictionaries();
    return true;
}

void SpellChecker::setCustomDictionaryActive(const std::string &path, bool active)
{
    auto &list = m_config.activeCustomDictionaries;
    list.erase(std::remove_if(list.begin(),
                              list.end(),
                              [&](const std::string &n) { return resolveCustomPath(n) == path; }),
               list.end());
    if (active) {
        list.push_back(path);
        // Opened at once because isWordAccepted() skips unopened dictionaries. Main dictionaries
        // are unaffected, so no full reload is needed.
        openCustomDictionary(path);
    }
}

void SpellChecker::setExternalListActive(const std::string &path, bool active)
{
    auto &list = m_config.activeExternalLists;
    list.erase(std::remove_if(list.begin(),
                              list.end(),
                              [&](const std::string &n) { return expand(n) == path; }),
               list.end());
    if (active)
        list.push_back(path);
    // The loaded lists are rebuilt from the configured names, which is how a deactivated one
    // disappears from the word test.
    reloadDictionaries();
}

} // namespace platform::spell
