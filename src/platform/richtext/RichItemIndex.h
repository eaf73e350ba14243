#pragma once

#include "platform/richtext/RichDocument.h"

#include <QString>
#include <QTextFrame>

#include <cstdint>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextTable;

namespace platform {

// A paragraph that only keeps the engine's place in front of or behind a table: it holds no
// item.
bool isPlaceholder(const QTextBlock &block);

// The table a paragraph lies in that is an item of the document itself (the outermost one);
// nullptr for a paragraph of the document.
QTextTable *outermostTableOf(const QTextDocument &document, const QTextBlock &block);

// Reads the items of paragraphs and tables in document order, keeping them or, without a list
// to keep them in, only counting them: both ways merge adjacent text of one style and tag alike.
// Every paragraph read is counted in `walked`.
class ItemCollector final
{
public:
    ItemCollector(std::uint64_t &walked, std::vector<RichItem> *out)
        : m_walked(walked)
        , m_out(out)
    {}

    void block(const QTextBlock &block);
    void table(QTextTable *table);
    // A frame's content: tables as items, other frames' paragraphs as the frame's own.
    void walk(QTextFrame::iterator it);
    int count() const { return m_count; }

private:
    void add(RichItem &&item);

    std::uint64_t &m_walked;
    std::vector<RichItem> *m_out;
    int m_count = 0;
    // The item added last, as far as merging needs it.
    int m_lastStyle = 0;
    QString m_lastTag;
    int m_lastEnd = -1;
};

// The item numbers of the document's own part by paragraph, so the number of the item at a
// place is found without reading the items in front of it. Kept up to date by the document's
// changes: a change makes the numbers from its paragraph on unknown, and they are counted again,
// no further than a question needs, when one is asked.
class RichItemIndex final
{
public:
    RichItemIndex(const QTextDocument &document, std::uint64_t &walked)
        : m_document(document)
        , m_walked(walked)
    {}

    // The content changed from `position` on.
    void changed(int position);
    // The number of the first item of a paragraph of the document's own part (not one in a
    // table); for a table's first paragraph, the table's number.
    int firstItemOf(const QTextBlock &block);
    // The paragraph holding item n (a table's first paragraph for a table) and the number of
    // its first item; false when the part has n items or fewer.
    bool find(int n, QTextBlock &block, int &firstOfBlock);
    int count();

private:
    // Counts on while `more` says so, paragraph by paragraph, to the document's end at most.
    template<typename More>
    void extend(More &&more);

    const QTextDocument &m_document;
    std::uint64_t &m_walked;
    // By paragraph number: the items of the part up to and including that paragraph.
    std::vector<int> m_ends;
};

} // namespace platform
