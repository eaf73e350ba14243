// Test peer: another program of the suite that saves into the spell engine's shared files.
// Usage: spell_store_peer <adu|adl|cfg|rewrite> <file> <word> <ready file> <go file>
// Loads the store (as a running program did long before), creates <ready file>, waits until
// <go file> exists and then adds <word>: an accepted word to the custom dictionary (adu), a
// learned replacement <word> -> "Ersatz" (adl), or a folder "<word>/" to Spell.cfg (cfg).
// Exit code 0 when the save succeeded, 3 when it failed.
// "rewrite" writes the file's own bytes back in place under its exclusive lock, as a program
// on a slow share does (emptied, half written, a pause, the rest), again and again until
// <go file> is gone, and reports each save as one byte "S" on its standard output; exit code 0
// after at least ten such saves.
#include "platform/files/FileUpdate.h"
#include "platform/files/SharedFile.h"
#include "platform/spell/CustomDictionary.h"
#include "platform/spell/SpellConfig.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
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
    if (kind == "rewrite") {
        std::string bytes;
        bool missing = false;
        platform::FileFailure failure;
        if (!platform::readWholeFile(file, std::int64_t{1} << 20, bytes, missing, failure))
            return 3;
        touch(argv[4]);
        waitFor(argv[5]);
        int saves = 0;
        while (::access(argv[5], F_OK) == 0) {
            platform::SharedFile out;
            if (!platform::openWhenFree(out,
                                        file,
                                        platform::OpenAccess::ReadWrite,
                                        platform::ShareMode::Exclusive,
                                        platform::Disposition::OpenExisting))
                return 3;
            const std::size_t half = bytes.size() / 2;
            if (!out.truncate(0) || !out.write(std::string_view(bytes).substr(0, half)))
                return 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!out.write(std::string_view(bytes).substr(half)))
                return 3;
            out.close();
            ++saves;
            // the test loads until it has seen enough saves, however fast its loads are
            if (::write(STDOUT_FILENO, "S", 1) != 1)
                return 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return saves >= 10 ? 0 : 4;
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
