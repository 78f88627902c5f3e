// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Runtime.h"
#include "platform/WindowSystem.h"
#include "ui/Form.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <poll.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The runtime of the application: the real clock, Qt's event loop, message
// boxes and timers. Without a display (none given, or Qt's "offscreen" or
// "minimal" platform), or while boxes go to clients, a message box is one
// line on standard error, "message: <text>", acknowledged at once.
class QtRuntime : public Runtime {
public:
    // The display draws the boxes and measures the screen; headless, none.
    explicit QtRuntime(WindowSystem* display = nullptr);

    bool headless() const;
    // On, message, warning and question boxes never open, even with a
    // display: they reach the message listeners and standard error as headless, and a
    // question is taken as OK. Forms shown modally are not boxes.
    void setBoxesGoToClients(bool on);

    qint64 nowMs() const override { return clock_.elapsed(); }
    void processEvents() override;
    // Sleeps in poll() on the client descriptors and wakeOn; a descriptor
    // with input gets one pass of the event loop without timers, user
    // input or posted work.
    void serveClients(int ms, const ClientInput& clientInput, int wakeOn) override;
    void endModals() override;
    void messageBox(const QString& text, MessageKind kind) override;
    // Without boxes, printed as a message and taken as OK.
    bool confirmBox(const QString& text) override;
    void warningBox(const QString& title, const QString& text) override;
    // Shows the form and serves events until it is hidden or destroyed.
    void showModal(ui::Form& form) override;
    // The timer's enabled state and interval drive a QTimer; enabling it or
    // changing its interval starts a new countdown. Safe when the ui::Timer
    // is destroyed first.
    void attachTimer(ui::Timer& timer) override;
    void detachTimer(ui::Timer& timer) override;
    int startTimer(int intervalMs, std::function<void()> tick) override;
    void stopTimer(int id) override;
    void post(std::function<void()> work) override;
    // 1440 / the primary screen's logical DPI; 15 without a screen.
    double twipsPerPixel() const override;
    // The primary screen's available area.
    ui::Place screenArea() const override;

    // Told when a form starts (true) and stops (false) being shown modally,
    // so a view can make its window modal.
    std::function<void(ui::Form& form, bool modal)> onModal;

private:
    bool showsBoxes() const;

    WindowSystem* display_;
    bool boxesGoToClients_ = false;
    int holdingPosted_ = 0;
    std::vector<std::function<void()>> heldPosted_;
    std::vector<QPointer<ui::Form>> modalForms_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
    std::vector<pollfd> watched_;
    std::vector<int> clientFds_;
    int nextTimer_ = 0;
    QElapsedTimer clock_;
};
