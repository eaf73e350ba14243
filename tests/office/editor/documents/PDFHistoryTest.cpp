/*
 * Drives the window of recently created PDF files, whose entries come from a numbered text file
 * with one path=stamp line per document. Each test writes such a list and calls ShowPDFHistory,
 * which shows either a hint or one window shared by the whole process. The window keeps a pointer
 * to the caller's vector and adds the chosen files there.
 */
#include "editor/documents/PDFHistory.h"

#include "EditorListFixture.h"
#include "core/ProgramFolders.h"
#include "platform/text/FormatSettings.h"
#include "ui/FlatButton.h"

#include "support/CaseNames.h"

#include <QTimer>

#include <filesystem>
#include <set>

using editortest::EditorListTest;
using office::TOrdersPDFHistory;

namespace {

// The literal is split after \xDF because the following e is a hexadecimal digit and would
// otherwise become part of the escape. After \xF6 no split is needed, as n is none.
const std::string kInfo
    = "Aktivieren Sie unter \"Automatische Aktionen\" die automatische PDF-Erstellung, damit "
      "erscheinen alle ab jetzt erstellten PDF-Dokumente hier.<br>Sie k\xF6nnen auch einmalig "
      "einen Wiederholdruck, nur PDF, ansto\xDF"
      "en, danach erscheinen alle Dokumente.";

class PDFHistoryTest : public EditorListTest
{
protected:
    void TearDown() override
    {
        // A later ShowPDFHistory call reuses an open window, so one left over would show its old
        // list in the next test.
        office::ClosePDFHistory();
        EditorListTest::TearDown();
    }
    void writeList(const std::string &folder, int number, const std::string &text)
    {
        // Asking for the file name also creates the PDFHistory folder, so the list can be written
        // at once.
        testsupport::writeFileBytes(office::GetPDFHistoryFileName(folder, number), text);
    }
};

TEST_F(PDFHistoryTest, ListFileNameInTheFolderOrInTheTemporaryFolder)
{
    const std::string own = dir.file("Ablage");
    EXPECT_EQ(office::GetPDFHistoryFileName(own, 7), own + "/PDFHistory/PDFHistory-7.txt");
    EXPECT_TRUE(std::filesystem::is_directory(own + "/PDFHistory"));
    // An empty folder selects the temporary one. TempPath already ends with a slash, so none is
    // added before PDFHistory.
    EXPECT_EQ(office::GetPDFHistoryFileName("", 12),
              core::TempPath() + "PDFHistory/PDFHistory-12.txt");
    // The temporary folder is the test's own directory, which keeps lists from different tests
    // apart.
    EXPECT_EQ(core::TempPath(), dir.path());
}

struct EmptyCase
{
    const char *name;
    // A missing file and an empty one are separate cases, so nullptr and "" must not be treated
    // alike.
    const char *list; // nullptr: no list file
};

class PDFHistoryWithoutEntries : public PDFHistoryTest,
                                 public ::testing::WithParamInterface<EmptyCase>
{
};

TEST_P(PDFHistoryWithoutEntries, TellsHowTheListFillsAndOpensNoWindow)
{
    if (GetParam().list)
        writeList(dir.path(), 1, GetParam().list);
    std::vector<std::string> target;
    office::ShowPDFHistory(1, dir.path(), &target, nullptr);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{kInfo}));
    EXPECT_EQ(office::PDFHistoryWindow(), nullptr);
    // The history window counts among the revision windows as well, so this list has to be empty
    // too.
    EXPECT_TRUE(office::OpenRevisionWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         PDFHistoryWithoutEntries,
                         ::testing::Values(EmptyCase{"no list file", nullptr},
                                           EmptyCase{"an empty list", ""},
                                           EmptyCase{"only blank lines", "\r\n  \r\n"}),
                         testsupport::namedBy(&EmptyCase::name));

