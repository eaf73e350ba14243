/*
 * Checks the file helpers in core that cope with locked, missing, read-only or blocked files:
 * existence tests, folder creation, loading, saving, copying and deleting. Failures are produced
 * on purpose, with LockHolder for a lock held elsewhere and OpenFaultScope for a chosen system
 * error. PauseRecorder hooks into the waiting between attempts, so a test can count the pauses and
 * usually skip the time they would take. Tests without a recorder wait for real. The hooks and the
 * registered user interface are global state, so a test has to take them out again before it ends.
 */
#include "core/FileAccess.h"

#include "support/LockHolder.h"
#include "support/OpenFaultScope.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testsupport::LockHolder;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

// Records the pauses between attempts; with `sleep` it also waits them out.
class PauseRecorder final
{
public:
    // Installs the hook for the lifetime of the object. The hook keeps a pointer to this object,
    // so the recorder has to stay where it is until its destructor has run.
    explicit PauseRecorder(bool sleep)
    {
        core::setRetryPauseForTests([this, sleep](int ms) {
            pauses.push_back(ms);
            if (sleep)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }
    // Clears the hook without putting back an earlier one, so two recorders must not be alive at
    // the same time.
    ~PauseRecorder() { core::setRetryPauseForTests(nullptr); }
    // Pause lengths in milliseconds, in the order they were asked for.
    std::vector<int> pauses;
};

// Looks at the permission bit instead of trying to write, which gives the same answer for root,
// whom the bit does not stop. A missing file gives false.
bool ownerMayWrite(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

// Pins the numbers that the tests below use as literals: 100 attempts have 99 pauses between them,
// and ten target waits rising by 100 ms add up to 5500 ms.
TEST(FileAccessTest, RetryConstantsAreTheSuitesNumbers)
{
    EXPECT_EQ(core::FileRetryCount, 100);
    EXPECT_EQ(core::FileRetryPauseMs, 100);
    EXPECT_EQ(core::CopyTargetRetryCount, 10);
    EXPECT_EQ(core::CopyTargetPauseStepMs, 100);
    EXPECT_EQ(core::CopyBufferSize, 61440);
}

// Existing means being a file that can be reached. A folder, a link to nowhere, a path that runs
// through a file and an empty path all count as not existing, and none of them may raise an error.
TEST(FileAccessTest, ExistenceRule)
{
    TempDir dir;
    writeFileBytes(dir.file("file.txt"), "x");
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
    struct Case
    {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {dir.file("file.txt"), true},
        {dir.file("missing.txt"), false},
        {dir.file("folder"), false},
        {dir.file("folder/"), false},
        {dir.file("file.txt/below"), false},
        {dir.file("dangling"), false},
        {"", false},
    };
    for (const Case &c : cases) {
        // Both functions have to give the same answer for the whole table.
        EXPECT_EQ(core::FileExistsShared(c.path), c.exists) << c.path;
        EXPECT_EQ(core::FileExists(c.path), c.exists) << c.path;
    }
    EXPECT_TRUE(core::FileExistsByFind(dir.file("file.txt")));
    EXPECT_FALSE(core::FileExistsByFind(dir.file("folder")));
    // The search goes by the exact spelling, so a name that differs only in case is not found.
    EXPECT_FALSE(core::FileExistsByFind(dir.file("FILE.TXT")));
    EXPECT_TRUE(core::IsDirectory(dir.file("folder")));
    EXPECT_FALSE(core::IsDirectory(dir.file("file.txt")));
}

TEST(FileAccessTest, FileLockedByAnotherProcessCountsAsExisting)
{
    TempDir dir;
    const std::string file = dir.file("locked.txt");
    writeFileBytes(file, "x");
    // An exclusive lock makes the load functions fail with a sharing violation; the existence test
    // must not take that for a missing file.
    LockHolder holder(file, LockHolder::Kind::Exclusive, 200);
    EXPECT_TRUE(core::FileExistsShared(file));
    holder.wait();
}

// The second argument decides whether a link is followed. With it, only the target counts: a link
// to a folder is one, a link to a file or to nothing is not.
TEST(FileAccessTest, DirectoryTestFollowsLinks)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0777), 0);
    writeFileBytes(dir.file("plain"), "");
    ASSERT_EQ(::symlink(dir.file("real").c_str(), dir.file("tofolder").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("plain").c_str(), dir.file("tofile").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
    EXPECT_TRUE(core::DirectoryExistsEx(dir.file("real"), true));
    EXPECT_TRUE(core::DirectoryExistsEx(dir.file("tofolder"), true));
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("tofile"), true));
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("dangling"), true));
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("missing"), true));
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("plain/x"), true));
    // Without following, a link that leads nowhere counts, one to a file does not.
    EXPECT_TRUE(core::DirectoryExistsEx(dir.file("dangling"), false));
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("tofile"), false));
}

