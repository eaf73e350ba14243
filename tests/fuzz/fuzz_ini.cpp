// The program's own INI files (KORVA.INI, UserMode.INI and the others): any bytes read as the
// hashed INI class reads its file, every section and key looked up, keys changed, erased and
// added, and the text written back: untouched, line for line as read; parsed, in a form that
// reads back as the same lines.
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

    // The line store alone. Untouched, it writes each line as read with CR LF behind it (a NUL
    // ends the text); what it writes reads back as the same number of lines; and once every
    // line is parsed, writing, reading and parsing again gives the same text.
    std::string_view text = fuzz::AsText(data, size);
    text = text.substr(0, text.find('\0'));
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            expected += "\r\n";
        } else {
            expected += text[i];
        }
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n')
        expected += "\r\n";

    core::TIniItems items(core::TIniLookup::ansi());
    items.loadFromBuffer(std::string(fuzz::AsText(data, size)));
    if (items.saveToBuffer() != expected)
        std::abort();
    for (std::size_t i = 0; i < items.count(); ++i)
        items.parse(i);
    const std::string saved = items.saveToBuffer();
    core::TIniItems again(core::TIniLookup::ansi());
    again.loadFromBuffer(saved);
    // (A parsed text line loses its leading blanks, so a kind may change; the count may not.)
    if (again.count() != items.count())
        std::abort();
    for (std::size_t i = 0; i < again.count(); ++i)
        again.parse(i);
    if (again.saveToBuffer() != saved)
        std::abort();
    return 0;
}
