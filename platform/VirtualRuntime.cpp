// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VirtualRuntime.h"

#include "ui/Controls.h"
#include "ui/Form.h"

#include <algorithm>
#include <limits>

void VirtualRuntime::serveClients(int ms, const ClientInput&, int) {
    if (!clientInput.empty()) {
        auto arrived = std::move(clientInput.front());
        clientInput.pop_front();
        arrived();
    }
    if (ms > 0) now_ += ms;
}

void VirtualRuntime::advanceTo(qint64 ms) {
    now_ = std::max(now_, ms);
}

// Each due timer fires once, however late it is, as a window system's timer
// does; posted work runs in the order it was posted. Work posted or timers
// enabled while this runs wait for the next call.
void VirtualRuntime::processEvents() {
    std::vector<ui::Timer*> due;
    for (Attached& a : timers_) {
        refresh(a);
        if (a.timer->enabled() && a.due <= now_) due.push_back(a.timer);
    }
    for (ui::Timer* timer : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [timer](const Attached& a) { return a.timer == timer; });
        if (it == timers_.end() || !timer->enabled()) continue;
        it->due = now_ + std::max(1, timer->interval());
        timer->fire();
    }
    fireOwnTimers();
    for (auto pending = posted_.size(); pending > 0 && !posted_.empty(); --pending) {
        auto work = std::move(posted_.front());
        posted_.pop_front();
        work();
    }
}

void VirtualRuntime::run(qint64 ms) {
    const qint64 end = now_ + ms;
    while (now_ < end) {
        qint64 next = end;
        for (Attached& a : timers_) {
            refresh(a);
            if (a.timer->enabled()) next = std::min(next, std::max(a.due, now_ + 1));
        }
        for (const auto& [id, own] : ownTimers_) next = std::min(next, std::max(own.due, now_ + 1));
        if (!posted_.empty()) next = now_;
        advanceTo(next);
        processEvents();
    }
}

void VirtualRuntime::messageBox(const QString& text, MessageKind kind) {
    messages_ << text;
    tellMessageListeners(text, kind);
    if (onMessage) onMessage(text, kind);
}

void VirtualRuntime::warningBox(const QString& title, const QString& text) {
    warningTitles_ << title;
    messageBox(text, MessageKind::Warning);
}

bool VirtualRuntime::confirmBox(const QString& text) {
    messageBox(text, MessageKind::Info);
    if (confirmAnswers.empty()) return true;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

void VirtualRuntime::showModal(ui::Form& form) {
    form.setVisible(true);
    if (onModal) onModal(form);
    form.setVisible(false);
}

void VirtualRuntime::attachTimer(ui::Timer& timer) {
    timers_.push_back({&timer, now_ + timer.interval(), timer.enabled(), timer.interval()});
}

void VirtualRuntime::detachTimer(ui::Timer& timer) {
    std::erase_if(timers_, [&timer](const Attached& a) { return a.timer == &timer; });
}

int VirtualRuntime::startTimer(int intervalMs, std::function<void()> tick) {
    const int interval = std::max(1, intervalMs);
    ownTimers_.emplace(nextOwnTimer_, OwnTimer{interval, now_ + interval, std::move(tick)});
    return nextOwnTimer_++;
}

void VirtualRuntime::stopTimer(int id) {
    ownTimers_.erase(id);
}

// Each due one once, as the window timers; a timer stopped by another's
// tick does not fire.
void VirtualRuntime::fireOwnTimers() {
    std::vector<int> due;
    for (const auto& [id, own] : ownTimers_)
        if (own.due <= now_) due.push_back(id);
    for (int id : due) {
        const auto it = ownTimers_.find(id);
        if (it == ownTimers_.end()) continue;
        it->second.due = now_ + it->second.interval;
        const std::function<void()> tick = it->second.tick;
        tick();
    }
}

void VirtualRuntime::post(std::function<void()> work) {
    posted_.push_back(std::move(work));
}

// Enabling a timer or changing its interval starts a new countdown.
void VirtualRuntime::refresh(Attached& a) {
    const bool enabled = a.timer->enabled();
    if ((enabled && !a.wasEnabled) || a.interval != a.timer->interval())
        a.due = now_ + std::max(1, a.timer->interval());
    a.wasEnabled = enabled;
    a.interval = a.timer->interval();
}
