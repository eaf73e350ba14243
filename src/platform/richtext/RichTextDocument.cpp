#include "platform/richtext/RichTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>

// The engine keeps a list's paragraphs in a private array, and its own bookkeeping walks all of
// them each time one joins or leaves (every paragraph is measured to mark it for relayout), so
// numbering n paragraphs costs n² position look-ups. Keeping that array without the walk needs
// the engine's private headers (package qt6-base-private-dev); this is the only file that
// includes them.
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtextobject_p.h>

#include <algorithm>
#include <map>

namespace platform {

namespace {

// A list that keeps its paragraphs sorted in document order as the engine does, but marks for
// relayout only the paragraphs whose item numbers change: the one that joined or left and those
// of the list after it. Those before it keep their numbers.
class RichTextList final : public QTextList
{
public:
    explicit RichTextList(QTextDocument *document)
        : QTextList(document)
    {}

protected:
    void blockInserted(const QTextBlock &block) override
    {
        QList<QTextBlock> &list = blocks();
        // Paragraphs mostly join in document order, behind the last one.
        const auto at = list.isEmpty() || list.constLast() < block
                            ? list.end()
                            : std::lower_bound(list.begin(), list.end(), block);
        list.insert(at, block);
        markFrom(block);
    }

    void blockRemoved(const QTextBlock &block) override
    {
        QList<QTextBlock> &list = blocks();
        // The last paragraph leaving deletes the list: the engine's own code does that.
        if (list.size() <= 1) {
            QTextList::blockRemoved(block);
            return;
        }
        // Mostly the first or the last leaves (a command walks the paragraphs in order, undo
        // walks back); comparing blocks costs nothing, finding one by position a tree walk.
        const auto at = list.constFirst() == block ? list.begin()
                        : list.constLast() == block
                            ? list.end() - 1
                            : std::lower_bound(list.begin(), list.end(), block);
        if (at != list.end() && *at == block)
            list.erase(at);
        else
            list.removeAll(block); // not where its position says: searched as the engine does
        markFrom(block);
    }

private:
    QList<QTextBlock> &blocks()
    {
        return static_cast<QTextBlockGroupPrivate *>(d_ptr.data())->blocks;
    }

    // One change from the paragraph to the end of the list's last one: the engine merges the
    // changes of an edit into one range anyway and lays it out once at the edit's end.
    void markFrom(const QTextBlock &block)
    {
        const int from = block.position();
        int end = from + block.length();
        const QList<QTextBlock> &list = blocks();
        if (!list.isEmpty())
            end = std::max(end, list.constLast().position() + list.constLast().length());
        QTextDocumentPrivate::get(document())->documentChange(from, end - from);
    }
};

} // namespace

RichTextDocument::RichTextDocument(QObject *parent)
    : QTextDocument(parent)
{}

std::unique_ptr<RichTextDocument> RichTextDocument::copy() const
{
    auto out = std::make_unique<RichTextDocument>();
    QTextCursor to(out.get());
    if (isEmpty()) {
        // A fragment of nothing carries no formats: the one paragraph's are set as clone() does.
        const QTextBlock only = begin();
        if (!only.blockFormat().isEmpty())
            to.setBlockFormat(only.blockFormat());
        if (!only.charFormat().isEmpty())
            to.setBlockCharFormat(only.charFormat());
    } else if (rootFrame()->childFrames().isEmpty()) {
        copyInPieces(*out);
    } else {
        to.insertFragment(QTextDocumentFragment(this)); // tables and frames: one piece
    }
    out->rootFrame()->setFrameFormat(rootFrame()->frameFormat());
    for (const MetaInformation info : {DocumentTitle, DocumentUrl, CssMedia})
        out->setMetaInformation(info, metaInformation(info));
    out->setPageSize(pageSize());
    out->setIndentWidth(indentWidth());
    out->setDefaultTextOption(defaultTextOption());
    out->setDefaultFont(defaultFont());
    out->setDefaultStyleSheet(defaultStyleSheet());
    out->setResourceProvider(resourceProvider());
    return out;
}

void RichTextDocument::copyInPieces(RichTextDocument &out) const
{
    // The engine's fragment holds a document of the engine's kind, whose lists take each
    // paragraph with a walk over the list so far: pieces of a few hundred paragraphs keep those
    // lists short. Each piece brings lists of its own, joined to the first piece's below.
    constexpr int kPiece = 256;
    QTextCursor to(&out);
    for (QTextBlock first = begin(); first.isValid();) {
        QTextBlock last = first;
        for (int n = 1; n < kPiece && last.next().isValid(); ++n)
            last = last.next();
        // From the end of the paragraph before: the piece's first paragraph then begins after a
        // paragraph end of its own, empty or not, with its own formats.
        QTextCursor piece(first);
        if (first != begin())
            piece.setPosition(first.position() - 1);
        piece.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        to.insertFragment(QTextDocumentFragment(piece));
        first = last.next();
    }
    std::map<const QTextList *, QTextList *> joined;
    for (QTextBlock from = begin(), copy = out.begin(); from.isValid() && copy.isValid();
         from = from.next(), copy = copy.next()) {
        QTextList *list = copy.textList();
        if (!list)
            continue;
        const auto [first, added] = joined.emplace(from.textList(), list);
        if (!added && first->second != list) {
            QTextBlockFormat f = copy.blockFormat();
            f.setObjectIndex(first->second->objectIndex());
            QTextCursor(copy).setBlockFormat(f);
        }
    }
}

bool RichTextDocument::inEditBlock() const
{
    return QTextDocumentPrivate::get(this)->isInEditBlock();
}

QTextObject *RichTextDocument::createObject(const QTextFormat &format)
{
    if (format.isListFormat())
        return new RichTextList(this); // owned by the document, as the engine's lists are
    return QTextDocument::createObject(format);
}

} // namespace platform
