#include "core/ShellJobs.h"

#include "core/FileAccess.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/PathNames.h"
#include "platform/Process.h"

#include <QFileDialog>
#include <QGuiApplication>

#include <array>
#include <cerrno>
#include <mutex>
#include <vector>

namespace core {

namespace {

// Compared with the start of the upper-cased target.
constexpr std::array<const char *, 12> UrlPrefixes = {"HTTP:",
                                                      "HTTPS:",
                                                      "FTP:",
                                                      "TELNET:",
                                                      "GOPHER:",
                                                      "PROSPERO:",
                                                      "NNTP:",
                                                      "WAIS:",
                                                      "MAILTO:",
                                                      "NEWS:",
                                                      "WWW.",
                                                      "FTP."};

// The desktop's opener for files, folders and addresses.
constexpr const char *ShellOpener = "xdg-open";

std::mutex g_chooserMutex;
ProgramChooser g_chooser; // guarded by g_chooserMutex

// The extension from the last "." of the last name on, lower-cased; empty without one. A
// target may be written with "\", which ends a name too.
std::string lowerExtension(std::string_view target)
{
    return platform::Cp1252::lower(platform::ExtractFileExt(platform::ToSlashes(target)));
}

// The list as name=value lines; nothing when it is missing or cannot be read.
std::vector<std::string> loadOpenWithList()
{
    std::vector<std::string> lines;
    const std::string file = OpenWithListFile();
    if (!FileExists(file))
        return lines;
    try {
        LoadStringsFromFileRetry(lines, file);
    } catch (...) {
        qCWarning(lcCore) << "Reading the program list" << platform::Cp1252::toQString(file)
                          << "failed:" << platform::currentExceptionText();
        lines.clear(); // an unreadable list is passed over
    }
    return lines;
}

// The value of the first line whose name equals `name` (without regard to case).
std::string listValue(const std::vector<std::string> &lines, std::string_view name)
{
    for (const std::string &line : lines) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && platform::Cp1252::sameText(line.substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return {};
}

void setListValue(std::vector<std::string> &lines, std::string_view name, std::string_view value)
{
    for (std::string &line : lines) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && platform::Cp1252::sameText(line.substr(0, eq), name)) {
            line = std::string(name) + "=" + std::string(value);
            return;
        }
    }
    lines.push_back(std::string(name) + "=" + std::string(value));
}

// The right Ctrl key held: the window system tells no left from right, so any Ctrl counts.
bool ctrlHeld()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

std::optional<std::string> askForProgram(const std::string &proposal, const std::string &folder)
{
    ProgramChooser chooser;
    {
        std::lock_guard lock(g_chooserMutex);
        chooser = g_chooser;
    }
    if (chooser)
        return chooser(proposal, folder);
    if (!ctrlHeld())
        return std::nullopt;
    const QString start = platform::Cp1252::toQString(proposal.empty() ? folder : proposal);
    const QString chosen = QFileDialog::getOpenFileName(
        nullptr,
        QString(),
        start,
        QStringLiteral("Ausf\u00FChrbare Dateien (*.exe *.com *.bat);;Alle Dateien (*)"));
    return platform::Cp1252::fromQString(chosen);
}

// Empty program when the desktop opener should decide; nullopt when the user cancelled.
std::optional<std::string> FindProgramForTarget(std::string_view target, bool ask)
{
    std::string program;
    if (IsUrlLike(target))
        return program;
    const std::string ext = lowerExtension(target);
    if (!ext.empty())
        program = listValue(loadOpenWithList(), ext);
    const std::string associated = AssociatedProgram(target);
    if (program.empty())
        program = associated;
    if (!ask)
        return program;
    const std::optional<std::string> chosen
        = askForProgram(associated, platform::ExtractFilePath(program));
    if (!chosen)
        return program;
    if (chosen->empty())
        return std::nullopt;
    if (ext.empty())
        return *chosen; // nothing to remember it by
    std::vector<std::string> lines = loadOpenWithList();
    setListValue(lines, ext, *chosen);
    try {
        const std::string file = OpenWithListFile();
        if (!platform::writeFileAtomic(file, LinesToText(lines))) {
            const int code = errno;
            qCWarning(lcCore) << "Storing the program for" << platform::Cp1252::toQString(ext)
                              << "in" << platform::Cp1252::toQString(file)
                              << "failed:" << qt_error_string(code);
        }
    } catch (...) {
        // The choice still applies to this call.
        qCWarning(lcCore) << "Storing the program for" << platform::Cp1252::toQString(ext) << "in"
                          << platform::Cp1252::toQString(OpenWithListFile())
                          << "failed:" << platform::currentExceptionText();
    }
    return *chosen;
}

} // namespace

