/*
 * Checks how the workstation INI file is read into TUserPrinterDef, how values are corrected and
 * saved by group, and how the helper and parts drawing records follow. The usual path is to write
 * the file's bytes, load them, then compare fields or the bytes on disk. A save writes what
 * changed since the object's own load, so several tests compare whole files byte for byte. The INI
 * path and the PDF fallback lie in temporary folders of each fixture test, while the helper record
 * and the settings object are shared by the whole process.
 */
#include "settings/WorkstationSettings.h"
#include "settings/PartsDrawingSetup.h"
#include "settings/QZHelperSetup.h"
#include "settings/Settings.h"

#include "core/FastIniFile.h"
#include "core/FileAccess.h"
#include "core/FileStreamEx.h"
#include "platform/paint/Canvas.h"
#include "records/Macros.h"
#include "support/LockHolder.h"
#include "support/LogCapture.h"
#include "support/NonRegularFiles.h"
#include "support/OpenFaultScope.h"
#include "support/TempDir.h"

#include "WorkstationEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using settings::TUserPrinterDef;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

namespace {

// Day times are stored as a fraction of 24 hours, so nine o'clock is 9 / 24 = 0.375. This is the
// value SchedulerDayTime takes when the file has no usable time.
const double kNine = 9.0 / 24.0;

class WorkstationSettings : public ::testing::Test
{
protected:
    // The full fixture with its PDF backup folder placed in an existing folder of this test.
    std::string fullFixture()
    {
        // Read as raw bytes, because the round-trip tests compare the file with this text byte for
        // byte, including its single-byte umlauts.
        std::string bytes = readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "KORVA_full.INI");
        const std::string folder = env.programFolder() + "PDF-Sicherung/";
        // The folder has to exist before the load. Otherwise the load would establish one and
        // could write the file, and the checks that loading changes nothing would fail.
        core::ForceFolder(folder);
        // 8 is the length of the marker "@PDFDIR@". If the fixture lacks the marker, find returns
        // npos and replace throws std::out_of_range, so the test fails here instead of running on
        // a wrong path.
        bytes.replace(bytes.find("@PDFDIR@"), 8, folder);
        return bytes;
    }

    // Writes the file (lines joined by CR LF) and loads it.
    void loadLines(std::initializer_list<const char *> lines)
    {
        // Replaces the whole file each time but loads into the same def, so a test that loops over
        // cases also relies on Load putting back the defaults of keys the new lines leave out.
        std::string bytes;
        for (const char *line : lines)
            bytes += std::string(line) + "\r\n";
        writeFileBytes(env.iniFile(), bytes);
        def.Load(env.iniFile());
    }

    // Declared before def so that the temporary folders and the folder override are in place first
    // and are taken down only after def is gone.
    settingstest::WorkstationEnv env;
    TUserPrinterDef def;
};

