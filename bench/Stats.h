// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// The sample below which the given fraction of them lie (1 the largest); 0 for none.
double percentile(std::vector<double> samples, double fraction);
// 0 for none.
double median(std::vector<double> samples);

// The median of per-round values and how far the rounds spread.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};
Spread spreadOf(const std::vector<double>& rounds);