TShellThreadJob::TShellThreadJob(std::string verb,
                                 std::string program,
                                 std::string target,
                                 std::string workingFolder)
    : m_program(std::move(program))
    , m_target(std::move(target))
    , m_verb(std::move(verb))
    , m_workingFolder(std::move(workingFolder))
{}

void TShellThreadJob::Execute()
{
    // The opener knows no verbs: "open" and "explore" both open the target.
    std::vector<std::string> argv;
    if (m_program.empty()) {
        argv = {ShellOpener, m_target};
    } else if (FileExists(m_program)) {
        argv = {m_program, m_target};
    } else {
        // A program text with arguments of its own, split by the command-line rule.
        argv = platform::splitCommandLine(m_program);
        argv.push_back(m_target);
    }
    int error = 0;
    const int pid = platform::spawnProcess(argv, &error, m_workingFolder);
    if (pid == 0) {
        qCWarning(lcCore) << "Opening" << platform::Cp1252::toQString(m_target) << "with"
                          << platform::Cp1252::toQString(argv.front()) << "in"
                          << platform::Cp1252::toQString(m_workingFolder)
                          << "failed:" << qt_error_string(error);
        return;
    }
    platform::detachProcess(pid);
}

std::string OpenWithListFile()
{
    const std::string folder = ProgramFolder() + "PLUGINS/";
    try {
        ForceFolder(folder);
    } catch (...) {
        // Shows when the list is written.
        qCWarning(lcCore) << "Creating the folder" << platform::Cp1252::toQString(folder)
                          << "failed:" << platform::currentExceptionText();
    }
    return folder + "OpenFileEx.txt";
}

bool IsUrlLike(std::string_view target)
{
    const std::string upper = platform::Cp1252::upper(target);
    for (const char *prefix : UrlPrefixes) {
        if (upper.rfind(prefix, 0) == 0)
            return true;
    }
    // A mail address has an "@"; a path or a file link may have one too, in a folder or file
    // name, and is then no address: a Windows path (":\\"), an absolute path, a file: link.
    return target.find('@') != std::string_view::npos
           && target.find(":\\") == std::string_view::npos && target.front() != '/'
           && upper.rfind("FILE:", 0) != 0;
}

std::string AssociatedProgram(std::string_view)
{
    return {};
}

void ShellOpen(std::string_view verb,
               std::string_view target,
               bool ask,
               std::string_view workingFolder)
{
    const std::optional<std::string> program = FindProgramForTarget(target, ask);
    if (!program)
        return;
    GlobalWorkerPool().AddJob(std::make_unique<TShellThreadJob>(
        std::string(verb), *program, std::string(target), std::string(workingFolder)));
}

bool ShellOpenFile(std::string_view verb,
                   std::string_view target,
                   bool ask,
                   std::string_view workingFolder)
{
    ShellOpen(verb, target, ask, workingFolder);
    return false;
}

void setProgramChooserForTests(ProgramChooser chooser)
{
    std::lock_guard lock(g_chooserMutex);
    g_chooser = std::move(chooser);
}

} // namespace core
