/*
 * Keeps spelling data in line-based text files, with sets and maps beside them for lookup: a
 * dictionary of accepted words, excluded words and auto-correct pairs, a read-only word list, and
 * a store that counts chosen replacements. An edit to the dictionary or the store is a callback
 * given to updateLineFile. Only when that succeeds does take() rebuild the lookups from the stored
 * lines. The lookups are therefore not edited directly, and a failed update leaves them as they
 * were.
 */
#include "platform/spell/CustomDictionary.h"

#include "platform/Logging.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

namespace platform::spell {

namespace {

// First line of a new file. Its '#' is none of the entry kinds, so parseEntry passes over it.
constexpr std::string_view AduHeader = "#TarvoADU 1";
// Longer entries are no words; a damaged file must not fill the lists with them.
constexpr std::size_t MaxEntryBytes = 100;

// Tabs separate the fields of a line and line breaks end it, so a word holding either would be
// read back as something else. Exactly 100 bytes still pass.
bool usableWord(std::string_view word)
{
    return !word.empty() && word.size() <= MaxEntryBytes
           && word.find_first_of("\r\n\t") == std::string_view::npos;
}

// Walks from the beginning, so the cost grows with the index. An index out of range gives an empty
// string.
template<typename Set>
std::string itemAt(const Set &set, int index)
{
    if (index < 0 || index >= static_cast<int>(set.size()))
        return {};
    return *std::next(set.begin(), index);
}

// One entry line of a dictionary file.
struct Entry
{
    char kind = 0;          // '+', '-' or '='
    // Key and value are views into the line given to parseEntry and are valid only as long as that
    // line is.
    std::string_view key;   // the word, or the auto-correct source
    std::string_view value; // the replacement of an auto-correct pair
};

// Splits a line without copying. The entry may be partly filled when the result is false, so it is
// to be used only after true.
bool parseEntry(std::string_view line, Entry &entry)
{
    if (line.size() < 2)
        return false;
    entry.kind = line[0];
    entry.key = line.substr(1);
    entry.value = {};
    switch (entry.kind) {
    case '+':
    case '-':
        return usableWord(entry.key);
    case '=': {
        // The first tab divides the pair: "=teh<TAB>the" gives "teh" and "the". A second tab would
        // stay in the value, where usableWord refuses it.
        const std::size_t tab = entry.key.find('\t');
        if (tab == std::string_view::npos)
            return false;
        entry.value = entry.key.substr(tab + 1);
        entry.key = entry.key.substr(0, tab);
        return usableWord(entry.key) && usableWord(entry.value);
    }
    default:
        return false;
    }
}

bool isEntry(const LineFile &file, int index, char kind, std::string_view key)
{
    Entry e;
    return parseEntry(file.line(index), e) && e.kind == kind && e.key == key;
}

void removeEntry(LineFile &file, char kind, std::string_view key)
{
    // Goes backwards because removing a line moves up those after it. All matches go: a duplicate
    // left behind would bring the word back at the next take().
    for (int i = file.count() - 1; i >= 0; --i)
        if (isEntry(file, i, kind, key))
            file.remove(i);
}

// Puts the entry line in place of the key's line, or among the lines of its kind in sorted
// order (as the files are written); a new file starts with the header.
void putEntry(LineFile &file, char kind, std::string_view key, std::string text)
{
    // With the lines header, "+apple", "+pear", the word "fig" finds "pear" as the first greater
    // key and goes in at 2. "zoo" finds none and goes after the last of its kind, at 3. Lines of
    // other kinds are not compared.
    int existing = -1;
    int lastOfKind = -1;
    int firstAfter = -1;
    for (int i = 0; i < file.count(); ++i) {
        Entry e;
        if (!parseEntry(file.line(i), e) || e.kind != kind)
            continue;
        if (e.key == key && existing < 0)
            existing = i;
        if (e.key > key && firstAfter < 0)
            firstAfter = i;
        lastOfKind = i;
    }
    if (existing >= 0) {
        file.replace(existing, std::move(text));
        // Later duplicates of the key are dropped, so one line per key remains. Counting down
        // keeps the indexes still to be visited valid.
        for (int i = file.count() - 1; i > existing; --i)
            if (isEntry(file, i, kind, key))
                file.remove(i);
        return;
    }
    if (file.count() == 0)
        file.append(std::string(AduHeader));
    // Worked out after the header was added: in a new file the count is 1, and the entry lands
    // below the header.
    const int at = firstAfter >= 0 ? firstAfter : lastOfKind >= 0 ? lastOfKind + 1 : file.count();
    file.insert(at, std::move(text));
}

// The counterpart of parseEntry: what is built here must be read back there as the same entry.
std::string entryText(char kind, std::string_view key, std::string_view value = {})
{
    std::string text(1, kind);
    text += key;
    if (kind == '=') {
        text += '\t';
        text += value;
    }
    return text;
}

} // namespace

CustomDictionary::CustomDictionary(std::string path)
    : m_path(std::move(path))
{}

// An empty path is no error: nothing is read, and the lists become empty.
bool CustomDictionary::load()
{
    m_failure = {};
    LineFile file;
    // A read that fails keeps the words of the last one: the user's own words would be marked
    // for the whole session otherwise.
    if (!m_path.empty() && !readLineFile(m_path, file, m_failure))
        return false;
    m_lines = std::move(file);
    take(m_lines);
    return true;
}

bool CustomDictionary::create()
{
    m_failure = {};
    // Lines already in the file are kept; only one without any lines gets the header.
    return change([](LineFile &file) {
        if (file.count() == 0)
            file.append(std::string(AduHeader));
    });
}

// Turns down an edit that is invalid or would change nothing, without touching the file. The
// failure is cleared so that an earlier file error is not taken for the reason.
bool CustomDictionary::refuse()
{
    m_failure = {};
    return false;
}

// The edit works on the LineFile it is handed, so it must find its lines there and not rely on
// positions remembered from m_lines.
bool CustomDictionary::change(const std::function<void(LineFile &)> &edit)
{
    if (!updateLineFile(m_path, edit, m_lines, m_failure))
        return false;
    take(m_lines);
    return true;
}

// Builds the three lookups anew. Lines that do not parse are skipped here but stay among the
// file's lines.
void CustomDictionary::take(const LineFile &file)
{
    m_accepted.clear();
    m_excluded.clear();
    m_autoCorrect.clear();
    for (int i = 0; i < file.count(); ++i) {
        Entry e;
        if (!parseEntry(file.line(i), e))
            continue;
        if (e.kind == '+')
            m_accepted.emplace(e.key);
        else if (e.kind == '-')
            m_excluded.emplace(e.key);
        else
            m_autoCorrect.emplace(e.key, e.value);
    }
}

std::string CustomDictionary::acceptedItem(int index) const
{
    return itemAt(m_accepted, index);
}

bool CustomDictionary::isAccepted(std::string_view word) const
{
    return m_accepted.find(word) != m_accepted.end();
}

bool CustomDictionary::addAccepted(std::string_view word)
{
    // A word already there is refused, which saves a write. The excluded words are not consulted,
    // so a word can stand in both lists.
    if (!usableWord(word) || isAccepted(word))
        return refuse();
    return change([&](LineFile &file) { putEntry(file, '+', word, entryText('+', word)); });
}

bool CustomDictionary::removeAccepted(std::string_view word)
{
    if (!isAccepted(word))
        return refuse();
    return change([&](LineFile &file) { removeEntry(file, '+', word); });
}

std::string CustomDictionary::excludedItem(int index) const
{
    return itemAt(m_excluded, index);
}

bool CustomDictionary::isExcluded(std::string_view word) const
{
    return m_excluded.find(word) != m_excluded.end();
}

bool CustomDictionary::addExcluded(std::string_view word)
{
    if (!usableWord(word) || isExcluded(word))
        return refuse();
    return change([&](LineFile &file) { putEntry(file, '-', word, entryText('-', word)); });
}

bool CustomDictionary::removeExcluded(std::string_view word)
{
    if (!isExcluded(word))
        return refuse();
    return change([&](LineFile &file) { removeEntry(file, '-', word); });
}

std::pair<std::string, std::string> CustomDictionary::autoCorrectItem(int index) const
{
    if (index < 0 || index >= autoCorrectCount())
        return {};
    return *std::next(m_autoCorrect.begin(), index);
}

bool CustomDictionary::isAutoCorrectSource(std::string_view word) const
{
    return m_autoCorrect.find(word) != m_autoCorrect.end();
}

std::string CustomDictionary::autoCorrectFor(std::string_view word) const
{
    const auto it = m_autoCorrect.find(word);
    return it == m_autoCorrect.end() ? std::string() : it->second;
}

bool CustomDictionary::addAutoCorrect(std::string_view source, std::string_view replacement)
{
    // Only new sources are taken here. changeAutoCorrect itself accepts known and unknown ones,
    // since putEntry replaces or inserts as needed.
    if (isAutoCorrectSource(source))
        return refuse();
    return changeAutoCorrect(source, replacement);
}

bool CustomDictionary::changeAutoCorrect(std::string_view source, std::string_view replacement)
{
    // The last test refuses a pair that is already stored. An unknown source yields an empty
    // string there, which cannot equal the replacement, as usableWord has ruled out an empty one.
    if (!usableWord(source) || !usableWord(replacement) || source == replacement
        || autoCorrectFor(source) == replacement)
        return refuse();
    return change(
        [&](LineFile &file) { putEntry(file, '=', source, entryText('=', source, replacement)); });
}

bool CustomDictionary::removeAutoCorrect(std::string_view source)
{
    if (!isAutoCorrectSource(source))
        return refuse();
    return change([&](LineFile &file) { removeEntry(file, '=', source); });
}

WordList::WordList(std::string path)
    : m_path(std::move(path))
{}

bool WordList::load()
{
    // Cleared before reading: unlike the dictionary, a word list whose read fails is left empty.
    m_words.clear();
    LineFile file;
    FileFailure failure;
    if (!readLineFile(m_path, file, failure))
        return false;
    for (int i = 0; i < file.count(); ++i) {
        std::string_view word = file.line(i);
        // Only spaces at the end are cut off; those at the front remain part of the word.
        while (!word.empty() && word.back() == ' ')
            word.remove_suffix(1);
        if (usableWord(word))
            m_words.emplace(word);
    }
    return true;
}

bool WordList::contains(std::string_view word) const
{
    return m_words.find(word) != m_words.end();
}

namespace {

// One "word<TAB>replacement<TAB>count" line of the learning store.
bool parseChoice(std::string_view line, std::string &word, std::string &replacement, int &count)
{
    const std::size_t t1 = line.find('\t');
    // Without a first tab, npos is passed on, so the single test below covers both missing tabs.
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos)
        return false;
    word = line.substr(0, t1);
    replacement = line.substr(t1 + 1, t2 - t1 - 1);
    // A count another program or an old run wrote may be beyond int: it saturates, as
    // learning does.
    std::string_view digits = line.substr(t2 + 1);
    // from_chars accepts neither leading spaces nor a plus sign, so they are removed first.
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '+'))
        digits.remove_prefix(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // On overflow from_chars leaves count unchanged, so it is set here: 99999999999 becomes the
    // largest int, and a number too far below zero becomes 0.
    if (error == std::errc::result_out_of_range)
        count = digits.front() == '-' ? 0 : std::numeric_limits<int>::max();
    else if (error != std::errc() || end == digits.data())
        count = 0;
    // A count of 0 also stands for an unreadable number, so such lines are refused along with zero
    // and negative counts.
    return usableWord(word) && usableWord(replacement) && count > 0;
}

} // namespace

