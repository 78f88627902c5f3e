// SPDX-License-Identifier: GPL-3.0-or-later
// indi_varno_dravo under the real indiserver, driven as KStars and Ekos
// drive a focuser: through libindi's own client library. The simulator
// program serves the controller on a pseudo-terminal of its own, so the
// test can ask where the motor is, also after the driver has ended.
// indiserver listens on every address, so this runs in a network
// namespace of its own (see CMakeLists.txt).

#include "indi/IndiClient.h"
#include "e2e/SimulatorProgram.h"
#include "indi/IndiServerProcess.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const std::string kDevice = "VARNO DRAVO";
constexpr int kAlpacaPort = 11111;
// indiserver starting, or an answer to a request that moves nothing, ms.
constexpr int kAnswerMs = 5'000;
// The connection alone waits about 5 s on real time, ms.
constexpr int kConnectMs = 20'000;
// A move of a few thousand steps at the motor speed below, ms.
constexpr int kMoveMs = 20'000;
// Motor speed factor of the simulator: a thousand steps take about a second.
const QString kFastMotor = QStringLiteral("40");
// Far enough that the move still runs when the test ends it.
constexpr double kFarTarget = 30'000;
// How far the motor has gone before the test ends such a move, steps.
constexpr qint32 kUnderWay = 500;

const std::vector<std::string> kMainControl = {"ABS_FOCUS_POSITION",  "REL_FOCUS_POSITION",   "FOCUS_MOTION",
                                               "FOCUS_MAX",           "FOCUS_SYNC",           "FOCUS_ABORT_MOTION",
                                               "FOCUS_TEMPERATURE",   "FOCUS_REVERSE_MOTION", "FOCUS_BACKLASH_TOGGLE",
                                               "FOCUS_BACKLASH_STEPS"};
const std::vector<std::pair<std::string, std::string>> kOtherFocuserGroups = {
    {"TEMPERATURE_COMPENSATION", "Temperature Compensation"},
    {"STEP_SIZE", "Step Size and Increment"},
    {"MAX_INCREMENT", "Step Size and Increment"}};

std::string stateOf(const std::optional<SeenProperty>& property) {
    return property ? pstateStr(property->state) : "(nothing heard)";
}

std::string textOf(const std::optional<SeenProperty>& property, const std::string& element) {
    const SeenElement* e = property ? property->element(element) : nullptr;
    return e ? e->text : "(nothing heard)";
}

bool anyContains(const std::vector<std::string>& messages, const std::string& part) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

std::string joined(const std::vector<std::string>& messages) {
    std::string all;
    for (const std::string& m : messages) all += m + "\n";
    return all;
}

// How the processes start: the controller's model, the focuser's
// Absolute setting, and whether the settings name the simulator's
// terminal as the port (otherwise they name a path where nothing is).
struct Start {
    QString model = QStringLiteral("dravo2");
    bool absolute = true;
    bool portKnown = true;
    // The simulator prints the commands it receives.
    bool trace = false;
};

class IndiClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DRAVO_IN_NETNS")) GTEST_SKIP() << "runs in its own network namespace";
        ASSERT_FALSE(QStandardPaths::findExecutable("indiserver").isEmpty()) << "indi-bin is not installed";
        ASSERT_TRUE(home_.isValid());
    }

    void start(const Start& how) {
        QStringList arguments{"--model", how.model, "--speed", kFastMotor, "--link", linkPath()};
        if (how.trace) arguments << "--trace";
        const QString terminal = sim_.start(arguments);
        ASSERT_FALSE(terminal.isEmpty()) << "the simulator did not start";
        QFile settings(settingsPath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        const QString port = how.portKnown ? terminal : nowherePath();
        settings.write(QStringLiteral("RegVer=6.0.0\nAbsolute=%1\nCOM PortF=2\nPosition=0\n\n[Ports]\nCOM2=%2\n")
                           .arg(how.absolute ? "True" : "False", port)
                           .toLocal8Bit());
        settings.close();
        ASSERT_TRUE(server_.start(
            home_.path(),
            QStringLiteral("--headless --alpaca-port %1 --settings '%2'").arg(kAlpacaPort).arg(settingsPath())));
        ASSERT_TRUE(client_.connectWithin(kAnswerMs)) << server_.log().toStdString();
        ASSERT_TRUE(defined("CONNECTION")) << server_.log().toStdString();
    }

    QString settingsPath() const { return home_.filePath("settings.ini"); }
    QString linkPath() const { return home_.filePath("ttyDravo"); }
    QString nowherePath() const { return home_.filePath("ttyNothing"); }
    QString storedSettings() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    size_t mark() const { return client_.heardCount(); }

    // A message with that part in it, heard at or after from.
    bool says(const std::string& part, size_t from) {
        const auto message = [&](const Heard& h) {
            return h.kind == Heard::Kind::Message && h.message.find(part) != std::string::npos;
        };
        return client_.waitFor(from, message, kAnswerMs).has_value();
    }

    // The property's definition, heard at or after from.
    std::optional<SeenProperty> defined(const std::string& name, size_t from = 0) {
        return heard(Heard::Kind::Defined, name, from, kAnswerMs);
    }
    bool removed(const std::string& name, size_t from) {
        return heard(Heard::Kind::Removed, name, from, kAnswerMs).has_value();
    }
    // The first update of the property, heard at or after from, that is in that state.
    std::optional<SeenProperty> reaches(const std::string& name, IPState state, size_t from,
                                        int timeoutMs = kAnswerMs) {
        const auto found = client_.waitFor(
            from,
            [&](const Heard& h) {
                return h.kind == Heard::Kind::Updated && h.property.name == name && h.property.state == state;
            },
            timeoutMs);
        return found ? std::optional(found->property) : std::nullopt;
    }
    // The first update of the property that is not busy, heard at or after
    // from: the answer to a request, however long it took.
    std::optional<SeenProperty> answer(const std::string& name, size_t from) {
        const auto found = client_.waitFor(
            from,
            [&](const Heard& h) {
                return h.kind == Heard::Kind::Updated && h.property.name == name && h.property.state != IPS_BUSY;
            },
            kAnswerMs);
        return found ? std::optional(found->property) : std::nullopt;
    }
    // The update that ends the property's busy state: the first that is
    // not busy after one that is, heard at or after from.
    std::optional<SeenProperty> ended(const std::string& name, size_t from, int timeoutMs) {
        bool busy = false;
        const auto found = client_.waitFor(
            from,
            [&](const Heard& h) {
                if (h.kind != Heard::Kind::Updated || h.property.name != name) return false;
                if (h.property.state == IPS_BUSY) busy = true;
                return busy && h.property.state != IPS_BUSY;
            },
            timeoutMs);
        return found ? std::optional(found->property) : std::nullopt;
    }

    // Connects, and waits until the properties every focuser has are defined.
    void connectFocuser() {
        const size_t from = mark();
        client_.select("CONNECTION", "CONNECT");
        ASSERT_EQ(stateOf(reaches("CONNECTION", IPS_OK, from, kConnectMs)), "Ok")
            << joined(client_.messagesSince(from));
        for (const char* name : {"REL_FOCUS_POSITION", "FOCUS_MOTION", "FOCUS_MAX", "FOCUS_ABORT_MOTION",
                                 "FOCUS_REVERSE_MOTION", "TEMPERATURE_COMPENSATION", "MAX_INCREMENT"})
            ASSERT_TRUE(defined(name, from)) << name;
    }

    // Sends the number and follows the move it starts to its end.
    std::optional<SeenProperty> move(const std::string& name, const std::string& element, double value) {
        const size_t from = mark();
        client_.setNumber(name, element, value);
        return ended(name, from, kMoveMs);
    }
    std::optional<SeenProperty> moveTo(double target) {
        return move("ABS_FOCUS_POSITION", "FOCUS_ABSOLUTE_POSITION", target);
    }
    std::optional<SeenProperty> moveBy(const std::string& direction, double steps) {
        client_.select("FOCUS_MOTION", direction);
        return move("REL_FOCUS_POSITION", "FOCUS_RELATIVE_POSITION", steps);
    }
    // Starts a move that runs until something ends it, and waits until the motor turns.
    void startFarMove() {
        const size_t from = mark();
        client_.setNumber("ABS_FOCUS_POSITION", "FOCUS_ABSOLUTE_POSITION", kFarTarget);
        ASSERT_EQ(stateOf(reaches("ABS_FOCUS_POSITION", IPS_BUSY, from)), "Busy")
            << joined(client_.messagesSince(from));
        ASSERT_TRUE(
            waitFor([&] { return sim_.status().value_or(SimulatorProgram::Status{}).position > kUnderWay; }, kMoveMs));
    }
    double position() const {
        const auto absolute = client_.property("ABS_FOCUS_POSITION");
        return absolute ? absolute->number("FOCUS_ABSOLUTE_POSITION") : -1;
    }
    // The controller's position once the motor is at rest; -1 when it does not come to rest.
    qint32 restingAt() {
        std::optional<SimulatorProgram::Status> status;
        const bool rests = waitFor(
            [&] {
                status = sim_.status();
                return status && !status->moving;
            },
            kAnswerMs);
        return rests ? status->position : -1;
    }

    // The move commands the simulator received (started with trace) since
    // the last call, up to last: its trace comes on a pipe of its own, so
    // they are gathered until that command has arrived.
    QStringList movesUntil(const QString& last) {
        QStringList moves;
        waitFor(
            [&] {
                moves += sim_.takeCommands().filter(QRegularExpression("^:F"));
                return !moves.isEmpty() && moves.back() == last;
            },
            kAnswerMs);
        return moves;
    }

    QTemporaryDir home_;
    SimulatorProgram sim_;
    IndiServerProcess server_;
    IndiClient client_{kDevice, IndiServerProcess::kPort};

private:
    std::optional<SeenProperty> heard(Heard::Kind kind, const std::string& name, size_t from, int timeoutMs) {
        const auto found = client_.waitFor(
            from, [&](const Heard& h) { return h.kind == kind && h.property.name == name; }, timeoutMs);
        return found ? std::optional(found->property) : std::nullopt;
    }
};

