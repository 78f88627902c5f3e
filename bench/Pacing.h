// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <vector>

// When a window's requests go out.
struct Pace {
    // From one request's start to the next; 0 for back to back.
    std::chrono::milliseconds interval{0};
    // When not 0: before each request a pause drawn uniformly from 0 to
    // this, so that requests fall at every point of the program's own
    // once-a-second work instead of queueing behind it once a second.
    std::chrono::milliseconds randomGapMax{0};
};

// Times request() over a window of the given length, microseconds each.
// The random pauses come from the seed, so that two windows with the same
// seed send at the same moments after their start.
std::vector<double> timedWindow(std::chrono::milliseconds length, const Pace& pace, unsigned seed,
                                const std::function<void()>& request);
