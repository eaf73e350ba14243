/*
 * Translates between the country keys, German names and short codes found in addresses, using two
 * constant tables. CountryName turns a key into a name through the key table, and CountryCode
 * turns a country text into a code through the name table, in three passes from strict to loose. A
 * name made from key "D" is "DEUTSCHLAND", which CountryCode finds in its first pass and turns
 * into "DE". Texts that match nothing come back unchanged, so callers can't take every result for
 * a known country. The names hold umlauts as single bytes, and texts to be compared must use the
 * same encoding.
 */
#include "records/Countries.h"

#include <array>
#include <string>
#include <vector>

namespace records {

namespace {

// Keys are compared whole, so the forms with and without a hyphen each need a row of their own. No
// key occurs twice, which is why the order of the rows has no effect on the result.
constexpr std::array<CountryKeyPair, 18> kKeys = {{
    {"DE", "DEUTSCHLAND"},
    {"DE-", "DEUTSCHLAND"},
    {"D", "DEUTSCHLAND"},
    {"D-", "DEUTSCHLAND"},
    {"AT", "\xD6STERREICH"},
    {"IT-", "ITALIEN"},
    {"AT-", "\xD6STERREICH"},
    {"A-", "\xD6STERREICH"},
    {"A", "\xD6STERREICH"},
    {"CH", "SCHWEIZ"},
    {"CH-", "SCHWEIZ"},
    {"IT", "ITALIEN"},
    {"I-", "ITALIEN"},
    {"I", "ITALIEN"},
    {"LU", "LUXEMBURG"},
    {"LU-", "LUXEMBURG"},
    {"LI", "LIECHTENSTEIN"},
    {"LI-", "LIECHTENSTEIN"},
}};

// The order matters, because the searches stop at the first hit: "Samoa" stands twice and by name
// always gives "AS", while "WS" is reached only as a code. The last two rows must stay last, since
// CountryCodeTable cuts them off by count. Some names are split into two literals because a hex
// escape takes in every hex digit that follows; without the split, the "b" after \xDF would become
// part of the escape.
constexpr std::array<CountryPair, 241> kCodes = {{
    {"Afghanistan", "AF"},
    {"\xC4gypten", "EG"},
    {"Albanien", "AL"},
    {"Algerien", "DZ"},
    {"Andorra", "AD"},
    {"Angola", "AO"},
    {"Anguilla", "AI"},
    {"Antarktis", "AQ"},
    {"Antigua und Barbuda", "AG"},
    {"\xC4quatorial Guinea", "GQ"},
    {"Argentinien", "AR"},
    {"Armenien", "AM"},
    {"Aruba", "AW"},
    {"Aserbaidschan", "AZ"},
    {"\xC4thiopien", "ET"},
    {"Australien", "AU"},
    {"Bahamas", "BS"},
    {"Bahrain", "BH"},
    {"Bangladesh", "BD"},
    {"Barbados", "BB"},
    {"Belgien", "BE"},
    {"Belize", "BZ"},
    {"Benin", "BJ"},
    {"Bermudas", "BM"},
    {"Bhutan", "BT"},
    {"Birma", "MM"},
    {"Bolivien", "BO"},
    {"Bosnien-Herzegowina", "BA"},
    {"Botswana", "BW"},
    {"Bouvet Inseln", "BV"},
    {"Brasilien", "BR"},
    {"Britisch-Indischer Ozean", "IO"},
    {"Brunei", "BN"},
    {"Bulgarien", "BG"},
    {"Burkina Faso", "BF"},
    {"Burundi", "BI"},
    {"Chile", "CL"},
    {"China", "CN"},
    {"Christmas Island", "CX"},
    {"Cook Inseln", "CK"},
    {"Costa Rica", "CR"},
    {"D\xE4nemark", "DK"},
    {"Deutschland", "DE"},
    {"Djibuti", "DJ"},
    {"Dominika", "DM"},
    {"Dominikanische Republik", "DO"},
    {"Ecuador", "EC"},
    {"El Salvador", "SV"},
    {"Elfenbeink\xFCste", "CI"},
    {"Eritrea", "ER"},
    {"Estland", "EE"},
    {"Falkland Inseln", "FK"},
    {"F\xE4r\xF6"
     "er Inseln",
     "FO"},
    {"Fidschi", "FJ"},
    {"Finnland", "FI"},
    {"Frankreich", "FR"},
    {"franz\xF6sisch Guyana", "GF"},
    {"Franz\xF6sisch Polynesien", "PF"},
    {"Franz\xF6sisches S\xFC"
     "d-Territorium",
     "TF"},
    {"Gabun", "GA"},
    {"Gambia", "GM"},
    {"Georgien", "GE"},
    {"Ghana", "GH"},
    {"Gibraltar", "GI"},
    {"Grenada", "GD"},
    {"Griechenland", "GR"},
    {"Gr\xF6nland", "GL"},
    {"Gro\xDF"
     "britannien",
     "UK"},
    {"Gro\xDF"
     "britannien (UK)",
     "GB"},
    {"Guadeloupe", "GP"},
    {"Guam", "GU"},
    {"Guatemala", "GT"},
    {"Guinea", "GN"},
    {"Guinea Bissau", "GW"},
    {"Guyana", "GY"},
    {"Haiti", "HT"},
    {"Heard und McDonald Islands", "HM"},
    {"Honduras", "HN"},
    {"Hong Kong", "HK"},
    {"Indien", "IN"},
    {"Indonesien", "ID"},
    {"Irak", "IQ"},
    {"Iran", "IR"},
    {"Irland", "IE"},
    {"Island", "IS"},
    {"Israel", "IL"},
    {"Italien", "IT"},
    {"Jamaika", "JM"},
    {"Japan", "JP"},
    {"Jemen", "YE"},
    {"Jordanien", "JO"},
    {"Jugoslawien", "YU "},
    {"Kaiman Inseln", "KY"},
    {"Kambodscha", "KH"},
    {"Kamerun", "CM"},
    {"Kanada", "CA"},
    {"Kap Verde", "CV"},
    {"Kasachstan", "KZ"},
    {"Kenia", "KE"},
    {"Kirgisistan", "KG"},
    {"Kiribati", "KI"},
    {"Kokosinseln", "CC"},
    {"Kolumbien", "CO"},
    {"Komoren", "KM"},
    {"Kongo", "CG"},
    {"Kongo, Demokratische Republik", "CD"},
    {"Kroatien", "HR"},
    {"Kuba", "CU"},
    {"Kuwait", "KW"},
    {"Laos", "LA"},
    {"Lesotho", "LS"},
    {"Lettland", "LV"},
    {"Libanon", "LB"},
    {"Liberia", "LR"},
    {"Libyen", "LY"},
    {"Liechtenstein", "LI"},
    {"Litauen", "LT"},
    {"Luxemburg", "LU"},
    {"Macao", "MO"},
    {"Madagaskar", "MG"},
    {"Malawi", "MW"},
    {"Malaysia", "MY"},
    {"Malediven", "MV"},
    {"Mali", "ML"},
    {"Malta", "MT"},
    {"Marianen", "MP"},
    {"Marokko", "MA"},
    {"Marshall Inseln", "MH"},
    {"Martinique", "MQ"},
    {"Mauretanien", "MR"},
    {"Mauritius", "MU"},
    {"Mayotte", "YT"},
    {"Mazedonien", "MK"},
    {"Mexiko", "MX"},
    {"Mikronesien", "FM"},
    {"Mocambique", "MZ"},
    {"Moldavien", "MD"},
    {"Monaco", "MC"},
    {"Mongolei", "MN"},
    {"Montserrat", "MS"},
    {"Namibia", "NA"},
    {"Nauru", "NR"},
    {"Nepal", "NP"},
    {"Neukaledonien", "NC"},
    {"Neuseeland", "NZ"},
    {"Nicaragua", "NI"},
    {"Niederlande", "NL"},
    {"Niederl\xE4ndische Antillen", "AN"},
    {"Niger", "NE"},
    {"Nigeria", "NG"},
    {"Niue", "NU"},
    {"Nord Korea", "KP"},
    {"Norfolk Inseln", "NF"},
    {"Norwegen", "NO"},
    {"Oman", "OM"},
    {"\xD6sterreich", "AT"},
    {"Pakistan", "PK"},
    {"Pal\xE4stina", "PS"},
    {"Palau", "PW"},
    {"Panama", "PA"},
    {"Papua Neuguinea", "PG"},
    {"Paraguay", "PY"},
    {"Peru", "PE"},
    {"Philippinen", "PH"},
    {"Pitcairn", "PN"},
    {"Polen", "PL"},
    {"Portugal", "PT"},
    {"Puerto Rico", "PR"},
    {"Qatar", "QA"},
    {"Reunion", "RE"},
    {"Ruanda", "RW"},
    {"Rum\xE4nien", "RO"},
    {"Ru\xDFland", "RU"},
    {"Saint Lucia", "LC"},
    {"Sambia", "ZM"},
    {"Samoa", "AS"},
    {"Samoa", "WS"},
    {"San Marino", "SM"},
    {"Sao Tome", "ST"},
    {"Saudi Arabien", "SA"},
    {"Schweden", "SE"},
    {"Schweiz", "CH"},
    {"Senegal", "SN"},
    {"Seychellen", "SC"},
    {"Sierra Leone", "SL"},
    {"Singapur", "SG"},
    {"Slowakei -slowakische Republik-", "SK"},
    {"Slowenien", "SI"},
    {"Solomon Inseln", "SB"},
    {"Somalia", "SO"},
    {"South Georgia, South Sandwich Isl.", "GS"},
    {"Spanien", "ES"},
    {"Sri Lanka", "LK"},
    {"St. Helena", "SH"},
    {"St. Kitts Nevis Anguilla", "KN"},
    {"St. Pierre und Miquelon", "PM"},
    {"St. Vincent", "VC"},
    {"S\xFC"
     "d Korea",
     "KR"},
    {"S\xFC"
     "dafrika",
     "ZA"},
    {"Sudan", "SD"},
    {"Surinam", "SR"},
    {"Svalbard und Jan Mayen Islands", "SJ"},
    {"Swasiland", "SZ"},
    {"Syrien", "SY"},
    {"Tadschikistan", "TJ"},
    {"Taiwan", "TW"},
    {"Tansania", "TZ"},
    {"Thailand", "TH"},
    {"Timor", "TP"},
    {"Togo", "TG"},
    {"Tokelau", "TK"},
    {"Tonga", "TO"},
    {"Trinidad Tobago", "TT"},
    {"Tschad", "TD"},
    {"Tschechische Republik", "CZ"},
    {"Tunesien", "TN"},
    {"T\xFCrkei", "TR"},
    {"Turkmenistan", "TM"},
    {"Turks und Kaikos Inseln", "TC"},
    {"Tuvalu", "TV"},
    {"Uganda", "UG"},
    {"Ukraine", "UA"},
    {"Ungarn", "HU"},
    {"Uruguay", "UY"},
    {"Usbekistan", "UZ"},
    {"Vanuatu", "VU"},
    {"Vatikan", "VA"},
    {"Venezuela", "VE"},
    {"Vereinigte Arabische Emirate", "AE"},
    {"Vereinigte Staaten von Amerika", "US"},
    {"Vietnam", "VN"},
    {"Virgin Island (Brit.)", "VG"},
    {"Virgin Island (USA)", "VI"},
    {"Wallis et Futuna", "WF"},
    {"Wei\xDFru\xDFland", "BY"},
    {"Westsahara", "EH"},
    {"Zentralafrikanische Republik", "CF"},
    {"Zimbabwe", "ZW"},
    {"Zypern", "CY"},
    // Only in the start-up table:
    {"Deutschland", "D"},
    {"Liechtenstein", "LIE"},
}};

// The suite's capitals for country texts: only a to z change; umlauts and "ß" stay.
std::string asciiUpper(std::string_view text)
{
    // Bytes outside a to z pass through, so a small umlaut never equals its capital.
    // "\xF6sterreich" becomes "\xF6STERREICH", which differs from the table's "\xD6STERREICH", and
    // CountryCode then hands the text back as it came.
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

std::span<const CountryKeyPair> CountryKeyTable()
{
    return kKeys;
}

std::span<const CountryPair> CountryCodeTable()
{
    // The count has to follow the table: a country added before the last two rows makes it 240.
    // Left at 239, it would silently drop the last regular row from every search in CountryCode.
    return std::span<const CountryPair>(kCodes).first(239);
}

std::span<const CountryPair> CountryCodeTable2()
{
    return kCodes;
}

std::string CountryName(std::string_view key, std::string_view name)
{
    // The name counts only when there is no key. With key "FR" and name "Frankreich" the result is
    // "FR", because the key is not in the table and the name is not looked at.
    if (key.empty())
        return std::string(name);
    // The comparison is by exact case, so "de" is not found and comes back as "de", whereas "DE"
    // gives "DEUTSCHLAND".
    for (const CountryKeyPair &p : kKeys)
        if (key == p.key)
            return p.name;
    return std::string(key);
}

namespace {

// The names of the code table upper-cased once: every shipping row asks for its code.
const std::vector<std::string> &upperCountryNames()
{
    // Entry i must belong to row i of CountryCodeTable, since CountryCode finds a position here
    // and reads the code there. Both therefore have to walk the same table in the same order. The
    // list is built on the first call and then kept for the whole run.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const CountryPair &p : CountryCodeTable())
            out.push_back(asciiUpper(p.name));
        return out;
    }();
    return names;
}

} // namespace

std::string CountryCode(std::string_view text, bool shortNames)
{
    if (!shortNames)
        return std::string(text);
    // This test must come before the searches. An empty text is contained in every name, so the
    // last pass would stop at the first row and return "AF".
    if (text.empty())
        return "DE";
    // The codes searched below are in capitals too, so this one conversion serves all three
    // passes, and "at" is recognised as the code "AT".
    const std::string upper = asciiUpper(text);
    const auto table = CountryCodeTable();
    const std::vector<std::string> &names = upperCountryNames();
    // Whole names go first so that a country whose name is also part of a longer one gets its own
    // code: "Niger" gives "NE" and can't be mistaken for "Nigeria".
    for (std::size_t i = 0; i < table.size(); ++i)
        if (names[i] == upper)
            return table[i].code;
    // A text that already is a code would otherwise be taken for a part of another country's
    // name ("AT" in "\xC4quatorial Guinea", "NL" in "Finnland") and mislabel every parcel.
    for (const CountryPair &p : table)
        if (upper == p.code)
            return p.code;
    // The text must be part of the name, not the other way round. "Slowakei" finds the longer
    // table name and gives "SK", but "Republik Irland" is contained in no name and finds nothing.
    // With several candidates the earlier row wins: "Korea" gives "KP", because "Nord Korea"
    // stands before the southern country.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (names[i].find(upper) != std::string::npos)
            return table[i].code;
    // The caller's own spelling is returned here, not the capitals used for the search.
    return std::string(text);
}

} // namespace records
