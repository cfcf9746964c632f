// Runs a measured side and its baseline in turn, A B A B ..., and reports the median of the
// per-repetition ratios, so that a machine whose speed drifts hits both sides alike.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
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

inline double seconds(const std::function<void()>& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// a and b each do one repetition's work; warmup repetitions of each are not counted.
inline Figures interleave(int reps, const std::function<void()>& a, const std::function<void()>& b,
                          int warmup = 2) {
    for (int i = 0; i < warmup; ++i) a(), b();
    std::vector<double> ta, tb, ratio;
    for (int i = 0; i < reps; ++i) {
        // Alternate which side goes first, so neither always runs on a warmed cache.
        double x, y;
        if (i % 2)
            y = seconds(b), x = seconds(a);
        else
            x = seconds(a), y = seconds(b);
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
