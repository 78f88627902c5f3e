// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Motor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {

// A step counts once its whole step time has passed.
qint64 Motor::stepsDone(qint64 atUs) const {
    if (usPerStep_ <= 0) return steps_;
    const qint64 elapsed = std::max<qint64>(0, atUs - startUs_);
    return std::min(steps_, static_cast<qint64>(std::floor(elapsed / usPerStep_)));
}

qint32 Motor::position(qint64 atUs) const {
    const qint64 p = origin_ + direction_ * stepsDone(atUs);
    return static_cast<qint32>(
        std::clamp<qint64>(p, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

bool Motor::moving(qint64 atUs) const {
    return stepsDone(atUs) < steps_;
}

qint64 Motor::stopUs() const {
    if (usPerStep_ <= 0) return startUs_;
    return startUs_ + static_cast<qint64>(std::ceil(double(steps_) * usPerStep_));
}

void Motor::move(qint64 atUs, int direction, qint64 steps, double usPerStep) {
    origin_ = position(atUs);
    direction_ = direction < 0 ? -1 : 1;
    steps_ = std::max<qint64>(0, steps);
    startUs_ = atUs;
    usPerStep_ = usPerStep;
}

void Motor::setPosition(qint64 atUs, qint32 position) {
    origin_ += qint64(position) - this->position(atUs);
}

}  // namespace sim
