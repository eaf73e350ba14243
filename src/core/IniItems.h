#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The kind of one INI line; unparsed lines become key or text lines when a lookup first
// passes them.
enum class TIniItemKind : std::uint8_t {
    Key = 0,      // key "=" value
    Text = 1,     // parsed, no "="
    Unparsed = 2, // as read
    Section = 3,  // "[name]"
    Comment = 4,  // ";" in the first column
    Blank = 5,    // empty line
};

// One line of an INI file.
struct TIniItem
{
    TIniItemKind kind = TIniItemKind::Blank;
    std::uint32_t hash = 0; // of the key, for key lines
    std::string text;       // the key; the whole header line; else the line as stored
    std::string value;      // key lines: the value as parsed or last written
};

// How names are matched: a byte folding table; names are equal when they have the same
// length and equal folded bytes.
struct TIniLookup
{
    const unsigned char *fold = nullptr; // 256 entries

    std::uint32_t hash(std::string_view name) const;
    bool equal(std::string_view a, std::string_view b) const;

    // Folding by the suite's Windows-1252 upper-casing (umlauts included).
    static TIniLookup ansi();
    // "a".."z" only.
    static TIniLookup ascii();
    // No folding.
    static TIniLookup exact();
};

// Per-section key index: key lines by the low 8 bits of their hash, in file order.
struct TKeyIndex
{
    std::array<std::vector<std::uint32_t>, 256> buckets;
};

// One section of the section index.
struct TSectionItem
{
    std::uint32_t firstLine = 0; // the line after the header
    std::string name;
    std::unique_ptr<TKeyIndex> keyIndex; // none until built
};

// Line counts by kind; they decide after a load whether sections get key indexes.
struct TStatistics
{
    std::uint32_t blank = 0;
    std::uint32_t comment = 0;
    std::uint32_t other = 0; // key, text and unparsed lines
    std::uint32_t sections = 0;
};

// The lines of one INI file in memory, with the hashed section index and the per-section
// key indexes that keep lookups fast in large files.
class TIniItems final
{
public:
    explicit TIniItems(TIniLookup lookup);
    TIniItems(const TIniItems &) = delete;
    TIniItems &operator=(const TIniItems &) = delete;

    void setLookup(TIniLookup lookup);

    std::size_t count() const { return m_items.size(); }
    // Raises std::out_of_range ("Der Index der Liste ueberschreitet das Maximum (%d)").
    const TIniItem &item(std::size_t index) const;
    const TStatistics &statistics() const { return m_statistics; }
    bool keyIndexesOn() const { return m_keyIndexes; }

    void clear();
    // Replaces the lines with those of the file text (CR, LF or CR LF; a NUL ends it).
    void loadFromBuffer(std::string_view bytes);
    // The last load met a NUL and dropped everything behind it: the lines are not the whole
    // file, so writing them back would erase the rest.
    bool cutAtNul() const { return m_cutAtNul; }
    // Every line followed by CR LF.
    std::string saveToBuffer() const;
    void loadFromFile(const std::string &fileName);
    void saveToFile(const std::string &fileName) const;

    // The section of that name (the later one of two), created at the end when asked.
    TSectionItem *findSection(std::string_view name, bool create);
    // The key line of the section, or -1; by key index when they are on.
    std::ptrdiff_t findKey(TSectionItem &section, std::string_view name);
    // The first key line of that name, scanning the section.
    std::ptrdiff_t scanKey(TSectionItem &section, std::string_view name);
    // Adds an empty key line after the section's last key or text line.
    std::size_t addKey(TSectionItem &section, std::string_view name);

    // The line after the section's last line (its next header or the end).
    std::size_t sectionEnd(const TSectionItem &section) const;
    // Parses an unparsed line into a key or text line.
    void parse(std::size_t index);
    void setValue(std::size_t index, std::string value) { m_items[index].value = std::move(value); }

    // Removes the section's header and lines, keeping a comment that stands directly above
    // the next header. False when there is no such section.
    bool eraseSection(std::string_view name);
    // Removes one line of the section.
    void deleteLine(TSectionItem &section, std::size_t index);

    // Every section in index order, for walks over all of them.
    template<typename F>
    void forEachSection(F f) const
    {
        for (const auto &bucket : m_sections)
            for (const auto &s : bucket)
                f(*s);
    }

private:
    void tally(TIniItemKind kind, int delta);
    void append(TIniItem item);
    void reserveForOneMore();
    void enterSection(std::string name, std::uint32_t firstLine);
    // Sections whose first line lies behind `line` move by `delta`; their key indexes go.
    void moveSectionsBehind(std::size_t line, std::ptrdiff_t delta);
    void buildKeyIndex(TSectionItem &section);

    TIniLookup m_lookup;
    bool m_keyIndexes = false;
    bool m_cutAtNul = false;
    TSectionItem *m_lastSection = nullptr;
    std::vector<TIniItem> m_items;
    // 256 buckets; the entry entered last is searched first.
    std::array<std::vector<std::unique_ptr<TSectionItem>>, 256> m_sections;
    TStatistics m_statistics;
};

} // namespace core
