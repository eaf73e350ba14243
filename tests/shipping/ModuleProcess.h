#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace shippingtest {

// How a run of the real module ended and what it wrote to its error output.
struct ModuleProcessRun
{
    bool finished = false;
    int exitCode = -1;
    std::string err;
    bool has(const std::string &text) const { return err.find(text) != std::string::npos; }
    // The text after each `marker` up to its line's end, in order.
    std::vector<std::string> lines(const std::string &marker) const
    {
        std::vector<std::string> found;
        for (std::size_t pos = err.find(marker); pos != std::string::npos;
             pos = err.find(marker, pos)) {
            pos += marker.size();
            found.push_back(err.substr(pos, err.find('\n', pos) - pos));
        }
        return found;
    }
};

// The module's program as the build made it, its links resolved.
inline std::string modulePath()
{
    return std::filesystem::canonical(TARVO_APP_PATH).string();
}

// Runs the real module with the suite's arguments `args`, offscreen, on the program folder
// `programDir`, its boxes answered "no"; `env` on top of the test's environment (whose
// unattended-start settings are left out). Waits for its end, a minute at most, then kills it.
inline ModuleProcessRun runModuleProcess(const std::vector<std::string> &args,
                                         const std::string &programDir,
                                         const std::vector<std::pair<std::string, std::string>> &env
                                         = {},
                                         const std::string &workDir = {})
{
    QProcess process;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("TARVO_CLOSE_AFTER_START"));
    e.remove(QStringLiteral("TARVO_SEARCH_AFTER_START"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("TARVO_PROGRAM_DIR"), QString::fromStdString(programDir));
    e.insert(QStringLiteral("TARVO_AUTO_ANSWER"), QStringLiteral("no"));
    for (const auto &[name, value] : env)
        e.insert(QString::fromStdString(name), QString::fromStdString(value));
    process.setProcessEnvironment(e);
    if (!workDir.empty())
        process.setWorkingDirectory(QString::fromStdString(workDir));
    QStringList list;
    for (const std::string &arg : args)
        list << QString::fromStdString(arg);
    process.start(QString::fromStdString(modulePath()), list);
    ModuleProcessRun run;
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = process.readAllStandardError().toStdString();
    return run;
}

} // namespace shippingtest
