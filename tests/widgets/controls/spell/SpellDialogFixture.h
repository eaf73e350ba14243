#pragma once

#include "controls/spell/SpellSetup.h"
#include "platform/spell/SpellChecker.h"
#include "support/EnvScope.h"
#include "support/SpellDictionary.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace spelldialogtest {

// A program folder set up as the suite does it, with two main dictionaries in "DIC/":
// "de_DE" (Latin-1) active and "en_US" (UTF-8) not. The system's hunspell folder is left out,
// so what a test sees does not depend on the machine.
struct SpellSuite
{
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    platform::spell::SpellChecker spell;

    SpellSuite()
    {
        std::filesystem::create_directories(dic());
        testsupport::writeSpellDictionary(dic(), "de_DE", false);
        testsupport::writeSpellDictionary(dic(), "en_US", true);
        widgets::SetupSpellChecker(spell);
        spell.config().folders = {dic()};
        spell.config().activeMainDictionaries = {"de_DE.dic"};
        spell.reloadDictionaries();
    }
    std::string dic() const { return dir.file("DIC/"); }
};

// Runs Driver on the modal window of type T once its loop is up; a window the driver leaves
// open is closed after five seconds so a failing test cannot hang.
template<class T>
void whenModalShows(std::function<void(T *)> driver)
{
    QTimer::singleShot(0, [driver] {
        QPointer<T> modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal) {
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        QApplication::setActiveWindow(modal);
        driver(modal);
        QTimer::singleShot(5000, [modal] {
            if (modal && modal->isVisible()) {
                ADD_FAILURE() << "modal window left open";
                modal->close();
            }
        });
    });
}

} // namespace spelldialogtest
