/*
 * Walks through a text's words, prompts a dialog for each misspelt or repeated one and carries out
 * the answer in the text, the checker or the custom dictionary. The word list is taken once at the
 * start, so a running offset maps its positions to the changed text. Each answer that is carried
 * out is recorded with the offset and edit count before it, which lets undo return to that word
 * and go on from there. The dialog's texts and its small queries to the checker are here too.
 */
#include "platform/spell/SpellCheck.h"

#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"

#include <map>
#include <set>
#include <utility>

namespace platform::spell {

namespace {

// Windows-1252 texts; numbers as the dialogs ask for them.
const std::map<int, const char *> UiStrings = {
    {11, "W\xF6rterbuch l\xF6schen"},
    {12, "Soll das ausgew\xE4hlte W\xF6rterbuch wirklich gel\xF6scht werden?"},
    {13, "Internes W\xF6rterbuch"},
    {15, "Einstellungen / Rechtschreibung"},
    {16,
     "Benutzerw\xF6rterb\xFC"
     "cher"},
    {17, "Internes W\xF6rterbuch bearbeiten"},
    {18, "Neues W\xF6rterbuch"},
    {25, "Ignorierte W\xF6rter"},
    {27, "Autokorrektur"},
    {29, "Hinzuf\xFCgen"},
    {34, "Optionen"},
    {35,
     "W\xF6rterb\xFC"
     "cher"},
    {36, "Sprache"},
    {37, "Datei"},
    {38, "Neue W\xF6rter speichern in:"},
    {39,
     "Benutzerw\xF6rterb\xFC"
     "cher..."},
    {40, "Weiteren W\xF6rterbuchordner suchen..."},
    {42,
     "Benutzerw\xF6rterb\xFC"
     "cher"},
    {43, "Bearbeiten"},
    {44, "L\xF6schen"},
    {45, "Neu"},
    {47, "Name des neuen W\xF6rterbuchs:"},
    {48, "Hinzugef\xFCgte W\xF6rter"},
    {49, "Diese W\xF6rter gelten immer als richtig geschrieben."},
    {50, "Wort:"},
    {51, "Autokorrektur"},
    {52, "Diese W\xF6rter werden bei der Eingabe automatisch ersetzt."},
    {53, "Ersetzen:"},
    {54, "Durch:"},
    {55, "Ausgeschlossene W\xF6rter"},
    {56, "Diese W\xF6rter gelten immer als falsch geschrieben."},
    {57, "Wort:"},
};

} // namespace

// A number without an entry gives an empty string.
std::string spellUiString(int number)
{
    const auto it = UiStrings.find(number);
    return it == UiStrings.end() ? std::string() : it->second;
}

// The checker is stored before the notification, so the handler can already ask for suggestions or
// the active dictionary. Only the pointer is kept, so the checker must outlive its use here;
// before this call those queries answer with nothing.
void SpellDialogControl::connect(SpellChecker &checker)
{
    m_checker = &checker;
    OnConfigurationAvailable();
}

bool SpellDialogControl::hasActiveCustomDictionary() const
{
    return m_checker && !m_checker->config().activeCustomDictionary.empty();
}

std::vector<std::string> SpellDialogControl::suggestions(const std::string &word) const
{
    return m_checker ? m_checker->suggestions(word) : std::vector<std::string>();
}

// One run of a dialog check; each decision is kept so that undo can revert it.
class SpellCheckRun final
{
public:
    SpellCheckRun(SpellChecker &checker, TextAccess &text, SpellDialogControl &dialog)
        : m_checker(checker)
        , m_text(text)
        , m_dialog(dialog)
        , m_words(text.words())
    {}

    bool run();

private:
    using Answer = SpellDialogControl::Answer;
    // The state just before an answer was carried out: delta and edits are the values to return
    // to, index is the word to prompt for again.
    struct Decision
    {
        std::size_t index;
        int delta;
        int edits;
        Answer answer;
        std::string word;
    };

