// Decoding the next rows' blobs on worker threads: every result is the decoder's, taken once,
// whatever the workers got to; a failing decode is left to the taker; the owner never waits
// for a worker when it lets go.
#include "shipping/DecodeAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using shipping::DecodeAhead;

std::vector<std::string> blobs(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("blob " + std::to_string(i) + std::string(static_cast<std::size_t>(i), 'x'));
    return out;
}

// A decode that is plainly the bytes' own: their length and their first word reversed.
std::string decoded(std::string_view bytes)
{
    std::string word(bytes.substr(0, bytes.find(' ')));
    return std::string(word.rbegin(), word.rend()) + ":" + std::to_string(bytes.size());
}

TEST(DecodeAhead, EveryResultIsTheDecodersAndIsTakenOnce)
{
    struct Case
    {
        unsigned workers;
        bool backwards; // the taker asks from the end, meeting the workers head on
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{3, false}, Case{3, true}}) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, backwards " << c.backwards);
        const std::vector<std::string> all = blobs(200);
        std::atomic<int> decodes{0};
        DecodeAhead<std::string> ahead(
            all,
            [&decodes](std::string_view bytes) {
                ++decodes;
                return decoded(bytes);
            },
            c.workers);
        for (int k = 0; k < 200; ++k) {
            const std::string &bytes = all[static_cast<std::size_t>(c.backwards ? 199 - k : k)];
            EXPECT_EQ(ahead.take(bytes), std::optional<std::string>(decoded(bytes)));
            EXPECT_EQ(ahead.take(bytes), std::nullopt) << "taken twice";
        }
        EXPECT_EQ(ahead.take("not handed in"), std::nullopt);
        // Each blob decoded once, by a worker or by the taker.
        EXPECT_EQ(decodes.load(), 200);
    }
}

TEST(DecodeAhead, AFailingDecodeIsLeftToTheTaker)
{
    const std::vector<std::string> all = blobs(64);
    DecodeAhead<std::string> ahead(
        all,
        [](std::string_view bytes) {
            if (bytes.size() % 5 == 0)
                throw std::runtime_error("damaged");
            return decoded(bytes);
        },
        2);
    for (const std::string &bytes : all) {
        const std::optional<std::string> got = ahead.take(bytes);
        if (bytes.size() % 5 == 0)
            EXPECT_EQ(got, std::nullopt) << bytes;
        else
            EXPECT_EQ(got, std::optional<std::string>(decoded(bytes))) << bytes;
    }
}

// The owner lets go while a worker is held inside a decode: it does not wait, and the worker
// ends on what it shares with the others, not on what the owner had.
TEST(DecodeAhead, LettingGoDoesNotWaitForAWorkerInTheMiddleOfADecode)
{
    // Shared with the worker, which may still be in them when the test ends.
    auto entered = std::make_shared<std::promise<void>>();
    auto workerDone = std::make_shared<std::promise<void>>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto decodes = std::make_shared<std::atomic<int>>(0);
    std::future<void> inside = entered->get_future();
    std::future<void> done = workerDone->get_future();
    {
        DecodeAhead<std::string> ahead(
            blobs(40),
            [entered, workerDone, released, decodes](std::string_view bytes) {
                // Only the first decode is held.
                if (decodes->fetch_add(1) != 0)
                    return decoded(bytes);
                entered->set_value();
                released.wait();
                std::string result = decoded(bytes);
                workerDone->set_value();
                return result;
            },
            1);
        inside.wait();
    } // the owner lets go here, with the worker still held
    release.set_value();
    done.wait();
    // The worker stopped after the blob at hand instead of decoding the rest.
    EXPECT_EQ(decodes->load(), 1);
}

} // namespace
