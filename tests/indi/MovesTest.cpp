// SPDX-License-Identifier: GPL-3.0-or-later
// Moves as INDI clients expect them: Busy at once, positions while the
// focuser moves, Ok at the end; Alert with the reason for a refusal; the
// abort; and reads answered while a move runs.

#include "indi/IndiHarness.h"

#include "core/SettingsKeys.h"
#include "device/Gate.h"
#include "device/PersonStop.h"
#include "driver/Focuser.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace indi::property;

namespace {

class IndiMoves : public ::testing::Test, public IndiHarness {
protected:
    // Moves to target and lets it end; what was sent is taken.
    void moveTo(qint32 target) {
        newNumber(kAbsolutePosition, kAbsoluteElement, QString::number(target));
        untilStill();
        take();
    }
};

class IndiRelativeMoves : public ::testing::Test, public IndiHarness {
protected:
    IndiRelativeMoves() : IndiHarness(false) {}
};

}  // namespace

TEST_F(IndiMoves, AnAbsoluteMoveIsBusyAtOnceReportsItsPositionEverySecondAndEndsOk) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "2000");
    const std::vector<SentElement> first = about(take(), kAbsolutePosition);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].state(), "Busy");

    untilStill();
    const std::vector<SentElement> reports = about(take(), kAbsolutePosition);
    ASSERT_GE(reports.size(), 3u);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i].atMs - reports[i - 1].atMs,
                  indi::FocusingCore::kMovingReportMs + indi::FocuserDevice::kPublishIntervalMs)
            << "report " << i;
    EXPECT_LT(reports.front().members.value(kAbsoluteElement).toInt(),
              reports[reports.size() / 2].members.value(kAbsoluteElement).toInt());
    EXPECT_EQ(reports[reports.size() / 2].state(), "Busy");
    EXPECT_EQ(reports.back().state(), "Ok");
    EXPECT_EQ(reports.back().members.value(kAbsoluteElement), "2000");
    EXPECT_EQ(d.controller.position(), 2000);
}

TEST_F(IndiMoves, ARelativeMoveGoesInwardTowardZeroAndOutwardAway) {
    connect();
    moveTo(300);
    struct Case {
        const QString& direction;
        int steps;
        qint32 end;
    };
    const Case cases[] = {{kInward, 100, 200}, {kOutward, 250, 450}, {kInward, 999, 0}};
    for (const Case& c : cases) {
        newSwitch(kMotion, c.direction);
        newNumber(kRelativePosition, kRelativeElement, QString::number(c.steps));
        EXPECT_EQ(about(take(), kRelativePosition).at(0).state(), "Busy");
        untilStill();
        const std::vector<SentElement> relative = about(take(), kRelativePosition);
        ASSERT_FALSE(relative.empty());
        EXPECT_EQ(relative.back().state(), "Ok");
        EXPECT_EQ(d.controller.position(), c.end) << c.direction.toStdString() << " " << c.steps;
    }
}

TEST_F(IndiRelativeMoves, ARelativeFocuserTakesTheSignedStepCount) {
    connect();
    newSwitch(kMotion, kOutward);
    newNumber(kRelativePosition, kRelativeElement, "40");
    untilStill();
    EXPECT_EQ(about(take(), kRelativePosition).back().state(), "Ok");
    EXPECT_EQ(d.controller.position(), 40);
}

TEST(IndiRefusals, RefusedRequestsAreAlertsWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(IndiHarness&)> request;
        QString property;
        QString message;
    };
    const QString outOfRange = "Move: The property value is out of range";
    const Case cases[] = {
        {"beyond the travel", [](IndiHarness& t) { t.newNumber(kAbsolutePosition, kAbsoluteElement, "36001"); },
         kAbsolutePosition, outOfRange},
        {"below zero", [](IndiHarness& t) { t.newNumber(kAbsolutePosition, kAbsoluteElement, "-1"); },
         kAbsolutePosition, outOfRange},
        {"a relative move beyond the travel",
         [](IndiHarness& t) { t.newNumber(kRelativePosition, kRelativeElement, "36001"); }, kRelativePosition,
         outOfRange},
        {"not a number", [](IndiHarness& t) { t.newNumber(kAbsolutePosition, kAbsoluteElement, "far"); },
         kAbsolutePosition, "FOCUS_ABSOLUTE_POSITION: far is not a number"},
        {"host compensation while the controller's runs",
         [](IndiHarness& t) {
             t.d.s.dravo2.compMode = "1";
             t.newSwitch(kTempComp, kTempCompOn);
         },
         kTempComp, "Internal Comp enabled, ignored is not implemented by this telescope driver object."},
    };
    for (const Case& c : cases) {
        IndiHarness t;
        t.getProperties();
        t.connect();
        t.take();
        c.request(t);
        const std::vector<SentElement> sent = IndiHarness::about(t.take(), c.property);
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].state(), "Alert") << c.what;
        EXPECT_EQ(sent[0].message(), "[ERROR] " + c.message) << c.what;
        t.untilStill();
        EXPECT_EQ(t.d.controller.position(), 0) << c.what;
    }
}

