// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Stats.h"

#include <algorithm>

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    const auto at = samples.begin() + std::ptrdiff_t(fraction * double(samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

// Of an even count, halfway between the two middle ones.
double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

Spread spreadOf(const std::vector<double>& rounds) {
    if (rounds.empty()) return {};
    const auto [min, max] = std::minmax_element(rounds.begin(), rounds.end());
    return {median(rounds), *min, *max};
}
