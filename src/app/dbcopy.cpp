// Copies the tables of a database folder to a PostgreSQL database and points the folder at it:
//   paketlisten-dbcopy <folder> <URI>
// <URI> is a libpq connection URI without password (the password comes from ~/.pgpass, the
// service file or PGPASSWORD); one with a password is refused. Every "<name>.ADT" of the folder
// becomes the table <name> with its fields, indexes and records (auto-increment numbers kept),
// all in one transaction: a copy that fails leaves nothing on the server, and it can simply be
// run again. Then the copied table files move into the folder's "AUF_SERVER_KOPIERT/" (a
// workstation still started with the local server type then fails at its start instead of
// reading the old files) and the folder's "DBSERVER.INI" names the database. Tables that
// already exist on the server are never overwritten: the copy then does nothing (exit code 1).
#include "platform/files/AtomicFile.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/ServerConnectionText.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Where the copied table files go, in the database folder.
constexpr const char *kCopiedFolder = "AUF_SERVER_KOPIERT/";

// A table file of the folder: its file name and its table name.
struct TableFile
{
    std::string file;
    std::string table;
};

// The folder's table files, sorted by table name.
std::vector<TableFile> folderTables(const std::string &folder)
{
    std::vector<TableFile> tables;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(platform::osPath(folder), ec);
         !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = platform::Cp1252::fromUtf8(it->path().filename().string());
        if (name.size() > 4 && platform::Cp1252::sameText(name.substr(name.size() - 4), ".ADT")
            && it->is_regular_file(ec))
            tables.push_back({name, name.substr(0, name.size() - 4)});
    }
    std::sort(tables.begin(), tables.end(), [](const TableFile &a, const TableFile &b) {
        return a.table < b.table;
    });
    return tables;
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
    from.setWalkWindow(1024);
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        for (int f = 0; f < from.fieldCount(); ++f)
            to.field(f).setValue(from.field(f).value());
        to.post();
        ++rows;
    }
    to.close(); // moves the server's number counter past the copied numbers
    return rows;
}

void print(FILE *out, const std::string &text)
{
    std::fprintf(out, "%s\n", platform::Cp1252::toUtf8(text).c_str());
}

// Moves the copied table files into the folder's kCopiedFolder, never over a file there; on a
// failure the files moved so far go back and it raises.
class MovedTableFiles final
{
public:
    MovedTableFiles(const std::string &folder, const std::vector<TableFile> &tables)
        : m_folder(folder)
    {
        const std::string target = folder + kCopiedFolder;
        std::error_code ec;
        std::filesystem::create_directories(platform::osPath(target), ec);
        for (const TableFile &t : tables) {
            const std::string from = platform::osPath(folder + t.file);
            const std::string to = platform::osPath(target + t.file);
            // A hard link refuses an existing name; the old one then goes.
            if (::link(from.c_str(), to.c_str()) != 0 || ::unlink(from.c_str()) != 0) {
                const std::string why = platform::Cp1252::fromUtf8(std::strerror(errno));
                ::unlink(to.c_str());
                moveBack();
                throw std::runtime_error("Die Tabellendatei '" + folder + t.file
                                         + "' kann nicht nach '" + target + "' verschoben werden ("
                                         + why + ")");
            }
            m_moved.push_back(t.file);
        }
    }
    // The files go back where they were.
    void moveBack() noexcept
    {
        for (const std::string &file : m_moved) {
            std::error_code ec;
            std::filesystem::rename(platform::osPath(m_folder + kCopiedFolder + file),
                                    platform::osPath(m_folder + file),
                                    ec);
            if (ec)
                print(stderr,
                      "Die Datei " + m_folder + kCopiedFolder + file
                          + " bitte von Hand zur\xFC"
                            "ckverschieben ("
                          + platform::Cp1252::fromUtf8(ec.message()) + ")");
        }
        m_moved.clear();
    }

private:
    std::string m_folder;
    std::vector<std::string> m_moved;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: %s <Datenbankordner> <URI ohne Kennwort>\n", argv[0]);
        return 2;
    }
    // Until the copy is committed, a failure leaves the server and the folder as they were.
    bool committed = false;
    try {
        std::string folder = platform::Cp1252::fromUtf8(argv[1]);
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        const std::string uri = argv[2];
        platform::requireUsableServerConnection(uri);
        const std::string shown = platform::connectionWithoutPassword(uri);
        platform::DbConnection files(folder, platform::ServerType::Local);
        files.connect();
        platform::DbConnection server(folder);
        server.setServerConnection(uri);
        server.connect();
        const std::vector<TableFile> tables = folderTables(folder);
        if (tables.empty()) {
            print(stderr, folder + " enth\xE4lt keine Tabellen (*.ADT)");
            return 1;
        }
        std::string present;
        for (const TableFile &t : tables)
            if (server.tableExists(t.table))
                present += (present.empty() ? "" : ", ") + t.table;
        if (!present.empty()) {
            print(stderr,
                  "Die Datenbank " + shown + " enth\xE4lt schon die Tabellen " + present
                      + "; nichts wurde kopiert");
            return 1;
        }
        platform::DbTransaction transaction(server);
        for (const TableFile &t : tables) {
            platform::DbTable from(&files, t.table);
            from.open();
            const int rows = copyTable(from, server, t.table);
            print(stdout, t.table + ": " + std::to_string(rows) + " Datens\xE4tze kopiert");
        }
        files.disconnect();
        MovedTableFiles moved(folder, tables);
        try {
            transaction.commit();
        } catch (...) {
            moved.moveBack();
            throw;
        }
        committed = true;
        print(stdout,
              "Die kopierten Tabellendateien liegen jetzt in " + folder + kCopiedFolder
                  + " (ein Arbeitsplatz mit dem lokalen Servertyp findet sie dort nicht mehr)");
        platform::DbConnection::writeServerFile(folder, uri);
        print(stdout,
              folder + "DBSERVER.INI nennt jetzt " + shown
                  + " (das Modul mit dem Servertyp remote starten, Argument 2 \"2\")");
    } catch (const std::exception &error) {
        print(stderr, error.what());
        if (!committed)
            print(stderr,
                  "Nichts wurde kopiert: die Datenbank ist unver\xE4ndert, die Tabellendateien "
                  "liegen, wo sie lagen.");
        else
            print(stderr,
                  "Die Tabellen sind auf dem Datenbankserver, die Tabellendateien in "
                      + std::string(kCopiedFolder)
                      + "; \"DBSERVER.INI\" bitte von Hand schreiben (README).");
        return 1;
    }
    return 0;
}