// A person types the path of the adapter in the Connection tab, scans,
// mistypes it (refused), picks it from the list and connects through it.
TEST_F(IndiClientTest, PicksThePortFromTheConnectionTabAndConnectsThroughIt) {
    ASSERT_NO_FATAL_FAILURE(start({.portKnown = false}));
    for (const char* name : {"DEVICE_PORT", "SYSTEM_PORTS", "DEVICE_PORT_SCAN", "DEVICE_BAUD_RATE"}) {
        const auto property = defined(name);
        ASSERT_TRUE(property) << name;
        EXPECT_EQ(property->group, "Connection") << name;
    }
    const auto baud = client_.property("DEVICE_BAUD_RATE");
    EXPECT_TRUE(baud->on("9600"));
    EXPECT_EQ(baud->perm, IP_RO);

    const std::string link = linkPath().toStdString();
    const std::string nothing = nowherePath().toStdString();
    size_t from = mark();
    client_.setText("DEVICE_PORT", "PORT", link);
    EXPECT_EQ(textOf(answer("DEVICE_PORT", from), "PORT"), link);

    from = mark();
    client_.select("DEVICE_PORT_SCAN", "SCAN_PORT");
    const auto listing = client_.waitFor(
        from,
        [&](const Heard& h) {
            return h.kind == Heard::Kind::Defined && h.property.name == "SYSTEM_PORTS" && h.property.element(link);
        },
        kAnswerMs);
    ASSERT_TRUE(listing) << "no new list of ports names the port in use";

    from = mark();
    client_.setText("DEVICE_PORT", "PORT", nothing);
    const auto refused = answer("DEVICE_PORT", from);
    EXPECT_EQ(stateOf(refused), "Alert");
    EXPECT_EQ(textOf(refused, "PORT"), link) << "a path where nothing is is no serial line";
    const auto listed = client_.property("SYSTEM_PORTS");
    ASSERT_TRUE(listed && listed->element(link)) << "a typed path took the scanned port off the list";
    from = mark();
    client_.select("SYSTEM_PORTS", link);
    EXPECT_EQ(stateOf(answer("SYSTEM_PORTS", from)), "Ok");
    EXPECT_EQ(textOf(client_.property("DEVICE_PORT"), "PORT"), link);
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    EXPECT_TRUE(client_.property("ABS_FOCUS_POSITION"));
    EXPECT_TRUE(storedSettings().contains(linkPath())) << storedSettings().toStdString();
}

