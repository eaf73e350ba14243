#include "platform/spell/TextEditAccess.h"

#include "platform/spell/WordSplitter.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace platform::spell {

namespace {

bool quoted(const QString &text)
{
    return text.trimmed().startsWith(u'>');
}

TextWord makeWord(const QTextBlock &block, const QString &text, const WordSpan &span)
{
    TextWord w;
    w.word = Cp1252::fromQString(text.mid(span.start, span.length));
    if (span.joinedLength > 0)
        w.joined = Cp1252::fromQString(text.mid(span.joinedStart, span.joinedLength));
    w.position = block.position() + span.start;
    w.length = span.length;
    w.block = block.blockNumber();
    w.quotedLine = quoted(text);
    w.followsBlank = span.followsBlank;
    return w;
}

} // namespace

// A paragraph whose words are not checked yet: it was changed as part of a large change
// (a document loaded, a long paste) and is checked once it is painted.
class UncheckedParagraph final : public QTextBlockUserData
{
};

// Marks misspelt words with the red wavy underline. Qt calls it only for paragraphs whose
// text changed, which keeps typing cheap; of a change that touches many paragraphs only the
// first ones are checked at once and the rest when they come into view, so loading a long
// text does not ask the checker about every word of it.
class SpellHighlighter final : public QSyntaxHighlighter
{
public:
    // Paragraphs checked at once per change: more than a screen holds.
    static constexpr int kCheckedAtOnce = 256;

    SpellHighlighter(QTextEdit *edit,
                     QTextDocument *document,
                     LiveWordHook hook,
                     const TextEditAccess::StyleAt &styleAt)
        : QSyntaxHighlighter(static_cast<QObject *>(nullptr))
        , m_edit(edit)
        , m_hook(std::move(hook))
        , m_styleAt(styleAt)
    {
        m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_format.setUnderlineColor(Qt::red);
        // Connected before the highlighter's own handler, so each change starts a new count.
        QObject::connect(
            document, &QTextDocument::contentsChange, this, [this] { m_checkedInChange = 0; });
        setDocument(document);
        setParent(document);
        if (m_edit)
            m_edit->viewport()->installEventFilter(this);
    }

    // Checks one paragraph now, whatever the size of the change it belongs to.
    void recheck(const QTextBlock &block)
    {
        m_forced = true;
        rehighlightBlock(block);
        m_forced = false;
    }

protected:
    void highlightBlock(const QString &text) override
    {
        if (!m_forced && ++m_checkedInChange > kCheckedAtOnce) {
            if (!currentBlockUserData())
                setCurrentBlockUserData(new UncheckedParagraph);
            m_unchecked = true;
            return;
        }
        if (currentBlockUserData())
            setCurrentBlockUserData(nullptr);
        const QTextBlock block = currentBlock();
        for (const WordSpan &span : splitWords(text)) {
            const TextWord word = makeWord(block, text, span);
            if (m_hook(word, m_styleAt ? m_styleAt(word.position) : 0))
                setFormat(span.start, span.length, m_format);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_unchecked && m_edit
            && watched == m_edit->viewport())
            checkVisibleParagraphs();
        return false;
    }

private:
    // Before the viewport paints: the paragraphs it shows, and a few on either side, get
    // their marks.
    void checkVisibleParagraphs()
    {
        QTextDocument *doc = document();
        if (!doc || m_edit->document() != doc)
            return;
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        const QRect area = m_edit->viewport()->rect();
        const qreal top = m_edit->verticalScrollBar()->value();
        const qreal bottom = top + area.height();
        // Table cells put paragraphs side by side, so a paragraph out of view does not end
        // the walk at once.
        constexpr int kBeyond = 8;
        QTextBlock first = m_edit->cursorForPosition(area.topLeft()).block();
        for (int outside = 0; first.previous().isValid() && outside < kBeyond;) {
            first = first.previous();
            if (layout->blockBoundingRect(first).bottom() < top)
                ++outside;
        }
        int outside = 0;
        for (QTextBlock b = first; b.isValid() && outside <= kBeyond; b = b.next()) {
            if (b.userData())
                recheck(b);
            if (layout->blockBoundingRect(b).top() > bottom)
                ++outside;
        }
    }

