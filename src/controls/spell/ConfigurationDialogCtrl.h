#pragma once

#include "controls/spell/SpellDialogs.h"
#include "platform/spell/SpellCheck.h"

#include <functional>
#include <string>

namespace platform::spell {
class CustomDictionary;
}

namespace widgets {

// The dialog controller each spell form carries: it links the form to the spell checker and
// hands the checker's events (a question, the connection, a dictionary to edit, the settings
// command) to the handlers the form binds.
class TConfigurationDialogCtrl final : public platform::spell::SpellDialogControl
{
public:
    using PromptWordEvent = std::function<void(const std::string &word, bool repeated)>;
    using NotifyEvent = std::function<void()>;

    PromptWordEvent OnPromptWordEvent;
    NotifyEvent OnConfigurationAvailableEvent;
    NotifyEvent OnCustomDictionaryAvailableEvent;
    NotifyEvent OnShowSettingsEvent;
    NotifyEvent OnCheckEndEvent;

    void OnPromptWord(const std::string &word, bool repeated) override
    {
        if (OnPromptWordEvent)
            OnPromptWordEvent(word, repeated);
    }
    void OnCheckEnd() override
    {
        if (OnCheckEndEvent)
            OnCheckEndEvent();
    }
    void OnShowSettings() override
    {
        if (OnShowSettingsEvent)
            OnShowSettingsEvent();
    }
    // The suite's error message with the file and the reason.
    void OnSaveFailed(const platform::FileFailure &failure) override
    {
        ShowSpellSaveFailure(failure);
    }
    void OnConfigurationAvailable() override
    {
        if (OnConfigurationAvailableEvent)
            OnConfigurationAvailableEvent();
    }

    // The dictionary the custom-dictionary editor works on; raises the event.
    void setCustomDictionary(platform::spell::CustomDictionary *dictionary)
    {
        m_dictionary = dictionary;
        if (OnCustomDictionaryAvailableEvent)
            OnCustomDictionaryAvailableEvent();
    }
    platform::spell::CustomDictionary *customDictionary() const { return m_dictionary; }

    bool isVisible(platform::spell::SpellCommand c) const
    {
        return (visibleCommands() & platform::spell::commandBit(c)) != 0;
    }
    bool isEnabled(platform::spell::SpellCommand c) const
    {
        return (enabledCommands() & platform::spell::commandBit(c)) != 0;
    }

private:
    platform::spell::CustomDictionary *m_dictionary = nullptr;
};

} // namespace widgets
