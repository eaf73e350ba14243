// Copies the tables of a database folder to a PostgreSQL database and points the folder at it:
//   paketlisten-dbcopy <folder> <URI>
// <URI> is a libpq connection URI without password (the password comes from ~/.pgpass, the
// service file or PGPASSWORD). Every "<name>.ADT" of the folder becomes the table <name> with
// its fields, indexes and records (auto-increment numbers kept); then the folder's
// "DBSERVER.INI" names the database. Tables that already exist on the server are never
// overwritten: the copy then does nothing (exit code 1).
#include "platform/files/AtomicFile.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The table names of the folder's table files, sorted.
std::vector<std::string> folderTables(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(platform::osPath(folder), ec);
         !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = platform::Cp1252::fromUtf8(it->path().filename().string());
        if (name.size() > 4 && platform::Cp1252::sameText(name.substr(name.size() - 4), ".ADT")
            && it->is_regular_file(ec))
            names.push_back(name.substr(0, name.size() - 4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

int copyTable(platform::DbTable &from, platform::DbConnection &server, const std::string &name)
{
    platform::DbTable to(&server, name);
    to.createTable(from.fieldDefs());
    to.open();
    for (const platform::IndexDef &index : from.indexes())
        to.addIndex(index.name, index.field, index.unique ? unsigned(platform::IndexUnique) : 0u);
    to.setBulkAppend(true);
    int rows = 0;
    platform::DbTransaction tx(server);
    from.setWalkWindow(1024);
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        for (int f = 0; f < from.fieldCount(); ++f)
            to.field(f).setValue(from.field(f).value());
        to.post();
        ++rows;
    }
    tx.commit();
    to.close(); // moves the server's number counter past the copied numbers
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <URI>\n", argv[0]);
        return 2;
    }
    try {
        std::string folder = platform::Cp1252::fromUtf8(argv[1]);
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        const std::string uri = argv[2];
        platform::DbConnection files(folder, platform::ServerType::Local);
        files.connect();
        platform::DbConnection server(folder);
        server.setServerConnection(uri);
        server.connect();
        const std::vector<std::string> names = folderTables(folder);
        if (names.empty()) {
            std::fprintf(stderr, "%s holds no tables (*.ADT)\n", argv[1]);
            return 1;
        }
        std::vector<std::string> present;
        for (const std::string &name : names)
            if (server.tableExists(name))
                present.push_back(name);
        if (!present.empty()) {
            std::string list;
            for (const std::string &name : present)
                list += (list.empty() ? "" : ", ") + name;
            std::fprintf(stderr,
                         "%s already holds the tables %s; nothing was copied\n",
                         uri.c_str(),
                         platform::Cp1252::toUtf8(list).c_str());
            return 1;
        }
        for (const std::string &name : names) {
            platform::DbTable from(&files, name);
            from.open();
            const int rows = copyTable(from, server, name);
            std::printf("%s: %d records copied\n", platform::Cp1252::toUtf8(name).c_str(), rows);
        }
        platform::DbConnection::writeServerFile(folder, uri);
        std::printf("%sDBSERVER.INI now names %s (start the module with server type remote)\n",
                    platform::Cp1252::toUtf8(folder).c_str(),
                    uri.c_str());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", platform::Cp1252::toUtf8(error.what()).c_str());
        return 1;
    }
    return 0;
}
