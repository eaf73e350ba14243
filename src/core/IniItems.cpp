/*
 * Holds an INI text in memory as one small record per line and finds, changes and writes back
 * those lines. A load splits the text at its line ends and sorts out headers, comments and blank
 * lines; the other lines stay unparsed until a scan, an index build or addKey passes them through
 * parse(). Sections sit in 256 hash buckets and record the line number behind their header, so
 * code that inserts or removes lines must also call moveSectionsBehind. New names and values go to
 * m_owned, and the Verbatim flag tells the save which lines it may copy straight from the loaded
 * text.
 */
#include "core/IniItems.h"

#include "core/FileStreamEx.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

namespace {

using Table = std::array<unsigned char, 256>;

// The table is built once, on first use, and lives until the program ends. A TIniLookup can
// therefore be copied freely although it holds a bare pointer to the table.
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

// Maps bytes 97 to 122 onto 65 to 90 and leaves the other 230 as they are, so an umlaut in upper
// case does not match the same one in lower case.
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

// An identity table lets hash() and equal() serve exact matching without a branch of their own.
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

// Control characters such as TAB count as blanks along with the space. NUL does not, nor does any
// byte above 32, so a Windows-1252 no-break space (0xA0) survives trimming.
bool isBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// The blanks at the start of the text.
std::size_t leadingBlanks(std::string_view s)
{
    std::size_t n = 0;
    while (n < s.size() && isBlank(s[n]))
        ++n;
    return n;
}

// The text without blanks at either end, as offset and length within it.
std::pair<std::size_t, std::size_t> trimmedSpan(std::string_view s)
{
    // For a text of blanks alone, `from` reaches the end and the second loop does not run: two
    // spaces give offset 2 and length 0. Callers can thus see from a nonzero offset that something
    // was trimmed.
    const std::size_t from = leadingBlanks(s);
    std::size_t to = s.size();
    while (to > from && isBlank(s[to - 1]))
        --to;
    return {from, to - from};
}

// Unparsed lines count as well, since parse() can turn them into nothing but a key or a text line.
// The answer is therefore the same before and after parsing.
bool isKeyOrText(TIniItemKind kind)
{
    return kind == TIniItemKind::Key || kind == TIniItemKind::Text
           || kind == TIniItemKind::Unparsed;
}

// The position of the first CR, LF or NUL at or after `from`, or `size`: the one scan of the
// file's bytes that a load makes, sixteen bytes at a time where the processor allows.
std::size_t nextBreak(const char *data, std::size_t from, std::size_t size)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    // The subtraction is unsigned, so `from` must not exceed `size`. The condition also keeps the
    // 16-byte load inside the buffer.
    while (size - from >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
        const __m128i hits
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                           _mm_cmpeq_epi8(chunk, nul));
        // Bit i of the mask stands for byte i of the chunk, so the lowest set bit is the first
        // break. With CR LF at bytes 4 and 5 the mask is 0x30 and the result is from + 4.
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0)
            return from + static_cast<std::size_t>(std::countr_zero(mask));
        from += 16;
    }
#endif
    // Handles the last bytes, fewer than sixteen, or the whole range where SSE2 is not available.
    while (from < size && data[from] != '\r' && data[from] != '\n' && data[from] != '\0')
        ++from;
    return from;
}

} // namespace

// Rotates the hash left by two bits and mixes in each folded byte. With exact folding "ab" gives
// 0x61, then 0x184 ^ 0x62 = 0x1E6, which falls into bucket 0xE6. Names that are equal under the
// folding get equal hashes, which the bucket searches depend on.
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
    // The new folding has to be in place before the loops below, because they hash through
    // m_lookup.
    m_lookup = lookup;
    // Hashes and indexes were made with the old folding.
    for (auto &item : m_items) {
        if (item.kind == TIniItemKind::Key)
            item.hash = m_lookup.hash(textOf(item));
    }
    // Sections are taken out of all buckets before any goes back, since the new hash may assign
    // them to a different bucket. Moving the unique_ptr leaves the section object where it is, so
    // pointers to it stay good.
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
        // Its buckets were chosen by the old key hashes; findKey builds a new index when it next
        // needs one.
        s->keyIndex.reset();
        m_sections[m_lookup.hash(s->name) & 0xFF].push_back(std::move(s));
    }
    m_lastSection = nullptr;
}