    // Every change of the text in a run goes through here, so that offset and edit count stay in
    // step with it. Replacing 4 characters by 6 adds 2, and a word listed at 20 is then found at
    // 22.
    void replace(int position, int length, const std::string &by)
    {
        m_text.replace(position, length, by);
        // Our text positions count characters: one per Windows-1252 byte.
        m_delta += static_cast<int>(by.size()) - length;
        ++m_edits;
    }
    bool repeatedAt(std::size_t i) const;
    bool store(Answer a, const std::string &word, const std::string &to);
    void revert(const Decision &d);
    void reportFailure(const FileFailure &failure)
    {
        if (failure.failed())
            m_dialog.OnSaveFailed(failure);
    }

    SpellChecker &m_checker;
    TextAccess &m_text;
    SpellDialogControl &m_dialog;
    std::vector<TextWord> m_words;
    int m_delta = 0;
    int m_edits = 0;
    // Indexes of words whose text was changed; their entries in m_words still hold the old text.
    std::set<std::size_t> m_edited;
    std::set<std::size_t> m_ignoredRepetitions;
    std::map<std::string, std::string> m_changeAll;
    std::vector<Decision> m_decisions;
};

bool SpellCheckRun::repeatedAt(std::size_t i) const
{
    if (i == 0 || !m_checker.config().options.has(SpellOption::Repeated))
        return false;
    const TextWord &prev = m_words[i - 1];
    const TextWord &cur = m_words[i];
    // A previous word that was changed is left out, because m_words would compare its old text.
    // Both words must also be in the same block with a blank between them.
    return cur.followsBlank && prev.block == cur.block && m_edited.count(i - 1) == 0
           && m_ignoredRepetitions.count(i) == 0 && Cp1252::sameText(prev.word, cur.word);
}

void SpellCheckRun::revert(const Decision &d)
{
    // Undoes all edits made since the decision, including automatic replacements that followed it;
    // run() makes those again on its way forward.
    while (m_edits > d.edits && m_text.undoLastChange())
        --m_edits;
    m_edits = d.edits;
    m_delta = d.delta;
    // The walk resumes at this index, so the marks from there on no longer hold.
    for (auto it = m_edited.lower_bound(d.index); it != m_edited.end();)
        it = m_edited.erase(it);
    switch (d.answer) {
    case Answer::IgnoreAll:
        m_checker.unignore(d.word);
        break;
    case Answer::Add:
        if (CustomDictionary *target = m_checker.activeCustomDictionary()) {
            // A removal that is merely refused, say because the word is already gone, is not
            // reported: reportFailure() speaks up only for a failed save.
            if (!target->removeAccepted(d.word))
                reportFailure(target->failure());
        }
        m_checker.live().revalidate(d.word);
        break;
    case Answer::ChangeAll:
        // Words in this map are replaced without a prompt, so the decision being undone is the one
        // that added the entry.
        m_changeAll.erase(d.word);
        break;
    case Answer::AutoCorrect:
        if (CustomDictionary *target = m_checker.activeCustomDictionary()) {
            if (!target->removeAutoCorrect(d.word))
                reportFailure(target->failure());
        }
        break;
    case Answer::IgnoreRepetition:
        m_ignoredRepetitions.erase(d.index);
        break;
    // Change and DeleteRepetition altered nothing but the text, which is already restored above.
    default:
        break;
    }
}

// Saves what an answer keeps in the custom dictionary. False when the save failed: the
// dialog has been told, and nothing of the answer happened.
bool SpellCheckRun::store(Answer a, const std::string &word, const std::string &to)
{
    if (a == Answer::Add) {
        if (m_checker.addWord(word))
            return true;
        reportFailure(m_checker.saveFailure());
        // A refusal without a failed save, such as for a word already there, counts as done, so
        // the check moves on.
        return !m_checker.saveFailure().failed();
    }
    if (a == Answer::AutoCorrect) {
        CustomDictionary *target = m_checker.activeCustomDictionary();
        // Without an active dictionary the pair is not kept, but the word is still replaced in the
        // text.
        if (!target || target->addAutoCorrect(word, to))
            return true;
        reportFailure(target->failure());
        return !target->failure().failed();
    }
    return true;
}

bool SpellCheckRun::run()
{
    // The index moves on only when a word is dealt with; a plain continue looks at the same word
    // again, or after an undo at the earlier one.
    std::size_t i = 0;
    while (i < m_words.size()) {
        const TextWord &w = m_words[i];
        const int position = w.position + m_delta;
        // Comes before the spelling and repetition checks, so later occurrences of exactly this
        // spelling are replaced without a prompt.
        if (const auto it = m_changeAll.find(w.word); it != m_changeAll.end()) {
            replace(position, w.length, it->second);
            m_edited.insert(i++);
            continue;
        }
        const bool repeated = repeatedAt(i);
        // A repeated word is prompted for even when it is spelt correctly.
        if (!repeated && !m_checker.isMisspelled(w)) {
            ++i;
            continue;
        }
        if (!repeated && m_checker.suggestionsAutoReplace()) {
            // Not a decision of the user's: an undo before it replays it on the way back.
            if (const std::string to = m_checker.autoCorrectFor(w.word); !to.empty()) {
                replace(position, w.length, to);
                m_edited.insert(i++);
                continue;
            }
        }
        const TextWord &prev = m_words[repeated ? i - 1 : i];
        // The current offset fits the previous word too, because a repetition is reported only if
        // that word was not changed. Otherwise prev is the word itself and this value goes unused.
        const int prevEnd = prev.position + prev.length + m_delta;
        std::string shown = w.word;
        int from = position;
        if (repeated) {
            from = prev.position + m_delta;
            // With "the" at 10 and again at 14, the first ends at 13, so one blank is put between
            // them. The selection below then starts at 10 and is 14 + 3 - 10 = 7 long.
            shown = prev.word + std::string(static_cast<std::size_t>(position - prevEnd), ' ')
                    + w.word;
        }
        m_text.select(from, position + w.length - from);
        m_dialog.m_canUndo = !m_decisions.empty();
        // Reset before each prompt, so a dialog that returns without an answer ends the check just
        // as Stop does.
        m_dialog.answer(Answer::None);
        m_dialog.OnPromptWord(shown, repeated);
        const Answer a = m_dialog.m_answer;
        const std::string to = m_dialog.m_answerText;
        if (a == Answer::None || a == Answer::Stop)
            return false;
        if (a == Answer::Settings) {
            m_dialog.OnShowSettings();
            // The word is judged again under the new settings and may not need a prompt any more.
            continue;
        }
        if (a == Answer::Undo) {
            if (!m_decisions.empty()) {
                // Copied, because pop_back() destroys the element that revert() still needs.
                const Decision d = m_decisions.back();
                m_decisions.pop_back();
                revert(d);
                i = d.index;
            }
            continue;
        }
        // Saving comes before recording: after a failed save there is nothing to undo, and the
        // same word is prompted for again.
        if (!store(a, w.word, to))
            continue;
        // Recorded before the switch, while offset and edit count are still those from before the
        // answer.
        m_decisions.push_back({i, m_delta, m_edits, a, w.word});
        switch (a) {
        case Answer::IgnoreAll:
            m_checker.ignoreAll(w.word);
            break;
        case Answer::ChangeAll:
            // This occurrence is replaced by the Change case below; later ones are caught at the
            // top of the loop.
            m_changeAll[w.word] = to;
            [[fallthrough]];
        case Answer::Change:
            m_checker.learn(w.word, to);
            replace(position, w.length, to);
            m_edited.insert(i);
            break;
        case Answer::AutoCorrect:
            replace(position, w.length, to);
            m_edited.insert(i);
            break;
        case Answer::IgnoreRepetition:
            m_ignoredRepetitions.insert(i);
            break;
        case Answer::DeleteRepetition:
            if (repeated) {
                // Removes the blanks together with the second word: in the example above, 4
                // characters from 13 on, which lowers the offset by 4.
                replace(prevEnd, position + w.length - prevEnd, {});
                m_edited.insert(i);
            }
            break;
        default:
            break;
        }
        ++i;
    }
    // Reached only when the walk passes the last word; a stopped check returns false earlier
    // without this call.
    m_dialog.OnCheckEnd();
    return true;
}

bool checkText(SpellChecker &checker, TextAccess &text, SpellDialogControl &dialog)
{
    // Each check starts with a fresh run, so undo steps and change-all replacements do not carry
    // over to the next one.
    SpellCheckRun run(checker, text, dialog);
    return run.run();
}

} // namespace platform::spell
