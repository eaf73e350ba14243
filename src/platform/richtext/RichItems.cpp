// The item view of a document: items read from the engine's paragraphs and tables, and the item
// numbers of the document's own part kept by paragraph, so the item at the caret is found in a
// long text without reading the text in front of it.
#include "platform/richtext/RichDocument.h"

#include "platform/richtext/RichItemIndex.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/text/Cp1252.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <limits>

namespace platform {

// Turns the engine's paragraphs, fragments and tables into numbered items, and maps between item
// numbers and character positions. Reading goes through ItemCollector, which emits items in
// document order and tracks the last one so that adjoining text merges. RichItemIndex runs the
// same collector without an output list, so its running totals agree with the lists that are read.
// The RichDocument methods ask the index for the document's own part and read only the paragraphs
// they need; for a cell, or while an edit block is open, they collect the whole part and number it
// from 0.
bool isPlaceholder(const QTextBlock &block)
{
    // A block's length counts its separator, so 1 means no text. An empty paragraph that carries
    // the ItemBlock property is still an item, which is why length alone does not decide.
    return block.length() == 1 && !block.blockFormat().boolProperty(richprops::ItemBlock);
}

QTextTable *outermostTableOf(const QTextDocument &document, const QTextBlock &block)
{
    QTextTable *outermost = nullptr;
    // The walk starts at the innermost frame and goes up to the root, so the last table assigned
    // is the one nearest the root.
    for (QTextFrame *frame = document.frameAt(block.position()); frame;
         frame = frame->parentFrame())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            outermost = table;
    return outermost;
}

// ---- ItemCollector ------------------------------------------------------------------------

void ItemCollector::add(RichItem &&item)
{
    ++m_count;
    // Style and end are noted before the item is moved away, and also when only counting, because
    // the merge test in block() relies on them in both modes.
    m_lastStyle = item.StyleNo;
    m_lastEnd = item.Position + item.Length;
    if (m_out)
        m_out->push_back(std::move(item));
}

void ItemCollector::block(const QTextBlock &block)
{
    ++m_walked;
    if (isPlaceholder(block))
        return;
    // Paragraph properties are read only when items are kept; a count does not depend on them.
    const QTextBlockFormat bf = block.blockFormat();
    RichItem head;
    if (m_out) {
        head.ParaNo = bf.intProperty(richprops::ParaNo);
        head.PageBreakBefore = bf.boolProperty(richprops::PageBreak);
        if (bf.hasProperty(richprops::List))
            head.List = bf.property(richprops::List).value<ListMarker>();
    }
    bool first = true;
    // Every item of the paragraph gets its paragraph style, but only the first carries the
    // paragraph start, the page break and the list marker.
    auto begin = [&](RichItem item) {
        if (first) {
            item.BeginsParagraph = true;
            item.PageBreakBefore = head.PageBreakBefore;
            item.List = head.List;
            first = false;
        }
        item.ParaNo = head.ParaNo;
        add(std::move(item));
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat cf = fragment.charFormat();
        const int type = cf.objectType();
        if (type == richprops::PictureObject || type == richprops::LineObject) {
            // Neighbouring objects of equal format can share one fragment, one character each.
            // Each character becomes an item of its own, so three equal pictures in a row give
            // three items of length 1.
            for (int i = 0; i < fragment.length(); ++i) {
                RichItem item;
                item.Position = fragment.position() + i;
                item.Length = 1;
                item.StyleNo = type == richprops::LineObject     ? rvsBreak
                               : cf.boolProperty(richprops::Hot) ? rvsHotPicture
                                                                 : rvsPicture;
                if (m_out) {
                    item.Tag = Cp1252::fromQString(cf.stringProperty(richprops::Tag));
                    item.Name = Cp1252::fromQString(cf.stringProperty(richprops::Name));
                    if (type == richprops::LineObject)
                        item.Line = cf.property(richprops::Line).value<LineInfo>();
                    else
                        item.Picture = cf.property(richprops::Picture).value<PictureInfo>();
                }
                m_lastTag.clear();
                begin(std::move(item));
            }
            continue;
        }
        const int styleNo = cf.intProperty(richprops::StyleNo);
        const QString tag = cf.stringProperty(richprops::Tag);
        // Adjacent text of one style and tag in a paragraph is one item.
        if (!first && m_lastStyle == styleNo && m_lastTag == tag
            && m_lastEnd == fragment.position()) {
            // The end moves along with the merge, so a third fragment can join too. With "ab" at
            // 10 the end is 12; a fragment of 3 characters at 12 with the same style and tag makes
            // it 15, and the item's length 5. No new item is added, so the count stays as it is.
            m_lastEnd += fragment.length();
            if (m_out) {
                m_out->back().Text += fragment.text();
                m_out->back().Length += fragment.length();
            }
            continue;
        }
        RichItem item;
        item.StyleNo = styleNo;
        item.Position = fragment.position();
        item.Length = fragment.length();
        if (m_out) {
            item.Tag = Cp1252::fromQString(tag);
            item.Text = fragment.text();
        }
        // Set before begin(), which records style and end through add() but not the tag; the three
        // together decide whether the next fragment merges.
        m_lastTag = tag;
        begin(std::move(item));
    }
    if (first) {
        // An empty paragraph is one empty text item in the typing style.
        RichItem item;
        // An empty paragraph has no fragment to take a style from, so the style comes from the
        // block's own character format.
        item.StyleNo = block.charFormat().intProperty(richprops::StyleNo);
        item.Position = block.position();
        m_lastTag.clear();
        begin(std::move(item));
    }
}

void ItemCollector::table(QTextTable *table)
{
    RichItem item;
    item.StyleNo = rvsTable;
    item.BeginsParagraph = true;
    item.Table = table;
    // The table's opening character lies just before its first cursor position and belongs to the
    // item. With first position 11 and last position 20, the item starts at 10 and has length 11,
    // covering 10 to 20.
    item.Position = table->firstPosition() - 1;
    item.Length = table->lastPosition() - table->firstPosition() + 2;
    if (m_out) {
        const QTextTableFormat tf = table->format();
        item.ParaNo = tf.intProperty(richprops::ParaNo);
        item.PageBreakBefore = tf.boolProperty(richprops::PageBreak);
        item.Tag = Cp1252::fromQString(tf.stringProperty(richprops::Tag));
        item.Name = Cp1252::fromQString(tf.stringProperty(richprops::Name));
    }
    m_lastTag.clear();
    add(std::move(item));
}

void ItemCollector::walk(QTextFrame::iterator it)
{
    // Tables are not entered: a nested table's content is read only when the cell holding it is
    // asked for as a part of its own.
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(frame))
                table(t);
            else
                walk(frame->begin()); // frames of imported HTML: their content inline
        } else {
            block(it.currentBlock());
        }
    }
}

