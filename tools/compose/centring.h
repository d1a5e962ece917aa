// How far a sample sits off centre: the mean of its loop, or of the whole
// sample when it has none, over its peak. The composer's writers refuse a
// sample past offCentreMax, and the check measures the tunes and real modules
// by the same rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace compose {

constexpr double offCentreMax = 0.02;

template <typename T>
double meanOverPeak(const std::vector<T>& data, std::size_t loopStart, std::size_t loopLength) {
    std::size_t from = loopLength ? loopStart : 0;
    std::size_t to = loopLength ? std::min(data.size(), loopStart + loopLength) : data.size();
    double peak = 0, sum = 0;
    for (T v : data) peak = std::max(peak, std::fabs(double(v)));
    for (std::size_t i = from; i < to; ++i) sum += double(data[i]);
    return peak > 0 && to > from ? sum / double(to - from) / peak : 0;
}

}  // namespace compose
