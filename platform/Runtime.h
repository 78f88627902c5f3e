// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"

#include <QString>
#include <QtGlobal>

#include "platform/Subscription.h"

#include <functional>
#include <vector>

namespace ui {
class Form;
class Timer;
}

// What a message is, for those who show it somewhere else than in a box
// (INDI clients): the start-up trail, something a person should know, a
// warning, a failure.
enum class MessageKind { Trail, Info, Warning, Error };

// The window system as the driver sees it. The driver runs on one thread:
// while it waits for the controller it serves client input, and where it
// lets pending events run, timer ticks, clicks and posted work run too.
class Runtime {
public:
    virtual ~Runtime() = default;
    // Milliseconds on this runtime's clock.
    virtual qint64 nowMs() const = 0;
    // Runs what is pending: due timers, posted work, window and network events.
    virtual void processEvents() = 0;
    // Adds the descriptors on which client input arrives (listeners,
    // client connections, INDI's input); gathered anew whenever a wait wakes.
    using ClientInput = std::function<void(std::vector<int>& descriptors)>;
    // Waits ms, answering client input as it arrives; returns early when
    // the descriptor wakeOn has input (-1: nothing), and may return after
    // answering client input when it has one (its caller looks again).
    // Timers, posted work and a person's input wait for the next
    // processEvents().
    virtual void serveClients(int ms, const ClientInput& clientInput, int wakeOn) = 0;
    // Closes the message boxes and modal forms that are up, as if they
    // were acknowledged: the driver is ending and nobody must wait for them.
    virtual void endModals() = 0;
    // A modal message box with an OK button; returns when it is acknowledged.
    virtual void messageBox(const QString& text, MessageKind kind) = 0;
    // A modal warning box with its own title, the exclamation icon and an
    // OK button, brought to the foreground.
    virtual void warningBox(const QString& title, const QString& text) = 0;
    // A modal question with OK and Cancel; true when the person goes on.
    virtual bool confirmBox(const QString& text) = 0;
    // Shows a form modally; returns when the form is hidden or unloaded.
    virtual void showModal(ui::Form& form) = 0;
    // Drives a timer control: while enabled, its tick runs every interval.
    virtual void attachTimer(ui::Timer& timer) = 0;
    virtual void detachTimer(ui::Timer& timer) = 0;
    // A timer of the driver's own, no window's control: runs tick every
    // intervalMs until it is stopped by the number returned.
    virtual int startTimer(int intervalMs, std::function<void()> tick) = 0;
    virtual void stopTimer(int id) = 0;
    // Runs work later on the main loop.
    virtual void post(std::function<void()> work) = 0;
    // Screen measure for converting window places between twips and pixels.
    virtual double twipsPerPixel() const = 0;
    // The part of the screen windows may take (no panels), in twips;
    // empty when there is no screen.
    virtual ui::Place screenArea() const = 0;

    // Told of each message, warning and question box as it comes up, so
    // that those far away (INDI clients, browser pages) see its text too.
    using MessageListener = std::function<void(const QString& text, MessageKind kind)>;
    Subscription addMessageListener(MessageListener listener) { return messageListeners_.add(std::move(listener)); }

protected:
    void tellMessageListeners(const QString& text, MessageKind kind) const { messageListeners_.call(text, kind); }

private:
    Subscribers<const QString&, MessageKind> messageListeners_;
};