TEST_F(PDFHistoryTest, ShowsTheFilesThatExistWithTheirStampsOrLastWriteTimes)
{
    const std::string stamped = makeFile("Rechnung 1.pdf");
    const std::string empty = makeFile("Lieferschein 2.pdf");
    const std::string word = makeFile("Angebot 3.pdf");
    const std::string gone = makeFile("Gutschrift 4.pdf");
    // The file is made and then removed, so that its entry has a well-formed path and a valid
    // stamp and can only be dropped because the file is missing.
    std::filesystem::remove(gone);
    const double written = core::FileLastWriteTime(empty);
    ASSERT_GT(written, 0);
    // Read from the temporary folder, since the caller names none.
    writeList("",
              3,
              stamped + "=46000,5\r\n" + gone + "=46001\r\n" + empty + "=\r\n" + word
                  + "=gestern\r\nkein Gleichheitszeichen\r\n");
    std::vector<std::string> target;
    office::ShowPDFHistory(3, "", &target, nullptr);
    TOrdersPDFHistory *w = office::PDFHistoryWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zuletzt erstellt"));

    // The two without a stamp carry today's write time and so come before the old one.
    const std::vector<std::string> org = column(*w, "Org");
    ASSERT_EQ(org.size(), 3u);
    EXPECT_EQ(org[2], stamped);
    // Both files were written just now, so their order among themselves is not fixed and they are
    // compared as a set.
    EXPECT_EQ((std::set<std::string>{org[0], org[1]}), (std::set<std::string>{empty, word}));
    const std::string when = office::RevisionStampText(written);
    const std::vector<std::string> captions = column(*w, "Caption");
    EXPECT_EQ(captions[2], "Erstellt am <b>" + office::RevisionStampText(46000.5) + "</b>");
    EXPECT_EQ(captions[0], "Erstellt am <b>" + when + "</b>");
    EXPECT_EQ(captions[1], "Erstellt am <b>" + when + "</b>");
    EXPECT_FALSE(w->FPrint->isVisible());
    EXPECT_FALSE(w->FExplorer->isVisible());
    EXPECT_EQ(w->fcopy->geometry().left(), 104);
    // QRect::right() is left + width - 1, so 1 is added to get the edge. The button runs from 104
    // to 382.
    EXPECT_EQ(w->fcopy->geometry().right() + 1, 292 + 90);
}

TEST_F(PDFHistoryTest, ASecondCallOnlyBringsUpTheOpenWindowWithItsListAndTarget)
{
    const std::string a = makeFile("a.pdf");
    const std::string b = makeFile("b.pdf");
    writeList(dir.path(), 1, a + "=46000\r\n");
    writeList(dir.path(), 2, b + "=46000\r\n");
    std::vector<std::string> first;
    std::vector<std::string> second;
    office::ShowPDFHistory(1, dir.path(), &first, nullptr);
    TOrdersPDFHistory *w = office::PDFHistoryWindow();
    ASSERT_NE(w, nullptr);
    office::ShowPDFHistory(2, dir.path(), &second, nullptr);
    // The second call names another list and another target, yet both are ignored: the window
    // still shows a.pdf and keeps the first vector.
    EXPECT_EQ(office::PDFHistoryWindow(), w);
    EXPECT_EQ(office::OpenRevisionWindows().size(), 1u);
    EXPECT_EQ(column(*w, "Org"), (std::vector<std::string>{a}));
    // The window stores the address only, so the vector has to live as long as files may be
    // inserted.
    EXPECT_EQ(w->Target, &first);
}

TEST_F(PDFHistoryTest, InsertingAddsTheMarkedFilesToTheTargetAndCloses)
{
    const std::string a = makeFile("a.pdf");
    const std::string b = makeFile("b.pdf");
    const std::string c = makeFile("c.pdf");
    // Falling stamps put a, b and c in rows 0, 1 and 2.
    writeList(dir.path(), 1, a + "=46003\r\n" + b + "=46002\r\n" + c + "=46001\r\n");
    std::vector<std::string> target{"schon da.pdf"};
    office::ShowPDFHistory(1, dir.path(), &target, nullptr);
    TOrdersPDFHistory *w = office::PDFHistoryWindow();
    ASSERT_NE(w, nullptr);
    testsupport::showActive(w);
    ctrlClick(*w, 2);
    ctrlClick(*w, 0);
    // Taken before the click, because inserting closes the window and w may then no longer be
    // used.
    QPointer<TOrdersPDFHistory> window(w);
    w->fcopy->Click();
    // Existing entries stay in front, and the new ones follow in the order of marking: row 2, then
    // row 0.
    EXPECT_EQ(target, (std::vector<std::string>{"schon da.pdf", c, a}));
    EXPECT_TRUE(editortest::waitFor([&] { return window.isNull(); }));
    EXPECT_EQ(office::PDFHistoryWindow(), nullptr);
}

TEST_F(PDFHistoryTest, TheCaptionFlashesThreeTimesThenTheTimerStops)
{
    const std::string a = makeFile("a.pdf");
    writeList(dir.path(), 1, a + "=46000\r\n");
    std::vector<std::string> target;
    office::ShowPDFHistory(1, dir.path(), &target, nullptr);
    TOrdersPDFHistory *w = office::PDFHistoryWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 500);
    // The count is read only once the timer has stopped, so it is final and cannot still rise.
    ASSERT_TRUE(editortest::waitFor([&] { return !w->Timer1->isActive(); }));
    EXPECT_EQ(w->FlashCount(), 3);
}

} // namespace
