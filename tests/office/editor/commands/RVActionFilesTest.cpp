/*
 * Tests new, open, save and save as together with the record kept for the editor's document, and
 * the mapping between dialog filters and file formats. FileCommandTest links the commands to each
 * other, since new and open may have to save first, and save turns to save as when the document
 * has no file of its own. The tests type or load a letter, prepare the answers to boxes and
 * dialogs, run a command and compare editor, record and files on disk. The record's Defined flag
 * carries the state from one command to the next: a successful load sets it, a failed save or a
 * failed custom load leaves it off.
 */
#include "MessageAnswers.h"
#include "TableCommandFixture.h"

#include "editor/commands/RVActionFiles.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichTextFiles.h"

#include "support/DialogDriver.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/RefusedFileName.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <optional>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace office;
using editortest::MessageAnswers;
using editortest::TableCommandTest;
using platform::DocumentPart;
using platform::ItemWriter;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

namespace {

using Box = QMessageBox::StandardButton;

// Checks both directions in one pass: the builder returns the filter text and fills formats, and
// that same list then translates the dialog's chosen index back into a format.
TEST(FileFilters, EntriesMapBackToTheirFormats)
{
    InitRVActions();
    const std::string custom = "PDF-Dateien (*.pdf)|*.pdf|Word (*.doc)|*.doc";
    struct Case
    {
        const char *name;
        bool save;
        TrvFileFilterSet filter;
        std::string customFilter;
        std::string expectedFilter;
        std::vector<int> formats;
        // Counts from 0 into formats, and for "past the list" beyond its end.
        int index;
        int format;
        int customIndex;
    };
    const std::string rvf = platform::RvaText(226);
    const std::string rtf = platform::RvaText(227);
    // Custom pairs stand in formats as negative numbers counted from 1. In "custom pairs" index 2
    // finds -2, which gives ffiCustom with custom index 2; in "save order" index 6 finds -1 and
    // gives 1. "Past the list" asks for index 3 of two entries and expects the first office
    // converter.
    const std::vector<Case> cases = {
        {"RVF and RTF",
         false,
         FilterBit(ffiRVF) | FilterBit(ffiRTF),
         {},
         rvf + "|" + rtf,
         {ffiRVF, ffiRTF},
         1,
         ffiRTF,
         0},
        {"custom pairs",
         false,
         FilterBit(ffiRVF) | FilterBit(ffiCustom),
         custom,
         rvf + "|" + custom,
         {ffiRVF, -1, -2},
         2,
         ffiCustom,
         2},
        {"past the list",
         false,
         FilterBit(ffiRVF) | FilterBit(ffiRTF),
         {},
         rvf + "|" + rtf,
         {ffiRVF, ffiRTF},
         3,
         ffiOfficeConverters,
         1},
        {"no HTML entry without an importer",
         false,
         0xFF,
         {},
         rvf + "|" + rtf + "|" + platform::RvaText(231) + "|" + platform::RvaText(229) + "|"
             + platform::RvaText(230),
         {0, 1, 4, 2, 3},
         2,
         ffiTextAuto,
         0},
        {"save order",
         true,
         0xFF,
         custom,
         rvf + "|" + rtf + "|" + platform::RvaText(229) + "|" + platform::RvaText(230) + "|"
             + platform::RvaText(233) + "|" + platform::RvaText(234) + "|" + custom,
         {0, 1, 2, 3, 5, 6, -1, -2},
         6,
         ffeCustom,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> formats;
        const std::string filter
            = c.save ? BuildSaveFilter(c.filter, formats, "RVF|*.rvf", nullptr, c.customFilter)
                     : BuildOpenFilter(c.filter, formats, "RVF|*.rvf", nullptr, c.customFilter);
        EXPECT_EQ(filter, c.expectedFilter);
        EXPECT_EQ(formats, c.formats);
        // -9 occurs in no expected result, so an output that the mapping forgot to set is noticed.
        int format = -9;
        int customIndex = -9;
        if (c.save)
            SaveIndexToFormat(formats, c.index, format, customIndex);
        else
            OpenIndexToFormat(formats, c.index, format, customIndex);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(customIndex, c.customIndex);
    }
    // The panel's own RVF text when the entry is not localised.
    RVA_Settings().RVFLocalizable = false;
    std::vector<int> formats;
    EXPECT_EQ(BuildOpenFilter(FilterBit(ffiRVF), formats, "RVF|*.rvf", nullptr, {}), "RVF|*.rvf");
    DoneRVActions();
}

TEST(FileFilters, DialogTitlesLoseAccelsAndALongCaptionsDots)
{
    // Ampersands go, doubled ones too. Trailing dots go from "abc..." but stay on "ab...", so the
    // length of the caption decides. The literal with \xD6 is split because a hex escape would
    // otherwise take the following "ff" as further digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&\xD6"
         "ffnen...",
         "\xD6"
         "ffnen"},
        {"Speichern &Unter...", "Speichern Unter"},
        {"ab...", "ab..."},
        {"abc...", "abc"},
        {"&&Neu", "Neu"},
    };
    for (const auto &[caption, title] : cases)
        EXPECT_EQ(DialogTitleFromCaption(caption), title) << caption;
}

