// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Controller.h"

#include "sim/Replies.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace sim {

namespace {

// Longest number field taken, digits; more cannot be a real setting.
constexpr int kLongestNumber = 9;
// The character a garbled reply is made of.
constexpr char kGarbage = '?';

std::optional<qint64> unsignedNumber(const QByteArray& text) {
    if (text.isEmpty() || text.size() > kLongestNumber) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return text.toLongLong();
}

// A leading sign is optional.
std::optional<qint64> signedNumber(const QByteArray& text) {
    if (text.startsWith('+') || text.startsWith('-')) {
        const auto magnitude = unsignedNumber(text.mid(1));
        if (!magnitude) return std::nullopt;
        return text[0] == '-' ? -*magnitude : *magnitude;
    }
    return unsignedNumber(text);
}

std::optional<int> inRange(std::optional<qint64> value, qint64 low, qint64 high) {
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<int> slotNumber(const QByteArray& field) {
    return inRange(unsignedNumber(field), 0, Controller::kStoredPositions - 1);
}

}  // namespace

// What a command's code stands for. The field handed to the handler is the
// text after the code, without the closing '#'.
struct Controller::Command {
    const char* code;
    bool dravo2Only;
    void (Controller::*run)(const QByteArray& field, qint64 atUs);
};

const Controller::Command* Controller::find(const QByteArray& code) {
    static const Command commands[] = {
        {"F", false, &Controller::move},
        {"CP", false, &Controller::setCounter},
        {"CO", false, &Controller::setStepTime},
        {"CF", false, &Controller::setStepTimeOff},
        {"CS", false, &Controller::setMinStepTime},
        {"CW", false, &Controller::setPhase},
        {"CC", false, &Controller::setCoilsOff},
        {"RP", false, &Controller::readPosition},
        {"RT", false, &Controller::readTemperature},
        {"CQ", true, &Controller::storeSlot},
        {"RQ", true, &Controller::readSlot},
        {"G", true, &Controller::gotoSlot},
        {"TT", true, &Controller::setCompTemperatureStep},
        {"TS", true, &Controller::setCompSteps},
        {"TB", true, &Controller::setCompBacklash},
        {"TC", true, &Controller::setCompSeconds},
        {"TA", true, &Controller::setCompMode},
        {"RA", true, &Controller::readCompTemperatureStep},
        {"RB", true, &Controller::readCompSteps},
        {"RE", true, &Controller::readCompBacklash},
        {"RH", true, &Controller::readCompSeconds},
        {"RI", true, &Controller::readLastCompTemperature},
        {"RG", true, &Controller::readCompMode},
    };
    for (const Command& command : commands)
        if (code == command.code) return &command;
    return nullptr;
}

Controller::Controller(std::function<qint64()> clockMs, Options options)
    : clockMs_(std::move(clockMs)), model_(options.model), speed_(options.speed > 0 ? options.speed : 1.0),
      wireTime_(options.wireTime), probe_(options.probe), temperatureC_(options.temperatureC), motor_(options.position),
      lastCompTemperature_(replies::temperature(reading())) {}

void Controller::input(const QByteArray& bytes) {
    bool joinsPrevious = false;  // the byte before ended a command of this write
    for (char byte : bytes) {
        const qint64 atUs = nextInputArrival();
        const auto command = framer_.feed(byte);
        if (!command) {
            joinsPrevious = false;
            continue;
        }
        record(*command, joinsPrevious);
        joinsPrevious = true;
        execute(*command, atUs);
    }
}

qint64 Controller::nextInputArrival() {
    if (!wireTime_) return nowUs();
    inputFreeUs_ = std::max(inputFreeUs_, nowUs()) + kCharUs;
    return inputFreeUs_;
}

void Controller::record(const QByteArray& command, bool joinsPrevious) {
    if (command == "#" && joinsPrevious && !transcript_.isEmpty())
        transcript_.last() += '#';
    else
        transcript_ << QString::fromLatin1(command);
}

void Controller::execute(const QByteArray& command, qint64 atUs) {
    if (command == QByteArray(1, kAck)) return answer("S", atUs);
    if (command == "S") return answer(motor_.moving(atUs) ? "1" : "0", atUs);
    if (!command.startsWith(':')) return;  // a lone '#' does nothing
    const int codeLength = command.size() > 1 && (command[1] == 'F' || command[1] == 'G') ? 1 : 2;
    const Command* known = find(command.mid(1, codeLength));
    if (!known || (known->dravo2Only && model_ != Model::Dravo2)) return;
    QByteArray field = command.mid(1 + codeLength);
    if (field.endsWith('#')) field.chop(1);
    (this->*known->run)(field, atUs);
}

void Controller::answer(QByteArray reply, qint64 atUs) {
    if (muted_) return;
    if (garbage_ || atUs < garbleEndUs_) reply.fill(kGarbage);
    if (short_) reply.chop(1);
    qint64 arrivalUs = atUs + qint64(lateMs_) * 1000;
    for (char byte : reply) {
        if (wireTime_) {
            arrivalUs = std::max(arrivalUs, outputFreeUs_) + kCharUs;
            outputFreeUs_ = arrivalUs;
        }
        output_.push_back({byte, arrivalUs});
    }
}

void Controller::makeNoise(int ms) {
    addNoise();
    noiseNextUs_ = nowUs();
    noiseEndUs_ = noiseNextUs_ + qint64(std::max(ms, 0)) * 1000;
}

void Controller::addNoise() const {
    for (const qint64 until = std::min(nowUs(), noiseEndUs_ - 1); noiseNextUs_ <= until;
         noiseNextUs_ += kNoiseIntervalUs) {
        const OutByte stray{kGarbage, noiseNextUs_};
        const auto later = std::upper_bound(output_.begin(), output_.end(), stray,
                                            [](const OutByte& a, const OutByte& b) { return a.atUs < b.atUs; });
        output_.insert(later, stray);
    }
}

int Controller::availableAt(qint64 ms) const {
    addNoise();
    const auto arrived =
        std::find_if(output_.begin(), output_.end(), [ms](const OutByte& b) { return b.atUs > ms * 1000; });
    return static_cast<int>(arrived - output_.begin());
}

std::optional<qint64> Controller::timeWhenAvailable(int count) const {
    addNoise();
    if (count > pending()) return std::nullopt;
    if (count <= 0) return clockMs_();
    const qint64 us = output_[count - 1].atUs;
    return (us + 999) / 1000;
}

QByteArray Controller::read(int count) {
    addNoise();
    QByteArray bytes;
    for (; count > 0 && !output_.empty(); --count) {
        bytes += output_.front().byte;
        output_.pop_front();
    }
    return bytes;
}

void Controller::setPosition(qint32 position) {
    motor_.setPosition(nowUs(), position);
}

qint32 Controller::position() const {
    return motor_.position(nowUs());
}

bool Controller::moving() const {
    return motor_.moving(nowUs());
}

double Controller::msPerStep() const {
    return std::max(stepTime_, minStepTime_) / speed_;
}

std::optional<double> Controller::reading() const {
    if (!probe_) return std::nullopt;
    return temperatureC_;
}

// ":F" direction, step mode, count: a relative move from where the motor
// is, replacing any move in progress.
void Controller::move(const QByteArray& field, qint64 atUs) {
    if (field.size() < 3) return;
    const auto direction = inRange(unsignedNumber(field.left(1)), 0, 1);
    const auto mode = inRange(unsignedNumber(field.mid(1, 1)), 0, 2);
    const auto steps = unsignedNumber(field.mid(2));
    if (!direction || !mode || !steps) return;
    stepMode_ = *mode;
    motor_.move(atUs, *direction == 1 ? 1 : -1, *steps, msPerStep() * 1000);
}

void Controller::setCounter(const QByteArray& field, qint64 atUs) {
    if (const auto value =
            inRange(signedNumber(field), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
        motor_.setPosition(atUs, *value);
}

void Controller::setStepTime(const QByteArray& field, qint64) {
    if (const auto value = unsignedNumber(field)) stepTime_ = static_cast<int>(*value);
}

void Controller::setStepTimeOff(const QByteArray& field, qint64) {
    if (const auto value = unsignedNumber(field)) stepTimeOff_ = static_cast<int>(*value);
}

void Controller::setMinStepTime(const QByteArray& field, qint64) {
    if (const auto value = unsignedNumber(field)) minStepTime_ = static_cast<int>(*value);
}

void Controller::setPhase(const QByteArray& field, qint64) {
    if (const auto value = inRange(unsignedNumber(field), 0, 3)) phase_ = *value;
}

void Controller::setCoilsOff(const QByteArray& field, qint64) {
    if (const auto value = inRange(unsignedNumber(field), 0, 1)) coilsOff_ = *value == 1;
}

void Controller::readPosition(const QByteArray&, qint64 atUs) {
    answer(replies::position(motor_.position(atUs)), atUs);
}

void Controller::readTemperature(const QByteArray&, qint64 atUs) {
    answer(replies::temperature(reading()), atUs);
}

void Controller::storeSlot(const QByteArray& field, qint64 atUs) {
    if (const auto n = slotNumber(field)) slots_[*n] = motor_.position(atUs);
}

void Controller::readSlot(const QByteArray& field, qint64 atUs) {
    if (const auto n = slotNumber(field)) answer(replies::position(slots_[*n]), atUs);
}

void Controller::gotoSlot(const QByteArray& field, qint64 atUs) {
    const auto n = slotNumber(field);
    if (!n) return;
    const qint64 distance = qint64(slots_[*n]) - motor_.position(atUs);
    motor_.move(atUs, distance < 0 ? -1 : 1, std::abs(distance), msPerStep() * 1000);
}

void Controller::setCompTemperatureStep(const QByteArray& field, qint64) {
    if (const auto value = inRange(signedNumber(field), -100, 100)) compTemperatureStep_ = *value;
}

void Controller::setCompSteps(const QByteArray& field, qint64) {
    if (const auto value = inRange(unsignedNumber(field), 0, 254)) compSteps_ = *value;
}

void Controller::setCompBacklash(const QByteArray& field, qint64) {
    if (const auto value = inRange(unsignedNumber(field), 0, 100)) compBacklash_ = *value;
}

void Controller::setCompSeconds(const QByteArray& field, qint64) {
    if (const auto value = inRange(unsignedNumber(field), 1, 75)) compSeconds_ = *value;
}

// Setting the mode is where the controller takes its compensation
// reference, the temperature ":RI" reports.
void Controller::setCompMode(const QByteArray& field, qint64) {
    const auto value = inRange(unsignedNumber(field), 0, 2);
    if (!value) return;
    compMode_ = *value;
    lastCompTemperature_ = replies::temperature(reading());
}

void Controller::readCompTemperatureStep(const QByteArray&, qint64 atUs) {
    answer(replies::signed3(compTemperatureStep_), atUs);
}

void Controller::readCompSteps(const QByteArray&, qint64 atUs) {
    answer(replies::digits(compSteps_, 3), atUs);
}

void Controller::readCompBacklash(const QByteArray&, qint64 atUs) {
    answer(replies::digits(compBacklash_, 3), atUs);
}

void Controller::readCompSeconds(const QByteArray&, qint64 atUs) {
    answer(replies::digits(compSeconds_, 2), atUs);
}

void Controller::readLastCompTemperature(const QByteArray&, qint64 atUs) {
    answer(lastCompTemperature_, atUs);
}

void Controller::readCompMode(const QByteArray&, qint64 atUs) {
    answer(replies::digits(compMode_, 1), atUs);
}

}  // namespace sim
