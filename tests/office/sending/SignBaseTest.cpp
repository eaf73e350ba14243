/*
 * Tests how office::TSignBase finds an account's signature and attachment files on disk, and how
 * ExpandSignatureScripts() replaces the script blocks inside a signature text. The file tests
 * write files below a temporary folder and compare the paths and texts that come back. The script
 * tests pass a text that is changed in place, under a ScriptRunLimitsScope that must be set up
 * before the call, since the blocks of one text share that budget.
 */
#include "sending/SignBase.h"

#include "core/FileAccess.h"
#include "core/ScriptRunner.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace {

using testsupport::writeFileBytes;

// Account 3's signing folder below a base folder, with its attachment folder.
class Signatures : public testing::Test
{
protected:
    std::string signing() const { return dir.file("MAILSIGNING/"); }
    std::string attach() const { return signing() + "ATTACH3/"; }
    void attachFiles(const std::vector<std::string> &names)
    {
        core::ForceFolder(attach() + "sub/");
        for (const std::string &name : names)
            writeFileBytes(attach() + name, "x");
    }

    testsupport::TempDir dir;
    // Must stay below `dir`: members are initialised in the order they are declared, and this one
    // takes its base folder from dir.path(). The last argument is the starting Kind, so
    // GetFileName() gives 3-1.TXT, account and then kind.
    office::TSignBase sign{3, dir.path(), 1};
};

TEST_F(Signatures, FilesAndFoldersOfTheAccount)
{
    EXPECT_EQ(sign.GetFileName(), signing() + "3-1.TXT");
    EXPECT_EQ(sign.GetAttachFolder(), attach());
    EXPECT_TRUE(core::DirectoryExistsEx(attach()));
    EXPECT_EQ(sign.LoadSignature(), "") << "no file yet";
    const std::string bytes = "Gru\xDF\r\n\r\n<b>Eva</b>\x00\r\n"
                              "Ende";
    writeFileBytes(sign.GetFileName(), std::string(bytes.data(), bytes.size()));
    EXPECT_EQ(sign.LoadSignature(), bytes);
    // Kind picks the file that is read. Nothing has been written for kind 2, so the same object
    // gives empty text, not the text loaded before.
    sign.Kind = 2;
    EXPECT_EQ(sign.LoadSignature(), "");
}

TEST_F(Signatures, AttachmentsThatExistAndAreNotNamedYet)
{
    attachFiles({"a.pdf", "Preise.PDF", "sub/c.txt"});
    writeFileBytes(signing() + "3-3.TXT", "a.pdf\r\nb.pdf\r\nPreise.PDF\r\nsub\\c.txt\r\n\r\n");
    EXPECT_EQ(sign.GetAttachmentFiles(""),
              attach() + "a.pdf\r\n" + attach() + "Preise.PDF\r\n" + attach() + "sub/c.txt");
    EXPECT_EQ(sign.Kind, 1) << "the kind is restored";
    // A path the mail already names, in other letter case, is not added again.
    std::string named = "Anlagen: " + attach() + "preise.pdf";
    // The cast is needed because std::toupper is undefined for negative values, which a plain char
    // above 0x7F may have. The folder part of the path is upper-cased too, so the match must
    // ignore case there as well.
    for (char &c : named)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(sign.GetAttachmentFiles(named), attach() + "a.pdf\r\n" + attach() + "sub/c.txt");
}

struct HintCase
{
    const char *name;
    std::vector<std::string> files;
    bool htmlSignature;
    std::string htmlHint;
    std::string textHint;
};

class SignatureHints : public testing::TestWithParam<HintCase>
{
};

TEST_P(SignatureHints, TellWhatIsAddedAutomatically)
{
    const HintCase &c = GetParam();
    testsupport::TempDir dir;
    office::TSignBase sign(3, dir.path(), 0);
    std::string list;
    core::ForceFolder(sign.GetAttachFolder());
    for (const std::string &file : c.files) {
        writeFileBytes(sign.GetAttachFolder() + file, "x");
        list += file + "\r\n";
    }
    // Written even when `list` is empty, so the cases without files meet an empty 3-3.TXT, not a
    // missing one.
    writeFileBytes(sign.GetSigningFolder() + "3-3.TXT", list);
    if (c.htmlSignature)
        writeFileBytes(sign.GetSigningFolder() + "3-1.TXT", "<p>Gru\xDF</p>");
    const office::TSignHint hint = sign.GetHints();
    EXPECT_EQ(hint.Html, c.htmlHint);
    EXPECT_EQ(hint.TextPdf, c.textHint);
    // GetHints() changes the kind: the object started with 0 and is left at 2, whereas
    // GetAttachmentFiles() puts the old kind back.
    EXPECT_EQ(sign.Kind, 2);
}

