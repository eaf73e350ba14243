#include "core/IniItems.h"
#include "core/FastIniFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::TFastIniFile;
using core::TIniItemKind;
using core::TIniItems;
using core::TIniLookup;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

// The file as the store writes it back untouched: every line break (CR LF, a lone CR or a
// lone LF) becomes CR LF and the last line gets one; a NUL ends the text.
std::string withCrLf(const std::string &text)
{
    std::string out;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0))
        out += "\r\n";
    return out;
}

// A text whose line breaks fall on every position of the byte scan's 16-byte steps: key
// lines of 1 to 40 characters, each break of the given kind.
std::string stairs(const std::string &lineEnd, int lines)
{
    std::string text = "[S]" + lineEnd;
    for (int n = 1; n <= lines; ++n)
        text += "k" + std::to_string(n) + "=" + std::string(static_cast<std::size_t>(n), 'v')
                + lineEnd;
    return text;
}

std::string roundTrip(const std::string &path,
                      const std::string &before,
                      const char *section,
                      const char *key,
                      const char *value)
{
    writeFileBytes(path, before);
    {
        TFastIniFile ini(path);
        ini.WriteString(section, key, value);
        ini.UpdateFile();
    }
    return readFileBytes(path);
}

} // namespace

TEST(IniItems, EveryLineBreakOfTheScanIsFound)
{
    for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
        const std::string text = stairs(lineEnd, 40);
        TIniItems items(TIniLookup::ansi());
        items.loadFromBuffer(text);
        ASSERT_EQ(items.count(), 41u) << "line end " << int(lineEnd.back());
        for (std::size_t n = 1; n <= 40; ++n) {
            items.parse(n);
            EXPECT_EQ(items.kind(n), TIniItemKind::Key);
            EXPECT_EQ(items.text(n), "k" + std::to_string(n));
            EXPECT_EQ(items.value(n), std::string(n, 'v')) << "line " << n;
        }
        EXPECT_EQ(items.saveToBuffer(), withCrLf(text));
    }
}

TEST(IniItems, UntouchedFilesAreWrittenBackLineForLineWithCrLf)
{
    const std::string cases[] = {
        "",
        "\r\n",
        "\n\n\r",
        "[A]\r\nk=1",                       // no break behind the last line
        "[A]\r\nk=1\r\n\r\n",               // a blank last line
        "[A]\rk=1\nj=2\r\n\n\r\r\n[B]\r\n", // every kind of break, mixed
        "  [einger\xFC"
        "ckt]\r\n ; auch\r\n=leer\r\n;Kommentar\r\n[]\r\n[\r\n]\r\n",
        "[\xC4rger]\r\n\xF6l = \x80 ; Euro\r\n\t\x01k\x01=\x01v\x01\r\n",
        std::string(18, 'x') + "\r" + std::string(15, 'y') + "\r\n", // breaks across steps
    };
    for (const std::string &text : cases) {
        TIniItems items(TIniLookup::ansi());
        items.loadFromBuffer(text);
        EXPECT_EQ(items.saveToBuffer(), withCrLf(text)) << text;
    }
}

TEST(IniItems, NulEndsTheTextWhereverItStands)
{
    const std::string text = stairs("\r\n", 12) + "; Ende\r\n[T]\rx = 1\n";
    for (std::size_t at = 0; at <= text.size(); ++at) {
        std::string withNul = text;
        withNul.insert(at, 1, '\0');
        withNul += "[Dahinter]\r\nz=9\r\n";
        TIniItems cut(TIniLookup::ansi());
        cut.loadFromBuffer(withNul);
        TIniItems shorter(TIniLookup::ansi());
        shorter.loadFromBuffer(text.substr(0, at));
        EXPECT_TRUE(cut.cutAtNul());
        ASSERT_EQ(cut.count(), shorter.count()) << "NUL at " << at;
        EXPECT_EQ(cut.saveToBuffer(), withCrLf(text.substr(0, at))) << "NUL at " << at;
        EXPECT_EQ(cut.findSection("Dahinter", false), nullptr);
    }
}

