/*
 * Keeps named permission entries behind one mutex and hands out the single list and the identity
 * record that the whole process shares.
 */
#include "core/PermissionList.h"

namespace core {

TDIPermList::~TDIPermList()
{
    // Each Release gets its own ReleaseData while its entry still exists; m_entries frees the
    // items only afterwards.
    for (auto &entry : m_entries)
        if (entry.second && entry.second->Release)
            entry.second->Release(entry.second->ReleaseData);
}

void TDIPermList::Add(std::string name, std::unique_ptr<TPermItem> item)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.emplace_back(std::move(name), std::move(item));
}

int TDIPermList::Count() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto &entry : m_entries)
        if (CountAll || (entry.second && !entry.second->Inactive))
            ++n;
    return n;
}

TDIPermList &PermissionList()
{
    static TDIPermList list;
    return list;
}

TIdentity &Identity()
{
    static TIdentity identity;
    return identity;
}

} // namespace core
