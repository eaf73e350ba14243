// A program folder on a share that keeps no file locks: a child program writes user-mode keys
// with every lock call of its process refused (a preloaded shim), as such a share refuses
// them. The refusal must be known at the first lock call, not after the suite's waits for a
// busy file, and the user must be told once, in German, which setting was not saved.
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

namespace {

using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

struct RefusedLocks
{
    const char *name;
    int osError; // how the file system words its refusal
};

void PrintTo(const RefusedLocks &refusal, std::ostream *os)
{
    *os << refusal.name;
}

class FolderWithoutLocks : public ::testing::TestWithParam<RefusedLocks>
{
};

struct ChildRun
{
    QString out;
    QString err;
};

// Runs the child with every lock call refused as the case words it.
ChildRun runWithoutLocks(const TempDir &dir, int osError, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD",
               QString::fromStdString(testsupport::testProgramDir() + "nolocks_shim.so"));
    env.insert("NOLOCKS_ERRNO", QString::number(osError));
    env.insert("TARVO_PROGRAM_DIR", QString::fromStdString(dir.path()));
    child.setProcessEnvironment(env);
    child.start(QString::fromStdString(testsupport::testProgramDir() + "usermode_keys"),
                QStringList{QString::fromStdString(dir.path())} + arguments);
    // Only a guard against a hang: how the failure came about is read from the output.
    EXPECT_TRUE(child.waitForFinished(120000)) << "the child never ended";
    EXPECT_EQ(child.exitCode(), 0);
    ChildRun run{QString::fromUtf8(child.readAllStandardOutput()),
                 QString::fromUtf8(child.readAllStandardError())};

    // The shim was in place and refused the locks.
    const QRegularExpressionMatch refused
        = QRegularExpression("nolocks: (\\d+) lock calls refused").match(run.err);
    EXPECT_TRUE(refused.hasMatch()) << run.err.toStdString();
    // Each write and read-back asks for a lock a few times; waiting for the lock to come free,
    // as for a file another program holds, would ask about every 10 ms for 10 s.
    EXPECT_GT(refused.captured(1).toInt(), 0);
    EXPECT_LT(refused.captured(1).toInt(), 40) << run.err.toStdString();
    // The log names the refusal, not a file busy for too long.
    EXPECT_TRUE(run.err.contains("keeps no file locks")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Systemfehler")) << run.err.toStdString();
    return run;
}

// The one message the user got: why, and which settings of which file were lost.
void expectToldOnce(const ChildRun &run,
                    const TempDir &dir,
                    const QStringList &settings,
                    const QString &file)
{
    const QStringList messages = run.out.split('\n').filter(QRegularExpression("^message: "));
    ASSERT_EQ(messages.size(), 1) << run.out.toStdString();
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("message: Der Programmordner " + dir.path()
                                                         + " unterstützt keine Dateisperren")))
        << messages[0].toStdString();
    for (const QString &setting : settings)
        EXPECT_TRUE(messages[0].contains("\"" + setting + "\"")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
}

TEST_P(FolderWithoutLocks, TheFirstWriteFailsAtOnceAndTheUserIsToldOnce)
{
    TempDir dir;
    const std::string stored = "[MODE]\r\nAlt=\"bleibt\"\r\n";
    writeFileBytes(dir.file("UserMode.INI"), stored);

    const ChildRun run
        = runWithoutLocks(dir, GetParam().osError, {"Fenster.Links", "Fenster.Oben"});

    // Told once, though both keys were lost, and told why and which key.
    expectToldOnce(run, dir, {"Fenster.Links"}, "UserMode.INI");
    EXPECT_TRUE(run.out.contains("lost: Fenster.Links")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("lost: Fenster.Oben")) << run.out.toStdString();
    EXPECT_EQ(readFileBytes(dir.file("UserMode.INI")), stored);
}

// Settings files written through the INI class (the workstation file, form places) are lost
// the same way; the user learns which of their keys.
TEST_P(FolderWithoutLocks, AnIniFileWriteFailsAtOnceAndNamesItsKeys)
{
    TempDir dir;
    const std::string stored = "[V4]\r\nDBIN=Schacht 1\r\n";
    writeFileBytes(dir.file("KORVA.INI"), stored);

    const ChildRun run = runWithoutLocks(
        dir, GetParam().osError, {"--ini", "KORVA.INI", "UsePrinterDialog", "Copies"});

    EXPECT_TRUE(run.out.contains("failed: Datei ")) << run.out.toStdString();
    expectToldOnce(run, dir, {"UsePrinterDialog", "Copies"}, "KORVA.INI");
    EXPECT_TRUE(run.out.contains("lost: UsePrinterDialog")) << run.out.toStdString();
    EXPECT_EQ(readFileBytes(dir.file("KORVA.INI")), stored);
}

INSTANTIATE_TEST_SUITE_P(Refusals,
                         FolderWithoutLocks,
                         ::testing::Values(RefusedLocks{"NoLocks", ENOLCK},
                                           RefusedLocks{"NotSupported", EOPNOTSUPP},
                                           RefusedLocks{"OfdLocksUnknown", EINVAL}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