// A relative move above Max Increment is carried out in pieces of at
// most that many steps, each once the one before has ended, and is one
// move to the client: Busy until the last piece ends, then Ok.
TEST(IndiPieces, ARelativeMoveAboveTheIncrementRunsInPiecesAndEndsOkOnce) {
    struct Case {
        qint32 maxIncrement;
        QString direction;
        qint32 steps;
        QStringList moves;
        qint32 end;
    };
    const Case cases[] = {
        {999, kOutward, 2500, {":F10999#", ":F10999#", ":F10502#"}, 2500},
        {500, kInward, 1200, {":F00500#", ":F00500#", ":F00200#"}, -1200},
        {999, kOutward, 999, {":F10999#"}, 999},
    };
    for (const Case& c : cases) {
        IndiHarness t(false);
        t.d.s.g_lMaxInc = c.maxIncrement;
        t.connect();
        t.newSwitch(kMotion, c.direction);
        t.take();
        t.d.takeTranscript();
        t.newNumber(kRelativePosition, kRelativeElement, QString::number(c.steps));
        t.untilStill();
        const QStringList sent = t.d.takeTranscript().filter(QRegularExpression("^:F"));
        EXPECT_EQ(sent, c.moves) << c.steps;
        EXPECT_EQ(t.d.controller.position(), c.end) << c.steps;
        QStringList states;
        for (const SentElement& e : IndiHarness::about(t.take(), kRelativePosition)) states << e.state();
        EXPECT_EQ(states, (QStringList{"Busy", "Ok"})) << c.steps;
    }
}

// An abort ends a move in pieces where it is: no piece follows it.
TEST_F(IndiRelativeMoves, AnAbortDuringAMoveInPiecesSendsNoFurtherPiece) {
    d.s.g_lMaxInc = 500;
    connect();
    newSwitch(kMotion, kOutward);
    take();
    d.takeTranscript();
    newNumber(kRelativePosition, kRelativeElement, "2000");
    QStringList before;
    Interruption halt(d.runtime, 1500, [&] {
        before = d.takeTranscript().filter(QRegularExpression("^:F"));
        newSwitch(kAbort, kAbortElement);
    });
    untilStill();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(d.takeTranscript().filter(QRegularExpression("^:F10500#")).empty());
    EXPECT_LT(d.controller.position(), 2000);
    EXPECT_EQ(about(take(), kRelativePosition).back().state(), "Idle");
}

// Sync makes the controller count from the given position, as the setup
// dialog's Reset Position does; a position outside the travel is refused.
TEST_F(IndiMoves, SyncSetsThePositionTheControllerCountsFrom) {
    connect();
    d.takeTranscript();
    newNumber(kSync, kSyncElement, "1234");
    std::vector<SentElement> sent = take();
    ASSERT_EQ(about(sent, kSync).size(), 1u);
    EXPECT_EQ(about(sent, kSync)[0].state(), "Ok");
    EXPECT_EQ(d.takeTranscript(), QStringList{":CP+001234#"});
    EXPECT_EQ(d.s.g_lPosition, 1234);
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), "1234");
    run(3000);
    EXPECT_EQ(d.controller.position(), 1234);
    EXPECT_EQ(about(take(), kAbsolutePosition).back().members.value(kAbsoluteElement), "1234");

    newNumber(kSync, kSyncElement, "36001");
    sent = about(take(), kSync);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].state(), "Alert");
    EXPECT_EQ(sent[0].message(), "[ERROR] Sync: The property value is out of range");
    EXPECT_EQ(d.s.g_lPosition, 1234);
}

// Before CONNECT the focuser's properties are not there: a request for one
// is answered with a message, and nothing moves.
TEST(IndiRefusals, RequestsBeforeConnectingAreAnsweredWithAMessage) {
    IndiHarness t;
    t.getProperties();
    t.take();
    t.newNumber(kAbsolutePosition, kAbsoluteElement, "100");
    t.newSwitch(kAbort, kAbortElement);
    QStringList messages;
    for (const SentElement& e : t.take()) {
        EXPECT_EQ(e.tag, "message");
        messages << e.message();
    }
    EXPECT_EQ(messages, QStringList({"[ERROR] INDI: " + kAbsolutePosition + ": the focuser is not connected",
                                     "[ERROR] INDI: " + kAbort + ": the focuser is not connected"}));
    t.run(2000);
    EXPECT_EQ(t.d.controller.position(), 0);
}

