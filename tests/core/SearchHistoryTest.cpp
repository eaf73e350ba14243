/*
 * Checks the list of earlier search texts kept in a combo box, its text file, and the stored
 * switch that turns automatic history on or off by name. ProgramDirScope makes a temporary folder
 * the program folder, so the history file and SearchAutoHistory.INI land there and can be compared
 * byte for byte. The files hold one byte per character with CR LF line ends, while the combo box
 * holds Unicode: the umlaut in Müller is FC in the file and C3 BC in the UTF-8 literals here.
 */
#include "core/SearchHistory.h"

#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

using namespace core;
using testsupport::ProgramDirScope;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

bool exists(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// Both ends are included: lines(1, 2) gives "Eintrag 1" and "Eintrag 2", each closed by CR LF.
std::string lines(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "Eintrag " + std::to_string(i) + "\r\n";
    return text;
}

} // namespace

TEST(SearchHistory, NewTextGoesFirstAndTheListKeeps21)
{
    TempDir dir;
    ProgramDirScope program(dir.path());
    QComboBox combo;
    combo.setEditable(true);
    for (int i = 1; i <= 25; ++i)
        combo.addItem(QString("Eintrag %1").arg(i));
    combo.setEditText(QString::fromUtf8("M\xC3\xBCller"));
    // The new text in front of 25 entries makes 26. The list is cut to 21, so entries 1 to 20
    // remain behind the new one and 21 to 25 drop out.
    AddSearchHistory(combo, "suche.txt", false);

    ASSERT_EQ(combo.count(), 21);
    EXPECT_EQ(combo.itemText(0), QString::fromUtf8("M\xC3\xBCller"));
    EXPECT_EQ(combo.itemText(20), "Eintrag 20");
    EXPECT_EQ(combo.currentText(), QString::fromUtf8("M\xC3\xBCller"));
    EXPECT_EQ(readFileBytes(dir.file("suche.txt")), "M\xFCller\r\n" + lines(1, 20));
}

TEST(SearchHistory, KnownTextInAnotherCaseIsNotAddedAndNothingIsWritten)
{
    TempDir dir;
    ProgramDirScope program(dir.path());
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem("Alpha");
    combo.addItem(QString::fromUtf8("\xC3\x84rger"));     // Ärger
    combo.setEditText(QString::fromUtf8("\xC3\xA4RGER")); // äRGER
    // The comparison ignores case for umlauts too, so the text counts as known and no file
    // appears.
    AddSearchHistory(combo, "suche.txt", false);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_FALSE(exists(dir.file("suche.txt")));

    combo.setEditText("Neu");
    // "Neu" is not in the list, so nothing but the switch can keep it out.
    AddSearchHistory(combo, "suche.txt", true); // automatic history off
    EXPECT_EQ(combo.count(), 2);
    EXPECT_FALSE(exists(dir.file("suche.txt")));
}

TEST(SearchHistory, LoadRestoresSwitchAndItems)
{
    TempDir dir;
    ProgramDirScope program(dir.path());
    writeFileBytes(dir.file("SearchAutoHistory.INI"), "[AUTO]\r\nAdressen=0\r\n");
    writeFileBytes(dir.file("suche.txt"), "Erster\r\nZw\xE4ite\r\n");

    QComboBox combo;
    // The stored key is "Adressen", so the lookup must ignore case to find the 0 that turns the
    // history off.
    LoadSearchHistory(combo, "suche.txt", "adressen");
    EXPECT_FALSE(ComboAutoHistory(combo));
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), QString::fromUtf8("Zw\xC3\xA4ite"));

    QComboBox other;
    other.addItem("bleibt");
    LoadSearchHistory(other, "fehlt.txt", "Artikel"); // no key: on; no file: items stay
    EXPECT_TRUE(ComboAutoHistory(other));
    EXPECT_EQ(other.count(), 1);
}

TEST(SearchHistory, CtrlAltSpaceTurnsTheSwitchOverAndStoresIt)
{
    TempDir dir;
    ProgramDirScope program(dir.path());
    QComboBox combo;
    const struct
    {
        Qt::KeyboardModifiers mods;
        int key;
        bool handled;
    } cases[] = {
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space, true},
        {Qt::ControlModifier, Qt::Key_Space, false},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space, false},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_A, false},
        {Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Space, true},
    };
    // No key is stored at the start, which counts as on.
    bool on = true;
    for (const auto &c : cases) {
        // The handler takes the key by reference and sets it to 0 once it has used it, so each
        // case works on a copy. Shift as an extra modifier blocks the combination, the keypad
        // modifier does not.
        int key = c.key;
        SearchHistoryKeyDown(combo, key, c.mods, "Auftrag");
        if (c.handled)
            on = !on;
        EXPECT_EQ(key, c.handled ? 0 : c.key);
        EXPECT_EQ(ComboAutoHistory(combo), on);
        EXPECT_EQ(GetSearchAutoHistory("AUFTRAG"), on);
    }
    // Two cases are handled, so the switch goes off and on again and ends as 1. The lookups as
    // "AUFTRAG" have added no second key.
    EXPECT_EQ(readFileBytes(dir.file("SearchAutoHistory.INI")), "[AUTO]\r\nAuftrag=1\r\n");
}

TEST(SearchHistory, AutoSwitchDefaultsToOn)
{
    TempDir dir;
    ProgramDirScope program(dir.path());
    EXPECT_TRUE(GetSearchAutoHistory("Neu"));
    SetSearchAutoHistory("Neu", false);
    EXPECT_FALSE(GetSearchAutoHistory("Neu"));
    EXPECT_EQ(readFileBytes(dir.file("SearchAutoHistory.INI")), "[AUTO]\r\nNeu=0\r\n");
}
