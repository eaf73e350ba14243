#include "core/IniItems.h"

#include "core/FileStreamEx.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace core {

namespace {

using Table = std::array<unsigned char, 256>;

const Table &ansiTable()
{
    static const Table table = [] {
        Table t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<unsigned char>(platform::Cp1252::upper(static_cast<char>(i)));
        return t;
    }();
    return table;
}

const Table &asciiTable()
{
    static const Table table = [] {
        Table t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 32 : i);
        return t;
    }();
    return table;
}

const Table &exactTable()
{
    static const Table table = [] {
        Table t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<unsigned char>(i);
        return t;
    }();
    return table;
}

bool isBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s)
{
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isKeyOrText(TIniItemKind kind)
{
    return kind == TIniItemKind::Key || kind == TIniItemKind::Text
           || kind == TIniItemKind::Unparsed;
}

} // namespace

std::uint32_t TIniLookup::hash(std::string_view name) const
{
    std::uint32_t h = 0;
    for (const char c : name)
        h = ((h << 2) | (h >> 30)) ^ fold[static_cast<unsigned char>(c)];
    return h;
}

bool TIniLookup::equal(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold[static_cast<unsigned char>(a[i])] != fold[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

TIniLookup TIniLookup::ansi()
{
    return TIniLookup{ansiTable().data()};
}

TIniLookup TIniLookup::ascii()
{
    return TIniLookup{asciiTable().data()};
}

TIniLookup TIniLookup::exact()
{
    return TIniLookup{exactTable().data()};
}

TIniItems::TIniItems(TIniLookup lookup)
    : m_lookup(lookup)
{}

void TIniItems::setLookup(TIniLookup lookup)
{
    m_lookup = lookup;
    // Hashes and indexes were made with the old folding.
    for (auto &item : m_items) {
        if (item.kind == TIniItemKind::Key)
            item.hash = m_lookup.hash(item.text);
    }
    std::vector<std::unique_ptr<TSectionItem>> all;
    for (auto &bucket : m_sections) {
        for (auto &s : bucket)
            all.push_back(std::move(s));
        bucket.clear();
    }
    // Re-enter in line order so a repeated name still resolves to its later occurrence.
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return a->firstLine < b->firstLine;
    });
    for (auto &s : all) {
        s->keyIndex.reset();
        m_sections[m_lookup.hash(s->name) & 0xFF].push_back(std::move(s));
    }
    m_lastSection = nullptr;
}

const TIniItem &TIniItems::item(std::size_t index) const
{
    if (index >= m_items.size()) {
        throw std::out_of_range("Der Index der Liste \xFC"
                                "berschreitet das Maximum ("
                                + std::to_string(index) + ")");
    }
    return m_items[index];
}

void TIniItems::clear()
{
    m_items.clear();
    for (auto &bucket : m_sections)
        bucket.clear();
    m_statistics = {};
    m_lastSection = nullptr;
    m_cutAtNul = false;
}

void TIniItems::tally(TIniItemKind kind, int delta)
{
    switch (kind) {
    case TIniItemKind::Blank:
        m_statistics.blank += delta;
        break;
    case TIniItemKind::Comment:
        m_statistics.comment += delta;
        break;
    case TIniItemKind::Section:
        m_statistics.sections += delta;
        break;
    default:
        m_statistics.other += delta;
        break;
    }
}

void TIniItems::reserveForOneMore()
{
    const std::size_t c = m_items.capacity();
    if (m_items.size() < c)
        return;
    m_items.reserve(c > 1024 ? c + c / 4 : (c > 256 ? c + 512 : c + 128));
}

void TIniItems::append(TIniItem item)
{
    reserveForOneMore();
    tally(item.kind, 1);
    m_items.push_back(std::move(item));
}

void TIniItems::enterSection(std::string name, std::uint32_t firstLine)
{
    auto s = std::make_unique<TSectionItem>();
    s->firstLine = firstLine;
    s->name = std::move(name);
    m_sections[m_lookup.hash(s->name) & 0xFF].push_back(std::move(s));
}

