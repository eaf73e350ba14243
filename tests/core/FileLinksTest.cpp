#include "core/FileLinks.h"
#include "core/FileAccess.h"
#include "core/FileDialogServices.h"
#include "core/FileLinksClipboard.h"
#include "core/FileLinksCommands.h"

#include "core/ProgramFolders.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "support/RecordingFileDialogs.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempDir;

namespace {

// One call that reached the replaced document opener. The fixture appends these in call order, so
// a test can match opened[0], opened[1] and so on with the links it opened.
struct OpenCall
{
    std::string verb;
    std::string target;
    bool asProgram = false;
};

// A program folder, a shared-documents folder holding the client root, a share and an internal
// folder; root 0 is the share and root 1 the internal folder.
class FileLinksTest : public ::testing::Test
{
protected:
    // Order matters here: the folders and the special folder source must be in place before the
    // roots are saved, because the roots file lies below docsDir(). The services receive pointers
    // to fixture members, which ties their registration to the life of this object.
    void SetUp() override
    {
        // The old value is copied into a string before setenv runs, since the pointer getenv
        // returned may no longer be valid after the variable changes.
        if (const char *old = std::getenv("TARVO_PROGRAM_DIR"))
            savedProgramDir = old;
        ::setenv("TARVO_PROGRAM_DIR", programDir().c_str(), 1);
        std::filesystem::create_directories(programDir());
        std::filesystem::create_directories(docsDir());
        std::filesystem::create_directories(share + "Sub Dir");
        std::filesystem::create_directories(intern);
        // The folder number is ignored, so whichever special folder is asked for, the answer is
        // docsDir(). The lambda captures this and must be withdrawn before the fixture goes away.
        core::setSpecialFolderSourceForTests([this](int) { return docsDir(); });
        core::registerUiServices(&ui);
        core::registerFileDialogServices(&dialogs);
        // From here on opening a document records the call and starts nothing. A test that needs
        // the real start has to pass nullptr first.
        core::setDocumentOpenerForTests(
            [this](const std::string &verb, const std::string &target, bool asProgram) {
                opened.push_back({verb, target, asProgram});
            });
        // The key is part of the roots file's name, so it has to be set before Save(): "Firma"
        // leads to Firma_InternalRootsSetupFile.TXT, the file rootsFile() names.
        core::SetInternalRootsKey("Firma");
        core::TInternalRootClass roots;
        roots.Roots = {share, intern};
        roots.Save();
    }

    // Runs before the members are destroyed, so no registered pointer or lambda outlives the
    // object it refers to. A new process-wide setting made in SetUp needs its counterpart here.
    void TearDown() override
    {
        core::setDocumentOpenerForTests(nullptr);
        core::registerFileDialogServices(nullptr);
        core::registerUiServices(nullptr);
        core::setSpecialFolderSourceForTests(nullptr);
        // Puts the key back to empty, so that code running after this test does not go on using
        // the name of a roots file in a deleted folder.
        core::SetInternalRootsKey("");
        if (savedProgramDir)
            ::setenv("TARVO_PROGRAM_DIR", savedProgramDir->c_str(), 1);
        else
            ::unsetenv("TARVO_PROGRAM_DIR");
        QApplication::clipboard()->clear();
    }

    // Ends in a slash, unlike docsDir(), so file names can be appended directly; whoever extends
    // docsDir() has to supply the slash.
    std::string programDir() const { return dir.file("prog/"); }
    std::string docsDir() const { return dir.file("docs"); }
    // Spelled out for the key "Firma" and independent of InternalRootsSetupFileName(). A test that
    // sets another key must build its own expected path, as the first test does.
    std::string rootsFile() const
    {
        return docsDir()
               + "/QZ-ClientRoot/default/VantorQZ.Network.Alias.Docs/"
                 "Firma_InternalRootsSetupFile.TXT";
    }
    // Takes a Windows-1252 path, creates missing parent folders and writes the file under its
    // on-disk spelling from osPath(). It returns the path as given, not the on-disk form, so the
    // result can be compared directly with what the core functions deliver.
    static std::string touch(const std::string &path, const std::string &bytes = "x")
    {
        std::filesystem::create_directories(
            std::filesystem::path(platform::osPath(path)).parent_path());
        testsupport::writeFileBytes(platform::osPath(path), bytes);
        return path;
    }
    // Converts the clipboard's URLs to Windows-1252 paths, the form touch() returns, and keeps
    // their order. A URL that is not a local file would show up as an empty string, since
    // toLocalFile() yields nothing for it.
    static std::vector<std::string> clipboardFiles()
    {
        std::vector<std::string> files;
        for (const QUrl &url : QApplication::clipboard()->mimeData()->urls())
            files.push_back(platform::Cp1252::fromQString(url.toLocalFile()));
        return files;
    }