TEST_F(WorkstationSettings, MissingFileGivesTheDefaults)
{
    // 5 is neither the default nor inside the allowed range, so finding 600 afterwards proves that
    // Load sets the default rather than leaving the field alone.
    def.DatagridHeigth = 5;
    def.Load(env.iniFile());
    for (int count : def.Copies_Count_op)
        EXPECT_EQ(count, 1);
    EXPECT_EQ(def.DefaultPrinter, "");
    EXPECT_EQ(def.DatagridHeigth, 600);
    // In Windows-1252 0xAC is the not sign. The other choice, 0xB6, is the pilcrow.
    EXPECT_EQ(def.Default_SoftReturn_Char, '\xAC');
    EXPECT_EQ(def.DefaultFont.Name, "ARIAL");
    EXPECT_EQ(def.DefaultFont.Size, 10);
    EXPECT_EQ(def.DefaultFont.Style, 0);
    EXPECT_EQ(def.CanChangeCloseOrder, 100);
    EXPECT_TRUE(def.InCludeNumbernSelector);
    EXPECT_EQ(def.DataGridGoNextColOrder, "Bezeichnung1");
    EXPECT_EQ(def.CashGrayTextPart, "Noch offener Betrag: [OPEN] , gezahlt: [IN]");
    EXPECT_DOUBLE_EQ(def.SchedulerDayTime, kNine);
    EXPECT_EQ(def.TimeColorsCount, 99);
    // 7 has the bits 1, 2 and 4 set, so all three levels are on by default. The full fixture
    // switches the middle one off.
    EXPECT_EQ(def.SoundexLevels, 7);
    EXPECT_EQ(def.UserFontSizeDatagrid, 1);
    EXPECT_EQ(def.ContactMailSubject, "INFO");
    EXPECT_EQ(def.DefaultArtikelFontcolor, 128); // clBlack read as 0 becomes 128
    EXPECT_EQ(def.DefaultArtikelLagercolor, 0xFFFAEA);
    // The name itself is not pinned, only that there is one and that it has at most 128 bytes.
    EXPECT_FALSE(def.LanguageName.empty());
    EXPECT_LE(def.LanguageName.size(), 128u);
    // Establishing the PDF backup folder stored it: the file now holds exactly that key, the
    // one value that changed.
    EXPECT_EQ(def.PdfBackupDir, env.pdfFallback());
    EXPECT_TRUE(core::DirectoryExistsEx(env.pdfFallback()));
    EXPECT_EQ(readFileBytes(env.iniFile()), "[PDF]\r\nBackupDir=" + env.pdfFallback() + "\r\n");
}

// Two kinds of rule are mixed here. Some keys are cut to the nearest bound, as DatagridHeigth with
// 2000 giving 1200 and 10 giving 300. Others fall back to a fixed value, as UserFontSizeDatagrid
// with 7 giving 0.
TEST_F(WorkstationSettings, ClampsAndRangeRules)
{
    struct Case
    {
        const char *section;
        const char *key;
        const char *value;
        // Points at the field to check. It is null for the copy counts, since a pointer to member
        // cannot name one element of an array.
        std::int32_t TUserPrinterDef::*field;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"Datagrid", "DatagridHeigth", "2000", &TUserPrinterDef::DatagridHeigth, 1200},
        {"Datagrid", "DatagridHeigth", "10", &TUserPrinterDef::DatagridHeigth, 300},
        {"DatagridHighWidth", "Value", "5", &TUserPrinterDef::DatagridHighWidth, 1},
        {"DatagridHighWidth", "Value", "0", &TUserPrinterDef::DatagridHighWidth, 0},
        {"CanChangeCloseOrder", "Value", "9000", &TUserPrinterDef::CanChangeCloseOrder, 5000},
        {"CanChangeCloseOrder", "Value", "-3", &TUserPrinterDef::CanChangeCloseOrder, 0},
        {"TimeColorsCount", "Value", "2", &TUserPrinterDef::TimeColorsCount, 5},
        {"InternMemoMaxCount", "Value", "500", &TUserPrinterDef::InternMemoMaxCount, 100},
        {"InternMemoMaxCount", "Value", "3", &TUserPrinterDef::InternMemoMaxCount, 20},
        {"ExAdressFinder", "sharpness", "5", &TUserPrinterDef::Sharpness, 10},
        {"Datagrid", "UserFontSizeDatagrid", "7", &TUserPrinterDef::UserFontSizeDatagrid, 0},
        {"OrderBrowser",
         "UserFirstFocusControlOrder",
         "9",
         &TUserPrinterDef::UserFirstFocusControlOrder,
         5},
        {"OrderBrowser",
         "UserFirstFocusControlOrder_brief",
         "-1",
         &TUserPrinterDef::UserFirstFocusControlOrder_brief,
         4},
        {"TABLESECONDLINE",
         "DatagridSecondHeigth",
         "10",
         &TUserPrinterDef::DatagridSecondHeigth,
         30},
        {"RTFX", "RTFHeigth", "601", &TUserPrinterDef::RTFHeigth, 600},
        {"EXTRA", "PayInAutoIntern", "3", &TUserPrinterDef::PayInAutoIntern, 0},
        {"PRINTERS", "Copies_Count_op4", "0", nullptr, 1},
        {"PRINTERS", "Copies_Count_op4", "150", nullptr, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + "=" + c.value);
        // Named strings hold the text because loadLines receives only pointers to it.
        const std::string section = std::string("[") + c.section + "]";
        const std::string line = std::string(c.key) + "=" + c.value;
        loadLines({section.c_str(), line.c_str()});
        // A null field stands for Copies_Count_op[4], the count both PRINTERS rows set: 0 is
        // raised to 1 and 150 is cut to 99.
        EXPECT_EQ(c.field ? def.*c.field : def.Copies_Count_op[4], c.expected);
    }
}

