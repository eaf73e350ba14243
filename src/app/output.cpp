// The output program: stands in for the suite's output programs "ZAPR1.EXE" and "ZAPR2.EXE",
// which the module starts from its program folder (links to this program there). It takes the
// module's list jobs of this station from the spool database, prints them through CUPS or
// writes their PDF files, and ends by itself when idle.
//
// Environment variables:
//   TARVO_PROGRAM_DIR          the program folder (otherwise the folder the program was started
//                              from, links not followed, so the links find their own folder)
//   TARVO_AUTO_ANSWER          message boxes are written to standard error instead of shown
//   TARVO_OUTPUT_LOG           a file the program's log lines are appended to as well
//   TARVO_OUTPUT_IDLE_SECONDS  how long it waits for work before it ends (300)
//   TARVO_STATION_IDENTITY     the station whose jobs it takes (otherwise this one's)
#include "core/ProgramFolders.h"
#include "core/SetupFolders.h"
#include "output/Logging.h"
#include "output/OutputProgram.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "settings/Settings.h"
#include "settings/WorkstationSettings.h"
#include "shipping/AutoAnswerUi.h"
#include "shipping/StationIdentity.h"
#include "ui/ToolkitUiServices.h"

#include <QApplication>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

FILE *g_log = nullptr;
QtMessageHandler g_previous = nullptr;

void logLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_log != nullptr) {
        const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + " "
                                 + QString::number(::getpid()) + " " + message + "\n")
                                    .toUtf8();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), g_log);
        std::fflush(g_log);
    }
    if (g_previous != nullptr)
        g_previous(type, context, message);
}

output::OutputOptions options()
{
    output::OutputOptions o;
    o.spoolFolder = core::SpoolerFolder();
    const std::string station = env("TARVO_STATION_IDENTITY");
    o.station = station.empty() ? shipping::StationIdentity()
                                : shipping::CleanIdentityName(platform::Cp1252::fromUtf8(station));
    const std::string idle = env("TARVO_OUTPUT_IDLE_SECONDS");
    if (!idle.empty())
        o.idleSeconds = std::max(1, std::atoi(idle.c_str()));
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    // The program folder is where the module started it from: the folder of the link.
    if (env("TARVO_PROGRAM_DIR").empty() && argc > 0) {
        std::error_code ec;
        const std::filesystem::path started = std::filesystem::absolute(argv[0], ec);
        if (!ec && started.has_parent_path())
            ::setenv("TARVO_PROGRAM_DIR", (started.parent_path().string() + "/").c_str(), 1);
    }
    if (!env("TARVO_OUTPUT_LOG").empty()) {
        g_log = std::fopen(env("TARVO_OUTPUT_LOG").c_str(), "ae");
        g_previous = qInstallMessageHandler(logLine);
    }
    // Without a desktop it still writes PDF files and prints.
    if (env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty() && env("QT_QPA_PLATFORM").empty())
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paketlisten-Ausgabe"));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();

    widgets::ToolkitUiServices uiServices;
    const std::unique_ptr<shipping::AutoAnswerUi> autoAnswer
        = shipping::AutoAnswerUi::fromEnvironment(uiServices);
    core::registerUiServices(autoAnswer ? static_cast<core::UiServices *>(autoAnswer.get())
                                        : &uiServices);
    settings::LoadWorkstationIni();

    output::OutputOptions o = options();
    o.pdfBackupFolder = settings::Settings().UserPrinterDef.GetPdfBackupFolder();
    bool opened = false;
    {
        output::OutputProgram program(o);
        opened = program.run();
    }
    core::registerUiServices(nullptr);
    return opened ? 0 : 1;
}