TEST_F(IndiMoves, AbortEndsTheMoveWhereItIsAndLeavesThePositionIdle) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "30000");
    std::vector<SentElement> abort;
    Interruption halt(d.runtime, 3000, [&] {
        newSwitch(kAbort, kAbortElement);
        abort = about(take(), kAbort);
    });
    run(4000);
    ASSERT_EQ(abort.size(), 1u);
    EXPECT_EQ(abort[0].state(), "Ok");
    EXPECT_EQ(abort[0].members.value(kAbortElement), "Off");
    untilStill();
    const std::vector<SentElement> position = about(take(), kAbsolutePosition);
    ASSERT_FALSE(position.empty());
    EXPECT_EQ(position.back().state(), "Idle");
    EXPECT_GT(d.controller.position(), 0);
    EXPECT_LT(d.controller.position(), 30000);
    EXPECT_EQ(position.back().members.value(kAbsoluteElement).toInt(), d.s.g_lPosition);
}

// Under a late controller an abort does not wait its turn behind changes
// that each wait for the controller too: it is taken when the exchange
// under way ends.
TEST_F(IndiMoves, AnAbortGoesAheadOfTheChangesHeldBehindALateController) {
    constexpr int kLateMs = 1500;
    connect();
    d.controller.setLateMs(kLateMs);
    newNumber(kAbsolutePosition, kAbsoluteElement, "30000");
    qint64 askedMs = -1;
    d.atWait([&] { return d.s.g_bmoving; },
             [&] {
                 for (int i = 0; i < 3; ++i) d.gate.admit(Gate::Access::Changes, [this] { d.gate.wait(kLateMs); });
                 askedMs = d.runtime.nowMs();
                 newSwitch(kAbort, kAbortElement);
             });
    run(30'000);
    const std::vector<SentElement> abort = about(take(), kAbort);
    ASSERT_FALSE(abort.empty());
    EXPECT_EQ(abort.front().state(), "Ok");
    EXPECT_LE(abort.front().atMs - askedMs, kLateMs) << "the abort waited behind the changes";
    EXPECT_LT(d.controller.position(), 30000);
}

// Another client's halt or move, or the person's Stop, ends this client's move too: it did not
// reach its target, and the property and a message say why.
TEST_F(IndiMoves, AMoveEndedByAnotherClientIsIdleWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(Focuser&)> call;
        QString message;
    };
    // The driver of the case that runs.
    IndiHarness* harness = nullptr;
    const Case cases[] = {
        {"a halt", [](Focuser& other) { other.Halt(); }, "[WARNING] Move: another client halted the move at "},
        {"a move", [](Focuser& other) { other.Move(25000); }, "[WARNING] Move: another client's move took over at "},
        {"the person's Stop", [&harness](Focuser&) { PersonStop(harness->d.ctx); },
         "[WARNING] Move: the person's Stop halted the move at "},
    };
    for (const Case& c : cases) {
        IndiHarness t;
        harness = &t;
        t.connect();
        Focuser other(t.d.ctx);
        other.setLink(true);
        t.newNumber(kAbsolutePosition, kAbsoluteElement, "30000");
        Interruption interrupt(t.d.runtime, 3000, [&] { c.call(other); });
        t.run(4000);
        t.untilStill();
        const std::vector<SentElement> position = IndiHarness::about(t.take(), kAbsolutePosition);
        const auto ended =
            std::find_if(position.begin(), position.end(), [](const SentElement& e) { return e.state() != "Busy"; });
        ASSERT_NE(ended, position.end()) << c.what;
        EXPECT_EQ(ended->state(), "Idle") << c.what;
        EXPECT_TRUE(ended->message().startsWith(c.message)) << c.what << ": " << qPrintable(ended->message());
        EXPECT_LT(ended->members.value(kAbsoluteElement).toInt(), 30000) << c.what;
    }
}

// A person holds a continuous button while this client's move waits its
// turn: the hand box's steps leave the move short of its target, and it
// ends Idle where the motor stopped, saying who took over.
TEST(IndiTakeOver, AMoveTheHandBoxTookOverIsIdleWithTheReason) {
    for (const int requestAtMs : {300, 1000, 2500}) {
        IndiHarness t;
        t.connect();
        frmHandBoxT& hb = *t.d.windows.handBox;
        hb.setMoveButtonsEnabled(true);
        hb.ManStepSize.setText("100");
        hb.ContOut.press();
        Interruption request(t.d.runtime, requestAtMs,
                             [&] { t.newNumber(kAbsolutePosition, kAbsoluteElement, "500"); });
        Interruption release(t.d.runtime, 3000, [&] { hb.ContOut.release(); });
        t.run(6000);
        t.untilStill();
        const std::vector<SentElement> position = IndiHarness::about(t.take(), kAbsolutePosition);
        const auto ended =
            std::find_if(position.begin(), position.end(), [](const SentElement& e) { return !e.message().isEmpty(); });
        ASSERT_NE(ended, position.end()) << requestAtMs;
        EXPECT_EQ(ended->state(), "Idle") << requestAtMs;
        const QString at = ended->members.value(kAbsoluteElement);
        EXPECT_EQ(ended->message(), "[WARNING] Move: the hand box took over at " + at) << requestAtMs;
        EXPECT_NE(at, "500") << requestAtMs;
    }
}