// An HTML signature alone fills just the Html hint, while attachments fill both. At most three
// names are shown: five files give 1.pdf, 2.pdf, 3.pdf and then two dots, exactly three give no
// dots.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SignatureHints,
    testing::Values(
        HintCase{
            "signature without files", {}, true, "\r\nAutomatische Signatur ist vorhanden!", ""},
        HintCase{"nothing prepared", {}, false, "", ""},
        HintCase{
            "five files give three names and dots",
            {"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf"},
            false,
            "\r\nAutomatische Signatur ist vorhanden!\r\nDateien: \r\n1.pdf, 2.pdf, 3.pdf, ..",
            "\r\nAutomatische Signatur ist vorhanden!\r\nDateien: \r\n1.pdf, 2.pdf, 3.pdf, .."},
        HintCase{"three files give three names",
                 {"1.pdf", "2.pdf", "3.pdf"},
                 true,
                 "\r\nAutomatische Signatur ist vorhanden!\r\nDateien: \r\n1.pdf, 2.pdf, 3.pdf",
                 "\r\nAutomatische Signatur ist vorhanden!\r\nDateien: \r\n1.pdf, 2.pdf, 3.pdf"}),
    testsupport::namedBy(&HintCase::name));

struct ScriptCase
{
    const char *name;
    std::string text;
    std::string expected;
};

class SignatureScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(SignatureScripts, ReplaceEachBlockByItsResult)
{
    std::string text = GetParam().text;
    // A loop without end runs out of the runner's budget instead of hanging the mail.
    core::ScriptRunLimitsScope limits({20000, std::chrono::milliseconds(60000)});
    // The leading false makes a failing block turn into empty text instead of an exception. The
    // blocks read the other values as N, B, NUM and I1 to I10, so I4 + I10 gives "vierteszehn".
    office::ExpandSignatureScripts(false,
                                   text,
                                   "Eva",
                                   1234.5,
                                   "R-17",
                                   {"i1", "i2", "i3", "viertes", "", "", "", "", "", "zehn"});
    EXPECT_EQ(text, GetParam().expected);
}

// The block that returns another block splits the markers into two strings, so that its own source
// does not hold a second whole marker. In the last case the letter e is written as \x65, because a
// plain e after \xDF would be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SignatureScripts,
    testing::Values(
        ScriptCase{"user name", "Gruss[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]", "GrussEva"},
        ScriptCase{"amount number and info texts",
                   "[SCRIPTCODEBEGIN]Result := B + '/' + NUM;[SCRIPTCODEEND] "
                   "[SCRIPTCODEBEGIN]Result := I4 + I10;[SCRIPTCODEEND]",
                   "1234,50/R-17 vierteszehn"},
        ScriptCase{
            "an empty block stays and stops the expansion",
            "a[SCRIPTCODEBEGIN][SCRIPTCODEEND]b[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]",
            "a[SCRIPTCODEBEGIN][SCRIPTCODEEND]b[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]"},
        ScriptCase{"a failing block becomes empty text",
                   "<[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]|"
                   "[SCRIPTCODEBEGIN]Result := Unbekannt(1);[SCRIPTCODEEND]|"
                   "[SCRIPTCODEBEGIN]Result := NUM;[SCRIPTCODEEND]>",
                   "<Eva||R-17>"},
        ScriptCase{"an endless block becomes empty text and spends the budget of the blocks "
                   "after it",
                   "[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]-"
                   "[SCRIPTCODEBEGIN]while True do ;[SCRIPTCODEEND]-"
                   "[SCRIPTCODEBEGIN]Result := I1;[SCRIPTCODEEND]",
                   "Eva--"},
        ScriptCase{"a result holding a block is not run again",
                   "[SCRIPTCODEBEGIN]Result := '[SCRIPTCODE' + 'BEGIN]Result := N;[SCRIPTCODE' + "
                   "'END]';[SCRIPTCODEEND]",
                   "[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]"},
        ScriptCase{
            "no block", "Mit freundlichen Gr\xFC\xDF\x65n", "Mit freundlichen Gr\xFC\xDF\x65n"}),
    testsupport::namedBy(&ScriptCase::name));

