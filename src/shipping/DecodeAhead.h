#pragma once

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace shipping {

// Decodes the stored blobs the next rows will need on worker threads while the rows are built,
// so that inflating and scanning them does not hold up the row building. Each result is taken
// once, when its row needs it; a blob no worker has begun yet is decoded by the taker itself,
// so the results never depend on how far the workers got. The decoder must be safe to run on
// several threads at once; a blob whose decoder throws is left to the taker's own path.
template<class Result>
class DecodeAhead final
{
public:
    using Decode = std::function<Result(std::string_view)>;

    // `blobs`: distinct, in the order the rows will need them. The workers come from the
    // program's thread pool, which keeps its threads between searches.
    DecodeAhead(std::vector<std::string> blobs, Decode decode, unsigned workers)
        : m_shared(std::make_shared<Shared>(std::move(blobs), std::move(decode)))
    {
        workers = static_cast<unsigned>(std::min<std::size_t>(workers, m_shared->count));
        for (unsigned w = 0; w < workers; ++w)
            QThreadPool::globalInstance()->start([shared = m_shared] { shared->work(); });
    }
    // A worker still busy ends after its blob; one not yet started finds nothing to do. They
    // share what they read, so nothing waits for them here.
    ~DecodeAhead() { m_shared->stopped.store(true, std::memory_order_relaxed); }
    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;

    // The result for `bytes`, when they were handed in and not taken yet.
    std::optional<Result> take(std::string_view bytes)
    {
        Shared &shared = *m_shared;
        const auto it = shared.index.find(bytes);
        if (it == shared.index.end())
            return std::nullopt;
        Slot &slot = shared.entries[it->second];
        if (!shared.decode(slot)) {
            // A worker has it: it is done within the one blob.
            int state = slot.state.load(std::memory_order_acquire);
            while (state == Decoding) {
                slot.state.wait(Decoding, std::memory_order_acquire);
                state = slot.state.load(std::memory_order_acquire);
            }
        }
        if (slot.state.load(std::memory_order_acquire) != Done)
            return std::nullopt;
        slot.state.store(Taken, std::memory_order_relaxed);
        return std::move(slot.result);
    }

private:
    enum State : int { Waiting, Decoding, Done, Failed, Taken };
    struct Slot
    {
        std::string bytes;
        std::atomic<int> state{Waiting};
        Result result{};
    };
    struct Shared
    {
        Shared(std::vector<std::string> blobs, Decode decoder)
            : count(blobs.size())
            , entries(std::make_unique<Slot[]>(blobs.size()))
            , decodeBytes(std::move(decoder))
        {
            for (std::size_t i = 0; i < count; ++i) {
                entries[i].bytes = std::move(blobs[i]);
                index.emplace(entries[i].bytes, i);
            }
        }

        // Decodes the slot when nobody has begun it; false when someone had.
        bool decode(Slot &slot)
        {
            int expected = Waiting;
            if (!slot.state.compare_exchange_strong(expected, Decoding, std::memory_order_acquire))
                return false;
            int done = Done;
            try {
                slot.result = decodeBytes(slot.bytes);
            } catch (...) {
                done = Failed;
            }
            slot.state.store(done, std::memory_order_release);
            slot.state.notify_all();
            return true;
        }

        void work()
        {
            while (!stopped.load(std::memory_order_relaxed)) {
                const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= count)
                    return;
                decode(entries[i]);
            }
        }

        const std::size_t count;
        std::unique_ptr<Slot[]> entries;
        std::unordered_map<std::string_view, std::size_t> index;
        const Decode decodeBytes;
        std::atomic<std::size_t> next{0};
        std::atomic<bool> stopped{false};
    };
    std::shared_ptr<Shared> m_shared;
};

// Workers for decoding ahead: the processors beside the one building the rows, a few at most;
// none on a single processor or for a handful of blobs.
inline unsigned DecodeAheadWorkers(std::size_t blobs)
{
    constexpr std::size_t kWorthIt = 32;
    constexpr unsigned kMaxWorkers = 3;
    const unsigned processors = std::thread::hardware_concurrency();
    if (blobs < kWorthIt || processors < 2)
        return 0;
    return std::min(processors - 1, kMaxWorkers);
}

} // namespace shipping