const TIniItem &TIniItems::at(std::size_t index) const
{
    if (index >= m_items.size()) {
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows, and the "b" and "e" of the next word are hex digits.
        throw std::out_of_range("Der Index der Liste \xFC"
                                "berschreitet das Maximum ("
                                + std::to_string(index) + ")");
    }
    return m_items[index];
}

// For an own text, textAt is an index into m_owned and textSize is not used; otherwise both
// describe a slice of m_text. The view does not own its bytes, so it must not be kept across a
// write or a load.
std::string_view TIniItems::textOf(const TIniItem &item) const
{
    if (item.flags & TIniItem::OwnText)
        return m_owned[item.textAt];
    return std::string_view(m_text).substr(item.textAt, item.textSize);
}

std::string_view TIniItems::valueOf(const TIniItem &item) const
{
    if (item.flags & TIniItem::OwnValue)
        return m_owned[item.valueAt];
    return std::string_view(m_text).substr(item.valueAt, item.valueSize);
}

// The flags are set to OwnText alone, without Verbatim, so the save writes the line out from its
// string. The value stays an empty slice until setValue gives it one.
TIniItem TIniItems::ownedItem(TIniItemKind kind, std::string text)
{
    TIniItem item;
    item.kind = kind;
    item.flags = TIniItem::OwnText;
    item.textAt = static_cast<std::uint32_t>(m_owned.size());
    m_owned.push_back(std::move(text));
    return item;
}

void TIniItems::clear()
{
    m_items.clear();
    m_owned.clear();
    m_text.clear();
    for (auto &bucket : m_sections)
        bucket.clear();
    m_statistics = {};
    m_lastSection = nullptr;
    m_cutAtNul = false;
}

// The counters are unsigned; a delta of -1 works through modular arithmetic as long as the line
// was counted before. Key, text and unparsed lines share one counter, so parse() needs no
// adjustment here.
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

// Sets the growth steps of the line list instead of leaving them to the vector: from 0 the
// requested capacities are 128, 256, 384, 896, 1408, 1760. Above 1024 the list grows by a quarter.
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
    m_items.push_back(item);
}

// The section goes to the back of its bucket and findSection searches from the back, so sections
// must be entered in line order for the later of two equal names to win.
void TIniItems::enterSection(std::string name, std::uint32_t firstLine)
{
    auto s = std::make_unique<TSectionItem>();
    s->firstLine = firstLine;
    s->name = std::move(name);
    m_sections[m_lookup.hash(s->name) & 0xFF].push_back(std::move(s));
}

