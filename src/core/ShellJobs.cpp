#include "core/ShellJobs.h"

#include "core/FileAccess.h"
#include "core/FileDialogServices.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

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

// The desktop's answers on file types and their programs.
constexpr const char *MimeTool = "xdg-mime";
constexpr int MimeToolTimeoutMs = 10000;

// The first line the type tool prints for these arguments; "" when it cannot run, fails or
// prints nothing. Started directly, never through a shell.
QString firstOutputLine(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromLatin1(MimeTool), arguments);
    if (!process.waitForStarted(MimeToolTimeoutMs)) {
        qCWarning(lcCore) << "The type tool" << MimeTool
                          << "cannot be started:" << process.errorString();
        return {};
    }
    if (!process.waitForFinished(MimeToolTimeoutMs)) {
        qCWarning(lcCore) << "The type tool" << MimeTool << arguments << "did not answer in time";
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The words of a desktop entry's Exec line: blanks separate, a double-quoted word may hold
// blanks, and inside it a backslash takes the next character literally.
QStringList execWords(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size())
                word += line.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The program of the desktop entry with this id, looked up in the user's and the system's
// application folders in their order of precedence; "" when none has it.
QString desktopEntryProgram(const QString &entryId)
{
    if (entryId.contains(QLatin1Char('/')))
        return {}; // an id names a file inside the application folders, never a path
    QStringList dataDirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dataDirs << home;
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    dataDirs << system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : std::as_const(dataDirs)) {
        QFile file(dir + QStringLiteral("/applications/") + entryId);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inEntry = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inEntry = line == QLatin1String("[Desktop Entry]");
                continue;
            }
            if (!inEntry || !line.startsWith(QLatin1String("Exec=")))
                continue;
            const QStringList words = execWords(line.mid(5));
            if (words.isEmpty())
                return {};
            const QString &program = words.first();
            if (program.contains(QLatin1Char('/')))
                return program;
            const QString found = QStandardPaths::findExecutable(program);
            return found.isEmpty() ? program : found;
        }
        return {}; // the first entry of that id decides, also when it has no program
    }
    return {};
}

std::mutex g_controlKeyMutex;
ControlKeySource g_controlKey; // guarded by g_controlKeyMutex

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
    ControlKeySource source;
    {
        std::lock_guard lock(g_controlKeyMutex);
        source = g_controlKey;
    }
    if (source)
        return source();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

std::optional<std::string> askForProgram(const std::string &proposal, const std::string &folder)
{
    if (!ctrlHeld())
        return std::nullopt;
    // No folder key: the dialog starts in the folder of the program found so far, not in the
    // one chosen last time; its size and file type are still remembered.
    return ExecuteFileDialog("ChooseProgram",
                             "",
                             "Ausf\xFChrbare Dateien|*.exe;*.com;*.bat|Alle Dateien|*.*",
                             "",
                             folder,
                             false,
                             proposal);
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
    if (!ask)
        return program;
    // The association only proposes: without a listed program the desktop opener decides.
    const std::optional<std::string> chosen
        = askForProgram(AssociatedProgram(target), platform::ExtractFilePath(program));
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

std::string AssociatedProgram(std::string_view target)
{
    const QString file = platform::Cp1252::toQString(platform::ToSlashes(target));
    QString type = firstOutputLine({QStringLiteral("query"), QStringLiteral("filetype"), file});
    // An empty or unreadable file says nothing by its content; its name still does.
    if (type.isEmpty() || type == QLatin1String("inode/x-empty")
        || type == QLatin1String("application/octet-stream")) {
        const QMimeType byName
            = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
        type = byName.isDefault() ? QString() : byName.name();
    }
    if (type.isEmpty())
        return {};
    const QString entry
        = firstOutputLine({QStringLiteral("query"), QStringLiteral("default"), type});
    if (entry.isEmpty())
        return {};
    return platform::Cp1252::fromQString(desktopEntryProgram(entry));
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

void setControlKeySourceForTests(ControlKeySource source)
{
    std::lock_guard lock(g_controlKeyMutex);
    g_controlKey = std::move(source);
}

} // namespace core
