#pragma once
// Small helpers shared by the benchmark programs.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    void restart() { start_ = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point start_;
};

// Peak resident set size of this process so far, in MiB.
inline double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// FNV-1a over the bytes of the values: equal prints mean bit-identical values, so that runs
// of two builds can be compared.
inline std::uint64_t fingerprint(const std::vector<double>& values,
                                 std::uint64_t hash = 1469598103934665603ull)
{
    for (double value : values) {
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (unsigned char byte : bytes)
            hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// The one-minute load average of the machine (-1 where /proc/loadavg cannot be read): other
// work on the machine slows the runs that are compared.
inline double loadAverage()
{
    double load = -1.0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(file);
    }
    return load;
}

// The bootstraps' goal for the ratio of the one-thread time to the time on the given number of
// threads: 7 on 8 threads, 11 on 15, 0.73 times the threads on any other count.
inline double bootstrapScalingGoal(int threads)
{
    if (threads == 8)
        return 7.0;
    if (threads == 15)
        return 11.0;
    return 0.73 * threads;
}

} // namespace bench
