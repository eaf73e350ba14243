/*
 * Drives TWorkerThreadPool with jobs that block until the test opens their gate, so the numbers of
 * running and waiting jobs stand still while they are checked. Jobs write their progress to a
 * Board under its mutex and signal its condition variable; the test waits on that variable, or
 * polls the pool's own counters. A job keeps a reference to its board and writes to it even from
 * its destructor, so the board must live until the pool has freed the job.
 */
#include "core/WorkerThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using core::TWorkerThreadJob;
using core::TWorkerThreadPool;

namespace {

using namespace std::chrono_literals;

// What the jobs of one test share: which started, on which thread, which ran and which were
// freed, and one gate per job that the test opens to let that job end.
struct Board
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> started;
    std::vector<std::thread::id> threadOf;
    // The flags are packed bits, so two jobs writing different indexes may touch the same word;
    // every access that can meet a running job needs m.
    std::vector<bool> gateOpen;
    std::vector<bool> ran;
    std::vector<bool> freed;
    int running = 0;
    // Highest value running has reached; it never goes down, so the limit on threads can be
    // checked after the jobs have ended.
    int peak = 0;

    explicit Board(int jobs)
        : threadOf(jobs)
        , gateOpen(jobs, false)
        , ran(jobs, false)
        , freed(jobs, false)
    {}

    void open(int job)
    {
        std::lock_guard lock(m);
        gateOpen[job] = true;
        // Jobs and the test wait on the same variable for different conditions, so waking a single
        // waiter could pick one that just goes back to sleep.
        cv.notify_all();
    }
    void openAll()
    {
        std::lock_guard lock(m);
        gateOpen.assign(gateOpen.size(), true);
        cv.notify_all();
    }
    // Waits (bounded) until the predicate holds under the lock.
    template<typename P>
    bool waitFor(P pred)
    {
        std::unique_lock lock(m);
        // Gives false when 10 s pass first. The predicate runs with m held, so it must not lock m
        // or call open.
        return cv.wait_for(lock, 10s, [&] { return pred(); });
    }
};

class GatedJob final : public TWorkerThreadJob
{
public:
    GatedJob(Board &board, int index, bool throws = false)
        : m_board(board)
        , m_index(index)
        , m_throws(throws)
    {}
    ~GatedJob() override
    {
        std::lock_guard lock(m_board.m);
        // Set whether or not Execute ran, so freed without ran marks a job dropped from the queue.
        m_board.freed[m_index] = true;
        m_board.cv.notify_all();
    }
    void Execute() override
    {
        std::unique_lock lock(m_board.m);
        m_board.started.push_back(m_index);
        m_board.threadOf[m_index] = std::this_thread::get_id();
        // The job counts itself first: with four running and a peak of 4, both become 5.
        m_board.peak = std::max(m_board.peak, ++m_board.running);
        m_board.cv.notify_all();
        // The wait releases the mutex, without which neither the other jobs nor open could get on.
        // A gate opened earlier lets the job pass at once.
        m_board.cv.wait(lock, [&] { return m_board.gateOpen[m_index]; });
        --m_board.running;
        m_board.ran[m_index] = true;
        m_board.cv.notify_all();
        // Thrown only after ran is set, so a failing job still counts as run; unwinding releases
        // the lock before the exception reaches the pool.
        if (m_throws)
            throw std::runtime_error("job failed");
    }

private:
    Board &m_board;
    int m_index;
    bool m_throws;
};

// Polls conditions on the pool's counters, whose changes do not signal the board. The condition is
// tested before the deadline, so one that already holds succeeds at once; false means 60 s went
// by.
bool waitUntil(const std::function<bool()> &pred)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(WorkerThreadPool, SettingsTakeOnlyTwoToSixtyFour)
{
    TWorkerThreadPool pool(1, 5);
    EXPECT_EQ(pool.MinThreads(), 1);
    EXPECT_EQ(pool.MaxThreads(), 5);
    struct Case
    {
        int value;
        int expected;
    };
    for (const Case c :
         {Case{65, 5}, Case{1, 5}, Case{0, 5}, Case{-3, 5}, Case{64, 64}, Case{2, 2}}) {
        // A fresh pool for each case, so a refused value must leave the 5 from the constructor and
        // not the value of the case before.
        TWorkerThreadPool p(1, 5);
        p.SetMaxThreads(c.value);
        EXPECT_EQ(p.MaxThreads(), c.expected) << c.value;
    }
}

