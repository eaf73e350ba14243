#pragma once

#include "platform/files/FileUpdate.h"
#include "platform/spell/TextAccess.h"

#include <string>
#include <vector>

namespace platform::spell {

class SpellChecker;

// The commands of the spell dialogs, bit numbers as the dialogs count them.
enum class SpellCommand {
    Ignore,
    IgnoreAll,
    Change,
    ChangeAll,
    Add,
    AutoCorrect,
    Undo,
    Help,
    Cancel,
    Options,
    CustomDictionary,
    CustomDictionaries,
    ConfigOK,
    AddedEdit,
    AutoCorrectEdit,
    ExcludedEdit,
    InternalEdit,
    MainDictFolderBrowse,
    ResetDefaults,
};
constexpr unsigned commandBit(SpellCommand c)
{
    return 1u << static_cast<int>(c);
}

// The engine's German user-interface text by number, "" for a number the dialogs do not use.
std::string spellUiString(int number);

// The link between a spell dialog and the spell checker: the check asks it about each word
// (OnPromptWord) and it answers with one command; the configuration dialogs read the checker's
// lists through it.
class SpellDialogControl
{
public:
    virtual ~SpellDialogControl() = default;

    // One question; answer by calling one of the commands below before returning. Returning
    // without a command stops the check.
    virtual void OnPromptWord(const std::string &word, bool repeated) = 0;
    // The check reached the end of the text (not after stop).
    virtual void OnCheckEnd() {}
    // The "Einstellungen" command; the check goes on with the same word afterwards.
    virtual void OnShowSettings() {}
    // An answer could not be saved (the file and the reason); the check asks about the same
    // word again.
    virtual void OnSaveFailed(const FileFailure &failure) { (void)failure; }

    // Connected to a checker (raised by connect()).
    virtual void OnConfigurationAvailable() {}
    void connect(SpellChecker &checker);
    SpellChecker *checker() const { return m_checker; }

    unsigned visibleCommands() const { return m_visible; }
    unsigned enabledCommands() const { return m_enabled; }
    void setVisibleCommands(unsigned bits) { m_visible = bits; }
    void setEnabledCommands(unsigned bits) { m_enabled = bits; }

    // Facts for the question.
    bool canUndo() const { return m_canUndo; }
    bool hasActiveCustomDictionary() const;
    std::vector<std::string> suggestions(const std::string &word) const;

    // The answers.
    void ignoreOnce() { answer(Answer::Ignore); }
    void ignoreAll() { answer(Answer::IgnoreAll); }
    void change(const std::string &to) { answer(Answer::Change, to); }
    void changeAll(const std::string &to) { answer(Answer::ChangeAll, to); }
    void add() { answer(Answer::Add); }
    void autoCorrect(const std::string &to) { answer(Answer::AutoCorrect, to); }
    void undo() { answer(Answer::Undo); }
    void showSettings() { answer(Answer::Settings); }
    void stop() { answer(Answer::Stop); }
    void ignoreRepetition() { answer(Answer::IgnoreRepetition); }
    void deleteRepetition() { answer(Answer::DeleteRepetition); }

private:
    friend class SpellCheckRun;
    enum class Answer {
        None,
        Ignore,
        IgnoreAll,
        Change,
        ChangeAll,
        Add,
        AutoCorrect,
        Undo,
        Settings,
        Stop,
        IgnoreRepetition,
        DeleteRepetition,
    };
    void answer(Answer a, std::string text = {})
    {
        m_answer = a;
        m_answerText = std::move(text);
    }

    SpellChecker *m_checker = nullptr;
    unsigned m_visible = ~0u;
    unsigned m_enabled = ~0u;
    bool m_canUndo = false;
    Answer m_answer = Answer::None;
    std::string m_answerText;
};

// Checks a whole text word by word with a dialog ("check mode 3"); true when it ran to the
// end, false when the user stopped it.
bool checkText(SpellChecker &checker, TextAccess &text, SpellDialogControl &dialog);

} // namespace platform::spell