void TIniItems::loadFromBuffer(std::string bytes)
{
    // Runs before the length check, so a text that is refused leaves the store empty rather than
    // with its former lines.
    clear();
    // Lines address the text with 32-bit offsets; the reader's cap lies far below.
    if (bytes.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("INI text of " + std::to_string(bytes.size()) + " bytes");
    m_text = std::move(bytes);
    // A guess of sixteen bytes per line; when lines are shorter, reserveForOneMore takes over.
    m_items.reserve(m_text.size() / 16);

    const char *const data = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t end = nextBreak(data, pos, size);
        if (end < size && data[end] == '\0') {
            // The text ends at a NUL; a line cut by it still counts.
            m_cutAtNul = true;
            // Shrinking the string does not move its bytes, so `data` remains usable for the line
            // being cut. "a=1", NUL, "b" yields the one line "a=1"; a NUL at the start of a line
            // adds no line.
            m_text.resize(end);
            if (end == pos)
                break;
        }
        const std::string_view line(data + pos, end - pos);

        TIniItem item;
        item.textAt = static_cast<std::uint32_t>(pos);
        item.textSize = static_cast<std::uint32_t>(end - pos);
        item.kind = TIniItemKind::Unparsed;
        if (line.empty()) {
            item.kind = TIniItemKind::Blank;
        } else if (line.front() == ';') {
            item.kind = TIniItemKind::Comment;
        } else if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            // Brackets must be the first and last bytes of the line, so "[a] " with a trailing
            // blank stays unparsed. "[]" is a section with an empty name.
            item.kind = TIniItemKind::Section;
            enterSection(std::string(line.substr(1, line.size() - 2)),
                         static_cast<std::uint32_t>(m_items.size() + 1));
        }

        pos = end;
        if (!m_cutAtNul && pos < size) {
            // A line ended by CR LF alone qualifies as Verbatim, because the save ends every line
            // that way. Lines ended by a single CR or LF, and a last line without an end, are
            // written out piecewise with CR LF added.
            if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n') {
                item.flags = TIniItem::Verbatim;
                ++pos;
            }
            ++pos;
        }
        if (m_items.size() == m_items.capacity())
            reserveForOneMore();
        tally(item.kind, 1);
        m_items.push_back(item);
        if (m_cutAtNul)
            break;
    }

    // Integer division: 1000 other lines in 4 sections give 250 and turn the indexes on, 999 give
    // 249 and do not.
    if (m_statistics.sections > 0 && m_statistics.other / m_statistics.sections >= 250)
        m_keyIndexes = true;
}

std::string TIniItems::saveToBuffer() const
{
    // Every line is at most as long as it stood in the file, plus its line end, unless a
    // write gave it a text of the store's own.
    std::size_t size = m_text.size() + 3 * m_items.size();
    for (const auto &own : m_owned)
        size += own.size();
    std::string out;
    out.reserve(size);

    // Stretches of lines that stand as they were read, CR LF included, go out in one copy.
    std::size_t runFrom = 0;
    std::size_t runTo = 0;
    const auto flushRun = [&] {
        out.append(m_text, runFrom, runTo - runFrom);
        runFrom = runTo = 0;
    };
    for (const auto &item : m_items) {
        if (item.flags & TIniItem::Verbatim) {
            // A key line that is still Verbatim has its value as a slice of the file, reaching to
            // the end of the line, because setValue clears the flag.
            const std::size_t lineEnd = item.kind == TIniItemKind::Key
                                            ? item.valueAt + item.valueSize
                                            : item.textAt + item.textSize;
            // A line that does not start where the run stops, say because a line between them was
            // deleted, begins a new run.
            if (runTo != item.textAt) {
                flushRun();
                runFrom = item.textAt;
            }
            runTo = lineEnd + 2;
            continue;
        }
        // The pending run must go out first, or this line would land ahead of lines that precede
        // it.
        flushRun();
        out += textOf(item);
        if (item.kind == TIniItemKind::Key) {
            out += '=';
            out += valueOf(item);
        }
        out += "\r\n";
    }
    flushRun();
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

// Splits at the first "=", so "a=b=c" has the key "a" and the value "b=c". Other kinds return at
// once, which lets callers parse the same range repeatedly. A line without "=" loses its leading
// blanks but keeps trailing ones.
void TIniItems::parse(std::size_t index)
{
    TIniItem &item = m_items[index];
    if (item.kind != TIniItemKind::Unparsed)
        return;
    // Only a load makes unparsed lines, so the line is a slice of the file's text.
    const std::string_view line = textOf(item);
    // Kept aside because textAt is overwritten below while the value offset still counts from the
    // line's start. For " k = v" at offset 10, eq is 3, the key lands at 11 and the value at 10 +
    // 3 + 1 + 1 = 15.
    const std::size_t lineAt = item.textAt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        item.kind = TIniItemKind::Text;
        const std::size_t blanks = leadingBlanks(line);
        item.textAt += static_cast<std::uint32_t>(blanks);
        item.textSize -= static_cast<std::uint32_t>(blanks);
        if (blanks > 0)
            item.flags &= ~TIniItem::Verbatim;
        return;
    }
    const auto [keyFrom, keySize] = trimmedSpan(line.substr(0, eq));
    const auto [valueFrom, valueSize] = trimmedSpan(line.substr(eq + 1));
    item.kind = TIniItemKind::Key;
    item.textAt = static_cast<std::uint32_t>(lineAt + keyFrom);
    item.textSize = static_cast<std::uint32_t>(keySize);
    item.valueAt = static_cast<std::uint32_t>(lineAt + eq + 1 + valueFrom);
    item.valueSize = static_cast<std::uint32_t>(valueSize);
    // Must follow the new textAt and textSize, as textOf reads the trimmed key through them.
    item.hash = m_lookup.hash(textOf(item));
    // The parsed form "key=value" is written back; it equals the line when nothing was
    // trimmed.
    if (keyFrom != 0 || keySize != eq || valueFrom != 0 || eq + 1 + valueSize != line.size())
        item.flags &= ~TIniItem::Verbatim;
}

