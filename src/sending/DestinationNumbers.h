#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace office {

// The dialable characters of a telephone number: digits, "#" and "*", a "+" only in front;
// anything in round or square brackets is left out (the first closing bracket ends it).
std::string NormalizePhoneNumber(std::string_view text);

// Appends the telephone and fax numbers and mail addresses of the current address of the
// table to the list (the address's extra values named by the free-field rows of the settings,
// then the destinations of its extra rows) and sorts the whole list by the first character,
// mail addresses first or last.
void CollectDestinationNumbers(std::vector<std::string> &list,
                               platform::DataSet &addressTable,
                               bool showMailFirst);

// The sort alone: by the lower-cased first character (a blank for an empty entry), entries
// with "@" in front with showMailFirst, behind without it.
void SortDestinationNumbers(std::vector<std::string> &list, bool showMailFirst);

} // namespace office
