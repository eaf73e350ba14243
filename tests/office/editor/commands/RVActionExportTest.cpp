/*
 * Exports the editor's document to HTML and PDF files and inserts files of several formats at the
 * caret. The shared fixture supplies editor, window, panel and a temporary folder. Tests either
 * call ExportFile or InsertFile with a name and a format, or prepare an answer for the file dialog
 * and then run ExecuteTarget. A MessageAnswers object has to exist before the command runs, since
 * it collects the texts of the message boxes. Formats of the host go through the
 * OnCustomFileOperation event, which the tests fill with a handler of their own. Results are
 * judged by the files on disk, the messages, the text and what the command remembers.
 */
#include "MessageAnswers.h"
#include "TableCommandFixture.h"

#include "core/FileLinksCommands.h"
#include "editor/commands/RVActionExport.h"
#include "editor/print/CreatePDF.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichTextFiles.h"

#include "support/DialogDriver.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QScopeGuard>

#include <sys/stat.h>

using namespace office;
using editortest::MessageAnswers;
using editortest::TableCommandTest;
using platform::DocumentPart;
using platform::ItemWriter;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

namespace {

// An opaque picture made in memory, so that the export has something to write without a source
// file. The fill is needed because a new QImage starts with undefined pixels.
std::shared_ptr<const platform::Graphic> redSquare()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return platform::Graphic::fromImage(image);
}

class ExportTest : public TableCommandTest
{
protected:
    // Names in the fixture's folder, sorted. The default filter takes folders along but no hidden
    // files; a caller looking for leftovers has to pass QDir::Hidden.
    QStringList entries(QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot)
    {
        return QDir(QString::fromStdString(dir.path())).entryList(filters, QDir::Name);
    }
    TrvActionExport *exportAction = new TrvActionExport(&window);
};

TEST_F(ExportTest, HtmlPicturesGoIntoAFolderNamedAfterTheFile)
{
    struct Case
    {
        const char *name;
        bool picture;
        bool fileInTheWay;
    };
    for (const Case &c : {Case{"with a picture", true, false},
                          Case{"without pictures", false, false},
                          Case{"a file named like the folder", true, true}}) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, since the checks below count the folders the export made
        // in it.
        testsupport::TempDir out;
        editor->richDocument().clear();
        editor->insertTextAsTyped(QStringLiteral("Angebot "));
        if (c.picture) {
            ASSERT_TRUE(editor->insertPicture("p", redSquare(), platform::PictureVAlign::Baseline));
        }
        // A plain file takes the name the picture folder would get. The export has to find another
        // name beginning with "Angebot.files" and leave this file's content alone.
        if (c.fileInTheWay)
            writeFileBytes(out.file("Angebot.files"), "kein Ordner");
        const std::string page = out.file("Angebot.htm");
        MessageAnswers answers;
        ASSERT_TRUE(exportAction->ExportFile(*editor, page, 0, ffeHTMLCSS));
        EXPECT_TRUE(answers.texts.empty());
        const std::string html = readFileBytes(page);
        EXPECT_NE(html.find("<title>Angebot.htm</title>"), std::string::npos) << html;

        QDir folder(QString::fromStdString(out.path()));
        const QStringList folders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Without pictures no folder may appear at all. The loop goes on here because the checks
        // below read the first folder of the list.
        if (!c.picture) {
            EXPECT_TRUE(folders.isEmpty()) << folders.join(',').toStdString();
            continue;
        }
        ASSERT_EQ(folders.size(), 1);
        const QString made = folders.front();
        if (c.fileInTheWay) {
            EXPECT_NE(made, QStringLiteral("Angebot.files"));
            EXPECT_TRUE(made.startsWith(QStringLiteral("Angebot.files")));
            EXPECT_EQ(readFileBytes(out.file("Angebot.files")), "kein Ordner");
        } else {
            EXPECT_EQ(made, QStringLiteral("Angebot.files"));
        }
        const QStringList pictures = QDir(folder.filePath(made)).entryList(QDir::Files);
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_TRUE(pictures.front().startsWith(QStringLiteral("img")));
        // The page refers to the picture relative to itself, folder name, slash, file name, so
        // page and folder can be moved together.
        const std::string reference = (made + QLatin1Char('/') + pictures.front()).toStdString();
        EXPECT_NE(html.find("src=\"" + reference + "\""), std::string::npos) << html;
    }
}

