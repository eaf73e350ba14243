/*
 * Keeps cell texts and objects on top of T_SparseList, so cells never written cost no item. A read
 * answers a missing item with an empty text or null, and a write creates the item once there is
 * something to hold. Negative indexes are refused by the list.
 */
#include "controls/stringgrid/SparseList.h"

#include "platform/text/FormatFloat.h"

namespace widgets {

// The literal is split after \xFC because the b that follows would be read as part of the hex
// escape.
EListError::EListError(int index)
    : std::out_of_range(platform::Format("Der Index der Liste \xFC"
                                         "berschreitet das Maximum (%d)",
                                         {std::int64_t{index}}))
{}

std::string T_StringSparseList::Get(int index) const
{
    const TStringItem *item = m_list.Get(index);
    return item ? item->text : std::string();
}

TObject *T_StringSparseList::GetObject(int index) const
{
    const TStringItem *item = m_list.Get(index);
    return item ? item->object : nullptr;
}

void T_StringSparseList::Put(int index, const std::string &text)
{
    TStringItem *item = m_list.Get(index);
    if (!item) {
        if (!text.empty())
            m_list.Put(index, std::make_unique<TStringItem>(TStringItem{text, nullptr}));
    } else if (text.empty() && !item->object) {
        // Neither text nor object is left, so the item is freed; with items at 2 and 5, clearing 5
        // drops Count() from 6 to 3.
        m_list.Put(index, nullptr);
    } else {
        item->text = text;
    }
    changed();
}

void T_StringSparseList::PutObject(int index, TObject *object)
{
    TStringItem *item = m_list.Get(index);
    if (!item) {
        if (object)
            m_list.Put(index, std::make_unique<TStringItem>(TStringItem{{}, object}));
    } else {
        item->object = object;
    }
    changed();
}

void T_StringSparseList::Insert(int index, const std::string &text)
{
    m_list.Insert(
        index, text.empty() ? nullptr : std::make_unique<TStringItem>(TStringItem{text, nullptr}));
    changed();
}

void T_StringSparseList::Delete(int index)
{
    m_list.Delete(index);
    changed();
}

void T_StringSparseList::Exchange(int a, int b)
{
    m_list.Exchange(a, b);
}

void T_StringSparseList::Move(int from, int to)
{
    // The target counts after the removal: moving 1 to 3 turns a b c d into a c d b.
    m_list.Move(from, to);
    changed();
}

void T_StringSparseList::Clear()
{
    m_list.Clear();
    changed();
}

} // namespace widgets
