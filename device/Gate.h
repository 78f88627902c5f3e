// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Lifetime.h"
#include "platform/Runtime.h"
#include "platform/Subscription.h"

#include <deque>
#include <functional>
#include <vector>

class SerialPort;

// What runs while the controller is busy. The driver has one thread, and
// whenever device work waits (a pause, the settle after a command, the
// reply's characters on the line, a late reply) the thread serves clients
// here: a request that only reads the driver's state is answered at once;
// anything else is held and runs, in the order it came, once the wait has
// ended, where the event loop runs next; a halt goes ahead of the changes
// held. Timers, posted work and a person's input are not served during
// such a wait at all.
//
// Every entry into driver code (a client request, a click, a poll tick,
// posted work) runs as a handler. What ends the driver (a close, a signal,
// the end of INDI input, an unload) never runs inside one: it waits until
// the outermost handler has returned.
class Gate {
public:
    // AtRest: a change of the driver's settings, which would change the
    // controller under a running motor; held, besides, while a move is
    // driven (see setMotorDriven), then run as a change. Halt: a client's
    // halt, held only as long as device work waits, then run before any
    // change held with it, and at once when nothing waits.
    enum class Access { Reads, Changes, AtRest, Halt };

    Gate(Runtime& runtime, SerialPort& serial);
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Device side: waits ms serving clients (see above), as
    // Runtime::serveClients does with wakeOn. The serial port's receive
    // waits come here too.
    void wait(int ms, int wakeOn = -1);
    // A device wait is under way.
    bool busy() const { return waiting_ > 0; }
    // Handlers running now, each inside the one before.
    int handlers() const { return handlers_; }

    // Transport side: runs work as a handler, now when it only reads or
    // nothing is held or under way, else after the wait, in order (halts
    // first). While an ending waits (closing()), only reads run.
    void admit(Access access, std::function<void()> work);
    // Whether a move is queued or driven now; AtRest work waits while it is.
    void setMotorDriven(std::function<bool()> motorDriven) { motorDriven_ = std::move(motorDriven); }
    // Runs work later on the main loop, as a handler, unless an ending
    // waits by then.
    void post(std::function<void()> work);
    // Where client input arrives; gathered whenever a wait wakes.
    Subscription addClientInput(Runtime::ClientInput descriptors);

    // A handler runs while one of these lives.
    class Handler {
    public:
        explicit Handler(Gate& gate);
        ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;

    private:
        Gate& gate_;
    };

    // What ends the driver: runs now when no handler runs, else once the
    // outermost one has returned. Open message boxes and modal forms are
    // closed meanwhile, so that nothing waits for a person.
    void whenIdle(std::function<void()> ending);
    // An ending waits for the running handlers: long device work (a client
    // move, a wait for a closed port) ends early.
    bool closing() const { return !endings_.empty(); }

private:
    void holdUntilAtRest(std::function<void()> work);
    void releaseAtRest();
    void hold(Access access, std::function<void()> work);
    std::function<void()> takeHeld();
    bool holding() const { return !halts_.empty() || !held_.empty(); }
    void runHeldLater();
    void runHeld();
    void runEndingsLater();
    void runEndings();
    void gatherClientInput(std::vector<int>& descriptors) const;

    Runtime& runtime_;
    SerialPort& serial_;
    int waiting_ = 0;
    int handlers_ = 0;
    std::deque<std::function<void()>> halts_;
    std::deque<std::function<void()>> held_;
    std::function<bool()> motorDriven_;
    std::vector<std::function<void()>> atRest_;
    int restTimer_ = -1;
    bool heldPosted_ = false;
    std::vector<std::function<void()>> endings_;
    Subscribers<std::vector<int>&> clientInput_;
    const Runtime::ClientInput gathered_;
    Lifetime lifetime_;
};
