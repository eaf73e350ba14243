/*
 * Builds the spool tables' files in a private folder and puts each into the spool folder as a
 * whole. A step that replaces tables first calls SpoolTableLocks::lock, then hands the object to
 * PutSpoolTables, which asks lockedFile what to replace; without locks only missing tables are
 * made. buildTable lets the table classes write an SQLite file, reads it back as bytes and stamps
 * SPOOL's header, where SpoolTableStamp later finds the mark without a database connection.
 * Locking, making and placing walk the same Kinds array and so keep one order.
 */
#include "shipping/SpoolTables.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileUpdate.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"
#include "shipping/SpoolSchema.h"
#include "shipping/TableFiles.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace shipping {

namespace {

using platform::Cp1252;

// Joins a SpoolTableSet bit to the table's name and schema. The schema is held as function
// pointers, so the field and index lists are asked for only when buildTable makes the table.
struct TableKind
{
    unsigned bit;
    std::string_view name;
    const std::vector<platform::FieldDef> &(*fields)();
    const std::vector<platform::IndexDef> &(*indexes)();
};

// DET first, then SPOOL, as the suite makes them.
const TableKind Kinds[] = {
    {SpoolTableDet, DetailTableName, DetailFieldDefs, DetailIndexDefs},
    {SpoolTableSpool, SpoolTableName, SpoolFieldDefs, SpoolIndexDefs},
};

std::string tableFileName(std::string_view name)
{
    return std::string(name) + ".ADT";
}

// The table's file in the folder (any case), empty when there is none.
std::string existingTableFile(const std::string &dir, std::string_view name)
{
    const std::string file = FileInFolder(dir, tableFileName(name));
    platform::FileInfo info;
    return platform::statPath(file, info, false) == platform::FileError::None ? file
                                                                              : std::string();
}

// A folder of this process's own below the temporary folder, removed with the object.
class PrivateFolder final
{
public:
    // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a writable
    // string that ends in them.
    PrivateFolder()
    {
        std::string pattern = platform::osPath(core::TempFolder()) + "spool-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw platform::DataSetError("Ordner f\xFCr die Spool-Tabellen kann nicht angelegt "
                                         "werden: "
                                         + Cp1252::fromUtf8(std::strerror(errno)));
        m_os = pattern;
    }
    ~PrivateFolder()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor; the
        // folder then simply stays behind.
        std::error_code ec;
        std::filesystem::remove_all(m_os, ec);
    }
    // The destructor removes the folder, so a copy would delete it while the other object still
    // uses it.
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;
    std::string path() const { return Cp1252::fromUtf8(m_os) + "/"; }

private:
    // The folder as the system calls expect it; path() gives the Cp1252 form, with the "/" that
    // lets callers append a file name directly.
    std::string m_os;
};

// Where an SQLite file keeps its "user version" (4 bytes, big-endian, in the file header); the
// spool tables' maker keeps SPOOL's stamp there, where no other part of the file depends on it.
constexpr std::size_t StampOffset = 60;
// The length is given because the magic includes its terminating zero byte as the 16th; without it
// the view would end after 15.
constexpr std::string_view SqliteMagic{"SQLite format 3\0", 16};

// Draws until the value is not 0, since SpoolTableStamp returns 0 for a table without a readable
// stamp.
std::uint32_t newStamp()
{
    std::random_device device;
    std::uint32_t stamp = 0;
    while (stamp == 0)
        stamp = device();
    return stamp;
}