void TIniItems::loadFromBuffer(std::string_view bytes)
{
    clear();
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
        m_cutAtNul = true;
    }
    m_items.reserve(bytes.size() / 16);

    // The next CR and LF are searched with memchr and remembered, so each byte is looked at
    // once whatever the line ends are.
    const char *const data = bytes.data();
    const std::size_t size = bytes.size();
    const auto next = [data, size](char c, std::size_t from) {
        const void *hit = from < size ? std::memchr(data + from, c, size - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - data) : size;
    };
    std::size_t nextCr = next('\r', 0);
    std::size_t nextLf = next('\n', 0);
    std::size_t pos = 0;
    while (pos < size) {
        if (nextCr < pos)
            nextCr = next('\r', pos);
        if (nextLf < pos)
            nextLf = next('\n', pos);
        const std::size_t end = std::min(nextCr, nextLf);
        const std::string_view line(data + pos, end - pos);
        pos = end;
        if (pos < size) {
            if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n')
                ++pos;
            ++pos;
        }

        TIniItemKind kind = TIniItemKind::Unparsed;
        if (line.empty()) {
            kind = TIniItemKind::Blank;
        } else if (line.front() == ';') {
            kind = TIniItemKind::Comment;
        } else if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            kind = TIniItemKind::Section;
            enterSection(std::string(line.substr(1, line.size() - 2)),
                         static_cast<std::uint32_t>(m_items.size() + 1));
        }
        reserveForOneMore();
        tally(kind, 1);
        TIniItem &item = m_items.emplace_back();
        item.kind = kind;
        item.text.assign(line);
    }
    m_items.shrink_to_fit();

    if (m_statistics.sections > 0 && m_statistics.other / m_statistics.sections >= 250)
        m_keyIndexes = true;
}

std::string TIniItems::saveToBuffer() const
{
    std::size_t size = 0;
    for (const auto &item : m_items)
        size += item.text.size() + 2 + (item.kind == TIniItemKind::Key ? item.value.size() + 1 : 0);
    std::string out;
    out.reserve(size);
    for (const auto &item : m_items) {
        out += item.text;
        if (item.kind == TIniItemKind::Key) {
            out += '=';
            out += item.value;
        }
        out += "\r\n";
    }
    return out;
}

void TIniItems::loadFromFile(const std::string &fileName)
{
    TFileStreamEx stream(fileName, TFileStreamEx::Mode::Read);
    loadFromBuffer(stream.ReadAll());
}

void TIniItems::saveToFile(const std::string &fileName) const
{
    TFileStreamEx stream(fileName, TFileStreamEx::Mode::Create);
    stream.Replace(saveToBuffer());
}

void TIniItems::parse(std::size_t index)
{
    TIniItem &item = m_items[index];
    if (item.kind != TIniItemKind::Unparsed)
        return;
    const std::string_view line = item.text;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        item.kind = TIniItemKind::Text;
        item.text = std::string(trimLeft(line));
        return;
    }
    item.kind = TIniItemKind::Key;
    item.value = std::string(trim(line.substr(eq + 1)));
    item.text = std::string(trim(line.substr(0, eq)));
    item.hash = m_lookup.hash(item.text);
}

std::size_t TIniItems::sectionEnd(const TSectionItem &section) const
{
    std::size_t i = section.firstLine;
    while (i < m_items.size() && m_items[i].kind != TIniItemKind::Section)
        ++i;
    return i;
}

TSectionItem *TIniItems::findSection(std::string_view name, bool create)
{
    if (!name.empty() && m_lastSection && m_lookup.equal(m_lastSection->name, name))
        return m_lastSection;
    const auto &bucket = m_sections[m_lookup.hash(name) & 0xFF];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        if (m_lookup.equal((*it)->name, name)) {
            m_lastSection = it->get();
            return m_lastSection;
        }
    }
    if (!create)
        return nullptr;
    if (!m_items.empty() && m_items.back().kind != TIniItemKind::Blank)
        append(TIniItem{});
    TIniItem header;
    header.kind = TIniItemKind::Section;
    header.text = "[" + std::string(name) + "]";
    append(std::move(header));
    enterSection(std::string(name), static_cast<std::uint32_t>(m_items.size()));
    m_lastSection = m_sections[m_lookup.hash(name) & 0xFF].back().get();
    return m_lastSection;
}

