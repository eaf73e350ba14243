/*
 * Takes a module form from construction to a finished start or a posted close. The first show
 * posts WM_STARTMODULE, and its handler either installs the module or calls the virtual Start,
 * where the base form checks the build and connects before the inherited part runs InitModule.
 * AfterConstruction has to come before the first show, because FormShow drops the monitor chosen
 * there. A failed start or installation posts WM_CLOSE instead of closing at once, so the running
 * handler can finish first.
 */
#include "shipping/ModuleFrame.h"

#include "shipping/CommandLine.h"
#include "shipping/InstallMode.h"
#include "shipping/Logging.h"

#include "core/FileAccess.h"
#include "core/UiServices.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/FlatHint.h"
#include "ui/Monitors.h"

#include <QCloseEvent>
#include <QShowEvent>

#include <optional>
#include <stdexcept>

namespace shipping {

namespace {

// A failure that ends the start and that the user was told already.
class StartToldFailure final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Text as the message box's HTML shows it.
std::string escapedHtml(const std::string &text)
{
    return platform::Cp1252::fromQString(platform::Cp1252::toQString(text).toHtmlEscaped());
}

// The caller's window as a window id; 0 when missing, not a number or not a valid id.
WId callerWindow()
{
    const std::optional<std::int64_t> handle = platform::TryStrToInt(ParamStr(6));
    // Negative numbers are refused before the cast, which would turn -1 into a huge, seemingly
    // valid window id.
    return handle && *handle > 0 ? static_cast<WId>(*handle) : 0;
}

} // namespace

TZModuleCustomFrm::TZModuleCustomFrm(QWidget *parent)
    : QWidget(parent)
    , FlatHint1(new widgets::TFlatHint(this))
{
    m_messages.on(WM_STARTMODULE, [this](platform::Message &message) { WMStartModule(message); });
    m_messages.on(platform::WM_CLOSE, [this](platform::Message &message) { WMClose(message); });
}

TZModuleCustomFrm::~TZModuleCustomFrm() = default;

void TZModuleCustomFrm::AfterConstruction()
{
    // Before the creation handler, so the placement restored there uses the caller's monitor.
    if (const WId window = callerWindow()) {
        const int monitor = widgets::MonitorOfWindow(window);
        if (monitor >= 0)
            core::ui().SetPreferredMonitor(monitor);
    }
    FormCreate();
    // Read after FormCreate, so a descendant's creation handler still sees 0 in both.
    m_argument4 = ParamInt(4);
    m_argument5 = ParamInt(5);
}

void TZModuleCustomFrm::FormShow()
{
    // The flag is never cleared, so hiding and showing the form again does not start the module
    // twice.
    if (!m_startPosted) {
        m_startPosted = true;
        // Posted, not run here: the start runs from the message loop once the window shows.
        platform::postMessage(this, WM_STARTMODULE);
    }
    core::ui().SetPreferredMonitor(-1);
}

bool TZModuleCustomFrm::IsConnected()
{
    return true;
}

void TZModuleCustomFrm::Start(bool connect)
{
    if (!connect)
        return;
    try {
        // Stored before InitModule because overrides read it through ConnectPath(). If InitModule
        // throws, m_startWorkDone stays false and ExitCode() gives 1.
        m_connectPath = ParamStr(1);
        InitModule();
        m_startWorkDone = true;
    } catch (...) {
        EndFailedStart("Starting the module on");
    }
}

// Call only from within a catch block: the bare throw below raises the current exception again to
// sort it by type, and without one the program would terminate.
void TZModuleCustomFrm::EndFailedStart(const char *stage)
{
    qCWarning(lcShipping) << stage << platform::Cp1252::toQString(ParamStr(1))
                          << "failed, it closes:" << platform::currentExceptionText();
    // The reason for the user, in German (Windows-1252), unless they were told already.
    bool told = false;
    std::string reason;
    // StartToldFailure is itself a std::exception, so its handler must come first or the user
    // would get a second box.
    try {
        throw;
    } catch (const StartToldFailure &) {
        told = true;
    } catch (const std::exception &error) {
        reason = error.what();
    } catch (...) {
    }
    if (reason.empty())
        reason = "Unbekannter Fehler";
    if (!told && !m_unattended)
        core::ShowInfoBox("<B>Das Programm kann nicht gestartet werden:</B><BR>"
                          + escapedHtml(reason));
    platform::postMessage(this, platform::WM_CLOSE);
}

void TZModuleCustomFrm::GetApplicationName(std::string &name)
{
    name.clear();
}

void TZModuleCustomFrm::GetSubFolder(std::string &folder)
{
    folder.clear();
}

void TZModuleCustomFrm::InitModule() {}

bool TZModuleCustomFrm::event(QEvent *event)
{
    if (m_messages.dispatch(event))
        return true;
    return QWidget::event(event);
}

void TZModuleCustomFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored by the window system is no new show of the form.
    if (!event->spontaneous()) {
        // Lets a posted WM_CLOSE work again after a closed form is shown once more.
        m_closed = false;
        FormShow();
    }
}

