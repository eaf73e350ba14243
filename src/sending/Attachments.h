#pragma once

#include <memory>
#include <string>
#include <vector>

namespace office {

// What a prepared send brings along for one destination entry.
class TAttachment
{
public:
    TAttachment() = default;
    TAttachment(const TAttachment &) = delete;
    TAttachment &operator=(const TAttachment &) = delete;
    virtual ~TAttachment() = default;

    std::string Caption; // the name shown in the destination list
    std::vector<std::string> Files;
    std::string Subject;
    std::string Text; // line breaks as CR LF
};

// The attachment definitions of the destination entries, by entry index; owns them.
class TAttachments final
{
public:
    TAttachments() = default;
    TAttachments(const TAttachments &) = delete;
    TAttachments &operator=(const TAttachments &) = delete;
    // Frees the items from the last to the first.
    ~TAttachments();

    TAttachment &Add(std::unique_ptr<TAttachment> item);
    int Count() const { return static_cast<int>(m_items.size()); }
    // nullptr for an index outside the list: an entry without a definition must not pick up
    // another entry's subject, text and files.
    TAttachment *Item(int index) const;
    void Clear();

private:
    std::vector<std::unique_ptr<TAttachment>> m_items;
};

} // namespace office
