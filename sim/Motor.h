// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace sim {

// The stepper motor's position as a function of time. A move is kept as
// its origin, direction, step count, start and time per step, and every
// question is answered from the clock value it is asked with, so the model
// needs no ticking. Times are microseconds.
class Motor {
public:
    explicit Motor(qint32 position = 0) : origin_(position) {}

    qint32 position(qint64 atUs) const;
    bool moving(qint64 atUs) const;
    // When the last move's last step is done; its start when it had none.
    qint64 stopUs() const;
    // Starts a relative move from wherever the motor is at that moment,
    // replacing a move in progress. direction is +1 or -1.
    void move(qint64 atUs, int direction, qint64 steps, double usPerStep);
    // Sets the position counter; a move in progress goes on from the new value.
    void setPosition(qint64 atUs, qint32 position);

private:
    qint64 stepsDone(qint64 atUs) const;

    qint64 origin_;
    int direction_ = 1;
    qint64 steps_ = 0;
    qint64 startUs_ = 0;
    double usPerStep_ = 0;
};

}  // namespace sim