TEST(FileAccessTest, ForceFolderCreatesParentsAndReportsFailure)
{
    TempDir dir;
    // Creates three levels in one call and accepts the closing slash.
    EXPECT_TRUE(core::ForceFolder(dir.file("a/b/c/")));
    EXPECT_TRUE(core::IsDirectory(dir.file("a/b/c")));
    // A folder that is already there counts as success, and so does the root.
    EXPECT_TRUE(core::ForceFolder(dir.file("a/b/c")));
    EXPECT_TRUE(core::ForceFolder("/"));
    writeFileBytes(dir.file("afile"), "");
    // A file stands where a parent folder would have to be, which is reported by the result and
    // not by an exception.
    EXPECT_FALSE(core::ForceFolder(dir.file("afile/sub")));
    try {
        // The empty path is the exception to that: it raises, with a fixed message and code.
        core::ForceFolder("");
        FAIL() << "no error for an empty path";
    } catch (const core::EInOutError &e) {
        EXPECT_STREQ(e.what(), "Verzeichnis kann nicht erstellt werden");
        EXPECT_EQ(e.ErrorCode, 3);
    }
}

TEST(FileAccessTest, EnsureFolderPathCreatesParentsAndRaisesOnlyForEmpty)
{
    TempDir dir;
    core::EnsureFolderPath(dir.file("x/y/"));
    EXPECT_TRUE(core::IsDirectory(dir.file("x/y")));
    writeFileBytes(dir.file("afile"), "");
    // The same blocked path for which ForceFolder returns false passes silently here, so a caller
    // who needs the folder has to check for it.
    EXPECT_NO_THROW(core::EnsureFolderPath(dir.file("afile/sub")));
    EXPECT_THROW(core::EnsureFolderPath(""), core::EFolderError);
    // Takes the path of a file and creates the folder part, here p/q.
    core::EnsureFileFolder(dir.file("p/q/name.txt"));
    EXPECT_TRUE(core::IsDirectory(dir.file("p/q")));
}

TEST(FileAccessTest, SaveCreatesMissingFoldersAndWritesCrLfLines)
{
    TempDir dir;
    const std::string file = dir.file("new/deeper/list.txt");
    core::SaveStringsToFileRetry({"eins", "zwei", "gr\xFC\xDF"}, file);
    // The last line gets a line end as well, and the umlaut bytes are written as they are.
    EXPECT_EQ(readFileBytes(file), "eins\r\nzwei\r\ngr\xFC\xDF\r\n");
    // The old entry has to disappear: a successful load replaces the list. The closing line end
    // must not produce a fourth, empty entry.
    std::vector<std::string> back{"old"};
    core::LoadStringsFromFileRetry(back, file);
    EXPECT_EQ(back, (std::vector<std::string>{"eins", "zwei", "gr\xFC\xDF"}));
}

