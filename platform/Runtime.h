#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace ui {
class Form;
class Timer;
}

// The window system as the driver sees it. The driver runs on one thread;
// its waits sleep and then let pending events run, which is where timer
// ticks, clicks and client requests are served.
class Runtime {
public:
    virtual ~Runtime() = default;
    // Milliseconds on this runtime's clock.
    virtual qint64 nowMs() const = 0;
    // Blocks the thread; nothing else runs meanwhile.
    virtual void sleepMs(int ms) = 0;
    // Runs what is pending: due timers, posted work, window and network events.
    virtual void processEvents() = 0;
    // What a wait for the controller's reply lets run: window and network
    // events and timers, but neither the person's input nor posted work,
    // which wait for the next processEvents().
    virtual void processEventsWhileWaiting() = 0;
    // A modal message box with an OK button; returns when it is acknowledged.
    virtual void messageBox(const QString& text) = 0;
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
    // Runs work later on the main loop.
    virtual void post(std::function<void()> work) = 0;
    // Screen measure for converting window places between twips and pixels.
    virtual double twipsPerPixel() const = 0;
};
