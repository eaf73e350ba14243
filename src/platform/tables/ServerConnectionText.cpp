/*
 * Decides whether a libpq connection text can be used and makes a form of it that messages can
 * show. Validity and the presence of a password come from libpq's own parser, while the password
 * is cut out by hand, one way for URIs and another for key=value pairs, which also works on text
 * the parser rejects. The cut text goes through the parser once more before it is handed out. No
 * state is kept between calls.
 */
#include "platform/tables/ServerConnectionText.h"

#include "platform/tables/DataSet.h"

#include <libpq-fe.h>

#include <cctype>
#include <string>

namespace platform {

namespace {

constexpr int kCantOpen = 14;

// libpq's two spellings of a URI's scheme, compared as libpq does (exact case).
std::size_t uriPrefixLength(std::string_view text)
{
    for (std::string_view prefix :
         {std::string_view("postgresql://"), std::string_view("postgres://")})
        if (text.substr(0, prefix.size()) == prefix)
            return prefix.size();
    return 0;
}

// A URI parameter's name as libpq reads it: percent-decoded.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits: "%70assword" gives "password", as 0x70 is "p". Anything
        // less is copied as it stands, so stoi only ever gets hex digits and cannot throw.
        if (text[i] == '%' && i + 2 < text.size()
            && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The URI without the password of its user part ("user:password@") and without a
// "password=" parameter, split where libpq splits it.
std::string uriWithoutPassword(std::string_view uri, std::size_t prefix)
{
    std::string out(uri.substr(0, prefix));
    std::size_t p = prefix;
    // The user part ends at the first "@" before any "/"; a ":" in it starts the password.
    const std::size_t stop = uri.find_first_of("@/", p);
    if (stop != std::string_view::npos && uri[stop] == '@') {
        const std::string_view user = uri.substr(p, stop - p);
        out += user.substr(0, user.find(':'));
        out += '@';
        p = stop + 1;
    }
    const std::size_t query = uri.find('?', p);
    out += uri.substr(p, query == std::string_view::npos ? std::string_view::npos : query - p);
    if (query == std::string_view::npos)
        return out;
    std::string kept;
    std::size_t start = query + 1;
    // The last parameter sets end to uri.size(), so the next start lies one past it and ends the
    // loop. A start equal to uri.size() is still valid for substr and gives an empty parameter.
    while (start <= uri.size()) {
        std::size_t end = uri.find('&', start);
        if (end == std::string_view::npos)
            end = uri.size();
        const std::string_view param = uri.substr(start, end - start);
        if (percentDecoded(param.substr(0, param.find('='))) != "password")
            kept += (kept.empty() ? "" : "&") + std::string(param);
        start = end + 1;
    }
    if (!kept.empty())
        out += "?" + kept;
    return out;
}

bool isBlank(char c)
{
    // isspace is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The "key=value" pairs without the password's pair, each pair split as libpq splits it
// (a value in single quotes may hold blanks, a backslash escapes the next character).
std::string pairsWithoutPassword(std::string_view text)
{
    // For example "host=h password='a b' user=u" becomes "host=h user=u": the quoted blank does
    // not end the value, so no "b'" is left behind. Kept pairs are joined by one blank.
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && isBlank(text[p]))
            ++p;
        if (p >= text.size())
            break;
        const std::size_t start = p;
        while (p < text.size() && !isBlank(text[p]) && text[p] != '=')
            ++p;
        const std::string_view key = text.substr(start, p - start);
        while (p < text.size() && isBlank(text[p]))
            ++p;
        if (p < text.size() && text[p] == '=') {
            ++p;
            while (p < text.size() && isBlank(text[p]))
                ++p;
            const bool quoted = p < text.size() && text[p] == '\'';
            if (quoted)
                ++p;
            while (p < text.size()) {
                // Tested before the end of the value, so that an escaped quote or blank is stepped
                // over instead of ending it early.
                if (text[p] == '\\' && p + 1 < text.size()) {
                    p += 2;
                    continue;
                }
                if (quoted ? text[p] == '\'' : isBlank(text[p]))
                    break;
                ++p;
            }
            if (quoted && p < text.size())
                ++p;
        }
        if (key != "password")
            out += (out.empty() ? "" : " ") + std::string(text.substr(start, p - start));
    }
    return out;
}

} // namespace

ServerConnectionCheck checkServerConnection(std::string_view connection)
{
    ServerConnectionCheck check;
    char *error = nullptr;
    // PQconninfoParse fills in no defaults, so a password from the environment does not count
    // here. It returns null on failure; the message it may allocate and the option array are both
    // the caller's to free.
    PQconninfoOption *options = PQconninfoParse(std::string(connection).c_str(), &error);
    if (error)
        PQfreemem(error);
    if (!options)
        return check;
    check.valid = true;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        // An empty password setting counts as none.
        if (std::string_view(o->keyword) == "password" && o->val && *o->val)
            check.password = true;
    }
    PQconninfoFree(options);
    return check;
}

std::string connectionWithoutPassword(std::string_view connection)
{
    const std::size_t prefix = uriPrefixLength(connection);
    std::string shown
        = prefix ? uriWithoutPassword(connection, prefix) : pairsWithoutPassword(connection);
    // What libpq still reads as a password is never shown.
    if (checkServerConnection(shown).password)
        return "(Verbindungsangabe ohne Kennwort nicht darstellbar)";
    return shown;
}

void requireUsableServerConnection(std::string_view connection, const std::string &where)
{
    const std::string what = "Die Verbindungsangabe" + (where.empty() ? "" : " " + where);
    const ServerConnectionCheck check = checkServerConnection(connection);
    if (!check.valid)
        throw DatabaseError(
            what + " ist ung\xFCltig (" + connectionWithoutPassword(connection) + ")", kCantOpen);
    if (check.password)
        throw DatabaseError(what + " enth\xE4lt ein Kennwort ("
                                + connectionWithoutPassword(connection)
                                + "). Das Kennwort geh\xF6rt in die Datei ~/.pgpass des "
                                  "Benutzers (Rechte 0600), nie in eine Datei des Programms",
                            kCantOpen);
}

} // namespace platform
