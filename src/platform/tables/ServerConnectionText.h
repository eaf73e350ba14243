#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the program checks in a connection text for the database server (a libpq URI
// "postgresql://..." or "key=value" pairs), parsed by libpq itself.
struct ServerConnectionCheck
{
    bool valid = false;    // libpq can parse it
    bool password = false; // it carries a password (in the URI's user part or as a setting)
};
ServerConnectionCheck checkServerConnection(std::string_view connection);

// The connection text as messages and the log may show it: without its password, whatever
// form it has (also when libpq cannot parse it).
std::string connectionWithoutPassword(std::string_view connection);

// Raises DatabaseError when the program must not use the connection text: one that carries a
// password (passwords belong in ~/.pgpass, never in a file, message or log of the suite) or
// one libpq cannot parse. `where` names where the text came from ("in \"<file>\""), or is
// empty for a text given on the command line.
void requireUsableServerConnection(std::string_view connection, const std::string &where = {});

} // namespace platform
