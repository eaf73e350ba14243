// Test peer: another program of the suite that saves into the spell engine's shared files.
// Usage: spell_store_peer <adu|adl|cfg> <file> <word> <ready file> <go file>
// Loads the store (as a running program did long before), creates <ready file>, waits until
// <go file> exists and then adds <word>: an accepted word to the custom dictionary (adu), a
// learned replacement <word> -> "Ersatz" (adl), or a folder "<word>/" to Spell.cfg (cfg).
// Exit code 0 when the save succeeded, 3 when it failed.
#include "platform/FileUpdate.h"
#include "platform/spell/CustomDictionary.h"
#include "platform/spell/SpellConfig.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform::spell;

namespace {

void waitFor(const std::string &file)
{
    while (::access(file.c_str(), F_OK) != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void touch(const std::string &file)
{
    if (FILE *f = std::fopen(file.c_str(), "w"))
        std::fclose(f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6)
        return 2;
    const std::string kind = argv[1];
    const std::string file = argv[2];
    const std::string word = argv[3];
    if (kind == "adu") {
        CustomDictionary dictionary(file);
        dictionary.load();
        touch(argv[4]);
        waitFor(argv[5]);
        return dictionary.addAccepted(word) ? 0 : 3;
    }
    if (kind == "adl") {
        LearningStore store(file);
        store.load();
        touch(argv[4]);
        waitFor(argv[5]);
        return store.learn(word, "Ersatz") ? 0 : 3;
    }
    if (kind == "cfg") {
        SpellConfig config;
        config.read(file);
        const SpellConfig base = config;
        config.folders.push_back(word + "/");
        touch(argv[4]);
        waitFor(argv[5]);
        platform::FileFailure failure;
        return config.save(file, base, failure) ? 0 : 3;
    }
    return 2;
}
