#pragma once

namespace platform {

// The one source of "now" and "today" (day counts from 30.12.1899 with the time as fraction),
// so tests can fix the date the program believes in.
class Clock final
{
public:
    Clock() = delete;

    static double now();
    static double today(); // now() without its time
    // Fixes now() at the given moment until reset(); for tests.
    static void setFixed(double dateTime);
    static void reset();
};

} // namespace platform