    QPointer<QTextEdit> m_edit;
    LiveWordHook m_hook;
    TextEditAccess::StyleAt m_styleAt;
    QTextCharFormat m_format;
    int m_checkedInChange = 0;
    bool m_forced = false;
    // Some paragraph was left for later: painting looks for it.
    bool m_unchecked = false;
};

TextEditAccess::TextEditAccess(QTextEdit *edit, StyleAt styleAt)
    : m_edit(edit)
    , m_styleAt(std::move(styleAt))
{}

namespace {

// Every access whose text carries live marks.
std::vector<TextEditAccess *> &liveAccesses()
{
    static std::vector<TextEditAccess *> accesses;
    return accesses;
}

} // namespace

TextEditAccess::~TextEditAccess()
{
    std::erase(liveAccesses(), this);
    removeHighlighter();
}

void TextEditAccess::removeHighlighter()
{
    SpellHighlighter *highlighter = m_highlighter.data();
    if (!highlighter)
        return;
    // Deleting the highlighter takes its marks off every paragraph in one change, which Qt
    // lays out whole at once, in time growing faster than the text. Without a page size the
    // change only drops the layouts; giving the size back starts the usual lazy layout.
    QTextDocument *document = highlighter->document();
    const QSizeF pageSize = document ? document->pageSize() : QSizeF();
    if (document)
        document->setPageSize(QSizeF(0, 0));
    delete highlighter;
    if (document)
        document->setPageSize(pageSize);
}

void TextEditAccess::revalidateAll(std::string_view word)
{
    // A copy: re-asking a hook may end another text's marks.
    const std::vector<TextEditAccess *> accesses = liveAccesses();
    for (TextEditAccess *access : accesses)
        if (std::find(liveAccesses().begin(), liveAccesses().end(), access) != liveAccesses().end())
            access->revalidate(word);
}

std::vector<TextWord> TextEditAccess::words() const
{
    std::vector<TextWord> result;
    if (!m_edit)
        return result;
    // Block order is document order: the paragraphs of a table's cells come row by row.
    for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (const WordSpan &span : splitWords(text))
            result.push_back(makeWord(b, text, span));
    }
    return result;
}

void TextEditAccess::select(int position, int length)
{
    if (!m_edit || m_edit->isReadOnly())
        return;
    QTextCursor c(m_edit->document());
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
    m_edit->ensureCursorVisible();
}

void TextEditAccess::replace(int position, int length, std::string_view text)
{
    if (!m_edit || m_edit->isReadOnly())
        return;
    QTextCursor c(m_edit->document());
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    c.insertText(Cp1252::toQString(text));
}

bool TextEditAccess::undoLastChange()
{
    if (!m_edit || !m_edit->document()->isUndoAvailable())
        return false;
    m_edit->document()->undo();
    return true;
}

bool TextEditAccess::wordAtCaret(TextWord &word, int &styleNo) const
{
    if (!m_edit)
        return false;
    const QTextCursor caret = m_edit->textCursor();
    const QTextBlock block = caret.block();
    const int inBlock = caret.position() - block.position();
    const QString text = block.text();
    for (const WordSpan &span : splitWords(text)) {
        if (inBlock >= span.start && inBlock <= span.start + span.length) {
            word = makeWord(block, text, span);
            styleNo = m_styleAt ? m_styleAt(word.position) : 0;
            return true;
        }
    }
    return false;
}

void TextEditAccess::setLiveWordHook(LiveWordHook hook)
{
    // Removing the highlighter takes its marks off the document.
    removeHighlighter();
    std::erase(liveAccesses(), this);
    if (hook && m_edit) {
        m_highlighter
            = new SpellHighlighter(m_edit, m_edit->document(), std::move(hook), m_styleAt);
        liveAccesses().push_back(this);
    }
}

void TextEditAccess::revalidate(std::string_view word)
{
    if (!m_highlighter || !m_edit)
        return;
    const QString needle = Cp1252::toQString(word);
    for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(needle))
            m_highlighter->recheck(b);
    }
}

} // namespace platform::spell
