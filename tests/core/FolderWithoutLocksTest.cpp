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

TEST_P(FolderWithoutLocks, TheFirstWriteFailsAtOnceAndTheUserIsToldOnce)
{
    TempDir dir;
    const std::string stored = "[MODE]\r\nAlt=\"bleibt\"\r\n";
    writeFileBytes(dir.file("UserMode.INI"), stored);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD",
               QString::fromStdString(testsupport::testProgramDir() + "nolocks_shim.so"));
    env.insert("NOLOCKS_ERRNO", QString::number(GetParam().osError));
    env.insert("TARVO_PROGRAM_DIR", QString::fromStdString(dir.path()));
    child.setProcessEnvironment(env);
    child.start(QString::fromStdString(testsupport::testProgramDir() + "usermode_keys"),
                {QString::fromStdString(dir.path()), "Fenster.Links", "Fenster.Oben"});
    // Only a guard against a hang: how the failure came about is read from the output.
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child never ended";
    ASSERT_EQ(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());

    // The shim was in place and refused the locks.
    const QRegularExpressionMatch refused
        = QRegularExpression("nolocks: (\\d+) lock calls refused").match(err);
    ASSERT_TRUE(refused.hasMatch()) << err.toStdString();
    // Each write and read-back asks for a lock a few times; waiting for the lock to come free,
    // as for a file another program holds, would ask about every 10 ms for 10 s.
    EXPECT_GT(refused.captured(1).toInt(), 0);
    EXPECT_LT(refused.captured(1).toInt(), 40) << err.toStdString();

    // Told once, though both keys were lost, and told why and which key.
    const QStringList messages = out.split('\n').filter(QRegularExpression("^message: "));
    ASSERT_EQ(messages.size(), 1) << out.toStdString();
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("message: Der Programmordner " + dir.path()
                                                         + " unterstützt keine Dateisperren")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("\"Fenster.Links\"")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("UserMode.INI")) << messages[0].toStdString();
    // The log names the refusal, not a file busy for too long.
    EXPECT_TRUE(err.contains("keeps no file locks")) << err.toStdString();
    EXPECT_FALSE(err.contains("Systemfehler")) << err.toStdString();

    EXPECT_TRUE(out.contains("lost: Fenster.Links")) << out.toStdString();
    EXPECT_TRUE(out.contains("lost: Fenster.Oben")) << out.toStdString();
    EXPECT_EQ(readFileBytes(dir.file("UserMode.INI")), stored);
}

INSTANTIATE_TEST_SUITE_P(Refusals,
                         FolderWithoutLocks,
                         ::testing::Values(RefusedLocks{"NoLocks", ENOLCK},
                                           RefusedLocks{"NotSupported", EOPNOTSUPP},
                                           RefusedLocks{"OfdLocksUnknown", EINVAL}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