    // Must stay ahead of share and intern: members are initialised in declaration order, and both
    // take their paths from dir. It is also destroyed after them.
    TempDir dir;
    // The trailing slash is part of the value. Tests append names directly, and the alias [SERVER]
    // replaces this whole text, slash included: share + "a.pdf" becomes [SERVER]a.pdf.
    const std::string share = dir.file("share/");
    const std::string intern = dir.file("intern/");
    testsupport::RecordingUi ui;
    testsupport::RecordingFileDialogs dialogs;
    std::vector<OpenCall> opened;
    // Without a value the variable was not set before the test, and TearDown unsets it again; an
    // empty string would mean it was set but empty.
    std::optional<std::string> savedProgramDir;
};

// Loading roots when no file exists must create one with a line per root. The key also shows the
// file name rule: colon, backslash and slash are dropped while the blank stays, so "C:\Daten/Firma
// 2" becomes "CDatenFirma 2".
TEST_F(FileLinksTest, RootsFileIsCreatedOnFirstUseWithTwoEmptyLines)
{
    std::filesystem::remove(rootsFile());
    core::SetInternalRootsKey("C:\\Daten/Firma 2");
    const std::string expected = docsDir()
                                 + "/QZ-ClientRoot/default/VantorQZ.Network.Alias.Docs/"
                                   "CDatenFirma 2_InternalRootsSetupFile.TXT";
    EXPECT_EQ(core::InternalRootsSetupFileName(), expected);
    core::TInternalRootClass roots;
    roots.Load();
    EXPECT_EQ(roots.Roots[0], "");
    EXPECT_EQ(roots.Roots[1], "");
    // Two empty roots are stored as two bare line ends. The line position is the root index, so an
    // empty root still needs its line.
    EXPECT_EQ(testsupport::readFileBytes(expected), "\r\n\r\n");
}

// Load() writes its corrections back to the file. The one stored line gains its slash and the
// absent second line is added as an empty one. The empty root gets no slash; with one it would
// name the top of the file system.
TEST_F(FileLinksTest, RootsGetATrailingSlashAndAMissingLineIsEmpty)
{
    testsupport::writeFileBytes(rootsFile(), "/srv/dokumente\r\n");
    core::TInternalRootClass roots;
    roots.Load();
    EXPECT_EQ(roots.Roots[0], "/srv/dokumente/");
    EXPECT_EQ(roots.Roots[1], "");
    EXPECT_EQ(testsupport::readFileBytes(rootsFile()), "/srv/dokumente/\r\n\r\n");
}

// A roots file in the program folder is taken over when the client root has none: its contents
// arrive unchanged at the new place and the old file disappears.
TEST_F(FileLinksTest, RootsFileLeftInTheProgramFolderMovesToTheClientRoot)
{
    // SetUp has already saved a roots file here. It has to go, or Load() would find this one in
    // place and the case of the older location would not arise.
    std::filesystem::remove(rootsFile());
    const std::string old = programDir() + "Firma_InternalRootsSetupFile.TXT";
    testsupport::writeFileBytes(old, "/alt/server/\r\n/alt/intern/\r\n");
    core::TInternalRootClass roots;
    roots.Load();
    EXPECT_EQ(roots.Roots[0], "/alt/server/");
    EXPECT_EQ(roots.Roots[1], "/alt/intern/");
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(testsupport::readFileBytes(rootsFile()), "/alt/server/\r\n/alt/intern/\r\n");
}

TEST_F(FileLinksTest, AliasFormsOfPathsWithBlanks)
{
    struct Case
    {
        std::string path;
        // A bit mask: AliasLink and AliasLineBreak can be combined, and 0 asks for the bare alias
        // form.
        int options;
        // Says which root may be replaced. A path below the other root passes through as a full
        // path.
        int root;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {share + "a b.pdf", core::AliasLink, core::RootServer, "file://[SERVER]a*b.pdf"},
        {share + "a b.pdf", 0, core::RootServer, "[SERVER]a b.pdf"},
        {share + "a.pdf", core::AliasLineBreak, core::RootServer, "[SERVER]a.pdf\r\n"},
        {intern + "x y/z.txt",
         core::AliasLink | core::AliasLineBreak,
         core::RootIntern,
         "file://[INTERN]x*y/z.txt\r\n"},
        // The root of the other index is not replaced.
        {intern + "z.txt", 0, core::RootServer, intern + "z.txt"},
        // A path already in alias form keeps it.
        {"[INTERN]q.txt", core::AliasLink, core::RootServer, "file://[INTERN]q.txt"},
        {"/anderswo/a b.txt", core::AliasLink, core::RootServer, "file:///anderswo/a*b.txt"},
    };
    for (const Case &c : cases) {
        std::string text;
        core::ToAliasLinkText(c.path, c.options, c.root, text);
        EXPECT_EQ(text, c.expected) << c.path;
    }
    std::string both;
    // The list form applies the same options to each file and joins the results without a
    // separator of its own, so the line break bit is what puts the two links on separate lines.
    core::FilesToAliasLinkText({share + "a.pdf", share + "b c.pdf"},
                               core::AliasLink | core::AliasLineBreak,
                               core::RootServer,
                               both);
    EXPECT_EQ(both, "file://[SERVER]a.pdf\r\nfile://[SERVER]b*c.pdf\r\n");
}

// A file whose name or folder contains blanks must survive the whole way: path to link, link to
// path, and link embedded in a sentence back to the same path. Both roots take part, because they
// use different aliases.
TEST_F(FileLinksTest, LinkRoundTripThroughBothAliases)
{
    const std::string served = touch(share + "Sub Dir/a b.pdf");
    const std::string internal = touch(intern + "Notiz 1.txt");
    core::TInternalRootClass roots;
    roots.Load();
    for (const auto &[path, root] :
         {std::pair{served, core::RootServer}, std::pair{internal, core::RootIntern}}) {
        std::string link;
        core::ToAliasLinkText(path, core::AliasLink, root, link);
        // A blank ends a link in running text. Were one left in the link, the extraction below
        // would cut the name short and find no such file.
        EXPECT_EQ(link.find(' '), std::string::npos) << link;
        std::string resolved;
        core::ResolveAliasPath(roots, link, true, resolved);
        EXPECT_EQ(resolved, path);
        EXPECT_TRUE(core::IsResolvableLink(link));

        std::vector<std::string> found;
        // The words on both sides and the line break check that the link is cut out exactly. What
        // comes back need not equal the link text, so it is resolved again before comparing.
        core::ExtractFileLinks("Siehe " + link + " und den Rest\r\nder Notiz.", found, "");
        ASSERT_EQ(found.size(), 1u) << link;
        std::string again;
        core::ResolveAliasPath(roots, found[0], true, again);
        EXPECT_EQ(again, path);
    }
    EXPECT_EQ(ui.busyDepth, 0);
}

// Covers the flag of ResolveAliasPath. With true the target must exist as a file, otherwise the
// result is empty; with false a web address comes back unchanged. The variable is reused
// throughout, so the empty results also show that an earlier value is overwritten.
TEST_F(FileLinksTest, ResolvingPlainPathsDoubleSlashesAndAddresses)
{
    const std::string file = touch(share + "docs.pdf");
    core::TInternalRootClass roots;
    roots.Load();
    std::string path;
    // The scheme is recognised in capitals too, and a full path behind it needs no alias.
    core::ResolveAliasPath(roots, "FILE://" + file, true, path);
    EXPECT_EQ(path, file);
    // Two leading slashes stand for the server root: "//docs.pdf" resolves to share + "docs.pdf".
    core::ResolveAliasPath(roots, "//docs.pdf", true, path);
    EXPECT_EQ(path, file);
    core::ResolveAliasPath(roots, "file://[SERVER]fehlt.pdf", true, path);
    EXPECT_EQ(path, "");
    core::ResolveAliasPath(roots, "http://example.org/a.pdf", true, path);
    EXPECT_EQ(path, "");
    core::ResolveAliasPath(roots, "http://example.org/a.pdf", false, path);
    EXPECT_EQ(path, "http://example.org/a.pdf");
    // The folder variant turns '*' back into a blank and keeps the trailing slash. It accepts
    // folders alone, so an existing file gives an empty result.
    core::ResolveAliasFolder(roots, "file://[SERVER]Sub*Dir/", path);
    EXPECT_EQ(path, share + "Sub Dir/");
    core::ResolveAliasFolder(roots, "file://[SERVER]docs.pdf", path);
    EXPECT_EQ(path, "");
}

TEST_F(FileLinksTest, ExtractSkipsMissingTargetsAndFiltersByExtension)
{
    touch(share + "a.pdf");
    touch(share + "b.doc");
    const std::string text = "file://[SERVER]a.pdf file://[SERVER]fehlt.pdf\nfile://[SERVER]b.doc";
    std::vector<std::string> all;
    core::ExtractFileLinks(text, all, "");
    EXPECT_EQ(all, (std::vector<std::string>{"[SERVER]a.pdf", "[SERVER]b.doc"}));
    std::vector<std::string> pdfOnly;
    // The filter is a semicolon-separated list of extensions with their dots; an empty filter lets
    // each existing target through. Here b.doc exists but matches neither entry.
    core::ExtractFileLinks(text, pdfOnly, ".pdf;.txt");
    EXPECT_EQ(pdfOnly, (std::vector<std::string>{"[SERVER]a.pdf"}));
    std::vector<std::string> none;
    core::ExtractFileLinks("", none, "");
    core::ExtractFileLinks("kein Link hier", none, "");
    EXPECT_TRUE(none.empty());
}

TEST_F(FileLinksTest, AliasesInListsAndNoDuplicates)
{
    const std::string file = touch(share + "a b.pdf");
    std::vector<std::string> list = {"[SERVER]a b.pdf", "[INTERN]x.txt", "//a b.pdf"};
    // Just the roots named in the call are resolved, so [INTERN] stays as it is. Both [SERVER] and
    // the double slash count as the server root, and the two equal results remain: resolving a
    // list does not remove duplicates.
    core::ResolveAliasesInList(list, {core::RootServer});
    EXPECT_EQ(list, (std::vector<std::string>{file, "[INTERN]x.txt", file}));

    std::vector<std::string> added;
    core::AddFileAsAlias(file, added, core::RootServer);
    core::AddFileAsAlias(file, added, core::RootServer);
    // Entries are compared in alias form and without regard to case. The spelling that was added
    // first stays in the list.
    core::AddFileAsAlias("[server]A B.PDF", added, core::RootServer);
    EXPECT_EQ(added, (std::vector<std::string>{"[SERVER]a b.pdf"}));
}

// The message shows the target in alias form with the blanks restored, cut to its end. The text
// has 72 characters, so the first 22 go and the display begins with "em sehr langen Namen/".
TEST_F(FileLinksTest, MissingTargetShowsItsLast50Characters)
{
    const std::string link
        = "file://[SERVER]Ordner*mit*einem*sehr*langen*Namen/und*einer*Datei*die*fehlt.pdf";
    core::OpenDocumentLink(link);
    std::string shown = "[SERVER]Ordner mit einem sehr langen Namen/und einer Datei die fehlt.pdf";
    shown = shown.substr(shown.size() - 50);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The two dots are put in front even when nothing was cut; the message for the short name
    // Kaputt.exe further down has them as well.
    EXPECT_EQ(ui.messages[0], "\".." + shown + "\"<BR><B>nicht vorhanden.</B>");
    EXPECT_TRUE(opened.empty());
}

// Six calls lead to five recorded ones, as a link of blanks is ignored without a message. The verb
// is "open" unless the caller gives another, and a folder is opened with "explore".
TEST_F(FileLinksTest, OpeningFilesFoldersAndPrograms)
{
    const std::string file = touch(share + "a b.pdf");
    const std::string program = touch(share + "Tool.EXE");
    ::chmod(program.c_str(), 0755);
    core::OpenDocumentLink("  ");
    core::OpenDocumentLink("file://[SERVER]a*b.pdf");
    core::OpenDocumentLink("file://[SERVER]a*b.pdf", "print");
    core::OpenDocumentLink("file://[SERVER]Sub*Dir/");
    core::OpenDocumentLink("file://[SERVER]Tool.EXE");
    core::OpenDocumentLink("http://example.org/");
    // Has to be an ASSERT: the lines below index opened up to 4 and would read past its end if a
    // call were missing.
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[0].verb, "open");
    EXPECT_EQ(opened[0].target, file);
    EXPECT_EQ(opened[1].verb, "print");
    EXPECT_EQ(opened[2].verb, "explore");
    EXPECT_EQ(opened[2].target, share + "Sub Dir/");
    // Tool.EXE counts as a program because of its extension, in either case, together with the
    // execute permission set above.
    EXPECT_TRUE(opened[3].asProgram);
    EXPECT_EQ(opened[3].target, program);
    EXPECT_FALSE(opened[4].asProgram);
    EXPECT_EQ(opened[4].target, "http://example.org/");
    EXPECT_TRUE(ui.messages.empty());
}