// A client's compensation step moves the motor in the middle of this
// client's move: the move ends Idle where the motor stopped, saying so.
TEST_F(IndiMoves, AMoveACompensationStepTookOverIsIdleWithTheReason) {
    connect();
    d.s.g_bAllowTempComp = true;
    d.s.g_dTempMax = 1;
    d.s.g_lTempSteps = 100;
    d.s.g_dLastCompTemp = d.s.g_dTemperature - 3;
    Focuser other(d.ctx);
    other.setLink(true);
    newNumber(kAbsolutePosition, kAbsoluteElement, "3000");
    Interruption compensate(d.runtime, 1000, [&] { other.do_tempcomp(); });
    untilStill();
    const std::vector<SentElement> position = about(take(), kAbsolutePosition);
    const auto ended =
        std::find_if(position.begin(), position.end(), [](const SentElement& e) { return e.state() != "Busy"; });
    ASSERT_NE(ended, position.end());
    EXPECT_EQ(ended->state(), "Idle");
    const QString at = ended->members.value(kAbsoluteElement);
    EXPECT_EQ(ended->message(), "[WARNING] Move: temperature compensation took over at " + at);
    EXPECT_EQ(at.toInt(), d.controller.position());
}

// The client's own newer move takes over: that one is what ends, at its target.
TEST_F(IndiMoves, ANewerMoveOfTheSameClientEndsOkAtItsTarget) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "30000");
    Interruption retarget(d.runtime, 2000, [&] { newNumber(kAbsolutePosition, kAbsoluteElement, "5000"); });
    run(3000);
    untilStill();
    const std::vector<SentElement> position = about(take(), kAbsolutePosition);
    EXPECT_EQ(states(position), QStringList({"Busy", "Ok"}));
    EXPECT_EQ(position.back().members.value(kAbsoluteElement), "5000");
    EXPECT_EQ(d.controller.position(), 5000);
}

// A burst of garbage on the line costs retries, not a false end: the move
// goes on to its target.
TEST_F(IndiMoves, GarbledRepliesDuringAMoveDoNotEndItEarly) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "20000");
    Interruption garble(d.runtime, 1000, [&] { d.controller.setGarbage(true); });
    Interruption clear(d.runtime, 1100, [&] { d.controller.setGarbage(false); });
    untilStill();
    const std::vector<SentElement> position = about(take(), kAbsolutePosition);
    ASSERT_FALSE(position.empty());
    EXPECT_EQ(position.back().state(), "Ok");
    EXPECT_EQ(position.back().members.value(kAbsoluteElement), "20000");
    EXPECT_EQ(states(position), QStringList({"Busy", "Ok"}));
    EXPECT_EQ(d.controller.position(), 20000);
}

// A controller that stops answering takes the link, and the move with it.
TEST_F(IndiMoves, AMoveWhoseLinkIsLostEndsInAlertWithTheReason) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "20000");
    Interruption mute(d.runtime, 1000, [&] { d.controller.setMuted(true); });
    run(30'000);
    const std::vector<SentElement> sent = take();
    QStringList errors;
    for (const SentElement& e : sent)
        if (e.message().startsWith("[ERROR] Move: ")) errors << e.message();
    ASSERT_EQ(errors.size(), 1) << qPrintable(errors.join('\n'));
    const QString lost =
        "[ERROR] Move: the link was lost; the last position read was " + QString::number(d.s.g_lPosition);
    EXPECT_TRUE(errors[0] == lost || errors[0].startsWith(lost + " (")) << qPrintable(errors[0]);
    const std::vector<SentElement> connection = about(sent, kConnection);
    ASSERT_FALSE(connection.empty());
    EXPECT_EQ(connection.back().state(), "Alert");
}

TEST_F(IndiMoves, PropertiesAreReadWhileAMoveRuns) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "20000");
    take();
    bool movingThen = false;
    std::vector<SentElement> answer;
    Interruption read(d.runtime, 1500, [&] {
        movingThen = d.s.g_bmoving;
        take();
        send("<getProperties version='1.7' name='ABS_FOCUS_POSITION'/>");
        answer = about(take(), kAbsolutePosition);
    });
    run(2000);
    EXPECT_TRUE(movingThen);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].tag, "defNumberVector");
    EXPECT_EQ(answer[0].state(), "Busy");
    const int position = answer[0].members.value(kAbsoluteElement).toInt();
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 20000);
}
