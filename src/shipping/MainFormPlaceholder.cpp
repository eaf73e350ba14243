/*
 * Gives the window a fixed title and size at construction, then replaces the title with the
 * database folder when the inherited start calls InitModule.
 */
#include "shipping/MainFormPlaceholder.h"

#include "platform/Cp1252.h"

namespace shipping {

MainFormPlaceholder::MainFormPlaceholder(QWidget *parent)
    : TZModuleBaseFrm(parent)
{
    setObjectName(QStringLiteral("FMain001"));
    setWindowTitle(QStringLiteral("Paketlisten"));
    resize(921, 492);
}

void MainFormPlaceholder::GetApplicationName(std::string &name)
{
    name = "Paketlisten Ausgabe";
}

void MainFormPlaceholder::InitModule()
{
    setWindowTitle(platform::Cp1252::toQString(ConnectPath()));
}

} // namespace shipping