// The old text has 25 bytes, the new one 3; without cutting the file, 22 old bytes would remain
// behind the new ones.
TEST(FileAccessTest, SavingOverALongerFileTruncatesIt)
{
    TempDir dir;
    const std::string file = dir.file("s.bin");
    writeFileBytes(file, "a much longer old content");
    EXPECT_TRUE(core::SaveStreamToFileRetry("new", file));
    EXPECT_EQ(readFileBytes(file), "new");
}

// The write protection is lifted for the save and set again afterwards, so both the new content
// and the mode are checked.
TEST(FileAccessTest, SaveOverReadOnlyFileWritesItAndRestoresReadOnly)
{
    TempDir dir;
    const std::string file = dir.file("ro.txt");
    writeFileBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    core::SaveStringsToFileRetry({"new"}, file);
    EXPECT_EQ(readFileBytes(file), "new\r\n");
    EXPECT_FALSE(ownerMayWrite(file));
}

TEST(FileAccessTest, SaveWithoutFolderPartFailsWithTheFolderErrorAtOnce)
{
    PauseRecorder recorder(false);
    // The name has no folder part, so this ends in the same error type that ForceFolder raises for
    // an empty path.
    EXPECT_THROW(core::SaveStringsToFileRetry({"x"}, "nofolder.txt"), core::EInOutError);
    EXPECT_TRUE(recorder.pauses.empty()); // no waiting gives the name a folder
}

// Only what another process causes for a while is worth the suite's 100 attempts: a failure
// that lasts is raised at once, so an unreadable file costs no visible time.
TEST(FileAccessTest, OnlyPassingFailuresAreRetried)
{
    struct Case
    {
        const char *what;
        int osError;
        bool retried;
    };
    const Case cases[] = {
        {"EACCES", EACCES, false},
        {"EPERM", EPERM, false},
        {"EROFS", EROFS, false},
        {"EISDIR", EISDIR, false},
        {"ENOTDIR", ENOTDIR, false},
        {"EAGAIN", EAGAIN, true},
        {"EBUSY", EBUSY, true},
        {"ETXTBSY", ETXTBSY, true},
        {"EINTR", EINTR, true},
    };
    TempDir dir;
    const std::string file = dir.file("held.txt");
    writeFileBytes(file, "stored\r\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // There is no pause after the last attempt, hence 99 for 100 attempts; a lasting failure
        // ends after the first one.
        const std::size_t expectedPauses = c.retried ? 99u : 0u;
        {
            // The blocks keep the faults apart: the scope and the recorder of one step are gone
            // before the next step installs its own and before the file is read back below.
            testsupport::OpenFaultScope fault("held.txt", c.osError);
            PauseRecorder recorder(false);
            std::vector<std::string> list{"unchanged"};
            EXPECT_THROW(core::LoadStringsFromFileRetry(list, file), platform::FileOpenError);
            EXPECT_EQ(recorder.pauses.size(), expectedPauses);
            // A failed load must not leave the caller's list emptied or half filled.
            EXPECT_EQ(list, std::vector<std::string>{"unchanged"});
        }
        {
            testsupport::OpenFaultScope fault("held.txt", c.osError, true);
            PauseRecorder recorder(false);
            EXPECT_THROW(core::SaveStringsToFileRetry({"new"}, file), core::EFCreateError);
            EXPECT_EQ(recorder.pauses.size(), expectedPauses);
        }
        {
            testsupport::OpenFaultScope fault("out.txt", c.osError, true);
            PauseRecorder recorder(false);
            // The fault is tied to the name of the target, so the source still opens. Copying
            // reports a blocked target by returning false, where loading and saving raise.
            EXPECT_FALSE(core::CopyFileOnce(file, dir.file("out.txt")));
            // The target has its own, shorter series of ten waits in place of the 99 pauses.
            EXPECT_EQ(recorder.pauses.size(), c.retried ? 10u : 0u);
        }
        EXPECT_EQ(readFileBytes(file), "stored\r\n");
    }
    // A passing failure that passes: the load goes through on a later attempt.
    testsupport::OpenFaultScope fault("held.txt", EBUSY, false, 3);
    PauseRecorder recorder(false);
    std::vector<std::string> list;
    core::LoadStringsFromFileRetry(list, file);
    EXPECT_EQ(list, std::vector<std::string>{"stored"});
    // Three opens fail and the fourth succeeds, which makes three pauses.
    EXPECT_EQ(recorder.pauses.size(), 3u);
}