// A web address typed without a scheme reaches the opener as an http address; addresses with
// a scheme and text that only contains "www." go on as they are.
TEST_F(FileLinksTest, AWebAddressWithoutASchemeOpensAsHttp)
{
    const struct
    {
        const char *link;
        const char *opened;
    } cases[] = {
        {"www.example.de", "http://www.example.de"},
        {"  WWW.Example.de/pfad?a=1 ", "http://WWW.Example.de/pfad?a=1"},
        {"https://www.example.de", "https://www.example.de"},
        {"mailto:www.info@example.de", "mailto:www.info@example.de"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        // The recorder belongs to the fixture and would otherwise still hold the call of the
        // previous case.
        opened.clear();
        core::OpenDocumentLink(c.link);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].target, c.opened);
        EXPECT_FALSE(opened[0].asProgram);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Two things make a program: the file itself ends in .exe, in either case, and it may be executed.
// The first two cases have ".exe" in a folder name, which must not count; in the second even the
// execute permission is set.
TEST_F(FileLinksTest, OnlyAProgramFileIsStartedAsAProgram)
{
    struct Case
    {
        const char *link;
        const char *file;
        mode_t mode;
        bool asProgram;
    };
    const Case cases[] = {
        {"file://[SERVER]Kunde.Exempel/Angebot.pdf", "Kunde.Exempel/Angebot.pdf", 0644, false},
        {"file://[SERVER]Daten.exe/Liste.txt", "Daten.exe/Liste.txt", 0755, false},
        {"file://[SERVER]Setup.exe", "Setup.exe", 0644, false}, // not runnable here
        {"file://[SERVER]Start.exe", "Start.exe", 0755, true},
        {"file://[SERVER]Werkzeug.EXE", "Werkzeug.EXE", 0700, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        const std::string file = touch(share + c.file);
        // The mode is set explicitly because a freshly written file normally has no execute
        // permission, whatever its name.
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        opened.clear();
        core::OpenDocumentLink(c.link);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].target, file);
        EXPECT_EQ(opened[0].asProgram, c.asProgram);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FileLinksTest, ProgramIsReallyStartedAndAFailedStartIsReported)
{
    // Passing nullptr brings back the real opener, so the link below starts an actual process.
    core::setDocumentOpenerForTests(nullptr);
    // The script creates an empty file named after its own path plus ".lief", which proves that it
    // ran. The blank in its name checks that the path reaches the system in one piece.
    const std::string program = touch(share + "Start Hier.exe", "#!/bin/sh\n: > \"$0.lief\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    core::OpenDocumentLink("file://[SERVER]Start*Hier.exe");
    // The process runs on its own, so its file may appear after OpenDocumentLink has returned. The
    // loop looks every 5 milliseconds and gives up after 60 seconds; the steady clock keeps that
    // limit independent of changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    while (!core::FileExists(program + ".lief")
           && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(core::FileExists(program + ".lief"));
    EXPECT_TRUE(ui.messages.empty());

    // Runnable by its mode, but no program the system can start.
    const std::string broken = touch(share + "Kaputt.exe",
                                     std::string("\x7f"
                                                 "ELF kaputt",
                                                 11));
    ASSERT_EQ(::chmod(broken.c_str(), 0755), 0);
    core::OpenDocumentLink("file://[SERVER]Kaputt.exe");
    // A failed start is reported with the same text as a missing file, and the earlier successful
    // start has left no message behind.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "\"..[SERVER]Kaputt.exe\"<BR><B>nicht vorhanden.</B>");
}

// Copied files are offered in three forms at once, so that file managers as well as plain text
// fields can take them. Pasting them back then gives list entries.
TEST_F(FileLinksTest, ClipboardHoldsTheFilesAsUriListAndText)
{
    const std::string a = touch(share + "a b.pdf");
    // The byte E4 is the Windows-1252 "ä". In the URL it must appear as UTF-8, percent-encoded as
    // %C3%A4.
    const std::string b = touch(intern + "\xE4.txt");
    core::CopyFilesToClipboard({a, b});
    // The clipboard owns this object, so the pointer may be used just until the clipboard contents
    // change.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    EXPECT_EQ(clipboardFiles(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(platform::Cp1252::fromQString(data->text()), a + "\r\n" + b + "\r\n");
    EXPECT_TRUE(data->urls().at(1).toString(QUrl::FullyEncoded).endsWith("/intern/%C3%A4.txt"));
    // GTK-family file managers paste their own form: "copy", then the same URIs a line each.
    const QList<QByteArray> copied = data->data("x-special/gnome-copied-files").split('\n');
    // The separator stands between the lines and not after the last one; a trailing line feed
    // would give a fourth, empty part.
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[0], "copy");
    EXPECT_EQ(copied[1], data->urls().at(0).toEncoded());
    EXPECT_EQ(copied[2], data->urls().at(1).toEncoded());

    std::vector<std::string> pasted;
    EXPECT_TRUE(core::PasteFileLinks(pasted));
    // Pasting shortens paths below the server root to their alias. The file in the internal folder
    // is kept as a full path.
    EXPECT_EQ(pasted, (std::vector<std::string>{"[SERVER]a b.pdf", b}));
}

TEST_F(FileLinksTest, PastedFolderAddsItsFilesSubFoldersFirst)
{
    touch(share + "Sub Dir/inner.txt");
    touch(share + "top.txt");
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(platform::Cp1252::toQString(share))});
    // The clipboard takes ownership of the data, hence release(); a unique_ptr that kept it would
    // delete it a second time.
    QApplication::clipboard()->setMimeData(data.release());
    std::vector<std::string> pasted;
    EXPECT_TRUE(core::PasteFileLinks(pasted));
    EXPECT_EQ(pasted, (std::vector<std::string>{"[SERVER]Sub Dir/inner.txt", "[SERVER]top.txt"}));
}

