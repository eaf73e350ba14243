/*
 * Checks words live in a set of registered text edits by giving each one's access object a hook
 * that asks the shared word checker. Registering creates an entry, starting and stopping set and
 * clear its hook, and the entry goes when the edit is unregistered or destroyed. Calls for an edit
 * that is not registered do nothing or answer false.
 */
#include "platform/spell/SpellChecker.h"
#include "platform/spell/TextEditAccess.h"

#include <QObject>

#include <algorithm>

namespace platform::spell {

struct LiveSpelling::Entry
{
    QPointer<QTextEdit> edit;
    std::unique_ptr<TextEditAccess> access;
    QMetaObject::Connection destroyed;
    bool running = false;
};

LiveSpelling::LiveSpelling(WordChecker &checker)
    : m_checker(checker)
{}

// The connected lambdas capture this object, so they must be cut before it goes; an edit may live
// longer.
LiveSpelling::~LiveSpelling()
{
    for (const auto &e : m_entries)
        QObject::disconnect(e->destroyed);
}

LiveSpelling::Entry *LiveSpelling::find(QTextEdit *edit) const
{
    for (const auto &e : m_entries)
        if (e->edit == edit)
            return e.get();
    return nullptr;
}

void LiveSpelling::registerEdit(QTextEdit *edit, Mode mode)
{
    // A second registration is ignored together with its mode, so it does not start an edit that
    // was registered without checking.
    if (!edit || find(edit))
        return;
    auto entry = std::make_unique<Entry>();
    entry->edit = edit;
    entry->access = std::make_unique<TextEditAccess>(edit);
    // Forget the edit the moment it goes, before anything could reach its document.
    entry->destroyed = QObject::connect(edit, &QObject::destroyed, [this, raw = entry.get()] {
        // The entry is found by its own address because the QPointer is already null when
        // destroyed() is emitted.
        m_entries.erase(std::remove_if(m_entries.begin(),
                                       m_entries.end(),
                                       [raw](const auto &e) { return e.get() == raw; }),
                        m_entries.end());
    });
    m_entries.push_back(std::move(entry));
    // start() looks the entry up in the list, so it has to be added first.
    if (mode == Mode::OnChange)
        start(edit);
}

void LiveSpelling::unregisterEdit(QTextEdit *edit)
{
    const auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [edit](const auto &e) { return e->edit == edit; });
    if (it == m_entries.end())
        return;
    // Left connected, the lambda would later compare the address of a freed entry, which a newer
    // entry may have taken over.
    QObject::disconnect((*it)->destroyed);
    (*it)->access->setLiveWordHook({});
    m_entries.erase(it);
}

bool LiveSpelling::isRegistered(QTextEdit *edit) const
{
    return find(edit) != nullptr;
}

void LiveSpelling::start(QTextEdit *edit)
{
    Entry *e = find(edit);
    if (!e || e->running)
        return;
    e->running = true;
    e->access->setLiveWordHook(
        [this](const TextWord &word, int) { return m_checker.isMisspelled(word); });
}

void LiveSpelling::stop(QTextEdit *edit)
{
    if (Entry *e = find(edit)) {
        e->running = false;
        e->access->setLiveWordHook({});
    }
}

void LiveSpelling::revalidate(std::string_view word)
{
    // Not only the registered edits: rich-text editors keep live marks of their own.
    TextEditAccess::revalidateAll(word);
}

bool LiveSpelling::misspeltWordAtCaret(const TextAccess &access, TextWord &word, int &styleNo) const
{
    // The word and style are meant for use only when the result is true; a correctly spelt word at
    // the caret also gives false.
    return access.wordAtCaret(word, styleNo) && m_checker.isMisspelled(word);
}

bool LiveSpelling::misspeltWordAtCaret(QTextEdit *edit, TextWord &word, int &styleNo) const
{
    const Entry *e = find(edit);
    return e && e->access->wordAtCaret(word, styleNo) && m_checker.isMisspelled(word);
}

} // namespace platform::spell