// A missing file is no error for the load functions: they raise nothing and leave the caller's
// data as it was, so a default set beforehand stays in force.
TEST(FileAccessTest, LoadOfMissingFileLeavesTheListAlone)
{
    TempDir dir;
    std::vector<std::string> list{"keep", "me"};
    core::LoadStringsFromFileRetry(list, dir.file("missing.txt"));
    EXPECT_EQ(list, (std::vector<std::string>{"keep", "me"}));
    std::string bytes = "keep";
    core::LoadStreamFromFileRetry(bytes, dir.file("missing.txt"));
    EXPECT_EQ(bytes, "keep");
}

TEST(FileAccessTest, LoadSucceedsOnceAnotherProcessDropsItsLock)
{
    TempDir dir;
    const std::string file = dir.file("busy.txt");
    writeFileBytes(file, "line 1\r\nline 2\r\n");
    // The pauses have to be waited out here; otherwise the attempts would be used up before the
    // lock is dropped.
    PauseRecorder recorder(true);
    LockHolder holder(file, LockHolder::Kind::Exclusive, 300);
    std::vector<std::string> list;
    core::LoadStringsFromFileRetry(list, file);
    EXPECT_EQ(list, (std::vector<std::string>{"line 1", "line 2"}));
    // The first attempts met the lock and paused the suite's 100 ms each.
    ASSERT_GE(recorder.pauses.size(), 1u);
    // Fewer than 99 pauses means the load succeeded before its attempts ran out.
    EXPECT_LT(recorder.pauses.size(), 99u);
    for (int ms : recorder.pauses)
        EXPECT_EQ(ms, 100);
    holder.wait();
}

TEST(FileAccessTest, LoadOfAFileThatStaysLockedRaisesTheLastFailure)
{
    TempDir dir;
    const std::string file = dir.file("stuck.txt");
    writeFileBytes(file, "x");
    // The lock lasts far longer than the test, which ends quickly because the recorder skips the
    // pauses.
    LockHolder holder(file, LockHolder::Kind::Exclusive, 60000);
    PauseRecorder recorder(false);
    std::vector<std::string> list{"unchanged"};
    try {
        core::LoadStringsFromFileRetry(list, file);
        FAIL() << "a locked file loaded";
    } catch (const platform::FileOpenError &e) {
        // The caller gets the reason of the failure, so a locked file can be told from other
        // errors.
        EXPECT_EQ(e.error(), platform::FileError::SharingViolation);
    }
    // Round brackets matter here: they make 99 entries of 100, while braces would make a list of
    // the two numbers.
    EXPECT_EQ(recorder.pauses, std::vector<int>(99, 100));
    EXPECT_EQ(list, std::vector<std::string>{"unchanged"});
}

// A locked target does not make the save fail: after one pause it goes to a file with a number in
// front of the name. The caller learns the name actually used through the last argument.
TEST(FileAccessTest, SaveResourceMovesToNumberedNamesWhileTheTargetIsLocked)
{
    TempDir dir;
    const std::string file = dir.file("res/picture.bmp");
    core::ForceFolder(dir.file("res"));
    writeFileBytes(file, "old");
    // This kind of lock still lets others read, so the old content can be checked below while it
    // is held.
    LockHolder holder(file, LockHolder::Kind::DenyWrite, 60000);
    PauseRecorder recorder(false);
    std::string written;
    core::SaveResourceToFileRetry("BM", file, written);
    EXPECT_EQ(written, dir.file("res/[1]picture.bmp"));
    EXPECT_EQ(readFileBytes(written), "BM");
    EXPECT_EQ(readFileBytes(file), "old");
    EXPECT_EQ(recorder.pauses.size(), 1u);
}