// The links make the folder tree endless by name: self1/self2/self1 and so on all lead to the same
// folder. Without a record of the folders already visited, the walk would list the same two files
// again under new names.
TEST_F(FileLinksTest, FolderWithLinksBackToItselfIsWalkedOnce)
{
    touch(share + "Sub/inner.txt");
    touch(share + "top.txt");
    // Two links to the folder itself and one from below back up to it.
    for (const std::string &link : {share + "self1", share + "self2", share + "Sub/back"})
        ASSERT_EQ(::symlink(share.c_str(), link.c_str()), 0) << link;
    const std::vector<std::string> once{"[SERVER]Sub/inner.txt", "[SERVER]top.txt"};

    std::vector<std::string> walked;
    core::AddFolderFiles(walked, share);
    EXPECT_EQ(walked, once);

    // The second dropped item is a link to the first, so the record of visited folders has to
    // cover the whole drop and not just one item.
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(platform::Cp1252::toQString(share)),
                  QUrl::fromLocalFile(platform::Cp1252::toQString(share + "self1"))});
    std::vector<std::string> dropped;
    EXPECT_EQ(core::AddDroppedFiles(dropped, &drop), 0);
    EXPECT_EQ(dropped, once);
}

// The drop's list finds lines without regard to case (umlauts too), in the alias form and in
// the form the path was dropped in, lines that were in the list before and lines it added.
TEST_F(FileLinksTest, AliasFileListFindsEveryFormOfALineOnce)
{
    core::TInternalRootClass roots;
    roots.Load();
    std::vector<std::string> list{"[SERVER]\xC4rger.pdf", share + "raw.pdf"};
    // Works on the caller's list, which is why the additions can be read from list afterwards.
    // Lines that are already there are known from the start.
    core::TAliasFileList files(roots, list);
    const struct
    {
        std::string path;
        bool added;
    } cases[] = {
        {share + "\xE4RGER.PDF", false}, // the alias line, other case
        {share + "RAW.pdf", false},      // the line in its dropped form
        {share + "neu.pdf", true},
        {share + "NEU.PDF", false}, // the line it added itself
        {share + "neu.pd", true},   // a prefix is another file
    };
    for (const auto &c : cases)
        EXPECT_EQ(files.Add(c.path, core::RootServer), c.added) << c.path;
    // Lines that were there before keep their form, raw.pdf with its full path included. New lines
    // are appended in alias form.
    EXPECT_EQ(list,
              (std::vector<std::string>{
                  "[SERVER]\xC4rger.pdf", share + "raw.pdf", "[SERVER]neu.pdf", "[SERVER]neu.pd"}));
}