class FileCommandTest : public TableCommandTest
{
protected:
    // The links a host has to make before the commands are used; the last test shows that new and
    // save raise without them. The pointers are declared further down but already set, since
    // member initialisers run before this body.
    FileCommandTest()
    {
        open->ActionSave = save;
        save->ActionSaveAs = saveAs;
        saveAs->ActionSave = save;
        newAction->ActionSave = save;
    }
    void type(const QString &text) { editor->insertTextAsTyped(text); }
    // The bytes of a native file with one line of text, built in a document of its own so that the
    // editor and its undo stay untouched.
    std::string nativeFile(const QString &text)
    {
        platform::RichDocument doc;
        ItemWriter(doc, DocumentPart{}).addText(text, 0, 0, true);
        return platform::SaveNative(doc);
    }
    std::string rtfFile(const QString &text)
    {
        platform::RichDocument doc;
        ItemWriter(doc, DocumentPart{}).addText(text, 0, 0, true);
        return platform::SaveRtf(doc);
    }
    // Looks the record up again on each call, so a check after a command sees what that command
    // left behind.
    const TrvaDocumentInfo &record() { return save->Documents(save->FindDocument(editor)); }

    TrvActionNew *newAction = new TrvActionNew(&window);
    TrvActionOpen *open = new TrvActionOpen(&window);
    TrvActionSave *save = new TrvActionSave(&window);
    TrvActionSaveAs *saveAs = new TrvActionSaveAs(&window);
};

TEST_F(FileCommandTest, NewOnAModifiedDocumentAsksAndCancelKeepsIt)
{
    type(QStringLiteral("Entwurf"));
    {
        // The buttons are handed over in advance and pressed as the boxes appear. Cancel has to
        // stop the command before it clears the document.
        MessageAnswers answers({Box::Cancel});
        newAction->ExecuteTarget(editor);
        ASSERT_EQ(answers.texts.size(), 1u);
        // Message texts are single-byte strings, in which \xC4 is the capital A with umlaut; a
        // UTF-8 literal would not match.
        EXPECT_EQ(answers.texts[0], "\xC4nderungen in Untitled.rvf speichern?");
        EXPECT_EQ(answers.captions[0], platform::RvaText(219));
    }
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Entwurf"));

    // Yes on a document that has no file yet: save as first, then the new document.
    const std::string target = dir.file("entwurf.rvf");
    bool asked = false;
    // The flag takes the result of the title comparison, so it stays false both when no dialog
    // appears and when a different one does.
    testsupport::answerNextFileDialog({{target}, {}, [&asked](QFileDialog &shown) {
                                           asked = shown.windowTitle()
                                                   == QStringLiteral("Speichern Unter");
                                       }});
    MessageAnswers answers({Box::Yes});
    newAction->ExecuteTarget(editor);
    EXPECT_TRUE(asked);
    // One box in all: after Yes the missing file name is asked for by the dialog, not by a second
    // question.
    EXPECT_EQ(answers.texts.size(), 1u);
    platform::RichDocument saved;
    ASSERT_TRUE(platform::LoadNative(saved, readFileBytes(target)));
    EXPECT_EQ(saved.textDocument().toPlainText(), QStringLiteral("Entwurf"));
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_FALSE(editor->modified());
    // The new document starts over in the record: the default name, and no file of its own until
    // it is saved.
    EXPECT_EQ(record().FileName, RVA_Settings().DefaultFileName);
    EXPECT_FALSE(record().Defined);
}