// ---- RichItemIndex ------------------------------------------------------------------------

void RichItemIndex::changed(int position)
{
    // From the paragraph before the change: a table taken out begins at the end of that one.
    const QTextBlock block = m_document.findBlock(std::max(0, position - 1));
    // Entry i includes paragraph i itself, so cutting to `from` entries drops that paragraph and
    // all after it: {1, 3, 4} cut at paragraph 1 leaves {1}. If counting has not reached the
    // paragraph yet, there is nothing to drop; if no block is found, everything is dropped.
    const auto from = static_cast<std::size_t>(std::max(0, block.blockNumber()));
    if (!block.isValid() || from < m_ends.size())
        m_ends.resize(block.isValid() ? from : 0);
}

// Resumes at the first paragraph without an entry. Two items in paragraph 0, a table over
// paragraphs 1 to 3 and one item in paragraph 4 give {2, 3, 3, 3, 4}. The totals never fall, which
// the binary search in find() needs.
template<typename More>
void RichItemIndex::extend(More &&more)
{
    // Without child frames there can be no table, which spares plain text the frame lookup for
    // each paragraph.
    const bool tables = !m_document.rootFrame()->childFrames().isEmpty();
    QTextBlock block = m_document.findBlockByNumber(static_cast<int>(m_ends.size()));
    int items = m_ends.empty() ? 0 : m_ends.back();
    while (block.isValid() && more()) {
        QTextTable *table = tables ? outermostTableOf(m_document, block) : nullptr;
        if (!table) {
            ItemCollector counter(m_walked, nullptr);
            counter.block(block);
            items += counter.count();
            m_ends.push_back(items);
            block = block.next();
            continue;
        }
        // The table is one item, at its first paragraph; its cells' paragraphs add none.
        if (block.position() == table->firstPosition())
            ++items;
        // The table is finished in one go, without asking `more` in between. If an earlier cut
        // left the entries ending inside a table, counting resumes here without adding the table
        // again, as its first paragraph's entry already includes it.
        for (; block.isValid() && block.position() <= table->lastPosition(); block = block.next()) {
            ++m_walked;
            m_ends.push_back(items);
        }
    }
}