TEST_F(ExportTest, ASecondExportProposesTheFirstNameAndFormat)
{
    editor->insertTextAsTyped(QStringLiteral("Angebot"));
    // The answer is prepared before the command runs, because ExecuteTarget shows the dialog
    // itself and comes back after it was answered.
    testsupport::answerNextFileDialog({{dir.file("Angebot.htm")}, "HTML - Einfach", {}});
    exportAction->ExecuteTarget(editor);
    ASSERT_EQ(exportAction->FileName, dir.file("Angebot.htm"));
    EXPECT_NE(readFileBytes(dir.file("Angebot.htm")).find("Angebot"), std::string::npos);

    QString proposed;
    QString filter;
    QString title;
    // No file is given, so this run is cancelled and serves to look at what the dialog proposes.
    // The name comes without its extension: "Angebot.htm" was exported, "Angebot" is proposed.
    testsupport::answerNextFileDialog(
        {{}, {}, [&](QFileDialog &shown) {
             // "fileNameEdit" is the object name of the line edit in Qt's own file dialog; a
             // native system dialog would have no such child to find.
             proposed = shown.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
             filter = shown.selectedNameFilter();
             title = shown.windowTitle();
         }});
    exportAction->ExecuteTarget(editor);
    EXPECT_EQ(proposed, QStringLiteral("Angebot"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("HTML - Einfach"))) << filter.toStdString();
    EXPECT_EQ(title, QStringLiteral("Exportieren"));
}

TEST_F(ExportTest, TheHostsFormatIsOperationTwoAndAFailureIsReported)
{
    editor->insertTextAsTyped(QStringLiteral("Brief"));
    // A description and a pattern separated by a bar make one entry. The first such entry has
    // custom index 1, the number passed to ExportFile below.
    exportAction->CustomFilter = "PDF-Dateien (*.pdf)|*.pdf";
    const std::string target = dir.file("Brief.pdf");
    writeFileBytes(target, "alt");
    struct Call
    {
        int operation;
        int customIndex;
    };
    std::vector<Call> calls;
    bool raise = false;
    // Stands in for the host. It writes its bytes before it may throw, so the failing run leaves
    // half a file for the command to deal with, and success is set only when nothing was thrown.
    RVA_Events()->OnCustomFileOperation = [&](QObject *,
                                              platform::RichEditor *edit,
                                              const std::string &fileName,
                                              int operation,
                                              int &,
                                              int &customIndex,
                                              bool &success) {
        EXPECT_EQ(edit, editor);
        calls.push_back({operation, customIndex});
        writeFileBytes(fileName, "%PDF-1.4 halb");
        if (raise)
            throw std::runtime_error("Drucker weg");
        success = true;
    };
    {
        // The block ends this object before the next MessageAnswers is made, so the messages of
        // the two runs stay apart.
        MessageAnswers answers;
        EXPECT_TRUE(exportAction->ExportFile(*editor, target, 1, ffeCustom));
        EXPECT_TRUE(answers.texts.empty());
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, 2);
    EXPECT_EQ(calls[0].customIndex, 1);
    EXPECT_EQ(readFileBytes(target), "%PDF-1.4 halb");

    raise = true;
    // Puts the old content back, because the first run replaced it; otherwise the check after the
    // failure could not tell old from new.
    writeFileBytes(target, "alt");
    MessageAnswers answers;
    EXPECT_FALSE(exportAction->ExportFile(*editor, target, 1, ffeCustom));
    EXPECT_EQ(answers.texts, std::vector<std::string>{platform::RvaText(225)});
    EXPECT_EQ(answers.captions, std::vector<std::string>{platform::RvaText(222)});
    // The half-written file never replaced the old one, and nothing stays beside it.
    EXPECT_EQ(readFileBytes(target), "alt");
    // Hidden files are counted too, so a temporary file with a leading dot would show up beside
    // Brief.pdf.
    EXPECT_EQ(entries(QDir::Files | QDir::Hidden).size(), 1);
}