TEST_F(FileCommandTest, AnRtfDocumentAsksBeforeSavingAndSaveAsProposesItsNameAndFormat)
{
    const std::string name = dir.file("brief.rtf");
    writeFileBytes(name, rtfFile(QStringLiteral("Sehr geehrte Damen")));
    std::vector<int> opened;
    open->OnOpenFile
        = [&](QObject *, platform::RichEditor *, const std::string &, int format, int) {
              opened.push_back(format);
          };
    open->LoadFile(*editor, name, 0, ffiRTF);
    EXPECT_EQ(opened, std::vector<int>{ffiRTF});
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Sehr geehrte Damen"));
    EXPECT_TRUE(record().Defined);
    // The open format has been translated into its save counterpart, which is what a later save
    // will write.
    EXPECT_EQ(record().FileFormat, ffeRTF);

    type(QStringLiteral("X"));
    {
        MessageAnswers answers({Box::No});
        save->ExecuteTarget(editor);
        ASSERT_EQ(answers.texts.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The text stops before the umlaut and needs no escape.
        EXPECT_EQ(answers.texts[0].rfind("brief.rtf kann Funktionalit", 0), 0u) << answers.texts[0];
    }
    // No was answered, so the file must still hold its first bytes, without the X typed above.
    EXPECT_EQ(readFileBytes(name), rtfFile(QStringLiteral("Sehr geehrte Damen")));

    // Save as proposes the name without extension and the RTF entry; as RVF nothing is asked.
    QString proposed;
    QString filter;
    // Looks at the proposals first and then switches the type. The name given ends in .rvf,
    // matching the type chosen.
    testsupport::answerNextFileDialog(
        {{dir.file("brief.rvf")}, {}, [&](QFileDialog &shown) {
             proposed = shown.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
             filter = shown.selectedNameFilter();
             testsupport::chooseFileType(shown, "RichView");
         }});
    MessageAnswers answers;
    saveAs->ExecuteTarget(editor);
    EXPECT_EQ(proposed, QStringLiteral("brief"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("RichText"))) << filter.toStdString();
    EXPECT_TRUE(answers.texts.empty());
    platform::RichDocument saved;
    ASSERT_TRUE(platform::LoadNative(saved, readFileBytes(dir.file("brief.rvf"))));
    EXPECT_EQ(saved.textDocument().toPlainText(), QStringLiteral("Sehr geehrte DamenX"));
    EXPECT_EQ(record().FileFormat, ffeRVF);
    EXPECT_FALSE(editor->modified());
}

TEST_F(FileCommandTest, AutomaticTextDetectionKeepsAUnicodeFileUnicode)
{
    const std::string name = dir.file("gruss.txt");
    const QString text = QStringLiteral("Gr\u00FC\u00DFe \u20AC \u0416");
    std::string utf16 = "\xFF\xFE";
    // Writes the low byte first, as the mark FF FE announces: the euro sign U+20AC becomes AC 20.
    for (QChar ch : text) {
        utf16 += static_cast<char>(ch.unicode() & 0xFF);
        utf16 += static_cast<char>(ch.unicode() >> 8);
    }
    writeFileBytes(name, utf16);
    open->LoadFile(*editor, name, 0, ffiTextAuto);
    EXPECT_EQ(editor->toPlainText(), text);
    // The record holds the format that was detected, not the automatic one, so the next save knows
    // to write Unicode.
    EXPECT_EQ(record().FileFormat, ffeTextUnicode);

    editor->caretToEnd();
    type(QStringLiteral("!"));
    MessageAnswers answers({Box::Yes});
    save->ExecuteTarget(editor);
    EXPECT_EQ(answers.texts.size(), 1u); // the format loses features
    // The length is given because a string built from the literal alone would end at the NUL. The
    // saved file is the old one, mark included, plus the two bytes of "!".
    EXPECT_EQ(readFileBytes(name), utf16 + std::string("!\0", 2));
}

// A letter in RTF as a person writes it by hand: every group closes at its end.
const std::string kHandWrittenLetter
    = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
      "\\pard\\f0\\fs22 Sehr geehrte Frau M\\'fcller,\\par\r\n"
      "{\\b vielen Dank} f\\'fcr Ihre Anfrage.\\par\r\n"
      "}";

// Files are opened as the user does it; while it lives, the process reads files as a user
// without privileges, so a file without read permission is refused to a test run as root too
// (the file-system identity of this thread only; its capabilities come back at the end).
class OpenedAsAUser final
{
public:
    // setfsuid returns the previous identity, which is kept for the destructor. Moving from root
    // to another user also takes away the capabilities that let root pass file permissions. A run
    // without root stores -1 and changes nothing, since it is refused such a file anyway.
    OpenedAsAUser()
        : m_previous(::geteuid() == 0 ? ::setfsuid(kNobody) : -1)
    {}
    ~OpenedAsAUser()
    {
        // 0 has to pass this test, as it is root's own id and the very value to be restored.
        if (m_previous >= 0)
            ::setfsuid(static_cast<uid_t>(m_previous));
    }
    // A copy would have a destructor of its own and restore the identity while the other object
    // still counts on it.
    OpenedAsAUser(const OpenedAsAUser &) = delete;
    OpenedAsAUser &operator=(const OpenedAsAUser &) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    int m_previous;
};

// A file that is no document of its format, or not all of one, is read into a scratch
// document first: the letter in the editor, its undo, its modified flag and the file it
// belongs to stay as they were, and the load error names the file and why it was not opened,
// in the box as in the log.
TEST_F(FileCommandTest, AFailedOpenKeepsTheLetterItsUndoAndItsModifiedFlag)
{
    // What is put in the way: a file with the given bytes, the same without read permission, or a
    // folder under the file's name.
    enum class Put { Bytes, Unreadable, Folder };
    struct Case
    {
        const char *name;
        int format;
        std::string bytes;
        bool modified;      // the letter's flag before the open
        std::string reason; // how the reason in the box and the log begins
        Put put = Put::Bytes;
    };
    std::string letter = readFileBytes(TARVO_TEST_DATA_DIR "editor/letter_merged_header.rtf");
    ASSERT_GT(letter.size(), 1000u);
    const std::string native = nativeFile(QStringLiteral("Sehr geehrte Damen und Herren"));
    const std::string cut = "die Datei ist unvollst\xE4ndig";
    // The cuts fall at different depths: after 40 bytes, at half the length, right before the last
    // brace, and behind "Dank" while the bold group is still open. A lone "{" counts as no RTF
    // rather than as an incomplete file. Both values of the modified flag occur, so a failed open
    // that sets or clears it is noticed.
    const Case cases[] = {
        {"LibreOffice letter cut after 40 bytes", ffiRTF, letter.substr(0, 40), true, cut},
        {"LibreOffice letter cut in the middle",
         ffiRTF,
         letter.substr(0, letter.size() / 2),
         false,
         cut},
        {"LibreOffice letter without its last brace",
         ffiRTF,
         letter.substr(0, letter.rfind('}')),
         true,
         cut},
        {"hand-written letter cut inside a group",
         ffiRTF,
         kHandWrittenLetter.substr(0, kHandWrittenLetter.find("Dank") + 4),
         false,
         cut},
        {"native letter cut in half", ffiRVF, native.substr(0, native.size() / 2), false, cut},
        {"empty RTF file", ffiRTF, "", false, "die Datei ist leer"},
        {"empty native file", ffiRVF, "", true, "die Datei ist leer"},
        {"RTF file of one brace", ffiRTF, "{", true, "die Daten sind kein RTF"},
        {"text in place of a native file",
         ffiRVF,
         "Sehr geehrte Damen und Herren",
         false,
         "die Datei ist besch\xE4"
         "digt"},
        {"letter without read permission",
         ffiRTF,
         letter,
         true,
         "Zugriff verweigert",
         Put::Unreadable},
        {"folder in place of the letter",
         ffiRTF,
         "",
         false,
         "keine gew\xF6hnliche Datei",
         Put::Folder},
    };
    const std::string own = dir.file("brief.rtf");
    writeFileBytes(own, letter);
    int opened = 0;
    open->OnOpenFile
        = [&](QObject *, platform::RichEditor *, const std::string &, int, int) { ++opened; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the good letter again, which also gives the record the name it
        // has to keep.
        open->LoadFile(*editor, own, 0, ffiRTF);
        ASSERT_TRUE(record().Defined);
        const QString read = editor->toPlainText();
        ASSERT_TRUE(read.contains(QStringLiteral("Lieferung")));
        editor->caretToEnd();
        type(QStringLiteral(" bisher"));
        // Set after the typing, which would otherwise leave the flag on in the cases that want it
        // off.
        editor->setModified(c.modified);
        const QString typed = editor->toPlainText();
        // The RTF is kept next to the plain text, so that a change in formatting alone would be
        // noticed too.
        const std::string typedRtf = editor->saveRtf();
        // Loading the good letter raised the event as well; from here on the counter sees the
        // broken file alone.
        opened = 0;

        const std::string broken = dir.file("kaputt.rtf");
        // The case before may have left a file or a folder under this name. The first call clears
        // a folder, the second a file.
        QDir(QString::fromStdString(broken)).removeRecursively();
        QFile::remove(QString::fromStdString(broken));
        if (c.put == Put::Folder) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(broken)));
        } else {
            writeFileBytes(broken, c.bytes);
        }
        if (c.put == Put::Unreadable) {
            // Its folder may be passed, the file itself not read.
            ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(dir.path()),
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ExeOther));
            ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(broken), {}));
        }
        {
            testsupport::LogCapture log;
            MessageAnswers answers;
            {
                // The optional gives up the user's identity for this one case and takes it back at
                // the end of the block, before the checks and the clean-up need the normal rights.
                std::optional<OpenedAsAUser> user;
                if (c.put == Put::Unreadable)
                    user.emplace();
                open->LoadFile(*editor, broken, 0, c.format);
            }
            ASSERT_EQ(answers.texts.size(), 1u);
            // A match at position 0: the box has to begin with the general error, an empty line,
            // the bare file name and the reason.
            EXPECT_EQ(answers.texts[0].rfind(
                          "Fehler beim Laden der Datei.\n\nkaputt.rtf: " + c.reason, 0),
                      0u)
                << answers.texts[0];
            EXPECT_EQ(answers.texts[0].back(), '.');
            EXPECT_EQ(answers.texts[0].find("M\xF6gliche Ursachen"), std::string::npos);
            EXPECT_EQ(answers.captions[0], platform::RvaText(222));
            // The log has to name the full path, while the box shows the file name alone.
            EXPECT_TRUE(log.hasWarning("tarvo.office", {broken, c.reason})) << log.dump();
        }
        EXPECT_EQ(editor->toPlainText(), typed);
        EXPECT_EQ(editor->saveRtf(), typedRtf);
        EXPECT_EQ(editor->modified(), c.modified);
        EXPECT_EQ(record().FileName, own);
        EXPECT_TRUE(record().Defined);
        EXPECT_EQ(opened, 0); // nothing was opened
        ASSERT_TRUE(editor->canUndo());
        // The typing may have made more than one step, so this goes back as far as possible, with
        // 20 as a limit against an endless loop. The end has to be the letter as read, not an
        // empty document.
        for (int step = 0; step < 20 && editor->canUndo(); ++step)
            editor->undoStep();
        EXPECT_EQ(editor->toPlainText(), read);
        // Gives the rights back, so that the file can be overwritten or removed in the next round.
        QFile::setPermissions(QString::fromStdString(broken),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (c.put == Put::Bytes) {
            EXPECT_EQ(readFileBytes(broken), c.bytes);
        }
    }
}

