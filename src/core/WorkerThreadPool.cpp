/*
 * Runs jobs on a set of worker threads that grows on demand up to a maximum and shrinks when jobs
 * are added. AddJob gives a job to an idle worker, to a new one, or to a queue; a worker that
 * finishes a job pulls the next from that queue before going idle. The pool lock guards the worker
 * list, the queue and the change from busy to idle, while each worker's own mutex guards the
 * handover of a single job. Shutdown discards queued jobs and waits for running ones.
 */
#include "core/WorkerThreadPool.h"

#include "core/Logging.h"

#include <typeinfo>

namespace core {

namespace {

constexpr int MinPoolSetting = 2;
constexpr int MaxPoolSetting = 64;

} // namespace

// ---------------------------------------------------------------- worker

TclWorkerThread::TclWorkerThread(TclThreadPool &pool)
    : m_pool(pool)
    , m_thread([this] { Execute(); })
{}

TclWorkerThread::~TclWorkerThread()
{
    // The order matters: the thread is told to end and joined first, so nothing else can take
    // m_job when it is checked below. A job still there was handed over but never started, and is
    // reported finished so that the count of pending jobs stays right.
    Stop();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    if (m_job) {
        m_job.reset();
        m_pool.JobFinished();
    }
}

void TclWorkerThread::StartJob(std::unique_ptr<TWorkerThreadJob> job)
{
    // Set while AddJob still holds the pool lock, so neither FindIdleWorker nor TrimIdleWorkers
    // takes this worker for idle before its thread has woken.
    m_busy = true;
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        // The flag keeps the handover from being lost if the thread is not waiting yet: the wait
        // checks it before sleeping.
        m_jobEvent = true;
    }
    m_wake.notify_one();
}

void TclWorkerThread::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_terminating = true;
    }
    m_wake.notify_one();
}

void TclWorkerThread::Execute()
{
    try {
        while (!m_terminating) {
            std::unique_ptr<TWorkerThreadJob> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_terminating || m_jobEvent; });
                // The request to end wins over a job handed over at the same moment; that
                // job is freed unrun by the destructor.
                if (m_terminating)
                    break;
                m_jobEvent = false;
                job = std::move(m_job);
            }
            // A finished job hands on to the oldest waiting one on this same thread, so no
            // queued job waits while this worker would sit idle.
            while (job) {
                try {
                    job->Execute();
                } catch (...) {
                    // A job's failure is its own; the worker goes on.
                    const auto &failed = *job;
                    qCWarning(lcCore) << "Worker job" << typeid(failed).name()
                                      << "failed:" << platform::currentExceptionText();
                }
                // The job is destroyed before it is reported finished, so its destructor has run
                // by then. Both steps also follow a failed job.
                job.reset();
                m_pool.JobFinished();
                // A null result means the worker has already been marked idle under the pool lock,
                // and control returns to the wait above.
                job = m_pool.NextQueuedJob(*this);
            }
        }
    } catch (...) {
        // A failure outside a job ends the thread.
        qCWarning(lcCore) << "A worker thread ended on a failure outside its jobs:"
                          << platform::currentExceptionText();
    }
}

// ---------------------------------------------------------------- pool

TclThreadPool::TclThreadPool() = default;

TclThreadPool::~TclThreadPool()
{
    // Workers hold a reference to the pool, so their threads must have ended before its members
    // are destroyed.
    TerminateAll();
}

// A value outside 2 to 64 is ignored and the earlier setting stays. A new setting starts or ends
// no thread by itself; the next AddJob applies it.
void TclThreadPool::SetMinThreads(int n)
{
    if (n < MinPoolSetting || n > MaxPoolSetting)
        return;
    std::lock_guard lock(m_lock);
    m_minThreads = n;
}

void TclThreadPool::SetMaxThreads(int n)
{
    if (n < MinPoolSetting || n > MaxPoolSetting)
        return;
    std::lock_guard lock(m_lock);
    m_maxThreads = n;
}

int TclThreadPool::MinThreads() const
{
    std::lock_guard lock(m_lock);
    return m_minThreads;
}

int TclThreadPool::MaxThreads() const
{
    std::lock_guard lock(m_lock);
    return m_maxThreads;
}

