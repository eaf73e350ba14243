/*
 * Serves the editor's texts from a table converted once and then only read, and keeps the language
 * name under a mutex.
 */
#include "platform/editorpack/RvaMessages.h"

#include "platform/editorpack/RvaMessagesGerman.h"
#include "platform/text/Cp1252.h"

#include <array>
#include <mutex>

namespace platform {

namespace {

const char *const German = "German";

// The table in Windows-1252, built once from the UTF-8 data.
const std::array<std::string, RvaMessageCount> &germanTexts()
{
    // Initialised on first use, by one thread while others wait. Entries outside the table are
    // skipped, numbers without an entry stay empty, and of two entries with one number the later
    // wins.
    static const std::array<std::string, RvaMessageCount> texts = [] {
        std::array<std::string, RvaMessageCount> result;
        for (const TRvaMessageEntry &entry : RvaMessagesGerman()) {
            if (entry.Number >= 0 && entry.Number < RvaMessageCount)
                result[static_cast<std::size_t>(entry.Number)] = Cp1252::fromUtf8(entry.Utf8);
        }
        return result;
    }();
    return texts;
}

std::mutex languageMutex;
std::string currentLanguage = German;

} // namespace

std::string RvaText(int number)
{
    if (number < 0 || number >= RvaMessageCount)
        return {};
    return germanTexts()[static_cast<std::size_t>(number)];
}

QString RvaQText(int number)
{
    return Cp1252::toQString(RvaText(number));
}

TRvaHint SplitRvaHint(const std::string &hint)
{
    // Only the first bar splits: "a|b|c" gives "a" and "b|c".
    const auto bar = hint.find('|');
    if (bar == std::string::npos)
        return {hint, hint};
    return {hint.substr(0, bar), hint.substr(bar + 1)};
}

std::string RvaLanguage()
{
    const std::lock_guard lock(languageMutex);
    // The copy is made while the lock is held.
    return currentLanguage;
}

void SetRvaLanguage(const std::string &name)
{
    // Checked before anything is stored, so a refused name changes nothing.
    if (name != German)
        throw TRvaLanguageError("Invalid language: " + name);
    const std::lock_guard lock(languageMutex);
    currentLanguage = name;
}

} // namespace platform
