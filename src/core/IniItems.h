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

// One line of an INI file. Its text (the key; the whole header line; else the line as stored)
// and its value (key lines: as parsed or last written) are slices of the file's text as read,
// or strings of the store's own once a write made them new.
struct TIniItem
{
    enum Flag : std::uint8_t {
        OwnText = 1,  // textAt indexes the store's own strings
        OwnValue = 2, // valueAt indexes the store's own strings
        Verbatim = 4, // written back as the file held it: the slice and the CR LF behind it
    };

    TIniItemKind kind = TIniItemKind::Blank;
    std::uint8_t flags = 0;
    std::uint32_t hash = 0; // of the key, for key lines
    std::uint32_t textAt = 0;
    std::uint32_t textSize = 0;
    std::uint32_t valueAt = 0;
    std::uint32_t valueSize = 0;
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
// key indexes that keep lookups fast in large files. The file's text is kept as read and the
// lines point into it, so a load costs one small record per line and a save copies the
// untouched stretches of the file whole.
class TIniItems final
{
public:
    explicit TIniItems(TIniLookup lookup);
    TIniItems(const TIniItems &) = delete;
    TIniItems &operator=(const TIniItems &) = delete;

    void setLookup(TIniLookup lookup);

    std::size_t count() const { return m_items.size(); }
    // These raise std::out_of_range ("Der Index der Liste ueberschreitet das Maximum (%d)").
    TIniItemKind kind(std::size_t index) const { return at(index).kind; }
    std::string_view text(std::size_t index) const { return textOf(at(index)); }
    std::string_view value(std::size_t index) const { return valueOf(at(index)); }
    const TStatistics &statistics() const { return m_statistics; }
    bool keyIndexesOn() const { return m_keyIndexes; }

    void clear();
    // Replaces the lines with those of the file text (CR, LF or CR LF; a NUL ends it), which
    // the store keeps. Raises std::length_error for a text of 4 GiB or more.
    void loadFromBuffer(std::string bytes);
    // The last load met a NUL and dropped everything behind it: the lines are not the whole
    // file, so writing them back would erase the rest.
    bool cutAtNul() const { return m_cutAtNul; }
    // The text the lines were loaded from (up to a NUL), whatever was written since.
    const std::string &loadedText() const { return m_text; }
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
    void setValue(std::size_t index, std::string value);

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
    const TIniItem &at(std::size_t index) const;
    std::string_view textOf(const TIniItem &item) const;
    std::string_view valueOf(const TIniItem &item) const;
    // A line of the store's own text (not of the file).
    TIniItem ownedItem(TIniItemKind kind, std::string text);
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
    std::string m_text; // the file as read, up to a NUL
    std::vector<TIniItem> m_items;
    // Texts and values that writes made; lines refer to them by index.
    std::vector<std::string> m_owned;
    // 256 buckets; the entry entered last is searched first.
    std::array<std::vector<std::unique_ptr<TSectionItem>>, 256> m_sections;
    TStatistics m_statistics;
};

} // namespace core
