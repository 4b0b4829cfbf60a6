#pragma once
// One reading of a clock for the benchmarks: CPU time of the process or the
// calling thread, or the monotonic wall clock.
#include <ctime>

inline double BenchClockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
