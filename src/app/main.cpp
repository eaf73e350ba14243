// Builds the application, registers the services of the upper layers and runs the module.
//
// Environment variables let tests and scripts run the module unattended:
//   TARVO_AUTO_ANSWER=yes|no   message boxes are not shown: each is written to standard error
//                              as one "[box] ..." line and answered at once (questions with
//                              "Ja" for "yes", "Nein" otherwise; input boxes cancelled).
//   TARVO_CLOSE_AFTER_START=1  the main form closes as soon as its start message has been
//                              handled, after writing "[start] ..." to standard error.
//   TARVO_SEARCH_AFTER_START=first;last
//                              after a successful start the two bounds go into the search
//                              edits and "Finden" is clicked; when the search is over every
//                              result row is written to standard error as one line
//                              "[row] FIELD=value|FIELD=value..." (fields in table order) and
//                              the form closes. Implies the "[start]" line.
// The exit code is 0 when the module started (or installed itself), 1 when it did not.
#include "controls/ChoiceEdit.h"
#include "controls/ColSelectFrm.h"
#include "controls/GridFinder.h"
#include "core/ChannelClasses.h"
#include "core/ColorScheme.h"
#include "core/CurrencyFormats.h"
#include "platform/Cp1252.h"
#include "platform/MemTable.h"
#include "platform/PostedMessage.h"
#include "shipping/AutoAnswerUi.h"
#include "shipping/CommandLine.h"
#include "shipping/ExtSpooler.h"
#include "shipping/MainForm.h"
#include "shipping/PrinterList.h"
#include "shipping/records/AdressExInfo.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Monitors.h"
#include "ui/ToolkitUiServices.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One "[row]" line per record of the result table, for unattended searches.
void writeRows(platform::MemTable &km)
{
    for (km.first(); !km.eof(); km.next()) {
        std::string line = "[row] ";
        for (int i = 0; i < km.fieldCount(); ++i) {
            if (i > 0)
                line += '|';
            line += km.field(i).fieldName() + "=" + km.field(i).asString();
        }
        std::fprintf(stderr, "%s\n", platform::Cp1252::toUtf8(line).c_str());
    }
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    // The suite's arguments by position, before Qt takes the options it knows out of argv.
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(platform::Cp1252::fromUtf8(argv[i]));
    shipping::SetCommandLine(std::move(arguments));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paketlisten-Ausgabe"));
    QApplication::setApplicationDisplayName(QStringLiteral("Paketlisten-Ausgabe"));

    // The core shows its messages, cursors and progress through the UI toolkit.
    widgets::ToolkitUiServices uiServices;
    const std::unique_ptr<shipping::AutoAnswerUi> autoAnswer
        = shipping::AutoAnswerUi::fromEnvironment(uiServices);
    core::registerUiServices(autoAnswer ? static_cast<core::UiServices *>(autoAnswer.get())
                                        : &uiServices);
    struct UnregisterUi
    {
        ~UnregisterUi() { core::registerUiServices(nullptr); }
    } unregisterUi;

    // Every form from here on is placed and coloured by the form-setup hook.
    core::RegisterColorWrapper();
    widgets::StartLookAndFeel();

    // Classes the suite looks up by name, the currency signs of ALTEURO.INI, and the printer
    // list, collected in the background so the printer dialog seldom has to wait.
    core::RegisterChannelClasses();
    records::RegisterAdressExInfoClasses();
    widgets::RegisterColSelectFrm();
    widgets::RegisterGridFinder();
    core::InitCurrencySetup();
    shipping::XPrinters().StartEnumeration();

    int result = 0;
    {
        const auto form = shipping::CreateModuleForm<shipping::TFMain001>();
        widgets::SetMainForm(form.get());
        const char *closeAfterStart = std::getenv("TARVO_CLOSE_AFTER_START");
        const char *searchAfterStart = std::getenv("TARVO_SEARCH_AFTER_START");
        const bool search = searchAfterStart && *searchAfterStart;
        if ((closeAfterStart && *closeAfterStart) || search) {
            const std::string bounds = search ? searchAfterStart : "";
            QObject::connect(
                form.get(),
                &shipping::TZModuleCustomFrm::startHandled,
                form.get(),
                [form = form.get(), search, bounds] {
                    std::fprintf(stderr,
                                 "[start] connected=%d started=%d path=%s\n",
                                 form->IsConnected() ? 1 : 0,
                                 form->StartWorkDone() ? 1 : 0,
                                 platform::Cp1252::toUtf8(form->ConnectPath()).c_str());
                    std::fflush(stderr);
                    if (!search || !form->StartWorkDone()) {
                        platform::postMessage(form, platform::WM_CLOSE);
                        return;
                    }
                    const std::size_t split = bounds.find(';');
                    form->dcfirstnum->setText(QString::fromStdString(bounds.substr(0, split)));
                    form->dclastnum->setText(QString::fromStdString(
                        split == std::string::npos ? std::string() : bounds.substr(split + 1)));
                    QObject::connect(form, &shipping::TFMain001::searchDone, form, [form] {
                        writeRows(form->KM());
                        platform::postMessage(form, platform::WM_CLOSE);
                    });
                    form->fgo->Click();
                });
        }
        form->show();
        result = QApplication::exec();
        widgets::SetMainForm(nullptr);
        if (result == 0)
            result = form->ExitCode();
    }
    // The finished jobs leave the spool database; the waiting ones stay for the output programs.
    shipping::FreeExtSpooler();
    widgets::StopLookAndFeel();
    return result;
}
