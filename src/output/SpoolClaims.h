#pragma once

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace output {

// Marks this process as alive for as long as it lives: a lock file "OUTPUT/<token>.LCK" in the
// spool folder that it holds locked, on whatever machine it runs. A claim names the token;
// a token whose file nobody holds locked belongs to a program that is gone.
class OwnerLock final
{
public:
    explicit OwnerLock(const std::string &spoolFolder);
    ~OwnerLock();
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;

    const std::string &token() const { return m_token; }
    // True while the owner of the token holds its file locked; a file left by a gone owner is
    // removed. A file whose lock cannot be asked for counts as alive, so a job is never taken
    // twice.
    static bool alive(const std::string &spoolFolder, const std::string &token);

private:
    std::string m_token;
    std::string m_path;
    int m_fd = -1;
};

// Takes this station's list jobs from the spool database exactly once: a job is claimed in one
// transaction under this process's owner token before its output, and marked done (PRIO 0)
// with its claim removed in another. A claim whose owner is gone is taken over; a job that
// failed keeps a failed claim, so it stays in the spool and is not tried again. Claims name
// the SPOOL table's stamp: those of a spool made since are dropped, and never keep a job of
// the new one with the same ID from being taken.
class SpoolClaims final
{
public:
    SpoolClaims(std::string spoolFolder, std::string station);
    SpoolClaims(const SpoolClaims &) = delete;
    SpoolClaims &operator=(const SpoolClaims &) = delete;

    // Connects to the spool folder and opens SPOOL, DET and the claim table (made when
    // missing). Raises when the spool database cannot be opened.
    void open();
    // Closes everything, so that a rebuilt spool database is opened anew.
    void close();

    // The ID of the oldest list job of this station that nobody else outputs, now claimed by
    // this process; none when there is no such job. Jobs of other kinds are logged once each.
    std::optional<std::int64_t> claimNext();
    // Whether such a job waits, without claiming it.
    bool jobWaiting();
    // Positions SPOOL on the job; false when it is gone.
    bool seekJob(std::int64_t id);
    // The job is output: PRIO 0 and its claim removed, in one transaction.
    void done(std::int64_t id);
    // The job cannot be output: it keeps its PRIO and a failed claim with the time.
    void failed(std::int64_t id);
    // The stamp of the SPOOL table this connection holds open.
    std::uint32_t spoolStamp() const { return m_stamp; }

    platform::DbTable &spool() { return m_spool; }
    platform::DbTable &det() { return m_det; }
    const std::string &token() const { return m_owner.token(); }

private:
    std::optional<std::int64_t> findTakeable(bool claim);
    bool takeable(std::int64_t id, bool claim);
    void ensureClaimTable();
    // Opens the claim table; false (closed again) when it has an earlier layout.
    bool openClaimTable();
    void dropClaimsOfOtherSpools();
    std::string ownClaims(std::int64_t id) const;

    std::string m_folder;
    std::string m_station;
    OwnerLock m_owner;
    platform::DbConnection m_connection;
    platform::DbTable m_spool;
    platform::DbTable m_det;
    platform::DbTable m_claims;
    std::set<std::int64_t> m_otherKindsLogged;
    std::uint32_t m_stamp = 0;
};

} // namespace output