// Expects a line that is already a key line: the save writes values for that kind alone, and a
// later parse() would overwrite valueAt. The first write takes a new slot in m_owned and later
// ones reuse it. Slots are not removed before clear(), since lines refer to them by index.
void TIniItems::setValue(std::size_t index, std::string value)
{
    TIniItem &item = m_items[index];
    // Without this the save would copy the old line from the file's text.
    item.flags &= ~TIniItem::Verbatim;
    if (item.flags & TIniItem::OwnValue) {
        m_owned[item.valueAt] = std::move(value);
        return;
    }
    item.flags |= TIniItem::OwnValue;
    item.valueAt = static_cast<std::uint32_t>(m_owned.size());
    item.valueSize = 0;
    m_owned.push_back(std::move(value));
}

std::size_t TIniItems::sectionEnd(const TSectionItem &section) const
{
    std::size_t i = section.firstLine;
    while (i < m_items.size() && m_items[i].kind != TIniItemKind::Section)
        ++i;
    return i;
}

// Searches the bucket from the back, so a repeated name gives its later section. The pointer stays
// valid while other sections come and go, because buckets hold unique_ptrs; erasing the section,
// clear() or a load ends it.
TSectionItem *TIniItems::findSection(std::string_view name, bool create)
{
    // Repeated lookups in one section skip the hashing. An empty name goes through the buckets
    // instead, where its hash is 0.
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
    // A blank line sets the new section off from the text above, unless the store is empty or
    // already ends with one.
    if (!m_items.empty() && m_items.back().kind != TIniItemKind::Blank)
        append(TIniItem{});
    append(ownedItem(TIniItemKind::Section, "[" + std::string(name) + "]"));
    // The header is already in the list, so the count is the number of the line behind it. The
    // load enters its sections before adding the header and therefore adds 1.
    enterSection(std::string(name), static_cast<std::uint32_t>(m_items.size()));
    m_lastSection = m_sections[m_lookup.hash(name) & 0xFF].back().get();
    return m_lastSection;
}

// Parses the whole section and files its key lines by the low byte of their hash. Line numbers
// enter each bucket in ascending order, which findKey relies on when it searches from the back.
void TIniItems::buildKeyIndex(TSectionItem &section)
{
    auto index = std::make_unique<TKeyIndex>();
    const std::size_t end = sectionEnd(section);
    // Counted first, so each bucket is allocated once.
    std::array<std::uint32_t, 256> sizes{};
    for (std::size_t i = section.firstLine; i < end; ++i) {
        parse(i);
        if (m_items[i].kind == TIniItemKind::Key)
            ++sizes[m_items[i].hash & 0xFF];
    }
    for (std::size_t b = 0; b < sizes.size(); ++b)
        index->buckets[b].reserve(sizes[b]);
    for (std::size_t i = section.firstLine; i < end; ++i) {
        if (m_items[i].kind == TIniItemKind::Key)
            index->buckets[m_items[i].hash & 0xFF].push_back(static_cast<std::uint32_t>(i));
    }
    section.keyIndex = std::move(index);
}

