#pragma once

#include <span>
#include <string>
#include <string_view>

namespace records {

// One German country name with its two-letter code.
struct CountryPair
{
    const char *name;
    const char *code;
};

// A country key of an address record with its German name.
struct CountryKeyPair
{
    const char *key;
    const char *name;
};

// The 18 country keys with their names (keys compared with exact case).
std::span<const CountryKeyPair> CountryKeyTable();
// The 239 German country names with their codes, in the order that decides the first match.
std::span<const CountryPair> CountryCodeTable();
// The 241 pairs of the start-up country table: the 239 above plus two older short codes.
std::span<const CountryPair> CountryCodeTable2();

// The country text for a key and a name: the name when the key is empty, else the table's
// name for the key, or the key itself when the table does not know it.
std::string CountryName(std::string_view key, std::string_view name);

// The country code for a country text. With short names off the text stays as it is. With
// them on: an exact name match (letters a-z in capitals), then a text that already is a code,
// then the first name containing the text; an empty text gives "DE".
std::string CountryCode(std::string_view text, bool shortNames);

} // namespace records
