/*
 * Checks the numbered German texts of the editor, their captions, hints, error messages and colour
 * names. RvaText turns a number into a Windows-1252 string, so the quoted UTF-8 texts are
 * converted before they are compared. SplitRvaHint takes the "short|long" hints apart. The
 * language is state shared by all the tests here, and they expect German to be the current one,
 * which the last test also leaves in place.
 */
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TfrmColor.h"
#include "platform/text/Cp1252.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::RvaText;

// A message number and the full text expected for it. The text is written in UTF-8 and converted
// in the test.
struct QuotedText
{
    const char *name;
    int number;
    const char *utf8;
};

class QuotedTextTest : public ::testing::TestWithParam<QuotedText>
{
};

// The texts the editor's commands and messages quote, checked byte for byte in Windows-1252.
TEST_P(QuotedTextTest, GivesTheQuotedText)
{
    // Both sides are Windows-1252 at this point: "ü" is the single byte 0xFC there, but two bytes
    // in the UTF-8 literal. Comparing with the literal directly would fail for each text with an
    // umlaut.
    EXPECT_EQ(RvaText(GetParam().number), platform::Cp1252::fromUtf8(GetParam().utf8));
}

// From 18 to 202 the even numbers are captions and the odd number after each is its hint, as 18
// "&Neu" and 19 "Neu|Erstellt ein leeres neues Dokument" show. The "&" marks the shortcut letter
// and is part of the text, so moving it makes a case fail. The placeholders %s and %d are compared
// unfilled, since RvaText hands out the raw pattern. In the filter texts the bar separates caption
// and pattern, not a short and a long hint.
INSTANTIATE_TEST_SUITE_P(
    Quoted,
    QuotedTextTest,
    ::testing::Values(
        QuotedText{"new", 18, "&Neu"},
        QuotedText{"new hint", 19, "Neu|Erstellt ein leeres neues Dokument"},
        QuotedText{"cut", 36, "Ausschnei&den"},
        QuotedText{"copy", 38, "&Kopieren"},
        QuotedText{"paste", 40, "E&infügen"},
        QuotedText{"paste special", 42, "Einfügen al&s..."},
        QuotedText{"select all", 44, "&Alles markieren"},
        QuotedText{"undo", 46, "&Rückgängig"},
        QuotedText{"redo", 48, "&Wiederherstellen"},
        QuotedText{"picture", 58, "&Grafik..."},
        QuotedText{"line", 60, "&Horizontale Linie"},
        QuotedText{"link", 62, "Hyper&link..."},
        QuotedText{"symbol", 64, "&Symbol..."},
        QuotedText{"list", 66, "&Nummerierung und Aufzählungszeichen..."},
        QuotedText{"bullets", 68, "&Aufzählungszeichen"},
        QuotedText{"numbering", 70, "&Nummerierung"},
        QuotedText{"back colour", 72, "Hintergrundf&arbe..."},
        QuotedText{
            "back colour hint", 73, "Hintergrundfarbe|Ändern der Hintergrundfarbe des Dokuments"},
        QuotedText{"fill colour", 74, "&Füllfarbe..."},
        QuotedText{"page break", 76, "&Seitenumbruch einfügen"},
        QuotedText{"remove page break", 78, "Seitenumbruch &löschen"},
        QuotedText{"item properties", 80, "Objekt &Einstellungen..."},
        QuotedText{"background", 82, "&Hintergrund..."},
        QuotedText{"paragraph", 84, "&Absatz..."},
        QuotedText{"indent inc", 86, "&Einzug vergrößern"},
        QuotedText{"indent dec", 88, "Einzug &verkleinern"},
        QuotedText{"word wrap", 90, "&Zeilenumbruch"},
        QuotedText{"align left", 92, "&Linksbündig"},
        QuotedText{"align right", 94, "&Rechtsbündig"},
        QuotedText{"center", 96, "&Zentriert"},
        QuotedText{"justify", 98, "&Blocksatz"},
        QuotedText{"para colour", 100, "Absatz &Hintergrundfarbe..."},
        QuotedText{"spacing 100", 102, "&Einfacher Zeilenabstand"},
        QuotedText{"spacing 150", 104, "1,5-facher Zeile&nabstand"},
        QuotedText{"spacing 200", 106, "&Doppelter Zeilenabstand"},
        QuotedText{"para border", 108, "A&bsatz Rahmen und Hintergrundfarbe..."},
        QuotedText{"insert table", 110, "Tabelle &einfügen..."},
        QuotedText{"rows above", 112, "Zeile &oberhalb einfügen"},
        QuotedText{"rows below", 114, "Zeile &unterhalb einfügen"},
        QuotedText{"col left", 116, "Spalte &links einfügen"},
        QuotedText{"col right", 118, "Spalte &rechts einfügen"},
        QuotedText{"delete rows", 120, "&Zeilen löschen"},
        QuotedText{"delete cols", 122, "&Spalten löschen"},
        QuotedText{"delete table", 124, "&Tabelle löschen"},
        QuotedText{"merge", 126, "Zellen &verbinden"},
        QuotedText{"split", 128, "Zellen &teilen..."},
        QuotedText{"select table", 130, "Tabelle &markieren"},
        QuotedText{"select rows", 132, "Zeilen m&arkieren"},
        QuotedText{"select cols", 134, "S&palten markieren"},
        QuotedText{"select cell", 136, "Z&elle markieren"},
        QuotedText{"valign top", 138, "Zellinhalt &oben ausrichten"},
        QuotedText{"valign middle", 140, "Zellinhalt &mittig ausrichten"},
        QuotedText{"valign bottom", 142, "Zellinhalt &unten ausrichten"},
        QuotedText{"valign default", 144, "&Standard für vertikale Zellausrichtung"},
        QuotedText{"table properties", 146, "Tabellen&eigenschaften..."},
        QuotedText{"grid", 148, "&Gitternetzlinien anzeigen"},
        QuotedText{"left border", 150, "&Linker Rahmen"},
        QuotedText{"right border", 152, "&Rechter Rahmen"},
        QuotedText{"top border", 154, "&Oberer Rahmen"},
        QuotedText{"bottom border", 156, "&Unterer Rahmen"},
        QuotedText{"all borders", 158, "&Zellrahmen"},
        QuotedText{"no borders", 160, "&Keine Rahmen"},
        QuotedText{"font", 162, "&Schriftart..."},
        QuotedText{"bold", 164, "&Fett"},
        QuotedText{"italic", 166, "&Kursiv"},
        QuotedText{"underline", 168, "&Unterstrichen"},
        QuotedText{"strikeout", 170, "&Durchgestrichen"},
        QuotedText{"grow", 172, "Schriftart ver&größern"},
        QuotedText{"shrink", 174, "Sc&hriftart verkleinern"},
        QuotedText{"grow point", 176, "Schriftart um einen Punkt verg&rößern"},
        QuotedText{"shrink point", 178, "Schriftart um einen Punkt verkleinern"},
        QuotedText{"all caps", 180, "&Alles Großbuchstaben"},
        QuotedText{"overline", 182, "&Linie über Text"},
        QuotedText{"text colour", 184, "Text &Farbe..."},
        QuotedText{"text back colour", 186, "Text Hinter&grund Farbe..."},
        QuotedText{"spelling", 188, "Recht&schreibprüfung"},
        QuotedText{"para ltr", 192, "Links nach Rechts"},
        QuotedText{"para rtl", 194, "Rechts nach Links"},
        QuotedText{"text ltr", 196, "Text Links nach Rechts"},
        QuotedText{"text rtl", 198, "Text Rechts nach Links"},
        QuotedText{"char case", 200, "Groß-/Kleinschreibung"},
        QuotedText{"special characters", 202, "&Nicht-druckbare Zeichen"},
        QuotedText{"cancel area", 205, "Abbrechen"},
        QuotedText{"save changes", 218, "Änderungen in %s speichern?"},
        QuotedText{"confirm", 219, "Bitte bestätigen"},
        QuotedText{
            "lost format",
            220,
            "%s kann Funktionalitäten enthalten die mit dem gewählten Speicherformat nicht "
            "kompatibel sind.\nMöchten Sie das Dokument wirklich in diesem Format speichern?"},
        QuotedText{"own format", 221, "RichView Format"},
        QuotedText{"error", 222, "Fehler"},
        QuotedText{"rvf filter", 226, "RichView Dateien (*.rvf)|*.rvf"},
        QuotedText{"rtf filter", 227, "RichText Dateien (*.rtf)|*.rtf"},
        QuotedText{"text filter", 229, "Text Dateien (*.txt)|*.txt"},
        QuotedText{"unicode filter", 230, "Text Dateien - Unicode (*.txt)|*.txt"},
        QuotedText{"auto text filter", 231, "Text Dateien - Automatische Auswahl (*.txt)|*.txt"},
        QuotedText{"html filter", 232, "HTML Dateien (*.htm;*.html)|*.htm;*.html"},
        QuotedText{"html css filter", 233, "HTML (*.htm;*.html)|*.htm;*.html"},
        QuotedText{"html plain filter", 234, "HTML - Einfach (*.htm;*.html)|*.htm;*.html"},
        QuotedText{"search done", 235, "Suche beendet"},
        QuotedText{"not found", 236, "Suchtext '%s' nicht gefunden."},
        QuotedText{"one replaced", 237, "1 Eintrag ersetzt"},
        QuotedText{"n replaced", 238, "%d Einträge ersetzt."},
        QuotedText{
            "end reached", 239, "Ende des Dokuments erreicht. Am Beginn des Dokuments fortsetzen?"},
        QuotedText{"start reached",
                   240,
                   "Anfang des Dokuments erreicht. Am Ende des Dokuments fortsetzen?"},
        QuotedText{"transparent", 241, "Transparent"},
        QuotedText{"auto", 242, "Auto"},
        QuotedText{"black", 243, "Schwarz"},
        QuotedText{"white", 282, "Weiss"},
        QuotedText{"fill text", 303, "Text"},
        QuotedText{"fill paragraph", 304, "Absatz"},
        QuotedText{"fill table", 305, "Tabelle"},
        QuotedText{"fill cell", 306, "Zelle"},
        QuotedText{"selection", 345, "<<Auswahl>>"},
        QuotedText{"add rows", 584, "Zeilen hinzufügen"},
        QuotedText{"row count", 585, "Anza&hl der Zeilen:"},
        QuotedText{"ignore all", 630, "&Alle ignorieren"},
        QuotedText{"add to dictionary", 631, "&Zum Wörterbuch hinzufügen"}),
    testsupport::namedBy(&QuotedText::name));

