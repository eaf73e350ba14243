#pragma once

#include "core/ProgramFolders.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <string>

namespace settingstest {

// A program folder and a shared documents folder of their own for one test: the workstation
// file lives in the first, the "PDF-Dateien" fallback in the second.
class WorkstationEnv final
{
public:
    WorkstationEnv()
    {
        const std::string docs = m_docs.path();
        core::setSpecialFolderSourceForTests([docs](int) { return docs; });
    }
    ~WorkstationEnv() { core::setSpecialFolderSourceForTests(nullptr); }
    WorkstationEnv(const WorkstationEnv &) = delete;
    WorkstationEnv &operator=(const WorkstationEnv &) = delete;

    std::string iniFile() const { return m_program.file("KORVA.INI"); }
    const std::string &programFolder() const { return m_program.path(); }
    std::string pdfFallback() const { return m_docs.path() + "PDF-Dateien/"; }

private:
    testsupport::TempDir m_program;
    testsupport::TempDir m_docs;
    testsupport::ProgramDirScope m_programDir{m_program.path()};
};

} // namespace settingstest
