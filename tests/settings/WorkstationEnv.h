#pragma once

#include "core/ProgramFolders.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace settingstest {

// A program folder and a shared documents folder of their own for one test: the workstation
// file lives in the first, the "PDF-Dateien" fallback in the second.
class WorkstationEnv final
{
public:
    WorkstationEnv()
    {
        if (const char *old = std::getenv("TARVO_PROGRAM_DIR"))
            m_oldProgramDir = old;
        setenv("TARVO_PROGRAM_DIR", m_program.path().c_str(), 1);
        const std::string docs = m_docs.path();
        core::setSpecialFolderSourceForTests([docs](int) { return docs; });
    }
    ~WorkstationEnv()
    {
        core::setSpecialFolderSourceForTests(nullptr);
        if (m_oldProgramDir)
            setenv("TARVO_PROGRAM_DIR", m_oldProgramDir->c_str(), 1);
        else
            unsetenv("TARVO_PROGRAM_DIR");
    }
    WorkstationEnv(const WorkstationEnv &) = delete;
    WorkstationEnv &operator=(const WorkstationEnv &) = delete;

    std::string iniFile() const { return m_program.file("KORVA.INI"); }
    const std::string &programFolder() const { return m_program.path(); }
    std::string pdfFallback() const { return m_docs.path() + "PDF-Dateien/"; }

private:
    testsupport::TempDir m_program;
    testsupport::TempDir m_docs;
    std::optional<std::string> m_oldProgramDir;
};

} // namespace settingstest
