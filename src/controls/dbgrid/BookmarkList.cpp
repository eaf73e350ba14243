/*
 * Keeps the grid's marked records as two parallel vectors, bookmarks and texts, where one index
 * addresses both, so each insertion or removal has to touch both. Marking and unmarking start from
 * the data set's current record and look it up through Find, which remembers its last answer.
 * Whatever alters the vectors must therefore call changed() afterwards, or Find could return an
 * outdated index.
 */
#include "controls/dbgrid/BookmarkList.h"

#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "platform/tables/DataSet.h"

namespace widgets {

TBookmarkList::TBookmarkList(TI_CustomDBGrid &grid)
    : m_grid(grid)
{}

TBookmarkList::~TBookmarkList()
{
    m_bookmarks.clear();
    m_texts.clear();
}

void TBookmarkList::changed()
{
    m_cacheIndex = -1;
    m_cacheFound = false;
    m_cacheBookmark = {};
}

platform::Bookmark TBookmarkList::CurrentRow() const
{
    if (!m_grid.DataLink().Active())
        throw EInvalidGridOperation("Operation bei geschlossener Datenmenge nicht ausf\xFChrbar");
    return m_grid.DataSet()->bookmark();
}

int TBookmarkList::Compare(const platform::Bookmark &a, const platform::Bookmark &b)
{
    if (a.id == b.id)
        return 0;
    return a.id < b.id ? -1 : 1;
}

bool TBookmarkList::Find(const platform::Bookmark &bookmark, int &index) const
{
    // Misses are cached too, with index 0 and found false; an index of -1 means that nothing is
    // cached.
    if (bookmark == m_cacheBookmark && m_cacheIndex >= 0) {
        index = m_cacheIndex;
        return m_cacheFound;
    }
    bool found = false;
    index = 0;
    for (int i = 0; i < Count(); ++i) {
        if (Compare(m_bookmarks[static_cast<std::size_t>(i)], bookmark) == 0) {
            index = i;
            found = true;
        }
    }
    m_cacheBookmark = bookmark;
    m_cacheIndex = index;
    m_cacheFound = found;
    return found;
}

bool TBookmarkList::CurrentRowMarked() const
{
    int index = 0;
    return Find(CurrentRow(), index);
}

void TBookmarkList::setCurrentRowMarked(bool marked)
{
    const platform::Bookmark current = CurrentRow();
    if (!current.valid())
        return;
    int index = 0;
    // Besides skipping needless work, this keeps a record from being marked twice and supplies the
    // index that the erase below relies on.
    if (Find(current, index) == marked)
        return;
    if (marked) {
        std::string text = "Merker";
        if (m_grid.OnGetBookMarkString)
            m_grid.OnGetBookMarkString(text);
        m_bookmarks.push_back(current);
        m_texts.push_back(text);
    } else {
        m_bookmarks.erase(m_bookmarks.begin() + index);
        m_texts.erase(m_texts.begin() + index);
    }
    changed();
    m_grid.InvalidateRow(m_grid.Row());
}

void TBookmarkList::Clear()
{
    if (m_bookmarks.empty())
        return;
    m_bookmarks.clear();
    m_texts.clear();
    changed();
    m_grid.m_selecting = false;
    m_grid.InvalidateGrid();
}

void TBookmarkList::Delete()
{
    platform::DataSet *ds = m_grid.DataSet();
    if (!ds)
        return;
    platform::DataSet::DisabledControls quiet(*ds);
    // Going backwards keeps the lower indexes valid while entries are erased. A bookmark that can
    // no longer be reached loses its mark without any record being deleted.
    for (int i = Count() - 1; i >= 0; --i) {
        if (ds->gotoBookmark(m_bookmarks[static_cast<std::size_t>(i)]))
            ds->deleteRecord();
        m_bookmarks.erase(m_bookmarks.begin() + i);
        m_texts.erase(m_texts.begin() + i);
        changed();
    }
}

// Runs on opening as well as closing; the argument makes no difference.
void TBookmarkList::DataLinkActiveChanged(bool)
{
    // Bookmarks of a closed or another data set name nothing any more.
    m_bookmarks.clear();
    m_texts.clear();
    changed();
}

} // namespace widgets