TEST(WorkerThreadPool, FiveRunAtOnceAndTheRestWaitInOrder)
{
    Board board(7);
    TWorkerThreadPool pool(1, 5);
    for (int i = 0; i < 7; ++i)
        pool.AddJob(std::make_unique<GatedJob>(board, i));

    ASSERT_TRUE(board.waitFor([&] { return board.started.size() == 5; }));
    // No gate is open, so no job can end: five of the seven run, two wait, and PendingJobs counts
    // both kinds.
    EXPECT_EQ(pool.WorkerCount(), 5);
    EXPECT_EQ(pool.QueuedJobs(), 2);
    EXPECT_EQ(pool.PendingJobs(), 7);

    // The worker that finishes takes the oldest waiting job itself, at once.
    board.open(2);
    ASSERT_TRUE(board.waitFor([&] { return board.started.size() == 6; }));
    EXPECT_EQ(board.started[5], 5);
    {
        std::lock_guard lock(board.m);
        // Equal thread ids show that job 5 went to the worker that had run job 2, not to a new
        // one.
        EXPECT_EQ(board.threadOf[5], board.threadOf[2]);
    }
    board.open(0);
    ASSERT_TRUE(board.waitFor([&] { return board.started.size() == 7; }));
    EXPECT_EQ(board.started[6], 6);
    {
        std::lock_guard lock(board.m);
        EXPECT_EQ(board.threadOf[6], board.threadOf[0]);
    }
    EXPECT_EQ(pool.QueuedJobs(), 0);

    board.openAll();
    ASSERT_TRUE(waitUntil([&] { return pool.PendingJobs() == 0; }));
    {
        std::lock_guard lock(board.m);
        EXPECT_EQ(board.peak, 5);
        // The first five start together in any order; the waiting ones in the order added.
        std::vector<int> firstFive(board.started.begin(), board.started.begin() + 5);
        std::sort(firstFive.begin(), firstFive.end());
        EXPECT_EQ(firstFive, (std::vector<int>{0, 1, 2, 3, 4}));
    }
    // Idle workers beyond the minimum go at the next hand-over; one stays.
    Board more(1);
    more.openAll();
    pool.AddJob(std::make_unique<GatedJob>(more, 0));
    ASSERT_TRUE(waitUntil([&] { return pool.PendingJobs() == 0; }));
    EXPECT_EQ(pool.WorkerCount(), 1);
}

TEST(WorkerThreadPool, AThrowingJobDoesNotStopThePool)
{
    Board board(3);
    board.openAll();
    TWorkerThreadPool pool(1, 5);
    pool.AddJob(std::make_unique<GatedJob>(board, 0, true));
    // Waiting here makes sure the first failure is over before more work comes, so the next jobs
    // test a pool that has already met an exception.
    ASSERT_TRUE(waitUntil([&] { return pool.PendingJobs() == 0; }));
    pool.AddJob(std::make_unique<GatedJob>(board, 1, true));
    pool.AddJob(std::make_unique<GatedJob>(board, 2));
    ASSERT_TRUE(waitUntil([&] { return pool.PendingJobs() == 0; }));
    std::lock_guard lock(board.m);
    EXPECT_EQ(board.ran, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(board.freed, (std::vector<bool>{true, true, true}));
}

TEST(WorkerThreadPool, ShutdownFreesQueuedJobsUnrunAndWaitsForRunningOnes)
{
    Board board(7);
    // Held by pointer so that the test chooses when the destructor runs.
    auto pool = std::make_unique<TWorkerThreadPool>(1, 5);
    for (int i = 0; i < 7; ++i)
        pool->AddJob(std::make_unique<GatedJob>(board, i));
    ASSERT_TRUE(board.waitFor([&] { return board.started.size() == 5; }));

    // The destructor waits for the running jobs, whose gates are still closed; called on this
    // thread, it would never return to open them.
    std::thread shutdown([&] { pool.reset(); });
    // The two waiting jobs are freed without running while the five still run.
    ASSERT_TRUE(board.waitFor([&] { return board.freed[5] && board.freed[6]; }));
    {
        std::lock_guard lock(board.m);
        EXPECT_FALSE(board.ran[5]);
        EXPECT_FALSE(board.ran[6]);
        EXPECT_EQ(board.running, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(board.freed[i]) << i;
    }
    board.openAll();
    shutdown.join();
    std::lock_guard lock(board.m);
    // Jobs 5 and 6 never ran, yet all seven are freed.
    EXPECT_EQ(board.ran, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_EQ(board.freed, std::vector<bool>(7, true));
    EXPECT_EQ(board.started.size(), 5u);
}

TEST(WorkerThreadPool, ManyJobsFromSeveralThreadsAllRunOnce)
{
    constexpr int Jobs = 200;
    Board board(Jobs);
    board.openAll();
    {
        TWorkerThreadPool pool(1, 5);
        std::vector<std::thread> feeders;
        for (int t = 0; t < 4; ++t) {
            feeders.emplace_back([&, t] {
                // Feeder t adds t, t + 4, t + 8 and so on, 50 jobs each; feeder 3 ends with 199.
                // No index is added twice.
                for (int i = t; i < Jobs; i += 4)
                    pool.AddJob(std::make_unique<GatedJob>(board, i));
            });
        }
        for (std::thread &f : feeders)
            f.join();
        ASSERT_TRUE(waitUntil([&] { return pool.PendingJobs() == 0; }));
        EXPECT_LE(pool.WorkerCount(), 5);
    }
    std::lock_guard lock(board.m);
    // 200 starts together with 200 ran flags mean once each: a job run twice would make 201
    // starts.
    EXPECT_EQ(board.started.size(), static_cast<std::size_t>(Jobs));
    EXPECT_EQ(board.ran, std::vector<bool>(Jobs, true));
    EXPECT_LE(board.peak, 5);
}

} // namespace
