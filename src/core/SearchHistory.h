#pragma once

#include <Qt>

#include <string>
#include <string_view>

class QComboBox;

namespace core {

// The remembered entries of search combo boxes (a plain file per combo next to the program,
// newest first, at most 21) and each combo's switch for automatic history, kept in section
// "AUTO" of "SearchAutoHistory.INI" next to the program. All of it swallows its failures.

inline constexpr const char *SearchAutoHistoryIniName = "SearchAutoHistory.INI";
inline constexpr int SearchHistoryMaxItems = 21;

// Modifier keys down now, as a bit set.
enum ShiftStateBits : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
unsigned ShiftStateNow();

// [AUTO] name as "1"/"0".
void SetSearchAutoHistory(std::string_view name, bool value);
// [AUTO] name; true when missing or unreadable.
bool GetSearchAutoHistory(std::string_view name);

// The combo's automatic-history switch (its dynamic property "AutoHistory"; true when unset).
bool ComboAutoHistory(const QComboBox &combo);
void SetComboAutoHistory(QComboBox &combo, bool on);

// Ctrl+Alt+Space swallows the key (key := 0), turns the combo's switch over and stores it.
void SearchHistoryKeyDown(QComboBox &combo,
                          int &key,
                          Qt::KeyboardModifiers shift,
                          std::string_view name);
// Unless `skip`: puts the combo's text first (when no item equals it without regard to
// case), keeps at most 21 items and saves them to the program folder + fileName.
void AddSearchHistory(QComboBox &combo, std::string_view fileName, bool skip);
// The combo's switch from [AUTO] name, and its items from the program folder + fileName when
// that file exists.
void LoadSearchHistory(QComboBox &combo, std::string_view fileName, std::string_view name);

} // namespace core
