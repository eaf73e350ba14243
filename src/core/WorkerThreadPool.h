#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

// A piece of work that may block (starting a program, opening a document, enumerating
// printers). Once handed to a pool, the pool owns it and frees it after it ran or at shutdown.
class TWorkerThreadJob
{
public:
    virtual ~TWorkerThreadJob() = default;
    virtual void Execute() = 0;
};

class TclThreadPool;

// One worker thread of a pool: waits for a job or the request to end, runs jobs and, when one
// is done, takes the oldest waiting job of its pool itself.
class TclWorkerThread final
{
public:
    explicit TclWorkerThread(TclThreadPool &pool);
    // Stops the thread and waits for it (a running job may finish); a job handed over but
    // never run is freed.
    ~TclWorkerThread();
    TclWorkerThread(const TclWorkerThread &) = delete;
    TclWorkerThread &operator=(const TclWorkerThread &) = delete;

    // Under the pool's lock: hands a job to this idle worker and marks it busy.
    void StartJob(std::unique_ptr<TWorkerThreadJob> job);
    // Marks the thread as terminating and wakes it; it ends after its current job.
    void Stop();
    // Read and written under the pool's lock only.
    bool Busy() const { return m_busy; }
    std::thread::id ThreadId() const { return m_thread.get_id(); }

private:
    friend class TclThreadPool;
    void Execute();

    TclThreadPool &m_pool;
    bool m_busy = false; // guarded by the pool's lock
    std::mutex m_mutex;  // guards m_job and m_jobEvent
    std::condition_variable m_wake;
    std::unique_ptr<TWorkerThreadJob> m_job;
    bool m_jobEvent = false;
    std::atomic<bool> m_terminating{false};
    std::thread m_thread; // last: starts once everything above is set up
};

// A small set of worker threads, made on demand up to MaxThreads and fed from a first-in,
// first-out queue of jobs; idle workers beyond MinThreads are freed again.
class TclThreadPool
{
public:
    TclThreadPool();
    virtual ~TclThreadPool();
    TclThreadPool(const TclThreadPool &) = delete;
    TclThreadPool &operator=(const TclThreadPool &) = delete;

    // Take N only when 2 <= N <= 64; other values are ignored.
    void SetMinThreads(int n);
    void SetMaxThreads(int n);
    int MinThreads() const;
    int MaxThreads() const;

    // Hands a job to the pool (which owns it from now on) and returns at once.
    void AddJob(std::unique_ptr<TWorkerThreadJob> job);
    // Frees every waiting job unrun, stops every worker and waits until the running jobs have
    // finished.
    void TerminateAll();

    // Jobs added and not yet finished.
    int PendingJobs() const { return m_pendingJobs.load(); }
    int WorkerCount() const;
    int QueuedJobs() const;

protected:
    virtual std::unique_ptr<TclWorkerThread> CreateWorker();

private:
    friend class TclWorkerThread;

    // All under m_lock.
    TclWorkerThread *FindIdleWorker() const;
    TclWorkerThread *AddWorker();
    void EnsureMinWorkers();
    void TrimIdleWorkers();
    // Called by a worker whose job is done: under the lock, gives it the oldest waiting job,
    // or marks it idle.
    std::unique_ptr<TWorkerThreadJob> NextQueuedJob(TclWorkerThread &worker);
    void JobFinished() { --m_pendingJobs; }

    std::atomic<int> m_pendingJobs{0};
    std::vector<std::unique_ptr<TclWorkerThread>> m_workers;
    std::deque<std::unique_ptr<TWorkerThreadJob>> m_jobQueue;
    int m_minThreads = 1;
    int m_maxThreads = 5;
    mutable std::mutex m_lock;
};

// The pool every user of the system creates: 1 to 5 workers.
class TWorkerThreadPool final : public TclThreadPool
{
public:
    TWorkerThreadPool(int minThreads, int maxThreads);
    ~TWorkerThreadPool() override = default;
};

// The process-wide pool of the shell jobs, created on first use and freed at the end of the
// program (waiting for running jobs).
TWorkerThreadPool &GlobalWorkerPool();

} // namespace core