TEST(IniItems, OneChangedKeyRewritesOnlyItsLine)
{
    TempDir dir;
    const std::string path = dir.file("k.ini");
    const struct
    {
        const char *before, *section, *key, *value, *after;
    } cases[] = {
        // The lines around the changed one stay as they were, umlauts and comments included.
        {"; Kopf \xE4\r\n\r\n[\xDC"
         "ber]\r\na=1\r\nk=alt   ; Notiz\r\n\r\n[Z]\r\n  t\r\n",
         "\xFC"
         "ber",
         "K",
         "neu",
         "; Kopf \xE4\r\n\r\n[\xDC"
         "ber]\r\na=1\r\nk=neu   ; Notiz\r\n\r\n[Z]\r\n  t\r\n"},
        // Lines the lookup passed are written parsed: blanks around key and value go, a text
        // line loses its leading ones; the section behind stays as read.
        {"[A]\r\n  x = 1  \r\n\tText\r\nv=\r\nw=  \r\nk=1\r\n[B]\r\n  y = 2\r\n",
         "A",
         "k",
         "2",
         "[A]\r\nx=1\r\nText\r\nv=\r\nw=\r\nk=2\r\n[B]\r\n  y = 2\r\n"},
        // A missing final line break and lone CR or LF breaks: CR LF everywhere.
        {"[A]\rk=1\n[B]\r\nm=2", "B", "m", "3", "[A]\r\nk=1\r\n[B]\r\nm=3\r\n"},
        // The first of two equal keys of a small section, the later of two equal sections.
        {"[A]\r\nd=1\r\nd=2\r\n[A]\r\nd=3\r\n",
         "a",
         "D",
         "x",
         "[A]\r\nd=1\r\nd=2\r\n[A]\r\nd=x\r\n"},
        {"[A]\r\nd=1\r\nd=2\r\n", "A", "d", "x", "[A]\r\nd=x\r\nd=2\r\n"},
        // A key with the empty name is a key line and written back as it stood.
        {"[A]\r\n=leer\r\nk=1\r\n", "A", "k", "2", "[A]\r\n=leer\r\nk=2\r\n"},
        // A new key after the last key, before the comment and blank line that close the
        // section; a new section after one blank line.
        {"[A]\r\na=1\r\n; Ende\r\n\r\n[B]\r\n",
         "A",
         "b",
         "2",
         "[A]\r\na=1\r\nb=2\r\n; Ende\r\n\r\n[B]\r\n"},
        {"[A]\r\na=1", "Neu", "n", "1", "[A]\r\na=1\r\n\r\n[Neu]\r\nn=1\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundTrip(path, c.before, c.section, c.key, c.value), c.after) << c.before;
}

TEST(IniItems, RepeatedWritesAndLookupModeChangesKeepTheLines)
{
    TempDir dir;
    const std::string path = dir.file("w.ini");
    writeFileBytes(path, "[A]\r\nk=1\r\n\xE4=2\r\n");
    TFastIniFile ini(path);
    for (const char *value : {"zwei", "drei", "vier"})
        ini.WriteString("A", "K", value);
    ini.WriteString("A", "neu", "a");
    ini.WriteString("A", "neu", "b");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "vier");
    EXPECT_EQ(ini.ReadString("A", "\xC4", ""), "2");
    ini.SetLookupMode(false); // hashes made again: "ä" no longer matches "Ä"
    EXPECT_EQ(ini.ReadString("A", "\xC4", "-"), "-");
    EXPECT_EQ(ini.ReadString("A", "NEU", ""), "b");
    ini.UpdateFile();
    EXPECT_EQ(readFileBytes(path), "[A]\r\nk=vier\r\n\xE4=2\r\nneu=b\r\n");
}