void TZModuleCustomFrm::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose) {
        m_closed = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void TZModuleCustomFrm::WMStartModule(platform::Message &)
{
    // Argument 1 is either this exact word or the database folder; "install" in lower case would
    // be taken as a folder.
    if (ParamStr(1) == "INSTALL")
        RunInstallMode();
    else
        Start(true);
    emit startHandled();
}

void TZModuleCustomFrm::WMClose(platform::Message &)
{
    // Several paths post a close; a form that has closed already stays closed.
    if (!m_closed)
        close();
}

void TZModuleCustomFrm::RunInstallMode()
{
    std::string name;
    try {
        GetApplicationName(name);
        // The exception lands in the handler below, so an empty name gives the box ": Installation
        // fehlgeschlagen: Fehler: Application Name missing."
        if (name.empty())
            throw std::runtime_error("Application Name missing.");
        CopyColorScheme({}, {});
        std::string subFolder;
        GetSubFolder(subFolder);
        if (RunModuleInstaller(name, ProgramFilePath(), subFolder, this, InstallerMinRelease))
            m_installed = true;
        else
            platform::postMessage(this, platform::WM_CLOSE);
    } catch (const std::exception &error) {
        qCWarning(lcShipping) << "Installing" << platform::Cp1252::toQString(name)
                              << "failed:" << platform::exceptionText(error);
        core::ShowInfoBox(name + ": Installation fehlgeschlagen: Fehler: " + error.what());
        platform::postMessage(this, platform::WM_CLOSE);
    } catch (...) {
        qCWarning(lcShipping) << "Installing" << platform::Cp1252::toQString(name)
                              << "failed:" << platform::currentExceptionText();
        core::ShowInfoBox(name + ": Installation fehlgeschlagen: Fehler: ");
        platform::postMessage(this, platform::WM_CLOSE);
    }
}

TZModuleBaseFrm::TZModuleBaseFrm(QWidget *parent)
    : TZModuleCustomFrm(parent)
{}

TZModuleBaseFrm::~TZModuleBaseFrm() = default;

bool TZModuleBaseFrm::IsConnected()
{
    return m_connection.connected();
}

void TZModuleBaseFrm::Start(bool connect)
{
    if (!connect)
        return;
    try {
        // With the limit at 12413, build 12412 is refused and 12413 passes. StartToldFailure keeps
        // EndFailedStart from adding its own box after this one.
        if (ParamInt(3) < MinimumSuiteBuild) {
            core::ShowInfoBox(VersionMessage);
            throw StartToldFailure("the suite's build is older than "
                                   + std::to_string(MinimumSuiteBuild));
        }
        const std::string path = ParamStr(1);
        // Only exactly "1" selects the local server; a different or empty argument means remote.
        const platform::ServerType type
            = ParamStr(2) == "1" ? platform::ServerType::Local : platform::ServerType::Remote;
        // A connection left from an earlier Start is closed before its type and path change.
        m_connection.disconnect();
        m_connection.setServerType(type);
        m_connection.setConnectPath(path);
        m_connection.connect();
        // A folder the user may not read holds no table the module could open.
        if (!core::DirectoryReadable(m_connection.connectPath())) {
            // Otherwise IsConnected() would go on reporting true after the failed start.
            m_connection.disconnect();
            throw std::runtime_error("Der Datenbankordner '" + m_connection.connectPath()
                                     + "' kann nicht gelesen werden");
        }
    } catch (...) {
        EndFailedStart("Connecting the module to");
        return;
    }
    // Has its own try block, so a failing InitModule is reported there once, under the other stage
    // text.
    TZModuleCustomFrm::Start(true);
}

} // namespace shipping
