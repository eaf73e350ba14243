#pragma once

#include <vector>

namespace platform {

// One text of the message table: its number and its UTF-8 text.
struct TRvaMessageEntry
{
    int Number;
    const char *Utf8;
};

// The German table, the only language; kept apart from the lookup as the project's data.
const std::vector<TRvaMessageEntry> &RvaMessagesGerman();

} // namespace platform