// A message number and the opening words expected for it, for texts whose remainder may change
// without breaking the test.
struct BeginningText
{
    const char *name;
    int number;
    const char *start;
};

class BeginningTextTest : public ::testing::TestWithParam<BeginningText>
{
};

// Texts of which only the beginning is fixed (the error texts that list causes).
TEST_P(BeginningTextTest, StartsWithTheQuotedText)
{
    // Converted first so that start.size() counts Windows-1252 bytes, the same unit in which the
    // text is cut below.
    const std::string start = platform::Cp1252::fromUtf8(GetParam().start);
    const std::string text = RvaText(GetParam().number);
    // substr from 0 is valid for a text of any length: one that is too short, even empty, gives a
    // shorter piece and fails the comparison instead of throwing.
    EXPECT_EQ(text.substr(0, start.size()), start);
    // Strictly longer, so the opening sentence alone is not enough: "Fehler beim Laden der Datei."
    // has 28 bytes, and a text of just those 28 passes the check above but fails here.
    EXPECT_GT(text.size(), start.size()) << "lists the possible causes";
}

INSTANTIATE_TEST_SUITE_P(
    Quoted,
    BeginningTextTest,
    ::testing::Values(BeginningText{"load error", 223, "Fehler beim Laden der Datei."},
                      BeginningText{"picture error", 224, "Fehler beim Laden der Grafikdatei."},
                      BeginningText{"save error", 225, "Fehler beim Speichern der Datei."}),
    testsupport::namedBy(&BeginningText::name));

