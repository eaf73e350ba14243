#include "platform/spell/TextEditAccess.h"

#include "platform/Cp1252.h"
#include "platform/spell/WordSplitter.h"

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

// Marks misspelt words with the red wavy underline; Qt calls it only for paragraphs whose
// text changed, which keeps typing in a long document cheap.
class SpellHighlighter final : public QSyntaxHighlighter
{
public:
    SpellHighlighter(QTextDocument *document,
                     LiveWordHook hook,
                     const TextEditAccess::StyleAt &styleAt)
        : QSyntaxHighlighter(document)
        , m_hook(std::move(hook))
        , m_styleAt(styleAt)
    {
        m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_format.setUnderlineColor(Qt::red);
    }

protected:
    void highlightBlock(const QString &text) override
    {
        const QTextBlock block = currentBlock();
        for (const WordSpan &span : splitWords(text)) {
            const TextWord word = makeWord(block, text, span);
            if (m_hook(word, m_styleAt ? m_styleAt(word.position) : 0))
                setFormat(span.start, span.length, m_format);
        }
    }

private:
    LiveWordHook m_hook;
    TextEditAccess::StyleAt m_styleAt;
    QTextCharFormat m_format;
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
    delete m_highlighter.data();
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
    // Deleting the highlighter takes its marks off the document.
    delete m_highlighter.data();
    std::erase(liveAccesses(), this);
    if (hook && m_edit) {
        m_highlighter = new SpellHighlighter(m_edit->document(), std::move(hook), m_styleAt);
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
            m_highlighter->rehighlightBlock(b);
    }
}

} // namespace platform::spell
