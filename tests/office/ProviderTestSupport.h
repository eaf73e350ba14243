#pragma once

#include "PipeTestSupport.h"

#include "core/UiServices.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace officetest {

// A program folder and runtime folder of the test's own, the recording message box, and the
// test programs copied in under the names the tests give them.
class ProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::registerUiServices(&ui);
        // The temporary folder holds fixed names ("DEBUGCALCMODULE.TXT"): one per test, as
        // tests run in parallel.
        const char *tmp = std::getenv("TMPDIR");
        m_savedTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        ::setenv("TMPDIR", m_tmp.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_savedTmp)
            ::setenv("TMPDIR", m_savedTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        core::registerUiServices(nullptr);
    }

    // Copies the built test program (or library) `built` to program folder + `as` and
    // returns its path; folders in `as` are made.
    std::string install(const std::string &built, const std::string &as)
    {
        const std::filesystem::path target = env.programFolder() + as;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(testsupport::testProgramDir() + built,
                                   target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target.string();
    }

    PipeEnvironment env;
    testsupport::RecordingUi ui;

private:
    testsupport::TempDir m_tmp;
    std::optional<std::string> m_savedTmp;
};

} // namespace officetest
