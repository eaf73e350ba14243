/*
 * Hands out list jobs from SPOOL so that several programs on one spool folder don't take the same
 * one. findTakeable() goes through the station's jobs, asks takeable() what the claim table says
 * about each, and writes a claim in the same transaction; done() or failed() settles it later. An
 * unfailed claim counts as long as its owner holds a file lock, which ends with the process
 * however that ends. open() must come first, since it reads the stamp that claims are written and
 * looked up with.
 */
#include "output/SpoolClaims.h"

#include "core/FileAccess.h"
#include "output/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/tables/TableFileLock.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "shipping/SpoolClaimTable.h"
#include "shipping/SpoolTables.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

namespace output {

namespace {

using platform::Cp1252;

std::string lockFolder(const std::string &spoolFolder)
{
    return spoolFolder + "OUTPUT/";
}

std::string randomToken()
{
    std::random_device device;
    std::string token;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i)
        token.push_back(digits[device() % 16]);
    return token;
}

// Zero start and length mean the whole file, and F_OFD_SETLK demands a zero l_pid, so the struct
// is cleared first.
struct flock wholeFile(short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// How long a program waits for others to let go of a claim table of an earlier layout.
constexpr int OldTableAttempts = 100;
// With 100 attempts of 50 ms, a start waits about 5 seconds before it gives up.
constexpr int OldTableWaitMs = 50;

// Doubles single quotes, as SQL text needs: O'Neil becomes 'O''Neil'.
std::string sqlText(const std::string &text)
{
    std::string result = "'";
    for (const char c : text) {
        result.push_back(c);
        if (c == '\'')
            result.push_back('\'');
    }
    return result + "'";
}

} // namespace

OwnerLock::OwnerLock(const std::string &spoolFolder)
{
    std::filesystem::create_directories(platform::osPath(lockFolder(spoolFolder)));
    m_token = randomToken();
    m_path = lockFolder(spoolFolder) + m_token + ".LCK";
    m_fd = ::open(platform::osPath(m_path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // The lock belongs to this open of the file, not to the process, so alive() meets it even when
    // this process asks about its own token. The kernel drops it when the descriptor is closed,
    // also after a crash.
    struct flock lock = wholeFile(F_WRLCK);
    if (m_fd < 0 || ::fcntl(m_fd, F_OFD_SETLK, &lock) != 0)
        throw std::runtime_error("Die Sperrdatei " + m_path + " kann nicht angelegt werden.");
}

OwnerLock::~OwnerLock()
{
    // Removed before close() releases the lock, so no one meets the file unlocked.
    if (m_fd >= 0) {
        ::unlink(platform::osPath(m_path).c_str());
        ::close(m_fd);
    }
}

bool OwnerLock::alive(const std::string &spoolFolder, const std::string &token)
{
    if (token.empty() || token.find('/') != std::string::npos)
        return false;
    const std::string path = platform::osPath(lockFolder(spoolFolder) + token + ".LCK");
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // Here a missing file alone shows that the owner is gone; with another error, such as denied
    // access, it counts as alive.
    if (fd < 0)
        return errno != ENOENT;
    struct flock lock = wholeFile(F_WRLCK);
    bool result = true;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        // Nobody holds it: its owner is gone. Removed while we hold it, so a live owner never
        // loses its file.
        ::unlink(path.c_str());
        result = false;
    } else if (errno != EAGAIN && errno != EACCES) {
        qCWarning(lcOutput) << "The lock of the output program" << QString::fromStdString(token)
                            << "cannot be asked for:" << std::strerror(errno);
    }
    ::close(fd);
    return result;
}

// m_owner is built from m_folder, not from the parameter, which is moved from by then; this needs
// m_folder declared before m_owner.
SpoolClaims::SpoolClaims(std::string spoolFolder, std::string station)
    : m_folder(std::move(spoolFolder))
    , m_station(std::move(station))
    , m_owner(m_folder)
{}

void SpoolClaims::open()
{
    m_connection.setConnectPath(m_folder);
    m_connection.connect();
    m_spool.setConnection(&m_connection);
    m_spool.setTableName("SPOOL");
    m_det.setConnection(&m_connection);
    m_det.setTableName("DET");
    m_spool.open();
    // With this order findTakeable() meets the lowest ID first, which makes the oldest job the
    // next one.
    m_spool.setIndexName("ID");
    m_det.open();
    // Read while SPOOL is open here, so no one replaces it meanwhile.
    m_stamp = shipping::SpoolTableStamp(m_folder);
    ensureClaimTable();
    dropClaimsOfOtherSpools();
}

void SpoolClaims::close()
{
    m_claims.close();
    m_det.close();
    m_spool.close();
    m_connection.disconnect();
}

bool SpoolClaims::openClaimTable()
{
    m_claims.open();
    if (m_claims.findField("SPOOLSTAMP") != nullptr && m_claims.findField("SINCE") != nullptr)
        return true;
    m_claims.close();
    return false;
}

void SpoolClaims::ensureClaimTable()
{
    m_claims.setConnection(&m_connection);
    m_claims.setTableName(shipping::ClaimTableName);
    const std::string file = m_connection.tableFilePath(shipping::ClaimTableName);
    for (int attempt = 0; attempt < OldTableAttempts; ++attempt) {
        if (!m_claims.exists()) {
            try {
                m_claims.createTable(shipping::ClaimFieldDefs());
                m_claims.open();
                m_claims.addIndex("JOBID", "JOBID");
                return;
            } catch (...) {
                // Another output program made it at the same moment: it is opened below.
                if (!m_claims.exists())
                    throw;
            }
        }
        if (openClaimTable())
            return;
        // A table of an earlier layout: its claims name no spool, so none of them can be told
        // from a claim of a spool made since. It is removed once no other program has it
        // open (a program starting beside this one may do so first) and made anew.
        {
            platform::TableFileLock lock;
            if (lock.lockExclusive(file) == platform::TableLock::Held) {
                // Looked at once more under the lock: another program may have made the table anew
                // since the first look. It is then closed, and the next round opens it with the
                // lock given back.
                if (openClaimTable()) {
                    m_claims.close();
                    continue;
                }
                qCInfo(lcOutput) << "The claim table" << Cp1252::toQString(file)
                                 << "of an earlier layout is made anew";
                std::error_code ec;
                // The journal goes first: SQLite could roll a leftover one back into a new
                // database of the same name. Errors go into ec and aren't raised; the next round
                // finds what is still there.
                std::filesystem::remove(platform::osPath(file + "-journal"), ec);
                std::filesystem::remove(platform::osPath(file), ec);
                continue;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(OldTableWaitMs));
    }
    throw platform::DatabaseError("Die Tabelle " + file
                                      + " hat den Aufbau einer \xE4lteren Version und ist in "
                                        "einem anderen Programm ge\xF6"
                                        "ffnet",
                                  SQLITE_BUSY);
}

void SpoolClaims::dropClaimsOfOtherSpools()
{
    // Only tidying: a claim of another spool never counts, so a busy table is left for the
    // next start.
    int dropped = 0;
    try {
        platform::DbTransaction transaction(m_connection);
        m_claims.setFilter("SPOOLSTAMP<>" + std::to_string(m_stamp));
        m_claims.setFiltered(true);
        while (!m_claims.isEmpty()) {
            m_claims.first();
            m_claims.deleteRecord();
            ++dropped;
        }
        m_claims.setFiltered(false);
        transaction.commit();
    } catch (const std::exception &e) {
        m_claims.setFiltered(false);
        qCWarning(lcOutput) << "Dropping the claims of a spool made anew since failed:"
                            << platform::exceptionText(e);
        return;
    }
    if (dropped > 0)
        qCInfo(lcOutput) << "Dropped" << dropped << "claims of a spool made anew since";
}

// The owner is part of the condition so that done() and failed() leave another program's claims on
// the same job alone.
std::string SpoolClaims::ownClaims(std::int64_t id) const
{
    return "JOBID=" + std::to_string(id) + " AND SPOOLSTAMP=" + std::to_string(m_stamp)
           + " AND OWNER=" + sqlText(m_owner.token());
}

// A failed claim blocks the job even when its owner is gone, a taken one only while the owner
// lives. If job 41 has a single claim, taken by an owner now gone, the answer is true either way,
// but the claim is deleted only with `claim` set. OwnerLock::alive() clears away the gone owner's
// lock file in both cases.
bool SpoolClaims::takeable(std::int64_t id, bool claim)
{
    m_claims.setFilter("JOBID=" + std::to_string(id)
                       + " AND SPOOLSTAMP=" + std::to_string(m_stamp));
    m_claims.setFiltered(true);
    bool result = true;
    for (m_claims.first(); !m_claims.isEmpty() && !m_claims.eof();) {
        const std::string owner = m_claims.fieldByName("OWNER").asString();
        const std::int64_t state = m_claims.fieldByName("STATE").asInteger();
        if (state == shipping::ClaimFailed || OwnerLock::alive(m_folder, owner)) {
            result = false;
            m_claims.next();
        } else if (claim) {
            qCInfo(lcOutput) << "Taking over job" << id << "from the output program"
                             << QString::fromStdString(owner) << "that is gone";
            m_claims.deleteRecord();
        } else {
            m_claims.next();
        }
    }
    m_claims.setFiltered(false);
    return result;
}

std::optional<std::int64_t> SpoolClaims::findTakeable(bool claim)
{
    // Search and claim share one transaction, so two programs can't both find a job free and both
    // claim it. A plain look writes no claim and goes without.
    std::optional<platform::DbTransaction> transaction;
    if (claim)
        transaction.emplace(m_connection);
    m_spool.setFilter("PRIO>0 AND COMPUTER=" + sqlText(m_station));
    m_spool.setFiltered(true);
    std::optional<std::int64_t> found;
    for (m_spool.first(); !m_spool.isEmpty() && !m_spool.eof(); m_spool.next()) {
        const std::int64_t id = m_spool.fieldByName("ID").asInteger();
        if (!m_spool.fieldByName("DataGrid").asBoolean()) {
            // Walks come back to such a job again and again; insert() reports true the first time
            // alone, which keeps the log to one line per ID.
            if (m_otherKindsLogged.insert(id).second)
                qCInfo(lcOutput).noquote()
                    << "Leaving job" << id << "with PRIO" << m_spool.fieldByName("PRIO").asInteger()
                    << "to the suite's output programs: it is no list";
            continue;
        }
        if (!takeable(id, claim))
            continue;
        if (claim) {
            m_claims.append();
            m_claims.fieldByName("JOBID").setAsInteger(id);
            m_claims.fieldByName("OWNER").setAsString(m_owner.token());
            m_claims.fieldByName("STATE").setAsInteger(shipping::ClaimTaken);
            m_claims.fieldByName("PRINTNAME")
                .setAsString(m_spool.fieldByName("PrintName").asString());
            m_claims.fieldByName("SPOOLSTAMP").setAsInteger(m_stamp);
            m_claims.fieldByName("SINCE").setAsDateTime(platform::Clock::now());
            m_claims.post();
        }
        found = id;
        break;
    }
    m_spool.setFiltered(false);
    if (transaction)
        transaction->commit();
    return found;
}

std::optional<std::int64_t> SpoolClaims::claimNext()
{
    return findTakeable(true);
}

bool SpoolClaims::jobWaiting()
{
    return findTakeable(false).has_value();
}

// Leaves the filter for the one ID on, so the table shows just that job until the caller takes it
// off. PRIO isn't asked, so a finished job is found as well.
bool SpoolClaims::seekJob(std::int64_t id)
{
    m_spool.setFiltered(false);
    m_spool.setFilter("ID=" + std::to_string(id));
    m_spool.setFiltered(true);
    m_spool.first();
    return !m_spool.isEmpty();
}

// A claim removed without the change of PRIO would leave the job free for another program to
// output a second time, hence one transaction for both. If the job was deleted meanwhile, its
// claim is still removed.
void SpoolClaims::done(std::int64_t id)
{
    platform::DbTransaction transaction(m_connection);
    if (seekJob(id)) {
        m_spool.edit();
        m_spool.fieldByName("PRIO").setAsInteger(0);
        m_spool.post();
    }
    m_spool.setFiltered(false);
    m_claims.setFilter(ownClaims(id));
    m_claims.setFiltered(true);
    while (!m_claims.isEmpty()) {
        m_claims.first();
        m_claims.deleteRecord();
    }
    m_claims.setFiltered(false);
    transaction.commit();
}

// The job's own record isn't touched: takeable() turns it down from now on because of STATE. SINCE
// moves from the time of the claim to that of the failure. Without a claim of its own nothing is
// written.
void SpoolClaims::failed(std::int64_t id)
{
    platform::DbTransaction transaction(m_connection);
    m_claims.setFilter(ownClaims(id));
    m_claims.setFiltered(true);
    m_claims.first();
    if (!m_claims.isEmpty()) {
        m_claims.edit();
        m_claims.fieldByName("STATE").setAsInteger(shipping::ClaimFailed);
        m_claims.fieldByName("SINCE").setAsDateTime(platform::Clock::now());
        m_claims.post();
    }
    m_claims.setFiltered(false);
    transaction.commit();
}

} // namespace output