int TclThreadPool::WorkerCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_workers.size());
}

// Counts waiting jobs only, not those already handed to a worker.
int TclThreadPool::QueuedJobs() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_jobQueue.size());
}

std::unique_ptr<TclWorkerThread> TclThreadPool::CreateWorker()
{
    return std::make_unique<TclWorkerThread>(*this);
}

// Takes no lock itself; the caller must hold m_lock, as AddJob does.
TclWorkerThread *TclThreadPool::FindIdleWorker() const
{
    for (const auto &worker : m_workers) {
        if (!worker->Busy())
            return worker.get();
    }
    return nullptr;
}

TclWorkerThread *TclThreadPool::AddWorker()
{
    m_workers.push_back(CreateWorker());
    return m_workers.back().get();
}

void TclThreadPool::EnsureMinWorkers()
{
    while (static_cast<int>(m_workers.size()) < m_minThreads)
        AddWorker();
}

// Only positions from m_minThreads upward are looked at, from the back so that erasing does not
// disturb the indices still to come. With 5 workers and a minimum of 2, positions 4, 3 and 2 are
// checked, and busy ones stay.
void TclThreadPool::TrimIdleWorkers()
{
    // An idle worker never needs the lock before it waits again, so joining it here is safe.
    for (std::size_t i = m_workers.size(); i > static_cast<std::size_t>(m_minThreads); --i) {
        if (!m_workers[i - 1]->Busy())
            m_workers.erase(m_workers.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
}

void TclThreadPool::AddJob(std::unique_ptr<TWorkerThreadJob> job)
{
    if (!job)
        return;
    // Counted before any worker can see the job, so it cannot be reported finished before it was
    // added.
    ++m_pendingJobs;
    std::lock_guard lock(m_lock);
    TclWorkerThread *worker = FindIdleWorker();
    if (!worker && static_cast<int>(m_workers.size()) < m_maxThreads)
        worker = AddWorker();
    if (worker)
        worker->StartJob(std::move(job));
    else
        m_jobQueue.push_back(std::move(job));
    // With a minimum of 2, the first job in an empty pool starts one worker for itself and a
    // second, idle one here.
    EnsureMinWorkers();
    TrimIdleWorkers();
}

std::unique_ptr<TWorkerThreadJob> TclThreadPool::NextQueuedJob(TclWorkerThread &worker)
{
    std::lock_guard lock(m_lock);
    if (!worker.m_terminating && !m_jobQueue.empty()) {
        std::unique_ptr<TWorkerThreadJob> job = std::move(m_jobQueue.front());
        m_jobQueue.pop_front();
        return job;
    }
    // Cleared under the same lock that AddJob holds while it chooses between worker and queue.
    // Otherwise a job could be queued just after this worker found the queue empty and then wait
    // with no one to fetch it.
    worker.m_busy = false;
    return nullptr;
}

void TclThreadPool::TerminateAll()
{
    std::vector<std::unique_ptr<TclWorkerThread>> workers;
    std::deque<std::unique_ptr<TWorkerThreadJob>> unrun;
    {
        std::lock_guard lock(m_lock);
        unrun.swap(m_jobQueue);
        for (const auto &worker : m_workers)
            worker->Stop();
        // The workers are moved out so that they are joined after the lock is released: a worker
        // finishing its job needs m_lock in NextQueuedJob, and joining it under the lock would
        // deadlock.
        workers.swap(m_workers);
    }
    // Queued jobs never reach a worker, so they are taken off the count here.
    m_pendingJobs -= static_cast<int>(unrun.size());
    unrun.clear();
    // Each destructor waits for its thread, so this returns once every running job is done.
    for (auto &worker : workers)
        worker.reset();
}

TWorkerThreadPool::TWorkerThreadPool(int minThreads, int maxThreads)
{
    SetMinThreads(minThreads);
    SetMaxThreads(maxThreads);
}

TWorkerThreadPool &GlobalWorkerPool()
{
    // Created on the first call and destroyed at program exit, which waits for jobs still running.
    static TWorkerThreadPool pool(1, 5);
    return pool;
}

} // namespace core
