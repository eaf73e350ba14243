// The spell engine's word files as other programs and users' editors leave them (custom
// dictionaries, word lists, the learning store): read, and changed the way the editor changes
// them, which saves them at once.
#include "FuzzSupport.h"

#include "platform/spell/CustomDictionary.h"
#include "platform/spell/LineFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = fuzz::AsText(data, size);
    // Lines nobody edited are written back byte for byte.
    if (platform::spell::LineFile(bytes).bytes() != bytes)
        std::abort();

    const std::string path = fuzz::WriteScratchFile("words", data, size);
    platform::spell::CustomDictionary dictionary(path);
    if (dictionary.load()) {
        (void)dictionary.addAccepted("Paketliste");
        (void)dictionary.addAutoCorrect("teh", "the");
        for (int i = 0; i < dictionary.autoCorrectCount(); ++i)
            (void)dictionary.autoCorrectItem(i);
    }

    fuzz::WriteScratchFile("words", data, size);
    platform::spell::LearningStore store(path);
    if (store.load()) {
        (void)store.learn("Haus", "Hans");
        (void)store.learned("Haus");
    }

    platform::spell::WordList list(path);
    if (list.load())
        (void)list.contains("Haus");
    return 0;
}
