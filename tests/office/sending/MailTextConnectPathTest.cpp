/*
 * Checks the mail texts that lie as files in one folder, named by an optional prefix and a fixed
 * file name. A subject template read from such a file has its placeholders filled from the fields
 * of the same object; without the file the caller's subject is used. Other texts are saved, loaded
 * and deleted as lists of lines. The tests write into temporary folders and compare raw bytes, so
 * that the cp1252 coding and the line ends are checked as well.
 */
#include "sending/MailTextConnectPath.h"
#include "core/FileAccess.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

#include <sys/stat.h>

namespace {

using office::TMailTextConnectPath;
using testsupport::TempDir;

// 01.01.2022 as a day count from 30.12.1899.
constexpr double kNewYear2022 = 44562;

TMailTextConnectPath invoiceTexts(const TempDir &dir)
{
    TMailTextConnectPath texts;
    texts.Folder = dir.path();
    texts.Prefix = "Rechnung";
    texts.DocType = "Rechnung";
    texts.Number = 283712;
    texts.CustomerNo = "K-17";
    texts.Date = kNewYear2022;
    texts.Reference = "Ihr Auftrag";
    // The index counts from 0 but the placeholders from 1, so this text answers to [INFO3].
    texts.InfoTexts[2] = "Drittes Info";
    return texts;
}

// Writes the template under the name that ApplySubjectTemplate looks for, replacing that of an
// earlier call. The subject passed in has a line break and must not show through when a template
// exists.
std::string subjectFrom(const TMailTextConnectPath &texts, const std::string &templateBytes)
{
    testsupport::writeFileBytes(texts.FilePrefix() + "SUBJECTUSERTEXT.TXT", templateBytes);
    std::string subject;
    texts.ApplySubjectTemplate("Betreff\r\nalt", subject);
    return subject;
}

} // namespace

TEST(MailTextConnectPath, FileNamesWithAndWithoutPrefix)
{
    TMailTextConnectPath texts;
    // The folder is given without a slash at its end; FilePrefix has to add it. The hyphen appears
    // only together with a prefix.
    texts.Folder = "/prog";
    texts.Prefix = "Rechnung";
    EXPECT_EQ(texts.FilePrefix() + std::string(office::SmallBodyFile),
              "/prog/Rechnung-SMALLBODY.TXT");
    texts.Prefix.clear();
    EXPECT_EQ(texts.FilePrefix() + std::string(office::SmallBodyFile), "/prog/SMALLBODY.TXT");
    TempDir programDir;
    testsupport::ProgramDirScope scope(programDir.path());
    // The default folder is read while the object is built, so the object has to be made while the
    // scope is alive.
    EXPECT_EQ(TMailTextConnectPath().Folder, programDir.path());
}

TEST(MailTextConnectPath, SubjectTemplates)
{
    TempDir dir;
    const TMailTextConnectPath texts = invoiceTexts(dir);
    const std::string long120(120, 'x');
    // Placeholders match in any letter case. A text that is not set leaves nothing behind, which
    // is why the second row ends in two slashes. The limit is 100 characters including the two
    // dots: 120 are cut to 98 plus "..", while exactly 100 stay whole.
    const struct
    {
        const char *name;
        std::string file;
        std::string subject;
    } cases[] = {
        {"any letter case",
         "Ihre [typ] Nr. [NUMMER] vom [DATE]\r\n",
         "Ihre Rechnung Nr. 283712 vom 01.01.2022"},
        {"every placeholder",
         "[Knr]/[ref]/[info3]/[INFO1]/[INFO10]",
         "K-17/Ihr Auftrag/Drittes Info//"},
        {"lines joined", "  Zeile 1\r\nZeile 2\r\n\r\n", "Zeile 1Zeile 2"},
        {"120 characters", long120, std::string(98, 'x') + ".."},
        {"100 characters stay", std::string(100, 'y'), std::string(100, 'y')},
        {"cp1252",
         "Gr\xFC\xDF"
         "e [TYP]",
         "Gr\xFC\xDF"
         "e Rechnung"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(subjectFrom(texts, c.file), c.subject);
    }
}

TEST(MailTextConnectPath, WithoutTemplateTheSubjectStaysButLosesLineBreaks)
{
    TempDir dir;
    const TMailTextConnectPath texts = invoiceTexts(dir);
    std::string subject;
    // No template file was written, so the given subject stays; its line break is taken out
    // without a blank in its place.
    texts.ApplySubjectTemplate("Betreff\r\nalt", subject);
    EXPECT_EQ(subject, "Betreffalt");
}

TEST(MailTextConnectPath, TheSubjectDoesNotDependOnTheLocale)
{
    TempDir dir;
    const TMailTextConnectPath texts = invoiceTexts(dir);
    std::string subjects[2];
    const char *languages[2] = {"C", "de_DE.UTF-8"};
    // Copied into a string at once, because the buffer that setlocale returns may be overwritten
    // by the next call.
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    const QLocale oldDefault;
    for (int i = 0; i < 2; ++i) {
        // Both variables must be set before setlocale reads the environment, and LC_ALL takes
        // precedence over LANG.
        testsupport::EnvScope lang("LANG", languages[i]);
        testsupport::EnvScope all("LC_ALL", languages[i]);
        std::setlocale(LC_ALL, ""); // the process takes the environment's locale, if installed
        QLocale::setDefault(QLocale(QString::fromLatin1(languages[i])));
        subjects[i] = subjectFrom(texts, "[NUMMER] [DATE]");
    }
    // The C locale and Qt's default belong to the whole process and would otherwise carry over
    // into later tests.
    std::setlocale(LC_ALL, oldLocale.c_str());
    QLocale::setDefault(oldDefault);
    // Formatting by German rules would group the number as 283.712.
    EXPECT_EQ(subjects[0], "283712 01.01.2022");
    EXPECT_EQ(subjects[1], subjects[0]);
}

TEST(MailTextConnectPath, AssignCopiesTheInfoTextsAndClearDocumentEmptiesThem)
{
    TempDir dir;
    const TMailTextConnectPath source = invoiceTexts(dir);
    TMailTextConnectPath copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Folder, source.Folder);
    EXPECT_EQ(copy.Prefix, "Rechnung");
    EXPECT_EQ(subjectFrom(copy, "[INFO3] [REF] [TYP]"), "Drittes Info Ihr Auftrag Rechnung");
    copy.ClearDocument();
    // The texts become empty, but the number is a value and prints as 0. The document type is
    // emptied too, although the prefix with the same word stays.
    EXPECT_EQ(subjectFrom(copy, "<[INFO3][REF][TYP][KNR]> Nr. [NUMMER]"), "<> Nr. 0");
    EXPECT_EQ(copy.Prefix, "Rechnung"); // the folder and the type stay
}