// Whole letters open, also with what programs leave after the last brace (NUL bytes of a
// padded copy, line ends): only a group that does not close makes a file incomplete.
TEST_F(FileCommandTest, AWholeRtfLetterOpensWhateverFollowsItsLastBrace)
{
    const std::string letter = readFileBytes(TARVO_TEST_DATA_DIR "editor/letter_merged_header.rtf");
    // Trailing bytes lie behind the brace that closes the outermost group, so they must neither
    // make the letter incomplete nor mark it as modified.
    const struct
    {
        const char *name;
        std::string bytes;
        QString text;
    } cases[] = {
        {"LibreOffice letter", letter, QStringLiteral("Lieferung")},
        {"hand-written letter", kHandWrittenLetter, QStringLiteral("vielen Dank")},
        {"hand-written letter with NUL bytes after it",
         kHandWrittenLetter + std::string(16, '\0'),
         QStringLiteral("vielen Dank")},
        {"hand-written letter with line ends and blanks after it",
         kHandWrittenLetter + "\r\n \r\n",
         QStringLiteral("Frau M\u00fcller")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = dir.file("ganz.rtf");
        writeFileBytes(name, c.bytes);
        MessageAnswers answers;
        open->LoadFile(*editor, name, 0, ffiRTF);
        EXPECT_TRUE(answers.texts.empty());
        EXPECT_TRUE(editor->toPlainText().contains(c.text)) << editor->toPlainText().toStdString();
        EXPECT_FALSE(editor->modified());
        EXPECT_TRUE(record().Defined);
    }
}

// The host's own format reads into the editor itself: a load that raises leaves an empty
// document that is not the file's own, so saving goes through save as.
TEST_F(FileCommandTest, AFailedCustomLoadLeavesAnEmptyDocumentThatIsNotTheFilesOwn)
{
    RVA_Events()->OnCustomFileOperation
        = [](QObject *, platform::RichEditor *, const std::string &, int, int &, int &, bool &) {
              throw std::runtime_error("kein PDF-Leser");
          };
    // Text from before the load, which has to be gone afterwards: unlike a failed RTF or native
    // open, this path does not bring it back.
    type(QStringLiteral("bisher"));
    const std::string name = dir.file("kaputt.pdf");
    writeFileBytes(name, "%PDF-1.4");
    {
        MessageAnswers answers;
        open->LoadFile(*editor, name, 1, ffiCustom);
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(answers.texts[0], platform::RvaText(223));
        EXPECT_EQ(answers.captions[0], platform::RvaText(222));
    }
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    // The name is kept but the document is marked as modified and not as the file's own. Without
    // that, a plain save would overwrite the unread file with an empty document.
    EXPECT_TRUE(editor->modified());
    EXPECT_FALSE(record().Defined);
    EXPECT_EQ(record().FileName, name);

    // Saving goes through save as (cancelled here): the original stays as it was.
    bool asked = false;
    // An answer without a file cancels the dialog; the callback merely notes that it was shown.
    testsupport::answerNextFileDialog({{}, {}, [&](QFileDialog &) { asked = true; }});
    MessageAnswers answers;
    save->ExecuteTarget(editor);
    EXPECT_TRUE(asked);
    EXPECT_EQ(readFileBytes(name), "%PDF-1.4");
}

// "Öffnen" and "Speichern unter" take no name that the program's file names cannot spell: the
// dialog says which name and why; the letter, its file and its folder stay as they were (no
// file under a name with "?" in it).
TEST_F(FileCommandTest, NamesWithoutAWindows1252SpellingAreRefusedByOpenAndSaveAs)
{
    const std::string own = dir.file("brief.rtf");
    writeFileBytes(own, rtfFile(QStringLiteral("Sehr geehrte Damen")));
    open->LoadFile(*editor, own, 0, ffiRTF);
    type(QStringLiteral("X"));
    const QString folder = QString::fromStdString(dir.path());
    // The first and the last letter have no place in Windows-1252, the accented o between them has
    // one.
    const QString lodz = QStringLiteral("\u0141\u00F3d\u017A.rtf");
    {
        // The file really exists, so the refusal by open must be about the spelling and not about
        // a missing file. QFile takes the Unicode name as it is.
        QFile file(folder + QLatin1Char('/') + lodz);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rtfFile(QStringLiteral("aus Polen")).c_str());
    }
    // Taken after both files were written, so any file that a refused command adds or removes
    // shows up in the comparison.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const struct
    {
        const char *name;
        TrvAction *command;
        QString typed;
        QString said;
    } cases[] = {
        {"open", open, lodz, QStringLiteral("Die Datei wird nicht ge\u00F6ffnet")},
        {"save as",
         saveAs,
         QStringLiteral("Krak\u00F3w-\u0141\u00F3d\u017A-neu.rtf"),
         QStringLiteral("Unter diesem Namen wird nicht gespeichert")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open->InitialDir = dir.path();
        saveAs->InitialDir = dir.path();
        QObject context;
        // Prepared before the command, whose dialog stays open after the refusal; the answer
        // object keeps track of that for the checks below.
        const auto answer
            = testsupport::typeNameAndOk(folder + QLatin1Char('/') + c.typed, &context);
        // The boxes (the open's question whether to save the letter first, answered no, and
        // the dialog's refusal) go to one answerer; the refusal comes in Windows-1252, with
        // "?" for what it cannot spell.
        MessageAnswers boxes;
        c.command->ExecuteTarget(editor);
        ASSERT_TRUE(answer->answered);
        EXPECT_TRUE(answer->stayedOpen);
        ASSERT_FALSE(boxes.texts.empty());
        // The last box is the refusal, because the question about saving the letter comes before
        // the dialog.
        const std::string refusal = boxes.texts.back();
        EXPECT_EQ(refusal.find(platform::Cp1252::fromQString(c.said)), 3u) << refusal;
        EXPECT_NE(refusal.find("<BR>" + platform::Cp1252::fromQString(c.typed)), std::string::npos)
            << refusal;
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("Sehr geehrte DamenX"));
        EXPECT_TRUE(editor->modified());
        EXPECT_EQ(record().FileName, own);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    }
}

