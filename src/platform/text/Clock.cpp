#include "platform/text/Clock.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

std::atomic<bool> g_fixed{false};
std::atomic<double> g_fixedValue{0.0};

// Days between 30.12.1899 and 01.01.1970.
constexpr double kUnixEpochDays = 25569.0;

} // namespace

double Clock::now()
{
    if (g_fixed.load())
        return g_fixedValue.load();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    const time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    // Local wall time, as the suite's dates are local: shift by the zone's offset.
    const double seconds
        = static_cast<double>(secs + local.tm_gmtoff) + static_cast<double>(ts.tv_nsec) / 1e9;
    return kUnixEpochDays + seconds / 86400.0;
}

double Clock::today()
{
    return std::floor(now());
}

void Clock::setFixed(double dateTime)
{
    g_fixedValue.store(dateTime);
    g_fixed.store(true);
}

void Clock::reset()
{
    g_fixed.store(false);
}

} // namespace platform
