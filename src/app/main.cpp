// Builds the application, registers the services of the upper layers and runs the module.
//
// Environment variables let tests and scripts run the module unattended:
//   TARVO_AUTO_ANSWER=yes|no   message boxes are not shown: each is written to standard error
//                              as one "[box] ..." line and answered at once (questions with
//                              "Ja" for "yes", "Nein" otherwise; input boxes cancelled).
// TARVO_CLOSE_AFTER_START and TARVO_SEARCH_AFTER_START: see shipping/UnattendedRun.h.
// The exit code is 0 when the module started (or installed itself), 1 when it did not.
#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/GridFinder.h"
#include "controls/search/FindInterface.h"
#include "core/ChannelClasses.h"
#include "core/ColorScheme.h"
#include "core/CurrencyFormats.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionProperty.h"
#include "editor/longtext/DefaultLongTextEditor.h"
#include "editor/longtext/RVController.h"
#include "platform/paint/Canvas.h"
#include "platform/picture/PictureCheck.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExInfo.h"
#include "sending/BatchPrinting.h"
#include "sending/ManySalutations.h"
#include "sending/PdfProtectionQuestion.h"
#include "shipping/AutoAnswerUi.h"
#include "shipping/BatchPrint.h"
#include "shipping/CommandLine.h"
#include "shipping/ExtSpooler.h"
#include "shipping/ExtensionClasses.h"
#include "shipping/MainForm.h"
#include "shipping/PdfProtection.h"
#include "shipping/PrintProcess.h"
#include "shipping/PrinterList.h"
#include "shipping/UnattendedRun.h"
#include "ui/FileDialogs.h"
#include "ui/FormSetup.h"
#include "ui/Monitors.h"
#include "ui/QtTranslation.h"
#include "ui/ToolkitUiServices.h"
#include "ui/menus/MenuHtml.h"
#include "ui/menus/MenuRouting.h"

#include <QApplication>

#include <memory>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char **argv)
{
    // The suite's arguments by position, before Qt takes the options it knows out of argv.
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(platform::Cp1252::fromUtf8(argv[i]));
    shipping::SetCommandLine(std::move(arguments));

    QApplication app(argc, argv);
    // No display name: Qt would append it to every window title, and the main form's caption
    // is the connect path alone. The boxes' application title falls back to this name.
    QApplication::setApplicationName(QStringLiteral("Paketlisten-Ausgabe"));
    // The forms are laid out for Tahoma: the metric-compatible one, when installed, is used.
    platform::installFontSubstitutions();
    // No picture reader may take more memory than the picture checks allow.
    platform::picture::InstallPictureAllocationLimit();
    // Qt's own dialog parts (file dialogs, their questions) speak German like the forms.
    widgets::InstallQtGermanTranslation();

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

    // The core's file choices go through the toolkit's remembering dialogs.
    widgets::ToolkitFileDialogs fileDialogs;
    core::registerFileDialogServices(&fileDialogs);
    struct UnregisterFileDialogs
    {
        ~UnregisterFileDialogs() { core::registerFileDialogServices(nullptr); }
    } unregisterFileDialogs;

    // Every form from here on is placed and coloured by the form-setup hook.
    core::RegisterColorWrapper();
    widgets::StartLookAndFeel();
    // Menu captions may carry markup; F1 on a menu entry has no help system to go to.
    widgets::SetMenuHtmlClass(std::make_shared<widgets::TMenuHtml>());
    widgets::SetMenuHelpHook([](int) {});

    // Classes the suite looks up by name, the currency signs of ALTEURO.INI, and the printer
    // list, collected in the background so the printer dialog seldom has to wait.
    core::RegisterChannelClasses();
    records::RegisterAdressExInfoClasses();
    widgets::RegisterColSelectFrm();
    widgets::RegisterGridFinder();
    widgets::RegisterFindInterface();
    office::RegisterDefaultLongTextEditor();
    office::RegisterPropertyDialogClasses();
    shipping::RegisterExtensionClasses();
    struct ReleaseExtensions
    {
        ~ReleaseExtensions() { shipping::ReleaseExtensionClasses(); }
    } releaseExtensions;
    core::InitCurrencySetup();
    shipping::XPrinters().StartEnumeration();

    // The editor's document lists print their files through the batch printing here.
    shipping::ShippingBatchPrinting batchPrinting;
    office::registerBatchPrinting(&batchPrinting);
    struct UnregisterBatchPrinting
    {
        ~UnregisterBatchPrinting() { office::registerBatchPrinting(nullptr); }
    } unregisterBatchPrinting;
    // The send dialog asks the PDF protection question of the spool jobs here.
    shipping::ShippingPdfProtection pdfProtection;
    office::registerPdfProtectionQuestion(&pdfProtection);
    struct UnregisterPdfProtection
    {
        ~UnregisterPdfProtection() { office::registerPdfProtectionQuestion(nullptr); }
    } unregisterPdfProtection;

    // The send dialog's address popup and salutation lines come from the address grid.
    office::StartAddressGrid();
    struct StopAddressGrid
    {
        ~StopAddressGrid() { office::StopAddressGrid(); }
    } stopAddressGrid;

    // The editor's command layer: its settings, events object and random seed.
    office::InitRVActions();
    struct DoneRVActions
    {
        ~DoneRVActions() { office::DoneRVActions(); }
    } doneRVActions;
    // The editors' controller and with it the process-wide spell component, whose live
    // spelling the send dialog uses as well; both go at the program's end.
    office::GetRVController();
    struct ReleaseEditorController
    {
        ~ReleaseEditorController()
        {
            office::ReleaseRVController();
            platform::spell::SpellChecker::release();
        }
    } releaseEditorController;

    int result = 0;
    {
        const auto form = shipping::CreateModuleForm<shipping::TFMain001>();
        widgets::SetMainForm(form.get());
        shipping::ArmUnattendedRun(*form);
        form->show();
        result = QApplication::exec();
        widgets::SetMainForm(nullptr);
        if (result == 0)
            result = form->ExitCode();
    }
    // The finished jobs leave the spool database; the waiting ones stay for the output programs.
    shipping::FreeExtSpooler();
    // A batch print stops before its next job; its window goes only after its thread.
    shipping::EndBatchPrinting();
    shipping::CloseBatchPrint();
    widgets::StopLookAndFeel();
    return result;
}
