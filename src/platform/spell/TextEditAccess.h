#pragma once

#include "platform/spell/TextAccess.h"

#include <QPointer>
#include <QTextEdit>

#include <functional>

namespace platform::spell {

class SpellHighlighter;

// The text access of any QTextEdit: its document's blocks (table cells included) in order;
// live marks through a highlighter that re-checks only the paragraphs that changed.
class TextEditAccess final : public TextAccess
{
public:
    // The style number of the text at a position, for the live hook and the word at the
    // caret; without one every word has style 0.
    using StyleAt = std::function<int(int position)>;
    explicit TextEditAccess(QTextEdit *edit, StyleAt styleAt = {});
    ~TextEditAccess() override;
    TextEditAccess(const TextEditAccess &) = delete;
    TextEditAccess &operator=(const TextEditAccess &) = delete;

    QTextEdit *edit() const { return m_edit; }

    std::vector<TextWord> words() const override;
    void select(int position, int length) override;
    void replace(int position, int length, std::string_view text) override;
    bool undoLastChange() override;
    int codePage() const override { return 1252; }
    bool wordAtCaret(TextWord &word, int &styleNo) const override;
    void setLiveWordHook(LiveWordHook hook) override;
    void revalidate(std::string_view word) override;

    // Asks the live hook again about the word in every text that has live marks (the
    // registered edits and the rich-text editors alike), after ignore all or add.
    static void revalidateAll(std::string_view word);

private:
    void removeHighlighter();

    QPointer<QTextEdit> m_edit;
    QPointer<SpellHighlighter> m_highlighter;
    StyleAt m_styleAt;
};

} // namespace platform::spell
