/*
 * Checks TFastIniFile on real files: a typical test puts known bytes into a temporary folder,
 * reads or edits them through the class and compares values or the whole file byte for byte. Edits
 * stay in the object until UpdateFile, a WriteString call with three empty strings or the
 * destructor writes them, so the file is compared after such a write. FileLock plays another
 * program that holds the file, and FileStamp tells an untouched file from a rewritten or replaced
 * one. Umlauts are given as single-byte escapes, so a change of encoding fails the comparison too.
 * The last two tests need no file and call the list comparison and the line store directly.
 */
#include "core/FastIniFile.h"
#include "core/FileStreamEx.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using core::TFastIniFile;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

// Loads a stored test file as raw bytes, so line ends and umlauts reach the comparison unchanged.
std::string fixture(const std::string &name)
{
    // No separator is put between the macro and "ini/", so the macro's value has to end in a
    // slash.
    return readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "ini/" + name);
}

// Holds an OFD lock on a file as another program of the suite would while it reads or
// writes; OFD locks conflict between open files even inside one process.
class FileLock final
{
public:
    // Takes the lock without waiting: F_OFD_SETLK fails at once on a conflict, and the constructor
    // then throws instead of letting a test run without its lock.
    FileLock(const std::string &path, short type)
    {
        // The open mode has to fit the lock: a write lock needs a descriptor open for writing, a
        // read lock one open for reading.
        m_fd = ::open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
        // The empty braces zero the structure. Start 0 with length 0 covers the whole file however
        // long it grows, and OFD locks require l_pid to be 0.
        struct flock lock
        {
        };
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        if (m_fd < 0 || ::fcntl(m_fd, F_OFD_SETLK, &lock) != 0)
            throw std::runtime_error("cannot lock " + path);
    }
    // Releasing twice does no harm, so a test may call release() early and still leave the object
    // to its destructor.
    ~FileLock() { release(); }
    // A copy would hold the same descriptor number and close it a second time.
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    // Closing the descriptor drops the lock, because an OFD lock belongs to the open file and no
    // second descriptor refers to it here. The waiting tests call this from another thread and
    // join that thread before the object goes away.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Marks the lock as given up, so that the destructor does not close a number the system
        // may have handed out again.
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Identity and age of a file in one value: the inode changes when a new file takes over the name,
// the modification time when the same file is written in place.
struct FileStamp
{
    ino_t inode = 0;
    timespec mtime{};
};

// Throws for a missing file, so two failed lookups cannot pass as two equal stamps.
FileStamp stampOf(const std::string &path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("no file " + path);
    return {st.st_ino, st.st_mtim};
}

// Puts the modification time into the past, so a rewrite cannot hide within the clock's
// resolution.
void ageFile(const std::string &path)
{
    // The first entry is the access time, the second the modification time; both are set to
    // 1000000 seconds after the epoch, in January 1970.
    const timespec times[2] = {{1000000, 0}, {1000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

// Runs the kinds of edits one after another on one object and compares the whole file once at the
// end, so a line index left wrong by an earlier edit shows up in a later one.
TEST(FastIniFile, EditsKeepCommentsOrderAndColumnsByteExact)
{
    TempDir dir;
    const std::string path = dir.file("mixed.ini");
    // Works on a copy in the temporary folder, which leaves the stored test file as it is for the
    // other tests.
    writeFileBytes(path, fixture("mixed.ini"));
    {
        TFastIniFile ini(path);
        // The literals are split after a hex escape because the escape takes in as many hex digits
        // as follow: "\xDFE" would be read as one number too large for a char. The same split
        // recurs below wherever a letter from a to f comes next.
        ini.WriteString("STRA\xDF"
                        "E",
                        "name",
                        "Neu"); // shorter: ";" keeps its column
        ini.WriteString("stra\xDF"
                        "e",
                        "Kurz",
                        "abcdef"); // longer: one blank before ";"
        ini.WriteString("Stra\xDF"
                        "e",
                        "Doppelt",
                        "eins"); // the first of two equal keys
        ini.WriteString("Stra\xDF"
                        "e",
                        "\xC4NDERUNG",
                        "2"); // umlaut folding
        ini.WriteString("Stra\xDF"
                        "e",
                        "Neu",
                        "x");                        // before the closing comment
        ini.WriteString("allgemein", "Name", "Neu"); // the later of two sections
        ini.EraseSection("Weg");                     // the comment above [Letzte] stays
        ini.DeleteKey("Letzte", "x");
        ini.WriteString("Neu\xFC", "k", "v"); // appended after one blank line
        ini.UpdateFile();
    }
    // Compared after the object is gone, so its destructor must not have altered the saved result
    // either.
    EXPECT_EQ(readFileBytes(path), fixture("mixed_edited.ini"));
}

// The default "-" differs from the stored values expected here, so a lookup that misses cannot
// look like a hit.
TEST(FastIniFile, ReadsValuesAsTheFileHoldsThem)
{
    TempDir dir;
    const std::string path = dir.file("mixed.ini");
    writeFileBytes(path, fixture("mixed.ini"));
    TFastIniFile ini(path);
    const struct
    {
        // A "-" in the expected column means the lookup has to miss. The key that stands only in
        // the earlier [Allgemein] is such a case: with two sections of one name the later one is
        // used, without falling back to the earlier.
        const char *section, *key, *expected;
    } cases[] = {
        {"Stra\xDF"
         "e",
         "Name",
         "Alter Wert"}, // comment cut, blanks trimmed
        {"Stra\xDF"
         "e",
         "Kurz",
         "abc"},
        {"Stra\xDF"
         "e",
         "Zitat",
         "\"a;b\"\"c\""}, // ";" inside quotes is no comment
        {"Stra\xDF"
         "e",
         "Doppelt",
         "erster"}, // small file: first of two equal keys
        {"STRA\xDF"
         "E",
         "\xC4NDERUNG",
         "1"},
        {"Allgemein", "Name", "zweite Sektion"}, // the later of two sections
        {"Allgemein",
         "Einger\xFC"
         "ckt",
         "-"}, // only in the earlier section
        {"Allgemein", "", "-"},
        {"Fehlt", "Name", "-"},
        {"Stra\xDF"
         "e",
         "Fehlt",
         "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.expected) << c.section << "/" << c.key;
}

// The lists give names in the file's own spelling and keep duplicates, both for sections and for
// keys, although a lookup by name settles on one of them.
TEST(FastIniFile, SectionListsInFileOrder)
{
    TempDir dir;
    const std::string path = dir.file("mixed.ini");
    writeFileBytes(path, fixture("mixed.ini"));
    TFastIniFile ini(path);
    std::vector<std::string> list;
    ini.ReadSections(list);
    EXPECT_EQ(list,
              (std::vector<std::string>{"Allgemein",
                                        "Stra\xDF"
                                        "e",
                                        "Allgemein",
                                        "Weg",
                                        "Letzte"}));
    // Asked for in lower case; the section is found by the folded name.
    ini.ReadSection("stra\xDF"
                    "e",
                    list);
    EXPECT_EQ(
        list,
        (std::vector<std::string>{"Name", "Kurz", "Zitat", "Doppelt", "Doppelt", "\xE4nderung"}));
    ini.ReadSectionValues("Stra\xDF"
                          "e",
                          list);
    // Both "Doppelt" entries carry "erster", the same value ReadString gives for that name.
    EXPECT_EQ(list,
              (std::vector<std::string>{"Name=Alter Wert",
                                        "Kurz=abc",
                                        "Zitat=\"a;b\"\"c\"",
                                        "Doppelt=erster",
                                        "Doppelt=erster",
                                        "\xE4nderung=1"}));
    // The list still holds the entries of the previous call, so finding it empty proves that a
    // missing section clears it.
    ini.ReadSection("Fehlt", list);
    EXPECT_TRUE(list.empty());
}

// A line gets its tidy form once a lookup has passed over it: "  x = 1  " comes back as "x=1".
// Lines that no lookup reached keep their bytes, as "  y = 2" in [B] does.
TEST(FastIniFile, ParsedLinesAreWrittenInTheirParsedForm)
{
    TempDir dir;
    const std::string path = dir.file("p.ini");
    // The indented "[Kein Kopf]" starts no section: it only loses its indent, and the new key z
    // lands behind it and behind "=leer", still in front of [B].
    writeFileBytes(path, "[A]\r\n  x = 1  \r\n  [Kein Kopf]\r\n=leer\r\n[B]\r\n  y = 2\r\n");
    TFastIniFile ini(path);
    ini.WriteString("A", "z", "3"); // passes every line of [A], none of [B]
    ini.UpdateFile();
    EXPECT_EQ(readFileBytes(path),
              "[A]\r\nx=1\r\n[Kein Kopf]\r\n=leer\r\nz=3\r\n[B]\r\n  y = 2\r\n");
}

TEST(FastIniFile, CrOnlyLineEndsAreReadAndWrittenBackAsCrLf)
{
    TempDir dir;
    const std::string path = dir.file("cr.ini");
    writeFileBytes(path, fixture("cr_only.ini"));
    TFastIniFile ini(path);
    // If a lone CR did not end a line, the whole text would be a single line and k would not be
    // found.
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
    ini.WriteString("B", "m", "3");
    ini.UpdateFile();
    EXPECT_EQ(readFileBytes(path), fixture("cr_only_edited.ini"));
}

TEST(FastIniFile, LfOnlyAndMixedLineEnds)
{
    TempDir dir;
    const std::string path = dir.file("lf.ini");
    // Mixes the three line ends. CR LF counts as one break, so the lone LF after "k=1" makes
    // exactly one blank line, and the CR after "[B]" separates the header from its key; the result
    // is five lines.
    writeFileBytes(path, "[A]\nk=1\r\n\n[B]\rm=2\n");
    TFastIniFile ini(path);
    EXPECT_EQ(ini.ReadString("B", "m", ""), "2");
    ini.EraseSection("Fehlt"); // a missing section still makes the update rewrite the file
    ini.UpdateFile();
    EXPECT_EQ(readFileBytes(path), "[A]\r\nk=1\r\n\r\n[B]\r\nm=2\r\n");
}

TEST(FastIniFile, NulByteEndsTheText)
{
    TempDir dir;
    const std::string path = dir.file("nul.ini");
    // The length of 21 is needed because a plain C string would stop at the NUL. It counts 10
    // bytes for the first two lines, 3 for "j=2", 1 for the NUL, 2 for its line end and 5 for
    // "l=3" with its own.
    writeFileBytes(path, std::string("[A]\r\nk=1\r\nj=2\0\r\nl=3\r\n", 21));
    TFastIniFile ini(path);
    // The key directly before the NUL still counts and its value carries no trailing byte; the key
    // behind it does not exist for the reader.
    EXPECT_EQ(ini.ReadString("A", "j", "-"), "2");
    EXPECT_EQ(ini.ReadString("A", "l", "-"), "-");
}

// Mixes reads and writes on one loaded object, because an index built by the first lookups has to
// stay right while later writes insert lines.
TEST(FastIniFile, LargeSectionsUseKeyIndexesAndFindTheLastDuplicate)
{
    TempDir dir;
    const std::string path = dir.file("big.ini");
    writeFileBytes(path, fixture("big_section.ini"));
    {
        TFastIniFile ini(path);
        // Here the last of the equal keys wins, unlike in the small file above, where the first
        // one does.
        EXPECT_EQ(ini.ReadString("GROSS", "DUP", ""), "letzter");
        EXPECT_EQ(ini.ReadString("Klein", "dup", ""), "b");
        EXPECT_EQ(ini.ReadString("Gross", "k519", ""), "v519");
        // Changing an existing value adds no line; the new key written further down does, and it
        // shifts whatever stands behind it.
        ini.WriteString("Gross", "k100", "neu");
        ini.WriteString("gross", "Dup", "ge\xE4ndert");
        ini.WriteString("Gross",
                        "\xDC"
                        "ber",
                        "1"); // entered in the section's key index
        EXPECT_EQ(ini.ReadString("gross",
                                 "\xFC"
                                 "BER",
                                 ""),
                  "1");
        ini.WriteString("Klein", "dup", "c");
        ini.WriteString("Klein", "z", "9"); // [Klein] moved down by one line
        EXPECT_EQ(ini.ReadString("Klein", "Z", ""), "9");
        // Reads the big section again after inserts in both sections, so that an index damaged by
        // them would be noticed.
        EXPECT_EQ(ini.ReadString("Gross", "k0", ""), "v0");
        ini.UpdateFile();
    }
    EXPECT_EQ(readFileBytes(path), fixture("big_section_edited.ini"));
}

// A file that does not exist reads as an empty one: the constructor and the lookup raise nothing,
// and the first save creates it.
TEST(FastIniFile, MissingFilePlusOneKeyGivesExactlyTwoLines)
{
    TempDir dir;
    const std::string path = dir.file("UserMode.INI");
    {
        TFastIniFile ini(path);
        EXPECT_EQ(ini.ReadString("MODE", "key", "d"), "d");
        ini.WriteString("MODE", "key", "value");
    } // the destructor writes it back
    // No blank line stands before the header, since nothing comes before it.
    EXPECT_EQ(readFileBytes(path), "[MODE]\r\nkey=value\r\n");
}

TEST(FastIniFile, NewSectionGetsOneBlankLineOnlyWhenNeeded)
{
    const struct
    {
        // The blank line is put in only when the text before does not end with one already and is
        // not empty. In the last case the comment has no line end, so it gets one first and the
        // blank line after it.
        const char *before, *after;
    } cases[] = {
        {"", "[N]\r\nk=v\r\n"},
        {"[A]\r\na=1\r\n", "[A]\r\na=1\r\n\r\n[N]\r\nk=v\r\n"},
        {"[A]\r\na=1\r\n\r\n", "[A]\r\na=1\r\n\r\n[N]\r\nk=v\r\n"},
        {"; nur Kommentar", "; nur Kommentar\r\n\r\n[N]\r\nk=v\r\n"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        const std::string path = dir.file("n.ini");
        writeFileBytes(path, c.before);
        TFastIniFile ini(path);
        ini.WriteString("N", "k", "v");
        ini.UpdateFile();
        EXPECT_EQ(readFileBytes(path), c.after) << c.before;
    }
}

// The new key joins the keys of its section and does not go to the section's end, so comments and
// blank lines that follow the keys stay below it.
TEST(FastIniFile, NewKeyGoesAfterTheLastKeyOfItsSection)
{
    TempDir dir;
    const std::string path = dir.file("k.ini");
    writeFileBytes(path, "[A]\r\n; leer\r\n\r\n[B]\r\nb=1\r\n; Ende B\r\n\r\n[C]\r\n");
    TFastIniFile ini(path);
    ini.WriteString("A", "a", "1"); // no key yet: directly after the header
    ini.WriteString("B", "c", "2");
    ini.WriteString("C", "d", "3");
    EXPECT_EQ(ini.ReadString("B", "b", ""), "1"); // sections behind moved correctly
    ini.UpdateFile();
    EXPECT_EQ(readFileBytes(path),
              "[A]\r\na=1\r\n; leer\r\n\r\n[B]\r\nb=1\r\nc=2\r\n; Ende B\r\n"
              "\r\n[C]\r\nd=3\r\n");
}

// The column of a trailing comment counts from the start of the value: in "abc   ;c" the ";" is at
// position 7. "xy" is padded with four blanks to keep it there, while "abcdef" fills positions 1
// to 6 and pushes it to 8, because one blank has to remain.
TEST(FastIniFile, CommentColumnRules)
{
    const struct
    {
        // The line as stored, the value to write and the whole line expected afterwards.
        const char *line, *value, *written;
    } cases[] = {
        {"k=abc   ;c", "xy", "k=xy    ;c"},      // ";" stays at value position 7
        {"k=abc   ;c", "abcdef", "k=abcdef ;c"}, // ends exactly before it: one blank
        {"k=abc   ;c", "abcdefgh", "k=abcdefgh ;c"},
        {"k=\"a;b\" ;c", "z", "k=z     ;c"}, // the ";" inside quotes is no comment;
                                             // the one after the closing quote counts
        {"k=a", "b", "k=b"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        const std::string path = dir.file("c.ini");
        writeFileBytes(path, std::string("[S]\r\n") + c.line + "\r\n");
        TFastIniFile ini(path);
        ini.WriteString("S", "k", c.value);
        ini.UpdateFile();
        EXPECT_EQ(readFileBytes(path), std::string("[S]\r\n") + c.written + "\r\n") << c.line;
    }
}

// Saving replaces the file and makes it count as changed for everyone else, so writes that alter
// nothing must not lead to one. Both UpdateFile and the destructor get the chance to break this.
TEST(FastIniFile, WritingTheStoredValueLeavesTheFileUntouched)
{
    TempDir dir;
    const std::string path = dir.file("same.ini");
    writeFileBytes(path, fixture("mixed.ini"));
    ageFile(path);
    const FileStamp before = stampOf(path);
    {
        TFastIniFile ini(path);
        ini.WriteString("Stra\xDF"
                        "e",
                        "Name",
                        "Alter Wert"); // equal once the comment is cut
        ini.WriteString("Allgemein", "Name", "zweite Sektion");
        ini.WriteInteger("Stra\xDF"
                         "e",
                         "\xE4nderung",
                         1);
        // An empty value for a missing key reads the same as no key and does not count as a
        // change. Together with a real change the key is written after all, as the case with
        // "leer" further down shows.
        ini.WriteString("Stra\xDF"
                        "e",
                        "Neu",
                        ""); // a new key with an empty value
        EXPECT_FALSE(ini.Modified());
        ini.UpdateFile();
    }
    const FileStamp after = stampOf(path);
    // The inode shows that no new file took the name, the time stamp that the old one was not
    // written in place.
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
    EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
    EXPECT_EQ(readFileBytes(path), fixture("mixed.ini"));
}

// With an empty key name, WriteString turns into a command chosen by the other two arguments: a
// value makes it do nothing, a section with an empty value erases that section, and three empty
// strings save the file.
TEST(FastIniFile, EmptyIdentErasesOrFlushes)
{
    TempDir dir;
    const std::string path = dir.file("e.ini");
    writeFileBytes(path, "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n");
    TFastIniFile ini(path);
    ini.WriteString("A", "", "x"); // a value without ident does nothing
    EXPECT_FALSE(ini.Modified());
    // Differs from the call above only in the empty value, and erases all of [A].
    ini.WriteString("A", "", "");
    EXPECT_EQ(ini.ReadString("A", "a", "-"), "-");
    ini.WriteString("", "", ""); // writes the file
    EXPECT_FALSE(ini.Modified());
    // The blank line between the sections belonged to [A] and went with it.
    EXPECT_EQ(readFileBytes(path), "[B]\r\nb=2\r\n");
}

// Numbers are kept as text and converted on reading. Text that is no number or does not fit gives
// the caller's default.
TEST(FastIniFile, TypedValues)
{
    TempDir dir;
    const std::string path = dir.file("t.ini");
    writeFileBytes(path,
                   "[T]\r\nhex=0x10\r\ndollar=$1F\r\ndec=-12\r\nbad=abc\r\nnull=0x\r\n"
                   "empty=\r\ncomment= 7 ; sieben\r\nall=$FFFFFFFF\r\nbig=4294967296\r\n"
                   "yes=1\r\nno=0\r\nwort=true\r\n");
    TFastIniFile ini(path);
    const struct
    {
        const char *key;
        // 99 is the default passed in, so it marks a value that was refused: "0x" has no digits,
        // and 4294967296 is one more than 32 bits can hold. $FFFFFFFF does fit into 32 bits and
        // comes out as -1.
        int expected;
    } ints[] = {{"hex", 16},
                {"dollar", 31},
                {"dec", -12},
                {"bad", 99},
                {"null", 99},
                {"empty", 99},
                {"comment", 7},
                {"all", -1},
                {"big", 99},
                {"missing", 99}};
    for (const auto &c : ints)
        EXPECT_EQ(ini.ReadInteger("T", c.key, 99), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("T", "yes", false));
    EXPECT_FALSE(ini.ReadBool("T", "no", true));
    EXPECT_TRUE(ini.ReadBool("T", "wort", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("T", "wort", false));
    ini.WriteBool("T", "neu", true);
    ini.WriteInteger("T", "zahl", -5);
    ini.WriteFloat("T", "f", 1.5);
    EXPECT_EQ(ini.ReadString("T", "neu", ""), "1");
    EXPECT_EQ(ini.ReadString("T", "zahl", ""), "-5");
    // A float is stored with a decimal comma, and ReadFloat has to accept that same form.
    EXPECT_EQ(ini.ReadString("T", "f", ""), "1,5");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "f", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "bad", 2.5), 2.5);
}

// Switches the modes on an object that is already loaded, so each change has to act on the next
// lookup without reading the file again.
TEST(FastIniFile, LookupModes)
{
    TempDir dir;
    const std::string path = dir.file("l.ini");
    writeFileBytes(path,
                   "[\xDC"
                   "bersicht]\r\n\xF6l=1\r\nabc=2\r\n");
    TFastIniFile ini(path);
    EXPECT_EQ(ini.ReadString("\xFC"
                             "BERSICHT",
                             "\xD6L",
                             "-"),
              "1");
    ini.SetLookupMode(false); // ASCII folding only
    EXPECT_EQ(ini.ReadString("\xFC"
                             "BERSICHT",
                             "ABC",
                             "-"),
              "-");
    // The umlaut now has the same byte as in the file, and only the ASCII letters need folding, so
    // this lookup succeeds where the one before it failed.
    EXPECT_EQ(ini.ReadString("\xDC"
                             "BERSICHT",
                             "ABC",
                             "-"),
              "2");
    EXPECT_EQ(ini.ReadString("\xDC"
                             "bersicht",
                             "\xD6L",
                             "-"),
              "-");
    // From here on even ASCII letters have to match exactly: "ABC" misses and "abc" is found.
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString("\xDC"
                             "bersicht",
                             "ABC",
                             "-"),
              "-");
    EXPECT_EQ(ini.ReadString("\xDC"
                             "bersicht",
                             "abc",
                             "-"),
              "2");
}

// Two objects on one file share nothing in memory. What the second one saves becomes visible to
// the first only when Clear makes it drop its copy.
TEST(FastIniFile, ClearReadsTheFileAgain)
{
    TempDir dir;
    const std::string path = dir.file("c.ini");
    writeFileBytes(path, "[A]\r\nk=1\r\n");
    TFastIniFile first(path);
    // Makes the first object read the file before the second one changes it.
    EXPECT_EQ(first.ReadString("A", "k", ""), "1");
    {
        // The block ends the second object here, and its destructor saves the 2.
        TFastIniFile second(path);
        second.WriteString("A", "k", "2");
    }
    EXPECT_EQ(first.ReadString("A", "k", ""), "1"); // its own copy
    first.WriteString("A", "k", "3");
    first.Clear(); // the unsaved change is lost
    EXPECT_FALSE(first.Modified());
    EXPECT_EQ(first.ReadString("A", "k", ""), "2");
}

TEST(FastIniFile, FailedWriteKeepsTheOldFileAndTheChange)
{
    TempDir dir;
    const std::string path = dir.file("sub/f.ini");
    {
        TFastIniFile ini(path);
        // Nothing is wrong yet with a folder that does not exist; the missing folder shows only
        // when the change is saved.
        ini.WriteString("A", "k", "1");
        EXPECT_THROW(ini.UpdateFile(), core::EFileStreamError);
        // The change has to stay pending after the error, since the second UpdateFile below saves
        // it without another WriteString.
        EXPECT_TRUE(ini.Modified());
        ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(readFileBytes(path), "[A]\r\nk=1\r\n");

    // The destructor's write-back fails quietly.
    EXPECT_NO_THROW({
        TFastIniFile ini(dir.file("missing/g.ini"));
        ini.WriteString("A", "k", "1");
    });
}

// Two programs read the file long before either writes: each one's write-back applies only its
// own changes to the file as the other left it, so the other's keys stay, whatever kind of
// change it is.
TEST(FastIniFile, WriteBackKeepsWhatAnotherProgramWroteSinceTheRead)
{
    // Both objects start from this text. The other program adds "theirs=1", which goes behind b=2
    // as the last key of [MODE].
    const std::string original = "[MODE]\r\na=1   ; erster\r\nb=2\r\n\r\n[ALT]\r\nx=1\r\n";
    const struct
    {
        const char *what;
        // The edit is applied to the object that read the original text, after the other program
        // has saved.
        std::function<void(TFastIniFile &)> mine;
        std::string expected;
    } cases[] = {
        {"a changed value keeps its comment's column",
         [](TFastIniFile &ini) { ini.WriteString("MODE", "a", "7"); },
         "[MODE]\r\na=7   ; erster\r\nb=2\r\ntheirs=1\r\n\r\n[ALT]\r\nx=1\r\n"},
        {"a new key in a new section",
         [](TFastIniFile &ini) { ini.WriteString("NEU", "n", "5"); },
         "[MODE]\r\na=1   ; erster\r\nb=2\r\ntheirs=1\r\n\r\n[ALT]\r\nx=1\r\n\r\n"
         "[NEU]\r\nn=5\r\n"},
        {"a deleted key",
         [](TFastIniFile &ini) { ini.DeleteKey("MODE", "b"); },
         "[MODE]\r\na=1   ; erster\r\ntheirs=1\r\n\r\n[ALT]\r\nx=1\r\n"},
        {"an erased section",
         [](TFastIniFile &ini) { ini.EraseSection("ALT"); },
         "[MODE]\r\na=1   ; erster\r\nb=2\r\ntheirs=1\r\n\r\n"},
        {"an empty key that came with a change",
         [](TFastIniFile &ini) {
             // On its own an empty new key is no change; the write to b is what gets it saved. It
             // ends up behind "theirs=1" because the edits are applied to the file as the other
             // program left it.
             ini.WriteString("MODE", "leer", "");
             ini.WriteString("MODE", "b", "3");
         },
         "[MODE]\r\na=1   ; erster\r\nb=3\r\ntheirs=1\r\nleer=\r\n\r\n[ALT]\r\nx=1\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("UserMode.INI");
        writeFileBytes(path, original);
        TFastIniFile mine(path);
        // Forces the read before the other object saves; a later read would already see the other
        // key and the test would prove nothing.
        ASSERT_EQ(mine.ReadString("MODE", "a", ""), "1");
        {
            TFastIniFile theirs(path);
            theirs.WriteString("MODE", "theirs", "1");
            theirs.UpdateFile();
        }
        c.mine(mine);
        mine.UpdateFile();
        EXPECT_EQ(readFileBytes(path), c.expected);
        // This object now holds the file as written, the other program's key included.
        EXPECT_EQ(mine.ReadString("MODE", "theirs", ""), "1");
    }
}

TEST(FastIniFile, SaveReplacesTheFileWithoutTouchingItsOldContents)
{
    TempDir dir;
    const std::string path = dir.file("r.ini");
    writeFileBytes(path, "[A]\r\nk=1\r\n");
    const FileStamp before = stampOf(path);
    // Keeps the old file open across the save. That also keeps its inode in use, so the new file
    // cannot be given the same number by chance.
    const int oldHandle = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(oldHandle, 0);
    {
        TFastIniFile ini(path);
        ini.WriteString("A", "k", "2");
        ini.UpdateFile();
    }
    // A new file took the name; anyone still reading the old one sees it whole.
    EXPECT_NE(stampOf(path).inode, before.inode);
    // Zeroed and longer than the text, so the bytes read end in a NUL and can be turned into a
    // string.
    char buffer[32] = {};
    // Five bytes for "[A]" and five for "k=1", line ends included: the old text, neither cut nor
    // overwritten.
    EXPECT_EQ(::read(oldHandle, buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer), "[A]\r\nk=1\r\n");
    ::close(oldHandle);
    EXPECT_EQ(readFileBytes(path), "[A]\r\nk=2\r\n");
}

TEST(FastIniFile, OpenWaitsWhileAnotherProgramHoldsTheFile)
{
    TempDir dir;
    const std::string path = dir.file("w.ini");
    writeFileBytes(path, "[A]\r\nk=1\r\n");

    FileLock writer(path, F_WRLCK);
    // Timed from before the releaser starts, so a late start of this thread cannot shorten it.
    const auto start = std::chrono::steady_clock::now();
    // Lets go of the lock after 300 ms while the main thread is busy opening and reading the file.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.release();
    });
    TFastIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
    // Asks for 250 ms where the lock lasts at least 300, which leaves some slack for the
    // measurement.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // Joined before the next step, since the thread refers to a local object.
    releaser.join();

    // A reader denies writing: the save waits for it too.
    FileLock reader(path, F_RDLCK);
    // The same object goes on to the save, so this part measures the waiting of a write and not
    // that of a first read.
    const auto saveStart = std::chrono::steady_clock::now();
    std::thread readerDone([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reader.release();
    });
    ini.WriteString("A", "k", "2");
    ini.UpdateFile();
    EXPECT_GE(std::chrono::steady_clock::now() - saveStart, std::chrono::milliseconds(250));
    readerDone.join();
    EXPECT_EQ(readFileBytes(path), "[A]\r\nk=2\r\n");
}

TEST(FastIniFile, FileHeldLongerThanTheRetryTimeFailsTheLoad)
{
    TempDir dir;
    const std::string path = dir.file("held.ini");
    writeFileBytes(path, "[A]\r\nk=1\r\n");
    FileLock writer(path, F_WRLCK);
    // Creating the object on a held file must not raise; the error belongs to the explicit Load,
    // which is why this line stands outside the try block.
    TFastIniFile ini(path);
    const auto start = std::chrono::steady_clock::now();
    try {
        ini.Load();
        ADD_FAILURE() << "load succeeded on a held file";
    } catch (const core::EFileStreamError &e) {
        // The message is compared as bytes, with the umlaut as one byte.
        EXPECT_EQ(std::string(e.what()),
                  "Datei " + path
                      + " kann nicht ge\xF6"
                        "ffnet werden");
    }
    // The load may give up only after the full retry time, not at the first refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(core::TFileStreamEx::RetryTimeMs));
    EXPECT_FALSE(ini.Loaded());
    writer.release();
    // The failed load is not final: once the lock is gone, the next lookup reads the file by
    // itself.
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
}

// Compares entry by entry, and the first difference decides. If one list is the start of the
// other, the longer one is greater. "B" (66) sorts before "b" (98), and the byte E4 (228) after
// "z" (122), which would be the other way round with signed chars.
TEST(FastIniFile, CompareLists)
{
    using L = std::vector<std::string>;
    const struct
    {
        L a, b;
        int expected;
    } cases[] = {
        {{"a", "b"}, {"a"}, 1},
        {{"a"}, {"a", "b"}, -1},
        {{"a", "b"}, {"a", "c"}, -1},
        {{"a", "B"}, {"a", "b"}, -1}, // case-sensitive, ordinal
        {{"\xE4"}, {"z"}, 1},         // bytes compare unsigned
        {{"x", "y"}, {"x", "y"}, 0},
        {{}, {}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFastIniFile::CompareLists(c.a, c.b), c.expected);
}

// The text holds one line, and its closing line end adds no empty second one: index 0 is the
// header and index 1 is already out of range.
TEST(FastIniFile, LineIndexOutsideTheStoreRaisesTheListError)
{
    core::TIniItems items(core::TIniLookup::ansi());
    items.loadFromBuffer("[A]\r\n");
    EXPECT_EQ(items.kind(0), core::TIniItemKind::Section);
    try {
        items.kind(1);
        ADD_FAILURE();
    } catch (const std::out_of_range &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Der Index der Liste \xFC"
                  "berschreitet das Maximum (1)");
    }
}