// A block counting to `count`: about two budget steps a round.
std::string countingBlock(int count, const char *result)
{
    // Result is set after the loop, so a block stopped while counting has not reached it. I1 is
    // otherwise an info text and must be set to 0 before it can count.
    return "[SCRIPTCODEBEGIN]I1 := 0; while I1 < " + std::to_string(count)
           + " do I1 := I1 + 1; Result := '" + result + "';[SCRIPTCODEEND]";
}

// `leftOut` covers blocks that were not started. One cut off while running is not among them,
// though it too becomes empty text.
struct BudgetCase
{
    const char *name;
    std::string text;
    std::string expected;
    int leftOut; // blocks the log names as left out; 0: no such warning
};

class SignatureBudget : public testing::TestWithParam<BudgetCase>
{
};

// The budget's own count decides, not the wall clock: the time limit is far away.
TEST_P(SignatureBudget, IsSharedByAllBlocksOfOneSignature)
{
    const BudgetCase &c = GetParam();
    core::ScriptRunLimitsScope limits({100000, std::chrono::milliseconds(600000)});
    testsupport::LogCapture log;
    std::string text = c.text;
    office::ExpandSignatureScripts(false, text, "Eva", 0, "", {});
    EXPECT_EQ(text, c.expected);
    const std::vector<QString> warnings = log.warnings("tarvo.office");
    // One warning covers the whole signature and carries the number of blocks, so nine blocks left
    // out must still give a single line.
    const auto leftOut = std::count_if(warnings.begin(), warnings.end(), [](const QString &w) {
        return w.contains(QStringLiteral("left out, the signature's script budget is spent"));
    });
    EXPECT_EQ(leftOut, c.leftOut > 0 ? 1 : 0) << log.dump();
    if (c.leftOut > 0) {
        const std::string named = "signature: " + std::to_string(c.leftOut) + " script";
        EXPECT_TRUE(log.hasWarning("tarvo.office", {named})) << log.dump();
    }
    // The budget is back as it was for the next signature.
    EXPECT_EQ(core::scriptRunLimits().maxSteps, 100000);
}

std::string tenLoopingBlocks()
{
    // The digits stand outside the blocks and must survive: Gruss0123456789 shows that all ten
    // blocks went and nothing between them did.
    std::string text = "Gruss";
    for (int i = 0; i < 10; ++i)
        text += "[SCRIPTCODEBEGIN]while True do ;[SCRIPTCODEEND]" + std::to_string(i);
    return text;
}

// At about two steps a round, 30000 rounds cost about 60000 of the 100000 steps. One such block
// fits, the second is stopped partway, and a third block finds nothing left. Three blocks of 1000
// rounds need about 6000 steps together and all run.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SignatureBudget,
    testing::Values(BudgetCase{"ten looping blocks: the first spends the budget, nine are left out",
                               tenLoopingBlocks(),
                               "Gruss0123456789",
                               9},
                    BudgetCase{"two blocks within the budget alone, not together",
                               "<" + countingBlock(30000, "a") + "|" + countingBlock(30000, "b")
                                   + ">",
                               "<a|>",
                               0},
                    BudgetCase{"a block after a spent budget is left out however short",
                               "<" + countingBlock(30000, "a") + "|" + countingBlock(30000, "b")
                                   + "|[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]>",
                               "<a||>",
                               1},
                    BudgetCase{"small blocks all run",
                               "<" + countingBlock(1000, "a") + "|" + countingBlock(1000, "b") + "|"
                                   + countingBlock(1000, "c") + ">",
                               "<a|b|c>",
                               0}),
    testsupport::namedBy(&BudgetCase::name));

TEST(SignatureScriptErrors, AreRaisedWhenAsked)
{
    // The first block is valid, so the exception has to come from the second one, the division by
    // zero.
    std::string text = "[SCRIPTCODEBEGIN]Result := N;[SCRIPTCODEEND]"
                       "[SCRIPTCODEBEGIN]Result := 1 div 0;[SCRIPTCODEEND]";
    try {
        office::ExpandSignatureScripts(true, text, "Eva", 0, "", {});
        FAIL() << "the failure must propagate";
    } catch (const std::runtime_error &e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

} // namespace