// Past the table's first sizes every line is still found: lines that were in the list before,
// lines added before and after each growth, in both forms and either case.
TEST_F(FileLinksTest, AliasFileListFindsLinesAcrossItsGrowth)
{
    core::TInternalRootClass roots;
    roots.Load();
    std::vector<std::string> list{"[SERVER]Alt.pdf"};
    core::TAliasFileList files(roots, list);
    // Large enough to make the table grow repeatedly while lines are being added.
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(files.Add(share + "Beleg \xE4" + std::to_string(i) + ".pdf", core::RootServer))
            << i;
    // Asks again in the other case for every seventh line, spread over the whole range, so that
    // lines from before and after a growth are both looked up.
    for (int i = 0; i < count; i += 7)
        EXPECT_FALSE(files.Add(share + "BELEG \xC4" + std::to_string(i) + ".PDF", core::RootServer))
            << i;
    EXPECT_FALSE(files.Add(share + "ALT.PDF", core::RootServer));
    EXPECT_TRUE(files.Add(share + "Beleg \xE4" + std::to_string(count) + ".pdf", core::RootServer));
    // 3002 lines: the one from before, the 3000 of the loop and the last one added. The rejected
    // lookups must not have added anything.
    ASSERT_EQ(list.size(), static_cast<std::size_t>(count + 2));
    EXPECT_EQ(list[1],
              "[SERVER]Beleg \xE4"
              "0.pdf");
}

// Three lines are expected: the one already present, the inner file and the link that leads
// outside. The file behind that link must not appear, because the walk does not follow links out
// of the dropped folder.
TEST_F(FileLinksTest, DroppedFolderKeepsItsWalkInsideAndListsEachFileOnce)
{
    touch(share + "Sub/inner.txt");
    touch(share + "top.txt");
    touch(dir.file("outside/secret.txt"));
    // Out of the dropped folder (listed as the link itself), and two ways back into it.
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), (share + "out").c_str()), 0);
    ASSERT_EQ(::symlink((share + "Sub").c_str(), (share + "twin").c_str()), 0);
    ASSERT_EQ(::symlink(share.c_str(), (share + "Sub/up").c_str()), 0);
    // Already in the list in another case: not added again.
    std::vector<std::string> list{"[server]TOP.TXT"};
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(platform::Cp1252::toQString(share))});
    EXPECT_EQ(core::AddDroppedFiles(list, &drop), 0);
    ASSERT_EQ(list.size(), 3u) << testing::PrintToString(list);
    // Compares exactly, including case, and demands a single occurrence, so a line that was added
    // twice fails too.
    const auto holds = [&list](const std::string &line) {
        return std::count(list.begin(), list.end(), line) == 1;
    };
    // The inner file once, by whichever way into its folder the walk met first.
    EXPECT_TRUE(holds("[SERVER]Sub/inner.txt") != holds("[SERVER]twin/inner.txt"))
        << testing::PrintToString(list);
    EXPECT_TRUE(holds("[SERVER]out"));
    EXPECT_TRUE(holds("[server]TOP.TXT"));
    EXPECT_TRUE(ui.messages.empty());
}