// Every caption a command uses has a hint in the "short|long" form at n + 1, and the named
// colours have distinct names.
TEST(RvaMessagesTest, EveryCaptionHasAHintAndEveryColourAName)
{
    // Steps through the even numbers, so captions 18 to 202 are paired with hints 19 to 203. That
    // is 93 numbers, of which 92 are checked because 190 is skipped.
    for (int caption = 18; caption <= 202; caption += 2) {
        if (caption == 190)
            continue; // no command uses it
        SCOPED_TRACE(caption);
        EXPECT_FALSE(RvaText(caption).empty());
        const std::string hint = RvaText(caption + 1);
        // The bar must be looked for separately. Without one, SplitRvaHint returns the whole text
        // as both halves, so the two checks below would pass for a hint that lacks its long form.
        // As an ASSERT it ends the whole loop at the first such hint.
        ASSERT_NE(hint.find('|'), std::string::npos) << hint;
        EXPECT_FALSE(platform::SplitRvaHint(hint).Short.empty());
        EXPECT_FALSE(platform::SplitRvaHint(hint).Long.empty());
    }
    // A set keeps equal names once, so two colours that share a name make the count smaller than
    // the number of colours.
    std::set<std::string> names;
    for (const auto &color : platform::RvaNamedColors())
        names.insert(RvaText(color.Message));
    EXPECT_EQ(names.size(), 40u);
    // An empty name would count as one more distinct entry in the set, so the size alone does not
    // rule it out.
    EXPECT_EQ(names.count(""), 0u);
}

