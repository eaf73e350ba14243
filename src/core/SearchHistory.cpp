/*
 * Keeps the entries of a search combo box in a text file and a per-combo on/off switch in an INI
 * file. LoadSearchHistory brings both into the combo, AddSearchHistory puts the current text in
 * front and rewrites the text file, and SearchHistoryKeyDown flips the switch. The switch lives
 * twice: as a dynamic property on the combo for the running program, and in the INI file for the
 * next load. AddSearchHistory does not look at the switch, so a caller that wants it respected
 * must pass it in through skip.
 */
#include "core/SearchHistory.h"

#include "core/FastIniFile.h"
#include "core/FileAccess.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"

#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QVariant>

#include <cerrno>
#include <vector>

namespace core {

namespace {

constexpr const char *AutoSection = "AUTO";
constexpr const char *AutoHistoryProperty = "AutoHistory";

std::string autoHistoryIni()
{
    return ProgramFolder() + SearchAutoHistoryIniName;
}

} // namespace

void SetSearchAutoHistory(std::string_view name, bool value)
{
    try {
        TFastIniFile ini(autoHistoryIni());
        ini.WriteBool(AutoSection, name, value);
        ini.UpdateFile();
    } catch (...) {
        // The switch is a convenience; it is simply not remembered.
        qCWarning(lcCore) << "Storing the automatic history of" << platform::Cp1252::toQString(name)
                          << "in" << platform::Cp1252::toQString(autoHistoryIni())
                          << "failed:" << platform::currentExceptionText();
    }
}

bool GetSearchAutoHistory(std::string_view name)
{
    try {
        TFastIniFile ini(autoHistoryIni());
        // The default true matches the catch branch below and the unset property in
        // ComboAutoHistory, so a combo that was never switched has its history on.
        return ini.ReadBool(AutoSection, name, true);
    } catch (...) {
        qCWarning(lcCore) << "Reading the automatic history of" << platform::Cp1252::toQString(name)
                          << "from" << platform::Cp1252::toQString(autoHistoryIni())
                          << "failed:" << platform::currentExceptionText();
        return true;
    }
}

bool ComboAutoHistory(const QComboBox &combo)
{
    // An unset dynamic property reads as an invalid QVariant, whose toBool() would be false; the
    // validity test turns that case into true.
    const QVariant v = combo.property(AutoHistoryProperty);
    return !v.isValid() || v.toBool();
}

void SetComboAutoHistory(QComboBox &combo, bool on)
{
    combo.setProperty(AutoHistoryProperty, on);
}

void SearchHistoryKeyDown(QComboBox &combo,
                          int &key,
                          Qt::KeyboardModifiers shift,
                          std::string_view name)
{
    // Masking drops other flags such as the keypad modifier, while Shift or Meta held in addition
    // still makes the comparison fail.
    const Qt::KeyboardModifiers relevant
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((shift & relevant) != (Qt::ControlModifier | Qt::AltModifier) || key != Qt::Key_Space)
        return;
    key = 0;
    const bool on = !ComboAutoHistory(combo);
    // The property is set first, so the new state holds for this combo even when storing it fails.
    SetComboAutoHistory(combo, on);
    SetSearchAutoHistory(name, on);
}

void AddSearchHistory(QComboBox &combo, std::string_view fileName, bool skip)
{
    if (skip)
        return;
    try {
        const std::string text = platform::Cp1252::fromQString(combo.currentText());
        // A text that is already listed ends the call here: the item keeps its place and the file
        // is not rewritten.
        for (int i = 0; i < combo.count(); ++i) {
            if (platform::Cp1252::sameText(platform::Cp1252::fromQString(combo.itemText(i)), text))
                return;
        }
        // Keep the edit text: removing and inserting items may change it.
        const QString shown = combo.currentText();
        // Leaves room for the new item: with a limit of 21 the loop stops at 20, and the insert
        // brings the count back to 21. Items go from the end, where the oldest are.
        while (combo.count() > SearchHistoryMaxItems - 1)
            combo.removeItem(combo.count() - 1);
        combo.insertItem(0, platform::Cp1252::toQString(text));
        combo.setCurrentText(shown);

        // The whole list is written anew, each item closed by a line break, the last one too: "b"
        // and "a" become "b\r\na\r\n".
        std::string bytes;
        for (int i = 0; i < combo.count(); ++i)
            bytes += platform::Cp1252::fromQString(combo.itemText(i)) + "\r\n";
        const std::string file = ProgramFolder() + std::string(fileName);
        if (!platform::writeFileAtomic(file, bytes)) {
            // errno is saved before the log statement, whose own calls could overwrite it.
            const int code = errno;
            qCWarning(lcCore) << "Storing the search history" << platform::Cp1252::toQString(file)
                              << "failed:" << qt_error_string(code);
        }
    } catch (...) {
        // A history that cannot be kept costs the user nothing but the history.
        qCWarning(lcCore) << "Storing the search history"
                          << platform::Cp1252::toQString(ProgramFolder() + std::string(fileName))
                          << "failed:" << platform::currentExceptionText();
    }
}

void LoadSearchHistory(QComboBox &combo, std::string_view fileName, std::string_view name)
{
    try {
        // Done before the file check, so a combo without a history file still gets its stored
        // switch.
        SetComboAutoHistory(combo, GetSearchAutoHistory(name));
        const std::string path = ProgramFolder() + std::string(fileName);
        if (!FileExists(path))
            return;
        std::vector<std::string> lines;
        LoadStringsFromFileRetry(lines, path);
        // clear() also empties the edit text, so it is saved here and put back after the items are
        // in. The file was read before this, so a failed read leaves the old items alone.
        const QString shown = combo.currentText();
        combo.clear();
        for (const auto &line : lines)
            combo.addItem(platform::Cp1252::toQString(line));
        combo.setCurrentText(shown);
    } catch (...) {
        // Without its file the combo simply starts without history.
        qCWarning(lcCore) << "Loading the search history"
                          << platform::Cp1252::toQString(ProgramFolder() + std::string(fileName))
                          << "failed:" << platform::currentExceptionText();
    }
}

} // namespace core
