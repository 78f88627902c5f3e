// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/ClientMoves.h"
#include "device/MotorWatch.h"
#include "indi/DevicePart.h"
#include "platform/Subscription.h"

#include <optional>

class DriverContext;
class Focuser;

namespace indi {

// The focuser itself, as libindi's focusers show it: the connection and
// the driver's description, always there, and from connect to disconnect
// the Main Control properties (the position, its moves, their abort, the
// maximum, the sync, the temperature and its compensation, the direction,
// the backlash, the step size and the largest increment). It shows the
// link as it comes and goes and the moves as they run and end: its own
// client's, and the others' on the position.
class FocusingCore : public DevicePart {
public:
    // While a move runs its position goes out at least this often, ms.
    static constexpr int kMovingReportMs = 1000;

    FocusingCore(DriverContext& ctx, Focuser& focuser, PartHost& host);

    std::vector<Changeable> changeable() override;
    bool always(const Vector& vector) const override;
    bool present(const Vector& vector) const override;
    void refresh() override;
    void announced() override;
    void tick() override;
    // One of its vectors went out to the clients.
    void published(const Vector& vector);

private:
    enum class Move { None, Absolute, Relative };

    // Requests (FocusingCore.cpp).
    void switchConnection(const Incoming& request);
    void switchMotion(const Incoming& request);
    void switchAbort(const Incoming& request);
    void switchTempComp(const Incoming& request);
    void switchReverse(const Incoming& request);
    void switchBacklash(const Incoming& request);
    void setBacklash(const Incoming& request);
    void setMaxPosition(const Incoming& request);
    void moveTo(const Incoming& request);
    void moveBy(const Incoming& request);
    void syncTo(const Incoming& request);
    void connectLink();
    QString connectFailure() const;
    void disconnectLink();
    void startMove(qint32 target, Move kind);
    std::optional<double> numberOf(Vector& vector, const Incoming& request);

    // The link and the moves as they go (FocusingProgress.cpp).
    void followConnection();
    void attemptStarted();
    void newLink();
    void reportMovingPosition();
    void followOtherMoves();
    void moveEnded(const ClientMoves::Ticket& ticket, const ClientMoves::Outcome& outcome);
    QString linkLost(qint32 position) const;
    void endMove(State state, const QString& message = {}, MessageKind kind = MessageKind::Error);

    DriverContext& ctx_;
    Focuser& focuser_;
    PartHost& host_;
    Vector connection_;
    Vector info_;
    Vector absolute_;
    Vector relative_;
    Vector motion_;
    Vector max_;
    Vector sync_;
    Vector abort_;
    Vector temperature_;
    Vector tempComp_;
    Vector reverse_;
    Vector backlashToggle_;
    Vector backlashSteps_;
    Vector stepSize_;
    Vector maxIncrement_;

    bool connectedShown_ = false;
    Move move_ = Move::None;
    // The move asked for last, whose end the property shows.
    ClientMoves::Ticket ticket_;
    qint64 positionSentMs_ = 0;
    // Whether the motor runs, and whether the position shows it Busy for a
    // move this client did not ask for.
    MotorWatch motor_;
    bool otherMoveShown_ = false;
    Subscription moveEnds_;
    Subscription attempts_;
    // This client's own CONNECT runs; its end is told where it ends.
    bool connecting_ = false;
};

}  // namespace indi
