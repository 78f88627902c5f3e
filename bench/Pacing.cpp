// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Pacing.h"

#include <random>
#include <thread>

std::vector<double> timedWindow(std::chrono::milliseconds length, const Pace& pace, unsigned seed,
                                const std::function<void()>& request) {
    using Clock = std::chrono::steady_clock;
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> gapUs(0, long(std::chrono::microseconds(pace.randomGapMax).count()));
    std::vector<double> microseconds;
    const Clock::time_point end = Clock::now() + length;
    while (Clock::now() < end) {
        if (pace.randomGapMax.count() > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
            if (Clock::now() >= end) break;
        }
        const Clock::time_point start = Clock::now();
        request();
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (pace.interval.count() > 0) std::this_thread::sleep_until(start + pace.interval);
    }
    return microseconds;
}
