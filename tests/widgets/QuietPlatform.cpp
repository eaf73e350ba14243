// The offscreen platform warns for every window-manager request it cannot carry out (raising,
// size hints, opacity); those warnings say nothing about the widgets under test.
#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler g_previous = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previous)
        g_previous(type, context, message);
}

const bool g_installed = [] {
    g_previous = qInstallMessageHandler(quietHandler);
    return true;
}();

} // namespace