TEST_F(WorkstationSettings, DocumentCopiesAreTheDefaultOfEveryCount)
{
    // Dokument=3 replaces the built-in default of 1 for the counts, and a count's own key still
    // wins: index 2 gives 5, the others give 3.
    loadLines({"[COPIES]", "Dokument=3", "[PRINTERS]", "Copies_Count_op2=5"});
    for (int i = 0; i < TUserPrinterDef::CopyOptionCount; ++i)
        EXPECT_EQ(def.Copies_Count_op[static_cast<std::size_t>(i)], i == 2 ? 5 : 3) << i;
}

// Loads the full fixture and checks the decoded form of values that are stored differently in the
// file, such as line breaks, quoted text, style names and colours.
TEST_F(WorkstationSettings, LineBreakMarksQuotesStylesAndColours)
{
    writeFileBytes(env.iniFile(), fullFixture());
    def.Load(env.iniFile());
    // Captions keep a line break as "|" in the file, while the quote texts use "$$%%$$". Both come
    // back as CR LF.
    EXPECT_EQ(def.Copies_Caption_op[0], "Original\r\nKopie");
    EXPECT_EQ(def.QuoteAnswercontact, "Guten Tag,\r\nvielen Dank.");
    EXPECT_EQ(def.DefaultPrinter, "Laser Buero"); // comment cut off
    // The semicolon belongs to this name, unlike the one that starts a comment behind
    // DefaultPrinter. Save writes DBIN in quotes.
    EXPECT_EQ(def.DBIN, "Etiketten; Rolle 2");
    EXPECT_EQ(def.defaultprinterBinName2, "Fach 2");
    EXPECT_EQ(def.BinFirstPrinterPage2_Name, "");
    EXPECT_EQ(def.DefaultFont.Name, "Verdana");
    // Styles are bit flags, so bold and underlined text is the two values combined.
    EXPECT_EQ(def.DefaultFont.Style, core::TDefaultFont::fsBold | core::TDefaultFont::fsUnderline);
    EXPECT_EQ(def.DefaultFont.Color, platform::clNavy);
    EXPECT_EQ(def.DefaultArtikelFontcolor, platform::clRed);
    EXPECT_EQ(def.DefaultArtikelLagercolor, 0xABCDEF);
    EXPECT_EQ(def.Default_SoftReturn_Char, '\xB6');
    EXPECT_EQ(def.SoundexLevels, 1 | 4);
    // 7.75 hours is 7:45, stored as the fraction 7.75 / 24 of a day.
    EXPECT_DOUBLE_EQ(def.SchedulerDayTime, 7.75 / 24.0);
    EXPECT_EQ(def.Copies_Count_op[13], 99);
    EXPECT_EQ(def.ListCopies, 2);
    EXPECT_EQ(def.mailMAPI_ProfilePassword, "geheim");
}