// The PDF entry of the export dialog with a name typed without extension: the file is
// "<name>.pdf", readable as a new file is under the umask, nothing else is left in the folder,
// and the file opened afterwards is the finished one under its own name. A file it replaces
// keeps its permissions.
TEST_F(ExportTest, ThePdfEntryNamesTheFileAndOpensItWhenItIsInPlace)
{
    editor->insertTextAsTyped(QStringLiteral("Brief an Frau M\u00FCller"));
    exportAction->CustomFilter = "PDF-Dateien (*.pdf)|*.pdf";
    // Declared before the handler that captures it by reference. The handler passes the reference
    // parameters straight through, so format, index and success set by the PDF writer reach the
    // command.
    TCreatePDF pdf;
    RVA_Events()->OnCustomFileOperation = [&pdf](QObject *sender,
                                                 platform::RichEditor *edit,
                                                 const std::string &fileName,
                                                 int operation,
                                                 int &saveFormat,
                                                 int &customIndex,
                                                 bool &success) {
        pdf.CustomFileOperation(
            sender, edit, fileName, operation, saveFormat, customIndex, success);
    };
    std::vector<std::string> opened;
    // Records what would be opened instead of starting a viewer. The guard below puts the normal
    // opener back even when an ASSERT leaves the test early.
    core::setDocumentOpenerForTests(
        [&](const std::string &, const std::string &target, bool) { opened.push_back(target); });
    const auto restore = qScopeGuard([] { core::setDocumentOpenerForTests(nullptr); });
    testsupport::TempDir out;
    const std::string target = out.file("Brief.pdf");
    // Gives the permission bits of a file, or -1 when it can't be examined, a value that matches
    // none of the expected modes.
    const auto modeOf = [](const std::string &file) {
        struct stat st
        {
        };
        return ::stat(file.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // The umask belongs to the whole process, so it is fixed here and restored by the guard. With
    // 022 a file created as 0666 ends up as 0644, whatever the tester's own setting is.
    const mode_t oldMask = ::umask(022);
    const auto unmask = qScopeGuard([oldMask] { ::umask(oldMask); });

    testsupport::answerNextFileDialog({{out.file("Brief")}, "PDF-Dateien", {}});
    exportAction->ExecuteTarget(editor);
    EXPECT_EQ(readFileBytes(target).substr(0, 5), "%PDF-");
    EXPECT_EQ(modeOf(target), 0644);
    // One opening under the final name: a temporary name in this list would mean that the file was
    // opened before it was in place.
    EXPECT_EQ(opened, std::vector<std::string>{target});
    EXPECT_EQ(QDir(QString::fromStdString(out.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Brief.pdf")});
    EXPECT_EQ(exportAction->FileName, target);

    // 0644 is also what a new file gets under this umask, so 0640 is the telling case: that mode
    // can only come from the file being replaced.
    for (const int mode : {0644, 0640}) {
        SCOPED_TRACE(mode);
        writeFileBytes(target, "alt");
        ASSERT_EQ(::chmod(target.c_str(), mode_t(mode)), 0);
        // The list still holds the opening of the run before; it is emptied so that the comparison
        // sees this run alone.
        opened.clear();
        MessageAnswers answers;
        ASSERT_TRUE(exportAction->ExportFile(*editor, target, 1, ffeCustom));
        EXPECT_EQ(readFileBytes(target).substr(0, 5), "%PDF-");
        EXPECT_EQ(modeOf(target), mode);
        EXPECT_EQ(opened, std::vector<std::string>{target});
    }
}

class InsertFileTest : public ExportTest
{
protected:
    TrvActionInsertFile *insertFile = new TrvActionInsertFile(&window);
};

TEST_F(InsertFileTest, FilesOfEachFormatInsertAtTheCaretAsOneUndoStep)
{
    platform::RichDocument source;
    ItemWriter(source, DocumentPart{}).addText(QStringLiteral("Mitte"), 0, 0, true);
    std::string ansi = "Mitte";
    // UTF-16 with the low byte first: the mark FF FE, then two bytes a letter, so "M" becomes 4D
    // 00.
    std::string unicode = "\xFF\xFE";
    // The braces matter: they make a string of two characters, the letter and a NUL. Parentheses
    // would read the letter as a repeat count.
    for (char ch : ansi)
        unicode += std::string{ch, '\0'};
    struct Case
    {
        const char *name;
        int format;
        std::string bytes;
    };
    // The last two cases share their bytes. One names the format, the other leaves it to
    // detection, which has to go by the leading mark.
    for (const Case &c : {Case{"native", ffiRVF, platform::SaveNative(source)},
                          Case{"RTF", ffiRTF, platform::SaveRtf(source)},
                          Case{"text", ffiTextANSI, ansi},
                          Case{"Unicode text", ffiTextUnicode, unicode},
                          Case{"detected Unicode", ffiTextAuto, unicode}}) {
        SCOPED_TRACE(c.name);
        editor->richDocument().clear();
        editor->insertTextAsTyped(QStringLiteral("AB"));
        // Typing "AB" made undo steps of its own. With these removed, the single undo below can
        // take back nothing but the insertion.
        editor->clearUndo();
        // The caret stands between the letters, so "Mitte" has to give "AMitteB" rather than land
        // at either end.
        editor->setCaretCharCount(1);
        // The name has no extension, so the format has to come from the argument or from the
        // bytes.
        const std::string name = dir.file("teil");
        writeFileBytes(name, c.bytes);
        MessageAnswers answers;
        ASSERT_TRUE(insertFile->InsertFile(*editor, name, 0, c.format));
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("AMitteB"));
        editor->undo();
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("AB"));
        EXPECT_TRUE(answers.texts.empty());
    }
    // A file that is no RTF: the load error.
    writeFileBytes(dir.file("falsch.rtf"), "kein RTF");
    MessageAnswers answers;
    EXPECT_FALSE(insertFile->InsertFile(*editor, dir.file("falsch.rtf"), 0, ffiRTF));
    EXPECT_EQ(answers.texts, std::vector<std::string>{platform::RvaText(223)});
}

TEST_F(InsertFileTest, IsDisabledOnABlockOfCells)
{
    ItemWriter w(editor->richDocument(), DocumentPart{});
    QTextTable *table = w.addTable(2, 2, platform::TableProperties{}, 0);
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    insertFile->UpdateTarget(editor);
    EXPECT_TRUE(insertFile->isEnabled());
    // Keeping the anchor in the first cell while the position moves to the last one makes a
    // selection across cells. A caret inside one cell, as above, leaves the command enabled.
    QTextCursor block = table->cellAt(0, 0).firstCursorPosition();
    block.setPosition(table->cellAt(1, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(block);
    insertFile->UpdateTarget(editor);
    EXPECT_FALSE(insertFile->isEnabled());
}

// The dialog reads only existing files under the command's own title; the chosen type is kept
// for the next run, the file name only when the insertion worked and the command updates it.
TEST_F(InsertFileTest, TheDialogKeepsTheTypeAndTheNameOfAFileThatWasInserted)
{
    platform::RichDocument source;
    ItemWriter(source, DocumentPart{}).addText(QStringLiteral("Mitte"), 0, 0, true);
    const std::string good = dir.file("teil.rtf");
    writeFileBytes(good, platform::SaveRtf(source));
    const std::string bad = dir.file("falsch.rtf");
    writeFileBytes(bad, "kein RTF");
    const std::string other = dir.file("anders.rtf");
    writeFileBytes(other, platform::SaveRtf(source));
    // A name no file has: the dialog proposes it, so what it gives back is the typed one.
    const std::string before = dir.file("vorher.rtf");

    struct Run
    {
        const char *name;
        std::string file;
        std::string filter; // empty: the type the dialog proposes
        bool autoUpdate;
        std::vector<std::string> messages;
        std::string remembered;
    };
    // The order counts: the first run chooses RTF, and the later ones give no type and rely on it
    // being kept. The unreadable file fails and the third run has updating switched off, so both
    // leave the name set before the run.
    for (const Run &run : {Run{"RTF chosen", good, "RichText", true, {}, good},
                           Run{"unreadable", bad, {}, true, {platform::RvaText(223)}, before},
                           Run{"no update", other, {}, false, {}, before}}) {
        SCOPED_TRACE(run.name);
        editor->richDocument().clear();
        editor->insertTextAsTyped(QStringLiteral("AB"));
        editor->setCaretCharCount(1);
        insertFile->AutoUpdateFileName = run.autoUpdate;
        insertFile->FileName = before;
        // Both start with values that an open dialog must not have, so the checks fail if the
        // callback did not run.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
        QString title;
        QString shownFilter;
        testsupport::answerNextFileDialog({{run.file}, run.filter, [&](QFileDialog &shown) {
                                               mode = shown.fileMode();
                                               accept = shown.acceptMode();
                                               title = shown.windowTitle();
                                               shownFilter = shown.selectedNameFilter();
                                           }});
        MessageAnswers answers;
        insertFile->ExecuteTarget(editor);
        EXPECT_EQ(mode, QFileDialog::ExistingFile);
        EXPECT_EQ(accept, QFileDialog::AcceptOpen);
        EXPECT_EQ(title, QStringLiteral("Datei"));
        if (run.filter.empty()) {
            EXPECT_TRUE(shownFilter.startsWith(QStringLiteral("RichText")))
                << shownFilter.toStdString();
        }
        // The index counts from 1, and RTF is the second entry. It holds after the failed run as
        // well, because the type is kept independently of the result.
        EXPECT_EQ(insertFile->FilterIndex, 2); // RVF, RTF, ...
        EXPECT_EQ(answers.texts, run.messages);
        EXPECT_EQ(editor->toPlainText(),
                  run.messages.empty() ? QStringLiteral("AMitteB") : QStringLiteral("AB"));
        EXPECT_EQ(insertFile->FileName, run.remembered);
    }
}

TEST_F(InsertFileTest, AnHtmlFileLoadsItsRelativePicturesThroughThePictureImport)
{
    TRvHtmlImporter importer;
    panel.setRVHTMLImporter(&importer);
    QDir(QString::fromStdString(dir.path())).mkpath(QStringLiteral("bilder"));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.file("bilder/blau.png"))));
    // The page names its picture relative to its own folder, so the import has to join the two
    // before it asks for the picture.
    writeFileBytes(dir.file("seite.htm"),
                   "<html><body><p>Vor <img src=\"bilder/blau.png\"> nach</p></body></html>");
    std::vector<QString> asked;
    // Notes which location was asked for and reads it from disk. A location that can't be read
    // leaves the graphic untouched.
    editor->OnImportPicture = [&](const QString &location,
                                  int,
                                  int,
                                  std::shared_ptr<const platform::Graphic> &graphic,
                                  bool &) {
        asked.push_back(location);
        QImage read(location);
        if (!read.isNull())
            graphic = platform::Graphic::fromImage(read);
    };

    // The HTML entry is offered once there is an importer.
    std::vector<int> formats;
    BuildOpenFilter(insertFile->Filter, formats, {}, nullptr, {});
    EXPECT_NE(std::find(formats.begin(), formats.end(), ffiHTML), formats.end());

    MessageAnswers answers;
    ASSERT_TRUE(insertFile->InsertFile(*editor, dir.file("seite.htm"), 0, ffiHTML));
    EXPECT_TRUE(answers.texts.empty());
    ASSERT_EQ(asked.size(), 1u);
    // Both paths are cleaned first, so that a different spelling of the same path does not count
    // as a difference.
    EXPECT_EQ(QDir::cleanPath(asked[0]),
              QDir::cleanPath(QString::fromStdString(dir.file("bilder/blau.png"))));
    int pictures = 0;
    for (const platform::RichItem &item : editor->richDocument().items())
        if (item.isPicture()) {
            ++pictures;
            EXPECT_EQ(item.Picture.Graphic.graphic->size(), QSize(4, 3));
        }
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("Vor ")));
    // The page's folder was needed during the import alone; left in the shared importer it would
    // become the base for the next HTML.
    EXPECT_TRUE(importer.BasePath.isEmpty());

    // Without a handler of its own the editor gets the command's picture import for the insert
    // (the local file read at its size) and is left without one afterwards.
    editor->OnImportPicture = nullptr;
    editor->richDocument().clear();
    ASSERT_TRUE(insertFile->InsertFile(*editor, dir.file("seite.htm"), 0, ffiHTML));
    EXPECT_TRUE(answers.texts.empty());
    // Still one request from the first insertion: the handler that counts was removed, so the
    // picture of the second came through the command's own import.
    EXPECT_EQ(asked.size(), 1u);
    std::vector<QSize> sizes;
    for (const platform::RichItem &item : editor->richDocument().items())
        if (item.isPicture())
            sizes.push_back(item.Picture.Graphic.graphic->size());
    EXPECT_EQ(sizes, std::vector<QSize>{QSize(4, 3)});
    EXPECT_FALSE(editor->OnImportPicture);
}

} // namespace
