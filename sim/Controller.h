// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/CommandFramer.h"
#include "sim/Motor.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace sim {

// The plain controller moves the motor, reports position and status and
// reads an optional probe; the Dravo2 adds five stored positions and its own
// temperature compensation.
enum class Model { Plain, Dravo2 };

struct Options {
    Model model = Model::Dravo2;
    bool probe = true;
    double temperatureC = 20.0;
    qint32 position = 0;
    // Motor speed factor: 2 runs every move twice as fast.
    double speed = 1.0;
    // Spend the 9600-baud character time on every byte in both directions.
    bool wireTime = true;
};

// One controller speaking the text protocol, on the clock it is given, so
// the same model runs on virtual time in tests and on real time in the
// simulator program. No threads and no event loop: input() takes what the
// driver wrote, and the replies wait in an output queue, each byte stamped
// with the time it reaches the driver.
//
// With wire time on, every byte the driver writes occupies the line for
// one character time (bytes written back to back queue up), a command takes
// effect when its last byte has arrived, and each reply byte arrives one
// character time after the previous one. Without it, all of that happens at
// once. Faults apply to the replies of commands received while they are on.
class Controller {
public:
    // The identification byte.
    static constexpr char kAck = 0x06;
    // One character at 9600 baud, 8N1 (10 bits), microseconds.
    static constexpr qint64 kCharUs = 1042;
    static constexpr qint64 kNoiseIntervalUs = 2000;
    // A Dravo2's stored positions, numbered from 0.
    static constexpr int kStoredPositions = 5;

    Controller(std::function<qint64()> clockMs, Options options = {});

    // Bytes the driver wrote, arriving now.
    void input(const QByteArray& bytes);

    // Reply bytes not yet read, arrived or still on the line.
    int pending() const {
        addNoise();
        return static_cast<int>(output_.size());
    }
    // How many of them have arrived by ms.
    int availableAt(qint64 ms) const;
    // The time (ms, rounded up) by which the first count of them have all
    // arrived; nothing when fewer than count are pending.
    std::optional<qint64> timeWhenAvailable(int count) const;
    // Takes up to count bytes from the front of the queue, arrived or not.
    QByteArray read(int count);
    // Discards every pending reply byte, including those still on the line.
    void clearOutput() {
        addNoise();
        output_.clear();
    }

    // Every command received, in order, as its bytes (the identification
    // byte as "\x06"). A lone '#' that directly follows another command of
    // the same write joins its entry, so ":CC1#", ":TA0#" and "###" read as
    // they were sent.
    const QStringList& transcript() const { return transcript_; }
    void clearTranscript() { transcript_.clear(); }

    // Faults, switchable at any time.
    // Stops all replies; the commands still take effect.
    void setMuted(bool muted) { muted_ = muted; }
    // Every reply keeps its length but holds no digits; off ends a burst too.
    void setGarbage(bool garbage) {
        garbage_ = garbage;
        if (!garbage) garbleEndUs_ = 0;
    }
    // The same for the replies to the commands of the next ms, as a failing
    // adapter's burst; 0 ends a burst.
    void garbleFor(int ms) { garbleEndUs_ = nowUs() + qint64(std::max(ms, 0)) * 1000; }
    // Noise on the line for the next ms, as a USB adapter's burst: a stray
    // character every kNoiseIntervalUs arrives unasked, among the replies.
    // 0 ends a burst.
    void makeNoise(int ms);
    // Every reply loses its last character.
    void setShort(bool shortReplies) { short_ = shortReplies; }
    // Every reply starts this much later.
    void setLateMs(int ms) { lateMs_ = ms > 0 ? ms : 0; }
    void setProbe(bool present) { probe_ = present; }
    void setTemperature(double celsius) { temperatureC_ = celsius; }
    // The motor speed factor of the moves that follow; one of 0 or below is ignored.
    void setSpeed(double factor) {
        if (factor > 0) speed_ = factor;
    }
    // Sets the position counter now; a move in progress goes on from it.
    void setPosition(qint32 position);

