// The program's own INI files (KORVA.INI, UserMode.INI and the others): any bytes read as the
// hashed INI class reads its file, every section and key looked up, keys changed, erased and
// added, and the text written back, which must read back with as many lines.
#include "FuzzSupport.h"

#include "core/FastIniFile.h"
#include "core/IniItems.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Through the file, as the program reads it: the bounded reader and the line store.
    const std::string path = fuzz::WriteScratchFile("fuzz.INI", data, size);
    core::TFastIniFile ini(path);
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    std::vector<std::string> keys;
    for (const std::string &section : sections) {
        ini.ReadSectionValues(section, keys);
        ini.ReadSection(section, keys);
        for (const std::string &key : keys) {
            (void)ini.ReadString(section, key, "");
            (void)ini.ReadInteger(section, key, 0);
        }
    }
    if (!sections.empty()) {
        ini.WriteString(sections.front(), "Neu", "Wert ; Kommentar");
        ini.DeleteKey(sections.back(), "Neu");
        ini.EraseSection(sections[sections.size() / 2]);
    }
    ini.WriteString("MODE", "a", "1");
    // Nothing is written back: the object would save over the scratch file at its end.
    ini.Clear();

    // The line store alone: what it writes reads back as the same number of lines.
    core::TIniItems items(core::TIniLookup::ansi());
    items.loadFromBuffer(fuzz::AsText(data, size));
    if (items.count() > 0)
        items.parse(items.count() - 1);
    const std::string saved = items.saveToBuffer();
    core::TIniItems again(core::TIniLookup::ansi());
    again.loadFromBuffer(saved);
    // (A parsed text line loses its leading blanks, so a kind may change; the count may not.)
    if (again.count() != items.count())
        std::abort();
    return 0;
}