// After a first link, another controller is set in the Connection tab:
// the next CONNECT opens it.
TEST_F(IndiClientTest, ConnectOpensThePortSetAfterAFirstLink) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    EXPECT_EQ(position(), 0);
    SimulatorProgram other;
    const QString otherLink = home_.filePath("ttyOther");
    ASSERT_FALSE(other.start({"--speed", kFastMotor, "--position", "4321", "--link", otherLink}).isEmpty());

    size_t from = mark();
    client_.setText("DEVICE_PORT", "PORT", otherLink.toStdString());
    EXPECT_EQ(stateOf(answer("DEVICE_PORT", from)), "Ok");
    from = mark();
    client_.select("CONNECTION", "DISCONNECT");
    ASSERT_TRUE(removed("ABS_FOCUS_POSITION", from));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    EXPECT_EQ(position(), 4321) << "the position is the other controller's";
    ASSERT_EQ(stateOf(moveTo(5000)), "Ok");
    EXPECT_EQ(other.status().value_or(SimulatorProgram::Status{}).position, 5000);
    EXPECT_EQ(restingAt(), 0) << "the first controller was let go";
}

// The Options tab: the focuser made absolute, the driver's traces to the
// clients, the configuration saved.
TEST_F(IndiClientTest, SwitchesToAbsoluteAndTracesFromTheOptionsTab) {
    ASSERT_NO_FATAL_FAILURE(start({.absolute = false}));
    for (const char* name : {"DEBUG", "CONFIG_PROCESS", "FOCUS_MODE"}) {
        const auto property = defined(name);
        ASSERT_TRUE(property) << name;
        EXPECT_EQ(property->group, "Options") << name;
    }
    EXPECT_TRUE(client_.property("FOCUS_MODE")->on("FOCUS_MODE_RELATIVE"));
    EXPECT_TRUE(client_.property("DEBUG")->on("DISABLE"));
    const auto config = client_.property("CONFIG_PROCESS");
    for (const char* element : {"CONFIG_LOAD", "CONFIG_SAVE", "CONFIG_DEFAULT"})
        EXPECT_TRUE(config->element(element)) << element;

    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    EXPECT_FALSE(client_.property("ABS_FOCUS_POSITION")) << "defined for a relative focuser";
    EXPECT_FALSE(client_.property("FOCUS_SYNC")) << "defined for a relative focuser";
    EXPECT_FALSE(anyContains(client_.messagesSince(0), "[DEBUG] ")) << "traces before DEBUG is enabled";

    size_t from = mark();
    client_.select("DEBUG", "ENABLE");
    EXPECT_EQ(stateOf(answer("DEBUG", from)), "Ok");
    EXPECT_EQ(stateOf(moveBy("FOCUS_OUTWARD", 200)), "Ok");
    EXPECT_EQ(restingAt(), 200);
    EXPECT_TRUE(says("[DEBUG] ", from)) << joined(client_.messagesSince(from));

    from = mark();
    client_.select("FOCUS_MODE", "FOCUS_MODE_ABSOLUTE");
    EXPECT_EQ(stateOf(answer("FOCUS_MODE", from)), "Ok");
    const auto absolute = defined("ABS_FOCUS_POSITION", from);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->number("FOCUS_ABSOLUTE_POSITION"), 200);
    EXPECT_TRUE(defined("FOCUS_SYNC", from));
    EXPECT_TRUE(storedSettings().contains("\nAbsolute=True\n")) << storedSettings().toStdString();

    from = mark();
    client_.select("CONFIG_PROCESS", "CONFIG_SAVE");
    EXPECT_EQ(stateOf(answer("CONFIG_PROCESS", from)), "Ok");
}

