#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace widgets {

// A list index below zero ("Der Index der Liste überschreitet das Maximum (-1)").
class EListError final : public std::out_of_range
{
public:
    explicit EListError(int index);
};

// Sections of 16 entries for small grids, of 256 for large ones.
enum class SparseQuantum : std::uint8_t { Small, Large };

// A two-level array of owned entries: a directory of sections, each created on first write,
// so memory grows with the written indexes only; the last index read is cached.
template<class T>
class TSparsePointerArray final
{
public:
    explicit TSparsePointerArray(SparseQuantum quantum)
        : m_quantum(quantum)
        , m_shift(quantum == SparseQuantum::Small ? 4 : 8)
        , m_mask(quantum == SparseQuantum::Small ? 15 : 255)
    {}

    SparseQuantum Quantum() const { return m_quantum; }
    int SectionSize() const { return m_mask + 1; }
    // The highest index holding an entry, -1 when empty.
    int HighBound() const { return m_high; }

    T *Get(int index) const
    {
        if (index == m_cacheIndex)
            return m_cacheValue;
        T *value = nullptr;
        const std::size_t section = static_cast<std::size_t>(index) >> m_shift;
        if (index >= 0 && section < m_directory.size() && m_directory[section])
            value = m_directory[section][static_cast<std::size_t>(index & m_mask)].get();
        m_cacheIndex = index;
        m_cacheValue = value;
        return value;
    }

    // Stores (or, with none, frees) the entry at an index; returns the entry it replaced.
    std::unique_ptr<T> Put(int index, std::unique_ptr<T> value)
    {
        const std::size_t section = static_cast<std::size_t>(index) >> m_shift;
        if (!value && (section >= m_directory.size() || !m_directory[section]))
            return nullptr;
        if (section >= m_directory.size())
            m_directory.resize(section + 1);
        auto &entries = m_directory[section];
        if (!entries)
            entries = std::make_unique<std::unique_ptr<T>[]>(static_cast<std::size_t>(m_mask) + 1);
        const bool clearing = !value;
        std::unique_ptr<T> old
            = std::exchange(entries[static_cast<std::size_t>(index & m_mask)], std::move(value));
        m_cacheIndex = -1;
        m_cacheValue = nullptr;
        if (!clearing) {
            m_high = std::max(m_high, index);
        } else if (index == m_high) {
            int high = -1;
            ForAll([&high](int i, T &) {
                high = i;
                return 0;
            });
            m_high = high;
        }
        return old;
    }

    // Visits the entries in index order until the visitor answers non-zero; gives that answer.
    template<class Visitor>
    int ForAll(Visitor &&visit) const
    {
        for (std::size_t s = 0; s < m_directory.size(); ++s) {
            if (!m_directory[s])
                continue;
            for (std::size_t i = 0; i <= static_cast<std::size_t>(m_mask); ++i) {
                if (T *entry = m_directory[s][i].get()) {
                    const int result = visit(static_cast<int>((s << m_shift) + i), *entry);
                    if (result != 0)
                        return result;
                }
            }
        }
        return 0;
    }

    // The bytes of the directory and its sections (not of the entries).
    std::size_t StructureBytes() const
    {
        std::size_t bytes = m_directory.capacity() * sizeof(m_directory[0]);
        for (const auto &section : m_directory)
            if (section)
                bytes += (static_cast<std::size_t>(m_mask) + 1) * sizeof(std::unique_ptr<T>);
        return bytes;
    }

private:
    SparseQuantum m_quantum;
    int m_shift;
    int m_mask;
    std::vector<std::unique_ptr<std::unique_ptr<T>[]>> m_directory;
    int m_high = -1;
    mutable int m_cacheIndex = -1;
    mutable T *m_cacheValue = nullptr;
};

// A sparse list of owned entries with a count: inserting and deleting shift the entries above.
template<class T>
class T_SparseList final
{
public:
    explicit T_SparseList(SparseQuantum quantum)
        : m_array(quantum)
    {}

    SparseQuantum Quantum() const { return m_array.Quantum(); }
    int Count() const { return m_count; }

    T *Get(int index) const
    {
        check(index);
        return m_array.Get(index);
    }
    void Put(int index, std::unique_ptr<T> value)
    {
        check(index);
        m_array.Put(index, std::move(value));
        m_count = m_array.HighBound() + 1;
    }
    void Insert(int index, std::unique_ptr<T> value)
    {
        check(index);
        // Entries from the index on move up one, the highest first.
        for (int i = m_array.HighBound(); i >= index; --i)
            m_array.Put(i + 1, m_array.Put(i, nullptr));
        m_array.Put(index, std::move(value));
        m_count = std::max(m_count, index) + 1;
    }
    void Delete(int index)
    {
        if (index < 0 || index >= m_count)
            return;
        m_array.Put(index, nullptr);
        const int high = m_array.HighBound();
        for (int i = index + 1; i <= high; ++i)
            m_array.Put(i - 1, m_array.Put(i, nullptr));
        --m_count;
    }
    // Takes the entry out of the list, leaving its place empty.
    std::unique_ptr<T> Take(int index)
    {
        check(index);
        return m_array.Put(index, nullptr);
    }
    void Exchange(int a, int b)
    {
        check(a);
        check(b);
        std::unique_ptr<T> first = m_array.Put(a, nullptr);
        m_array.Put(a, m_array.Put(b, nullptr));
        m_array.Put(b, std::move(first));
        m_count = std::max(m_count, m_array.HighBound() + 1);
    }
    void Move(int from, int to)
    {
        check(from);
        check(to);
        std::unique_ptr<T> moved = m_array.Put(from, nullptr);
        Delete(from);
        Insert(to, std::move(moved));
    }
    void Clear()
    {
        m_array = TSparsePointerArray<T>(m_array.Quantum());
        m_count = 0;
    }
    template<class Visitor>
    int ForAll(Visitor &&visit) const
    {
        return m_array.ForAll(std::forward<Visitor>(visit));
    }
    std::size_t StructureBytes() const { return m_array.StructureBytes(); }

private:
    static void check(int index)
    {
        if (index < 0)
            throw EListError(index);
    }

    TSparsePointerArray<T> m_array;
    int m_count = 0;
};

class TObject;

// One cell: its text and its object (not owned by the cell).
struct TStringItem
{
    std::string text;
    TObject *object = nullptr;
};

// The texts and objects of one row's cells, by column; an item exists only while it holds a
// text or an object.
class T_StringSparseList final
{
public:
    explicit T_StringSparseList(SparseQuantum quantum)
        : m_list(quantum)
    {}

    SparseQuantum Quantum() const { return m_list.Quantum(); }
    int Count() const { return m_list.Count(); }
    std::string Get(int index) const;
    TObject *GetObject(int index) const;
    void Put(int index, const std::string &text);
    void PutObject(int index, TObject *object);
    void Insert(int index, const std::string &text);
    void Delete(int index);
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Clear();
    std::size_t StructureBytes() const { return m_list.StructureBytes(); }

    std::function<void()> OnChange;

private:
    void changed()
    {
        if (OnChange)
            OnChange();
    }

    T_SparseList<TStringItem> m_list;
};

} // namespace widgets
