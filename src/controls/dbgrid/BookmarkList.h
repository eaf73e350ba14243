#pragma once

#include "platform/tables/DataSet.h"

#include <string>
#include <vector>

namespace widgets {

class TI_CustomDBGrid;

// The marked records of a data-aware grid: data set bookmarks in the order they were marked,
// each paired with a short text ("Merker" unless the form names it) that the clip popup lists.
class TBookmarkList final
{
public:
    explicit TBookmarkList(TI_CustomDBGrid &grid);
    ~TBookmarkList();
    TBookmarkList(const TBookmarkList &) = delete;
    TBookmarkList &operator=(const TBookmarkList &) = delete;

    int Count() const { return static_cast<int>(m_bookmarks.size()); }
    const platform::Bookmark &Items(int index) const
    {
        return m_bookmarks.at(static_cast<std::size_t>(index));
    }
    const std::string &Texts(int index) const
    {
        return m_texts.at(static_cast<std::size_t>(index));
    }

    // The current record's bookmark; raises EInvalidGridOperation on a closed data set.
    platform::Bookmark CurrentRow() const;
    bool CurrentRowMarked() const;
    void setCurrentRowMarked(bool marked);
    // Whether the bookmark is marked; Index is its place (the last match), or 0 when it is not.
    bool Find(const platform::Bookmark &bookmark, int &index) const;
    // 0 when both name the same record.
    static int Compare(const platform::Bookmark &a, const platform::Bookmark &b);

    void Clear();
    // Deletes the marked records, last marked first, with the data set's controls disabled.
    void Delete();
    void DataLinkActiveChanged(bool active);

private:
    void changed();

    std::vector<platform::Bookmark> m_bookmarks;
    std::vector<std::string> m_texts;
    TI_CustomDBGrid &m_grid;
    mutable platform::Bookmark m_cacheBookmark;
    mutable int m_cacheIndex = -1;
    mutable bool m_cacheFound = false;
};

} // namespace widgets