// The lists hold Windows-1252 text, so a name that cannot be written in it has to be left out. The
// user is told once per drop, with a count and the names, instead of the files vanishing silently.
TEST_F(FileLinksTest, DroppedNamesWithoutAWindows1252SpellingAreLeftOutAndNamedOnce)
{
    touch(share + "ok.txt");
    touch(share + "M\xFCller.pdf"); // composed: Windows-1252 spells it
    const std::string os = platform::osPath(share);
    // UTF-8 bytes of a name whose first letter does not exist in Windows-1252. The literal is
    // split because the d that follows would be read as part of the hex escape.
    const std::string lodz = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA.pdf";
    // Written through the on-disk path, not with touch(), which expects a Windows-1252 name and
    // could not express these.
    testsupport::writeFileBytes(os + lodz, "x");
    testsupport::writeFileBytes(os + "Mu\xCC\x88ller.pdf", "x"); // decomposed umlaut
    testsupport::writeFileBytes(os + "Latin\xFC.txt", "x");      // bytes of an old share
    // A folder with such a name is left out as a whole and counts once. Its inner.txt is neither
    // listed nor counted.
    std::filesystem::create_directories(os + "\xC5\xBB\xC3\xB3\xC5\x82w");
    testsupport::writeFileBytes(os + "\xC5\xBB\xC3\xB3\xC5\x82w/inner.txt", "x");
    testsupport::writeFileBytes(platform::osPath(intern) + lodz, "x");

    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        std::vector<std::string> listed;
        std::size_t count;
        // Characters missing from Windows-1252 are shown as numeric HTML entities, for example
        // &#321; for the letter U+0141, and the rest stays as it is. A skipped folder is marked by
        // its trailing slash.
        std::vector<std::string> named;
    } cases[] = {
        {"a folder",
         {QUrl::fromLocalFile(platform::Cp1252::toQString(share))},
         {"[SERVER]M\xFCller.pdf", "[SERVER]ok.txt"},
         4,
         {"&#321;\xF3"
          "d&#378;.pdf",
          "Mu&#776;ller.pdf",
          "Latin\xFC.txt",
          "&#379;\xF3&#322;w/"}},
        {"a file",
         {QUrl::fromLocalFile(QString::fromUtf8(platform::osPath(intern) + lodz))},
         {},
         1,
         {"&#321;\xF3"
          "d&#378;.pdf"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        std::vector<std::string> list;
        QMimeData drop;
        drop.setUrls(c.urls);
        EXPECT_EQ(core::AddDroppedFiles(list, &drop), 0);
        // Folder entries arrive in no fixed order, so the list is sorted before it is compared.
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, c.listed);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string &message = ui.messages[0];
        // rfind with start position 0 can match at the very beginning only, so this checks how the
        // message starts. The wording changes between singular and plural with the count.
        EXPECT_EQ(message.rfind("<B>" + std::to_string(c.count)
                                    + (c.count == 1 ? " Datei wurde" : " Dateien wurden")
                                    + " nicht \xFC"
                                      "bernommen:</B>",
                                0),
                  0u)
            << message;
        for (const std::string &name : c.named)
            EXPECT_NE(message.find("<BR>" + name), std::string::npos) << name << " in " << message;
    }
}

// The share holds twelve files, six of them in Sub, and loose.txt makes thirteen. The cap counts
// additions, not the length of the list.
TEST_F(FileLinksTest, DropEndsAtTheFileCapWithAMessage)
{
    for (int i = 0; i < 6; ++i) {
        touch(share + "Sub/" + std::to_string(i) + ".txt");
        touch(share + std::to_string(i) + ".txt");
    }
    const std::string loose = touch(intern + "loose.txt");
    // Files the list holds already do not count towards the cap.
    std::vector<std::string> list{"[SERVER]Sub/0.txt"};
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(platform::Cp1252::toQString(share)),
                  QUrl::fromLocalFile(platform::Cp1252::toQString(loose))});
    EXPECT_EQ(core::AddDroppedFiles(list, &drop, 8), 0);
    // One line from before plus eight additions. Sub/0.txt is met again on the walk but uses up
    // none of the eight.
    ASSERT_EQ(list.size(), 9u);
    // The sub-folder's files come first: the five new ones, then three of the folder's own.
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_TRUE(list[i].starts_with("[SERVER]Sub/")) << list[i];
    // The cap was reached inside the first dropped folder, so the second dropped item is not
    // taken.
    EXPECT_EQ(std::count(list.begin(), list.end(), loose), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("ersten 8 Dateien"), std::string::npos) << ui.messages[0];

    // Below the cap: everything, no message.
    std::vector<std::string> all;
    // Into an empty list all thirteen files are new. Reaching the cap of 13 exactly leaves nothing
    // out and so gives no message; the one still counted comes from the first drop.
    EXPECT_EQ(core::AddDroppedFiles(all, &drop, 13), 0);
    EXPECT_EQ(all.size(), 13u);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(FileLinksTest, PasteStopsAtTheFirstTextLineThatIsNoFile)
{
    const std::string a = touch(share + "a.pdf");
    // With plain text and no URLs on the clipboard, the text is read line by line as paths, up to
    // the first line that names no file.
    QApplication::clipboard()->setText(platform::Cp1252::toQString(a + "\r\nkein Pfad\r\n" + a));
    std::vector<std::string> pasted;
    EXPECT_TRUE(core::PasteFileLinks(pasted));
    EXPECT_EQ(pasted, (std::vector<std::string>{"[SERVER]a.pdf"}));
    QApplication::clipboard()->setText("kein Pfad");
    std::vector<std::string> none;
    // The result tells whether something was pasted; here the very first line already fails.
    EXPECT_FALSE(core::PasteFileLinks(none));
    EXPECT_TRUE(none.empty());
}

