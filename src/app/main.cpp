// Builds the application, registers the services of the upper layers and runs the module.
#include "core/ColorScheme.h"
#include "ui/FormSetup.h"
#include "ui/ToolkitUiServices.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paketlisten-Ausgabe"));
    QApplication::setApplicationDisplayName(QStringLiteral("Paketlisten-Ausgabe"));

    // The core shows its messages, cursors and progress through the UI toolkit.
    widgets::ToolkitUiServices uiServices;
    core::registerUiServices(&uiServices);
    struct UnregisterUi
    {
        ~UnregisterUi() { core::registerUiServices(nullptr); }
    } unregisterUi;

    // Every form from here on is placed and coloured by the form-setup hook.
    core::RegisterColorWrapper();
    widgets::StartLookAndFeel();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Paketlisten-Ausgabe"));
    window.resize(921, 492);
    window.show();
    const int result = QApplication::exec();
    widgets::StopLookAndFeel();
    return result;
}
