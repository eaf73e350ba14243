#pragma once

#include "PipeTestSupport.h"

#include "core/UiServices.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace officetest {

// A program folder and runtime folder of the test's own, the recording message box, and the
// test programs copied in under the names the tests give them.
class ProviderTest : public ::testing::Test
{
protected:
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override { core::registerUiServices(nullptr); }

    // Copies the built test program (or library) `built` to program folder + `as` and
    // returns its path; folders in `as` are made.
    std::string install(const std::string &built, const std::string &as)
    {
        const std::filesystem::path target = env.programFolder() + as;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(testsupport::testProgramDir() + built, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target.string();
    }

    PipeEnvironment env;
    testsupport::RecordingUi ui;
};

} // namespace officetest
