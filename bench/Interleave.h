// Runs a measured side and its baseline in turn, A B A B ..., and reports the median of the
// per-repetition ratios, so that a machine whose speed drifts hits both sides alike.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

namespace bench {

struct Figures {
    double medianA = 0, medianB = 0; // seconds per repetition
    double medianRatio = 0, minRatio = 0, maxRatio = 0;
};

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double wallClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// CPU time of the whole process, every thread (a software rasterizer's too): on a loaded
/// machine it holds much stiller than the wall clock.
inline double processCpuClock() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double seconds(const std::function<void()>& fn, double (*clock)() = wallClock) {
    const double t0 = clock();
    fn();
    return clock() - t0;
}

/// a and b each do one repetition's work; warmup repetitions of each are not counted.
inline Figures interleave(int reps, const std::function<void()>& a, const std::function<void()>& b,
                          int warmup = 2, double (*clock)() = wallClock) {
    for (int i = 0; i < warmup; ++i) a(), b();
    std::vector<double> ta, tb, ratio;
    for (int i = 0; i < reps; ++i) {
        // Alternate which side goes first, so neither always runs on a warmed cache.
        double x, y;
        if (i % 2)
            y = seconds(b, clock), x = seconds(a, clock);
        else
            x = seconds(a, clock), y = seconds(b, clock);
        ta.push_back(x), tb.push_back(y), ratio.push_back(y > 0 ? x / y : 0);
    }
    Figures f;
    f.medianA = median(ta), f.medianB = median(tb), f.medianRatio = median(ratio);
    f.minRatio = *std::min_element(ratio.begin(), ratio.end());
    f.maxRatio = *std::max_element(ratio.begin(), ratio.end());
    return f;
}

/// One line of the README's table: figure, sides, median ratio (min..max), the target.
inline void print(const std::string& what, const Figures& f, double scale, const char* unit,
                  const std::string& target) {
    std::printf("%-44s %9.3f %s vs %9.3f %s  ratio %.3f (%.3f..%.3f)  target %s\n", what.c_str(),
                f.medianA * scale, unit, f.medianB * scale, unit, f.medianRatio, f.minRatio,
                f.maxRatio, target.c_str());
}

} // namespace bench