LearningStore::LearningStore(std::string path)
    : m_path(std::move(path))
{}

bool LearningStore::load()
{
    LineFile file;
    FileFailure failure;
    // As with the dictionary: a failed read keeps what was learned before.
    if (!m_path.empty() && !readLineFile(m_path, file, failure))
        return false;
    m_lines = std::move(file);
    take(m_lines);
    return true;
}

void LearningStore::take(const LineFile &file)
{
    m_choices.clear();
    for (int i = 0; i < file.count(); ++i) {
        std::string word;
        std::string replacement;
        int count = 0;
        if (parseChoice(file.line(i), word, replacement, count))
            m_choices[word][replacement] = count;
    }
}

bool LearningStore::learn(std::string_view word, std::string_view replacement)
{
    if (!usableWord(word) || !usableWord(replacement))
        return false;
    // Counts on the lines the update hands over, not on m_choices. A line parseChoice refuses does
    // not match, so the pair then gets a new line starting at 1.
    const auto count = [&](LineFile &file) {
        for (int i = 0; i < file.count(); ++i) {
            std::string w;
            std::string r;
            int n = 0;
            if (parseChoice(file.line(i), w, r, n) && w == word && r == replacement) {
                // The count saturates: a learned choice never wraps to a negative rank.
                const int next = n < std::numeric_limits<int>::max() ? n + 1 : n;
                file.replace(i, w + '\t' + r + '\t' + std::to_string(next));
                return;
            }
        }
        file.append(std::string(word) + '\t' + std::string(replacement) + "\t1");
    };
    FileFailure failure;
    if (!updateLineFile(m_path, count, m_lines, failure))
        return false;
    take(m_lines);
    return true;
}

// Gives the replacements learned for a word, the most frequent first; an unknown word gives an
// empty list.
std::vector<std::string> LearningStore::learned(std::string_view word) const
{
    std::vector<std::string> result;
    const auto it = m_choices.find(word);
    if (it == m_choices.end())
        return result;
    std::vector<std::pair<int, std::string>> ranked;
    // Negated counts let a plain ascending sort put the highest first and order ties by text:
    // "the" 3, "ten" 5 and "tea" 3 come out as "ten", "tea", "the". Stored counts are above zero,
    // so the negation cannot overflow.
    for (const auto &[r, n] : it->second)
        ranked.emplace_back(-n, r);
    std::sort(ranked.begin(), ranked.end());
    for (auto &[n, r] : ranked)
        result.push_back(std::move(r));
    return result;
}

} // namespace platform::spell