// Parses lines only as far as it has to and stops at the first match or the next header. The hash
// comparison spares most byte comparisons. The name is matched untrimmed against trimmed keys.
std::ptrdiff_t TIniItems::scanKey(TSectionItem &section, std::string_view name)
{
    const std::uint32_t h = m_lookup.hash(name);
    for (std::size_t i = section.firstLine; i < m_items.size(); ++i) {
        if (m_items[i].kind == TIniItemKind::Section)
            break;
        parse(i);
        const TIniItem &item = m_items[i];
        if (item.kind == TIniItemKind::Key && item.hash == h && m_lookup.equal(textOf(item), name))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// With indexes on, the bucket is searched from its end, so of two lines "a=1" and "a=2" the second
// is returned; the scan returns the first. The index is built on a section's first lookup and
// again after it was dropped.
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
        if (item.hash == h && m_lookup.equal(textOf(item), name))
            return static_cast<std::ptrdiff_t>(*it);
    }
    return -1;
}

// Key indexes hold absolute line numbers, so those of moved sections are dropped and rebuilt on
// demand. The comparison is strict so that addKey, inserting right at the first line of an empty
// section, leaves that section in place.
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
    const auto [from, size] = trimmedSpan(name);
    TIniItem item = ownedItem(TIniItemKind::Key, std::string(name.substr(from, size)));
    item.hash = m_lookup.hash(textOf(item));
    reserveForOneMore();
    tally(item.kind, 1);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), item);
    moveSectionsBehind(at, 1);
    // The section's own indexed lines all lie before the new one, so the index stays valid.
    if (section.keyIndex)
        section.keyIndex->buckets[item.hash & 0xFF].push_back(static_cast<std::uint32_t>(at));
    return at;
}

bool TIniItems::eraseSection(std::string_view name)
{
    TSectionItem *section = findSection(name, false);
    if (!section)
        return false;
    const std::size_t header = section->firstLine - 1;
    std::size_t last = header;
    // Counts blank lines since the last key, text or comment line, starting at -1 after a comment.
    // One blank line behind a comment thus leaves `last` alone, while a second one extends it and
    // takes the comment along. For "[a]", "k=1", blank, ";c", "[b]" `last` is 2 and ";c" stays.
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
    // The kinds have to be counted off while the lines still exist.
    for (std::size_t i = header; i <= last; ++i)
        tally(m_items[i].kind, -1);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(header),
                  m_items.begin() + static_cast<std::ptrdiff_t>(last + 1));

    // The section object is freed just below, and findSection reads the name through this pointer.
    if (m_lastSection == section)
        m_lastSection = nullptr;
    auto &bucket = m_sections[m_lookup.hash(section->name) & 0xFF];
    bucket.erase(std::find_if(
        bucket.begin(), bucket.end(), [section](const auto &s) { return s.get() == section; }));
    // Runs after the section has left its bucket, so only the sections behind it are shifted. In
    // the example above three lines go and the first line of b moves from 5 to 2.
    moveSectionsBehind(header, -static_cast<std::ptrdiff_t>(last - header + 1));
    return true;
}

// The index must be a line below the section's header. The section's own start stays as it is, but
// its key index goes because the lines behind the deleted one move up.
void TIniItems::deleteLine(TSectionItem &section, std::size_t index)
{
    tally(m_items[index].kind, -1);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    section.keyIndex.reset();
    moveSectionsBehind(index, -1);
}

} // namespace core
