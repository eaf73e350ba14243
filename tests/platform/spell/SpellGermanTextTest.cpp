// German letter lines through the engine with the system's German dictionary, compared with
// what hunspell's own command line reports for the same lines.
#include "platform/spell/SpellCheck.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/TextEditAccess.h"
#include "platform/spell/WordSplitter.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Cp1252;
using platform::spell::SpellChecker;
using platform::spell::TextEditAccess;
using platform::spell::TextWord;

namespace {

const std::string Folder(platform::spell::SystemDictionaryFolder);

// The words of a text and the longer forms they are part of, as "word" or "word|joined".
std::vector<std::string> tokens(const char *utf8)
{
    const QString text = QString::fromUtf8(utf8);
    std::vector<std::string> result;
    for (const platform::spell::WordSpan &s : platform::spell::splitWords(text)) {
        QString token = text.mid(s.start, s.length);
        if (s.joinedLength > 0)
            token += QLatin1Char('|') + text.mid(s.joinedStart, s.joinedLength);
        result.push_back(token.toStdString());
    }
    return result;
}

TEST(SpellTokens, SplitLikeHunspellWithAddressesWhole)
{
    const struct
    {
        const char *text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"Nr. 4711, Tel.: 0711", {"Nr|Nr.", "4711", "Tel|Tel.", "0711"}},
        {"z.B. E-Mail-Adresse am 10.5.2023", {"z.B|z.B.", "E-Mail-Adresse", "am", "10.5.2023"}},
        {"Ende.Anfang und/oder A_B", {"Ende.Anfang", "und", "oder", "A", "B"}},
        {"Ein- und Ausgang", {"Ein|Ein-", "und", "Ausgang"}},
        {"geht's so\xE2\x80\x99n",
         {"geht|geht's", "s|geht's", "so|so\xE2\x80\x99n", "n|so\xE2\x80\x99n"}},
        {"'Zitat' Peter's.", {"Zitat", "Peter|Peter's.", "s|Peter's."}},
        {"https://www.firma.de/rechnung?id=4711&x=1, dann",
         {"https://www.firma.de/rechnung?id=4711&x=1", "dann"}},
        {"(mailto:info@firma.de) und <FTP://server/pfad>.",
         {"mailto:info@firma.de", "und", "FTP://server/pfad"}},
        {"file:///home/b\xC3\xBC"
         "ro/a.pdf",
         {"file:///home/b\xC3\xBC"
          "ro/a.pdf"}},
        {"Siehe www.firma.de. Oder WWW.Firma.de!",
         {"Siehe", "www.firma.de", "Oder", "WWW.Firma.de"}},
        {"an max.mustermann@firma-gruppe.de.", {"an", "max.mustermann@firma-gruppe.de"}},
        {"www. und http: sind keine", {"www|www.", "und", "http", "sind", "keine"}},
        {"M\xC3\xBCller@", {"M\xC3\xBCller"}},
        // Superscripts, subscripts and fractions separate, as in hunspell's own tokenizer.
        {"12 m\xC2\xB2 und \xC2\xBD cm\xC2\xB3 H\xE2\x82\x82O 3\xC2\xBC",
         {"12", "m", "und", "cm", "H", "O", "3"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
}

// Letter lines with abbreviations, addresses, an apostrophe and one real misspelling each.
const char *const LetterLines[] = {
    "Sehr geehrte Damen und Herren, anbei erhalten Sie die Rechnnung Nr. 4711 vom 3. Mai.",
    "Bei Fragen erreichen Sie uns unter Tel. 0711 123456 bzw. per E-Mail an info@firma.de, usw. "
    "gerne auch tägllich.",
    "Die Rechnung finden Sie unter https://www.firma.de/rechnung?id=4711 oder www.firma.de im "
    "Kundenbereihc.",
    "Der Betrag inkl. MwSt. ist ca. 14 Tage nach Erhalt fälig, evtl. Rückfragen bitte an "
    "mailto:info@firma.de richten.",
    "Lieferadresse: Hauptstr. 5, Str. der Einheit 12, z.B. bei Nachbarn abgebn.",
    "Wie geht's Ihnen? Wir freuen uns auf Ihre Antwortt und verbleiben mit freundlichen Grüßen.",
    "Die Ein- und Ausgangsrechnungen (Rechnungs- und Lieferadresse) liegen bei, d.h. alles ist "
    "vollstandig.",
    "Unser Server ftp://daten.firma.de/export und file:///home/buero/Rechnung.pdf sind "
    "erreichbarr.",
    "Die Fläche misst 12 m² bzw. 3 km², das Volumen 0,5 cm³ oder 2 m³, davon ½ als "
    "Lagerfläche angegebenn.",
};

// What `hunspell -d de_DE -l` reports for the line, in Windows-1252. Two differences are
// taken out: hunspell reports a word with the "." or "-" after it, which the engine marks
// without it (the dot ends the sentence when the word with it is unknown too), and hunspell's
// command line knows addresses by "://" and "@" only, while the engine skips "www." addresses
// as well while the "Internet" option is on.
std::vector<std::string> hunspellMisspelt(const char *line)
{
    QProcess hunspell;
    hunspell.start(QStringLiteral("hunspell"),
                   {QStringLiteral("-d"),
                    QString::fromStdString(Folder + "de_DE"),
                    QStringLiteral("-i"),
                    QStringLiteral("UTF-8"),
                    QStringLiteral("-l")});
    EXPECT_TRUE(hunspell.waitForStarted(10000));
    hunspell.write(QByteArray(line) + '\n');
    hunspell.closeWriteChannel();
    EXPECT_TRUE(hunspell.waitForFinished(30000));
    std::vector<std::string> words;
    for (const QByteArray &out : hunspell.readAllStandardOutput().split('\n')) {
        std::string word = Cp1252::fromUtf8(out.toStdString());
        while (!word.empty() && (word.back() == '.' || word.back() == '-'))
            word.pop_back();
        if (!word.empty() && !Cp1252::sameText(word.substr(0, 4), "www."))
            words.push_back(word);
    }
    return words;
}

// Marked texts per paragraph.
std::vector<std::vector<std::string>> marks(const QTextEdit &edit)
{
    std::vector<std::vector<std::string>> result;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        std::vector<std::string> &line = result.emplace_back();
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                line.push_back(Cp1252::fromQString(b.text().mid(r.start, r.length)));
    }
    return result;
}

// Records each prompt and ignores the word once.
class IgnoringDialog final : public platform::spell::SpellDialogControl
{
public:
    std::vector<std::string> prompts;
    void OnPromptWord(const std::string &word, bool) override
    {
        prompts.push_back(word);
        ignoreOnce();
    }
};

// The default options skip addresses and words with digits; what is left is what hunspell
// itself finds, and the live marks and the check's prompts sit on exactly those words.
TEST(SpellGermanText, FindsWhatHunspellFindsAndMarksAndAsksExactlyThose)
{
    if (!QFileInfo::exists(QString::fromStdString(Folder + "de_DE.dic"))
        || QStandardPaths::findExecutable(QStringLiteral("hunspell")).isEmpty())
        GTEST_SKIP() << "hunspell and hunspell-de-de are needed (scripts/install-deps.sh)";
    SpellChecker checker; // the defaults: de_DE from the system's folder
    checker.reloadDictionaries();

    QTextEdit edit;
    QStringList text;
    std::vector<std::vector<std::string>> expected;
    std::vector<std::string> allExpected;
    for (const char *line : LetterLines) {
        text << QString::fromUtf8(line);
        expected.push_back(hunspellMisspelt(line));
        ASSERT_FALSE(expected.back().empty()) << line;
        allExpected.insert(allExpected.end(), expected.back().begin(), expected.back().end());
    }
    edit.setPlainText(text.join(QLatin1Char('\n')));

    TextEditAccess access(&edit);
    std::vector<std::vector<std::string>> found(expected.size());
    for (const TextWord &w : access.words())
        if (checker.isMisspelled(w))
            found[std::size_t(w.block)].push_back(w.word);
    EXPECT_EQ(found, expected);

    edit.show();
    checker.live().registerEdit(&edit);
    QApplication::processEvents();
    EXPECT_EQ(marks(edit), expected);

    IgnoringDialog dialog;
    dialog.connect(checker);
    EXPECT_TRUE(platform::spell::checkText(checker, access, dialog));
    EXPECT_EQ(dialog.prompts, allExpected);
}

} // namespace
