/*
 * Checks that the attachment list owns its items and hands them out by index. A recording item
 * type writes its caption to a shared list on destruction, which makes the order of freeing
 * visible; a table of cases covers indexes inside and outside the list.
 */
#include "sending/Attachments.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using office::TAttachment;
using office::TAttachments;

// Records its caption when freed, so the order of freeing shows.
class TRecordedAttachment final : public TAttachment
{
public:
    // Only a reference to the list is kept, so the list must outlive the item.
    TRecordedAttachment(std::string caption, std::vector<std::string> &freed)
        : m_freed(freed)
    {
        Caption = std::move(caption);
    }
    // Caption belongs to the base class, which is destroyed after this body has run, so it can
    // still be read here.
    ~TRecordedAttachment() override { m_freed.push_back(Caption); }

private:
    std::vector<std::string> &m_freed;
};

TEST(Attachments, FreedListFreesEveryItemFromTheLast)
{
    // Declared outside the block, so that it is still there when the items write to it at the
    // block's end.
    std::vector<std::string> freed;
    {
        TAttachments list;
        for (const char *caption : {"a", "b", "c"})
            list.Add(std::make_unique<TRecordedAttachment>(caption, freed));
        // Adding moves ownership into the list and must not free anything yet.
        EXPECT_TRUE(freed.empty());
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"c", "b", "a"}));
}

struct ItemCase
{
    const char *name;
    int count;
    int index;
    const char *caption; // nullptr: no item
};

class AttachmentItem : public testing::TestWithParam<ItemCase>
{
};

// Captions carry their index, so an item taken one place off would show up as a wrong caption.
// Index 3 of 3 items, index -1 and index 0 of an empty list all give a null pointer.
TEST_P(AttachmentItem, IndexOutsideTheListGivesNoItem)
{
    const ItemCase &c = GetParam();
    TAttachments list;
    for (int i = 0; i < c.count; ++i)
        list.Add(std::make_unique<TAttachment>()).Caption = "entry" + std::to_string(i);
    const TAttachment *item = list.Item(c.index);
    // Returns early, as there is no item whose caption could be read.
    if (!c.caption) {
        EXPECT_EQ(item, nullptr);
        return;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption, c.caption);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         AttachmentItem,
                         testing::Values(ItemCase{"first", 3, 0, "entry0"},
                                         ItemCase{"last", 3, 2, "entry2"},
                                         ItemCase{"one_past_the_end", 3, 3, nullptr},
                                         ItemCase{"negative", 3, -1, nullptr},
                                         ItemCase{"empty_list", 0, 0, nullptr}),
                         testsupport::namedBy(&ItemCase::name));

} // namespace