// Covers three small conversions at once. The soft return key is a choice, where 0 gives 0xAC, 1
// gives 0xB6 and the unknown 2 falls back to 0xAC. A day time that is no time gives nine o'clock.
// DBIN loses one outer pair of quotes.
TEST_F(WorkstationSettings, SmallValueRules)
{
    struct Case
    {
        // The list does not own its elements. The array behind it lives as long as the cases array
        // because each Case is brace-initialized in place; a Case copied out of it would not
        // extend that lifetime.
        std::initializer_list<const char *> lines;
        char softReturn;
        double dayTime;
        std::string unquoted;
    };
    // DBIN="a"b" becomes a"b, since only the first and last quote go, and a lone opening quote as
    // in "x stays. 13:30 is 13.5 hours, so 13.5 / 24 = 0.5625.
    const Case cases[] = {
        {{"[Default_SoftReturn_Char]",
          "Value=2",
          "[SchedulerDayTime]",
          "Value=Mittag",
          "[V4]",
          "DBIN=\"\""},
         '\xAC',
         kNine,
         ""},
        {{"[Default_SoftReturn_Char]",
          "Value=0",
          "[SchedulerDayTime]",
          "Value=13:30",
          "[V4]",
          "DBIN=\"a\"b\""},
         '\xAC',
         13.5 / 24.0,
         "a\"b"},
        {{"[Default_SoftReturn_Char]", "Value=1", "[V4]", "DBIN=ohne"}, '\xB6', kNine, "ohne"},
        {{"[V4]", "DBIN=\"x"}, '\xAC', kNine, "\"x"},
    };
    // The order of the rows matters a little: the third has no day time after 13:30 was loaded,
    // and the fourth no soft return key after 0xB6, so both also show that old values do not
    // linger.
    for (const Case &c : cases) {
        loadLines(c.lines);
        EXPECT_EQ(def.Default_SoftReturn_Char, c.softReturn);
        EXPECT_DOUBLE_EQ(def.SchedulerDayTime, c.dayTime);
        EXPECT_EQ(def.DBIN, c.unquoted);
    }
}

// A colour name that cannot be converted stops the load at that value. What was read before it
// stays, here size 14, and what would be read after it keeps its default.
TEST_F(WorkstationSettings, UnconvertibleColourEndsTheReadingThere)
{
    loadLines({"[EF]",
               "DefaultFontRTF_Size=14",
               "DefaultFontRTF_color=Himmelblau",
               "DefaultArtikelFontcolor=clRed",
               "MessageAfterPrint=1"});
    EXPECT_EQ(def.DefaultFont.Size, 14);
    EXPECT_EQ(def.DefaultFont.Color, 0);
    EXPECT_EQ(def.DefaultArtikelFontcolor, 128); // the default, not the file's clRed
    // The file says 1, but this value comes after the colour that stopped the reading.
    EXPECT_FALSE(def.MessageAfterPrint);
}

// Saving a group that nobody changed must leave the file identical, including its comments, order
// and spelling.
TEST_F(WorkstationSettings, EverySaveGroupRoundTripsByteExact)
{
    const std::string original = fullFixture();
    writeFileBytes(env.iniFile(), original);
    def.Load(env.iniFile());
    EXPECT_EQ(readFileBytes(env.iniFile()), original); // loading wrote nothing
    EXPECT_EQ(def.AttachFolder, "/daten/anh\xE4nge/");
    // Each group is saved alone first. 31u sets the five lowest bits and so asks for several
    // groups in one call.
    const unsigned groups[] = {settings::wsScheduler,
                               settings::wsPrinters,
                               settings::wsMail,
                               settings::wsFolders,
                               settings::wsAddressFinder,
                               31u};
    for (unsigned group : groups) {
        SCOPED_TRACE(group);
        def.Save(env.iniFile(), group);
        const std::string saved = readFileBytes(env.iniFile());
        // EXPECT_TRUE with the saved text prints the file once on failure, where EXPECT_EQ would
        // print both versions.
        EXPECT_TRUE(saved == original) << saved;
    }
}