int RichItemIndex::firstItemOf(const QTextBlock &block)
{
    const auto number = static_cast<std::size_t>(block.blockNumber());
    // The number of a paragraph's first item equals the total of the paragraphs in front, so
    // entries are needed only up to the one before it.
    extend([&] { return m_ends.size() < number; });
    return number == 0 || m_ends.size() < number ? 0 : m_ends[number - 1];
}

bool RichItemIndex::find(int n, QTextBlock &block, int &firstOfBlock)
{
    extend([&] { return m_ends.empty() || m_ends.back() <= n; });
    // The first total greater than n marks the paragraph holding item n. In {2, 3, 3, 3, 4}, item
    // 2 is found at paragraph 1, the table's first, and item 3 at paragraph 4. Paragraphs that add
    // no item repeat the total before them and so are never picked.
    const auto at = std::upper_bound(m_ends.begin(), m_ends.end(), n);
    if (at == m_ends.end())
        return false;
    const auto number = static_cast<int>(at - m_ends.begin());
    block = m_document.findBlockByNumber(number);
    firstOfBlock = number == 0 ? 0 : m_ends[static_cast<std::size_t>(number) - 1];
    return block.isValid();
}

int RichItemIndex::count()
{
    // Counts to the document's end; once that is done, further calls read no paragraph until a
    // change cuts the entries.
    extend([] { return true; });
    return m_ends.empty() ? 0 : m_ends.back();
}

// ---- the item view of RichDocument --------------------------------------------------------

bool RichDocument::editBlockOpen() const
{
    return m_document->inEditBlock();
}

std::vector<RichItem> RichDocument::items(const DocumentPart &part) const
{
    std::vector<RichItem> out;
    ItemCollector collector(m_walkedParagraphs, &out);
    if (part.isCell()) {
        const QTextTableCell cell = part.table->cellAt(part.row, part.column);
        if (cell.isValid())
            collector.walk(cell.begin());
    } else {
        collector.walk(m_document->rootFrame()->begin());
    }
    return out;
}

std::vector<RichItem> RichDocument::items(const DocumentPart &part, int first, int last) const
{
    first = std::max(first, 0);
    if (last < first)
        return {};
    std::vector<RichItem> out;
    int numberOfFront = 0; // the number of out's first item
    QTextBlock block;
    // The index covers only the document's own part, and Qt reports content changes only when an
    // edit block closes, so in both cases the part is read in full and `numberOfFront` stays 0.
    if (part.isCell() || editBlockOpen()) {
        out = items(part);
    } else if (m_index->find(first, block, numberOfFront)) {
        ItemCollector collector(m_walkedParagraphs, &out);
        // Counted from the start of the paragraph holding `first`, since reading begins there. For
        // items 5 to 6 in a paragraph that starts with item 4, three are wanted; whole paragraphs
        // are read, so more may arrive, and the cut below keeps entries 1 and 2.
        const int wanted = last - numberOfFront + 1;
        while (block.isValid() && static_cast<int>(out.size()) < wanted) {
            if (QTextTable *table = outermostTableOf(*m_document, block)) {
                collector.table(table);
                // Continues behind the table, as the paragraphs of its cells are not items of this
                // part.
                block = m_document->findBlock(table->lastPosition() + 1);
                continue;
            }
            collector.block(block);
            block = block.next();
        }
    }
    const auto size = static_cast<int>(out.size());
    // Clamping to the size yields an empty result when `first` lies past the part's last item.
    const int from = std::min(first - numberOfFront, size);
    const int to = std::min(last - numberOfFront + 1, size);
    return {std::make_move_iterator(out.begin() + from), std::make_move_iterator(out.begin() + to)};
}

std::optional<RichItem> RichDocument::item(const DocumentPart &part, int itemNo) const
{
    if (itemNo < 0)
        return std::nullopt;
    std::vector<RichItem> one = items(part, itemNo, itemNo);
    if (one.empty())
        return std::nullopt;
    return std::move(one.front());
}