// The counter is raised before it is used and keeps its value between calls, so repeated calls run
// through [1], [2] and so on. The number goes in front of the file name, behind the folder.
TEST(FileAccessTest, NumberedFileNames)
{
    int counter = 0;
    std::string name;
    core::NumberedFileName(counter, "/data/x.txt", name);
    core::NumberedFileName(counter, "/data/x.txt", name);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(name, "/data/[2]x.txt");
    // A file in the root stays in the root; a bare name stays bare.
    core::NumberedFileName(counter, "/x.txt", name);
    EXPECT_EQ(name, "/[3]x.txt");
    core::NumberedFileName(counter, "x.txt", name);
    EXPECT_EQ(name, "[4]x.txt");
}

TEST(FileAccessTest, DeleteRetry)
{
    TempDir dir;
    // The goal is that the file is gone, so a missing file counts as success.
    EXPECT_TRUE(core::DeleteFileRetry(dir.file("missing")));
    writeFileBytes(dir.file("plain"), "");
    EXPECT_TRUE(core::DeleteFileRetry(dir.file("plain")));
    EXPECT_FALSE(core::FileExists(dir.file("plain")));

    PauseRecorder recorder(false);
    writeFileBytes(dir.file("ro"), "");
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0444), 0);
    // On Linux the mode of a file does not prevent its removal, since the folder's permissions
    // decide; the refusal comes from the helper itself.
    EXPECT_FALSE(core::DeleteFileRetry(dir.file("ro")));
    EXPECT_TRUE(core::FileExists(dir.file("ro")));
    EXPECT_TRUE(recorder.pauses.empty()); // refused deletes are retried without a pause

    writeFileBytes(dir.file("locked"), "");
    LockHolder holder(dir.file("locked"), LockHolder::Kind::DenyWrite, 60000);
    // Linux would remove a locked file as well, so this refusal too has to come from the helpers.
    EXPECT_FALSE(core::DeleteFileIfExists(dir.file("locked")));
    EXPECT_FALSE(core::DeleteFileRetry(dir.file("locked")));
    EXPECT_TRUE(core::FileExists(dir.file("locked")));
}