// Changes fields of several groups but saves only wsPrinters, then reads the raw keys to check the
// stored form, and a second object to check that this form loads back.
TEST_F(WorkstationSettings, SavedGroupReadsBackAndOtherGroupsStay)
{
    const std::string original = fullFixture();
    writeFileBytes(env.iniFile(), original);
    def.Load(env.iniFile());
    def.Copies_Caption_op[5] = "Zeile 1\r\nZeile 2";
    def.QuoteAnswercontactVS = "a\r\nb";
    // Above the limit of 5000. The save cuts the value in the file and in the object itself, as
    // the check of def further down shows.
    def.CanChangeCloseOrder = 7000;
    def.DBIN = "Etikett \"klein\"";
    def.DefaultFont.Style = core::TDefaultFont::fsItalic;
    def.DefaultArtikelLagercolor = 0x123456;
    def.Default_SoftReturn_Char = '\xAC';
    // This and Sharpness belong to groups that are not saved, so the file must still hold
    // "Outlook" and 80 afterwards.
    def.mailMAPI_Profil = "nicht gespeichert";
    def.Sharpness = 33;
    def.Save(env.iniFile(), settings::wsPrinters);

    core::TFastIniFile ini(env.iniFile());
    EXPECT_EQ(ini.ReadString("PRINTERS", "Copies_Caption_op5", ""), "Zeile 1|Zeile 2");
    EXPECT_EQ(ini.ReadString("QuoteAnswercontactVS", "Value", ""), "a$$%%$$b");
    EXPECT_EQ(ini.ReadString("CanChangeCloseOrder", "Value", ""), "5000");
    // Inner quotes are written as they are, without escaping. That is enough because loading
    // removes only the outer pair.
    EXPECT_EQ(ini.ReadString("V4", "DBIN", ""), "\"Etikett \"klein\"\"");
    EXPECT_EQ(ini.ReadString("EF", "DefaultFontRTF_style", ""), "fsitalic");
    // Colours are written as "$" and eight hex digits, so 0x123456 gets two leading zeros.
    EXPECT_EQ(ini.ReadString("EF", "DefaultArtikelLagercolor", ""), "$00123456");
    EXPECT_EQ(ini.ReadString("Default_SoftReturn_Char", "Value", ""), "0");
    EXPECT_EQ(ini.ReadString("MAIL", "mailMAPI_Profil", ""), "Outlook");
    EXPECT_EQ(ini.ReadString("ExAdressFinder", "sharpness", ""), "80");
    // A section outside the saved group must survive as well.
    EXPECT_EQ(ini.ReadString("Canonical.0", "0", ""), "0049");
    EXPECT_EQ(def.CanChangeCloseOrder, 5000);

    // A fresh object has nothing but the file to go by, so equal fields prove that the saved form
    // is complete.
    TUserPrinterDef back;
    back.Load(env.iniFile());
    EXPECT_EQ(back.Copies_Caption_op[5], def.Copies_Caption_op[5]);
    EXPECT_EQ(back.QuoteAnswercontactVS, "a\r\nb");
    EXPECT_EQ(back.DBIN, def.DBIN);
    EXPECT_EQ(back.DefaultFont.Style, core::TDefaultFont::fsItalic);
    EXPECT_EQ(back.DefaultArtikelLagercolor, 0x123456);
    EXPECT_EQ(back.Default_SoftReturn_Char, '\xAC');
}

// Two workstations loaded the file at their start; each then saves its own change of the same
// groups. The second save writes only what it changed, so the first one's keys stay.
TEST_F(WorkstationSettings, SavesWriteOnlyTheirOwnChangesOverAnotherWorkstations)
{
    const std::string original = fullFixture();
    writeFileBytes(env.iniFile(), original);
    TUserPrinterDef first;
    TUserPrinterDef second;
    // Both objects must load before either saves. Only then does the second one hold values that
    // are outdated when it writes.
    first.Load(env.iniFile());
    second.Load(env.iniFile());

    first.AttachFolder = "/anh\xE4nge/erste/";
    first.ClickSound = !first.ClickSound;
    first.Save(env.iniFile(), settings::wsFolders | settings::wsPrinters);
    // second still has the old AttachFolder and ClickSound in memory. Writing its whole groups
    // would undo the first save.
    second.DefaultPrinter = "Laser zwei";
    second.Save(env.iniFile(), settings::wsFolders | settings::wsPrinters);

    TUserPrinterDef back;
    back.Load(env.iniFile());
    EXPECT_EQ(back.AttachFolder, "/anh\xE4nge/erste/");
    EXPECT_EQ(back.ClickSound, first.ClickSound);
    EXPECT_EQ(back.DefaultPrinter, "Laser zwei");
    // Saving again what nothing changed since leaves the file as it is.
    const std::string saved = readFileBytes(env.iniFile());
    // second's AttachFolder differs from the file by now, yet nothing is written, because a save
    // compares with what this object loaded or saved, not with the file.
    second.Save(env.iniFile(), 31u);
    EXPECT_TRUE(readFileBytes(env.iniFile()) == saved);
}

