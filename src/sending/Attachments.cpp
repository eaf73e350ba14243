/*
 * Keeps attachments in the order they were added and owns them.
 */
#include "sending/Attachments.h"

namespace office {

TAttachments::~TAttachments()
{
    Clear();
}

// The item must not be null, since its object is returned by reference.
TAttachment &TAttachments::Add(std::unique_ptr<TAttachment> item)
{
    m_items.push_back(std::move(item));
    return *m_items.back();
}

TAttachment *TAttachments::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

void TAttachments::Clear()
{
    while (!m_items.empty())
        m_items.pop_back();
}

} // namespace office