// Main Control, as a person focuses by hand: moves to a position and by
// steps either way, a sync, a target beyond the travel, the reversed
// motor, and the end of the session.
TEST_F(IndiClientTest, MovesSyncsReversesRefusesAndDisconnectsFromMainControl) {
    ASSERT_NO_FATAL_FAILURE(start({.model = "plain"}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    for (const std::string& name : kMainControl) {
        const auto property = defined(name);
        ASSERT_TRUE(property) << name;
        EXPECT_EQ(property->group, "Main Control") << name;
    }
    for (const auto& [name, group] : kOtherFocuserGroups) {
        const auto property = defined(name);
        ASSERT_TRUE(property) << name;
        EXPECT_EQ(property->group, group) << name;
    }
    EXPECT_FALSE(client_.property("Presets")) << "presets of a controller that stores no positions";

    const auto reached = moveTo(1500);
    ASSERT_TRUE(reached) << "the move was never told to end";
    EXPECT_EQ(stateOf(reached), "Ok");
    EXPECT_EQ(reached->number("FOCUS_ABSOLUTE_POSITION"), 1500);
    EXPECT_EQ(restingAt(), 1500);
    EXPECT_EQ(stateOf(moveBy("FOCUS_OUTWARD", 400)), "Ok");
    EXPECT_EQ(restingAt(), 1900);
    EXPECT_EQ(stateOf(moveBy("FOCUS_INWARD", 900)), "Ok");
    EXPECT_EQ(restingAt(), 1000);
    EXPECT_EQ(position(), 1000);

    size_t from = mark();
    client_.setNumber("FOCUS_SYNC", "FOCUS_SYNC_VALUE", 5000);
    EXPECT_EQ(stateOf(answer("FOCUS_SYNC", from)), "Ok");
    EXPECT_TRUE(waitFor([&] { return position() == 5000; }, kAnswerMs)) << position();
    EXPECT_EQ(restingAt(), 5000);

    from = mark();
    client_.setNumber("ABS_FOCUS_POSITION", "FOCUS_ABSOLUTE_POSITION", 40'000);
    EXPECT_EQ(stateOf(answer("ABS_FOCUS_POSITION", from)), "Alert");
    EXPECT_TRUE(says("[ERROR] ", from)) << joined(client_.messagesSince(from));

    from = mark();
    client_.select("FOCUS_REVERSE_MOTION", "INDI_ENABLED");
    const auto reversed = answer("FOCUS_REVERSE_MOTION", from);
    EXPECT_EQ(stateOf(reversed), "Ok");
    EXPECT_TRUE(reversed && reversed->on("INDI_ENABLED"));
    EXPECT_TRUE(storedSettings().contains("\nReverse=True\n")) << storedSettings().toStdString();
    // Where the motor ends, not how the move is told: the controller counts
    // the other way as well.
    moveBy("FOCUS_OUTWARD", 300);
    EXPECT_EQ(restingAt(), 4700) << "the motor turned as before";

    from = mark();
    client_.select("CONNECTION", "DISCONNECT");
    const auto disconnected = answer("CONNECTION", from);
    EXPECT_TRUE(disconnected && disconnected->on("DISCONNECT"));
    for (const std::string& name : kMainControl) EXPECT_TRUE(removed(name, from)) << name;
    for (const auto& [name, group] : kOtherFocuserGroups) EXPECT_TRUE(removed(name, from)) << name;
    EXPECT_TRUE(client_.property("CONNECTION"));
    EXPECT_TRUE(client_.property("DRIVER_INFO"));
}

// A client lowers the travel: its clients' panels offer the new range,
// targets beyond it are refused, the ones within it still reached.
TEST_F(IndiClientTest, RefusesATargetBeyondTheMaximumAClientSet) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    size_t from = mark();
    client_.setNumber("FOCUS_MAX", "FOCUS_MAX_VALUE", 20'000);
    const auto max = answer("FOCUS_MAX", from);
    EXPECT_EQ(stateOf(max), "Ok");
    EXPECT_TRUE(max && max->number("FOCUS_MAX_VALUE") == 20'000) << stateOf(max);
    // The range a client's panel offers: limits reach clients in updates,
    // since libindi's client keeps the first definition of a property.
    EXPECT_TRUE(waitFor(
        [&] {
            const auto range = client_.property("ABS_FOCUS_POSITION");
            return range && range->element("FOCUS_ABSOLUTE_POSITION")->max == 20'000;
        },
        kAnswerMs));
    EXPECT_TRUE(storedSettings().contains("\nMaxStep=20000\n")) << storedSettings().toStdString();

    from = mark();
    client_.setNumber("ABS_FOCUS_POSITION", "FOCUS_ABSOLUTE_POSITION", 25'000);
    EXPECT_EQ(stateOf(answer("ABS_FOCUS_POSITION", from)), "Alert");
    EXPECT_TRUE(says("[ERROR] ", from)) << joined(client_.messagesSince(from));
    EXPECT_EQ(stateOf(moveTo(2000)), "Ok");
    EXPECT_EQ(restingAt(), 2000);
}

// A Dravo2's stored positions as INDI presets: one stored from where the
// focuser is, then gone to from elsewhere.
TEST_F(IndiClientTest, StoresAPresetAndGoesToIt) {
    ASSERT_NO_FATAL_FAILURE(start({.model = "dravo2"}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    const std::vector<std::pair<const char*, const char*>> presets = {
        {"Presets", "PRESET_"}, {"Goto", "Preset "}, {"PRESET_SAVE", "SAVE_"}, {"PRESET_DESCRIPTIONS", "DESCRIPTION_"}};
    for (const auto& [name, element] : presets) {
        const auto property = defined(name);
        ASSERT_TRUE(property) << name;
        EXPECT_EQ(property->group, "Presets") << name;
        for (int slot = 1; slot <= 5; ++slot)
            EXPECT_TRUE(property->element(element + std::to_string(slot))) << name << " " << element << slot;
    }

    EXPECT_EQ(stateOf(moveTo(2500)), "Ok");
    size_t from = mark();
    client_.select("PRESET_SAVE", "SAVE_2");
    EXPECT_EQ(stateOf(answer("PRESET_SAVE", from)), "Ok");
    EXPECT_TRUE(waitFor(
        [&] {
            const auto stored = client_.property("Presets");
            return stored && stored->number("PRESET_2") == 2500;
        },
        kAnswerMs));

    EXPECT_EQ(stateOf(moveTo(500)), "Ok");
    EXPECT_EQ(restingAt(), 500);
    client_.select("Goto", "Preset 2");
    EXPECT_TRUE(waitFor([&] { return restingAt() == 2500; }, kMoveMs)) << restingAt();
    EXPECT_TRUE(waitFor([&] { return position() == 2500; }, kAnswerMs)) << position();
}

// Two moves that end short of their targets, each told as it ends, with
// why: one halted by an Alpaca client of the same driver, one ended by a
// reply the driver cannot read.
TEST_F(IndiClientTest, ReportsAMoveAnotherClientHaltedAndOneAGarbledReplyEnded) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    alpacaPut(kAlpacaPort, "connected", "Connected=True");
    ASSERT_EQ(alpacaGet(kAlpacaPort, "connected"), "true");

    size_t from = mark();
    ASSERT_NO_FATAL_FAILURE(startFarMove());
    alpacaPut(kAlpacaPort, "halt");
    const auto halted = ended("ABS_FOCUS_POSITION", from, kAnswerMs);
    EXPECT_TRUE(stateOf(halted) == "Idle" || stateOf(halted) == "Alert") << stateOf(halted);
    EXPECT_TRUE(says("", from)) << "no word of why the move ended";
    const qint32 stopped = restingAt();
    EXPECT_GT(stopped, kUnderWay);
    EXPECT_LT(stopped, kFarTarget);
    EXPECT_TRUE(waitFor([&] { return position() == stopped; }, kAnswerMs)) << position() << " " << stopped;

    from = mark();
    ASSERT_NO_FATAL_FAILURE(startFarMove());
    sim_.control("garbage");
    EXPECT_EQ(stateOf(ended("ABS_FOCUS_POSITION", from, kConnectMs)), "Alert");
    EXPECT_TRUE(says("[ERROR] ", from)) << joined(client_.messagesSince(from));
}

// indiserver ends while a move runs: the driver's input ends, and before it
// goes it halts the motor and stores where it stopped.
TEST_F(IndiClientTest, IndiserverEndingDuringAMoveLeavesTheMotorAtRestWhereTheSettingsSay) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    ASSERT_NO_FATAL_FAILURE(startFarMove());
    const qint64 driver = server_.driverPid();
    ASSERT_GT(driver, 0) << server_.log().toStdString();

    ASSERT_TRUE(server_.terminate());
    ASSERT_TRUE(processEnded(driver, kAnswerMs)) << "the driver outlived indiserver";
    const qint32 stopped = restingAt();
    EXPECT_GT(stopped, kUnderWay);
    EXPECT_LT(stopped, kFarTarget);
    EXPECT_TRUE(storedSettings().contains(QStringLiteral("\nPosition=%1\n").arg(stopped)))
        << "controller at " << stopped << ", settings:\n"
        << storedSettings().toStdString();
}

}  // namespace

// Ekos in relative mode asks for moves of 1000 steps and more; with Max
// Increment at 999 such a move is carried out in pieces, one move to the
// client, which ends Ok where it should.
TEST_F(IndiClientTest, ARelativeMoveAboveMaxIncrementEndsOkInPieces) {
    ASSERT_NO_FATAL_FAILURE(start({.absolute = false, .trace = true}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    sim_.takeCommands();
    EXPECT_EQ(stateOf(moveBy("FOCUS_OUTWARD", 2500)), "Ok") << joined(client_.messagesSince(0));
    EXPECT_EQ(restingAt(), 2500);
    EXPECT_EQ(movesUntil(":F10502#"), (QStringList{":F10999#", ":F10999#", ":F10502#"}));
}

// Moves this client did not start, an Alpaca client's and a stored
// position's Goto, show on its position as Busy and end Ok there.
TEST_F(IndiClientTest, AnAlpacaMoveAndAGotoShowBusyToTheIndiClient) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    alpacaPut(kAlpacaPort, "connected", "Connected=True");
    ASSERT_EQ(alpacaGet(kAlpacaPort, "connected"), "true");

    size_t from = mark();
    alpacaPut(kAlpacaPort, "move", "Position=3000");
    EXPECT_EQ(stateOf(ended("ABS_FOCUS_POSITION", from, kMoveMs)), "Ok");
    EXPECT_EQ(restingAt(), 3000);

    from = mark();
    client_.select("Goto", "Preset 1");
    EXPECT_EQ(stateOf(ended("ABS_FOCUS_POSITION", from, kMoveMs)), "Ok");
    EXPECT_EQ(restingAt(), 0);
}

// A CONNECT to a port whose device is missing names what is in front of
// an INDI user, the Connection tab's port, as the place to set it.
TEST_F(IndiClientTest, AFailedConnectNamesTheConnectionTabsPort) {
    ASSERT_NO_FATAL_FAILURE(start({.portKnown = false}));
    const size_t from = mark();
    client_.select("CONNECTION", "CONNECT");
    EXPECT_EQ(stateOf(reaches("CONNECTION", IPS_ALERT, from, kConnectMs)), "Alert");
    const std::vector<std::string> messages = client_.messagesSince(from);
    EXPECT_TRUE(anyContains(messages, "the device is missing")) << joined(messages);
    EXPECT_TRUE(anyContains(messages, "Connection tab's Ports (DEVICE_PORT)")) << joined(messages);
    EXPECT_FALSE(anyContains(messages, "settings file")) << joined(messages);
}

// Switched to relative while connected, the focuser's properties go and
// come again for the new type, and a relative move of Ekos's size works
// without a reconnect.
TEST_F(IndiClientTest, ATypeChangeWhileConnectedDefinesThePropertiesAgain) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    ASSERT_TRUE(client_.property("ABS_FOCUS_POSITION"));
    const size_t from = mark();
    client_.select("FOCUS_MODE", "FOCUS_MODE_RELATIVE");
    EXPECT_TRUE(removed("ABS_FOCUS_POSITION", from));
    EXPECT_TRUE(removed("REL_FOCUS_POSITION", from));
    // Defined before from: heard again since, it was defined anew.
    EXPECT_TRUE(defined("REL_FOCUS_POSITION", from));
    EXPECT_EQ(stateOf(client_.property("CONNECTION")), "Ok");
    EXPECT_FALSE(client_.property("ABS_FOCUS_POSITION"));
    EXPECT_EQ(stateOf(moveBy("FOCUS_OUTWARD", 1500)), "Ok");
    EXPECT_EQ(restingAt(), 1500);
}

// A controller that goes silent takes the link; once it answers again the
// driver links again by itself, and the position is Ok, not the last
// session's state.
TEST_F(IndiClientTest, AControllerThatGoesSilentAndComesBackIsLinkedAgainByItself) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    EXPECT_EQ(stateOf(moveTo(1500)), "Ok");
    const size_t muted = mark();
    sim_.control("mute");
    ASSERT_EQ(stateOf(reaches("CONNECTION", IPS_ALERT, muted, kConnectMs)), "Alert")
        << joined(client_.messagesSince(muted));
    const size_t from = mark();
    sim_.control("unmute");
    // The attempt that links again may have begun, Busy, before the
    // controller answered again.
    EXPECT_TRUE(reaches("CONNECTION", IPS_BUSY, muted, kConnectMs)) << joined(client_.messagesSince(muted));
    EXPECT_EQ(stateOf(reaches("CONNECTION", IPS_OK, from, kConnectMs)), "Ok") << joined(client_.messagesSince(from));
    EXPECT_EQ(stateOf(defined("ABS_FOCUS_POSITION", from)), "Ok");
    EXPECT_TRUE(waitFor([&] { return position() == 1500; }, kAnswerMs)) << position();
}

// Backlash on, a move inward then one outward both end from the set side:
// the inward one goes past and comes back, which the command stream shows.
TEST_F(IndiClientTest, BacklashOnEndsEveryMoveFromTheSetSide) {
    ASSERT_NO_FATAL_FAILURE(start({.trace = true}));
    ASSERT_NO_FATAL_FAILURE(connectFocuser());
    size_t from = mark();
    client_.setNumber("FOCUS_BACKLASH_STEPS", "FOCUS_BACKLASH_VALUE", 100);
    EXPECT_EQ(stateOf(answer("FOCUS_BACKLASH_STEPS", from)), "Ok");
    from = mark();
    client_.select("FOCUS_BACKLASH_TOGGLE", "INDI_ENABLED");
    EXPECT_EQ(stateOf(answer("FOCUS_BACKLASH_TOGGLE", from)), "Ok");
    EXPECT_EQ(stateOf(moveTo(2000)), "Ok");
    movesUntil(":F10002#");
    EXPECT_EQ(stateOf(moveTo(1500)), "Ok");
    EXPECT_EQ(restingAt(), 1500);
    EXPECT_EQ(movesUntil(":F10100#"), (QStringList{":F00600#", ":F10100#"}));
    EXPECT_EQ(stateOf(moveTo(1800)), "Ok");
    EXPECT_EQ(restingAt(), 1800);
    EXPECT_EQ(movesUntil(":F10300#"), QStringList{":F10300#"});
}
