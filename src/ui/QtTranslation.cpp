#include "ui/QtTranslation.h"
#include "ui/Logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace widgets {

bool InstallQtGermanTranslation()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_de" gathers the modules' catalogues; "qtbase_de" alone covers the dialogs.
    if (!translator->load(QStringLiteral("qt_de"), folder)
        && !translator->load(QStringLiteral("qtbase_de"), folder)) {
        qCWarning(lcWidgets) << "Qt's German translation is not installed in" << folder
                             << "- Qt's dialog texts stay English";
        return false;
    }
    // The application keeps it for the rest of the run.
    translator->setParent(QCoreApplication::instance());
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

} // namespace widgets