// The bytes of a new, empty table file with its fields and indexes.
std::string buildTable(const TableKind &kind)
{
    // Declared ahead of the connection and the read below, so the folder is removed only when both
    // are done, also when one of them throws.
    const PrivateFolder folder;
    {
        // The inner block ends the connection before the file is read back, so the bytes are taken
        // from a table no longer in use here.
        platform::DbConnection connection(folder.path(), platform::ServerType::Local);
        connection.connect();
        platform::DbTable table(&connection, kind.name);
        table.createTable(kind.fields());
        table.open();
        for (const platform::IndexDef &index : kind.indexes())
            table.addIndex(index.name,
                           index.field,
                           index.unique ? platform::IndexUnique : platform::IndexNone);
        table.close();
    }
    // Besides a failed read, a file shorter than 64 bytes or without the SQLite magic is refused:
    // the stamp is written to bytes 60 to 63, which must exist and belong to such a header.
    std::string bytes;
    bool missing = false;
    platform::FileFailure failure;
    if (!platform::readWholeFile(folder.path() + tableFileName(kind.name),
                                 platform::kMaxSettingsFileBytes,
                                 bytes,
                                 missing,
                                 failure)
        || missing || bytes.size() < StampOffset + 4
        || std::string_view(bytes).substr(0, SqliteMagic.size()) != SqliteMagic)
        throw platform::DatabaseError(
            "Tabelle '" + std::string(kind.name) + "' kann nicht angelegt werden", SQLITE_CANTOPEN);
    if (kind.bit == SpoolTableSpool) {
        // Highest byte first: a stamp of 0x01020304 puts 01, 02, 03, 04 at offsets 60 to 63, the
        // order in which SpoolTableStamp shifts them back together.
        const std::uint32_t stamp = newStamp();
        for (int i = 0; i < 4; ++i)
            bytes[StampOffset + static_cast<std::size_t>(i)]
                = static_cast<char>((stamp >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
}

// Takes the error number as an argument, so errno is read before building the message can change
// it.
[[noreturn]] void cannotPut(const std::string &file, int err)
{
    throw platform::DatabaseError("Tabellendatei '" + file + "' kann nicht geschrieben werden: "
                                      + Cp1252::fromUtf8(std::strerror(err)),
                                  SQLITE_CANTOPEN);
}

} // namespace

// Locks from an earlier call are dropped first, so one object can be used again for another try or
// folder.
platform::TableLock SpoolTableLocks::lock(const std::string &folder, unsigned tables)
{
    m_locked.clear();
    const std::string dir = core::AddTrailingBackslash(folder);
    for (const TableKind &kind : Kinds) {
        if (!(tables & kind.bit))
            continue;
        Locked entry{std::string(kind.name), existingTableFile(dir, kind.name), {}};
        if (entry.file.empty())
            continue;
        const platform::TableLock taken = entry.lock.lockExclusive(entry.file);
        if (taken == platform::TableLock::Missing)
            continue; // gone meanwhile: a missing file needs no lock
        // One table that cannot be held gives up those already taken, so the caller never keeps
        // half a set; the result tells why.
        if (taken != platform::TableLock::Held) {
            m_locked.clear();
            return taken;
        }
        // The lock must move into m_locked, as the local entry ends with this pass of the loop.
        m_locked.push_back(std::move(entry));
    }
    return platform::TableLock::Held;
}

// The name is compared without regard to case. Empty also results for a table that was not asked
// for in lock(), so PutSpoolTables must be given locks taken for the same set.
std::string SpoolTableLocks::lockedFile(std::string_view tableName) const
{
    for (const Locked &entry : m_locked) {
        if (Cp1252::sameText(entry.tableName, tableName))
            return entry.file;
    }
    return {};
}

std::uint32_t SpoolTableStamp(const std::string &folder)
{
    const std::string file = existingTableFile(core::AddTrailingBackslash(folder), SpoolTableName);
    if (file.empty())
        return 0;
    const int fd = ::open(platform::osPath(file).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Only the first 64 bytes are needed: the magic at the start and the stamp at the end. A
    // shorter file fails the length check and counts as having no stamp.
    unsigned char header[StampOffset + 4];
    const bool read = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    if (!read || std::memcmp(header, SqliteMagic.data(), SqliteMagic.size()) != 0)
        return 0;
    std::uint32_t stamp = 0;
    for (std::size_t i = 0; i < 4; ++i)
        stamp = (stamp << 8) | header[StampOffset + i];
    return stamp;
}

// DET is put in place before SPOOL. When SPOOL then ends in false or an exception, the new DET
// stays where it is.
bool PutSpoolTables(const std::string &folder, unsigned tables, const SpoolTableLocks *locks)
{
    const std::string dir = core::AddTrailingBackslash(folder);
    struct Made
    {
        const TableKind *kind;
        std::string locked; // the file this step replaces, empty for a new one
        std::string bytes;
    };
    // All made before the first is put in place, so the moment in which one table is there
    // and the other is not stays short.
    std::vector<Made> made;
    for (const TableKind &kind : Kinds) {
        // Without locks an existing table is left out here already, which spares building it; the
        // IfMissing commit below still covers one that appears after this check.
        if (!(tables & kind.bit) || (!locks && !existingTableFile(dir, kind.name).empty()))
            continue;
        // The pointer to the kind stays valid because Kinds is a static array.
        made.push_back({&kind, locks ? locks->lockedFile(kind.name) : std::string(), {}});
        made.back().bytes = buildTable(kind);
    }
    for (const Made &m : made) {
        // A replaced table keeps its file name with the case found on disk; a new one gets the
        // name in capitals with ".ADT".
        const std::string target = m.locked.empty() ? dir + tableFileName(m.kind->name) : m.locked;
        platform::AtomicFileWriter writer;
        // The mask 0644 leaves at most read and write for the owner and read for the others,
        // whatever mode the old file had.
        if (!writer.open(target, platform::replacementFileMode(target) & 0644)
            || !writer.write(m.bytes))
            cannotPut(target, errno);
        if (m.locked.empty()) {
            if (writer.commit(platform::AtomicFileWriter::Publish::IfMissing))
                continue;
            if (errno != EEXIST)
                cannotPut(target, errno);
            // Another process made it meanwhile: without locks it is the table wanted; under
            // locks it is one this step does not hold.
            if (locks)
                return false;
            continue;
        }
        // The new content is already written at this point, so a full disk shows before an old
        // companion file is deleted. The locked table file itself is skipped, since the commit
        // replaces it.
        for (const char *extension : TableFileExtensions) {
            const std::string companion = FileInFolder(dir, std::string(m.kind->name) + extension);
            if (!Cp1252::sameText(companion, m.locked) && !core::DeleteFileIfExists(companion))
                cannotPut(companion, EBUSY);
        }
        if (!writer.commit())
            cannotPut(target, errno);
    }
    return true;
}

} // namespace shipping