    Model model() const { return model_; }
    bool muted() const { return muted_; }
    bool garbage() const { return garbage_ || nowUs() < garbleEndUs_; }
    bool noise() const {
        addNoise();
        return noiseNextUs_ < noiseEndUs_;
    }
    bool shortReplies() const { return short_; }
    int lateMs() const { return lateMs_; }
    bool probe() const { return probe_; }
    double temperature() const { return temperatureC_; }
    double speed() const { return speed_; }
    // Position and motion now.
    qint32 position() const;
    bool moving() const;
    // When the motor's last move ends, on the controller's clock, microseconds.
    qint64 motorStopUs() const { return motor_.stopUs(); }
    // Motor settings as last received (":CO", ":CF", ":CS", ":CW", ":CC")
    // and the step mode of the last move.
    int stepTime() const { return stepTime_; }
    int stepTimeOff() const { return stepTimeOff_; }
    int minStepTime() const { return minStepTime_; }
    int phase() const { return phase_; }
    bool coilsOff() const { return coilsOff_; }
    int stepMode() const { return stepMode_; }
    // Real time one step takes: the longer of step time and minimum step
    // time, shortened by the speed factor, ms.
    double msPerStep() const;
    // Dravo2 stored positions and compensation values.
    qint32 slot(int n) const { return slots_.at(n); }
    int compTemperatureStep() const { return compTemperatureStep_; }
    int compSteps() const { return compSteps_; }
    int compBacklash() const { return compBacklash_; }
    int compSeconds() const { return compSeconds_; }
    int compMode() const { return compMode_; }

private:
    struct Command;
    static const Command* find(const QByteArray& code);
    struct OutByte {
        char byte;
        qint64 atUs;
    };

    qint64 nowUs() const { return clockMs_() * 1000; }
    // The noise that has come by now joins the replies, in time order.
    void addNoise() const;
    qint64 nextInputArrival();
    void record(const QByteArray& command, bool joinsPrevious);
    void execute(const QByteArray& command, qint64 atUs);
    void answer(QByteArray reply, qint64 atUs);
    std::optional<double> reading() const;

    void move(const QByteArray& field, qint64 atUs);
    void setCounter(const QByteArray& field, qint64 atUs);
    void setStepTime(const QByteArray& field, qint64 atUs);
    void setStepTimeOff(const QByteArray& field, qint64 atUs);
    void setMinStepTime(const QByteArray& field, qint64 atUs);
    void setPhase(const QByteArray& field, qint64 atUs);
    void setCoilsOff(const QByteArray& field, qint64 atUs);
    void readPosition(const QByteArray& field, qint64 atUs);
    void readTemperature(const QByteArray& field, qint64 atUs);
    void storeSlot(const QByteArray& field, qint64 atUs);
    void readSlot(const QByteArray& field, qint64 atUs);
    void gotoSlot(const QByteArray& field, qint64 atUs);
    void setCompTemperatureStep(const QByteArray& field, qint64 atUs);
    void setCompSteps(const QByteArray& field, qint64 atUs);
    void setCompBacklash(const QByteArray& field, qint64 atUs);
    void setCompSeconds(const QByteArray& field, qint64 atUs);
    void setCompMode(const QByteArray& field, qint64 atUs);
    void readCompTemperatureStep(const QByteArray& field, qint64 atUs);
    void readCompSteps(const QByteArray& field, qint64 atUs);
    void readCompBacklash(const QByteArray& field, qint64 atUs);
    void readCompSeconds(const QByteArray& field, qint64 atUs);
    void readLastCompTemperature(const QByteArray& field, qint64 atUs);
    void readCompMode(const QByteArray& field, qint64 atUs);

    std::function<qint64()> clockMs_;
    const Model model_;
    double speed_;
    const bool wireTime_;
    bool probe_;
    double temperatureC_;
    Motor motor_;
    CommandFramer framer_;

    bool muted_ = false;
    bool garbage_ = false;
    qint64 garbleEndUs_ = 0;
    bool short_ = false;
    int lateMs_ = 0;

    // Motor settings until the driver sends its own, ms.
    int stepTime_ = 50;
    int stepTimeOff_ = 0;
    int minStepTime_ = 10;
    int phase_ = 0;
    bool coilsOff_ = false;
    int stepMode_ = 0;

    std::array<qint32, kStoredPositions> slots_{};
    // Compensation values until the driver sets them: 1.5 degrees, 10 steps,
    // no backlash, 10 s averaging, off.
    int compTemperatureStep_ = 15;
    int compSteps_ = 10;
    int compBacklash_ = 0;
    int compSeconds_ = 10;
    int compMode_ = 0;
    QByteArray lastCompTemperature_;

    qint64 inputFreeUs_ = 0;
    qint64 outputFreeUs_ = 0;
    // Noise is made as time passes, also while the queue is only looked at.
    mutable std::deque<OutByte> output_;
    mutable qint64 noiseNextUs_ = 0;
    qint64 noiseEndUs_ = 0;
    QStringList transcript_;
};

}  // namespace sim