// Covers the three ways GetPdfBackupFolder can go: the folder exists, it can be created, or the
// fallback has to be used.
TEST_F(WorkstationSettings, PdfBackupFolderIsEstablishedOnDemand)
{
    testsupport::TempDir work;
    // An existing folder is taken as it is and nothing is written.
    loadLines({"[PDF]", ("BackupDir=" + work.path() + "Sicherung").c_str()});
    core::ForceFolder(work.path() + "Sicherung");
    // Set directly, so that this step starts from an existing folder whatever the load made of the
    // line in the file.
    def.PdfBackupDir = work.path() + "Sicherung/";
    const std::string before = readFileBytes(env.iniFile());
    EXPECT_EQ(def.GetPdfBackupFolder(), work.path() + "Sicherung/");
    EXPECT_EQ(readFileBytes(env.iniFile()), before);

    // A folder that is gone is created again.
    def.PdfBackupDir = work.path() + "neu/tief/";
    EXPECT_EQ(def.GetPdfBackupFolder(), work.path() + "neu/tief/");
    EXPECT_TRUE(core::DirectoryExistsEx(work.path() + "neu/tief"));
    EXPECT_EQ(core::TFastIniFile(env.iniFile()).ReadString("PDF", "BackupDir", ""),
              work.path() + "neu/tief/");

    // One that cannot be created (below a plain file) falls back and is written back.
    writeFileBytes(work.file("datei"), "x");
    // "datei" is a plain file, so no user, not even root, can create a folder below it.
    def.PdfBackupDir = work.path() + "datei/pdf/";
    EXPECT_EQ(def.GetPdfBackupFolder(), env.pdfFallback());
    EXPECT_EQ(core::TFastIniFile(env.iniFile()).ReadString("PDF", "BackupDir", ""),
              env.pdfFallback());
    // The helper record takes over the fallback without a separate sync call.
    EXPECT_EQ(settings::QZHelperSetup().PdfBackupDir, env.pdfFallback());
}

// Another program holds the workstation file past the wait: the load keeps the defaults, and
// none of them reaches the file, neither at the load, nor when the PDF folder is needed for an
// output, nor at the end, so the user's attachment and PDF folders survive.
TEST_F(WorkstationSettings, HeldFileIsNeverOverwrittenWithDefaults)
{
    const std::string original = fullFixture();
    writeFileBytes(env.iniFile(), original);
    {
        // The lock is held 1500 ms longer than the load keeps retrying, so the load gives up while
        // the file is still held.
        testsupport::LockHolder holder(env.iniFile(),
                                       testsupport::LockHolder::Kind::Exclusive,
                                       core::TFileStreamEx::RetryTimeMs + 1500);
        TUserPrinterDef held;
        held.Load(env.iniFile());
        EXPECT_EQ(held.AttachFolder, "");
        EXPECT_EQ(held.DefaultPrinter, "");
        EXPECT_EQ(held.GetPdfBackupFolder(), env.pdfFallback()); // usable all the same
        EXPECT_EQ(settings::QZHelperSetup().PdfBackupDir, env.pdfFallback());
        EXPECT_EQ(readFileBytes(env.iniFile()), original);
        EXPECT_EQ(holder.wait(), 0);
        // The lock is gone now and the file could be written. The object must still remember that
        // its values never came from the file.
        EXPECT_EQ(held.GetPdfBackupFolder(), env.pdfFallback());
    }
    // Checked after held has been destroyed, so a write at its end would show up too.
    EXPECT_EQ(readFileBytes(env.iniFile()), original);
}