TEST(MailTextConnectPath, TextsAreSavedLoadedAndDeletedAsCp1252WithCrLf)
{
    TempDir dir;
    const TMailTextConnectPath texts = invoiceTexts(dir);
    // [ENTER] is kept as plain characters in the file and is not turned into a line break on the
    // way out or back.
    texts.SaveText({"Guten Tag[ENTER]Gr\xFC\xDF"
                    "e",
                    "zweite"},
                   office::SmallBodyFile);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("Rechnung-SMALLBODY.TXT")),
              "Guten Tag[ENTER]Gr\xFC\xDF"
              "e\r\nzweite\r\n");
    // Loading replaces what the list held, but a missing file leaves the list untouched, as the
    // second load shows.
    std::vector<std::string> list = {"alt"};
    texts.LoadText(list, office::SmallBodyFile);
    EXPECT_EQ(list,
              (std::vector<std::string>{"Guten Tag[ENTER]Gr\xFC\xDF"
                                        "e",
                                        "zweite"}));
    list = {"bleibt"};
    texts.LoadText(list, "FEHLT.TXT");
    EXPECT_EQ(list, std::vector<std::string>{"bleibt"});
    texts.DeleteText(office::SmallBodyFile);
    EXPECT_FALSE(core::FileExistsShared(dir.file("Rechnung-SMALLBODY.TXT")));

    // Without the prefix the same folder also holds texts that are shared by the document types.
    TMailTextConnectPath common = texts;
    common.Prefix.clear();
    common.SaveText({"a@b"}, office::AddMailAdressesFile);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("ADDMAILADRESSES.TXT")), "a@b\r\n");
}

TEST(MailTextConnectPath, SubjectTemplateSaveTrimsAndBlankDeletes)
{
    TempDir dir;
    const TMailTextConnectPath texts = invoiceTexts(dir);
    const std::string file = dir.file("Rechnung-SUBJECTUSERTEXT.TXT");
    // The list is changed in place: the empty lines around the text go, and so do the blanks at
    // the ends of the line.
    std::vector<std::string> list = {"", "  Ihre [TYP] ", "", ""};
    texts.SaveSubjectTemplate(list);
    EXPECT_EQ(list, std::vector<std::string>{"Ihre [TYP]"});
    EXPECT_EQ(testsupport::readFileBytes(file), "Ihre [TYP]\r\n");
    std::string loaded;
    texts.LoadSubjectTemplate(loaded);
    EXPECT_EQ(loaded, "Ihre [TYP]");
    list = {" ", "", "\t"};
    texts.SaveSubjectTemplate(list);
    EXPECT_FALSE(core::FileExistsShared(file));
    // Unlike LoadText, this empties its target when the file is missing; the string still held the
    // earlier template.
    texts.LoadSubjectTemplate(loaded);
    EXPECT_EQ(loaded, "");
}

TEST(MailTextConnectPath, AMissingFolderGivesNoCrashAndNoText)
{
    TMailTextConnectPath texts;
    texts.Folder = "/nonexistent-folder-of-mail-texts/";
    // Saving into a missing folder is passed over without an exception, and the folder is not
    // needed for the calls that follow.
    texts.SaveText({"x"}, office::SmallBodyFile);
    std::vector<std::string> list;
    texts.LoadText(list, office::SmallBodyFile);
    EXPECT_TRUE(list.empty());
    std::string subject;
    texts.ApplySubjectTemplate("Betreff", subject);
    EXPECT_EQ(subject, "Betreff");
}