TEST_F(FileLinksTest, DroppedFiles)
{
    const std::string a = touch(intern + "a.txt");
    std::vector<std::string> list;
    // The result 1 means that the drop carried no files, either because there was no data at all
    // or because it held text alone.
    EXPECT_EQ(core::AddDroppedFiles(list, nullptr), 1);
    QMimeData textOnly;
    textOnly.setText("a.txt");
    EXPECT_EQ(core::AddDroppedFiles(list, &textOnly), 1);
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(platform::Cp1252::toQString(a)),
                  QUrl::fromLocalFile(platform::Cp1252::toQString(intern + "fehlt.txt"))});
    // Data with URLs counts as handled and gives 0, even though one of the two files is missing
    // and is left out without an error.
    EXPECT_EQ(core::AddDroppedFiles(list, &drop), 0);
    EXPECT_EQ(list, (std::vector<std::string>{a}));
}

// Several links in a text go straight to the clipboard, in the order of the text, and the words
// between them are ignored. A text without a link returns false, so the caller knows that nothing
// was exported.
TEST_F(FileLinksTest, CopyCommandWithTwoLinksPutsBothOnTheClipboard)
{
    const std::string a = touch(share + "a.pdf");
    const std::string b = touch(share + "b c.pdf");
    EXPECT_TRUE(core::ExportLinkedFiles("  file://[SERVER]a.pdf und file://[SERVER]b*c.pdf  ", 0));
    EXPECT_EQ(clipboardFiles(), (std::vector<std::string>{a, b}));
    EXPECT_FALSE(core::ExportLinkedFiles("ohne Link", 0));
}

// A single link opens a save dialog instead, with the stored folder and the linked file's own name
// proposed. The three calls use up one prepared answer each, all naming the same target.
TEST_F(FileLinksTest, CopyCommandWithOneLinkCopiesToTheChosenFolder)
{
    const std::string source = share + "a b.pdf";
    testsupport::writeFileBytes(source, "PDF-Inhalt");
    const std::string outDir = dir.file("out/");
    std::filesystem::create_directories(outDir);
    core::UserModeWriteString(core::XCopyInitialDirKey, outDir);
    dialogs.answers = {outDir + "kopie.pdf", outDir + "kopie.pdf", outDir + "kopie.pdf"};
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a*b.pdf", 0));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(dialogs.requests[0].save);
    EXPECT_EQ(dialogs.requests[0].defaultFolder, outDir);
    EXPECT_EQ(dialogs.requests[0].initialFile, "a b.pdf");
    EXPECT_EQ(testsupport::readFileBytes(outDir + "kopie.pdf"), "PDF-Inhalt");
    // The stored folder follows the chosen target and keeps its trailing slash.
    EXPECT_EQ(core::UserModeReadString(core::XCopyInitialDirKey, ""), outDir);

    // An existing target is only overwritten after "Ja"; after "Nein" the file goes to the
    // clipboard instead.
    testsupport::writeFileBytes(source, "neu");
    ui.answer = false;
    // Emptied so that the file found on the clipboard below must come from this call.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a*b.pdf", 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              outDir
                  + "kopie.pdf<BR>existiert bereits.<B> \xDC"
                    "berschreiben?");
    EXPECT_EQ(testsupport::readFileBytes(outDir + "kopie.pdf"), "PDF-Inhalt");
    EXPECT_EQ(clipboardFiles(), (std::vector<std::string>{source}));
    ui.answer = true;
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a*b.pdf", 0));
    EXPECT_EQ(testsupport::readFileBytes(outDir + "kopie.pdf"), "neu");
}

// Four exports with two prepared answers: once those are used up, the dialog counts as cancelled.
// The call still returns true, since the link was found and dealt with.
TEST_F(FileLinksTest, CopyDialogProposesTheFolderChosenLastTime)
{
    testsupport::writeFileBytes(share + "a.pdf", "PDF");
    const std::string first = dir.file("erste/");
    const std::string second = dir.file("zweite/");
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    dialogs.answers = {first + "a.pdf", second + "b.pdf"};
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a.pdf", 0));
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a.pdf", 0));
    // Cancelled: the folder stays the last chosen one.
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a.pdf", 0));
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a.pdf", 0));
    ASSERT_EQ(dialogs.requests.size(), 4u);
    // Nothing has been stored yet, so the first dialog proposes no folder. From then on each
    // request shows the folder chosen before it: the second one sees first, the third and fourth
    // see second.
    EXPECT_EQ(dialogs.requests[0].defaultFolder, "");
    EXPECT_EQ(dialogs.requests[1].defaultFolder, first);
    EXPECT_EQ(dialogs.requests[2].defaultFolder, second);
    EXPECT_EQ(dialogs.requests[3].defaultFolder, second);
    // The same purpose every time, and the name of the linked file in the name field.
    for (const auto &request : dialogs.requests) {
        EXPECT_EQ(request.name, dialogs.requests[0].name);
        EXPECT_FALSE(request.name.empty());
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.initialFile, "a.pdf");
    }
    EXPECT_EQ(testsupport::readFileBytes(second + "b.pdf"), "PDF");
    EXPECT_EQ(core::UserModeReadString(core::XCopyInitialDirKey, ""), second);
}