// A file this user may not read (mode 000; EACCES from the file layer, since the tests may
// run as root) is not waited for: the load tries it once, keeps the defaults and writes nothing.
TEST_F(WorkstationSettings, UnreadableFileGivesTheDefaultsAtOnceAndStaysUntouched)
{
    const std::string original = fullFixture();
    writeFileBytes(env.iniFile(), original);
    {
        testsupport::OpenFaultScope unreadable("KORVA.INI", EACCES);
        def.Load(env.iniFile());
        // One open means that EACCES is not retried, unlike a lock held by another program.
        EXPECT_EQ(unreadable.opens(), 1);
        EXPECT_EQ(def.AttachFolder, "");
        EXPECT_EQ(def.DatagridHeigth, 600);
        EXPECT_EQ(def.GetPdfBackupFolder(), env.pdfFallback());
    }
    EXPECT_EQ(readFileBytes(env.iniFile()), original);
    // An explicit save is the user's change: it is written.
    def.AttachFolder = "/neu/";
    def.Save(env.iniFile(), settings::wsFolders);
    EXPECT_EQ(core::TFastIniFile(env.iniFile()).ReadString("V41", "AttachFolder", ""), "/neu/");
}

// KORVA.INI as a pipe (which would hold the start with no window), as a link to a device that
// never ends, or as a file past the settings cap: the load refuses it at once with a warning
// naming it, keeps every default, and neither the load nor the PDF folder put anything in its
// place.
TEST_F(WorkstationSettings, PipeDeviceOrHugeFileGivesTheDefaultsAndIsKept)
{
    const std::string path = env.iniFile();
    const struct
    {
        const char *what;
        // Creates the entry at path and returns 0 on success, as the POSIX calls do.
        std::function<int()> make;
    } cases[] = {
        {"pipe", [&] { return ::mkfifo(path.c_str(), 0600); }},
        {"link to /dev/zero", [&] { return ::symlink("/dev/zero", path.c_str()); }},
        {"over 16 MiB",
         [&] {
             writeFileBytes(path, fullFixture());
             // 16 << 20 is 16777216 bytes, and one more puts the file past the cap. truncate fills
             // the gap with zeros behind valid settings, so reading even the beginning would show
             // up as a changed printer or font.
             return ::truncate(path.c_str(), (std::int64_t{16} << 20) + 1);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        // The path has to be freed first, because mkfifo and symlink fail when an entry is already
        // there.
        ASSERT_EQ(c.make(), 0);
        const testsupport::EntryIdentity before = testsupport::entryIdentity(path);
        ASSERT_TRUE(before.exists());
        testsupport::LogCapture log;
        // Hides the fixture's def so that each case starts with an object that never loaded
        // anything.
        TUserPrinterDef def;
        def.Load(path);
        EXPECT_EQ(def.DatagridHeigth, 600);
        EXPECT_EQ(def.DefaultPrinter, "");
        EXPECT_EQ(def.DefaultFont.Name, "ARIAL");
        EXPECT_EQ(def.GetPdfBackupFolder(), env.pdfFallback());
        // The same entry must still be there: neither the load nor the folder lookup may have
        // replaced the pipe, link or file.
        EXPECT_EQ(testsupport::entryIdentity(path), before);
        EXPECT_TRUE(log.hasWarning("tarvo.platform", {"Settings file", path, "not read"}))
            << log.dump();
        EXPECT_TRUE(log.hasWarning("tarvo.settings", {"workstation file", path})) << log.dump();
    }
}

TEST_F(WorkstationSettings, HelperRecordFollowsLoadAndReset)
{
    writeFileBytes(env.iniFile(), fullFixture());
    def.Load(env.iniFile());
    // A reference to the shared record, so the reset further down is seen through the same name.
    settings::TQZHelperSetup &setup = settings::QZHelperSetup();
    EXPECT_EQ(setup.DefaultPrinter, "Laser Buero");
    EXPECT_EQ(setup.DbinPrinter, "Etiketten; Rolle 2");
    EXPECT_EQ(setup.DuplexType, 2);
    EXPECT_EQ(setup.CopyCaptions[0], "Original\r\nKopie");
    EXPECT_EQ(setup.CopyCounts[1], 3);
    EXPECT_EQ(setup.FaxPrinter, "Fax 1");
    EXPECT_TRUE(setup.UsePrinterDialog);
    EXPECT_EQ(setup.BinSecondPrinterPage2_Name, "Manuell");
    EXPECT_EQ(setup.ListCopies, 2);
    EXPECT_EQ(setup.DefaultFontName, "Verdana");
    EXPECT_EQ(setup.DefaultFontSize, 11);

    // Passing true puts the record back to its own defaults instead of copying def, which still
    // holds the fixture's values.
    def.SyncHelperSetup(true);
    EXPECT_EQ(setup.DefaultPrinter, "");
    EXPECT_EQ(setup.CopyCounts[1], 1);
    EXPECT_EQ(setup.ListCopies, 1);
    EXPECT_EQ(setup.DefaultFontName, platform::DefaultFontName);
    // The record's own default size is 9, while TUserPrinterDef starts with 10.
    EXPECT_EQ(setup.DefaultFontSize, 9);
}

TEST(HelperLayout, LinesOfTheLayoutSetting)
{
    settings::TQZHelperSetup setup;
    settings::LoadHelperLayout(setup, "5\r\nx\r\n7\r\n\r\n12\r\n255\r\n1\r\n2\r\n3\r\nCourier\r\n");
    EXPECT_EQ(setup.Layout[0].Value1, 5);
    EXPECT_EQ(setup.Layout[0].Value2, 20); // no number: its default
    EXPECT_EQ(setup.Layout[0].Value3, 7);
    // An empty line counts as a line, so it gives the default font name and the 12 after it still
    // lands in FontSize.
    EXPECT_EQ(setup.Layout[0].FontName, "ARIAL");
    EXPECT_EQ(setup.Layout[0].FontSize, 12);
    EXPECT_EQ(setup.Layout[0].Color, 255);
    EXPECT_EQ(setup.Layout[1].Value1, 1);
    EXPECT_EQ(setup.Layout[1].FontName, "Courier");
    EXPECT_EQ(setup.Layout[1].FontSize, 8);
    EXPECT_EQ(setup.Layout[1].Color, 0x808080);

    // An empty text puts every checked value back to its default, so nothing of the previous
    // layout remains: Value1 goes from 5 to 20 and FontSize from 12 to 24.
    settings::LoadHelperLayout(setup, "");
    EXPECT_EQ(setup.Layout[0].Value1, 20);
    EXPECT_EQ(setup.Layout[0].FontSize, 24);
    EXPECT_EQ(setup.Layout[1].Value3, 150);
}

TEST_F(WorkstationSettings, WorkstationFileOfTheSettingsObjectFeedsThePartsDrawing)
{
    loadLines({"[EF]", "DefaultArtikelFontcolor=$00112233", "DefaultArtikelLagercolor=clBlack"});
    // Takes no path: it finds the file in the program folder that env has set for this test.
    settings::LoadWorkstationIni();
    const records::TPartsDataDrawingSetup &drawing = records::PartsDataDrawingSetup();
    EXPECT_EQ(settings::Settings().UserPrinterDef.DefaultArtikelFontcolor, 0x112233);
    EXPECT_EQ(drawing.ArticleFontColor, 0x112233);
    // clBlack reads as 0, which is replaced by the default 0xFFFAEA, just as a font colour of 0
    // becomes 128.
    EXPECT_EQ(drawing.ArticleStockColor, 0xFFFAEA);
    EXPECT_EQ(drawing.PartsGroup, &settings::Settings().PartsGroup);

    settings::Settings().UserPrinterDef.ClickSound = true;
    settings::SaveWorkstationIni(settings::wsPrinters);
    EXPECT_EQ(core::TFastIniFile(env.iniFile()).ReadString("EXTRA", "ClickSound", ""), "1");
    // The settings object outlives this test, so its values are put back for the tests that
    // follow.
    settings::Settings().UserPrinterDef.ResetDefaults();
}

} // namespace
