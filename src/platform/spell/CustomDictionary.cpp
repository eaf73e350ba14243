#include "platform/spell/CustomDictionary.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/Logging.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform::spell {

namespace {

constexpr std::string_view AduHeader = "#TarvoADU 1";
// Longer entries are no words; a damaged file must not fill the lists with them.
constexpr std::size_t MaxEntryBytes = 100;

enum class ReadResult { Missing, Read, Failed };

ReadResult readLines(const std::string &path, std::vector<std::string> &lines)
{
    std::ifstream in(osPath(path), std::ios::binary);
    if (!in.is_open())
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return in.bad() ? ReadResult::Failed : ReadResult::Read;
}

bool usableWord(std::string_view word)
{
    return !word.empty() && word.size() <= MaxEntryBytes
           && word.find_first_of("\r\n\t") == std::string_view::npos;
}

template<typename Set>
std::string itemAt(const Set &set, int index)
{
    if (index < 0 || index >= static_cast<int>(set.size()))
        return {};
    return *std::next(set.begin(), index);
}

bool writeOrWarn(const std::string &path, const std::string &bytes)
{
    if (writeFileAtomic(path, bytes))
        return true;
    qCWarning(lcPlatform) << "spell: cannot write" << Cp1252::toQString(path) << ":"
                          << std::strerror(errno);
    return false;
}

} // namespace

CustomDictionary::CustomDictionary(std::string path)
    : m_path(std::move(path))
{}

bool CustomDictionary::load()
{
    m_accepted.clear();
    m_excluded.clear();
    m_autoCorrect.clear();
    if (m_path.empty())
        return true;
    std::vector<std::string> lines;
    const ReadResult read = readLines(m_path, lines);
    if (read == ReadResult::Failed) {
        qCWarning(lcPlatform) << "spell: custom dictionary cannot be read:"
                              << Cp1252::toQString(m_path);
        return false;
    }
    for (const std::string &line : lines) {
        if (line.size() < 2)
            continue;
        const std::string_view rest = std::string_view(line).substr(1);
        if (line[0] == '+' && usableWord(rest)) {
            m_accepted.emplace(rest);
        } else if (line[0] == '-' && usableWord(rest)) {
            m_excluded.emplace(rest);
        } else if (line[0] == '=') {
            const std::size_t tab = rest.find('\t');
            if (tab != std::string_view::npos && usableWord(rest.substr(0, tab))
                && usableWord(rest.substr(tab + 1)))
                m_autoCorrect.emplace(rest.substr(0, tab), rest.substr(tab + 1));
        }
    }
    return true;
}

bool CustomDictionary::save() const
{
    if (m_path.empty())
        return true;
    std::string bytes(AduHeader);
    bytes += '\n';
    for (const std::string &w : m_accepted)
        bytes += '+' + w + '\n';
    for (const std::string &w : m_excluded)
        bytes += '-' + w + '\n';
    for (const auto &[source, replacement] : m_autoCorrect)
        bytes += '=' + source + '\t' + replacement + '\n';
    return writeOrWarn(m_path, bytes);
}

bool CustomDictionary::changed(bool done)
{
    if (done)
        save();
    return done;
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
    return changed(usableWord(word) && m_accepted.emplace(word).second);
}

bool CustomDictionary::removeAccepted(std::string_view word)
{
    const auto it = m_accepted.find(word);
    if (it == m_accepted.end())
        return false;
    m_accepted.erase(it);
    return changed(true);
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
    return changed(usableWord(word) && m_excluded.emplace(word).second);
}

bool CustomDictionary::removeExcluded(std::string_view word)
{
    const auto it = m_excluded.find(word);
    if (it == m_excluded.end())
        return false;
    m_excluded.erase(it);
    return changed(true);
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
    if (!usableWord(source) || !usableWord(replacement) || source == replacement)
        return false;
    return changed(m_autoCorrect.emplace(source, replacement).second);
}

bool CustomDictionary::removeAutoCorrect(std::string_view source)
{
    const auto it = m_autoCorrect.find(source);
    if (it == m_autoCorrect.end())
        return false;
    m_autoCorrect.erase(it);
    return changed(true);
}

WordList::WordList(std::string path)
    : m_path(std::move(path))
{}

bool WordList::load()
{
    m_words.clear();
    std::vector<std::string> lines;
    if (readLines(m_path, lines) != ReadResult::Read) {
        qCWarning(lcPlatform) << "spell: word list cannot be read:" << Cp1252::toQString(m_path);
        return false;
    }
    for (std::string &line : lines) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (usableWord(line))
            m_words.insert(std::move(line));
    }
    return true;
}

bool WordList::contains(std::string_view word) const
{
    return m_words.find(word) != m_words.end();
}

LearningStore::LearningStore(std::string path)
    : m_path(std::move(path))
{}

bool LearningStore::load()
{
    m_choices.clear();
    std::vector<std::string> lines;
    const ReadResult read = readLines(m_path, lines);
    if (read == ReadResult::Failed)
        qCWarning(lcPlatform) << "spell: learning store cannot be read:"
                              << Cp1252::toQString(m_path);
    if (read != ReadResult::Read)
        return read == ReadResult::Missing;
    for (const std::string &line : lines) {
        const std::size_t t1 = line.find('\t');
        const std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        const std::string word = line.substr(0, t1);
        const std::string replacement = line.substr(t1 + 1, t2 - t1 - 1);
        const int count = std::atoi(line.c_str() + t2 + 1);
        if (usableWord(word) && usableWord(replacement) && count > 0)
            m_choices[word][replacement] = count;
    }
    return true;
}

void LearningStore::learn(std::string_view word, std::string_view replacement)
{
    if (!usableWord(word) || !usableWord(replacement))
        return;
    auto &counts = m_choices[std::string(word)];
    ++counts[std::string(replacement)];
    if (m_path.empty())
        return;
    std::string bytes;
    for (const auto &[w, choices] : m_choices)
        for (const auto &[r, n] : choices)
            bytes += w + '\t' + r + '\t' + std::to_string(n) + '\n';
    writeOrWarn(m_path, bytes);
}

std::vector<std::string> LearningStore::learned(std::string_view word) const
{
    std::vector<std::string> result;
    const auto it = m_choices.find(word);
    if (it == m_choices.end())
        return result;
    std::vector<std::pair<int, std::string>> ranked;
    for (const auto &[r, n] : it->second)
        ranked.emplace_back(-n, r);
    std::sort(ranked.begin(), ranked.end());
    for (auto &[n, r] : ranked)
        result.push_back(std::move(r));
    return result;
}

} // namespace platform::spell