TEST(RvaMessagesTest, UnusedAndOutOfRangeNumbersAreEmpty)
{
    EXPECT_EQ(RvaText(0), "");
    // This number lies inside the range but has no text, which is why the caption loop above
    // leaves it out.
    EXPECT_EQ(RvaText(190), "");
    EXPECT_EQ(RvaText(-1), "");
    // The count itself is the first number past the end, so this checks the upper edge, as -1
    // checks the lower one.
    EXPECT_EQ(RvaText(platform::RvaMessageCount), "");
}

// The split is made at the first bar and nowhere else: "Neu|Erstellt|mehr" gives "Neu" and
// "Erstellt|mehr", so a later bar stays in the long part. With no bar the whole text serves as
// both, which lets a caller use either half without checking for a bar.
TEST(RvaMessagesTest, HintWithoutBarIsBothShortAndLong)
{
    const auto split = platform::SplitRvaHint("Fett");
    EXPECT_EQ(split.Short, "Fett");
    EXPECT_EQ(split.Long, "Fett");
    const auto both = platform::SplitRvaHint("Neu|Erstellt|mehr");
    EXPECT_EQ(both.Short, "Neu");
    EXPECT_EQ(both.Long, "Erstellt|mehr");
}

TEST(RvaMessagesTest, UnknownLanguageRaisesAndKeepsTheCurrentOne)
{
    // Sets a known language first, so the check for an unchanged one at the end does not depend on
    // what ran before.
    platform::SetRvaLanguage("German");
    try {
        platform::SetRvaLanguage("English");
        // Reached when the call above does not throw; an exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "no error raised";
    } catch (const platform::TRvaLanguageError &error) {
        // The message carries the rejected name exactly as it was passed in.
        EXPECT_STREQ(error.what(), "Invalid language: English");
    }
    // The failed call must leave both halves of the state alone: the reported language name here
    // and the texts looked up through it in the next line.
    EXPECT_EQ(platform::RvaLanguage(), "German");
    EXPECT_EQ(RvaText(164), "&Fett");
}

} // namespace
