// Test peer: an output program's view of the spool database while another process writes a
// job. Usage: spool_observer <spool folder> <result file> <milliseconds>
// Polls SPOOL (with DET attached) as fast as it can for at most the given time. Every job it
// sees is written as "seen <ID> <PRIO> <DET lines>" (once per distinct state); it stops after
// the first job with PRIO above 0 and ends with "polls <n>". "ready" is written into the
// result file once the first poll has run, so the test knows when to start writing.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace {

void append(const std::string &file, const std::string &line)
{
    if (FILE *f = std::fopen(file.c_str(), "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const std::string folder = argv[1];
    const std::string result = argv[2];
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2((folder + "SPOOL.ADT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return 3;
    sqlite3_busy_timeout(db, 5000);
    const std::string attach = "ATTACH DATABASE '" + folder + "DET.ADT' AS det";
    if (sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT ID, PRIO, (SELECT count(*) FROM det.DET WHERE idmain = SPOOL.ID) "
            "FROM SPOOL",
            -1,
            &st,
            nullptr)
        != SQLITE_OK)
        return 5;

    std::set<std::tuple<long long, long long, long long>> seen;
    long polls = 0;
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto state = std::make_tuple(sqlite3_column_int64(st, 0),
                                               sqlite3_column_int64(st, 1),
                                               sqlite3_column_int64(st, 2));
            if (seen.insert(state).second)
                append(result,
                       "seen " + std::to_string(std::get<0>(state)) + " "
                           + std::to_string(std::get<1>(state)) + " "
                           + std::to_string(std::get<2>(state)));
            if (std::get<1>(state) > 0)
                done = true;
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_BUSY)
            append(result, std::string("error ") + sqlite3_errmsg(db));
        if (polls++ == 0)
            append(result, "ready");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    append(result, "polls " + std::to_string(polls));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return 0;
}