void TIniItems::buildKeyIndex(TSectionItem &section)
{
    auto index = std::make_unique<TKeyIndex>();
    const std::size_t end = sectionEnd(section);
    for (std::size_t i = section.firstLine; i < end; ++i) {
        parse(i);
        if (m_items[i].kind == TIniItemKind::Key) {
            auto &bucket = index->buckets[m_items[i].hash & 0xFF];
            if (bucket.size() == bucket.capacity())
                bucket.reserve(bucket.size() + 2);
            bucket.push_back(static_cast<std::uint32_t>(i));
        }
    }
    section.keyIndex = std::move(index);
}

std::ptrdiff_t TIniItems::scanKey(TSectionItem &section, std::string_view name)
{
    const std::uint32_t h = m_lookup.hash(name);
    for (std::size_t i = section.firstLine; i < m_items.size(); ++i) {
        if (m_items[i].kind == TIniItemKind::Section)
            break;
        parse(i);
        const TIniItem &item = m_items[i];
        if (item.kind == TIniItemKind::Key && item.hash == h && m_lookup.equal(item.text, name))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

std::ptrdiff_t TIniItems::findKey(TSectionItem &section, std::string_view name)
{
    if (!m_keyIndexes)
        return scanKey(section, name);
    if (!section.keyIndex)
        buildKeyIndex(section);
    const std::uint32_t h = m_lookup.hash(name);
    const auto &bucket = section.keyIndex->buckets[h & 0xFF];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        const TIniItem &item = m_items[*it];
        if (item.hash == h && m_lookup.equal(item.text, name))
            return static_cast<std::ptrdiff_t>(*it);
    }
    return -1;
}

void TIniItems::moveSectionsBehind(std::size_t line, std::ptrdiff_t delta)
{
    for (auto &bucket : m_sections) {
        for (auto &s : bucket) {
            if (s->firstLine > line) {
                s->firstLine = static_cast<std::uint32_t>(s->firstLine + delta);
                s->keyIndex.reset();
            }
        }
    }
}

std::size_t TIniItems::addKey(TSectionItem &section, std::string_view name)
{
    const std::size_t end = sectionEnd(section);
    std::size_t at = section.firstLine;
    for (std::size_t i = section.firstLine; i < end; ++i) {
        parse(i);
        if (isKeyOrText(m_items[i].kind))
            at = i + 1;
    }
    TIniItem item;
    item.kind = TIniItemKind::Key;
    item.text = std::string(trim(name));
    item.hash = m_lookup.hash(item.text);
    reserveForOneMore();
    tally(item.kind, 1);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    moveSectionsBehind(at, 1);
    // The section's own indexed lines all lie before the new one, so the index stays valid.
    if (section.keyIndex) {
        auto &bucket = section.keyIndex->buckets[m_items[at].hash & 0xFF];
        if (bucket.size() == bucket.capacity())
            bucket.reserve(bucket.size() + 2);
        bucket.push_back(static_cast<std::uint32_t>(at));
    }
    return at;
}

bool TIniItems::eraseSection(std::string_view name)
{
    TSectionItem *section = findSection(name, false);
    if (!section)
        return false;
    const std::size_t header = section->firstLine - 1;
    std::size_t last = header;
    int n = 0;
    for (std::size_t i = section->firstLine; i < m_items.size(); ++i) {
        const TIniItemKind kind = m_items[i].kind;
        if (kind == TIniItemKind::Section)
            break;
        if (isKeyOrText(kind)) {
            n = 0;
            last = i;
        } else if (kind == TIniItemKind::Comment) {
            n = -1;
        } else if (++n > 0) {
            last = i;
        }
    }
    for (std::size_t i = header; i <= last; ++i)
        tally(m_items[i].kind, -1);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(header),
                  m_items.begin() + static_cast<std::ptrdiff_t>(last + 1));

    if (m_lastSection == section)
        m_lastSection = nullptr;
    auto &bucket = m_sections[m_lookup.hash(section->name) & 0xFF];
    bucket.erase(std::find_if(
        bucket.begin(), bucket.end(), [section](const auto &s) { return s.get() == section; }));
    moveSectionsBehind(header, -static_cast<std::ptrdiff_t>(last - header + 1));
    return true;
}

void TIniItems::deleteLine(TSectionItem &section, std::size_t index)
{
    tally(m_items[index].kind, -1);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    section.keyIndex.reset();
    moveSectionsBehind(index, -1);
}

} // namespace core