TEST_F(FileCommandTest, ASaveThatFailsHalfWayLeavesThePreviousFile)
{
    const std::string name = dir.file("lang.rvf");
    const std::string before = nativeFile(QStringLiteral("alt"));
    writeFileBytes(name, before);
    open->LoadFile(*editor, name, 0, ffiRVF);
    ASSERT_TRUE(record().Defined);
    editor->caretToEnd();
    // Far more text than the limit of 4096 bytes set below, so the write has to break off partway.
    type(QString(20000, QLatin1Char('x')));
    std::vector<bool> isNew;
    save->OnDocumentFileChange
        = [&](QObject *, platform::RichEditor *, const std::string &, int, bool fresh) {
              isNew.push_back(fresh);
          };
    bool saved = true;
    MessageAnswers answers;
    {
        // The limit covers the save alone and ends with the block, before the checks look at the
        // files.
        testsupport::FileSizeLimit limit(4096);
        saved = save->SaveDocument(save->FindDocument(editor), false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(answers.texts, std::vector<std::string>{platform::RvaText(225)});
    EXPECT_EQ(readFileBytes(name), before);
    // Hidden files are included, so a half-written temporary file left next to the old one would
    // be counted.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(),
              1);
    // After the failure the file no longer counts as the document's own, and the host hears of it
    // through the event with its last argument true.
    EXPECT_FALSE(record().Defined);
    EXPECT_EQ(isNew, std::vector<bool>{true});
    EXPECT_TRUE(editor->modified());
}

// A native file with one unused style of each kind among the used ones.
std::string fileWithUnusedStyles()
{
    // The unused styles stand in front of used ones on purpose: deleting them forces a
    // renumbering, text style 2 to 1 and list style 1 to 0, which the items have to follow.
    platform::RichDocument doc;
    platform::StyleSheet &s = doc.styles();
    s.TextStyles.resize(3);
    s.TextStyles[1].StyleName = "unbenutzt";
    s.TextStyles[1].Color = platform::clRed;
    s.TextStyles[2].StyleName = "fett";
    s.TextStyles[2].Style = platform::rvfsBoldBit;
    s.ParaStyles.resize(3);
    s.ParaStyles[1].StyleName = "unbenutzt";
    s.ParaStyles[2].StyleName = "zentriert";
    s.ParaStyles[2].Alignment = platform::ParaAlignment::Center;
    s.ListStyles.resize(2);
    s.ListStyles[0].StyleName = "unbenutzt";
    s.ListStyles[1].StyleName = "Punkte";
    s.ListStyles[1].Levels.resize(1);
    s.ListStyles[1].Levels[0].FormatString = "o";
    doc.restyle();
    ItemWriter w(doc, DocumentPart{});
    // The two numbers are the text style and the paragraph style. Text styles 0 and 2, paragraph
    // styles 0 and 2 and list style 1 are used; every style 1 of text and paragraph and list style
    // 0 stay unused.
    w.addText(QStringLiteral("Hallo "), 0, 2, true);
    w.addText(QStringLiteral("Welt"), 2, 2, false);
    w.addText(QStringLiteral("Punkt"), 2, 0, true);
    w.setList({1, 0, 1, false});
    return platform::SaveNative(doc);
}

// Per item: its text and the names of its text, paragraph and list styles.
std::vector<std::string> itemStyles(const platform::RichDocument &doc)
{
    // Goes by style names because deleting styles changes the numbers. A negative list number
    // means no list and shows as "-".
    const platform::StyleSheet &s = doc.styles();
    std::vector<std::string> out;
    for (const platform::RichItem &item : doc.items())
        out.push_back(
            item.Text.toStdString() + " " + s.TextStyles[std::size_t(item.StyleNo)].StyleName + " "
            + s.ParaStyles[std::size_t(item.ParaNo)].StyleName + " "
            + (item.List.ListNo >= 0 ? s.ListStyles[std::size_t(item.List.ListNo)].StyleName
                                     : "-"));
    return out;
}

TEST_F(FileCommandTest, NewAndOpenDeleteUnusedStylesWhenThePanelSaysSo)
{
    const std::string name = dir.file("stile.rvf");
    writeFileBytes(name, fileWithUnusedStyles());
    // "Hallo " brings its own blank and the separator adds another, hence two in a row. "Normal"
    // and "Paragraph Style" are the names of the styles numbered 0.
    const std::vector<std::string> fileItems = {
        "Hallo  Normal zentriert -", "Welt fett zentriert -", "Punkt fett Paragraph Style Punkte"};
    struct Case
    {
        const char *name;
        bool open;
        bool autoDelete;
        std::size_t textStyles;
        std::size_t paraStyles;
        std::size_t listStyles;
    };
    // The file has three text, three paragraph and two list styles. Opening with deletion drops
    // one of each and leaves 2, 2 and 1. A new document has no items, so one text and one
    // paragraph style remain and no list style.
    for (const Case &c : {Case{"open, deleting", true, true, 2, 2, 1},
                          Case{"open, keeping", true, false, 3, 3, 2},
                          Case{"new, deleting", false, true, 1, 1, 0},
                          Case{"new, keeping", false, false, 3, 3, 2}}) {
        SCOPED_TRACE(c.name);
        panel.setAutoDeleteUnusedStyles(c.autoDelete);
        platform::RichDocument &doc = editor->richDocument();
        if (c.open) {
            // Puts the caret's text style on 0, a number that exists whatever the round before
            // left in the style list.
            editor->setCurrentTextStyle(0);
            open->LoadFile(*editor, name, 0, ffiRVF);
            EXPECT_EQ(itemStyles(doc), fileItems);
        } else {
            // Read straight into the document and not through the open command, which would
            // already have deleted styles by itself.
            ASSERT_TRUE(platform::LoadNative(doc, readFileBytes(name)));
            // An unmodified document lets the new command run without asking whether to save.
            editor->setModified(false);
            newAction->ExecuteTarget(editor);
            EXPECT_TRUE(doc.items().empty());
            EXPECT_EQ(editor->currentTextStyle(), 0);
        }
        EXPECT_EQ(doc.styles().TextStyles.size(), c.textStyles);
        EXPECT_EQ(doc.styles().ParaStyles.size(), c.paraStyles);
        EXPECT_EQ(doc.styles().ListStyles.size(), c.listStyles);
        EXPECT_FALSE(editor->canUndo());

        // Written and read back once more: item numbers that no longer fit the shortened style
        // lists would show as different names here.
        platform::RichDocument reloaded;
        ASSERT_TRUE(platform::LoadNative(reloaded, platform::SaveNative(doc)));
        EXPECT_EQ(itemStyles(reloaded), itemStyles(doc));
        EXPECT_EQ(reloaded.styles().TextStyles, doc.styles().TextStyles);
        EXPECT_EQ(reloaded.styles().ListStyles, doc.styles().ListStyles);
    }
}

TEST_F(FileCommandTest, MissingPartnersRaiseBeforeAnythingChanges)
{
    // Made without the links that the fixture's constructor sets up. The typed text makes the
    // document modified, so new needs its save partner and has to raise before it clears anything.
    TrvActionNew lonely;
    type(QStringLiteral("bleibt"));
    EXPECT_THROW(lonely.ExecuteTarget(editor), std::runtime_error);
    TrvActionSave saveAlone;
    EXPECT_THROW(saveAlone.ExecuteTarget(editor), std::runtime_error);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("bleibt"));
}

} // namespace
