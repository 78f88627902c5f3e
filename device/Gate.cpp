// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Gate.h"

#include "platform/SerialPort.h"

#include <QScopeGuard>

#include <utility>

namespace {

constexpr int kRestCheckMs = 100;  // how often work for a motor at rest looks again

}  // namespace

Gate::Gate(Runtime& runtime, SerialPort& serial)
    : runtime_(runtime), serial_(serial),
      gathered_([this](std::vector<int>& descriptors) { gatherClientInput(descriptors); }) {
    serial_.setWaitHook([this](int ms, int wakeOn) { wait(ms, wakeOn); });
}

Gate::~Gate() {
    serial_.setWaitHook(nullptr);
    if (restTimer_ >= 0) runtime_.stopTimer(restTimer_);
}

void Gate::wait(int ms, int wakeOn) {
    if (ms <= 0) return;
    ++waiting_;
    const auto done = qScopeGuard([this] {
        if (--waiting_ > 0) return;
        if (holding()) runHeldLater();
        if (closing() && handlers_ == 0) runEndingsLater();
    });
    runtime_.serveClients(ms, gathered_, wakeOn);
}

// Once the driver waits to end, nothing more that changes anything starts:
// it would only keep the ending waiting.
// A halt that finds nothing waiting runs at once, ahead of the changes
// still held for the main loop.
void Gate::admit(Access access, std::function<void()> work) {
    if (access == Access::AtRest && motorDriven_ && motorDriven_()) return holdUntilAtRest(std::move(work));
    const bool free = !busy() && !closing();
    if (access == Access::Reads || (free && (access == Access::Halt || !holding()))) {
        const Handler handler(*this);
        work();
        return;
    }
    hold(access, std::move(work));
    if (free) runHeldLater();
}

void Gate::hold(Access access, std::function<void()> work) {
    (access == Access::Halt ? halts_ : held_).push_back(std::move(work));
}

std::function<void()> Gate::takeHeld() {
    auto& line = halts_.empty() ? held_ : halts_;
    std::function<void()> work = std::move(line.front());
    line.pop_front();
    return work;
}

// Looked at on a timer: a move ends deep inside device work, where
// nothing may be started.
void Gate::holdUntilAtRest(std::function<void()> work) {
    atRest_.push_back(std::move(work));
    if (restTimer_ < 0) restTimer_ = runtime_.startTimer(kRestCheckMs, [this] { releaseAtRest(); });
}

void Gate::releaseAtRest() {
    if (motorDriven_ && motorDriven_()) return;
    runtime_.stopTimer(std::exchange(restTimer_, -1));
    for (auto& work : std::exchange(atRest_, {})) admit(Access::Changes, std::move(work));
}

void Gate::post(std::function<void()> work) {
    runtime_.post(lifetime_.guard([this, work = std::move(work)] {
        if (closing()) return;
        const Handler handler(*this);
        work();
    }));
}

Subscription Gate::addClientInput(Runtime::ClientInput descriptors) {
    return clientInput_.add(std::move(descriptors));
}

void Gate::gatherClientInput(std::vector<int>& descriptors) const {
    clientInput_.call(descriptors);
}

void Gate::runHeldLater() {
    if (heldPosted_) return;
    heldPosted_ = true;
    runtime_.post(lifetime_.guard([this] { runHeld(); }));
}

// In the order the work came, halts first; work held by a wait inside one
// of them joins the end of its line, and a halt among it still goes next.
void Gate::runHeld() {
    heldPosted_ = false;
    while (holding() && !busy() && !closing()) {
        const std::function<void()> work = takeHeld();
        const Handler handler(*this);
        work();
    }
}

Gate::Handler::Handler(Gate& gate) : gate_(gate) {
    ++gate_.handlers_;
}

Gate::Handler::~Handler() {
    if (--gate_.handlers_ == 0 && gate_.closing() && !gate_.busy()) gate_.runEndingsLater();
}

void Gate::whenIdle(std::function<void()> ending) {
    if (handlers_ == 0 && !busy()) {
        const Handler handler(*this);
        ending();
        return;
    }
    endings_.push_back(std::move(ending));
    runtime_.endModals();
}

void Gate::runEndingsLater() {
    runtime_.post(lifetime_.guard([this] { runEndings(); }));
}

// Posted, so that it runs from the main loop; a handler that has started
// since keeps it waiting until that one returns too.
void Gate::runEndings() {
    if (handlers_ > 0 || busy()) return;
    const Handler handler(*this);
    for (auto& ending : std::exchange(endings_, {})) ending();
}