TEST_F(FileLinksTest, CopyErrorIsShownWithThePrefix)
{
    touch(share + "a.pdf");
    // The folder does not exist, and a name of 300 characters is beyond the usual limit of 255
    // bytes, so the copy fails even if missing folders were created.
    dialogs.answers = {dir.file("kein/ordner/") + std::string(300, 'x')};
    EXPECT_TRUE(core::ExportLinkedFiles("file://[SERVER]a.pdf", 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    std::string prefix;
    core::ErrorMessagePrefix(prefix);
    EXPECT_EQ(ui.messages[0].rfind(prefix, 0), 0u) << ui.messages[0];
    // The common prefix alone would not tell the user what went wrong, so some text must follow
    // it.
    EXPECT_GT(ui.messages[0].size(), prefix.size());
}

// The control's text decides: if it contains a link, the linked file is exported, otherwise the
// selected text is copied as in a normal edit.
TEST_F(FileLinksTest, PopupCopyOfAnEditWithoutLinkCopiesItsSelection)
{
    const std::string a = touch(share + "a.pdf");
    // The one linked file is not copied out, so it goes to the clipboard.
    dialogs.answers.clear();
    QLineEdit edit;
    edit.setText("file://[SERVER]a.pdf");
    core::CopyFromPopupControl(&edit);
    EXPECT_EQ(clipboardFiles(), (std::vector<std::string>{a}));
    edit.setText("nur Text");
    // Without a link it is the selection that gets copied, so there has to be one.
    edit.selectAll();
    core::CopyFromPopupControl(&edit);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("nur Text"));
}

// Checks the block byte by byte, because its reader finds the names by offset. The first number,
// 0x14, is 20: the 16 bytes given here and the 4-byte flag for wide characters, after which the
// names start.
TEST(DropFilesTest, BlockBytes)
{
    // The length is passed explicitly since the text contains zero bytes; without it the string
    // would end at the first one.
    const std::string header{"\x14\0\0\0"
                             "\0\0\0\0"
                             "\0\0\0\0"
                             "\0\0\0\0",
                             16};
    std::string ansi;
    core::BuildDropFiles("/x", {"a.txt", "b.txt"}, ansi, false);
    EXPECT_EQ(ansi,
              header + std::string("\0\0\0\0", 4) + std::string("/x/a.txt\0/x/b.txt\0\0", 19));
    std::string slash;
    // A folder that already ends in a slash must not get a second one, so the block is identical.
    core::BuildDropFiles("/x/", {"a.txt", "b.txt"}, slash, false);
    EXPECT_EQ(slash, ansi);
    std::string noFolder;
    core::BuildDropFiles("", {"a.txt"}, noFolder, false);
    // Without a folder the name stands alone, with no slash in front. The names begin at offset
    // 20.
    EXPECT_EQ(noFolder.substr(20), std::string("a.txt\0\0", 7));

    std::string wide;
    core::BuildDropFiles("/x", {"\xE4"}, wide, true);
    // With wide characters the flag is all ones and each character takes two bytes, low byte
    // first. Four characters and two closing zeros make 12 bytes; the Windows-1252 byte E4 becomes
    // the unit E4 00.
    EXPECT_EQ(wide,
              header + std::string("\xFF\xFF\xFF\xFF", 4)
                  + std::string("/\0x\0/\0\xE4\0\0\0\0\0", 12));
}

// A text such as "15" is taken as the number itself, while other names are registered and get
// numbers from 0xC000 up. An empty name gives 0, which stands for no format.
TEST(ClipboardFormatTest, StandardNumbersAndRegisteredNames)
{
    EXPECT_EQ(core::ClipboardFormatByName(""), 0);
    EXPECT_EQ(core::ClipboardFormatByName("15"), 15);
    EXPECT_EQ(core::ClipboardFormatByName("1"), 1);
    const int shell = core::ClipboardFormatByName("Shell IDList Array");
    EXPECT_GE(shell, 0xC000);
    EXPECT_EQ(core::ClipboardFormatByName("shell idlist array"), shell);
    // Not every numeral is accepted as a number: "17" is registered like an ordinary name and gets
    // a number of its own.
    const int other = core::ClipboardFormatByName("17");
    EXPECT_GE(other, 0xC000);
    EXPECT_NE(other, shell);
    EXPECT_EQ(core::ClipboardFormatMimeType(0), "");
    // A standard number was not registered under a name, so it has no MIME type and the result is
    // empty, as it is for 0.
    EXPECT_EQ(core::ClipboardFormatMimeType(15), "");
    EXPECT_EQ(core::ClipboardFormatMimeType(shell), "application/x-qz-shell-idlist-array");
}

// Each of the suite's names keeps the number the registry gives it and travels as its type,
// whatever the letter case it is asked for in.
TEST(ClipboardFormatTest, SuiteNamesTravelAsTheirMimeTypes)
{
    const std::pair<const char *, const char *> table[] = {
        {"HTML Format", "text/html"},
        {"Rich Text Format", "text/rtf"},
        {"CSV", "text/csv"},
        {"UniformResourceLocator", "text/uri-list"},
        {"FileGroupDescriptor", "application/x-qz-filegroupdescriptor"},
        {"FileContents", "application/x-qz-filecontents"},
        {"CF_QZDragDropData", "application/x-qz-dragdrop-data"},
        {"CF_DATAGRIDDATA", "application/x-qz-datagriddata"},
    };
    for (const auto &[name, type] : table) {
        SCOPED_TRACE(name);
        const int number = core::ClipboardFormatByName(name);
        EXPECT_GE(number, 0xC000);
        // Asking in lower case must return the same number and not register a second format beside
        // the first.
        EXPECT_EQ(core::ClipboardFormatByName(platform::Cp1252::lower(name)), number);
        EXPECT_EQ(core::ClipboardFormatMimeType(number), type);
        // The platform layer is asked by name directly, without a number, and has to agree with
        // what core returns for that number.
        EXPECT_EQ(platform::ClipboardMimeType(platform::Cp1252::upper(name)), type);
    }
    // A later layer's name joins the table once; its first type stays.
    platform::RegisterClipboardMimeType("CF_TESTGRIDDATA", "application/x-qz-test-a");
    // Differs from the first registration in case and in type, and must neither replace it nor add
    // a second entry. The name is used by this test alone, because the registration is not undone
    // afterwards.
    platform::RegisterClipboardMimeType("cf_testgriddata", "application/x-qz-test-b");
    EXPECT_EQ(core::ClipboardFormatMimeType(core::ClipboardFormatByName("Cf_TestGridData")),
              "application/x-qz-test-a");
}

} // namespace