int RichDocument::itemCount(const DocumentPart &part) const
{
    if (part.isCell() || editBlockOpen())
        return static_cast<int>(items(part).size());
    return m_index->count();
}

int RichDocument::paragraphItemCount(int position) const
{
    ItemCollector counter(m_walkedParagraphs, nullptr);
    const QTextBlock block = m_document->findBlock(position);
    if (block.isValid())
        counter.block(block);
    return counter.count();
}

std::vector<DocumentPart> RichDocument::cellsAt(int position) const
{
    std::vector<DocumentPart> cells;
    for (QTextFrame *frame = m_document->frameAt(position); frame; frame = frame->parentFrame())
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            const QTextTableCell cell = table->cellAt(position);
            // Inserting at the front while walking outwards puts the outermost cell first and the
            // innermost last; itemPositionAt() takes the last as its part.
            cells.insert(cells.begin(), DocumentPart{table, cell.row(), cell.column()});
        }
    return cells;
}

ItemPosition RichDocument::itemPositionAt(int position) const
{
    ItemPosition at;
    const std::vector<DocumentPart> cells = cellsAt(position);
    if (!cells.empty())
        at.part = cells.back();
    std::vector<RichItem> candidates;
    int numberOfFront = 0;
    if (at.part.isCell() || editBlockOpen()) {
        candidates = items(at.part);
    } else {
        // Only the paragraph holding the position can hold its item.
        const QTextBlock block = m_document->findBlock(position);
        if (!block.isValid())
            return at;
        ItemCollector(m_walkedParagraphs, &candidates).block(block);
        numberOfFront = m_index->firstItemOf(block);
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const RichItem &item = candidates[i];
        // A table of this part is passed over: the position is in no cell of it here.
        if (item.StyleNo == rvsTable)
            continue;
        // Both ends count as inside and the first match wins, so a position between two items
        // belongs to the end of the earlier one: with text at 10 of length 2 and another item at
        // 12, position 12 gives the first item with offset 2.
        if (position >= item.Position && position <= item.Position + item.Length) {
            at.item = numberOfFront + static_cast<int>(i);
            at.offset = position - item.Position;
            return at;
        }
    }
    return at;
}

int RichDocument::charCountAt(const ItemPosition &at) const
{
    const std::optional<RichItem> item = this->item(at.part, at.item);
    // An offset equal to the length is valid, as it is the place right behind the item;
    // itemPositionAt() returns such offsets.
    if (!item || at.offset < 0 || at.offset > item->Length)
        return -1;
    return item->Position + at.offset;
}

int RichDocument::tableItemNo(const DocumentPart &holder, const QTextTable *table) const
{
    if (!table)
        return -1;
    if (!holder.isCell() && !editBlockOpen()) {
        const QTextBlock first = m_document->findBlock(table->firstPosition());
        // A table nested in another one is no item of the document's own part, so it has no number
        // here.
        if (!first.isValid() || outermostTableOf(*m_document, first) != table)
            return -1;
        return m_index->firstItemOf(first);
    }
    const std::vector<RichItem> all = items(holder);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].StyleNo == rvsTable && all[i].Table == table)
            return static_cast<int>(i);
    return -1;
}

bool RichDocument::hasTableAmong(const DocumentPart &part, int first, int last) const
{
    const std::optional<RichItem> from = item(part, std::max(first, 0));
    if (!from || last < first)
        return false;
    const std::optional<RichItem> to = item(part, last);
    const int end = to ? to->Position : std::numeric_limits<int>::max();
    // The part's tables are the tables met without entering another one: few, whatever the
    // length of the text.
    const auto tableIn = [&](const QTextFrame *frame, const auto &self) -> bool {
        for (QTextFrame *child : frame->childFrames()) {
            if (qobject_cast<QTextTable *>(child)) {
                // The same start that ItemCollector::table() gives a table item, so it compares
                // directly with the positions of the items at both ends of the range.
                const int at = child->firstPosition() - 1;
                if (at >= from->Position && at <= end)
                    return true;
            } else if (self(child, self)) {
                return true;
            }
        }
        return false;
    };
    return tableIn(part.isCell() ? part.table : m_document->rootFrame(), tableIn);
}

} // namespace platform