TEST(FileAccessTest, CopyCreatesTheTargetFolderAndCopiesAllBlocks)
{
    TempDir dir;
    // Three full copy buffers and 17 bytes more, 184337 in total, so the loop has to handle both
    // full blocks and a short last one.
    std::string big(3 * 61440 + 17, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values, including NUL, CR and LF,
    // which would expose a copy that treats the data as text.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + 3);
    writeFileBytes(dir.file("big.bin"), big);
    writeFileBytes(dir.file("empty.bin"), "");
    EXPECT_TRUE(core::CopyFileRetry(dir.file("big.bin"), dir.file("out/sub/big.bin")));
    EXPECT_EQ(readFileBytes(dir.file("out/sub/big.bin")), big);
    // A longer old target is cut to the copy; an empty source gives an empty target.
    writeFileBytes(dir.file("short.txt"), "ab");
    EXPECT_TRUE(core::CopyFileOnce(dir.file("short.txt"), dir.file("out/sub/big.bin")));
    EXPECT_EQ(readFileBytes(dir.file("out/sub/big.bin")), "ab");
    EXPECT_TRUE(core::CopyFileRetry(dir.file("empty.bin"), dir.file("out/e.bin")));
    EXPECT_EQ(readFileBytes(dir.file("out/e.bin")), "");
}

// Runs without a recorder, so this test really takes more than five seconds. The rising waits add
// up to 5500 ms, and the check leaves 100 ms of slack.
TEST(FileAccessTest, CopyOntoALockedTargetGivesUpAfterItsRisingWaits)
{
    TempDir dir;
    writeFileBytes(dir.file("src.txt"), "new");
    writeFileBytes(dir.file("dst.txt"), "old");
    LockHolder holder(dir.file("dst.txt"), LockHolder::Kind::DenyWrite, 60000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(core::CopyFileRetry(dir.file("src.txt"), dir.file("dst.txt")));
    const auto waited = std::chrono::steady_clock::now() - start;
    // 100 + 200 + ... + 1000 ms, the real pauses.
    EXPECT_GE(waited, std::chrono::milliseconds(5400));
    EXPECT_EQ(readFileBytes(dir.file("dst.txt")), "old");
}

// Checks the single waits that the test above sees only as a sum: the first lasts 100 ms, and each
// further one is 100 ms longer.
TEST(FileAccessTest, CopyTargetWaitsRiseByTheStep)
{
    TempDir dir;
    writeFileBytes(dir.file("src.txt"), "new");
    writeFileBytes(dir.file("dst.txt"), "old");
    LockHolder holder(dir.file("dst.txt"), LockHolder::Kind::Exclusive, 60000);
    PauseRecorder recorder(false);
    EXPECT_FALSE(core::CopyFileOnce(dir.file("src.txt"), dir.file("dst.txt")));
    EXPECT_EQ(recorder.pauses,
              (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
}

TEST(FileAccessTest, CopyFromALockedSourceRaises)
{
    TempDir dir;
    writeFileBytes(dir.file("src.txt"), "x");
    LockHolder holder(dir.file("src.txt"), LockHolder::Kind::Exclusive, 60000);
    // A locked source raises, whereas a locked target gives false. This call comes before the
    // recorder is installed, which then counts the pauses of the retrying variant alone.
    EXPECT_THROW(core::CopyFileOnce(dir.file("src.txt"), dir.file("dst.txt")),
                 platform::FileOpenError);
    PauseRecorder recorder(false);
    EXPECT_THROW(core::CopyFileRetry(dir.file("src.txt"), dir.file("dst.txt")),
                 platform::FileOpenError);
    EXPECT_EQ(recorder.pauses.size(), 99u);
    // The failed copy must not leave an empty target behind.
    EXPECT_FALSE(core::FileExists(dir.file("dst.txt")));
}

TEST(FileAccessTest, BusyCopyShowsTheBusyCursorAndEndsItOnFailure)
{
    TempDir dir;
    testsupport::RecordingUi ui;
    // Hands over the address of a local object, so it has to be taken back before the test ends.
    // The checks in between use EXPECT, which carries on after a failure and so reaches the last
    // line.
    core::registerUiServices(&ui);
    writeFileBytes(dir.file("a.txt"), "content");
    core::CopyFileBusy(dir.file("a.txt"), dir.file("to/b.txt"));
    EXPECT_EQ(readFileBytes(dir.file("to/b.txt")), "content");
    EXPECT_EQ(ui.busyOnCalls, 1);
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_THROW(core::CopyFileBusy(dir.file("missing.txt"), dir.file("to/c.txt")),
                 platform::FileOpenError);
    EXPECT_EQ(ui.busyOnCalls, 2);
    // The depth is back at 0 although the copy ended with an exception; otherwise the busy cursor
    // would stay on.
    EXPECT_EQ(ui.busyDepth, 0);
    core::registerUiServices(nullptr);
}

TEST(FileAccessTest, OpenFileStreamRetryCreatesTheFolderForCreateMode)
{
    TempDir dir;
    std::unique_ptr<platform::FileStream> stream;
    // Returns 0 for success and hands the open stream to the caller, who owns it from then on.
    EXPECT_EQ(
        core::OpenFileStreamRetry(dir.file("new/f.bin"), stream, platform::FileMode::create()), 0);
    // ASSERT stops the test here, because the next line uses the pointer.
    ASSERT_TRUE(stream);
    stream->writeBuffer("abc");
    // Closes the stream first, so that its content is in the file when it is read back.
    stream.reset();
    EXPECT_EQ(readFileBytes(dir.file("new/f.bin")), "abc");
}

} // namespace
