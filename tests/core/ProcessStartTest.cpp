/*
 * Starts a small stub program through core::RunProgram and checks argument splitting, program
 * lookup, the returned process id and the behaviour while waiting. The stub writes its arguments
 * to the file named in ECHO_ARGS_OUT and sleeps for ECHO_ARGS_SLEEP_MS, so the fixture and the
 * tests set these variables before the start, when the child inherits them. With waiting switched
 * on, the record can be read as soon as the call returns.
 */
#include "core/ProcessStart.h"

#include "core/FileAccess.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/files/Process.h"
#include "support/EchoArgs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using testsupport::recordedArgs;
using testsupport::TempDir;

namespace {

class ProcessStartTest : public ::testing::Test
{
protected:
    void SetUp() override { ::setenv("ECHO_ARGS_OUT", dir.file("args").c_str(), 1); }
    void TearDown() override
    {
        ::unsetenv("ECHO_ARGS_OUT");
        ::unsetenv("ECHO_ARGS_SLEEP_MS");
    }
    // googletest builds a new fixture for each test, so a record left by another test cannot be
    // read by mistake.
    TempDir dir;
};

TEST_F(ProcessStartTest, QuotedArgumentsWithBlanksAndQuotesArriveIntact)
{
    // Inside quotes a doubled quote stands for one quote, so "sag ""hallo""" arrives as sag
    // "hallo". The final "" must arrive as an empty argument and not vanish.
    const int pid = core::RunProgram(testsupport::echoArgsProgram(),
                                     "\"C:/Mit Leer/zeichen.pdf\" \"sag \"\"hallo\"\"\" 42 \"\"",
                                     true);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(recordedArgs(dir.file("args")),
              (std::vector<std::string>{"C:/Mit Leer/zeichen.pdf", "sag \"hallo\"", "42", ""}));
}

TEST_F(ProcessStartTest, ProgramPathWithBlanksIsFoundQuotedOrWhole)
{
    ASSERT_TRUE(core::ForceFolder(dir.file("Programme mit Leerzeichen")));
    const std::string copy = dir.file("Programme mit Leerzeichen/echo args");
    ASSERT_EQ(::symlink(testsupport::echoArgsProgram().c_str(), copy.c_str()), 0);
    EXPECT_GT(core::RunProgram("\"" + copy + "\"", "a", true), 0);
    EXPECT_EQ(recordedArgs(dir.file("args")), std::vector<std::string>{"a"});
    // The unquoted path contains blanks and must be taken whole, while the parameters "b c" are
    // still split at the blank.
    EXPECT_GT(core::RunProgram(copy, "b c", true), 0);
    EXPECT_EQ(recordedArgs(dir.file("args")), (std::vector<std::string>{"b", "c"}));
}

TEST_F(ProcessStartTest, MissingProgramGivesZero)
{
    // Zero is the result with and without waiting, and for an empty program name too.
    EXPECT_EQ(core::RunProgram(dir.file("fehlt.exe"), "x", false), 0);
    EXPECT_EQ(core::RunProgram(dir.file("fehlt.exe"), "", true), 0);
    EXPECT_EQ(core::RunProgram("", "", false), 0);
}

TEST_F(ProcessStartTest, WithoutWaitReturnsAtOnceWithTheProcessId)
{
    ::setenv("ECHO_ARGS_SLEEP_MS", "400", 1);
    const auto start = std::chrono::steady_clock::now();
    const int pid = core::RunProgram(testsupport::echoArgsProgram(), "", false);
    ASSERT_GT(pid, 0);
    // The stub sleeps 400 ms, so a call that waited for it could not return within 300 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(platform::processExists(pid));
    core::WaitForProcessExit(pid);
    EXPECT_FALSE(platform::processExists(pid));
}

// Counts paints, input and posted messages while a program runs.
class Watched final : public QWidget
{
public:
    Watched()
    {
        m_messages.on(platform::WM_USER + 1, [this](platform::Message &) { ++messages; });
    }
    int paints = 0;
    int messages = 0;

protected:
    // Events that the message map does not take must reach QWidget, whose event() is what calls
    // paintEvent().
    bool event(QEvent *e) override { return m_messages.dispatch(e) || QWidget::event(e); }
    void paintEvent(QPaintEvent *) override { ++paints; }

private:
    platform::MessageMap m_messages;
};

TEST_F(ProcessStartTest, WaitingSeesTheExitAndKeepsPaintingButNothingElse)
{
    Watched form;
    form.resize(80, 40);
    form.show();
    QCoreApplication::processEvents();
    // Drops the paints caused by showing the form. The new repaint and the message are then both
    // pending when the wait begins.
    form.paints = 0;
    form.update();
    platform::postMessage(&form, platform::WM_USER + 1);
    ::setenv("ECHO_ARGS_SLEEP_MS", "300", 1);
    const auto start = std::chrono::steady_clock::now();
    const int pid = core::RunProgram(testsupport::echoArgsProgram(), "fertig", true);
    ASSERT_GT(pid, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_FALSE(platform::processExists(pid));
    EXPECT_EQ(recordedArgs(dir.file("args")), std::vector<std::string>{"fertig"});
    EXPECT_GE(form.paints, 1);
    EXPECT_EQ(form.messages, 0);
    // The message was held back during the wait, not lost: it arrives as soon as posted events are
    // delivered.
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_EQ(form.messages, 1);
}

} // namespace
