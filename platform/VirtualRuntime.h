// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Runtime.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <vector>

// A runtime on virtual time, for tests: a wait advances a millisecond
// clock, processing events fires the timers that have come due and runs
// posted work, and message boxes are recorded and acknowledged at once.
// Nothing waits in real time, so retries and timeouts cost nothing.
class VirtualRuntime : public Runtime {
public:
    qint64 nowMs() const override { return now_; }
    void processEvents() override;
    // Runs clientInput (the test's clients) once, then lets ms pass;
    // timers and posted work wait for the next processEvents().
    void serveClients(int ms, const ClientInput& clientInput, int wakeOn) override;
    // Boxes are acknowledged as they come up: nothing is ever left open.
    void endModals() override {}
    void messageBox(const QString& text, MessageKind kind) override;
    // Recorded as a message too; its title goes to warningTitles().
    void warningBox(const QString& title, const QString& text) override;
    // Recorded as a message too; answered from confirmAnswers (OK when empty).
    bool confirmBox(const QString& text) override;
    void showModal(ui::Form& form) override;
    void attachTimer(ui::Timer& timer) override;
    void detachTimer(ui::Timer& timer) override;
    int startTimer(int intervalMs, std::function<void()> tick) override;
    void stopTimer(int id) override;
    void post(std::function<void()> work) override;
    double twipsPerPixel() const override { return 15.0; }
    ui::Place screenArea() const override { return screen; }
    // A screen of 1600 x 1000 pixels unless a test sets another.
    ui::Place screen{0, 0, 1600 * 15, 1000 * 15};

    // Moves the clock forward without running anything, as a blocking wait does.
    void advanceTo(qint64 ms);
    // Lets virtual time pass with events served, as an idle main loop would.
    void run(qint64 ms);

    const QStringList& messages() const { return messages_; }
    void clearMessages() { messages_.clear(); }
    const QStringList& warningTitles() const { return warningTitles_; }
    std::deque<bool> confirmAnswers;
    // Client input that arrives during the next waits for the controller:
    // each served wait runs (and removes) the first one.
    std::deque<std::function<void()>> clientInput;
    // Runs while a message box is up, before it is acknowledged.
    std::function<void(const QString& text, MessageKind kind)> onMessage;
    // Runs while a form is shown modally; it should hide the form. A form
    // still visible afterwards is hidden by the runtime.
    std::function<void(ui::Form& form)> onModal;

private:
    struct Attached {
        ui::Timer* timer;
        qint64 due;
        bool wasEnabled;
        int interval;
    };
    void refresh(Attached& attached);

    struct OwnTimer {
        int interval;
        qint64 due;
        std::function<void()> tick;
    };
    void fireOwnTimers();

    qint64 now_ = 0;
    std::vector<Attached> timers_;
    std::map<int, OwnTimer> ownTimers_;
    int nextOwnTimer_ = 0;
    std::deque<std::function<void()>> posted_;
    QStringList messages_;
    QStringList warningTitles_;
};
